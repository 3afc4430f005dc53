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

    // The file's kind as a phrase ("an Ogg Opus file") when its content is of a kind that the
    // class its name picks cannot edit: a kind no class edits, or, for a name the table does
    // not know, any kind but MPEG audio. None when the class can edit it, and when the content
    // is of no kind known here (such a file is read as its name says).
    static std::optional<QString> uneditableKindOfFile(const QString& path);

    // Every extension the table names, in lower case and table order: the files a folder gives.
    static const QStringList& audioExtensions();

    // The kind of a file whose content the engine cannot save under its name, for messages
    // ("an Ogg Opus file", "a WavPack file", "a QuickTime movie"); none for a file it can save
    // or whose content it does not recognise. stream reads the file at path; its position is
    // left at the start.
    static std::optional<QString> unsupportedKindOfFile(const QString& path);
    static std::optional<QString> unsupportedKindOfContent(TagLib::IOStream* stream, const QString& path);
    // Where unsupportedKindOfContent() names a kind, fills error with the refusal of a save
    // that names it and answers true.
    static bool reportUnsupportedKind(TagLib::IOStream* stream, const QString& path, DQError* error);
};
