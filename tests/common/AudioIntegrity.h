#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <ostream>

namespace testsupport {

// Tells whether the audio of a file came through a tag write unchanged.
class AudioIntegrity {
public:
    enum class Method { Decoded, Payload };
    struct Fingerprint {
        Method method;
        QByteArray digest;
        bool operator==(const Fingerprint&) const = default;
        friend void PrintTo(const Fingerprint& f, std::ostream* os)
        {
            *os << (f.method == Method::Decoded ? "decoded " : "payload ") << f.digest.constData();
        }
    };

    // The decoded audio's checksum where ffmpeg decodes the file, else the payload's.
    static Fingerprint of(const QString& path);

    // MD5 of the decoded audio streams, or nothing when ffmpeg cannot decode the file.
    static std::optional<QByteArray> decodedChecksum(const QString& path);

    // MD5 of the bytes left once the outer tags are taken off.
    static QByteArray payloadChecksum(const QString& path);

    // The bytes without a leading ID3v2 tag and without trailing ID3v1 and APE tags.
    static QByteArray stripOuterTags(const QByteArray& bytes);
};

} // namespace testsupport
