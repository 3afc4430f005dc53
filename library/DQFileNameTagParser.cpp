/*
 * Splits a file name into tag values by walking a token pattern from left to right. Each token is
 * first translated to a tag key; a token whose key is valid opens a tag, and any other token is
 * literal text that closes it. updateAudioFile runs this on a file's own name and stores the
 * results, while a preview can call getTagsObjWithFileName alone. The key set and the token names
 * are built once and only read afterwards.
 */
#include "library/DQFileNameTagParser.h"

#include "engine/ZORTagMap.h"
#include "library/DQTokenPattern.h"

#include <QSet>

namespace {

const QSet<QString>& validTagKeys()
{
    static const QSet<QString> keys = [] {
        QSet<QString> result;
        for (const DQTokenPattern::TagToken& token : DQTokenPattern::tagTokens())
            result.insert(token.key);
        // A string under the artwork key would be written as a text frame in place of every
        // picture, and one under the involved-people key in place of every role.
        if (const ZORTagMap::TagMapDic* id3v2 = ZORTagMap::getTagMapDicWithTagType(ZORTagTypeID3v2)) {
            for (auto it = id3v2->cbegin(); it != id3v2->cend(); ++it) {
                if (it.key() != ZORAlbumImgKey && it.key() != QLatin1String("TIPL"))
                    result.insert(it.key());
            }
        }
        return result;
    }();
    return keys;
}

} // namespace

const QStringList& DQFileNameTagParser::tokenNames()
{
    static const QStringList names = [] {
        QStringList result;
        // The names keep the order of tagTokens(), because getTagKeyWithLocalToken uses an index
        // in one list to read the other.
        for (const DQTokenPattern::TagToken& token : DQTokenPattern::tagTokens())
            result << token.title;
        return result;
    }();
    return names;
}

QString DQFileNameTagParser::getTagKeyWithLocalToken(const QString& token)
{
    const qsizetype index = tokenNames().indexOf(token);
    return index < 0 ? token : DQTokenPattern::tagTokens().at(index).key;
}

bool DQFileNameTagParser::isValidTagKey(const QString& key)
{
    return validTagKeys().contains(key);
}

QList<DQFileNameTagObj> DQFileNameTagParser::getTagsObjWithFileName(const QString& fileName, const QString& pattern)
{
    QStringList tokens = DQTokenPattern::split(pattern);
    tokens.removeAll(QString());
    QString rest = DQTokenPattern::baseName(fileName);
    QList<DQFileNameTagObj> pairs;
    auto add = [&pairs](const QString& key, const QString& value, const QString& token) {
        DQFileNameTagObj pair = DQFileNameTagObj::itemWithName(key, value);
        pair.tagLocalName = token;
        pairs << pair;
    };
    QString pendingKey;
    QString pendingToken;
    // For the tokens Track Number, _ and Title and the name 01_Song, the literal is found at 2,
    // giving 01 to the track and leaving Song, which the last token takes whole. A literal that is
    // not found adds nothing and leaves the tag open for the next literal. Of two tags in a row,
    // the second replaces the first.
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString& token = tokens.at(i);
        const QString key = getTagKeyWithLocalToken(token);
        const bool isTag = isValidTagKey(key);
        if (isTag) {
            pendingKey = key;
            pendingToken = token;
        }
        if (pendingKey.isEmpty())
            continue; // a literal before the first tag stays at the start of the first value
        if (!isTag) {
            const qsizetype at = rest.indexOf(token);
            if (at >= 0) {
                // The tag stays open after this, so a further literal adds another pair with the
                // same key, cut from what is left.
                add(pendingKey, rest.left(at), pendingToken);
                rest = rest.mid(at + token.size());
            }
        } else if (i == tokens.size() - 1) {
            add(key, rest, token);
        }
    }
    return pairs;
}

bool DQFileNameTagParser::updateAudioFile(ZORAudioFile& file, const QString& pattern)
{
    ZORValueChanges changes;
    for (const DQFileNameTagObj& pair : getTagsObjWithFileName(file.fileName(), pattern)) {
        // Empty pieces are skipped, so a name that does not fill a token leaves that tag's present
        // value alone.
        if (!pair.tagName.isEmpty() && !pair.tagValue.isEmpty())
            changes.set(pair.tagName, pair.tagValue);
    }
    file.setValues(changes);
    return !changes.isEmpty();
}
