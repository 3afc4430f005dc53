#pragma once

#include "platform/core/DQError.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

class ZORAudioFile;

// Errors of pictures read again from their file.
extern const QString ZORPictureErrorDomain;
enum ZORPictureErrorCode : qint64 {
    // The file is no longer as it was read (size, modification time or identity differ).
    ZORPictureErrorFileChanged = -1100,
    // The file cannot be opened, or the picture is no longer in it as it was.
    ZORPictureErrorUnreadable = -1101,
};

// Where the pictures of one read of an audio file are read again when their bytes are needed:
// the file's state at that read and an unread file object of the same class that reads them.
// Shared by the items of that read. Any thread; one read at a time.
class ZORPictureSource {
public:
    // What tells one state of a file from another.
    struct Stamp {
        qint64 size = 0;
        qint64 modifiedNs = 0;
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    // None when nothing can be stat'ed at the path.
    static std::optional<Stamp> stampOfFile(const QString& path);

    // reader reads the file at its path; stamp is the state of the read the pictures came from.
    ZORPictureSource(std::shared_ptr<ZORAudioFile> reader, std::optional<Stamp> stamp);

    const QString& path() const { return m_path; }
    // Whether the file is still as it was read.
    bool isCurrent() const;
    // The bytes of every picture, in reading order, read again from the file; none (error says
    // why) when the file is gone or changed since it was read.
    std::optional<QList<QByteArray>> readPictures(DQError* error);
    // The file's present state becomes the one read: after a save that left the pictures alone.
    void restamp();

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<ZORAudioFile> m_reader;
    QString m_path;
    std::optional<Stamp> m_stamp;
};
