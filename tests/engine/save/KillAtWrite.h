#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Runs a program as a traced child and kills it with SIGKILL as it enters its Nth system
// call that writes a regular file (write, pwrite, their vector forms, copy_file_range,
// ftruncate, fallocate), before that call does anything: where a kill of a save can land.
namespace killatwrite {

struct Run {
    bool killed = false;
    int writes = 0;    // the writes it entered, the one it was killed at included
    int exitCode = -1; // where it was not killed
};

// Whether this process may trace its children; why not, where it may not.
std::optional<QString> tracingRefused();
// killAt 0 lets the program run to its end, counting its writes.
Run run(const QString& program, const QStringList& arguments, int killAt);

} // namespace killatwrite
