#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What a file holds, told by the first bytes of its content rather than by its name: the kind
// as a phrase for people ("an Ogg Opus file") and the file class that reads and writes it, if
// any. No state; any thread.
struct ZORContentKind {
    QString phrase;
    // A ZORFileType; none when no class of the engine edits this kind.
    std::optional<qint32> fileType;

    // The kind of the file at path; none when it cannot be read or is of no kind known here.
    static std::optional<ZORContentKind> ofFile(const QString& path);
    // The kind that bytes from the start of a file (an ID3v2 tag before them already skipped)
    // give.
    static std::optional<ZORContentKind> ofHead(const QByteArray& head);
};
