/*
 * Translates between the pane's controls and the shared tag-writing settings. buildView creates
 * the controls and awakeFromNib selects what the settings hold; commitEditing reads the controls
 * back and passes the values on together, except the artwork format, which has its own update
 * call. The controls differ in what they map by: item data for the ID3v2 version, the title for
 * the number style, the button id for the FLAC family and the index for the artwork format.
 */
#include "app/DQMP3SettingViewCtl.h"

#include "engine/ZORMp3TagSettings.h"
#include "platform/core/UserDefaults.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QWidget>

namespace {

// These serve as button ids and as the values exchanged with preferedFlacTagFmt, so they cannot be
// renumbered without changing what a stored setting selects.
constexpr int kXiphComment = 1;
constexpr int kID3v2 = 0;

} // namespace

DQMP3SettingViewCtl::DQMP3SettingViewCtl(QObject* parent)
    : QObject(parent)
    , DQPreferencesPaneCtl(QStringLiteral("MP3TagSetting"), QStringLiteral("preferences-system"), QStringLiteral("General"))
{
}

DQMP3SettingViewCtl::~DQMP3SettingViewCtl() = default;

void DQMP3SettingViewCtl::buildView(QWidget* root)
{
    auto* form = new QFormLayout(root);
    m_pBtnID3v = new QComboBox(root);
    // The item data carries the version itself, because the index does not equal it: version 4
    // sits at index 1.
    m_pBtnID3v->addItem(QStringLiteral("ID3v2.3"), 3);
    m_pBtnID3v->addItem(QStringLiteral("ID3v2.4"), 4);
    form->addRow(QStringLiteral("ID3v2 version of MP3 files:"), m_pBtnID3v);
    m_btnStripAPE = new QCheckBox(QStringLiteral("Remove APE tags from MP3 files"), root);
    m_btnStipID3V1 = new QCheckBox(QStringLiteral("Remove ID3v1 tags from MP3 files"), root);
    m_btnStipID3V1InFlac = new QCheckBox(QStringLiteral("Remove ID3v1 tags from FLAC files"), root);
    form->addRow(QString(), m_btnStripAPE);
    form->addRow(QString(), m_btnStipID3V1);
    form->addRow(QString(), m_btnStipID3V1InFlac);
    m_pBtnFmt = new QComboBox(root);
    // The titles are the number-style codes themselves.
    m_pBtnFmt->addItems({QStringLiteral("x"), QStringLiteral("0x"), QStringLiteral("00x")});
    form->addRow(QStringLiteral("Track and disc numbers:"), m_pBtnFmt);
    m_mtrxPreferedTagFmtFlac = new QButtonGroup(root);
    auto* flacRow = new QHBoxLayout;
    for (const auto& [title, tag] : {std::pair{QStringLiteral("ID3v2"), kID3v2}, {QStringLiteral("Xiph Comment"), kXiphComment}}) {
        auto* cell = new QRadioButton(title, root);
        m_mtrxPreferedTagFmtFlac->addButton(cell, tag);
        flacRow->addWidget(cell);
    }
    flacRow->addStretch();
    form->addRow(QStringLiteral("Custom tags of FLAC files:"), flacRow);
    m_pbtnFmt = new QComboBox(root);
    // Here the index is the stored value, 0 for keeping the format, 1 for PNG and 2 for JPEG, so
    // new items belong at the end.
    m_pbtnFmt->addItems({QStringLiteral("Keep the picture's format"), QStringLiteral("PNG"), QStringLiteral("JPEG")});
    form->addRow(QStringLiteral("Artwork format:"), m_pbtnFmt);
    awakeFromNib();
}

void DQMP3SettingViewCtl::awakeFromNib()
{
    if (!isViewLoaded())
        return;
    const ZORMp3TagSettings& settings = ZORMp3TagSettings::sharedSettings();
    m_btnStripAPE->setChecked(settings.stripAPETag());
    m_btnStipID3V1->setChecked(settings.stripID3V1Tag());
    // An unknown style makes findText return -1, which clears the selection. commitEditing sees
    // that index and passes the old style back unchanged.
    m_pBtnFmt->setCurrentIndex(m_pBtnFmt->findText(settings.trackNumFmt()));
    // The lookup goes by item data, so a stored 3 selects index 0; a version not offered leaves
    // the box without a choice.
    m_pBtnID3v->setCurrentIndex(m_pBtnID3v->findData(int(settings.ID3VersionNum())));
    m_btnStipID3V1InFlac->setChecked(settings.stripID3V1InFlacFile());
    if (QAbstractButton* cell = m_mtrxPreferedTagFmtFlac->button(int(settings.preferedFlacTagFmt())))
        cell->setChecked(true);
    // Read straight from the defaults, while commitEditing writes this option through
    // updateArtworkFmtOption.
    m_pbtnFmt->setCurrentIndex(int(platform::UserDefaults::standard().integerForKey(ArtWorkFmtOptionsKey)));
}

bool DQMP3SettingViewCtl::commitEditing()
{
    if (!isViewLoaded())
        return true;
    ZORMp3TagSettings& settings = ZORMp3TagSettings::sharedSettings();
    // A control left without a choice keeps the value it was filled with.
    const QString trackFmt = m_pBtnFmt->currentIndex() >= 0 ? m_pBtnFmt->currentText() : settings.trackNumFmt();
    const qint64 version = m_pBtnID3v->currentIndex() >= 0 ? m_pBtnID3v->currentData().toLongLong() : settings.ID3VersionNum();
    const int flacFmt = m_mtrxPreferedTagFmtFlac->checkedId();
    // One call takes all six values, so a control without a choice has to supply the present
    // setting; checkedId is -1 when no FLAC cell is checked.
    settings.updateSettings(m_btnStripAPE->isChecked(), m_btnStipID3V1->isChecked(), trackFmt, version,
                            m_btnStipID3V1InFlac->isChecked(), flacFmt >= 0 ? flacFmt : settings.preferedFlacTagFmt());
    // This option has a call of its own, so without a choice the update is simply left out.
    if (m_pbtnFmt->currentIndex() >= 0)
        settings.updateArtworkFmtOption(m_pbtnFmt->currentIndex());
    return true;
}
