#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

// The header object of an ASF file (wma, wmv), read without TagLib: the objects it holds, those
// of its header extension among them, and what the tag and stream objects say. One reader for
// every part of the engine that looks into the header. Only the object headers are read up
// front (a header may hold megabytes of pictures); the reader the header was made with must
// outlive it.
class ZORASFHeader {
public:
    // Reads length bytes at offset into out; answers how many it read (fewer at the end).
    using Reader = std::function<qint64(qint64 offset, char* out, qint64 length)>;

    struct Object {
        QByteArray guid;
        qint64 at;   // in the file, where its own header starts
        qint64 size; // with its own header
        bool inExtension;
    };

    // An attribute of the extended content description, metadata or metadata library object.
    struct Attribute {
        QString name;
        int type; // 0 text, 1 bytes, 2 flag, 3 32-bit, 4 64-bit, 5 16-bit number, 6 GUID
        QByteArray value;
    };

    // The content description's five strings (title, author, copyright, description, rating)
    // as tolerant readers take them: each ends where the object ends.
    struct ContentDescription {
        qint64 at;                      // of the object in the file
        std::array<quint16, 5> lengths; // as the object claims them
        std::array<quint16, 5> clamped; // as far as the object holds them
        std::array<QString, 5> texts;
        bool runsPast() const { return lengths != clamped; }
    };

    struct Audio {
        int channels = 0;
        int sampleRate = 0;
        int bitrate = 0; // kb/s
    };

    // The header of the file that read gives, when it starts with one that fits the bound.
    static std::optional<ZORASFHeader> of(const Reader& read);

    qint64 size() const { return m_size; }
    const QList<Object>& objects() const { return m_objects; }
    // The object's bytes after its own header.
    QByteArray payload(const Object& object) const;
    std::optional<ContentDescription> contentDescription() const;
    // Every attribute of the three attribute objects, in header order; those of an object that
    // does not hold together end where it stops doing so.
    QList<Attribute> attributes() const;
    // The first audio stream's format; none without one.
    std::optional<Audio> firstAudio() const;

private:
    QByteArray bytes(qint64 offset, qint64 length) const;

    Reader m_read;
    qint64 m_size = 0;
    QList<Object> m_objects;
};
