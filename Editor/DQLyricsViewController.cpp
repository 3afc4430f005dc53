/*
 * Shows the lyric the selected files share, writes edits back as they are typed and opens web
 * searches for lyrics. A new selection enters through flushWithAudioItems, which fills the text
 * with signals blocked; typing goes through textDidChange to the transformer and then updates the
 * Restore button. m_filledText keeps the text last filled in or written, which tells a user's edit
 * from a mere fill. Timed lyrics are edited in a separate sheet that exists only from the click
 * until it finishes.
 */
#include "Editor/DQLyricsViewController.h"

#include "DQBaseCore/Classes/DQConfigManager.h"
#include "DQBaseCore/Classes/DQReportCtlMgr.h"
#include "DQBaseCore/Classes/GlobalFun.h"
#include "DQUIKit/DQSegmentedControl.h"
#include "Editor/DQEditorNotifications.h"
#include "Editor/Quenlit/DQLrcTagOperations.h"
#include "Editor/Quenlit/DQLyricStyle.h"
#include "Editor/Quenlit/DQQuenlitViewCtl.h"
#include "Editor/Quenlit/DQQuenlitWindowCtl.h"
#include "app/controls/DQMyTextView.h"
#include "platform/Workspace/Workspace.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/DQLog.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextOption>
#include <QToolButton>
#include <QVBoxLayout>

const QString LyricAligenKey = QStringLiteral("LyricAligenKey");
const QString DQLyricSearchSitesKey = QStringLiteral("DQLyricSearchSitesKey");

QVariantList DQDefaultLyricSearchSites()
{
    // searchURL fills the two places in this order, artist first and title second, so "q=%@+%@"
    // with A and B becomes "q=A+B". A new entry must keep that order.
    static const std::pair<const char*, const char*> sites[] = {
        {"Genius", "https://genius.com/search?q=%@+%@"},
        {"AZLyrics", "https://search.azlyrics.com/search.php?q=%@+%@"},
        {"Lyrics.com", "https://www.lyrics.com/serp.php?st=%@+%@"},
        {"LyricsFreak", "https://www.lyricsfreak.com/search.php?q=%@+%@"},
        {"SongLyrics", "https://www.songlyrics.com/index.php?section=search&searchW=%@+%@"},
        {"Letras", "https://www.letras.mus.br/?q=%@+%@"},
        {"DuckDuckGo", "https://duckduckgo.com/?q=%@+%@+lyrics"},
    };
    QVariantList list;
    for (const auto& [title, format] : sites)
        list << QVariantMap{{QStringLiteral("title"), QString::fromLatin1(title)},
                            {QStringLiteral("format"), QString::fromLatin1(format)}};
    return list;
}

namespace {

const QString kLyricKey = QStringLiteral("lyric");
// The pop-up offers at most this many sites.
constexpr int kSiteCount = 7;

QVariantList searchSites()
{
    // Read from the settings on each call and cut to the limit. Without a value for the key the
    // list is empty, the pop-up has no entries and searchURL answers none.
    return platform::UserDefaults::standard().objectForKey(DQLyricSearchSitesKey).toList().mid(0, kSiteCount);
}

} // namespace

DQLyricsViewController::DQLyricsViewController(QObject* parent)
    : DQBaseTabItemViewCtl(parent)
{
    m_transFormer.setDataSource(this);
}

// Defined here, where the included header makes the editor's window class complete, as deleting it
// through the smart pointer requires.
DQLyricsViewController::~DQLyricsViewController() = default;

