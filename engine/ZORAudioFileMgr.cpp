/*
 * Picks the ZORAudioFile class for a path by its file name's extension, and tells when a file's
 * content stands in the way of editing it. fileClassForPath() looks the name up in one static
 * table, with an MPEG row for names the table does not know. From that row unreadFile() builds the
 * object that createAudioFileWithPath() and readAudioFileAgain() then read. uneditableContent()
 * goes by the bytes instead, through ZORContentKind, and serves both the check of a file on disk
 * and the refusal of a save.
 */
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

#include "engine/ZORFileReadStream.h"
#include "engine/ZORTagLibBridge.h"

#include "platform/core/DQLog.h"

#include <QFileInfo>
#include <QList>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

// Gives each row a plain function pointer that makes its class, so choosing a class takes no
// branch on the file type.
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
    // Built on the first call and kept to the program's end: fileClassForPath() hands out
    // references into it.
    static const QList<FileClass> rows = {
        {{u"mp3"_s}, ZORFileTypeMPEG, "MPEG File", makeFile<ZORMpegAudioFile>},
        {{u"m4a"_s, u"mp4"_s, u"m4v"_s, u"3g2"_s, u"m4r"_s, u"m4b"_s, u"m4p"_s},
         ZORFileTypeMP4,
         "QuickTime Audio File",
         makeFile<ZORM4AAudioFile>},
        {{u"flac"_s}, ZORFileTypeFLAC, "FLAC Audio File", makeFile<ZORFlacAudioFile>},
        {{u"ogg"_s, u"oga"_s, u"opus"_s}, ZORFileTypeOgg, "Ogg Audio File", makeFile<ZOROggAudioFile>},
        {{u"ape"_s}, ZORFileTypeAPE, "APE Audio File", makeFile<ZORAPEAudioFile>},
        {{u"aiff"_s, u"aif"_s, u"aifc"_s}, ZORFileTypeAIFF, "AIFF Audio File", makeFile<ZORAIFFAudioFile>},
        {{u"wav"_s}, ZORFileTypeWAV, "WAV Audio File", makeFile<ZORWAVAudioFile>},
        {{u"asf"_s, u"wmv"_s, u"wma"_s}, ZORFileTypeASF, "ASF Audio File", makeFile<ZORASFAudioFile>},
        {{u"mpc"_s}, ZORFileTypeMPC, "MPC Audio File", makeFile<ZORMPCAudioFile>},
        {{u"mkv"_s, u"avi"_s, u"tta"_s}, ZORFileTypeTrueAudio, "Ture Audio File", makeFile<ZORTureAudioFile>},
    };
    return rows;
}

// For any extension the table does not name, and for none.
const FileClass MpegDefault{{}, ZORFileTypeMPEG, "MPEG File", makeFile<ZORMpegAudioFile>};

// The row for the text after the last dot of the path's last component.
const FileClass& fileClassForPath(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // "a.b.FLAC" gives "FLAC" and ".mp3" gives "mp3". A name without a dot, or ending in one,
    // gives an empty text, which no row lists, so MpegDefault answers. A dot in a folder's name
    // does not count, as only the last component is searched.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    for (const FileClass& row : fileClasses()) {
        if (row.extensions.contains(extension, Qt::CaseInsensitive))
            return row;
    }
    return MpegDefault;
}

// Why the class the file's name picks cannot edit the content.
std::optional<ZORAudioFileMgr::Uneditable> uneditableContent(TagLib::IOStream* stream, const QString& path)
{
    const std::optional<ZORContentKind> kind = ZORContentKind::ofStream(stream);
    if (!kind)
        return std::nullopt;
    // No class edits this kind, so the name makes no difference: Ogg Opus content is refused even
    // as "a.opus", an extension the table lists.
    if (!kind->fileType)
        return ZORAudioFileMgr::Uneditable{kind->phrase};
    // A kind a class edits, under a name that picks none: the name is what stands in the way.
    const bool named = &fileClassForPath(path) != &MpegDefault;
    // named compares addresses, so the table's own mp3 row counts as named although it makes the
    // same class as MpegDefault. MPEG content passes under any name, because the default class is
    // the MPEG one. FLAC content in "song.bin" is refused without a kind; in "song.flac" it
    // passes.
    if (!named && *kind->fileType != ZORFileTypeMPEG)
        return ZORAudioFileMgr::Uneditable{std::nullopt};
    return std::nullopt;
}

} // namespace

bool ZORAudioFileMgr::reportUneditableKind(TagLib::IOStream* stream, const QString& path, DQError* error)
{
    const std::optional<Uneditable> uneditable = uneditableContent(stream, path);
    if (!uneditable)
        return false;
    const QString name = QFileInfo(path).fileName();
    // Both texts are put in by one arg() call, so a "%2" inside the file's name is not taken for
    // the place of the kind.
    DQSetError(error, ZORAudioFileErrorDomain, ZORAudioFileErrorUnsupportedContent,
               uneditable->kind ? QStringLiteral("“%1” is %2, which Orrelby cannot save, so its tags were not written.")
                                      .arg(name, *uneditable->kind)
                                : QStringLiteral("“%1” was not saved: its name does not end in an extension Orrelby "
                                                 "lists.")
                                      .arg(name));
    return true;
}

namespace {

// Starts no read itself: whether dumpMediaAttribInfo() follows is up to the caller.
ZORAudioFilePtr unreadFile(const QString& path)
{
    const FileClass& row = fileClassForPath(path);
    ZORAudioFilePtr file = row.make();
    file->setEumFileType(row.fileType);
    file->setFilePath(path);
    file->setFileKind(QString::fromUtf8(row.fileKind));
    return file;
}

} // namespace

ZORAudioFilePtr ZORAudioFileMgr::createAudioFileWithPath(const QString& path, bool dumpImmediately)
{
    // The stamp doubles as the test that something exists. It is taken before the read, since one
    // taken afterwards could describe newer bytes than those the values came from.
    const std::optional<ZORPictureSource::Stamp> stamp = ZORPictureSource::stampOfFile(path);
    if (!stamp)
        return nullptr;
    ZORAudioFilePtr file = unreadFile(path);
    if (dumpImmediately) {
        file->setStampBeforeRead(*stamp);
        DQError error;
        file->dumpMediaAttribInfo(&error);
        // A damaged file is reported and left out, as one that cannot be read.
        if (file->damage()) {
            // The error goes to the log because this method has no parameter to hand it back
            // through.
            qCWarning(DQLog).noquote() << error.description;
            return nullptr;
        }
    }
    return file;
}

ZORAudioFilePtr ZORAudioFileMgr::readAudioFileAgain(const QString& path, DQError* error)
{
    // Unlike createAudioFileWithPath(), this takes no stamp and never gives null, so the caller
    // has to look at damage() itself.
    ZORAudioFilePtr file = unreadFile(path);
    file->dumpMediaAttribInfo(error);
    return file;
}

std::optional<ZORAudioFileMgr::Uneditable> ZORAudioFileMgr::uneditableKindOfFile(const QString& path)
{
    // The stream opens regular files only, so a folder or a pipe gives none here.
    ZORFileReadStream stream(ZORTagLibBridge::fileName(path));
    return stream.isOpen() ? uneditableContent(&stream, path) : std::nullopt;
}

const QStringList& ZORAudioFileMgr::audioExtensions()
{
    // Joined once from the table's rows, so the list cannot drift from what fileClassForPath()
    // accepts.
    static const QStringList extensions = [] {
        QStringList all;
        for (const FileClass& row : fileClasses())
            all.append(row.extensions);
        return all;
    }();
    return extensions;
}
