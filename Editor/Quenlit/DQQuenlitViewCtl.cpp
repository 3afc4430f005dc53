/*
 * Runs one lyric editing session: it loads a file's lyric into a text view, writes edits back and
 * ties the text to the play position. flushWithAudioItem stores the file, fills the widgets and
 * asks the main window to play it. A time observer then feeds updatePlayerProgress, whose time
 * label supplies the tag that insertTimeTag puts into the text. Edits reach the file through
 * textDidChange and serializeToAudioItem, except an offset shift, which waits for the next
 * write-back. The widgets exist once view() has run, so flushWithAudioItem and previewClicked call
 * it first.
 */
#include "Editor/Quenlit/DQQuenlitViewCtl.h"

#include "DQBaseCore/Classes/GlobalFun.h"
#include "DQUIKit/MyStyledView.h"
#include "DQUIKit/ProgressSliderView.h"
#include "Editor/Quenlit/DQLRCTextView.h"
#include "Editor/Quenlit/DQLrcTagOperations.h"
#include "Editor/Quenlit/DQLyricStyle.h"
#include "Editor/Quenlit/DQQuenlitMainCtl.h"
#include "Editor/Quenlit/HNMenuDisabledTextView.h"
#include "Editor/Quenlit/HNNoResponseTextFiled.h"
#include "Editor/Quenlit/HNPreviewViewController.h"
#include "engine/DQString.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/DQLog.h"
#include "platform/core/Dispatch.h"
#include "player/RVAudioPlayer.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The height the preview leaves free at the bottom of the editor.
constexpr int kPreviewBottom = 132;

// The action buttons: action name, title, key.
struct ActionButton {
    const char* action;
    // The key into the string table; buildButtons translates it when it makes the button.
    const char* title;
    QKeyCombination key;
    void (DQQuenlitViewCtl::*handler)();
};

// The order of the entries is the order of the buttons from left to right.
const ActionButton kActionButtons[] = {
    {"insertTimeTag:", "Insert Time Tag", Qt::CTRL | Qt::Key_T, &DQQuenlitViewCtl::insertTimeTag},
    {"insertArtistTag:", "Artist Tag", Qt::CTRL | Qt::Key_1, &DQQuenlitViewCtl::insertArtistTag},
    {"insertTitleTag:", "Title Tag", Qt::CTRL | Qt::Key_2, &DQQuenlitViewCtl::insertTitleTag},
    {"insertEditedByTag:", "Editor Tag", Qt::CTRL | Qt::Key_3, &DQQuenlitViewCtl::insertEditedByTag},
    {"deleteLineTag:", "Delete Line Tags", Qt::CTRL | Qt::Key_D, &DQQuenlitViewCtl::deleteLineTag},
    {"deleteAllTags:", "Delete All Tags", Qt::CTRL | Qt::SHIFT | Qt::Key_D,
     &DQQuenlitViewCtl::deleteAllTags},
    {"moveForward:", "Offset...", Qt::CTRL | Qt::SHIFT | Qt::Key_T, &DQQuenlitViewCtl::moveForward},
    {"previewClicked:", "Preview", Qt::CTRL | Qt::SHIFT | Qt::Key_P, &DQQuenlitViewCtl::previewClicked},
    {"prevClicked:", "Previous", Qt::ALT | Qt::Key_Left, &DQQuenlitViewCtl::prevClicked},
    {"nextClicked:", "Next", Qt::ALT | Qt::Key_Right, &DQQuenlitViewCtl::nextClicked},
    {"downClicked:", "Done", Qt::CTRL | Qt::Key_Return, &DQQuenlitViewCtl::downClicked},
};

// A format of the string table with "%02ld" placeholders, filled in order.
QString filledNumbers(QString format, std::initializer_list<qint64> numbers)
{
    // Each pass searches from the start, which works because the placeholder filled before is
    // gone: "Line : %02ld | Colume : %02ld" with 3 and 12 becomes "Line : 03 | Colume : 12".
    // Surplus numbers are dropped, and a placeholder without a number stays in the text.
    for (qint64 number : numbers) {
        const qsizetype at = format.indexOf(QLatin1String("%02ld"));
        if (at < 0)
            break;
        // 5 is the length of "%02ld". The width of 2 pads but does not cut, so 120 stays "120".
        format.replace(at, 5, QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')));
    }
    return format;
}

} // namespace

