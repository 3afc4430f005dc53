/*
 * Builds signed product-search addresses and turns the XML answers into AmazonMusicItem objects. A
 * caller picks a host from awsLocales, takes storedCredentials and a utcTimestamp, and passes them
 * to itemSearchUrl; the body that comes back goes to itemsWithReply. The class keeps no state of
 * its own: the settings and the secret store are read anew on each call.
 */
#include "online/AmazonUtils.h"

#include "DQBaseCore/Classes/GlobalFun.h"
#include "platform/Keyring/SecretStore.h"
#include "platform/core/UserDefaults.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QMessageAuthenticationCode>

const QString DQAWSLocaleHostsKey = QStringLiteral("AWSLocaleHostsKey");
const QString DQAWSAccessKeyIdKey = QStringLiteral("AWSAccessKeyIdKey");
const QString DQAWSAssociateTagKey = QStringLiteral("AWSAssociateTagKey");
const QString DQAmazonSecretName = QStringLiteral("AWSSecretAccessKey");

namespace {

// The position counts: the search sheet uses its region index to pick a host here. The length also
// serves as the test for a stored list in awsLocales.
const QStringList kDefaultLocales{
    QStringLiteral("webservices.amazon.com"),   QStringLiteral("webservices.amazon.ca"),
    QStringLiteral("webservices.amazon.de"),    QStringLiteral("webservices.amazon.cn"),
    QStringLiteral("webservices.amazon.co.uk"), QStringLiteral("webservices.amazon.co.jp"),
    QStringLiteral("webservices.amazon.fr"),    QStringLiteral("webservices.amazon.es"),
    QStringLiteral("webservices.amazon.it"),
};

// Element names are matched by their local name: the answers carry a default namespace that
// changes with the service's version.
bool named(const QDomElement& element, QStringView name)
{
    // localName() is empty for elements parsed without namespace handling, so the tag name stands
    // in for it.
    return (element.localName().isEmpty() ? element.tagName() : element.localName()) == name;
}

// Looks at direct children only, so an element of the same name deeper in the tree is not picked
// up.
QList<QDomElement> childrenNamed(const QDomElement& parent, QStringView name)
{
    QList<QDomElement> found;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (named(e, name))
            found.append(e);
    return found;
}

QString lastUrlOf(const QDomElement& image)
{
    // If an image has several URL children the last one wins; with none the result is a null
    // string.
    const QList<QDomElement> urls = childrenNamed(image, u"URL");
    return urls.isEmpty() ? QString() : urls.last().text();
}

void readAttributes(AmazonMusicItem& item, const QDomElement& attributes)
{
    // Pairs each element name with the member it fills, so a further attribute needs just one more
    // row here.
    const std::pair<const char16_t*, QString AmazonMusicItem::*> fields[] = {
        {u"Artist", &AmazonMusicItem::artist},
        {u"Binding", &AmazonMusicItem::binding},
        {u"EAN", &AmazonMusicItem::EAN},
        {u"Format", &AmazonMusicItem::format},
        {u"Label", &AmazonMusicItem::label},
        {u"Manufacturer", &AmazonMusicItem::manufacturer},
        {u"NumberOfDiscs", &AmazonMusicItem::numberOfDiscs},
        {u"ProductGroup", &AmazonMusicItem::productGroup},
        {u"ProductTypeName", &AmazonMusicItem::productTypeName},
        {u"Publisher", &AmazonMusicItem::publisher},
        {u"ReleaseDate", &AmazonMusicItem::releaseDate},
        {u"PublicationDate", &AmazonMusicItem::PublicationDate},
        {u"SKU", &AmazonMusicItem::SKU},
        {u"Studio", &AmazonMusicItem::studio},
        {u"Title", &AmazonMusicItem::title},
    };
    // A repeated element overwrites the earlier value: of two Artist elements the second stays.
    // Elements without a row in the table are passed over, and members without an element stay
    // null.
    for (QDomElement e = attributes.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        for (const auto& [name, field] : fields)
            if (named(e, name))
                item.*field = e.text();
}

} // namespace

QString AmazonUtils::utcTimestamp(const QDateTime& now)
{
    // The quoted Z is literal text that claims UTC, so the conversion must come first: 14:05:09 at
    // UTC+2 is written as 12:05:09Z.
    return now.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QString AmazonUtils::hmacStringForString(const QString& text, const QString& secret)
{
    // The 32-byte digest becomes 44 Base64 characters, which can include "+", "/" and "=". That is
    // why itemSearchUrl escapes the result before it enters the address.
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(text.toUtf8(), secret.toUtf8(), QCryptographicHash::Sha256).toBase64());
}

AmazonUtils::Credentials AmazonUtils::storedCredentials()
{
    const auto& defaults = platform::UserDefaults::standard();
    return Credentials{defaults.stringForKey(DQAWSAccessKeyIdKey), platform::SecretStore::readSecret(DQAmazonSecretName),
                       defaults.stringForKey(DQAWSAssociateTagKey)};
}

QStringList AmazonUtils::awsLocales()
{
    const QStringList stored = platform::UserDefaults::standard().stringArrayForKey(DQAWSLocaleHostsKey);
    // A stored list counts only when it has as many hosts as the defaults. One with eight hosts
    // would no longer match the region indexes, so the whole default list is used instead.
    return stored.size() == kDefaultLocales.size() ? stored : kDefaultLocales;
}

QUrl AmazonUtils::itemSearchUrl(const QString& locale, const QString& artist, const QString& title,
                                const Credentials& credentials, const QString& timestamp)
{
    // A bare host such as "webservices.amazon.de" gets https; an address with a scheme keeps its
    // own.
    const QUrl server(locale.contains(QLatin1String("://")) ? locale : QStringLiteral("https://") + locale);
    // The service signs the host in lower case, with the port when the address names one.
    const QString host = server.host().toLower() + (server.port() > 0 ? QStringLiteral(":%1").arg(server.port()) : QString());
    // The signature needs exactly the unreserved characters of RFC 3986 left as they are.
    constexpr auto escaped = &GlobalFun::encodedURLParameterString;
    QStringList parameters{
        QStringLiteral("AWSAccessKeyId=") + credentials.accessKeyId,
        QStringLiteral("AssociateTag=") + credentials.associateTag,
        QStringLiteral("Condition=All"),
        QStringLiteral("Operation=ItemSearch"),
        QStringLiteral("ResponseGroup=") + escaped(QStringLiteral("Images,ItemAttributes,Tracks")),
        QStringLiteral("SearchIndex=Music"),
        QStringLiteral("Service=AWSECommerceService"),
        QStringLiteral("Timestamp=") + escaped(timestamp),
        QStringLiteral("Artist=") + escaped(artist),
        QStringLiteral("Title=") + escaped(title),
    };
    // The signature covers the parameters in byte order, hence the case-sensitive sort:
    // "AWSAccessKeyId" comes before "Artist" because "W" sorts before "r". Ignoring case would put
    // it after "AssociateTag" and spoil the signature.
    parameters.sort(Qt::CaseSensitive);
    const QString query = parameters.join(QLatin1Char('&'));
    // The signed text is the method, host, path and query on four lines, and the last three must
    // equal those in the address below. The query is appended after arg(), so its percent escapes
    // are not read as placeholders.
    const QString signature =
        escaped(hmacStringForString(QStringLiteral("GET\n%1\n/onca/xml\n").arg(host) + query, credentials.secret));
    // All four values go in with a single arg() call. Chained calls would take the "%2" of an
    // escape such as "%2F" in the query for a placeholder. fromEncoded keeps the existing escapes,
    // so the query sent is the one that was signed.
    return QUrl::fromEncoded(
        QStringLiteral("%1://%2/onca/xml?%3&Signature=%4").arg(server.scheme(), host, query, signature).toUtf8(),
        QUrl::StrictMode);
}

QList<AmazonMusicItemPtr> AmazonUtils::itemsWithReply(const QByteArray& body)
{
    QList<AmazonMusicItemPtr> items;
    QDomDocument document;
    // The true turns on namespace handling, which fills the local names that named() compares. A
    // body that is not well-formed XML yields an empty list.
    if (!document.setContent(body, true))
        return items;
    const QDomElement root = document.documentElement();
    if (!named(root, u"ItemSearchResponse"))
        return items;
    for (const QDomElement& list : childrenNamed(root, u"Items")) {
        for (const QDomElement& node : childrenNamed(list, u"Item")) {
            // Each Item node gives one product, even when some of its children are absent; the
            // members concerned then stay null.
            auto item = std::make_shared<AmazonMusicItem>();
            for (QDomElement e = node.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
                if (named(e, u"ASIN"))
                    item->asin = e.text();
                else if (named(e, u"DetailPageURL"))
                    item->detailPageURL = e.text();
                else if (named(e, u"SmallImage"))
                    item->smallImageURL = lastUrlOf(e);
                else if (named(e, u"MediumImage"))
                    item->mediumImageURL = lastUrlOf(e);
                else if (named(e, u"LargeImage"))
                    item->largeImageURL = lastUrlOf(e);
                else if (named(e, u"ItemAttributes"))
                    readAttributes(*item, e);
            }
            items.append(item);
        }
    }
    return items;
}
