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

#include <QFileInfo>
#include <QList>
#include <QStringList>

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

} // namespace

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
        file->dumpMediaAttribInfo(nullptr);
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
