#pragma once

#include "engine/ZORAudioFile.h"
#include "library/DQFileNameTagObj.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class DQLibraryToolMainCtl;
class DQTokenField;
class QCheckBox;
class QDialog;
class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

// Settings key of the remembered pattern (joined to the interface language).
extern const QString DQ_LAST_FILE_NAME_FMT_TOKEN_v1;

// The file-name-to-tag sheet: a token pattern cuts the shown file's name into tag values,
// previewed as pairs; Save stores them in the shown file or in every shown file, each parsed
// from its own name. The values change in memory only. Main thread only.
class DQFileNameToTagWndCtlV1 : public QObject {
    Q_OBJECT
public:
    explicit DQFileNameToTagWndCtlV1(DQLibraryToolMainCtl* mainCtl, QObject* parent = nullptr);
    ~DQFileNameToTagWndCtlV1() override;

    // The sheet, built on first use.
    QDialog* window();
    DQTokenField* tokenNameFmt();
    DQTokenField* tokenElements();
    QTableWidget* tableView();
    QCheckBox* btnCheckAll();
    // Off while the pattern is empty.
    QPushButton* btnSave();
    QLabel* lblFileName();
    QFrame* popover();

    const ZORAudioFilePtr& audioFile() const { return m_audioFile; }
    const QList<DQFileNameTagObj>& aryItems() const { return m_aryItems; }
    const QString& lastFileNameFmt() const { return m_lastFileNameFmt; }

    void flushWithAudioItem(const ZORAudioFilePtr& file);
    // Gives the file the values its name holds by the pattern; true when one changed.
    static bool updateAudioFile(const ZORAudioFilePtr& file, const QString& pattern);
    void flushPreview();
    static QString getTokenUserDefaultsKey();
    void saveClicked();
    void cancelClicked();
    void prevClicked();
    void nextClicked();
    void helpClicked(QWidget* sender);

private:
    void loadWindow();
    void awakeFromNib();

    DQLibraryToolMainCtl* m_mainCtl;
    ZORAudioFilePtr m_audioFile;
    QList<DQFileNameTagObj> m_aryItems;
    QString m_lastFileNameFmt;

    QPointer<QDialog> m_window;
    DQTokenField* m_tokenNameFmt = nullptr;
    DQTokenField* m_tokenElements = nullptr;
    QTableWidget* m_tableView = nullptr;
    QCheckBox* m_btnCheckAll = nullptr;
    QPushButton* m_btnSave = nullptr;
    QLabel* m_lblFileName = nullptr;
    QFrame* m_popover = nullptr;
};
