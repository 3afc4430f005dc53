#pragma once

#include "app/DQPreferencesPaneCtl.h"

#include <QObject>
#include <QString>

class QButtonGroup;
class QCheckBox;

// The "Cloud Services" preferences pane: where a downloaded cover goes, whether downloaded
// lyrics lose their time tags, and what auto-tag fetches besides the tags. Its readers look
// the settings up each time, so a commit takes effect at the next download.
class DQArtworkSettingViewCtl : public QObject, public DQPreferencesPaneCtl {
    Q_OBJECT
public:
    explicit DQArtworkSettingViewCtl(QObject* parent = nullptr);
    ~DQArtworkSettingViewCtl() override;

    void awakeFromNib();
    bool commitEditing();

    QButtonGroup* mtrixArtworkOption() const { return m_mtrixArtworkOption; }
    QCheckBox* chkTrim() const { return m_chkTrim; }
    QCheckBox* chkIDAlbumCover() const { return m_chkIDAlbumCover; }
    QCheckBox* chkIDLyric() const { return m_chkIDLyric; }

private:
    void loadView(QWidget* root) override;

    QButtonGroup* m_mtrixArtworkOption = nullptr;
    QCheckBox* m_chkTrim = nullptr;
    QCheckBox* m_chkIDAlbumCover = nullptr;
    QCheckBox* m_chkIDLyric = nullptr;
};
