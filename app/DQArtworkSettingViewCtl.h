#pragma once

#include "app/DQPreferencesPaneCtl.h"

#include <QObject>
#include <QString>

#include <optional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;

// The "Cloud Services" preferences pane: where a downloaded cover goes, whether downloaded
// lyrics lose their time tags, what auto-tag fetches besides the tags, and the Last.fm API key
// and lyric service address the downloads use. Its readers look the settings up each time, so
// a commit takes effect at the next download.
class DQArtworkSettingViewCtl : public QObject, public DQPreferencesPaneCtl {
    Q_OBJECT
public:
    explicit DQArtworkSettingViewCtl(QObject* parent = nullptr);
    ~DQArtworkSettingViewCtl() override;

    void awakeFromNib();
    // Refuses (and says why under the fields) while a service field holds a value that is not
    // valid; the valid fields are kept all the same.
    bool commitEditing();

    QButtonGroup* mtrixArtworkOption() const { return m_mtrixArtworkOption; }
    QCheckBox* chkTrim() const { return m_chkTrim; }
    QCheckBox* chkIDAlbumCover() const { return m_chkIDAlbumCover; }
    QCheckBox* chkIDLyric() const { return m_chkIDLyric; }
    QLineEdit* txtLastFmKey() const { return m_txtLastFmKey; }
    QLineEdit* txtLyricAddress() const { return m_txtLyricAddress; }
    QLabel* lblServiceProblem() const { return m_lblServiceProblem; }

private:
    void buildView(QWidget* root) override;
    QWidget* makeServicesBox(QWidget* root);
    // What is wrong with the service fields as typed; none when both may be kept.
    std::optional<QString> serviceProblem() const;
    void showServiceProblem();
    // Keeps each service field that is valid; false when one is not, or cannot be kept.
    bool commitServices();

    QButtonGroup* m_mtrixArtworkOption = nullptr;
    QCheckBox* m_chkTrim = nullptr;
    QCheckBox* m_chkIDAlbumCover = nullptr;
    QCheckBox* m_chkIDLyric = nullptr;
    QLineEdit* m_txtLastFmKey = nullptr;
    QLineEdit* m_txtLyricAddress = nullptr;
    QLabel* m_lblServiceProblem = nullptr;
};
