/*
 * Turns the artwork lists of the selected files into what the grid shows, and applies each edit to
 * those files. Moves, removals by index and cover type changes work on a copy of a file's list and
 * hand the whole new list to setValues(). getAlbumImages() decides on multiple mode, and removing,
 * moving and counting go by the mode it last set, so it has to run again after an edit or a new
 * selection. Adding, removing and moving tell the delegate once the files are done; cover type
 * changes and restore() leave the refresh to their caller.
 */
#include "Editor/DQArtworksTransformer.h"

#include "platform/core/Dispatch.h"

#include <QHash>

#include <algorithm>

namespace {

// Compares position by position through isEqual(), so separate items can match, but the same
// pictures in another order do not. Two empty lists are equal.
bool equalLists(const ZORAudioFile::AlbumImgList& a, const ZORAudioFile::AlbumImgList& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!a.at(i)->isEqual(b.at(i).get()))
            return false;
    }
    return true;
}

bool allListsEqual(const QList<ZORAudioFilePtr>& files)
{
    // Needs at least one file, since first() is not allowed on an empty list; getAlbumImages()
    // returns before this for an empty selection.
    const ZORAudioFile::AlbumImgList& first = files.first()->albumImgs();
    return std::all_of(files.begin() + 1, files.end(),
                       [&first](const ZORAudioFilePtr& file) { return equalLists(file->albumImgs(), first); });
}

// The valid indexes of a list of that size, in ascending order, each once.
QList<qsizetype> validIndexes(QList<qsizetype> indexes, qsizetype size)
{
    // std::unique drops only neighbouring duplicates, so the sort has to come first. With a size
    // of 3, {5, 1, 1, -1} becomes {-1, 1, 5} and then {1}.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    indexes.removeIf([size](qsizetype index) { return index < 0 || index >= size; });
    return indexes;
}

void removeAt(ZORAudioFile& file, const QList<qsizetype>& indexes)
{
    ZORAudioFile::AlbumImgList imgs = file.albumImgs();
    const QList<qsizetype> valid = validIndexes(indexes, imgs.size());
    // Removal runs from the highest index down, so the positions still to be removed do not shift.
    for (auto it = valid.crbegin(); it != valid.crend(); ++it)
        imgs.removeAt(*it);
    file.setValues(ZORValueChanges().setArtwork(imgs));
}

bool isMP4Family(const ZORAudioFile& file)
{
    return file.eumFileType() == ZORFileTypeMP4;
}

} // namespace

QList<DQArtworkObject> DQArtworksTransformer::getAlbumImages()
{
    const QList<ZORAudioFilePtr> files = audioFiles();
    if (files.isEmpty()) {
        m_isMultpleMode = false;
        return {};
    }
    // The pictures shown are read with one read of their file; a file changed on disk since
    // leaves them unread, and they show as unreadable.
    if (files.size() == 1 || allListsEqual(files)) {
        m_isMultpleMode = false;
        // The lists are equal, so the first file stands for all of them and is the only one read.
        files.first()->loadAlbumImgData(nullptr);
        QList<DQArtworkObject> shown;
        for (const ZORAudioAlbumImgItemPtr& item : files.first()->albumImgs())
            shown.append(item);
        return shown;
    }
    m_isMultpleMode = true;
    auto multiple = std::make_shared<DQArtworkMultipleItem>();
    multiple->transformer = this;
    // Goes from the last file to the first and takes the last picture of each file that has one.
    // For files with 2, 0 and 3 pictures, the stack gets the third file's last picture, then the
    // first file's, and the total is 5. The loop does not stop at two pictures, because the total
    // needs every file.
    for (auto it = files.crbegin(); it != files.crend(); ++it) {
        const ZORAudioFile::AlbumImgList& imgs = (*it)->albumImgs();
        multiple->totalImgCount += imgs.size();
        if (!imgs.isEmpty() && multiple->imgItems.size() < 2) {
            (*it)->loadAlbumImgData(nullptr);
            multiple->imgItems.append(imgs.last());
        }
    }
    return {multiple};
}

void DQArtworksTransformer::appendAlbumImgs(const ZORAudioFile::AlbumImgList& imgs)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    for (const ZORAudioFilePtr& file : audioFiles())
        file->appendAlbumImgs(imgs);
    notifyArtworkDirty();
}

void DQArtworksTransformer::insertAlbumImgs(const ZORAudioFile::AlbumImgList& imgs, qint64 index)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    const QList<ZORAudioFilePtr> files = audioFiles();
    if (files.size() > 1) {
        // appendAlbumImgs() already notifies the delegate, so returning here avoids a second call.
        appendAlbumImgs(imgs);
        return;
    }
    for (const ZORAudioFilePtr& file : files)
        file->insertAlbumImgs(imgs, index);
    notifyArtworkDirty();
}

void DQArtworksTransformer::removeObjectsAtIndexes(const QList<qsizetype>& indexes)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    const QList<ZORAudioFilePtr> files = audioFiles();
    const bool emptyAll = files.size() > 1 && m_isMultpleMode;
    for (const ZORAudioFilePtr& file : files) {
        // With several files selected, one without pictures has nothing to lose and gets no
        // setValues() call.
        if (files.size() > 1 && file->albumImgs().isEmpty())
            continue;
        if (emptyAll)
            file->setValues(ZORValueChanges().setArtwork({}));
        else
            removeAt(*file, indexes);
    }
    notifyArtworkDirty();
}

