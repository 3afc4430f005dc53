/*
 * Applies the main window's bulk edits to lists of files and asks the questions that go before
 * restoring and clearing. The apply-to-all merges walk the records in order and, for each one, the
 * files, turning every pair into a small change set; a later record for the same key therefore
 * lands on top of an earlier one. Text transforms and clearing are handed to a slice runner that
 * calls back once per file. The two confirmations only answer yes or no and touch no file, so the
 * caller has to ask before it acts.
 */
#include "library/DQMainWndFileCommands.h"

#include "DQUIKit/DQPrompter.h"
#include "app/core/DQApplyAllKeys.h"
#include "engine/ZORFileSlices.h"
#include "engine/ZORM4AAudioFile.h"
#include "engine/ZORMp3TagSettings.h"
#include "library/DQLibraryRestorer.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UserDefaults.h"

#include <QFileInfo>

#include <vector>

namespace {

const QString RestoreAllTipCheckKey = QStringLiteral("DQ_RESTORE_ALL_TIP_CHECK_KEY1");
const QString TrackKey = QStringLiteral("track");
const QString TitleKey = QStringLiteral("title");
const QString AlbumImgKey = QStringLiteral("AlbumImg");

// Each file gets pictures of its own, so that a later change of one file's cover type does
// not reach the others.
ZORAudioFile::AlbumImgList ownCopies(const ZORAudioFile::AlbumImgList& imgs)
{
    // Copying the list alone would copy shared pointers and leave the files sharing the same
    // picture objects.
    ZORAudioFile::AlbumImgList copies;
    for (const ZORAudioAlbumImgItemPtr& item : imgs)
        copies << std::make_shared<ZORAudioAlbumImgItem>(*item);
    return copies;
}

} // namespace

// Keeps the file's own number but takes the total from the record alone. With a number format of
// "%02d", an own track of "3/12" and a total of "15" give "03/15"; with an empty total the result
// is "03", so the file's former 12 is dropped.
QString DQMainWndFileCommands::mergedTrack(const std::optional<QString>& ownTrack, const QString& total)
{
    const QStringList parts = ownTrack ? ownTrack->split(u'/') : QStringList();
    // A missing track, text that is no number, or more than two parts such as "1/2/3" count as 0,
    // which is still formatted and returned.
    const int own = parts.size() == 1 || parts.size() == 2 ? parts.first().trimmed().toInt() : 0;
    const QString number =
        QString::asprintf(ZORMp3TagSettings::sharedSettings().getTrackNumFmt().toLatin1().constData(), own);
    const int count = total.trimmed().toInt();
    return count >= 1 ? QStringLiteral("%1/%2").arg(number).arg(count) : number;
}

void DQMainWndFileCommands::flushApplyAllAttrib(const Records& records, bool trackNumAuto, const Files& shown)
{
    // Done apart from the records, so the files are marked even when the record list is empty.
    if (trackNumAuto) {
        for (const ZORAudioFilePtr& file : shown) {
            file->setBTrackNumAuto(true);
            file->setEncodingChanged(true);
        }
    }
    for (const QVariantMap& record : records) {
        const QString key = record.value(DQApplyAllMapKey).toString();
        // Presence decides, not content: a record without the value entry removes the key, while
        // one holding an empty text sets it to that text.
        const bool hasValue = record.contains(DQApplyAllStringKey);
        const QVariant value = record.value(DQApplyAllStringKey);
        for (const ZORAudioFilePtr& file : shown) {
            // Built anew for each file because track, title and artwork depend on the file. The
            // removal test comes first, so a title record that asks for the file name still needs
            // a value entry to get it. A file named "01 Intro.live.mp3" then receives the title
            // "01 Intro.live", since only the last extension is cut off.
            ZORValueChanges change;
            if (!hasValue)
                change.remove(key);
            else if (key == TrackKey)
                change.set(key, mergedTrack(file->track(), value.toString()));
            else if (key == TitleKey && record.value(DQApplyAllUseFilenameKey).toBool())
                change.set(key, QFileInfo(file->fileName()).completeBaseName());
            else if (key == AlbumImgKey)
                change.setArtwork(ownCopies(value.value<ZORAudioFile::AlbumImgList>()));
            else
                change.set(key, value.toString());
            file->setValues(change, ZORAudioFile::Dirty::Keep);
            file->setEncodingChanged(true);
        }
    }
}

// Has no removal branch, unlike the general merge: a record without a value passes an empty text
// on for its key.
void DQMainWndFileCommands::flushCustomApplyAllAttrib(const Records& records, bool urlTags, const Files& shown)
{
    const ZORValueChanges::Map map = urlTags ? ZORValueChanges::Map::URLCustomTags : ZORValueChanges::Map::CustomTags;
    for (const QVariantMap& record : records) {
        const QString key = record.value(DQApplyAllMapKey).toString();
        const QString value = record.value(DQApplyAllStringKey).toString();
        for (const ZORAudioFilePtr& file : shown) {
            file->setValues(ZORValueChanges().set(key, value, map), ZORAudioFile::Dirty::Keep);
            file->setEncodingChanged(true);
        }
    }
}

