#pragma once

#include "Editor/DQArtworksTransformer.h"

#include <QObject>

class QMenu;
class QWidget;

// What an artwork cell asks of its panel.
class DQArtworkCollectionViewImageItemDelegate {
public:
    virtual ~DQArtworkCollectionViewImageItemDelegate() = default;
    virtual ZORAudioFilePtr collectionImgItemGetAudioFile() const = 0;
    virtual QList<ZORAudioFilePtr> collectionImgItemGetAudioFiles() const = 0;
    virtual DQArtworksTransformer* collectionImgItemGetTransformer() const = 0;
    // The window the cell's sheets and alerts are shown on.
    virtual QWidget* collectionImgItemGetWindow() const = 0;
    // Removes the selected cells; the picture is the cell's, none for the placeholder.
    virtual void imageItemDeleteClicked(const ZORAudioAlbumImgItemPtr& item) = 0;
};

// The actions of one cell of the artwork grid: its menu with the 21 cover types (the current
// one ticked), saving to disk and deleting. The grid draws the cells; the panel makes one of
// these for the cell a menu is opened on. Main thread only.
class DQBaseArtworkCollectionViewItem : public QObject {
    Q_OBJECT
public:
    explicit DQBaseArtworkCollectionViewItem(DQArtworkCollectionViewImageItemDelegate* auidoDS, QObject* parent = nullptr);
    ~DQBaseArtworkCollectionViewItem() override;

    // The cell's menu, rebuilt on each call and owned by the cell.
    QMenu* menuForRightClickEvent();
    // The cover-type submenu of the last menu; its actions carry their type as data.
    QMenu* coverTypeMenu() const { return m_coverTypeMenu; }

    virtual void coverTypeItemClicked(qint64 coverType) = 0;
    virtual void saveImageToLocal() = 0;
    virtual void deleteClicked() = 0;

    DQArtworkCollectionViewImageItemDelegate* auidoDS() const { return m_auidoDS; }

protected:
    // The type to tick; none ticks nothing.
    virtual std::optional<qint64> tickedCoverType() const = 0;
    virtual QString saveTitle() const = 0;

private:
    DQArtworkCollectionViewImageItemDelegate* m_auidoDS;
    QMenu* m_menu = nullptr;
    QMenu* m_coverTypeMenu = nullptr;
};