DQQuenlitViewCtl::DQQuenlitViewCtl(QObject* parent)
    : QObject(parent)
{
}

DQQuenlitViewCtl::~DQQuenlitViewCtl()
{
    // Goes first, so the shared player stops calling back before the widgets it updates are
    // deleted.
    removePlayObserver();
    if (m_prgSlider)
        m_prgSlider->setDelegate(nullptr);
    delete m_view;
}

QWidget* DQQuenlitViewCtl::view()
{
    if (!m_view) {
        // Assigned before viewDidLoad runs, because that installs the layout on m_view and reads
        // its palette.
        m_view = new QWidget;
        viewDidLoad();
    }
    return m_view;
}

void DQQuenlitViewCtl::viewDidLoad()
{
    m_textView = new DQLRCTextView;
    QFont font = m_textView->font();
    font.setPointSize(15);
    m_textView->setFont(font);
    m_textView->setCaretWidth(3);
    m_textView->setInsertionPointColor(DQLyricHighlightColor());
    connect(m_textView, &QPlainTextEdit::textChanged, this, &DQQuenlitViewCtl::textDidChange);
    connect(m_textView, &QPlainTextEdit::cursorPositionChanged, this, &DQQuenlitViewCtl::textViewDidChangeSelection);
    m_editorScrollView = new QWidget;
    auto* editorLayout = new QVBoxLayout(m_editorScrollView);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->addWidget(m_textView);

    // More than a display: insertTimeTag copies this label's text into the lyric, so it must hold
    // a complete tag, brackets included.
    m_lblTabTime = new HNNoResponseTextFiled;
    m_lblTabTime->setText(QStringLiteral("[00:00:00]"));
    m_lblStatus = new QLabel;
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(m_lblTabTime);
    statusRow->addStretch(1);
    statusRow->addWidget(m_lblStatus);

    auto* layout = new QVBoxLayout(m_view);
    layout->addWidget(buildPlayerBar());
    layout->addWidget(m_editorScrollView, 1);
    layout->addLayout(statusRow);
    layout->addWidget(buildButtons());
    // The preview is placed by hand, outside the layout, so eventFilter has to resize it along
    // with the view.
    m_view->installEventFilter(this);

    // The player is shared, so this also fires for other files; the slot tells them apart through
    // isPlayingCurrent.
    connect(audioPlayer(), &DQAVPlayer::playbackStateChanged, this, &DQQuenlitViewCtl::trytoUpdatePlayerStatus);
    textViewDidChangeSelection();
}

QWidget* DQQuenlitViewCtl::buildPlayerBar()
{
    auto* playerBgView = new MyStyledView;
    playerBgView->setBackgroundColor(m_view->palette().color(QPalette::Base));
    m_albumImgView = new QLabel;
    m_albumImgView->setFixedSize(48, 48);
    m_albumImgView->setScaledContents(true);
    m_lblAudioTitle = new QLabel;
    m_btnPlay = new QToolButton;
    m_btnPlay->setFocusPolicy(Qt::NoFocus);
    m_btnPlay->setText(DQLocalizedString(QStringLiteral("Play")));
    connect(m_btnPlay, &QToolButton::clicked, this, &DQQuenlitViewCtl::PlayPauseClicked);
    m_prgSlider = new ProgressSliderView;
    m_prgSlider->setDelegate(this);
    m_prgSlider->setMinimumWidth(200);
    m_prgSlider->setFocusPolicy(Qt::NoFocus);
    m_lblPlayerTime = new QLabel;
    auto* layout = new QGridLayout(playerBgView);
    layout->addWidget(m_albumImgView, 0, 0, 2, 1);
    layout->addWidget(m_lblAudioTitle, 0, 1, 1, 3);
    layout->addWidget(m_btnPlay, 1, 1);
    layout->addWidget(m_prgSlider, 1, 2);
    layout->addWidget(m_lblPlayerTime, 1, 3);
    layout->setColumnStretch(2, 1);
    return playerBgView;
}

