#include "app/DQArtworkSettingViewCtl.h"

#include "app/core/ZORExtension.h"
#include "online/DQCoverItemMaker.h"
#include "online/DQMusicAutoTagOperation.h"
#include "platform/core/UserDefaults.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWidget>

DQArtworkSettingViewCtl::DQArtworkSettingViewCtl(QObject* parent)
    : QObject(parent)
    , DQPreferencesPaneCtl(QStringLiteral("artworkSetting"), QStringLiteral("network-server"), QStringLiteral("Cloud Services"))
{
}

DQArtworkSettingViewCtl::~DQArtworkSettingViewCtl() = default;

void DQArtworkSettingViewCtl::loadView(QWidget* root)
{
    auto* layout = new QVBoxLayout(root);
    auto* covers = new QGroupBox(QStringLiteral("A downloaded cover"), root);
    auto* coverCells = new QVBoxLayout(covers);
    m_mtrixArtworkOption = new QButtonGroup(root);
    const std::pair<const char*, int> cells[] = {
        {"replaces all artwork of the file", 0}, {"goes before the existing artwork", 1}, {"goes after the existing artwork", 2}};
    for (const auto& [title, tag] : cells) {
        auto* cell = new QRadioButton(QString::fromLatin1(title), covers);
        m_mtrixArtworkOption->addButton(cell, tag);
        coverCells->addWidget(cell);
    }
    layout->addWidget(covers);
    m_chkTrim = new QCheckBox(QStringLiteral("Remove time and header tags from downloaded lyrics"), root);
    m_chkIDAlbumCover = new QCheckBox(QStringLiteral("Identify Tags also downloads the album cover"), root);
    m_chkIDLyric = new QCheckBox(QStringLiteral("Identify Tags also downloads the lyric"), root);
    for (QCheckBox* box : {m_chkTrim, m_chkIDAlbumCover, m_chkIDLyric})
        layout->addWidget(box);
    layout->addStretch();
    awakeFromNib();
}

void DQArtworkSettingViewCtl::awakeFromNib()
{
    if (!isViewLoaded())
        return;
    const platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const qint64 option = defaults.integerForKey(DQArtWorkDownloadOptionsKey);
    if (QAbstractButton* cell = m_mtrixArtworkOption->button(int(option)))
        cell->setChecked(true);
    m_chkTrim->setChecked(defaults.boolForKey(DQTrimLRCTimeKey));
    m_chkIDAlbumCover->setChecked(defaults.boolForKey(DQIdentifyAlbumCoverKey));
    m_chkIDLyric->setChecked(defaults.boolForKey(DQIdentifyLyricKey));
}

bool DQArtworkSettingViewCtl::commitEditing()
{
    if (!isViewLoaded())
        return true;
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // A stored value no cell stands for stays until the user picks a cell.
    if (m_mtrixArtworkOption->checkedId() >= 0)
        defaults.setInteger(DQArtWorkDownloadOptionsKey, m_mtrixArtworkOption->checkedId());
    defaults.setBool(DQTrimLRCTimeKey, m_chkTrim->isChecked());
    defaults.setBool(DQIdentifyAlbumCoverKey, m_chkIDAlbumCover->isChecked());
    defaults.setBool(DQIdentifyLyricKey, m_chkIDLyric->isChecked());
    defaults.synchronize();
    return true;
}