// Only creates and arranges the widgets; viewDidLoad fills them and connects their signals.
QWidget* DQLyricsViewController::buildView()
{
    auto* view = new QWidget;
    m_ctlAligen = new DQSegmentedControl;
    DQSetUpAlignmentSegments(m_ctlAligen);
    auto* lblSearch = new QLabel(DQLocalizedString(QStringLiteral("Search:")));
    m_pBtnSites = new QComboBox;
    m_btnLrcDownload = new QPushButton(DQLocalizedString(QStringLiteral("Download Lyrics")));
    m_btnLrcSetting = new QPushButton(DQLocalizedString(QStringLiteral("Edit Timed Lyrics...")));
    // Narrow rows: the panel shares its tab with the general panel.
    m_pBtnSites->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_pBtnSites->setMinimumContentsLength(6);
    auto* top = new QHBoxLayout;
    top->addWidget(m_ctlAligen);
    top->addStretch(1);
    top->addWidget(m_btnLrcSetting);
    auto* search = new QHBoxLayout;
    search->addWidget(lblSearch);
    search->addWidget(m_pBtnSites, 1);
    search->addWidget(m_btnLrcDownload);

    m_txtContent = new DQMyTextView;
    m_chkApplyAll = new QCheckBox(DQLocalizedString(QStringLiteral("Apply to all")));
    m_btnRestore = new QToolButton;
    m_btnRestore->setText(DQLocalizedString(QStringLiteral("Restore")));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_chkApplyAll);
    bottom->addStretch(1);
    bottom->addWidget(m_btnRestore);

    auto* layout = new QVBoxLayout(view);
    layout->addLayout(top);
    layout->addLayout(search);
    // The stretch gives the text view all spare height, while the rows above and below keep
    // theirs.
    layout->addWidget(m_txtContent, 1);
    layout->addLayout(bottom);
    return view;
}

void DQLyricsViewController::viewDidLoad()
{
    // Adds an entry for each site, even one without a title, because the entry's index is what
    // searchURL uses to find the site.
    for (const QVariant& site : searchSites())
        m_pBtnSites->addItem(site.toMap().value(QStringLiteral("title")).toString());
    connect(m_ctlAligen, &DQSegmentedControl::segmentSelected, this, &DQLyricsViewController::aligenDown);
    // activated comes only from the user's choice, also when the same entry is chosen again.
    // Filling the list in code therefore opens no page, and a search can be repeated.
    connect(m_pBtnSites, &QComboBox::activated, this, &DQLyricsViewController::searchLyricDown);
    connect(m_btnLrcSetting, &QPushButton::clicked, this, &DQLyricsViewController::lyricsettingsClicked);
    // The action is looked up at the click, so one set after this connection still works.
    connect(m_btnLrcDownload, &QPushButton::clicked, this, [this] {
        if (m_lrcDownloadAction)
            m_lrcDownloadAction();
    });
    connect(m_btnRestore, &QToolButton::clicked, this, &DQLyricsViewController::restoreClicked);
    // clicked, unlike toggled, stays silent when code calls setChecked, so resetting the box on a
    // new selection does not run saveAllChkDown.
    connect(m_chkApplyAll, &QCheckBox::clicked, this, [this] { saveAllChkDown(m_chkApplyAll); });
    connect(m_txtContent, &QPlainTextEdit::textChanged, this, &DQLyricsViewController::textDidChange);

    // The hidden state of this button doubles as the record of whether the lyric is changed, so it
    // has to be set before the first flush below compares against it.
    m_btnRestore->hide();
    const QVariant stored = platform::UserDefaults::standard().objectForKey(LyricAligenKey);
    // The validity test tells a stored 0 from no setting at all; only the latter falls back to
    // segment 1.
    m_ctlAligen->setSelectedSegment(stored.isValid() ? stored.toInt() : 1);
    // Applies the segment to the text and also writes it to the settings, so the first load stores
    // the fallback.
    aligenDown();
    QFont font = m_txtContent->font();
    font.setPointSize(13);
    m_txtContent->setFont(font);
    // Files chosen before the view existed were not shown, since flushWithAudioItems returns early
    // then. This call catches up, once the widgets are ready.
    flushWithAudioItems(audioFiles());
}

void DQLyricsViewController::aligenDown()
{
    qCDebug(DQLog) << "aligen down...";
    const int segment = m_ctlAligen->selectedSegment();
    if (const std::optional<Qt::Alignment> alignment = DQLyricAlignmentOfSegment(segment)) {
        // The option is copied, changed and set back, so that wrapping and tab settings survive.
        // Alignment is a display option of the document and does not change the lyric text.
        QTextOption option = m_txtContent->document()->defaultTextOption();
        option.setAlignment(*alignment);
        m_txtContent->document()->setDefaultTextOption(option);
    }
    platform::UserDefaults::standard().setInteger(LyricAligenKey, segment);
}