QWidget* DQQuenlitViewCtl::buildButtons()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const ActionButton& entry : kActionButtons) {
        auto* button = new QPushButton(DQLocalizedString(QLatin1String(entry.title)));
        button->setShortcut(QKeySequence(entry.key));
        button->setToolTip(button->shortcut().toString(QKeySequence::NativeText));
        button->setAutoDefault(false);
        // As on the desktop the editor was made for, buttons leave the keyboard focus in the text.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, entry.handler);
        // The name keeps its trailing colon, and button() has to be asked with it; an unknown name
        // gives null there.
        m_buttons.insert(QLatin1String(entry.action), button);
        layout->addWidget(button);
    }
    return row;
}

QPushButton* DQQuenlitViewCtl::button(const QString& action) const
{
    return m_buttons.value(action);
}

DQAVPlayer* DQQuenlitViewCtl::audioPlayer()
{
    return RVAudioPlayer::shareAudioPlayer().player();
}

bool DQQuenlitViewCtl::isPlayingCurrent() const
{
    const ZORAudioFilePtr& loaded = RVAudioPlayer::shareAudioPlayer().playingMusic();
    // Without the null test, a player with nothing loaded and an editor without a file would
    // compare equal and count as current.
    return loaded && loaded == m_audioFile;
}

bool DQQuenlitViewCtl::isPlaying() const
{
    // The player may be busy with a different file, which does not count as playing here.
    return audioPlayer()->isPlaying() && isPlayingCurrent();
}

QString DQQuenlitViewCtl::getTimeStr(double seconds)
{
    return GlobalFun::getMMSSMSTimeStr(seconds);
}

void DQQuenlitViewCtl::flushWithAudioItem(const ZORAudioFilePtr& file)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    view();
    const QString lyric = file ? file->lyric().value_or(QString()) : QString();
    // The window hands a lyric this editor has just written back to it: nothing to reload.
    const bool alreadyShown = file && file == m_audioFile && m_textView->string() == lyric;
    // Set after alreadyShown was worked out, since that compares the new file with the previous
    // one.
    m_audioFile = file;
    m_lblAudioTitle->setText(file ? file->title().value_or(QString()) : QString());
    m_albumImgView->setPixmap(file ? QPixmap::fromImage(file->frontCoverImg()) : QPixmap());
    m_prgSlider->setEnabled(true);
    m_prgSlider->setDLength(file ? file->duration() : 0.0);
    if (alreadyShown) {
        trytoUpdatePlayerStatus();
        return;
    }
    {
        // Blocks textChanged, so loading a lyric is not taken for an edit and written back. It
        // also blocks cursorPositionChanged, which is why the status label is refreshed by hand
        // right after.
        const QSignalBlocker blocker(m_textView);
        m_textView->setString(lyric);
    }
    textViewDidChangeSelection();
    trytoUpdatePlayerStatus();
    trytoMakeQuenlitFirstResponder();
    // Loading a file into the editor also starts it, unless the player already holds it, playing
    // or paused.
    if (file && !isPlayingCurrent() && m_mainCtl)
        m_mainCtl->playCurrentFile();
    // An open preview stays open across a file change and is given the new file and text.
    if (m_previewingCtl)
        m_previewingCtl->flushWithAudio(file, m_textView->string());
    m_textView->verticalScrollBar()->setValue(0);
}

void DQQuenlitViewCtl::serializeToAudioItem()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    if (!m_audioFile || !m_textView)
        return;
    const QString text = m_textView->string();
    // A file without a lyric and an empty text count as equal, so merely opening such a file does
    // not give it an empty lyric.
    if (text == m_audioFile->lyric().value_or(QString()))
        return;
    // The file has to hold the text before the window is told: when the window passes the same
    // file back to flushWithAudioItem, the two texts match and the reload is skipped.
    m_audioFile->setter(QStringLiteral("lyric"), text);
    if (m_mainCtl)
        m_mainCtl->currentLyricChanged();
}

void DQQuenlitViewCtl::textDidChange()
{
    // An offset shift changes the document too, but its result is left for a later write-back.
    if (!m_adjustingTimeTags)
        serializeToAudioItem();
}

