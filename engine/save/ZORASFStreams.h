#pragma once

#include <optional>

namespace TagLib {
class File;
}

// The streams an ASF header declares. TagLib gives a file the properties of the last stream
// it declares, whatever its kind, so a cover picture stored as a stream of its own (as ffmpeg
// stores an attached picture) hides the audio.
namespace ZORASFStreams {

struct Audio {
    int channels = 0;
    int sampleRate = 0;
    int bitrate = 0; // kb/s
};

// The first audio stream's properties, read through file (an ASF file TagLib has opened);
// none when the header declares no audio stream or cannot be read.
std::optional<Audio> firstAudio(TagLib::File* file);

} // namespace ZORASFStreams
