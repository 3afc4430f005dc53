#pragma once

#include "Editor/DQBaseTagsTransformer.h"
#include "Editor/DQTagEditorItem.h"
#include "app/controls/DQMyGridCollectionViewDataSource.h"
#include "app/core/DQApplyAllKeys.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QVariantMap>

#include <optional>

class DQCollectionViewBaseItem;
class DQMyGridCollectionView;
class QAbstractButton;
class QAbstractItemView;
class QScrollArea;

// The skeleton of a tag panel: the files it shows, its field descriptors, the grid of edit
// cells it feeds, its transformer, its apply-to-all records and its dirty state. Every panel
// re-reads its fields on DQTagsEditorViewCtlRefreshViewNotification. Main thread only.
class DQBaseTabItemViewCtl : public QObject, public DQMyGridCollectionViewDataSource, public DQTagsTransformerDataSource {
    Q_OBJECT
public:
    explicit DQBaseTabItemViewCtl(QObject* parent = nullptr);
    ~DQBaseTabItemViewCtl() override;

    // The panel's view, built on first request.
    QWidget* view();
    bool isViewLoaded() const { return m_view != nullptr; }

    virtual void buildDataSource();
    // Re-reads every field of the files already shown.
    virtual void refreshViewCtl();
    virtual void serializeToAudioItem();
    // None in the base; panels answer their records, empty when no box is ticked.
    virtual std::optional<QList<QVariantMap>> getApplyAllItems() const;
    void saveAllChkDown(QAbstractButton* sender);
    // 1 ticks every field whose value the files share and is not empty (none without files);
    // anything else clears all.
    // The grid is laid again only when a box changes.
    virtual void switchAllApplyToAllCheckboxState(qint64 state);
    // Clears every box and lays the grid again, for files just given.
    void unCheckAllButtons();
    virtual void flushWithAudioItems(const QList<ZORAudioFilePtr>& files);
    bool containTagKey(const QString& key) const;
    QStringList contentTagKeys() const;
    virtual quint32 tagGroupType() const { return 0; }
    // Whether any cell made so far shows its restore button.
    virtual bool groupIsDirty() const;
    // Whether the track cell asks for automatic numbering; NO without one.
    bool isTrackNumAutoIncrease() const;

    virtual DQBaseTagsTransformer* transformer() const { return nullptr; }
    const QList<ZORAudioFilePtr>& audioFiles() const { return m_audioFiles; }
    ZORAudioFilePtr audioFile() const;
    const QList<DQTagEditorItemPtr>& editorItems() const { return m_editorItems; }
    void setEditorItems(const QList<DQTagEditorItemPtr>& items) { m_editorItems = items; }
    DQMyGridCollectionView* myCollectionView() const { return m_myCollectionView; }

    QList<ZORAudioFilePtr> getTransformSourceSelectedFiles() const override { return m_audioFiles; }

    qsizetype numberOfItemsInCollectionView(DQMyGridCollectionView* grid) override;
    DQMyGridCollectionViewItem* collectionViewItemForObjectAtIndex(DQMyGridCollectionView* grid, qsizetype index) override;
    QSizeF collectionViewSizeForItemAtIndex(DQMyGridCollectionView* grid, qsizetype index) override;

protected:
    // Makes the panel's view; the base makes the scrolling grid of edit cells.
    virtual QWidget* buildView();
    virtual void viewDidLoad();
    // Lays the cells out again for the panel's width.
    void viewDidLayout();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reloadGrid();
    // One record per ticked descriptor, in field order, as recordForItem() gives it.
    QList<QVariantMap> applyAllRecords() const;
    // The record of a ticked field; none for section headers.
    virtual std::optional<QVariantMap> recordForItem(const DQTagEditorItem& item) const;
    QList<DQCollectionViewBaseItem*> cells() const;
    // Keeps the panel at least as wide as its widest cell needs to be whole, one cell a row, so
    // that a layout around it gives way elsewhere; from the cells' fonts and size hints.
    void keepCellsWhole();
    // The selected rows of a view, ascending; none without a view.
    static QList<qsizetype> selectedRowsOf(const QAbstractItemView* view);

private:
    QPointer<QWidget> m_view;
    QScrollArea* m_scrollArea = nullptr;
    DQMyGridCollectionView* m_myCollectionView = nullptr;
    QList<ZORAudioFilePtr> m_audioFiles;
    QList<DQTagEditorItemPtr> m_editorItems;
};
