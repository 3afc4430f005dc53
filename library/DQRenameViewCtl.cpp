/*
 * Edits the rename pattern and shows what it would make of one file. flushWithAudioFile picks the
 * file and the starting pattern; after that, edits, the check box and the style menus all end in
 * flushPreview, which rebuilds the name from the field, the file and the number style. The view is
 * built on first use, and the stored number style is read at that moment. The number style belongs
 * to this object, while the date style is kept on the file.
 */
#include "library/DQRenameViewCtl.h"

#include "app/controls/DQTokenField.h"
#include "library/DQRenameJob.h"
#include "library/DQRenameNameBuilder.h"
#include "library/DQTokenPattern.h"
#include "library/DQTokenPatternBinding.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UserDefaults.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

// This one is the base of the key: getTokenUserDefaultsKey derives from it the key the pattern is
// read from.
const QString DQ_LAST_RENAME_TOKEN = QStringLiteral("DQ_LAST_RENAME_TOKEN");
const QString DQ_LAST_TRACK_NUM_FMT = QStringLiteral("DQ_LAST_TRACK_NUM_FMT");
const QString DQ_LAST_RENAME_DATE_STYLE = QStringLiteral("DQ_LAST_RENAME_DATE_STYLE");

DQRenameViewCtl::DQRenameViewCtl(QObject* parent)
    : QObject(parent)
{
}

DQRenameViewCtl::~DQRenameViewCtl()
{
    // The view is usually placed inside a window that may delete it first; the QPointer is then
    // null and this delete does nothing.
    delete m_view;
}

QWidget* DQRenameViewCtl::view()
{
    buildView();
    return m_view;
}

void DQRenameViewCtl::buildView()
{
    // The raw widget pointers belong to the view's tree and are valid only while it lives, so each
    // entry point comes through here before using them.
    if (m_view)
        return;
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("DQRenameViewCtl"));
    auto* layout = new QVBoxLayout(m_view);
    layout->addWidget(new QLabel(DQLocalizedString(QStringLiteral("Click or drag tokens into the pattern:"))));
    m_preTokenField = new DQTokenField;
    layout->addWidget(m_preTokenField);
    layout->addWidget(new QLabel(DQLocalizedString(QStringLiteral("Pattern:"))));
    m_tokenField = new DQTokenField;
    layout->addWidget(m_tokenField);
    m_chkEnabled = new QCheckBox(DQLocalizedString(QStringLiteral("Preview")));
    m_chkEnabled->setChecked(true);
    layout->addWidget(m_chkEnabled);
    m_lblPreview = new QLabel;
    m_lblPreview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_lblPreview);
    m_lblWarning = new QLabel;
    layout->addWidget(m_lblWarning);
    layout->addStretch(1);

    m_tokenField->setMenuFiller([this](const QString& token, QMenu* menu) { fillMenuForToken(token, menu); });
    // clicked is sent for the user's clicks, not for setChecked, so setting the box from code
    // needs its own call to flushPreview.
    connect(m_chkEnabled, &QCheckBox::clicked, this, &DQRenameViewCtl::chkEnableDown);
    // Comes last because the binding made there needs both token fields.
    awakeFromNib();
}

void DQRenameViewCtl::awakeFromNib()
{
    // The binding is handed this object as its last argument and is not stored. It gets the
    // titles, the test for a token, the settings key, whether a file is shown, and flushPreview as
    // its callback.
    new DQTokenPatternBinding(
        m_preTokenField, m_tokenField,
        {DQRenameNameBuilder::titles(), &DQRenameNameBuilder::isTagTokenField, DQ_LAST_RENAME_TOKEN,
         [this] { return m_audioFile != nullptr; }, [this] { flushPreview(); }},
        this);
    m_lblWarning->clear();
    const QString style = platform::UserDefaults::standard().stringForKey(DQ_LAST_TRACK_NUM_FMT);
    m_trackNumFmt = style.isEmpty() ? QStringLiteral("x") : style;
}

