/*
 * Edits a list of tokens as wrapping rows of buttons with one line editor standing among them.
 * Finished tokens live in m_tokens, the text being typed lives only in the editor, and m_caret
 * says where that text stands. Whatever changes m_tokens then calls rebuildChips(), which makes
 * the buttons anew, so m_chips and m_tokens share their indexes. Public indexes count the typed
 * text as a token too, so the methods that take one call commitEditor() first, after which both
 * ways of counting agree. Keys, focus loss and the start of a drag arrive through eventFilter().
 */
#include "app/controls/DQTokenField.h"

#include "platform/core/DQLocalizedString.h"
#include "platform/core/Dispatch.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolButton>

#include <algorithm>

// The payload is UTF-8 text, tokens joined by kSeparator: startDrag() writes one token,
// dropEvent() takes several.
const char* const DQTokenField::TokenMimeType = "application/x-orrelby-tokens";

namespace {

// Both joins and splits tokens, so a token that itself held one would come back from text() and
// setText() as two.
constexpr QChar kSeparator = QLatin1Char(',');
// Room for the editor's margins and its caret beyond the text it shows.
constexpr int kEditorPadding = 12;

// Lays its items out in rows, wrapping at the right edge.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent)
        : QLayout(parent)
    {
        setContentsMargins(4, 3, 4, 3);
        setSpacing(3);
    }
    ~FlowLayout() override
    {
        // The layout owns its items but not their widgets, which stay with their parent.
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem* item) override { m_items.append(item); }
    // QLayout can only append, and the editor has to go between chips. The index may be at most
    // the number of items.
    void insertWidget(int index, QWidget* widget)
    {
        addChildWidget(widget);
        m_items.insert(index, new QWidgetItem(widget));
        invalidate();
    }
    int count() const override { return int(m_items.size()); }
    // value() gives null past the end, by which callers of a QLayout know they have seen the last
    // item.
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override
    {
        // Room for the largest single item: the field may shrink to one chip a row, and
        // heightForWidth() asks for the rows that follow from it.
        QSize size;
        for (const QLayoutItem* item : m_items)
            size = size.expandedTo(item->minimumSize());
        const QMargins margins = contentsMargins();
        return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    }

private:
    // Walks the items once and returns the height they need; place false only measures. Width 100
    // with items 40, 40 and 30 wide, all 20 high: the area spans x 4 to 96, the first two end at
    // 44 and 87, the third would end at 120 and wraps to y = 3 + 20 + 3 = 26, and the result is 26
    // + 20 + 3 = 49.
    int arrange(const QRect& rect, bool place) const
    {
        const QRect area = rect.marginsRemoved(contentsMargins());
        int x = area.x();
        int y = area.y();
        int rowHeight = 0;
        for (QLayoutItem* item : m_items) {
            const QSize hint = item->sizeHint();
            // QRect::right() is one less than left plus width, hence the + 1. The test of
            // rowHeight keeps an item wider than the field on the row it starts, instead of
            // leaving an empty row above it.
            if (x + hint.width() > area.right() + 1 && rowHeight > 0) {
                x = area.x();
                y += rowHeight + spacing();
                rowHeight = 0;
            }
            if (place)
                item->setGeometry(QRect(QPoint(x, y), hint));
            x += hint.width() + spacing();
            rowHeight = std::max(rowHeight, hint.height());
        }
        return y + rowHeight - rect.y() + contentsMargins().bottom();
    }

    QList<QLayoutItem*> m_items;
};

} // namespace

DQTokenField::DQTokenField(QWidget* parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setAcceptDrops(true);
    setMinimumHeight(28);
    new FlowLayout(this);
    m_editor = new QLineEdit(this);
    m_editor->setFrame(false);
    m_editor->installEventFilter(this);
    // textEdited comes from the user's typing alone, textChanged also from setText() and clear().
    // So the width follows the field's own writes, while these are not taken for typing.
    connect(m_editor, &QLineEdit::textEdited, this, &DQTokenField::editorEdited);
    connect(m_editor, &QLineEdit::textChanged, this, &DQTokenField::fitEditor);
    placeEditor();
}

QString DQTokenField::text() const { return tokens().join(kSeparator); }

QStringList DQTokenField::tokens() const
{
    // Tokens a and b with the caret at 1 and x being typed give a, x, b.
    QStringList all = m_tokens;
    if (!m_editor->text().isEmpty())
        all.insert(m_caret, m_editor->text());
    return all;
}

qsizetype DQTokenField::caretIndex() const
{
    return m_caret;
}

