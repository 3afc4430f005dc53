#pragma once

#include "Editor/DQBaseTagsTransformer.h"
#include "Editor/DQTagEditorItem.h"
#include "app/controls/DQMyGridCollectionViewItem.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QToolButton;

// Marker of what may feed a cell; no member is asked.
class DQCollectionViewEditItemDataSource {
public:
    virtual ~DQCollectionViewEditItemDataSource() = default;
};

// What every edit cell of the grid panels shares: the caption, the "Apply to all" box, the
// restore button shown while the field differs from disk, and the announcement of that
// button's changes to the tag tabs. Cells read and write only through the panel's transformer
// and write only on a user's edit, never while they are filled.
class DQCollectionViewBaseItem : public DQMyGridCollectionViewItem {
    Q_OBJECT
public:
    explicit DQCollectionViewBaseItem(QObject* parent = nullptr);
    ~DQCollectionViewBaseItem() override;

    // The cell's view, built on first request.
    QWidget* view() override;
    bool isViewLoaded() const { return m_view != nullptr; }

    // Fills the cell for a descriptor; subclasses call this first, then fill their editors.
    virtual void setObject(const DQTagEditorItemPtr& item);
    // Shows the restore button exactly while the field is dirty; announces each change.
    void updateRestoreBtnStatus();
    void applyAllClicked();
    void restoreClicked();

    DQBaseTagsTransformer* transformer() const { return m_transformer; }
    void setTransformer(DQBaseTagsTransformer* transformer) { m_transformer = transformer; }
    DQCollectionViewEditItemDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(DQCollectionViewEditItemDataSource* dataSource) { m_dataSource = dataSource; }
    const DQTagEditorItemPtr& editorItem() const { return m_editorItem; }
    virtual void setEditorItem(const DQTagEditorItemPtr& item) { m_editorItem = item; }
    // The narrowest width at which the caption row shows the caption and the box's words whole
    // and the editors have room for a value of some words; 0 before the view is made.
    int wholeWidth() const;
    QLabel* lblTitle() const { return m_lblTitle; }
    QCheckBox* chkApplyAll() const { return m_chkApplyAll; }
    QToolButton* btnRestore() const { return m_btnRestore; }

protected:
    // Builds the caption row and the editor row; subclasses add their editors to the latter.
    virtual void buildView();
    virtual void buildEditors(QHBoxLayout* editorRow);
    virtual void viewDidLoad();
    // Whether the cell has the apply-to-all box and the restore button (headers have neither).
    virtual bool hasFieldControls() const { return true; }

    QString tagKey() const;
    bool hasSelectedFiles() const;
    // With selected files the box follows enabled; without any it stays disabled.
    void enableApplyAllWithFiles(bool enabled);
    // The localized caption of the descriptor.
    QString localizedTitle() const;
    // The localized apply-to-all tip for a caption.
    static QString applyAllToolTip(const QString& caption);

private:
    QPointer<QWidget> m_view;
    DQBaseTagsTransformer* m_transformer = nullptr;
    DQCollectionViewEditItemDataSource* m_dataSource = nullptr;
    DQTagEditorItemPtr m_editorItem;
    QLabel* m_lblTitle = nullptr;
    QHBoxLayout* m_captionRow = nullptr;
    QHBoxLayout* m_editorRow = nullptr;
    QCheckBox* m_chkApplyAll = nullptr;
    QToolButton* m_btnRestore = nullptr;
};