// The pattern comes from the first source that has one: the file's own token string, the one
// stored in the settings, then a built-in default. With style "x", that default names a file
// "song" with track 3 and disc 1 "3_1_song" plus its extension. The file is stored before the
// field is filled, so a preview started by the new text already uses it.
void DQRenameViewCtl::flushWithAudioFile(const ZORAudioFilePtr& file)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    buildView();
    m_audioFile = file;
    m_lblPreview->setText(file ? file->fileName() : QString());
    QString pattern = file ? file->renameTokenStr() : QString();
    if (pattern.isEmpty())
        pattern = platform::UserDefaults::standard().stringForKey(getTokenUserDefaultsKey());
    if (pattern.isEmpty())
        pattern = QStringLiteral("%1,_,%2,_,%3")
                      .arg(DQRenameNameBuilder::title(DQRenameNameBuilder::TrackNumberType),
                           DQRenameNameBuilder::title(DQRenameNameBuilder::DiscNumberType),
                           DQRenameNameBuilder::title(DQRenameNameBuilder::FileNameType));
    m_tokenField->setText(pattern);
    // Refreshes explicitly, so the preview is right for the new file even if the pattern text did
    // not change.
    chkEnableDown();
}

void DQRenameViewCtl::flushPreview()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    buildView();
    if (!m_audioFile) {
        m_lblPreview->clear();
        m_lblWarning->clear();
        return;
    }
    // Built even when the preview is switched off, because the warning below depends on it.
    const QString name
        = DQRenameNameBuilder::getDestNameWithTokenString(m_tokenField->text(), *m_audioFile, m_trackNumFmt);
    // Unchecked, the box shows the name the file has now.
    m_lblPreview->setText(m_chkEnabled->isChecked() ? name : m_audioFile->fileName());
    // Such a file is skipped by the rename.
    m_lblWarning->setText(name.isEmpty() ? DQRenameJob::noNameError() : QString());
}

void DQRenameViewCtl::chkEnableDown()
{
    flushPreview();
}

// A pattern holds localized titles and tokens are recognised by comparing with them, so a pattern
// saved in one language would turn into literals in another.
QString DQRenameViewCtl::getTokenUserDefaultsKey()
{
    return DQTokenPattern::userDefaultsKey(DQ_LAST_RENAME_TOKEN);
}

// The style is set before the refresh, which reads it. It applies to track and disc numbers alike.
void DQRenameViewCtl::trackNumFmtClicked(const QString& title)
{
    m_trackNumFmt = title;
    flushPreview();
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.setString(DQ_LAST_TRACK_NUM_FMT, title);
    defaults.synchronize();
}

// dateText takes the style from the file, so it has to be set there before the refresh. With no
// file shown, the choice is only stored.
void DQRenameViewCtl::dateMenuClicked(const QString& title)
{
    if (m_audioFile)
        m_audioFile->setDateFmt(title);
    flushPreview();
    platform::UserDefaults::standard().setString(DQ_LAST_RENAME_DATE_STYLE, title);
}

void DQRenameViewCtl::fillMenuForToken(const QString& token, QMenu* menu)
{
    const qint32 type = DQRenameNameBuilder::getRenameTypeByStr(token);
    QStringList titles;
    QString checked;
    // Points to the handler that fits the list of styles, so one loop below can build either menu.
    void (DQRenameViewCtl::*action)(const QString&) = nullptr;
    if (type == DQRenameNameBuilder::DateCreatedType || type == DQRenameNameBuilder::DateModifiedType) {
        titles = DQRenameNameBuilder::dateStyles();
        // The style the preview uses: the shown file's own.
        checked = m_audioFile ? m_audioFile->dateFmt() : QString();
        action = &DQRenameViewCtl::dateMenuClicked;
    } else if (type == DQRenameNameBuilder::TrackNumberType || type == DQRenameNameBuilder::DiscNumberType) {
        titles = DQRenameNameBuilder::numberStyles();
        checked = m_trackNumFmt;
        action = &DQRenameViewCtl::trackNumFmtClicked;
    } else {
        return;
    }
    menu->setTitle(QStringLiteral("set Menu"));
    QFont font = menu->font();
    font.setPointSize(12);
    menu->setFont(font);
    // The group makes the styles exclusive and goes away with the menu. With no file shown, no
    // date style is ticked.
    auto* group = new QActionGroup(menu);
    for (const QString& title : std::as_const(titles)) {
        // The title is captured by value because the list is local and the click comes later;
        // passing this as context drops the connection if the controller goes first.
        QAction* item = menu->addAction(title, this, [this, action, title] { (this->*action)(title); });
        item->setCheckable(true);
        item->setChecked(title == checked);
        group->addAction(item);
    }
}