void DQTokenField::setText(const QString& pattern)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    // Splitting an empty string would give one empty token, hence the test. Empty pieces inside a
    // pattern are kept: "a,,b" gives three tokens.
    m_tokens = pattern.isEmpty() ? QStringList() : pattern.split(kSeparator);
    m_caret = m_tokens.size();
    // Dropped, not committed: the typed text belonged to the old pattern.
    m_editor->clear();
    m_editing = false;
    rebuildChips();
}

void DQTokenField::setPlaceholderText(const QString& text)
{
    m_placeholder = text;
    fitEditor();
}

void DQTokenField::setStyler(Styler styler)
{
    m_styler = std::move(styler);
    // Restyles the chips that already stand; later ones get their style in rebuildChips().
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        applyChipStyle(m_chips.at(i), m_tokens.at(i));
}

void DQTokenField::setEditable(bool editable)
{
    m_editable = editable;
    m_editor->setVisible(editable);
    setAcceptDrops(editable);
    for (QAbstractButton* chip : std::as_const(m_chips))
        chip->setFocusPolicy(editable ? Qt::NoFocus : Qt::TabFocus);
}

// With a and b, the caret at 1 and x being typed, inserting p at 2 first commits to a, x, b with
// the caret at 2, then gives a, x, p, b with the caret at 3.
void DQTokenField::insertTokens(const QStringList& tokens, qsizetype index)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    if (tokens.isEmpty())
        return;
    commitEditor();
    if (index < 0)
        index = m_caret;
    index = std::min(index, m_tokens.size());
    for (qsizetype i = 0; i < tokens.size(); ++i)
        m_tokens.insert(index + i, tokens.at(i));
    if (index <= m_caret)
        m_caret += tokens.size();
    rebuildChips();
    // Emitted for calls from the program too; textDidBeginEditing is left to the caller, as
    // dropEvent() shows.
    emit textDidChange();
}

void DQTokenField::removeTokenAt(qsizetype index)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    // Before the range check, since the typed text counts as a token and may be the one meant.
    commitEditor();
    if (index < 0 || index >= m_tokens.size())
        return;
    removeAt(index);
    emit textDidChange();
}

// Takes an index into m_tokens alone, which must be valid, and leaves typed text and signals to
// its callers. Removing the token right after the caret leaves the caret where it is.
void DQTokenField::removeAt(qsizetype index)
{
    m_tokens.removeAt(index);
    if (index < m_caret)
        --m_caret;
    rebuildChips();
}

// The field owns the menu and deletes it on the next call, so a caller must not hold on to it.
QMenu* DQTokenField::menuForToken(qsizetype index)
{
    commitEditor();
    if (index < 0 || index >= m_tokens.size())
        return nullptr;
    delete m_menu;
    m_menu = new QMenu(this);
    if (m_menuFiller)
        m_menuFiller(m_tokens.at(index), m_menu);
    if (m_editable) {
        if (!m_menu->isEmpty())
            m_menu->addSeparator();
        // Bound to the index rather than the token's text, so that of two equal tokens the clicked
        // one goes.
        m_menu->addAction(DQLocalizedString(QStringLiteral("Remove")), this, [this, index] { removeTokenAt(index); });
    }
    return m_menu->isEmpty() ? nullptr : m_menu;
}

qsizetype DQTokenField::insertionIndexAt(const QPoint& pos) const
{
    // The chips and the editor in the order they are drawn; an empty editor is no token.
    qsizetype index = 0;
    for (int i = 0; i < layout()->count(); ++i) {
        const QWidget* item = layout()->itemAt(i)->widget();
        if (item == m_editor && m_editor->text().isEmpty())
            continue;
        const QRect box = item->geometry();
        const bool sameRowOrAbove = pos.y() < box.bottom() + 1;
        // The first item that lies below pos, or whose middle is to the right of it, is the one to
        // insert before. With chips centred at 20, 60 and 100, x = 70 gives 2. To the right of a
        // row's last chip, the first item of the next row answers, which is the end of the row
        // clicked.
        if (sameRowOrAbove && (pos.y() < box.top() || pos.x() < box.center().x()))
            return index;
        ++index;
    }
    return index;
}

