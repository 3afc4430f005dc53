/*
 * Builds the pane's controls, fills them from the stored settings and writes them back. buildView
 * creates the widgets and ends with awakeFromNib, which may be called again to reload the stored
 * values. The cover choice and the check boxes are stored only by commitEditing, while the two
 * service fields are also kept whenever one of them is left. The check made while typing and the
 * commit share one problem label, so the later of the two decides what it says.
 */
#include "app/DQArtworkSettingViewCtl.h"

#include "app/core/ZORExtension.h"
#include "online/DQCoverItemMaker.h"
#include "online/DQLyricRequestModel.h"
#include "online/DQMusicAutoTagOperation.h"
#include "online/OnlineAlbumImgLRCFetcher.h"
#include "platform/core/UserDefaults.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWidget>

DQArtworkSettingViewCtl::DQArtworkSettingViewCtl(QObject* parent)
    : QObject(parent)
    , DQPreferencesPaneCtl(QStringLiteral("artworkSetting"), QStringLiteral("network-server"), QStringLiteral("Cloud Services"))
{
}

DQArtworkSettingViewCtl::~DQArtworkSettingViewCtl() = default;

void DQArtworkSettingViewCtl::buildView(QWidget* root)
{
    auto* layout = new QVBoxLayout(root);
    auto* covers = new QGroupBox(QStringLiteral("A downloaded cover"), root);
    auto* coverCells = new QVBoxLayout(covers);
    m_mtrixArtworkOption = new QButtonGroup(root);
    // The numbers are the button ids and also the values stored under DQArtWorkDownloadOptionsKey.
    // Renumbering them would make a setting already stored select another cell.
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
    layout->addWidget(makeServicesBox(root));
    layout->addStretch();
    // The fill touches every control, so it has to follow their creation.
    awakeFromNib();
}

QWidget* DQArtworkSettingViewCtl::makeServicesBox(QWidget* root)
{
    auto* services = new QGroupBox(QStringLiteral("Online services"), root);
    auto* form = new QFormLayout(services);
    m_txtLastFmKey = new QLineEdit(services);
    m_txtLastFmKey->setObjectName(QStringLiteral("lastFmApiKey"));
    // A secret: shown masked, and never copied out of the field.
    m_txtLastFmKey->setEchoMode(QLineEdit::Password);
    m_txtLastFmKey->setPlaceholderText(QStringLiteral("32 hexadecimal digits, for covers"));
    m_txtLyricAddress = new QLineEdit(services);
    m_txtLyricAddress->setObjectName(QStringLiteral("lyricServiceAddress"));
    m_txtLyricAddress->setPlaceholderText(QStringLiteral("https://…, for lyrics"));
    form->addRow(QStringLiteral("Last.fm API key:"), m_txtLastFmKey);
    form->addRow(QStringLiteral("Lyric service address:"), m_txtLyricAddress);
    m_lblServiceProblem = new QLabel(services);
    m_lblServiceProblem->setObjectName(QStringLiteral("serviceProblem"));
    m_lblServiceProblem->setWordWrap(true);
    m_lblServiceProblem->hide();
    form->addRow(m_lblServiceProblem);
    // What is typed is told at once and, when valid, kept as soon as the field is left.
    for (QLineEdit* field : {m_txtLastFmKey, m_txtLyricAddress}) {
        // Qt emits textEdited for the user's typing but not for setText, so filling the fields
        // does not come through here.
        connect(field, &QLineEdit::textEdited, this, &DQArtworkSettingViewCtl::showServiceProblem);
        // Leaving either field, or pressing Return in it, commits both of them.
        connect(field, &QLineEdit::editingFinished, this, &DQArtworkSettingViewCtl::commitServices);
    }
    return services;
}

std::optional<QString> DQArtworkSettingViewCtl::serviceProblem() const
{
    // The key is checked first and its problem hides one in the address: with both wrong, the
    // address is reported only once the key is valid.
    if (const std::optional<QString> problem = OnlineAlbumImgLRCFetcher::apiKeyProblem(m_txtLastFmKey->text()))
        return problem;
    return DQLyricRequestModel::serviceAddressProblem(m_txtLyricAddress->text());
}

void DQArtworkSettingViewCtl::showServiceProblem()
{
    const std::optional<QString> problem = serviceProblem();
    m_lblServiceProblem->setText(problem.value_or(QString()));
    m_lblServiceProblem->setVisible(bool(problem));
}

bool DQArtworkSettingViewCtl::commitServices()
{
    // Each field is kept on its own: a key that is not valid does not hold back a good address.
    DQError error;
    const bool keyKept = OnlineAlbumImgLRCFetcher::setApiKey(m_txtLastFmKey->text(), &error);
    // The address gets the error object only if the key was kept. When both are refused, the null
    // pointer leaves the key's description in place, so the label shows the first problem, as
    // serviceProblem does.
    const bool addressKept = DQLyricRequestModel::setServiceAddress(m_txtLyricAddress->text(), keyKept ? &error : nullptr);
    m_lblServiceProblem->setText(error.description);
    // Visibility follows the two results and not the text, so a refusal shows the label even if it
    // came without a description.
    m_lblServiceProblem->setVisible(!keyKept || !addressKept);
    return keyKept && addressKept;
}

void DQArtworkSettingViewCtl::awakeFromNib()
{
    if (!isViewLoaded())
        return;
    const platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const qint64 option = defaults.integerForKey(DQArtWorkDownloadOptionsKey);
    // A stored 1 checks the middle cell. A value such as 7 finds no button and leaves the group's
    // present choice alone.
    if (QAbstractButton* cell = m_mtrixArtworkOption->button(int(option)))
        cell->setChecked(true);
    m_chkTrim->setChecked(defaults.boolForKey(DQTrimLRCTimeKey));
    m_chkIDAlbumCover->setChecked(defaults.boolForKey(DQIdentifyAlbumCoverKey));
    m_chkIDLyric->setChecked(defaults.boolForKey(DQIdentifyLyricKey));
    m_txtLastFmKey->setText(OnlineAlbumImgLRCFetcher::apiKey());
    m_txtLyricAddress->setText(defaults.stringForKey(DQLyricServiceAddressKey));
    // Needed here because setText above does not emit textEdited; a stored value that is not valid
    // is thus reported as soon as the pane is filled.
    showServiceProblem();
}

bool DQArtworkSettingViewCtl::commitEditing()
{
    // A pane that was never opened has no edits, and its control pointers are still null, so it
    // reports success without storing anything.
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
    // The choices above are stored by now, so a refused service field changes the result but does
    // not undo them.
    return commitServices();
}
