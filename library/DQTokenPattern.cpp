/*
 * Supplies the stateless helpers behind token patterns: the translated tag tokens, splitting, the
 * settings key and the cutting of file names. baseName and extension both rely on extensionDot, so
 * they agree on where a name ends and its extension starts.
 */
#include "library/DQTokenPattern.h"

#include "DQBaseCore/Classes/GlobalFun.h"
#include "platform/core/DQLocalizedString.h"

namespace {

// The string-table key of each tag token's title and the tag field key it stands for.
constexpr const char* kTagTokens[][2] = {
    {"Title", "title"},         {"Track Number", "track"},       {"Disc Number", "discNumber"},
    {"Artist", "artist"},       {"Album", "album"},              {"Album Artist", "albumArtist"},
    {"Year", "date"},           {"Genre", "genre"},              {"Publisher", "publisher"},
    {"Composer", "composer"},   {"Copyright", "copyright"},      {"Grouping", "grouping"},
    {"Release Time", "releaseTime"}, {"BPM", "BPM"},             {"Comments", "comment"},
    {"ISRC #", "ISRC"},         {"Catalog #", "catalog"},        {"Description", "descStr"},
};

// Gives the index of the dot, or -1 when the only candidate is the first or last character:
// "song.mp3" gives 4, while ".mp3" and "song." give -1.
qsizetype extensionDot(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && dot < fileName.size() - 1 ? dot : -1;
}

} // namespace

const QList<DQTokenPattern::TagToken>& DQTokenPattern::tagTokens()
{
    // Filled once, on the first call, so the titles keep the language in force at that moment.
    static const QList<TagToken> tokens = [] {
        QList<TagToken> result;
        for (const auto& token : kTagTokens)
            result.append({DQLocalizedString(QString::fromLatin1(token[0])), QString::fromLatin1(token[1])});
        return result;
    }();
    return tokens;
}

QStringList DQTokenPattern::split(const QString& pattern)
{
    return pattern.split(QLatin1Char(','));
}

QString DQTokenPattern::userDefaultsKey(const QString& baseKey)
{
    const QString language = GlobalFun::getSystemLocalLanguage();
    // The two-argument arg() fills both places in one pass, so a percent sign in the base key is
    // not taken for a placeholder.
    return language.isEmpty() ? baseKey : QStringLiteral("%1_%2").arg(baseKey, language);
}

QString DQTokenPattern::baseName(const QString& fileName)
{
    const qsizetype dot = extensionDot(fileName);
    // Just the last extension goes: "archive.tar.gz" becomes "archive.tar", and extension()
    // returns "gz".
    return dot < 0 ? fileName : fileName.left(dot);
}

QString DQTokenPattern::extension(const QString& fileName)
{
    const qsizetype dot = extensionDot(fileName);
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}