void DQArtworksTransformer::moveItemAtIndexPaths(const QList<qsizetype>& indexes, qsizetype toIndexPath)
{
    if (m_isMultpleMode)
        return;
    for (const ZORAudioFilePtr& file : audioFiles()) {
        ZORAudioFile::AlbumImgList imgs = file->albumImgs();
        const QList<qsizetype> moved = validIndexes(indexes, imgs.size());
        if (moved.isEmpty())
            continue;
        ZORAudioFile::AlbumImgList block;
        for (qsizetype index : moved)
            block.append(imgs.at(index));
        for (auto it = moved.crbegin(); it != moved.crend(); ++it)
            imgs.removeAt(*it);
        // The target counts positions before the removal, so each moved picture below it lowers it
        // by one. Moving {0, 2} of A B C D to 3 leaves B D and gives 3 - 2 = 1, hence B A C D. The
        // clamp keeps a target outside the list at its nearest end.
        const auto below = std::count_if(moved.begin(), moved.end(), [toIndexPath](qsizetype i) { return i < toIndexPath; });
        qsizetype at = std::clamp<qsizetype>(toIndexPath - below, 0, imgs.size());
        for (const ZORAudioAlbumImgItemPtr& item : block)
            imgs.insert(at++, item);
        // This compares item pointers, so a block dropped where it already was leaves the file
        // untouched.
        if (imgs != file->albumImgs())
            file->setValues(ZORValueChanges().setArtwork(imgs));
    }
    notifyArtworkDirty();
}

qint64 DQArtworksTransformer::getTotalImgsCount() const
{
    const QList<ZORAudioFilePtr> files = audioFiles();
    if (files.isEmpty())
        return 0;
    // Outside multiple mode the lists are equal and the grid shows one of them, so three files
    // with the same two pictures count as 2, not 6.
    if (!m_isMultpleMode || files.size() == 1)
        return files.first()->albumImgs().size();
    qint64 total = 0;
    for (const ZORAudioFilePtr& file : files)
        total += file->albumImgs().size();
    return total;
}

qint64 DQArtworksTransformer::getCoverArtType() const
{
    // Stays empty until the first picture is met, in whichever file that is. Types 3, 3 give 3,
    // while 3, 0 give -2 at once.
    std::optional<qint64> common;
    for (const ZORAudioFilePtr& file : audioFiles()) {
        for (const ZORAudioAlbumImgItemPtr& item : file->albumImgs()) {
            if (!common)
                common = item->coverType();
            else if (*common != item->coverType())
                return -2;
        }
    }
    return common.value_or(-1);
}

bool DQArtworksTransformer::replaceCoverTypes(const QList<ZORAudioFilePtr>& files, std::optional<qsizetype> index,
                                              qint64 coverType)
{
    // Maps each old item to its new one across all files, so files that shared an item share the
    // replacement too.
    QHash<const ZORAudioAlbumImgItem*, ZORAudioAlbumImgItemPtr> replacements;
    bool changed = false;
    for (const ZORAudioFilePtr& file : files) {
        ZORAudioFile::AlbumImgList imgs = file->albumImgs();
        bool fileChanged = false;
        for (qsizetype i = 0; i < imgs.size(); ++i) {
            // This refers into the list, so it must not be used once replace() has changed that
            // list.
            const ZORAudioAlbumImgItemPtr& item = imgs.at(i);
            // No index means every position, and an index past a file's end matches nothing there.
            // Pictures that already have the type are passed over, so a file with nothing to
            // change gets no setValues() call.
            if ((index && i != *index) || item->coverType() == coverType)
                continue;
            ZORAudioAlbumImgItemPtr& replacement = replacements[item.get()];
            if (!replacement) {
                replacement = std::make_shared<ZORAudioAlbumImgItem>(*item);
                replacement->updateCoverArtType(coverType);
            }
            imgs.replace(i, replacement);
            fileChanged = true;
        }
        if (fileChanged)
            file->setValues(ZORValueChanges().setArtwork(imgs));
        changed = changed || fileChanged;
    }
    return changed;
}

bool DQArtworksTransformer::updateCoverArtTypeAtIndex(qsizetype index, qint64 coverType)
{
    QList<ZORAudioFilePtr> files = audioFiles();
    // An MP4-family file selected alone stays in, unlike in updateAllCoverArtTypes(), which drops
    // it even then.
    if (files.size() > 1)
        files.removeIf([](const ZORAudioFilePtr& file) { return isMP4Family(*file); });
    return replaceCoverTypes(files, index, coverType);
}

bool DQArtworksTransformer::updateAllCoverArtTypes(qint64 coverType)
{
    QList<ZORAudioFilePtr> files = audioFiles();
    files.removeIf([](const ZORAudioFilePtr& file) { return isMP4Family(*file); });
    return replaceCoverTypes(files, std::nullopt, coverType);
}

bool DQArtworksTransformer::isDirtyWithKey(const QString&) const
{
    const QList<ZORAudioFilePtr> files = audioFiles();
    // One changed file is enough. An empty selection answers false, which keeps the Restore button
    // hidden.
    return std::any_of(files.begin(), files.end(), [](const ZORAudioFilePtr& file) { return file->dirtyReason() == 1; });
}

void DQArtworksTransformer::notifyArtworkDirty()
{
    if (m_delegate)
        m_delegate->artworkDirtyStatusChanged();
}

void DQArtworksTransformer::restore(const QString&)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    for (const ZORAudioFilePtr& file : audioFiles())
        file->setValues(ZORValueChanges().restoreArtwork());
}
