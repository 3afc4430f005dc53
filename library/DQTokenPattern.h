#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the rename tool and the file-name-to-tag tool share about their token patterns: a
// pattern is its tokens joined by ",", remembered per interface language, and both know the
// same 18 tag tokens.
class DQTokenPattern {
public:
    struct TagToken {
        QString title; // localized
        QString key;   // the tag field key
    };

    DQTokenPattern() = delete;

    // The 18 tag tokens, Title first, in the order both palettes show them.
    static const QList<TagToken>& tagTokens();

    // The tokens at every ",", empty ones kept in place.
    static QStringList split(const QString& pattern);
    // The settings key of a pattern: base and the first preferred language joined by "_", the
    // base alone when there is no language.
    static QString userDefaultsKey(const QString& baseKey);

    // A file name without its last extension; a leading dot does not start an extension.
    static QString baseName(const QString& fileName);
    // The last extension of a file name without its dot, "" when there is none.
    static QString extension(const QString& fileName);
};
