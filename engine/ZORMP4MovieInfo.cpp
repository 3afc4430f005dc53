/*
 * Converts movie credits between an XML property list and one string per credit. Reading checks
 * the nesting, builds the document, gathers its plist elements and passes the value after each
 * known key to the matching setter; the credits can also be copied from an M4A file's fields.
 * Writing walks the same table of lists and adds the studio last. A list is a comma-separated
 * string in memory but an array of dicts in the XML, so reading joins the names and writing splits
 * them again.
 */
#include "engine/ZORMP4MovieInfo.h"

#include "engine/ZORM4AAudioFile.h"
#include "engine/save/ZORNestingLimit.h"

#include <QDomDocument>
#include <QTextStream>
#include <QXmlStreamReader>

namespace {

const QString CastKey = QStringLiteral("cast");
const QString DirectorsKey = QStringLiteral("directors");
const QString ProducersKey = QStringLiteral("producers");
const QString CodirectorsKey = QStringLiteral("codirectors");
const QString ScreenwritersKey = QStringLiteral("screenwriters");
const QString StudioKey = QStringLiteral("studio");

// The five lists, in the order they are rendered.
struct CreditList {
    // Bound to one of the constants above, which live as long as the table does.
    const QString& key;
    const std::optional<QString>& (ZORMP4MovieInfo::*get)() const;
    void (ZORMP4MovieInfo::*set)(const std::optional<QString>&);
};
// The XML reader, the XML writer and keys() all loop over this table, so a new row reaches the
// three of them. movieInfoFromM4AAudio copies each credit by name and needs its own line.
const CreditList creditLists[] = {
    {CastKey, &ZORMP4MovieInfo::cast, &ZORMP4MovieInfo::setCast},
    {DirectorsKey, &ZORMP4MovieInfo::directors, &ZORMP4MovieInfo::setDirectors},
    {ProducersKey, &ZORMP4MovieInfo::producers, &ZORMP4MovieInfo::setProducers},
    {CodirectorsKey, &ZORMP4MovieInfo::codirectors, &ZORMP4MovieInfo::setCodirectors},
    {ScreenwritersKey, &ZORMP4MovieInfo::screenwriters, &ZORMP4MovieInfo::setScreenwriters},
};

QList<QDomElement> childElements(const QDomElement& parent, const QString& name)
{
    QList<QDomElement> children;
    // Looks at direct children only, so a dict nested deeper is not mistaken for one of parent's
    // own.
    for (QDomElement child = parent.firstChildElement(name); !child.isNull(); child = child.nextSiblingElement(name))
        children.append(child);
    return children;
}

// Every key of every dict directly inside parent, in document order.
QList<QDomElement> dictKeys(const QDomElement& parent)
{
    QList<QDomElement> keys;
    for (const QDomElement& dict : childElements(parent, QStringLiteral("dict")))
        keys += childElements(dict, QStringLiteral("key"));
    return keys;
}

// Every plist element of the document, outermost first. The document nests no deeper than
// parse() lets in.
void collectPlists(const QDomElement& element, QList<QDomElement>& plists)
{
    // Added before its children are visited, which gives the outermost-first order. The walk goes
    // on inside a plist, so nested ones are found too.
    if (element.tagName() == QLatin1String("plist"))
        plists.append(element);
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        collectPlists(child, plists);
}

// The declaration and document type of a property list, as the platform writes them.
const QString PlistPrologue = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n");

void appendTextElement(QDomElement& parent, const QString& tagName, const QString& text)
{
    // A handle to the same document, not a copy: the new nodes belong to the tree that parent is
    // in. The text node lets the serializer escape characters such as "&".
    QDomDocument document = parent.ownerDocument();
    QDomElement element = document.createElement(tagName);
    element.appendChild(document.createTextNode(text));
    parent.appendChild(element);
}

// Whether the text nests its elements no deeper than any real property list, found without
// building the document: building and walking one nested many thousand levels deep takes
// the stack and time of every level. Text that is not well-formed is the parse's to refuse.
bool nestsWithinLimit(const QString& xml)
{
    QXmlStreamReader reader(xml);
    // Depth is the number of elements open at the moment, so siblings do not add up. A syntax
    // error also makes atEnd() true, which ends the loop for malformed text.
    for (int depth = 0; !reader.atEnd();) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > ZORNestingLimit::MaxDepth)
            return false;
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return true;
}

bool parse(QDomDocument& document, const QString& xml)
{
    if (!nestsWithinLimit(xml))
        return false;
    // The stream reader never fetches external definitions and bounds entity expansion.
    QXmlStreamReader reader(xml);
    return document.setContent(&reader, false);
}

} // namespace

