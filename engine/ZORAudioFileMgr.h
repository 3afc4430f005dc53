#pragma once

#include "engine/ZORAudioFile.h"

#include <QString>
#include <QStringList>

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

    // Every extension the table names, in lower case and table order: the files a folder gives.
    static const QStringList& audioExtensions();
};
