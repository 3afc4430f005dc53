#include "app/DQArtworkSettingViewCtl.h"

#include "app/controls/DQThemeIcon.h"
#include "app/core/ZORExtension.h"
#include "online/DQCoverItemMaker.h"
#include "online/DQMusicAutoTagOperation.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/UserDefaults.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWidget>

DQArtworkSettingViewCtl::DQArtworkSettingViewCtl(QObject* parent)
    : QObject(parent)
{
}

DQArtworkSettingViewCtl::~DQArtworkSettingViewCtl() = default;

QIcon DQArtworkSettingViewCtl::toolbarItemImage() const
{
    return DQThemeIcon(QStringLiteral("network-server"));
}

QString DQArtworkSettingViewCtl::toolbarItemLabel() const
{
    return DQLocalizedString(QStringLiteral("Cloud Services"));
}

QWidget* DQArtworkSettingViewCtl::view()
{
    if (m_view)
        return m_view;
    m_view = new QWidget;
    auto* layout = new QVBoxLayout(m_view);
    auto* covers = new QGroupBox(QStringLiteral("A downloaded cover"), m_view);
    auto* coverCells = new QVBoxLayout(covers);
    m_mtrixArtworkOption = new QButtonGroup(m_view);
    const std::pair<const char*, int> cells[] = {
        {"replaces all artwork of the file", 0}, {"goes before the existing artwork", 1}, {"goes after the existing artwork", 2}};
    for (const auto& [title, tag] : cells) {
        auto* cell = new QRadioButton(QString::fromLatin1(title), covers);
        m_mtrixArtworkOption->addButton(cell, tag);
        coverCells->addWidget(cell);
    }
    layout->addWidget(covers);
    m_chkTrim = new QCheckBox(QStringLiteral("Remove time and header tags from downloaded lyrics"), m_view);
    m_chkIDAlbumCover = new QCheckBox(QStringLiteral("Identify Tags also downloads the album cover"), m_view);
    m_chkIDLyric = new QCheckBox(QStringLiteral("Identify Tags also downloads the lyric"), m_view);
    for (QCheckBox* box : {m_chkTrim, m_chkIDAlbumCover, m_chkIDLyric})
        layout->addWidget(box);
    layout->addStretch();
    awakeFromNib();
    return m_view;
}

void DQArtworkSettingViewCtl::awakeFromNib()
{
    if (!m_view)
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
    if (!m_view)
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
