#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace titlechangetest {

// What a title change of a file must come to.
struct Expectation {
    const char* titleField; // the native name of the title
    const char* refusal;    // what the refusal names; none when the save goes ahead
    // Fields the save writes too, with a value each holds, or nullptr where they are stripped.
    std::vector<std::pair<const char*, const char*>> written = {};
    // Fields the save moves to another name, values unchanged.
    std::vector<std::pair<const char*, const char*>> renamed = {};
    // The ID3v2 version read after the save, where the file had ID3v2 before; else the version
    // must stay as it was.
    std::optional<qint64> savedID3v2Version = std::nullopt;
    // With nothing written, mutagen must read more than the title before the save.
    bool needsFieldsToKeep = false;
};

// Changes the title of the file at path and saves it: either it is refused naming what it
// would lose, the file left byte for byte, or the audio and every other field mutagen reads
// are kept.
void expectTitleChangeKeepsTheRestOrIsRefused(const QString& path, const Expectation& expected);

} // namespace titlechangetest
