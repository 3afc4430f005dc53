#pragma once

#include "engine/save/ZORTagInventory.h"
#include "platform/core/DQError.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace TagLib {
class File;
class IOStream;
}

// Writes tags into an audio file without ever leaving it damaged. TagLib does not report
// failed writes (a full disk gives a truncated file and a successful save), so TagLib writes
// into a stream that only records what it does. Before the disk is touched, the recorded
// change is held against the file's audio data: none of it may be overwritten or cut. A
// change that leaves the audio where it is goes into the file itself, under a rollback
// journal (ZORSaveJournal); one that moves the audio goes into a working copy that replaces
// the file. Either is read back before it counts; on failure the file stays byte-identical.
// A save holds the file's lock from its first read to its last sync, so that saves in other
// processes wait for it, and refuses when anything else changed the file meanwhile: before
// each run of parts it writes in place, and before it lets the journal go, it makes sure that the
// file's name still leads to it and that nothing but its own writes changed it. Where
// something else did, it writes no more, puts back only what it wrote itself, and only where
// nothing else wrote over it, and says so.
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
        AudioDataNotFound = -2005,
        AudioDataOverwritten = -2006,
        WriteTooLarge = -2007,
        WriteTooSlow = -2008,
        ValuesNotWritten = -2009,
        ChunkOffsetsWrong = -2010,
        FileBusy = -2011,        // another save of the file did not let it go in time
        HeadersDamaged = -2012,  // the stream's header packets would not read back whole
        TagsWouldBeLost = -2013,
    };

    // Reads the file's audio properties, picking the reader by the path's extension or content.
    static std::optional<AudioSignature> readSignature(const QString& path, DQError* error);
    // The signature of a file TagLib has read with its audio properties, or nothing when it
    // holds no audio; of an ASF file, that of its first audio stream.
    static std::optional<AudioSignature> signatureOf(TagLib::File* file);

    // Opens the container's TagLib file on stream, writes the tags and saves it; answers false
    // (with an error, which save hands back as it stands) when it cannot.
    using WriteStep = std::function<bool(TagLib::IOStream* stream, DQError* error)>;
    // Reads a written file back; a container writer may give its own instead of readSignature.
    using SignatureReader = std::function<std::optional<AudioSignature>(const QString& path, DQError* error)>;
    // Reads the values that were to be written from the written file at path, and says what
    // differs; nothing when all of them are there. It runs after the reader, on the same file,
    // so a reader may keep what it read for it.
    using ValueCheck = std::function<std::optional<QString>(const QString& path)>;

    struct Checks {
        SignatureReader reader;
        ValueCheck values;
        qint64 tagBytes = 0; // the most the new values take; TagLib may write that much beyond the old size
        // How long TagLib may take to write, and how long the save waits for another save of the file.
        std::chrono::milliseconds timeLimit = std::chrono::seconds(20);
        // With it, the items of the file's tags that it does not allow to change must come
        // out of the write as they went in (ZORTagInventory), or nothing is written.
        std::optional<ZORTagInventory::Allowance> tags;
    };

    // Runs write on a recording stream over targetPath (symbolic links resolved), and writes
    // what it recorded in place or through a working copy that keeps the permission bits and,
    // where allowed, the owner. Where the folder cannot hold a working copy, the file is
    // written in place. The audio must stay as expected says; without it, as readSignature()
    // finds it once write has recorded its change (so that write's own refusal comes first).
    static bool save(const QString& targetPath, const std::optional<AudioSignature>& expected, const WriteStep& write,
                     DQError* error);
    static bool save(const QString& targetPath, const std::optional<AudioSignature>& expected, const WriteStep& write,
                     DQError* error, const Checks& checks);

    // Rolls back the journals killed saves left in folder and removes their working copies;
    // nothing else in it is touched. Answers what the user must be told of the files whose
    // journal could not be rolled back, since something else changed them after the save.
    static QStringList recoverFolder(const QString& folder);
    // At start-up: rolls back the journals of killed saves, and runs recoverFolder() for every
    // folder a save left files in since the last start; answers as recoverFolder() does.
    static QStringList recoverLeftovers();

    // Where a save may be stopped by a test, as a killed process would stop: also after each
    // run of parts of an in-place write (parts that follow each other go in one write), once the in-place write is
    // checked and synced, before its journal goes, and in a group (ZORSaveGroup) once its journal is written beside the
    // others, before they are synced, and once they are synced, before any save of the group
    // writes its file. That last one is reached by the save that synced for them all, and
    // stops every save whose journal the sync served.
    enum class Stage { JournalSynced, PartWritten, WorkingCopySynced, FileSynced, GroupJournalWritten, GroupSynced };
    // A hook answering false at a stage stops the save there and leaves everything on disk as
    // it lies. For tests only; null removes it.
    static void setStageHook(std::function<bool(Stage stage, int targetFd)> hook);
};
