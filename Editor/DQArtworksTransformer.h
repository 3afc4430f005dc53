#pragma once

#include "Editor/DQArtworkMultipleItem.h"
#include "Editor/DQBaseTagsTransformer.h"

#include <QList>

#include <variant>

// Told when a change reached the artwork of the selected files.
class DQArtworksTransformerDelegate {
public:
    virtual ~DQArtworksTransformerDelegate() = default;
    virtual void artworkDirtyStatusChanged() {}
};

// One object of the artwork grid: a picture, or the placeholder for differing lists.
using DQArtworkObject = std::variant<ZORAudioAlbumImgItemPtr, DQArtworkMultipleItemPtr>;

// The artwork lists of the selected files as one list of pictures (one file, or several with
// equal lists) or as one placeholder ("multiple mode"), and the changes the artwork panel makes
// to every selected file. Main thread only.
class DQArtworksTransformer : public DQBaseTagsTransformer {
public:
    // Sets isMultpleMode() for the answer, and reads the bytes of the pictures it shows.
    QList<DQArtworkObject> getAlbumImages();
    void appendAlbumImgs(const ZORAudioFile::AlbumImgList& imgs);
    // With several files the pictures are appended instead.
    void insertAlbumImgs(const ZORAudioFile::AlbumImgList& imgs, qint64 index);
    // In multiple mode every file loses all its pictures, whatever the indexes.
    void removeObjectsAtIndexes(const QList<qsizetype>& indexes);
    // Moves the pictures at the indexes, as one block, before the target in every file. Refused
    // in multiple mode, where the files have no common positions; indexes a file lacks are skipped.
    void moveItemAtIndexPaths(const QList<qsizetype>& indexes, qsizetype toIndexPath);
    qint64 getTotalImgsCount() const;
    // The cover type every picture shares; -1 with no picture, -2 when they differ.
    qint64 getCoverArtType() const;

    // The picture at the position gets the type in every selected file (MP4-family files are
    // skipped when several are selected); answers whether a picture changed. A changed picture
    // is replaced by a new item, so the list read from disk keeps the old type for a restore.
    bool updateCoverArtTypeAtIndex(qsizetype index, qint64 coverType);
    // Every picture of every selected file that is not of the MP4 family gets the type.
    bool updateAllCoverArtTypes(qint64 coverType);

    // Whether a selected file's artwork changed; the key is not looked at.
    bool isDirtyWithKey(const QString& key) const override;
    void notifyArtworkDirty();
    // Every selected file gets its artwork as read back; nobody is told.
    void restore(const QString& key) override;

    bool isMultpleMode() const { return m_isMultpleMode; }
    void setDelegate(DQArtworksTransformerDelegate* delegate) { m_delegate = delegate; }

private:
    // Replaces the pictures at the positions whose type differs in each file, one new item per
    // old item; answers whether any changed.
    bool replaceCoverTypes(const QList<ZORAudioFilePtr>& files, std::optional<qsizetype> index, qint64 coverType);

    bool m_isMultpleMode = false;
    DQArtworksTransformerDelegate* m_delegate = nullptr;
};
