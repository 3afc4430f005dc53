/*
 * Runs the dialog that fills tags from file names by a token pattern. flushWithAudioItem sets the
 * file on show, and flushPreview parses its name with the current pattern into the table; a
 * pattern edit reaches flushPreview through the token binding. Saving applies the pattern to that
 * file or to all filtered files of the library, then refreshes the panels and the table and closes
 * the dialog. The widgets are built on first need by loadWindow, which the getters and most slots
 * call before touching them.
 */
#include "library/DQFileNameToTagWndCtlV1.h"

#include "app/controls/DQTokenField.h"
#include "app/controls/QLStyledView.h"
#include "app/core/DQAppNotifications.h"
#include "library/DQFileNameTagParser.h"
#include "library/DQLibraryToolMainCtl.h"
#include "library/DQLibraryViewController.h"
#include "library/DQTokenPattern.h"
#include "library/DQTokenPatternBinding.h"
#include "platform/WindowPlacement/WindowPlacement.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// The base name for the stored pattern. The constructor reads the key that
// DQTokenPattern::userDefaultsKey derives from it, while the binding is handed the base name
// itself.
const QString DQ_LAST_FILE_NAME_FMT_TOKEN_v1 = QStringLiteral("DQ_LAST_FILE_NAME_FMT_TOKEN_v1");

namespace {

// Marks the tag column in its header item, so flushPreview recognizes the column by this value and
// not by its position.
const QString kTagNameColumn = QStringLiteral("TagName");


} // namespace

DQFileNameToTagWndCtlV1::DQFileNameToTagWndCtlV1(DQLibraryToolMainCtl* mainCtl, QObject* parent)
    : QObject(parent)
    , m_mainCtl(mainCtl)
{
    // Without a stored pattern the default is three tokens: the track number, an underscore and
    // the title. The names are inserted in their localized form because the parser matches tokens
    // against the localized names.
    m_lastFileNameFmt = platform::UserDefaults::standard().stringForKey(getTokenUserDefaultsKey());
    if (m_lastFileNameFmt.isEmpty())
        m_lastFileNameFmt = QStringLiteral("%1,_,%2").arg(DQLocalizedString(QStringLiteral("Track Number")),
                                                          DQLocalizedString(QStringLiteral("Title")));
}

DQFileNameToTagWndCtlV1::~DQFileNameToTagWndCtlV1()
{
    // The dialog is created without a parent, so it is deleted here, and its child widgets and the
    // help popup go with it.
    delete m_window;
}

// Defines one getter per widget. Each builds the window first, so a caller may ask for a widget
// before the dialog has ever been shown.
#define DQ_FILE_NAME_TAG_OUTLET(type, name)     \
    type* DQFileNameToTagWndCtlV1::name()       \
    {                                           \
        loadWindow();                           \
        return m_##name;                        \
    }
DQ_FILE_NAME_TAG_OUTLET(QDialog, window)
DQ_FILE_NAME_TAG_OUTLET(DQTokenField, tokenNameFmt)
DQ_FILE_NAME_TAG_OUTLET(DQTokenField, tokenElements)
DQ_FILE_NAME_TAG_OUTLET(QTableWidget, tableView)
DQ_FILE_NAME_TAG_OUTLET(QCheckBox, btnCheckAll)
DQ_FILE_NAME_TAG_OUTLET(QPushButton, btnSave)
DQ_FILE_NAME_TAG_OUTLET(QLabel, lblFileName)
DQ_FILE_NAME_TAG_OUTLET(QFrame, popover)
#undef DQ_FILE_NAME_TAG_OUTLET

