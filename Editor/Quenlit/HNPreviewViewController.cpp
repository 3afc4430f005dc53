/*
 * Shows a lyric as large styled text and highlights the line that belongs to the play position.
 * flushWithAudio and notifyLrcTextUpdated parse the text into m_song, which yields both the text
 * to show and the lines with their times and ranges. notifyPlayProgress then selects the range of
 * the current line, and the selection colours serve as the highlight. Closing and the offset
 * request go to the delegate.
 */
#include "Editor/Quenlit/HNPreviewViewController.h"

#include "DQUIKit/DQSegmentedControl.h"
#include "Editor/Quenlit/DQLyricStyle.h"
#include "Editor/Quenlit/HNMenuDisabledTextView.h"
#include "Editor/Quenlit/HNPreviewBgView.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/Dispatch.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel* makeLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

} // namespace

HNPreviewViewController::HNPreviewViewController(QObject* parent)
    : QObject(parent)
{
}

HNPreviewViewController::~HNPreviewViewController()
{
    // closeClicked takes the view out of its parent, so from then on nothing else would delete it.
    delete m_view;
}

QWidget* HNPreviewViewController::view()
{
    if (!m_view) {
        // Has to be set before viewDidLoad, which creates the child widgets on it.
        m_view = new HNPreviewBgView;
        viewDidLoad();
    }
    return m_view;
}

void HNPreviewViewController::viewDidLoad()
{
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_view->setBackgroundColor(QColor::fromRgbF(0.3f, 0.3f, 0.3f, 1.0f));

    m_imageview = makeLabel(m_view);
    m_imageview->setFixedSize(64, 64);
    m_imageview->setScaledContents(true);
    m_lblTitle = makeLabel(m_view);
    m_lblArtist = makeLabel(m_view);
    m_lblAlbum = makeLabel(m_view);
    auto* texts = new QVBoxLayout;
    texts->addWidget(m_lblTitle);
    texts->addWidget(m_lblArtist);
    texts->addWidget(m_lblAlbum);

    m_tagSwitch = new QCheckBox(DQLocalizedString(QStringLiteral("Show Tags")), m_view);
    m_tagSwitch->setChecked(true);
    connect(m_tagSwitch, &QCheckBox::clicked, this, &HNPreviewViewController::switchClick);
    m_segAligen = new DQSegmentedControl(m_view);
    DQSetUpAlignmentSegments(m_segAligen);
    m_segAligen->setSelectedSegment(1);
    connect(m_segAligen, &DQSegmentedControl::segmentSelected, this, &HNPreviewViewController::aligenClick);
    auto* offset = new QPushButton(DQLocalizedString(QStringLiteral("Offset")), m_view);
    connect(offset, &QPushButton::clicked, this, &HNPreviewViewController::offsetClick);
    auto* close = new QPushButton(DQLocalizedString(QStringLiteral("Close")), m_view);
    connect(close, &QPushButton::clicked, this, &HNPreviewViewController::closeClicked);

    auto* top = new QHBoxLayout;
    top->addWidget(m_imageview);
    top->addLayout(texts, 1);
    top->addWidget(m_tagSwitch);
    top->addWidget(m_segAligen);
    top->addWidget(offset);
    top->addWidget(close);

    m_textView = new HNMenuDisabledTextView(m_view);
    m_textView->setReadOnly(true);
    // The current line is marked by selecting it, so the read-only text has to stay selectable.
    m_textView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont font = m_textView->font();
    font.setPointSize(16);
    m_textView->setFont(font);
    // The selection is the highlight: green text on no background, focused or not.
    QPalette palette = m_textView->palette();
    // The inactive group counts as well, or the highlight would change its look when the window
    // loses the focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, Qt::transparent);
        palette.setColor(group, QPalette::HighlightedText, DQLyricHighlightColor());
    }
    m_textView->setPalette(palette);

    auto* layout = new QVBoxLayout(m_view);
    layout->addLayout(top);
    layout->addWidget(m_textView, 1);
}