void DQLyricsViewController::flushWithAudioItems(const QList<ZORAudioFilePtr>& files)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    // Runs before the view check, so the base class gets the selection even while the panel has no
    // view.
    DQBaseTabItemViewCtl::flushWithAudioItems(files);
    if (!isViewLoaded())
        return;
    // An open timed-lyrics sheet follows the selection. value(0) gives a null pointer for an empty
    // list, where at(0) would be out of range.
    if (m_editorCtl)
        m_editorCtl->quenlitCtl()->flushWithAudioItem(files.value(0));
    const std::optional<QString> lyric = m_transFormer.lyric();
    showLyric(lyric);
    m_btnLrcDownload->setHidden(!DQConfigManager::sharedInstance()->experimental());
    m_chkApplyAll->setChecked(false);
    const bool hasFile = !files.isEmpty();
    // The box needs one lyric to hand out, so it stays off when the transformer has none for the
    // selection.
    m_chkApplyAll->setEnabled(hasFile && lyric.has_value());
    m_btnLrcSetting->setEnabled(files.size() == 1);
    m_btnLrcDownload->setEnabled(hasFile && m_lrcDownloadAction);
    updateRestoreBtnStatus();
}

void DQLyricsViewController::flushWithAudioItem(const ZORAudioFilePtr& file)
{
    // A null file becomes an empty selection; a list holding a null pointer would count as having
    // a file.
    flushWithAudioItems(file ? QList<ZORAudioFilePtr>{file} : QList<ZORAudioFilePtr>{});
}

QString DQLyricsViewController::shownText() const
{
    // The view is read only through this call, so the filled text and the later text are compared
    // in the same form.
    return DQLrcTagOperations::textOf(*m_txtContent->document());
}

// The early exit also needs an empty placeholder: an empty lyric equals the empty text of a view
// that still shows a placeholder, and only a refill removes it.
void DQLyricsViewController::showLyric(const std::optional<QString>& lyric)
{
    // The text already shown keeps its caret and undo history.
    if (lyric && *lyric == shownText() && m_txtContent->placeholder().isEmpty()) {
        m_filledText = *lyric;
        return;
    }
    // Without the block, textChanged would run textDidChange and treat the fill as an edit.
    const QSignalBlocker blocker(m_txtContent);
    m_txtContent->setString(lyric);
    // Read back from the view, not copied from the lyric, because the view may hold line ends in
    // another form, and the difference would later look like an edit.
    m_filledText = shownText();
}

void DQLyricsViewController::serializeToAudioItem()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    DQBaseTabItemViewCtl::serializeToAudioItem();
    if (!isViewLoaded())
        return;
    const QString text = shownText();
    // Text the user has not touched writes nothing, even where the view shows a lyric
    // differently from how it is stored (line ends, differing files).
    if (text == m_filledText || text == m_transFormer.lyric().value_or(QString()))
        return;
    m_transFormer.setLyric(text);
    // The text just written becomes the new baseline. Filled with "a" and edited to "ab", the
    // baseline is "ab"; going back to "a" then differs from it and is written as well.
    m_filledText = text;
}

void DQLyricsViewController::textDidChange()
{
    // Writes first, because the button's state comes from the transformer's record of changes.
    serializeToAudioItem();
    updateRestoreBtnStatus();
}

void DQLyricsViewController::updateRestoreBtnStatus()
{
    const bool dirty = m_transFormer.isDirtyWithKey(kLyricKey);
    // Nothing is posted unless the state flips. With a change and a hidden button, true is
    // compared with false, so the button appears and observers are told. isHidden is used because
    // isVisible would also be false while a parent is hidden.
    if (dirty == !m_btnRestore->isHidden())
        return;
    m_btnRestore->setHidden(!dirty);
    platform::NotificationCenter::defaultCenter().post(DQEditorViewItemRestoreStatusChangedNotification, nullptr,
                                                       QVariantMap{{QStringLiteral("tagKey"), kLyricKey}});
}

bool DQLyricsViewController::groupIsDirty() const
{
    // Reads the button, so the answer is as of the last updateRestoreBtnStatus, and false before
    // the view is built.
    return m_btnRestore && !m_btnRestore->isHidden();
}

