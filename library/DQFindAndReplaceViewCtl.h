#pragma once

#include "app/controls/DQViewPart.h"

#include "library/DQFindReplaceEngine.h"
#include "platform/core/NotificationCenter.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The find-and-replace pane beside the library: searches the shown files' tag values shortly
// after each change of the Find or Replace text, on a worker that Escape, a new search and
// hiding the pane cancel; lists the hits by file as they arrive and replaces them in memory.
// A replace asked for while the list is not yet that of the current Find text waits for that
// search, also when the text changes again meanwhile; one that cannot run is announced.
// Selecting a hit is announced so that the library, the tabs and the text controls follow it.
// An edit in the tag panels drops the hits it made stale and shows the others anew.
// Main thread only.
class DQFindAndReplaceViewCtl : public QObject {
    Q_OBJECT
public:
    using FilesProvider = std::function<QList<ZORAudioFilePtr>()>;
    // The pause after typing before a search runs.
    static constexpr int kSearchDelayMs = 250;

    explicit DQFindAndReplaceViewCtl(FilesProvider shownFiles, QObject* parent = nullptr);
    ~DQFindAndReplaceViewCtl() override;

    QWidget* view();
    QLineEdit* lblFindTxt() { return loadedPart(*this, m_lblFindTxt); }
    QLineEdit* lblReplaceTxt() { return loadedPart(*this, m_lblReplaceTxt); }
    QCheckBox* chkCaseInsensitive() { return loadedPart(*this, m_chkCaseInsensitive); }
    QCheckBox* chkUseRegular() { return loadedPart(*this, m_chkUseRegular); }
    QPushButton* btnReplace() { return loadedPart(*this, m_btnReplace); }
    QPushButton* btnReplaceAll() { return loadedPart(*this, m_btnReplaceAll); }
    QTreeWidget* outlineView() { return loadedPart(*this, m_outlineView); }
    QLabel* lblResult() { return loadedPart(*this, m_lblResult); }
    const QList<DQFindResultEntry>& dataSource() const { return m_result.entries; }
    bool isSearching() const { return m_result.state == DQFindResult::State::Searching; }
    // A Replace or Replace All asked for waits for the search of the current Find text.
    bool hasPendingReplace() const { return m_pendingReplace != PendingReplace::None; }

    // 0: the pane is a band above its results; 1: the controls beside the results.
    qint64 layoutDir() const { return m_layoutDir; }
    void setLayoutDir(qint64 direction);

    // Empties the results when the library shows no file any more.
    void notifyLibraryContentChange();
    void beginFindWithEndEditting();
    void replaceClick();
    void replaceAllClick();
    bool checkParamsValid();
    // Stops the search under way; a replace waiting for it does not run, and the user is told.
    void cancelSearch();
    // Focuses the Find field.
    void focusFindField();

protected:
    // The first time the pane is shown in this process, the Find field takes the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class PendingReplace { None, Selected, All };
    // A hit's field, which outlives a new search for the same place.
    struct HitPlace {
        std::weak_ptr<ZORAudioFile> audio;
        DQFRSource source;
        QString key;
    };

    void viewDidLoad();
    DQFindQuery currentQuery() const;
    bool resultsAreCurrent() const;
    // Runs the replace now when the list is current, otherwise once the search for the current
    // text has finished.
    void requestReplace(PendingReplace replace);
    void replaceNow(PendingReplace replace, const QList<DQFRResultItemPtr>& selected);
    void tellReplaceDidNotRun(PendingReplace replace);
    void searchDidFind(QList<DQFindResultEntry> entries, bool finished, const QString& error);
    // The current list's hits in the given fields.
    QList<DQFRResultItemPtr> hitsAt(const QList<HitPlace>& places) const;
    QList<DQFRResultItemPtr> selectedHits() const;
    void controlTextDidChange();
    void replaceHits(const QList<DQFRResultItemPtr>& hits, const QString& event);
    void reloadOutline();
    void appendOutlineRows(qsizetype fromEntry);
    void updateResultLabel();
    // The list brought up to the files' values after an edit, keeping its selection.
    void refreshHits();
    void updateButtonStatus();
    void outlineViewSelectionDidChange();
    void itemClicked(QTreeWidgetItem* item);
    void doubleClicked(QTreeWidgetItem* item);
    DQFRResultItemPtr hitOf(const QTreeWidgetItem* item) const;
    DQFindOptions options() const;

    FilesProvider m_shownFiles;
    DQFindResult m_result;
    // The running search's flag; a search that is not the latest one is ignored.
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    quint64 m_searchGeneration = 0;
    qsizetype m_shownHits = 0;
    PendingReplace m_pendingReplace = PendingReplace::None;
    QList<HitPlace> m_pendingPlaces;
    qint64 m_layoutDir = 0;
    QTimer* m_searchTimer;
    // The edits of one turn of the event loop give one refresh of the hits.
    QTimer* m_refreshTimer;
    platform::ScopedObserver m_valueObserver;

    QPointer<QWidget> m_view;
    QWidget* m_leftView = nullptr;
    QLineEdit* m_lblFindTxt = nullptr;
    QLineEdit* m_lblReplaceTxt = nullptr;
    QCheckBox* m_chkCaseInsensitive = nullptr;
    QCheckBox* m_chkUseRegular = nullptr;
    QPushButton* m_btnReplace = nullptr;
    QPushButton* m_btnReplaceAll = nullptr;
    QTreeWidget* m_outlineView = nullptr;
    QLabel* m_lblResult = nullptr;
    QFrame* m_horLine = nullptr;
    QFrame* m_verLine = nullptr;
};
