#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>

// What Save All of a library is held against, each measured on fresh copies of the same files
// in the same run: the disk's floor (one data sync per file, on one thread and on as many as
// Save All uses), a bare TagLib save of the same change with a sync per file on one thread,
// and kid3-cli's save of it (which syncs nothing; given folders of under a thousand files, in
// which it runs at its best), whole and less its own read of the files.
struct SaveReferences {
    int count = 0;
    double floorMs = 0;
    double parallelFloorMs = 0;
    double tagLibMs = 0;
    std::optional<double> kid3Ms;     // none where kid3-cli is not installed
    std::optional<double> kid3ReadMs; // kid3-cli reading the files without saving them
};

// makeFiles(folder, count) copies the library's files into folder and answers their paths.
using FileMaker = std::function<QStringList(const QString& folder, int count)>;
SaveReferences measureSaveReferences(int count, const QString& album, const FileMaker& makeFiles);

// Prints them beside Save All's wall time; answers whether it met its targets: at most 1.3
// times the bare TagLib loop, and faster than kid3-cli.
bool reportSaveAll(QTextStream& out, double saveAllMs, const SaveReferences& references);
