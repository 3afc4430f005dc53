#pragma once

#include "DQUIKit/DQCommand.h"
#include "engine/ZORAudioFile.h"

#include <QList>
#include <QVariantMap>

class DQFileCommandsMainCtl;
class QWidget;

// What the main window's file commands do to the files themselves, apart from the window:
// the apply-to-all merge, case conversion, restore and clear, and the questions before the
// last two. Main thread only.
class DQMainWndFileCommands {
public:
    using Files = QList<ZORAudioFilePtr>;
    using Records = QList<QVariantMap>;

    DQMainWndFileCommands() = delete;

    // The records of the general, artwork, additional, advanced and lyrics panels, in that
    // order, into every shown file's working values; with trackNumAuto every shown file is
    // renumbered by the next save. Each touched file is marked for writing; the dirty state is
    // not recomputed (only the artwork counts as changed) and nothing is posted.
    static void flushApplyAllAttrib(const Records& records, bool trackNumAuto, const Files& shown);
    // Records of custom text tags (or of web-URL tags) into each shown file's own map.
    static void flushCustomApplyAllAttrib(const Records& records, bool urlTags, const Files& shown);
    // The TV panel's records into the MP4-family files among the shown ones.
    static void flushM4AApplyAllAttrib(const Records& records, const Files& shown);
    // The track text a track record gives a file: its own number in the number style, and the
    // record's total behind it when that is 1 or more.
    static QString mergedTrack(const std::optional<QString>& ownTrack, const QString& total);

    // Runs one text transform over the files; files and tags receive how many changed.
    static void modifyTags(const Files& files, qint64 type, qint64* changedFiles, qint64* changedTags);
    // The status line after a text transform: "2 file(s) modified, 9 Tags changed".
    static QString tagChangeStatusText(qint64 files, qint64 tags);
    // Restores the dirty files from disk on this thread; answers how many.
    static qint64 restoreFiles(const Files& files);
    // The status line after a restore: "2 file(s) has been restored from local file".
    static QString restoredStatusText(qint64 files);
    static void clearTags(const Files& files);

    // Whether the user wants the dirty shown files restored: at once when the question was
    // turned off, else after a confirmed question; nothing to restore answers no. The state of
    // the question's box is remembered on confirmation.
    static bool confirmRestoreAll(qint64 dirtyCount, QWidget* parent);
    static bool confirmClearAllTags(QWidget* parent);

    // The action of the Save As menu item.
    static constexpr const char* SaveAsAction = "saveAsClicked:";
    // The rows of the save, restore, clear, apply-to-all and case commands.
    static DQCommandTable commands(DQFileCommandsMainCtl& window);
};