void DQFileNameToTagWndCtlV1::loadWindow()
{
    // m_window is assigned before anything else is built, so a nested call, such as one from
    // flushPreview while the pattern is being set, returns here and does not build a second
    // dialog.
    if (m_window)
        return;
    m_window = new QDialog;
    m_window->setObjectName(QStringLiteral("DQFileNameToTagWndCtlV1"));
    m_window->setWindowTitle(DQLocalizedString(QStringLiteral("File Name to Tag")));
    m_window->setWindowModality(Qt::WindowModal);
    m_window->resize(600, 480);
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* styledTopView = new QLStyledView;
    styledTopView->setBorderType(2);
    auto* top = new QHBoxLayout(styledTopView);
    auto* prev = new QPushButton(QStringLiteral("<"));
    auto* next = new QPushButton(QStringLiteral(">"));
    m_lblFileName = new QLabel;
    auto* help = new QPushButton(QStringLiteral("?"));
    // A click on them leaves the keys with the pattern, and Return never steps the library.
    for (QPushButton* button : {prev, next, help}) {
        button->setFocusPolicy(Qt::TabFocus);
        button->setAutoDefault(false);
    }
    top->addWidget(prev);
    top->addWidget(next);
    top->addWidget(m_lblFileName, 1);
    top->addWidget(help);
    layout->addWidget(styledTopView);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 8);
    body->addWidget(new QLabel(DQLocalizedString(QStringLiteral("Click or drag tokens into the pattern:"))));
    m_tokenElements = new DQTokenField;
    body->addWidget(m_tokenElements);
    body->addWidget(new QLabel(DQLocalizedString(QStringLiteral("Pattern:"))));
    m_tokenNameFmt = new DQTokenField;
    body->addWidget(m_tokenNameFmt);
    m_tableView = new QTableWidget(0, 2);
    auto* tagHeader = new QTableWidgetItem(DQLocalizedString(QStringLiteral("Tag")));
    tagHeader->setData(Qt::UserRole, kTagNameColumn);
    m_tableView->setHorizontalHeaderItem(0, tagHeader);
    m_tableView->setHorizontalHeaderItem(1, new QTableWidgetItem(DQLocalizedString(QStringLiteral("Value"))));
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->verticalHeader()->hide();
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    body->addWidget(m_tableView, 1);
    m_btnCheckAll = new QCheckBox(DQLocalizedString(QStringLiteral("Apply to all files in the list")));
    body->addWidget(m_btnCheckAll);
    layout->addLayout(body, 1);

    auto* styledBottomView = new QLStyledView;
    styledBottomView->setBorderType(1);
    auto* buttons = new QHBoxLayout(styledBottomView);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(DQLocalizedString(QStringLiteral("Cancel")));
    m_btnSave = new QPushButton(DQLocalizedString(QStringLiteral("Save")));
    buttons->addWidget(cancel);
    buttons->addWidget(m_btnSave);
    layout->addWidget(styledBottomView);
    // Only a button inside the dialog becomes its default.
    m_btnSave->setDefault(true);

    // Being a child of the dialog ties its lifetime to it, and the popup flag makes a click
    // outside close it.
    m_popover = new QFrame(m_window, Qt::Popup);
    m_popover->setFrameShape(QFrame::StyledPanel);
    auto* tips = new QVBoxLayout(m_popover);
    auto* tipsView = new QLabel(DQLocalizedString(QStringLiteral("filename_to_tag_tips")));
    tipsView->setWordWrap(true);
    tipsView->setFixedWidth(320);
    tips->addWidget(tipsView);

    connect(prev, &QPushButton::clicked, this, &DQFileNameToTagWndCtlV1::prevClicked);
    connect(next, &QPushButton::clicked, this, &DQFileNameToTagWndCtlV1::nextClicked);
    // The lambda passes the button along because helpClicked places the tips relative to the
    // widget it is given.
    connect(help, &QPushButton::clicked, this, [this, help] { helpClicked(help); });
    connect(cancel, &QPushButton::clicked, this, &DQFileNameToTagWndCtlV1::cancelClicked);
    connect(m_btnSave, &QPushButton::clicked, this, &DQFileNameToTagWndCtlV1::saveClicked);
    // This has to stay last: setting the pattern can lead to flushPreview, which uses the table
    // and the Save button.
    awakeFromNib();
}

void DQFileNameToTagWndCtlV1::awakeFromNib()
{
    // The binding is owned by this object through its parent, so no pointer is kept. Its callbacks
    // capture this: one tells whether a file is on show, the other redraws the preview.
    new DQTokenPatternBinding(m_tokenElements, m_tokenNameFmt,
                              {DQFileNameTagParser::tokenNames(), &DQFileNameTagParser::isTagTokenField,
                               DQ_LAST_FILE_NAME_FMT_TOKEN_v1, [this] { return m_audioFile != nullptr; },
                               [this] { flushPreview(); }},
                              this);
    // Set once the binding exists, so that the restored pattern is put into a field that is
    // already connected.
    m_tokenNameFmt->setText(m_lastFileNameFmt);
}

void DQFileNameToTagWndCtlV1::flushWithAudioItem(const ZORAudioFilePtr& file)
{
    loadWindow();
    // Stored before the preview is drawn, which reads it. A null file is allowed and gives an
    // empty name and an empty table. The pattern is left alone, so it carries over while stepping
    // through files.
    m_audioFile = file;
    m_lblFileName->setText(file ? file->fileName() : QString());
    flushPreview();
    m_tokenNameFmt->editor()->setFocus();
}