void DQQuenlitViewCtl::textViewDidChangeSelection()
{
    const qsizetype location = caretLocation();
    qCDebug(DQLog) << "-----rg :" << location;
    // Index and start count from 0, the label from 1. A line with index 1 and start 3 and a caret
    // at 4 give number 2 and column 4 - 3 + 1 = 2. When no line is found, both show as 00.
    const std::optional<DQLrcLine> line = DQLrcTagOperations::lineAt(m_textView->string(), location);
    const qint64 number = line ? line->index + 1 : 0;
    const qint64 column = line ? location - line->start + 1 : 0;
    const QString format = DQLocalizedString(QStringLiteral("Line : %02ld | Colume : %02ld"));
    m_lblStatus->setText(filledNumbers(format, {number, column}));
}

qsizetype DQQuenlitViewCtl::caretLocation() const
{
    // With a selection this is its start, whichever end the cursor is on, so tag operations work
    // from the first selected character.
    return m_textView->textCursor().selectionStart();
}

void DQQuenlitViewCtl::placeCaret(qsizetype position)
{
    QTextCursor cursor = m_textView->textCursor();
    // Moves the anchor as well, so an existing selection is dropped.
    cursor.setPosition(int(position));
    m_textView->setTextCursor(cursor);
    m_textView->ensureCursorVisible();
}

void DQQuenlitViewCtl::placeCaret(const std::optional<qsizetype>& position)
{
    // No position means the operation has no new place for the caret, which then stays where it
    // is.
    if (position)
        placeCaret(*position);
}

// Brings the editor in line with the player after a file was loaded or the playback state changed.
// It may run any number of times: the observer is added once, and removed as soon as the player
// holds another file.
void DQQuenlitViewCtl::trytoUpdatePlayerStatus()
{
    if (!m_view)
        return;
    if (!isPlayingCurrent()) {
        removePlayObserver();
        // Clears the tag as well, so a position from another file cannot end up in this lyric.
        m_lblTabTime->setText(QStringLiteral("[00:00:00]"));
        return;
    }
    if (!m_playObserver) {
        // The player keeps the callback, so it holds a guarded pointer that turns null with the
        // editor instead of a bare this.
        const QPointer<DQQuenlitViewCtl> self(this);
        m_playObserver = audioPlayer()->addPeriodicTimeObserverForInterval(0.1, [self](double seconds) {
            if (self)
                self->updatePlayerProgress(seconds);
        });
    }
    const bool playing = audioPlayer()->isPlaying();
    // The text shows where the desktop's icon theme has no such icon.
    m_btnPlay->setIcon(QIcon::fromTheme(playing ? QStringLiteral("media-playback-pause")
                                                : QStringLiteral("media-playback-start")));
    m_btnPlay->setText(DQLocalizedString(playing ? QStringLiteral("Pause") : QStringLiteral("Play")));
    m_btnPlay->setToolTip(m_btnPlay->text());
    trytoMakeQuenlitFirstResponder();
}

void DQQuenlitViewCtl::removePlayObserver()
{
    if (m_playObserver) {
        audioPlayer()->removePeriodicTimeObserver(*m_playObserver);
        // An empty token lets trytoUpdatePlayerStatus register again and makes a second removal do
        // nothing.
        m_playObserver.reset();
    }
}

void DQQuenlitViewCtl::updatePlayerProgress(double seconds)
{
    // Runs about every 0.1 seconds of playback; the brackets turn the time into the tag that
    // insertTimeTag reads.
    m_lblTabTime->setText(u'[' + getTimeStr(seconds) + u']');
    m_lblPlayerTime->setText(getTimeStr(seconds) + u'/' + getTimeStr(audioPlayer()->duration()));
    m_prgSlider->setDCurValue(seconds);
    if (m_previewingCtl)
        m_previewingCtl->notifyPlayProgress(seconds);
}

void DQQuenlitViewCtl::sliderViewBeginDragAt(BaseSliderView*, double)
{
    // Stops the position from advancing, so progress updates do not pull the slider away while the
    // user drags it.
    if (isPlaying())
        audioPlayer()->pause();
}

