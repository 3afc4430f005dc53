#pragma once

#include "app/controls/DQViewPart.h"
#include "engine/ZORAudioFile.h"

#include <QObject>
#include <QPointer>
#include <QString>

class DQTokenField;
class QCheckBox;
class QLabel;
class QMenu;
class QWidget;

// Settings keys of the token editor.
extern const QString DQ_LAST_RENAME_TOKEN;
extern const QString DQ_LAST_TRACK_NUM_FMT;
extern const QString DQ_LAST_RENAME_DATE_STYLE;

// The rename tool's token editor: the pattern, the palette of the 21 titles, the preview of the
// shown file's new name and the number and date styles. It remembers the pattern per interface
// language. Main thread only.
class DQRenameViewCtl : public QObject {
    Q_OBJECT
public:
    explicit DQRenameViewCtl(QObject* parent = nullptr);
    ~DQRenameViewCtl() override;

    // The view, built on first use.
    QWidget* view();
    DQTokenField* tokenField() { return loadedPart(*this, m_tokenField); }
    DQTokenField* preTokenField() { return loadedPart(*this, m_preTokenField); }
    QLabel* lblPreview() { return loadedPart(*this, m_lblPreview); }
    QLabel* lblWarning() { return loadedPart(*this, m_lblWarning); }
    QCheckBox* chkEnabled() { return loadedPart(*this, m_chkEnabled); }

    const ZORAudioFilePtr& audioFile() const { return m_audioFile; }
    const QString& trackNumFmt() const { return m_trackNumFmt; }

    void flushWithAudioFile(const ZORAudioFilePtr& file);
    void flushPreview();
    void chkEnableDown();
    static QString getTokenUserDefaultsKey();
    void trackNumFmtClicked(const QString& title);
    void dateMenuClicked(const QString& title);
    // Fills the menu of a token: the date styles or the number styles, else nothing.
    void fillMenuForToken(const QString& token, QMenu* menu);

private:
    void buildView();
    void awakeFromNib();

    ZORAudioFilePtr m_audioFile;
    QString m_trackNumFmt = QStringLiteral("x");
    QPointer<QWidget> m_view;
    DQTokenField* m_tokenField = nullptr;
    DQTokenField* m_preTokenField = nullptr;
    QLabel* m_lblPreview = nullptr;
    QLabel* m_lblWarning = nullptr;
    QCheckBox* m_chkEnabled = nullptr;
};