bool DQFileNameToTagWndCtlV1::updateAudioFile(const ZORAudioFilePtr& file, const QString& pattern)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    // A null file answers false. Otherwise true means that at least one non-empty value was
    // stored, even if it equals the old one.
    return file && DQFileNameTagParser::updateAudioFile(*file, pattern);
}

void DQFileNameToTagWndCtlV1::flushPreview()
{
    loadWindow();
    // The pairs are parsed anew on each call, so the table follows both the file and the pattern.
    // Without a file the list is empty and the rows are removed.
    m_aryItems = m_audioFile
        ? DQFileNameTagParser::getTagsObjWithFileName(m_audioFile->fileName(), m_tokenNameFmt->text())
        : QList<DQFileNameTagObj>();
    m_tableView->setRowCount(int(m_aryItems.size()));
    for (int row = 0; row < int(m_aryItems.size()); ++row) {
        const DQFileNameTagObj& pair = m_aryItems.at(row);
        for (int column = 0; column < m_tableView->columnCount(); ++column) {
            // The tag column shows the token as written in the pattern, not the key under which
            // the value will be stored.
            const bool tagColumn = m_tableView->horizontalHeaderItem(column)->data(Qt::UserRole) == kTagNameColumn;
            m_tableView->setItem(row, column, new QTableWidgetItem(tagColumn ? pair.tagLocalName : pair.tagValue));
        }
    }
    // Only an empty pattern disables saving. A pattern that yields no pairs for this file may
    // still fit others when it is applied to the whole list.
    m_btnSave->setEnabled(!m_tokenNameFmt->text().isEmpty());
}

QString DQFileNameToTagWndCtlV1::getTokenUserDefaultsKey()
{
    return DQTokenPattern::userDefaultsKey(DQ_LAST_FILE_NAME_FMT_TOKEN_v1);
}

void DQFileNameToTagWndCtlV1::saveClicked()
{
    loadWindow();
    const QString pattern = m_tokenNameFmt->text();
    if (pattern.isEmpty())
        return;
    bool changed = false;
    // Unchecked, only the file on show is changed, and with no file updateAudioFile answers false.
    // An empty pattern has already returned above, leaving the dialog open.
    if (!m_btnCheckAll->isChecked()) {
        changed = updateAudioFile(m_audioFile, pattern);
    } else if (m_mainCtl) {
        // A copy: the list may be re-sorted by the notifications of the changed files.
        const QList<ZORAudioFilePtr> shown = m_mainCtl->libViewCtl()->filteredItems();
        // The call must stand left of the ||. With the operands swapped, the first changed file
        // would short-circuit the rest and leave them without their new values.
        for (const ZORAudioFilePtr& file : shown)
            changed = updateAudioFile(file, pattern) || changed;
    }
    // Once every file holds its new values: the panels compare them over the selection.
    if (changed)
        platform::NotificationCenter::defaultCenter().post(DQTagsEditorViewCtlRefreshViewNotification, nullptr);
    // The table is reloaded even when nothing was stored; only the notification depends on a
    // change.
    if (m_mainCtl)
        m_mainCtl->libViewCtl()->reloadData();
    cancelClicked();
}

void DQFileNameToTagWndCtlV1::cancelClicked()
{
    // saveClicked also ends here, so this only closes the dialog and undoes nothing. A dialog that
    // was never built or is already hidden is left as it is.
    if (m_window && m_window->isVisible())
        m_window->close();
}

void DQFileNameToTagWndCtlV1::prevClicked()
{
    // The selection in the library moves first and the dialog follows it. Without a main
    // controller, or when no file comes back, the present file stays on show. Values previewed but
    // not saved are not stored by stepping.
    if (const ZORAudioFilePtr selected = m_mainCtl ? m_mainCtl->stepSelection(false) : nullptr)
        flushWithAudioItem(selected);
}

void DQFileNameToTagWndCtlV1::nextClicked()
{
    if (const ZORAudioFilePtr selected = m_mainCtl ? m_mainCtl->stepSelection(true) : nullptr)
        flushWithAudioItem(selected);
}

void DQFileNameToTagWndCtlV1::helpClicked(QWidget* sender)
{
    loadWindow();
    // The button's own rectangle is the anchor, so the tips open below it wherever the dialog
    // stands.
    platform::WindowPlacement::popUp(m_popover, sender, sender->rect(), platform::WindowPlacement::Side::Below);
}
