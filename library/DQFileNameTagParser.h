#pragma once

#include "engine/ZORAudioFile.h"
#include "library/DQFileNameTagObj.h"

#include <QList>
#include <QString>
#include <QStringList>

// Cuts a file name into tag values along a token pattern: tag tokens (the 18 localized token
// names, or a text key of the ID3v2 table) separated by literal text. Headless, any thread.
class DQFileNameTagParser {
public:
    DQFileNameTagParser() = delete;

    // The 18 localized token names, in table order.
    static const QStringList& tokenNames();
    // The tag field key of a token name; any other text, the empty one included, unchanged.
    static QString getTagKeyWithLocalToken(const QString& token);
    static bool isTagTokenField(const QString& token) { return tokenNames().contains(token); }
    // Whether a key may receive a value: the token keys and the text keys of the ID3v2 table,
    // never the artwork or the whole involved-people list.
    static bool isValidTagKey(const QString& key);

    // The pairs, in pattern order, of the file name without its extension. Empty tokens are
    // dropped first; a tag token takes the text up to the next literal that occurs in the rest,
    // the last token the whole rest.
    static QList<DQFileNameTagObj> getTagsObjWithFileName(const QString& fileName, const QString& pattern);
    // Stores the non-empty values parsed from the file's own name in its working values, a later
    // pair of one key winning, and recomputes its dirty state; answers whether one was stored.
    static bool updateAudioFile(ZORAudioFile& file, const QString& pattern);
};