// True means the key is used up; false lets the line edit handle it as usual. The keypad modifier
// is let through because the keypad's Enter carries it.
bool DQTokenField::editorKeyPressed(const QKeyEvent& key)
{
    // With a modifier or a selection the keys act on the typed text alone.
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const qsizetype typed = m_editor->text().size();
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
        // Ends the typed token; with nothing typed it is the window's, for its default button.
        if (typed == 0)
            return false;
        commitEditor();
        return true;
    }
    if (m_editor->hasSelectedText())
        return false;
    const bool atStart = m_editor->cursorPosition() == 0;
    const bool atEnd = m_editor->cursorPosition() == typed;
    const bool tokenBefore = m_caret > 0;
    const bool tokenAfter = m_caret < m_tokens.size();
    // Where the caret goes counts the typed text as the token it becomes.
    const qsizetype typedToken = typed > 0 ? 1 : 0;
    switch (key.key()) {
    case Qt::Key_Backspace:
        if (!atStart || !tokenBefore)
            return false;
        // Any typed text stays in the editor, so this index is one into m_tokens as it stands.
        removeAt(m_caret - 1);
        announceUserChange();
        return true;
    case Qt::Key_Delete:
        if (!atEnd || !tokenAfter)
            return false;
        removeAt(m_caret);
        announceUserChange();
        return true;
    case Qt::Key_Left:
        if (!atStart || !tokenBefore)
            return false;
        // Committing puts the typed text behind this position, so it needs no correction.
        moveCaret(m_caret - 1);
        return true;
    case Qt::Key_Right:
        if (!atEnd || !tokenAfter)
            return false;
        // With a and b, the caret at 1 and x typed, the commit gives a, x, b, and 1 + 1 + 1 = 3
        // lands behind b.
        moveCaret(m_caret + typedToken + 1);
        return true;
    case Qt::Key_Home:
        if (!tokenBefore)
            return false;
        moveCaret(0);
        return true;
    case Qt::Key_End:
        if (!tokenAfter)
            return false;
        moveCaret(m_tokens.size() + typedToken);
        return true;
    default:
        return false;
    }
}

void DQTokenField::moveCaret(qsizetype caret)
{
    commitEditor();
    // Clamped after the commit, which may have made the list one longer.
    m_caret = std::clamp<qsizetype>(caret, 0, m_tokens.size());
    placeEditor();
}

// textDidBeginEditing goes out once, ahead of the first change; losing the focus or setText() ends
// that round.
void DQTokenField::announceUserChange()
{
    if (!m_editing) {
        m_editing = true;
        emit textDidBeginEditing();
    }
    emit textDidChange();
}

bool DQTokenField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress) {
            if (editorKeyPressed(*static_cast<QKeyEvent*>(event)))
                return true;
        } else if (event->type() == QEvent::FocusOut) {
            commitEditor();
            m_editing = false;
        }
        return QFrame::eventFilter(watched, event);
    }
    auto* chip = qobject_cast<QAbstractButton*>(watched);
    // A chip already replaced can still get events until it is deleted; it is no longer in m_chips
    // and is left alone.
    if (!chip || !m_chips.contains(chip))
        return QFrame::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        // Only compared with, never followed, since the chip may be gone by the next event.
        m_pressed = chip;
        m_pressPos = static_cast<QMouseEvent*>(event)->position().toPoint();
    } else if (event->type() == QEvent::MouseMove && m_pressed == chip && !m_editable) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        if ((pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            // Reset before startDrag(), whose exec() runs an event loop of its own, so that a
            // further move cannot start a second drag.
            m_pressed = nullptr;
            startDrag(chip);
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        m_pressed = nullptr;
    }
    return QFrame::eventFilter(watched, event);
}

void DQTokenField::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_editable && event->mimeData()->hasFormat(QLatin1String(TokenMimeType)))
        event->acceptProposedAction();
}

void DQTokenField::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_editable && event->mimeData()->hasFormat(QLatin1String(TokenMimeType)))
        event->acceptProposedAction();
}

void DQTokenField::dropEvent(QDropEvent* event)
{
    const QByteArray data = event->mimeData()->data(QLatin1String(TokenMimeType));
    if (!m_editable || data.isEmpty())
        return;
    // Ahead of insertTokens(), which already announces the change.
    if (!m_editing) {
        m_editing = true;
        emit textDidBeginEditing();
    }
    const QStringList dropped = QString::fromUtf8(data).split(kSeparator);
    // Taken before the insertion commits the typed text and moves the chips; the index already
    // counts that text.
    const qsizetype index = insertionIndexAt(event->position().toPoint());
    insertTokens(dropped, index);
    // insertTokens() leaves the caret alone when the drop lies beyond it, so it is put behind the
    // dropped tokens here.
    moveCaret(index + dropped.size());
    event->acceptProposedAction();
}

