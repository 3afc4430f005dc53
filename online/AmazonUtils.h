#pragma once

#include "online/AmazonItem.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

// The settings of the product search: the nine region hosts, the access key id and the
// associate tag; the secret key is kept in the secret store under DQAmazonSecretName.
extern const QString DQAWSLocaleHostsKey;
extern const QString DQAWSAccessKeyIdKey;
extern const QString DQAWSAssociateTagKey;
extern const QString DQAmazonSecretName;

// Signed product-search requests and the reading of their answers.
class AmazonUtils {
public:
    AmazonUtils() = delete;

    static QString utcTimestamp(const QDateTime& now = QDateTime::currentDateTimeUtc());
    // HMAC-SHA256 of the text keyed with the secret, as standard Base64.
    static QString hmacStringForString(const QString& text, const QString& secret);

    struct Credentials {
        QString accessKeyId;
        QString secret;
        QString associateTag;
    };
    // From the settings and the secret store.
    static Credentials storedCredentials();
    // The nine region hosts, United States to Italy.
    static QStringList awsLocales();

    // The signed search address for the artist and title in the region: a host (asked over
    // https) or an address with its scheme and port.
    static QUrl itemSearchUrl(const QString& locale, const QString& artist, const QString& title,
                              const Credentials& credentials, const QString& timestamp);
    // The products of an answer, in document order; none for a body that is not an answer.
    static QList<AmazonMusicItemPtr> itemsWithReply(const QByteArray& body);
};
