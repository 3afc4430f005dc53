#pragma once

#include "platform/core/DQError.h"

#include <QString>

#include <functional>
#include <optional>

// Writes tags into an audio file without ever leaving it damaged. TagLib does not
// report failed writes (a full disk gives a truncated file and a successful save), so
// the write goes into a working copy beside the file, which is synced and read back
// before it atomically replaces the file. On failure the file stays byte-identical.
class ZORSafeSave {
public:
    // What a tag write must leave as it was.
    struct AudioSignature {
        int lengthInMilliseconds = 0;
        int sampleRate = 0;
        int channels = 0;
        int bitrate = 0; // kb/s of the audio alone; 0 where the container's figure also counts its tags

        // Alike up to the rounding of the figures.
        bool matches(const AudioSignature& other) const;
        QString toString() const;
    };

    static const QString ErrorDomain;
    // Failures with no system error behind them; the others carry their errno as code.
    enum ErrorCode : qint64 {
        UnreadableAudio = -2001,
        WriteFailed = -2002,
        AudioChanged = -2003,
        CopyTooSmall = -2004,
    };

    // Reads the file's audio properties, picking the reader by the path's extension or content.
    static std::optional<AudioSignature> readSignature(const QString& path, DQError* error);

    // Writes the tags into the file at workingPath, closing it before it returns; answers
    // false (with an error, which save hands back as it stands) when it cannot.
    using WriteStep = std::function<bool(const QString& workingPath, DQError* error)>;
    // Reads a written file back; a container writer may give its own instead of readSignature.
    using SignatureReader = std::function<std::optional<AudioSignature>(const QString& path, DQError* error)>;

    // Runs write on a working copy of targetPath (symbolic links resolved), checks the copy
    // against expected, and puts it in place keeping the permission bits and, where allowed,
    // the owner. Where the folder cannot hold a working copy, the file is written in place
    // with a backup copy in the temporary folder until the check has passed.
    static bool save(const QString& targetPath, const AudioSignature& expected, const WriteStep& write,
                     DQError* error, const SignatureReader& reader = readSignature);
};