void DQQuenlitViewCtl::sliderViewDidChangeValue(BaseSliderView*, double value)
{
    const double duration = m_audioFile ? m_audioFile->duration() : 0.0;
    // During a drag just the time text follows; the player is moved once, in sliderViewEndDragAt.
    m_lblPlayerTime->setText(getTimeStr(value) + u'/' + getTimeStr(duration));
}

void DQQuenlitViewCtl::sliderViewEndDragAt(BaseSliderView*, double value)
{
    audioPlayer()->seekto(value);
    // Playback starts after a drag even if it was paused before.
    audioPlayer()->play();
}

void DQQuenlitViewCtl::PlayPauseClicked()
{
    if (m_mainCtl)
        m_mainCtl->playCurrentFile();
}

void DQQuenlitViewCtl::nextClicked()
{
    // An offset shift may not be in the file yet. It has to be written before the selection moves
    // on, because loading the next file replaces the text.
    serializeToAudioItem();
    if (m_mainCtl)
        m_mainCtl->nextDown();
}

void DQQuenlitViewCtl::prevClicked()
{
    serializeToAudioItem();
    if (m_mainCtl)
        m_mainCtl->previousDown();
}

void DQQuenlitViewCtl::downClicked()
{
    serializeToAudioItem();
    if (auto* sheet = qobject_cast<QDialog*>(view()->window()))
        sheet->done(-1002);
}

void DQQuenlitViewCtl::makeTextViewFirstResponder()
{
    m_textView->setFocus();
}

void DQQuenlitViewCtl::trytoMakeQuenlitFirstResponder()
{
    // While the preview is open it gets the focus, not the hidden editor.
    if (m_previewingCtl) {
        QWidget* previewText = m_previewingCtl->textView();
        if (!previewText->hasFocus())
            previewText->setFocus();
        return;
    }
    // Playback changes also lead here. Leaving early keeps the caret in place while the user
    // types; it goes to the top just when the focus has to be fetched.
    if (m_textView->hasFocus())
        return;
    m_textView->setFocus();
    placeCaret(0);
}

void DQQuenlitViewCtl::resetFristResponderForTextView(bool scrollToTop)
{
    if (m_previewingCtl) {
        m_previewingCtl->resetFirstResponder();
        return;
    }
    // The text view is the timer's context, so the call is dropped if the view is destroyed within
    // the 300 ms.
    QTimer::singleShot(300, m_textView, [this, scrollToTop] {
        m_textView->setFocus();
        if (scrollToTop) {
            placeCaret(0);
            m_textView->verticalScrollBar()->setValue(0);
        }
    });
}

void DQQuenlitViewCtl::previewClicked()
{
    view();
    // A second click while the preview is open reuses its controller and refreshes it.
    if (!m_previewingCtl) {
        m_previewingCtl = std::make_unique<HNPreviewViewController>();
        m_previewingCtl->setDelegate(this);
    }
    m_editorScrollView->hide();
    QWidget* preview = m_previewingCtl->view();
    // Changing the parent hides a widget, so show() has to follow.
    preview->setParent(m_view);
    const int width = m_view->width();
    // For a view 560 high this gives 428; the slide starts at y = 628, below the visible area, and
    // ends at 0. The strip of 132 below stays uncovered.
    const int height = m_view->height() - kPreviewBottom;
    // Slides up from below until it covers all but the bottom of the editor.
    preview->setGeometry(0, height + 200, width, height);
    preview->show();
    preview->raise();
    auto* slide = new QPropertyAnimation(preview, "geometry", preview);
    // No start value is set, so the animation starts from the geometry given above.
    slide->setEndValue(QRect(0, 0, width, height));
    slide->setDuration(250);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
    m_previewingCtl->flushWithAudio(m_audioFile, m_textView->string());
    if (!isPlaying())
        audioPlayer()->play();
}

void DQQuenlitViewCtl::layoutPreview()
{
    // Asks for the parent because a preview that is not placed in the editor must not take its
    // size.
    if (m_previewingCtl && m_previewingCtl->view()->parentWidget() == m_view)
        m_previewingCtl->view()->setGeometry(0, 0, m_view->width(), m_view->height() - kPreviewBottom);
}

