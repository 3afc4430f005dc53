#pragma once

#include "engine/ZORAudioFile.h"
#include "library/DQRenameJob.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace platform {
class SerialQueue;
}
class DQLibraryToolMainCtl;
class DQRenameViewCtl;
class QButtonGroup;
class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QLStyledView;
class QPushButton;
class QWidget;

// The rename sheet: the token editor for one file of the library, stepping through the
// library, each file's own folder or one output folder, the shown file or all shown files.
// Rename moves the files on the serial queue "bgRename"; every name is built on the main
// thread first, and the file objects take their new paths on the main thread. Main thread.
class DQRenameWndCtl : public QObject {
    Q_OBJECT
public:
    // The output options of the radio matrix.
    enum OutputOption { OwnFolderOption = 0, OutputFolderOption = 1 };

    explicit DQRenameWndCtl(DQLibraryToolMainCtl* mainCtl, QObject* parent = nullptr);
    ~DQRenameWndCtl() override;

    // The sheet, built on first use.
    QDialog* window();
    QWidget* editorView();
    QLabel* lblTitle();
    QPushButton* btnPrev();
    QPushButton* btnNext();
    QLStyledView* bottomView();
    QCheckBox* chkApplyAll();
    QButtonGroup* mtrixOption();
    QLineEdit* lblOutput();
    QPushButton* btnBrowser();
    // Off while the pattern is empty.
    QPushButton* btnRename();
    DQRenameViewCtl* renameViewCtl();

    void flushWithAudioItem(const ZORAudioFilePtr& file);
    void prevDown();
    void nextDown();
    void mtrixOutPathDown();
    void delaySelect();
    void browseDown();
    bool checkFolderAvalable(const QString& path, bool alert);
    void saveDefaultsInfo();
    void cancelDown();
    platform::SerialQueue& dispatchQueue();
    void renameDown();
    // One alert for the files that could not be renamed and those that kept their names.
    void promptForRenameError(const QMap<QString, QString>& errors, const QStringList& kept = {});
    // Whether a rename job is queued or running.
    bool isRenaming() const { return m_runningJobs > 0; }

private:
    struct Batch;

    void loadWindow();
    void awakeFromNib();
    void setOutputEnabled(bool enabled);
    // Rename is off while the pattern is empty.
    void validatePattern();
    bool selectedFolderWritable() const;
    void runRename(const std::shared_ptr<Batch>& batch);
    // reread: the file read again from its new path, for a moved one.
    void applyOutcome(const std::shared_ptr<Batch>& batch, qsizetype index, const DQRenameJob::Outcome& outcome,
                      const ZORAudioFilePtr& reread);
    void finishRename(const std::shared_ptr<Batch>& batch);

    DQLibraryToolMainCtl* m_mainCtl;
    std::unique_ptr<platform::SerialQueue> m_queue;
    int m_runningJobs = 0;

    QPointer<QDialog> m_window;
    QWidget* m_editorView = nullptr;
    QLabel* m_lblTitle = nullptr;
    QPushButton* m_btnPrev = nullptr;
    QPushButton* m_btnNext = nullptr;
    QLStyledView* m_bottomView = nullptr;
    QCheckBox* m_chkApplyAll = nullptr;
    QButtonGroup* m_mtrixOption = nullptr;
    QLineEdit* m_lblOutput = nullptr;
    QPushButton* m_btnBrowser = nullptr;
    QPushButton* m_btnRename = nullptr;
    DQRenameViewCtl* m_renameViewCtl = nullptr;
};