void DQMainWndFileCommands::flushM4AApplyAllAttrib(const Records& records, const Files& shown)
{
    for (const QVariantMap& record : records) {
        const QString key = record.value(DQApplyAllMapKey).toString();
        for (const ZORAudioFilePtr& file : shown) {
            // Files of other kinds are skipped before anything is set, so they are not marked for
            // writing either.
            if (!std::dynamic_pointer_cast<ZORM4AAudioFile>(file))
                continue;
            ZORValueChanges change;
            if (record.contains(DQApplyAllStringKey))
                change.set(key, record.value(DQApplyAllStringKey).toString());
            else
                change.remove(key);
            file->setValues(change, ZORAudioFile::Dirty::Keep);
            file->setEncodingChanged(true);
        }
    }
}

void DQMainWndFileCommands::modifyTags(const Files& files, qint64 type, qint64* changedFiles, qint64* changedTags)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    // Each file's count, written by the slice that transforms it.
    std::vector<qint64> counts(size_t(files.size()), 0);
    // The vector has its full size beforehand and each call writes only the element of its own
    // index, so the calls share no counter and need no lock. The sums are taken once the run is
    // over: counts of 0, 3 and 6 make 2 files and 9 tags.
    ZORFileSlices::forEach(files, [type, &counts](ZORAudioFile& file, qsizetype index) {
        file.modifyTagWithType(type, &counts[size_t(index)]);
    });
    qint64 filesCount = 0;
    qint64 tagsCount = 0;
    for (const qint64 count : counts) {
        filesCount += count > 0 ? 1 : 0;
        tagsCount += count;
    }
    // Either result pointer may be null when the caller has no use for that number.
    if (changedFiles)
        *changedFiles = filesCount;
    if (changedTags)
        *changedTags = tagsCount;
}

QString DQMainWndFileCommands::tagChangeStatusText(qint64 files, qint64 tags)
{
    // Both texts go into one arg() call, which fills the markers together, so a percent sign in
    // the first text cannot be mistaken for the second marker.
    return DQLocalizedString(QStringLiteral("TagsChangedTip"))
        .arg(DQLocalizedPlural(QStringLiteral("FilesModifiedCount"), files),
             DQLocalizedPlural(QStringLiteral("TagsChangedCount"), tags));
}

QString DQMainWndFileCommands::restoredStatusText(qint64 files)
{
    return DQLocalizedPlural(QStringLiteral("FilesRestoredTip"), files);
}

qint64 DQMainWndFileCommands::restoreFiles(const Files& files)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    return DQLibraryRestorer::restoreNow(DQLibraryRestorer::dirtyFiles(files));
}

void DQMainWndFileCommands::clearTags(const Files& files)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    ZORFileSlices::forEach(files, [](ZORAudioFile& file, qsizetype) { file.clearAllTags(); });
}

bool DQMainWndFileCommands::confirmRestoreAll(qint64 dirtyCount, QWidget* parent)
{
    // Tested ahead of the stored choice, otherwise a user who turned the question off would get a
    // yes with nothing to restore.
    if (dirtyCount <= 0)
        return false;
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // A missing value and a stored 0 both lead to the question.
    if (defaults.hasStoredValue(RestoreAllTipCheckKey) && defaults.integerForKey(RestoreAllTipCheckKey) != 0)
        return true;
    DQPromptRequest request;
    request.message = DQLocalizedPlural(QStringLiteral("RestoreAllTip"), dirtyCount);
    request.buttons = {DQLocalizedString(QStringLiteral("Confirm")), DQLocalizedString(QStringLiteral("Cancel"))};
    request.checkboxTitle = DQLocalizedString(QStringLiteral("Do not prompt next time"));
    const DQPromptAnswer answer = DQPrompter::current().runAlert(request, parent);
    // Only the first button confirms. Leaving here skips the write below, so ticking the box and
    // then cancelling does not silence the question.
    if (answer.button != 0)
        return false;
    defaults.setInteger(RestoreAllTipCheckKey, answer.checkboxChecked ? 1 : 0);
    return true;
}

// Offers no checkbox and stores nothing, so this question is asked on every call.
bool DQMainWndFileCommands::confirmClearAllTags(QWidget* parent)
{
    DQPromptRequest request;
    request.title = DQLocalizedString(QStringLiteral("Warnning!"));
    request.message = DQLocalizedString(QStringLiteral("ClearAllTagsTip"));
    request.buttons = {DQLocalizedString(QStringLiteral("Confirm")), DQLocalizedString(QStringLiteral("Cancel"))};
    return DQPrompter::current().runAlert(request, parent).button == 0;
}