void DQLyricsViewController::restoreClicked()
{
    if (audioFiles().isEmpty())
        return;
    m_transFormer.restore(kLyricKey);
    // Has to be called directly, since showLyric blocks the signal that would otherwise lead to
    // it.
    updateRestoreBtnStatus();
    showLyric(m_transFormer.lyric());
}

std::optional<QList<QVariantMap>> DQLyricsViewController::getApplyAllItems() const
{
    // An unticked or not yet built box gives an empty list, not an absent one.
    if (!m_chkApplyAll || !m_chkApplyAll->isChecked())
        return QList<QVariantMap>{};
    const ZORAudioFilePtr first = audioFile();
    // Taken from the first file, not from the text view; an absent lyric is passed as an empty
    // string.
    const QString lyric = first ? first->lyric().value_or(QString()) : QString();
    return QList<QVariantMap>{{{DQApplyAllMapKey, kLyricKey}, {DQApplyAllStringKey, lyric}}};
}

// Only 1 ticks the box; any other state unticks it. A disabled box is left as it is.
void DQLyricsViewController::switchAllApplyToAllCheckboxState(qint64 state)
{
    if (!isViewLoaded())
        return;
    // Check-all arms only a lyric the selection holds.
    if (m_chkApplyAll->isEnabled() && (state != 1 || !m_transFormer.lyric().value_or(QString()).isEmpty()))
        m_chkApplyAll->setChecked(state == 1);
    updateRestoreBtnStatus();
}

std::optional<QUrl> DQLyricsViewController::searchURL(int site) const
{
    const ZORAudioFilePtr file = audioFile();
    const QVariantList sites = searchSites();
    // An empty pop-up reports index -1, which ends here along with an empty selection.
    if (!file || site < 0 || site >= sites.size())
        return std::nullopt;
    const QString artist = file->artist().value_or(QString());
    QString title = file->title().value_or(QString());
    // A file without a title is searched by its name up to the last dot: "Song.live.mp3" gives
    // "Song.live".
    if (title.isEmpty())
        title = QFileInfo(file->filePath()).completeBaseName();
    // Each value is encoded on its own, so tag text cannot change the address's path or query.
    const QString format = sites.at(site).toMap().value(QStringLiteral("format")).toString();
    const QString address = DQFilledFormat(format, {GlobalFun::encodedURLParameterString(artist),
                                                    GlobalFun::encodedURLParameterString(title)});
    const QUrl url(address);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

void DQLyricsViewController::searchLyricDown()
{
    qCDebug(DQLog) << "search lyric down...";
    if (const std::optional<QUrl> url = searchURL(m_pBtnSites->currentIndex()))
        platform::Workspace::openURL(*url);
}

bool DQLyricsViewController::isEdittingLyric() const
{
    // Counts only a sheet attached to the window this panel is in. The check of the text view
    // covers a panel whose view has not been built.
    return m_editorCtl && m_txtContent && m_editorCtl->sheetParent()
        && m_editorCtl->sheetParent() == m_txtContent->window();
}

void DQLyricsViewController::lyricsettingsClicked()
{
    DQReportCtlMgr::reportEventID(QStringLiteral("startEditLyric"), std::nullopt);
    // Hands over the typed text before the editor is given the file below, so both start from the
    // same lyric.
    serializeToAudioItem();
    // An editor that is still there is reused, and its controller gets the main controller once,
    // at creation.
    if (!m_editorCtl) {
        m_editorCtl = std::make_unique<DQQuenlitWindowCtl>();
        m_editorCtl->quenlitCtl()->setMainCtl(m_mainCtl);
    }
    m_editorCtl->quenlitCtl()->flushWithAudioItem(audioFile());
    // When the sheet finishes, release empties m_editorCtl at once, so the next click builds a new
    // editor and a selection change no longer reaches the old one. deleteLater then frees it from
    // the event loop.
    m_editorCtl->openSheet(view()->window(), [this](int) {
        qCDebug(DQLog) << "...";
        // The sheet is still finishing; the editor goes once it is done.
        m_editorCtl.release()->deleteLater();
    });
}
