#pragma once

#include "engine/ZORAudioFile.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The disk side of a rename, apart from any window: where a built name leads, the move of one
// file to a free name there and the summary of the failures. The file objects are not touched
// here; whoever runs a step on another thread applies its outcome on the main thread.
class DQRenameJob {
public:
    // One file of a batch, with everything its move needs taken on the main thread.
    struct Item {
        ZORAudioFilePtr file;
        QString sourcePath;
        QString newName; // as built, "/" asking for sub-folders
    };
    struct Outcome {
        // Kept: the pattern built no name for the file, which keeps its own.
        enum Kind { Moved, Unchanged, Kept, Failed };
        Kind kind = Failed;
        QString target;      // the file's path once moved
        QString folder;      // the folder the name led to; empty when it led nowhere
        QString error;       // why it failed
    };

    DQRenameJob() = delete;

    // The path a built name asks for under folder, creating the sub-folders that its "/" parts
    // name; parts that are empty, "." or ".." are never used, so the path stays inside folder.
    // Control characters become "_", and so does a name that is only dots before its extension.
    // The source's extension is added when the name lacks it. Empty when the name gives no file
    // name or a sub-folder cannot be made (error says which).
    static QString destinationPath(const QString& folder, const QString& builtName, const QString& extension,
                                   QString* error);
    // Moves one file: into the output folder when it is not empty, else beside itself.
    static Outcome renameOne(const Item& item, const QString& outputFolder);
    // Moves source to target, which must not exist: a rename within one file system, else a
    // copy that is checked complete before the source is removed.
    static bool moveFile(const QString& source, const QString& target, QString* error);
    static bool copyThenRemove(const QString& source, const QString& target, QString* error);

    // Why a file whose pattern builds no name is skipped.
    static QString noNameError();
    // The failure alert's text: the first error's description and at most five file names.
    static QString renameErrorMessage(const QMap<QString, QString>& errors);
    // The names of the files that kept theirs, at most five, after a line saying why; "" for none.
    static QString keptNamesMessage(const QStringList& names);
};
