#pragma once

#include "engine/ZORAudioFile.h"

#include <QString>
#include <QStringList>

#include <optional>

// Makes the ZORAudioFile of the right container class for a path, by the file name's
// extension (the extension table is in the source file, one row per class). No state; any
// thread.
class ZORAudioFileMgr {
public:
    // None when nothing exists at the path (a folder counts as existing), or when the read
    // that dumpImmediately asks for finds the file damaged (a warning says why). Otherwise a
    // file of the extension's class with its kind, path and kind name; read at once when
    // dumpImmediately, else unread (no values, no snapshots).
    static ZORAudioFilePtr createAudioFileWithPath(const QString& path, bool dumpImmediately);
    // A file of the extension's class, as createAudioFileWithPath() makes it, read at once
    // from whatever is at the path now: holding nothing when nothing is there, damage() set
    // and error filled when the read found it damaged. What a listed file is read again into.
    static ZORAudioFilePtr readAudioFileAgain(const QString& path, DQError* error);

    // Why the engine cannot edit a file by its content.
    struct Uneditable {
        // The content's kind as a phrase ("an Ogg Opus file") when no class edits it, or the
        // class the name picks does not; none when a class edits it but the name ends in no
        // extension the table lists (only a name the table knows picks that class).
        std::optional<QString> kind;
        bool operator==(const Uneditable&) const = default;
    };
    // Why the file cannot be edited: its content is of a kind that the class its name picks
    // cannot edit, or, for a name the table does not know, of any kind but MPEG audio. None
    // when the class can edit it, and when the content is of no kind known here or cannot be
    // read (such a file is read as its name says).
    static std::optional<Uneditable> uneditableKindOfFile(const QString& path);
    // Where the content stream reads for the file at path is of such a kind, fills error with
    // the refusal of a save that says why and answers true. The stream is left at its start.
    static bool reportUneditableKind(TagLib::IOStream* stream, const QString& path, DQError* error);

    // Every extension the table names, in lower case and table order: the files a folder gives.
    static const QStringList& audioExtensions();
};