bool DQQuenlitViewCtl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Resize)
        layoutPreview();
    // The resize is observed, not consumed, so the view still handles it.
    return QObject::eventFilter(watched, event);
}

void DQQuenlitViewCtl::previewCtlDismissed()
{
    m_editorScrollView->show();
    // The preview is still on its way out of its own close action.
    m_previewingCtl.release()->deleteLater();
    // The release above has already emptied m_previewingCtl, so this focuses the editor and not
    // the closing preview.
    resetFristResponderForTextView(false);
}

// Inserts the time label's text at the caret and moves the caret to the position the operation
// returns. If the edited file is not playing, the main window is first asked to play it.
void DQQuenlitViewCtl::insertTimeTag()
{
    if (!isPlaying() && m_mainCtl)
        m_mainCtl->playCurrentFile();
    makeTextViewFirstResponder();
    DQLrcTagOperations operations(m_textView->document());
    placeCaret(operations.insertTimeTag(caretLocation(), m_lblTabTime->text()));
}

void DQQuenlitViewCtl::insertPropertyTag(const QString& key)
{
    makeTextViewFirstResponder();
    // The operation edits the text view's own document, so the change comes back through
    // textDidChange and is written to the file.
    DQLrcTagOperations operations(m_textView->document());
    placeCaret(operations.insertPropertyTag(caretLocation(), key));
}

void DQQuenlitViewCtl::deleteLineTag()
{
    DQLrcTagOperations operations(m_textView->document());
    placeCaret(operations.deleteLineTag(caretLocation()));
}

void DQQuenlitViewCtl::deleteAllTags()
{
    DQLrcTagOperations operations(m_textView->document());
    placeCaret(operations.deleteAllTags());
}

void DQQuenlitViewCtl::buildOffsetDialog()
{
    // The window owns the dialog, and it is built once, so the offset typed last is still in the
    // field when it opens again.
    m_offsetDialog = new QDialog(view()->window());
    m_offsetDialog->setWindowModality(Qt::WindowModal);
    auto* message = new QLabel(
        DQLocalizedString(QStringLiteral("Set offset of all time labels:(positive forward\uFF0Cnegtive backward)")));
    auto* offsetSetView = new QWidget;
    m_lblOffsetTime = new QLineEdit;
    auto* accessory = new QHBoxLayout(offsetSetView);
    accessory->addWidget(m_lblOffsetTime);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(DQLocalizedString(QStringLiteral("Apply")), QDialogButtonBox::AcceptRole);
    buttons->addButton(DQLocalizedString(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, m_offsetDialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, m_offsetDialog, &QDialog::reject);
    // Tied to the dialog's accepted signal, so cancelling leaves the text untouched.
    connect(m_offsetDialog, &QDialog::accepted, this, [this] {
        qCDebug(DQLog) << "user click apply";
        adjustTimeTag(DQString::doubleValue(m_lblOffsetTime->text()));
    });
    auto* layout = new QVBoxLayout(m_offsetDialog);
    layout->addWidget(message);
    layout->addWidget(offsetSetView);
    layout->addWidget(buttons);
}

void DQQuenlitViewCtl::moveForward()
{
    if (!m_offsetDialog)
        buildOffsetDialog();
    // Returns at once; the offset is applied later through the accepted connection.
    m_offsetDialog->open();
    QTimer::singleShot(100, m_lblOffsetTime, [edit = m_lblOffsetTime] { edit->setFocus(); });
}

void DQQuenlitViewCtl::adjustTimeTag(double offset)
{
    bool changed = false;
    {
        // The inner scope ends the bypass right after the shift, so later edits are written back
        // as usual, and the flag is restored on every way out.
        const QScopedValueRollback bypass(m_adjustingTimeTags, true);
        changed = DQLrcTagOperations(m_textView->document()).adjustTimeTag(offset);
    }
    if (!changed)
        return;
    // The preview keeps its own parsed copy of the lyric and would go on highlighting by the old
    // times.
    if (m_previewingCtl)
        m_previewingCtl->notifyLrcTextUpdated(m_textView->string());
    resetFristResponderForTextView(false);
}