void HNPreviewViewController::flushWithAudio(const ZORAudioFilePtr& file, const QString& lrcText)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    view();
    m_lrcText = lrcText;
    // A new file starts from a fresh song, while notifyLrcTextUpdated rebuilds the existing one.
    m_song = HNPreviewSong();
    m_song.buildWithLrcText(lrcText);
    updateSongTextWithSwitchChanged();
    m_imageview->setPixmap(file ? QPixmap::fromImage(file->frontCoverImg()) : QPixmap());
    m_lblTitle->setText(file ? file->title().value_or(QString()) : QString());
    m_lblArtist->setText(file ? file->artist().value_or(QString()) : QString());
    m_lblAlbum->setText(file ? file->album().value_or(QString()) : QString());
    resetFirstResponder();
}

void HNPreviewViewController::notifyLrcTextUpdated(const QString& lrcText)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    m_lrcText = lrcText;
    m_song.buildWithLrcText(lrcText);
    updateSongTextWithSwitchChanged();
}

void HNPreviewViewController::updateSongTextWithSwitchChanged()
{
    view();
    // Replacing the text discards its block formats, so the style is applied again each time. The
    // song's ranges are used as positions in this document, so the text shown must be the one the
    // song produced last.
    m_textView->setPlainText(m_song.previewSongTextWithHasTag(m_tagSwitch->isChecked()));
    applyTextStyle();
}

void HNPreviewViewController::applyTextStyle()
{
    QTextBlockFormat format;
    format.setAlignment(m_alignment);
    format.setLineHeight(40, QTextBlockFormat::LineDistanceHeight);
    format.setBottomMargin(40);
    format.setTopMargin(20);
    // A separate cursor formats the document, so the selection that marks the current line is not
    // disturbed.
    QTextCursor all(m_textView->document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(format);
}

HNTextRange HNPreviewViewController::selectedRange() const
{
    if (!m_textView)
        return {};
    const QTextCursor cursor = m_textView->textCursor();
    // A selection from 8 to 14 gives location 8 and length 6, the form in which the lines keep
    // their ranges.
    return {quint64(cursor.selectionStart()), quint64(cursor.selectionEnd() - cursor.selectionStart())};
}

void HNPreviewViewController::notifyPlayProgress(double seconds)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    if (!m_textView)
        return;
    const QList<HNSongLinePtr> lines = m_song.aryLines();
    // Searches from the end for the last line that has started, which relies on the lines being in
    // order of time. With lines at 5, 10 and 15 and a position of 12, it passes 15 and takes 10.
    // Before the first line nothing matches and the selection stays as it is.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if ((*it)->playTime() > seconds)
            continue;
        const HNTextRange range = (*it)->txtRg();
        // Progress arrives several times a second; selecting just on a change avoids needless
        // repaints and leaves the user's scrolling alone within a line.
        if (selectedRange() != range) {
            QTextCursor cursor(m_textView->document());
            // Sets the anchor at the start of the line; the next call extends the selection to its
            // end.
            cursor.setPosition(int(range.location));
            cursor.setPosition(int(range.location + range.length), QTextCursor::KeepAnchor);
            m_textView->setTextCursor(cursor);
            m_textView->ensureCursorVisible();
            m_textView->viewport()->update();
        }
        return;
    }
}

void HNPreviewViewController::aligenClick(int segment)
{
    // A segment without an alignment leaves the current one in force.
    if (const std::optional<Qt::Alignment> alignment = DQLyricAlignmentOfSegment(segment)) {
        m_alignment = *alignment;
        applyTextStyle();
    }
}

void HNPreviewViewController::closeClicked()
{
    if (m_view) {
        m_view->hide();
        // Detaches the view before the delegate is told, so the editor can show its text again
        // without the preview on top. The delegate also schedules this controller for deletion, so
        // nothing here may follow that call.
        m_view->setParent(nullptr);
    }
    if (m_delegate)
        m_delegate->previewCtlDismissed();
}

void HNPreviewViewController::offsetClick()
{
    if (m_delegate)
        m_delegate->previewOffsetClicked();
}

void HNPreviewViewController::resetFirstResponder()
{
    if (!m_textView)
        return;
    // The lambda holds the text view and not this controller, and the timer is dropped if that
    // view is destroyed first.
    QTimer::singleShot(300, m_textView, [textView = m_textView] {
        textView->setFocus();
        textView->viewport()->update();
    });
}
