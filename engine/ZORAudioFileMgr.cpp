#include "engine/ZORAudioFileMgr.h"

#include "engine/ZORAIFFAudioFile.h"
#include "engine/ZORAPEAudioFile.h"
#include "engine/ZORASFAudioFile.h"
#include "engine/ZORContentKind.h"
#include "engine/ZORFlacAudioFile.h"
#include "engine/ZORM4AAudioFile.h"
#include "engine/ZORMPCAudioFile.h"
#include "engine/ZORMpegAudioFile.h"
#include "engine/ZOROggAudioFile.h"
#include "engine/ZORPictureSource.h"
#include "engine/ZORTureAudioFile.h"
#include "engine/ZORWAVAudioFile.h"

#include "engine/ZORTagLibBridge.h"

#include "platform/core/DQLog.h"

#include <QFileInfo>
#include <QList>
#include <QStringList>

#include <taglib/mp4file.h>
#include <taglib/opusfile.h>
#include <taglib/speexfile.h>
#include <taglib/tfilestream.h>
#include <taglib/wavpackfile.h>

namespace {

template <class T>
ZORAudioFilePtr makeFile()
{
    return std::make_shared<T>();
}

// One row of the extension table.
struct FileClass {
    QStringList extensions; // compared in any letter case
    qint32 fileType;
    const char* fileKind;   // shown as it stands
    ZORAudioFilePtr (*make)();
};

// The extension table: the first row naming an extension wins.
const QList<FileClass>& fileClasses()
{
    static const QList<FileClass> rows = {
        {{"mp3"}, ZORFileTypeMPEG, "MPEG File", makeFile<ZORMpegAudioFile>},
        {{"m4a", "mp4", "m4v", "3g2", "m4r", "m4b", "m4p"}, ZORFileTypeMP4, "QuickTime Audio File", makeFile<ZORM4AAudioFile>},
        {{"flac"}, ZORFileTypeFLAC, "FLAC Audio File", makeFile<ZORFlacAudioFile>},
        {{"ogg", "oga", "opus"}, ZORFileTypeOgg, "Ogg Audio File", makeFile<ZOROggAudioFile>},
        {{"ape"}, ZORFileTypeAPE, "APE Audio File", makeFile<ZORAPEAudioFile>},
        {{"aiff", "aif", "aifc"}, ZORFileTypeAIFF, "AIFF Audio File", makeFile<ZORAIFFAudioFile>},
        {{"wav"}, ZORFileTypeWAV, "WAV Audio File", makeFile<ZORWAVAudioFile>},
        {{"asf", "wmv", "wma"}, ZORFileTypeASF, "ASF Audio File", makeFile<ZORASFAudioFile>},
        {{"mpc"}, ZORFileTypeMPC, "MPC Audio File", makeFile<ZORMPCAudioFile>},
        {{"mkv", "avi", "tta"}, ZORFileTypeTrueAudio, "Ture Audio File", makeFile<ZORTureAudioFile>},
    };
    return rows;
}

// For any extension the table does not name, and for none.
const FileClass MpegDefault{{}, ZORFileTypeMPEG, "MPEG File", makeFile<ZORMpegAudioFile>};

// The row for the text after the last dot of the path's last component.
const FileClass& fileClassForPath(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    for (const FileClass& row : fileClasses()) {
        if (row.extensions.contains(extension, Qt::CaseInsensitive))
            return row;
    }
    return MpegDefault;
}

// Content TagLib recognises, with the class of the table that saves it (none: no class does).
struct ContentKind {
    const char* name;
    bool (*isSupported)(TagLib::IOStream*);
    qint32 savedBy;
};

constexpr ContentKind ContentKinds[] = {
    {"an Ogg Opus file", &TagLib::Ogg::Opus::File::isSupported, ZORFileTypeUnset},
    {"a WavPack file", &TagLib::WavPack::File::isSupported, ZORFileTypeUnset},
    {"an Ogg Speex file", &TagLib::Ogg::Speex::File::isSupported, ZORFileTypeOgg},
    {"an MP4 file", &TagLib::MP4::File::isSupported, ZORFileTypeMP4},
};

// MP4 content under the names of its other kinds.
QString mp4KindOfExtension(const QString& extension)
{
    if (extension.compare(QLatin1String("mov"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("a QuickTime movie");
    if (extension.compare(QLatin1String("3gp"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("a 3GP file");
    return QStringLiteral("an MP4 file");
}

} // namespace

std::optional<QString> ZORAudioFileMgr::unsupportedKindOfFile(const QString& path)
{
    TagLib::FileStream stream(ZORTagLibBridge::fileName(path).constData(), true);
    return stream.isOpen() ? unsupportedKindOfContent(&stream, path) : std::nullopt;
}

std::optional<QString> ZORAudioFileMgr::unsupportedKindOfContent(TagLib::IOStream* stream, const QString& path)
{
    const qint32 savedAs = fileClassForPath(path).fileType;
    for (const ContentKind& kind : ContentKinds) {
        const bool found = kind.isSupported(stream);
        stream->seek(0);
        if (!found)
            continue;
        if (kind.savedBy == savedAs)
            return std::nullopt;
        return kind.savedBy == ZORFileTypeMP4 ? mp4KindOfExtension(QFileInfo(path).suffix())
                                               : QString::fromLatin1(kind.name);
    }
    return std::nullopt;
}

bool ZORAudioFileMgr::reportUnsupportedKind(TagLib::IOStream* stream, const QString& path, DQError* error)
{
    const std::optional<QString> kind = unsupportedKindOfContent(stream, path);
    if (kind)
        DQSetError(error, ZORAudioFileErrorDomain, ZORAudioFileErrorUnsupportedContent,
                   QStringLiteral("“%1” is %2, which Orrelby cannot save, so its tags were not written.")
                       .arg(QFileInfo(path).fileName(), *kind));
    return kind.has_value();
}

ZORAudioFilePtr ZORAudioFileMgr::createAudioFileWithPath(const QString& path, bool dumpImmediately)
{
    const std::optional<ZORPictureSource::Stamp> stamp = ZORPictureSource::stampOfFile(path);
    if (!stamp)
        return nullptr;
    const FileClass& row = fileClassForPath(path);
    ZORAudioFilePtr file = row.make();
    file->setEumFileType(row.fileType);
    file->setFilePath(path);
    file->setFileKind(QString::fromUtf8(row.fileKind));
    if (dumpImmediately) {
        file->setStampBeforeRead(*stamp);
        DQError error;
        file->dumpMediaAttribInfo(&error);
        // A damaged file is reported and left out, as one that cannot be read.
        if (file->damage()) {
            qCWarning(DQLog).noquote() << error.description;
            return nullptr;
        }
    }
    return file;
}

std::optional<QString> ZORAudioFileMgr::uneditableKindOfFile(const QString& path)
{
    const std::optional<ZORContentKind> kind = ZORContentKind::ofFile(path);
    if (!kind)
        return std::nullopt;
    const bool named = &fileClassForPath(path) != &MpegDefault;
    if (!kind->fileType || (!named && *kind->fileType != ZORFileTypeMPEG))
        return kind->phrase;
    return std::nullopt;
}

const QStringList& ZORAudioFileMgr::audioExtensions()
{
    static const QStringList extensions = [] {
        QStringList all;
        for (const FileClass& row : fileClasses())
            all.append(row.extensions);
        return all;
    }();
    return extensions;
}
