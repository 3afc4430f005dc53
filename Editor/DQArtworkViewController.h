#pragma once

#include "Editor/DQArtworkGridModel.h"
#include "Editor/DQArtworksTransformer.h"
#include "Editor/DQBaseArtworkCollectionViewItem.h"
#include "Editor/DQBaseTabItemViewCtl.h"
#include "Editor/DQMyCollectionView.h"

#include <memory>
#include <optional>

class DQArtworkGridItemDelegate;
class DQSegmentedControl;
class QCheckBox;
class QLabel;
class QSlider;
class QToolButton;

// The artwork panel: the selected files' pictures as a grid of thumbnails (one placeholder when
// their lists differ) with add, remove, reorder by dragging, dropped picture files, cover types,
// saving to disk, restore, zoom and the apply-to-all box. Every change goes through its
// transformer. Main thread only.
class DQArtworkViewController : public DQBaseTabItemViewCtl,
                                public DQArtworkCollectionViewImageItemDelegate,
                                public DQMyCollectionViewKeyActionDelegate,
                                public DQArtworksTransformerDelegate,
                                public DQArtworkGridDropTarget {
    Q_OBJECT
public:
    explicit DQArtworkViewController(QObject* parent = nullptr);
    ~DQArtworkViewController() override;

    DQArtworksTransformer* transformer() const override { return &m_transFormer; }
    void flushWithAudioItems(const QList<ZORAudioFilePtr>& files) override;
    // One "AlbumImg" record with the current file's pictures while the box is ticked.
    std::optional<QList<QVariantMap>> getApplyAllItems() const override;
    // Ticks the box only while it is enabled and the file has pictures; clearing always works.
    void switchAllApplyToAllCheckboxState(qint64 state) override;
    bool groupIsDirty() const override;

    // Actions.
    void addAlbumImgDown();
    void removeAlbumImgDown();
    void bottomSegmentDown(int segment);
    void zoomDown();
    void restoreClicked();

    // The actions of the cell at the row, its picture or the placeholder; null for no cell.
    std::unique_ptr<DQBaseArtworkCollectionViewItem> cellForRow(qsizetype row);
    // Opens the cell's menu at the point of the grid, selecting the cell first.
    void showMenuAt(const QPoint& position);
    QSize cellSize() const;

    DQMyCollectionView* collectionView() const { return m_collectionView; }
    DQArtworkGridModel* gridModel() const { return m_model; }
    QToolButton* btnRestore() const { return m_btnRestore; }
    QCheckBox* chkApplyAll() const { return m_chkApplyAll; }
    QLabel* lblTips() const { return m_lblTips; }
    QSlider* zoomSlider() const { return m_zoomSlider; }
    DQSegmentedControl* segmentCtl() const { return m_segmentCtl; }

    // DQArtworkCollectionViewImageItemDelegate
    ZORAudioFilePtr collectionImgItemGetAudioFile() const override { return audioFile(); }
    QList<ZORAudioFilePtr> collectionImgItemGetAudioFiles() const override { return audioFiles(); }
    DQArtworksTransformer* collectionImgItemGetTransformer() const override { return &m_transFormer; }
    QWidget* collectionImgItemGetWindow() const override;
    void imageItemDeleteClicked(const ZORAudioAlbumImgItemPtr& item) override;

    // DQMyCollectionViewKeyActionDelegate
    void deleteKeyDown(QKeyEvent* event) override;
    void collectionViewDragEnded() override { m_draggingIndexPaths.reset(); }

    // DQArtworksTransformerDelegate
    void artworkDirtyStatusChanged() override { refreshBtnRestoreStatus(); }

    // DQArtworkGridDropTarget
    void gridDragStarted(const QList<qsizetype>& indexes) override { m_draggingIndexPaths = indexes; }
    Qt::DropAction gridValidateDrop(const QMimeData* data) const override;
    bool gridAcceptDrop(const QMimeData* data, qsizetype index) override;

protected:
    QWidget* buildView() override;
    void viewDidLoad() override;

private:
    void coverTypeChanged();
    // Shows the transformer's answer again and selects the same rows, without scrolling.
    void reloadWithSelections();
    void reloadDataSource();
    void refreshStatus();
    void refreshBtnRestoreStatus();
    QList<qsizetype> selectedRows() const;
    // Tells the user which dropped or chosen files were not taken.
    void reportRefusals(const QStringList& refusals);

    mutable DQArtworksTransformer m_transFormer;
    QList<DQArtworkObject> m_dataSource;
    std::optional<QList<qsizetype>> m_draggingIndexPaths;
    std::unique_ptr<DQBaseArtworkCollectionViewItem> m_menuCell;
    bool m_applyAllEnabled = false;

    DQMyCollectionView* m_collectionView = nullptr;
    DQArtworkGridModel* m_model = nullptr;
    DQArtworkGridItemDelegate* m_delegate = nullptr;
    QToolButton* m_btnRestore = nullptr;
    QCheckBox* m_chkApplyAll = nullptr;
    QLabel* m_lblTips = nullptr;
    QSlider* m_zoomSlider = nullptr;
    DQSegmentedControl* m_segmentCtl = nullptr;
};
