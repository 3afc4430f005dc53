#pragma once

#include <QString>
#include <QStringList>

// What the rename tool and the file-name-to-tag tool share about their token patterns: a
// pattern is its tokens joined by ",", remembered per interface language.
class DQTokenPattern {
public:
    DQTokenPattern() = delete;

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
