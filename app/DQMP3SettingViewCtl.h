#pragma once

#include "app/DQPreferencesPaneCtl.h"

#include <QObject>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;

// The "General" preferences pane: how tags are written (ID3v2 version, stripped families,
// track-number digits, the FLAC custom-tag family, the artwork format). Commit hands the
// choices to the live tag-writing settings, so the next save already follows them.
class DQMP3SettingViewCtl : public QObject, public DQPreferencesPaneCtl {
    Q_OBJECT
public:
    explicit DQMP3SettingViewCtl(QObject* parent = nullptr);
    ~DQMP3SettingViewCtl() override;

    // Fills the controls from the settings.
    void awakeFromNib();
    bool commitEditing();

    QCheckBox* btnStripAPE() const { return m_btnStripAPE; }
    QCheckBox* btnStipID3V1() const { return m_btnStipID3V1; }
    QComboBox* pBtnFmt() const { return m_pBtnFmt; }
    QComboBox* pBtnID3v() const { return m_pBtnID3v; }
    QCheckBox* btnStipID3V1InFlac() const { return m_btnStipID3V1InFlac; }
    QButtonGroup* mtrxPreferedTagFmtFlac() const { return m_mtrxPreferedTagFmtFlac; }
    QComboBox* pbtnFmt() const { return m_pbtnFmt; }

private:
    void buildView(QWidget* root) override;

    QCheckBox* m_btnStripAPE = nullptr;
    QCheckBox* m_btnStipID3V1 = nullptr;
    QComboBox* m_pBtnFmt = nullptr;
    QComboBox* m_pBtnID3v = nullptr;
    QCheckBox* m_btnStipID3V1InFlac = nullptr;
    QButtonGroup* m_mtrxPreferedTagFmtFlac = nullptr;
    QComboBox* m_pbtnFmt = nullptr;
};