void DQTokenField::mousePressEvent(QMouseEvent* event)
{
    if (!m_editable || event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    moveCaret(insertionIndexAt(event->position().toPoint()));
    m_editor->setFocus(Qt::MouseFocusReason);
}

void DQTokenField::rebuildChips()
{
    auto* flow = layout();
    // Later: the chip whose click or menu changed the tokens may still be handling its event.
    for (QAbstractButton* chip : std::as_const(m_chips)) {
        // Chips are replaced outright instead of matched with the new tokens, so no pointer to a
        // chip outlives a change of tokens.
        flow->removeWidget(chip);
        // Deletion waits for the event loop; until then the old chip would show among the new
        // ones.
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();
    for (const QString& token : std::as_const(m_tokens)) {
        auto* chip = new QToolButton(this);
        chip->setText(token);
        chip->setAutoRaise(false);
        // Keys reach an editable field's tokens through its caret.
        chip->setFocusPolicy(m_editable ? Qt::NoFocus : Qt::TabFocus);
        chip->installEventFilter(this);
        applyChipStyle(chip, token);
        connect(chip, &QToolButton::clicked, this, [this, chip] { chipClicked(chip); });
        flow->addWidget(chip);
        m_chips.append(chip);
    }
    // Last, because m_caret is a position in the layout only once all chips are in it.
    placeEditor();
}

void DQTokenField::placeEditor()
{
    auto* flow = static_cast<FlowLayout*>(layout());
    // Taken out first, so that layout positions equal token indexes when it goes back in.
    flow->removeWidget(m_editor);
    flow->insertWidget(int(m_caret), m_editor);
    fitEditor();
    // Chips or widths may have changed the number of rows, so the parent layout must ask for the
    // height again.
    updateGeometry();
}

void DQTokenField::fitEditor()
{
    // The hint depends on m_tokens, so this has to run after the tokens change, not only after
    // typing.
    m_editor->setPlaceholderText(m_tokens.isEmpty() ? m_placeholder : QString());
    const QString shown = m_editor->text().isEmpty() ? m_editor->placeholderText() : m_editor->text();
    // Only as wide as what it shows, so that between two tokens it reads as the caret.
    m_editor->setFixedWidth(m_editor->fontMetrics().horizontalAdvance(shown) + kEditorPadding);
}

void DQTokenField::applyChipStyle(QAbstractButton* chip, const QString& token) const
{
    const bool title = m_styler && m_styler(token);
    chip->setProperty("tokenStyle", title ? 2 : 1);
    // A dotted outline shows where a literal of blanks begins and ends.
    chip->setStyleSheet(title ? QStringLiteral("QToolButton { border: 1px solid palette(mid); border-radius: 8px;"
                                               " background: palette(button); padding: 1px 7px; }")
                              : QStringLiteral("QToolButton { border: 1px dotted palette(mid); border-radius: 2px;"
                                               " background: transparent; padding: 1px 2px; }"));
}

void DQTokenField::chipClicked(QAbstractButton* chip)
{
    qsizetype index = m_chips.indexOf(chip);
    if (index < 0)
        return;
    if (!m_editable) {
        emit tokenClicked(m_tokens.at(index));
        return;
    }
    // The menu counts the typed text as a token, as every index does.
    if (index >= m_caret && !m_editor->text().isEmpty())
        ++index;
    // That commit may have replaced this chip, but deleteLater() keeps it alive here and it still
    // knows its place.
    if (QMenu* menu = menuForToken(index))
        menu->popup(chip->mapToGlobal(QPoint(0, chip->height())));
}

void DQTokenField::startDrag(QAbstractButton* chip)
{
    const qsizetype index = m_chips.indexOf(chip);
    if (index < 0)
        return;
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(TokenMimeType), m_tokens.at(index).toUtf8());
    // For drop targets that take only plain text.
    mime->setText(m_tokens.at(index));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(chip->grab());
    // A copy, so the palette keeps its token. Returns when the drag has ended.
    drag->exec(Qt::CopyAction);
}

void DQTokenField::editorEdited(const QString& text)
{
    if (!m_editing) {
        m_editing = true;
        emit textDidBeginEditing();
    }
    if (text.contains(kSeparator)) {
        QStringList parts = text.split(kSeparator);
        // "a,b,c" leaves c in the editor and makes a and b tokens. setText() does not emit
        // textEdited, so this method is not entered again.
        m_editor->setText(parts.takeLast());
        // Unlike in setText(), empty pieces are dropped: a lone "," adds no token.
        parts.removeAll(QString());
        for (const QString& part : std::as_const(parts))
            m_tokens.insert(m_caret++, part);
        rebuildChips();
    }
    announceUserChange();
}

void DQTokenField::commitEditor()
{
    const QString text = m_editor->text();
    if (text.isEmpty())
        return;
    // Emptied before the token goes in, or tokens() would count the text twice.
    m_editor->clear();
    // The pattern's text stays the same; only its drawing changes.
    m_tokens.insert(m_caret++, text);
    rebuildChips();
}