ZORMP4MovieInfoPtr ZORMP4MovieInfo::movieInfoFromXMLString(const QString& xml)
{
    QDomDocument document;
    if (!parse(document, xml))
        return nullptr;
    auto info = std::make_shared<ZORMP4MovieInfo>();
    QList<QDomElement> plists;
    collectPlists(document.documentElement(), plists);
    // Where a key occurs more than once, the last one visited wins; an inner plist comes after the
    // one around it.
    for (const QDomElement& plist : plists) {
        for (const QDomElement& key : dictKeys(plist)) {
            const QString name = key.text();
            const QDomElement value = key.nextSiblingElement();
            if (name == StudioKey) {
                // A studio key with no element after it leaves the studio unset, while a list key
                // in the same place gets an empty string, since getNodeStringValues finds no dict
                // in a null element.
                info->setStudio(value.isNull() ? std::nullopt : std::optional<QString>(value.text()));
                continue;
            }
            for (const CreditList& list : creditLists) {
                // The raw pointer is needed because shared_ptr has no ->* operator.
                if (name == list.key)
                    (info.get()->*list.set)(getNodeStringValues(value));
            }
        }
    }
    return info;
}

ZORMP4MovieInfoPtr ZORMP4MovieInfo::movieInfoFromM4AAudio(const ZORAudioFile* file)
{
    // The cast also gives null for a null file, so both cases end in the return below.
    const auto* m4a = dynamic_cast<const ZORM4AAudioFile*>(file);
    if (!m4a)
        return nullptr;
    auto info = std::make_shared<ZORMP4MovieInfo>();
    info->setCast(m4a->cast());
    info->setStudio(m4a->studio());
    info->setDirectors(m4a->directors());
    info->setCodirectors(m4a->codirectors());
    info->setScreenwriters(m4a->screenwriters());
    info->setProducers(m4a->producers());
    return info;
}

QString ZORMP4MovieInfo::getNodeStringValues(const QDomElement& node)
{
    QStringList names;
    // The key's own name is not compared with "name", so a dict with two keys adds two values. An
    // array of two dicts holding Ann and Bob gives "Ann, Bob".
    for (const QDomElement& key : dictKeys(node)) {
        const QDomElement value = key.nextSiblingElement();
        if (!value.isNull())
            names.append(value.text());
    }
    return names.join(QStringLiteral(", "));
}

const QStringList& ZORMP4MovieInfo::keys()
{
    // Built once, on the first call. The studio comes first here, although outputXml writes it
    // last.
    static const QStringList all = [] {
        QStringList names{StudioKey};
        for (const CreditList& list : creditLists)
            names.append(list.key);
        return names;
    }();
    return all;
}

QString ZORMP4MovieInfo::outputXml() const
{
    QDomDocument document;
    QDomElement plist = document.createElement(QStringLiteral("plist"));
    plist.setAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    document.appendChild(plist);
    QDomElement dict = document.createElement(QStringLiteral("dict"));
    for (const CreditList& list : creditLists) {
        // An unset credit and an empty one are treated alike: neither gets a key. "Ann, Bob" is
        // split into "Ann" and " Bob", and the space is trimmed when the entries are made.
        const QString text = (this->*list.get)().value_or(QString());
        if (!text.isEmpty())
            insertElementsWithKey(list.key, text.split(u','), dict);
    }
    if (!m_studio.value_or(QString()).isEmpty())
        insertElementsWithKey(StudioKey, *m_studio, dict);
    // Attached even when no credit was written, so the output is then a plist with an empty dict.
    plist.appendChild(dict);
    QString body;
    QTextStream stream(&body);
    // An indent of -1 adds no whitespace between the elements. Only the plist element is saved,
    // and the prologue is put before it as text.
    plist.save(stream, -1);
    stream.flush();
    return PlistPrologue + body;
}

void ZORMP4MovieInfo::insertElementsWithKey(const QString& key, const QStringList& values, QDomElement& root)
{
    appendTextElement(root, QStringLiteral("key"), key);
    QDomDocument document = root.ownerDocument();
    QDomElement array = document.createElement(QStringLiteral("array"));
    for (const QString& value : values) {
        const QString name = value.trimmed();
        if (name.isEmpty())
            continue;
        QDomElement entry = document.createElement(QStringLiteral("dict"));
        // A QString argument selects the string overload, so this does not recurse: the entry
        // becomes a "name" key followed by a string element.
        insertElementsWithKey(QStringLiteral("name"), name, entry);
        array.appendChild(entry);
    }
    // Appended even if every name was blank, because the reader takes the element after a key as
    // its value.
    root.appendChild(array);
}

void ZORMP4MovieInfo::insertElementsWithKey(const QString& key, const QString& string, QDomElement& root)
{
    // The key must come directly before its string, since reading pairs them by position alone.
    appendTextElement(root, QStringLiteral("key"), key);
    appendTextElement(root, QStringLiteral("string"), string);
}
