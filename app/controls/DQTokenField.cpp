#include "app/controls/DQTokenField.h"

#include "platform/core/DQLocalizedString.h"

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

const char* const DQTokenField::TokenMimeType = "application/x-orrelby-tokens";

namespace {

constexpr QChar kSeparator = QLatin1Char(',');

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
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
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
        QSize size;
        for (const QLayoutItem* item : m_items)
            size = size.expandedTo(item->minimumSize());
        const QMargins margins = contentsMargins();
        return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    }

private:
    int arrange(const QRect& rect, bool place) const
    {
        const QRect area = rect.marginsRemoved(contentsMargins());
        int x = area.x();
        int y = area.y();
        int rowHeight = 0;
        for (QLayoutItem* item : m_items) {
            const QSize hint = item->sizeHint();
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
    m_editor->setMinimumWidth(80);
    m_editor->installEventFilter(this);
    connect(m_editor, &QLineEdit::textEdited, this, &DQTokenField::editorEdited);
    connect(m_editor, &QLineEdit::returnPressed, this, [this] {
        commitEditor();
        m_editor->setFocus();
    });
    layout()->addWidget(m_editor);
}

QString DQTokenField::stringValue() const
{
    return tokens().join(kSeparator);
}

QStringList DQTokenField::tokens() const
{
    QStringList all = m_tokens;
    if (!m_editor->text().isEmpty())
        all << m_editor->text();
    return all;
}

void DQTokenField::setStringValue(const QString& pattern)
{
    m_tokens = pattern.isEmpty() ? QStringList() : pattern.split(kSeparator);
    m_editor->clear();
    m_editing = false;
    rebuildChips();
}

void DQTokenField::setStyler(Styler styler)
{
    m_styler = std::move(styler);
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        applyChipStyle(m_chips.at(i), m_tokens.at(i));
}

void DQTokenField::setEditable(bool editable)
{
    m_editable = editable;
    m_editor->setVisible(editable);
    setAcceptDrops(editable);
}

void DQTokenField::insertTokens(const QStringList& tokens, qsizetype index)
{
    if (tokens.isEmpty())
        return;
    if (index < 0 || index > m_tokens.size())
        index = m_tokens.size();
    for (qsizetype i = 0; i < tokens.size(); ++i)
        m_tokens.insert(index + i, tokens.at(i));
    rebuildChips();
    emit textDidChange();
}

void DQTokenField::removeTokenAt(qsizetype index)
{
    if (index < 0 || index >= m_tokens.size())
        return;
    m_tokens.removeAt(index);
    rebuildChips();
    emit textDidChange();
}

QMenu* DQTokenField::menuForToken(qsizetype index)
{
    if (index < 0 || index >= m_tokens.size())
        return nullptr;
    delete m_menu;
    m_menu = new QMenu(this);
    if (m_menuFiller)
        m_menuFiller(m_tokens.at(index), m_menu);
    if (m_editable) {
        if (!m_menu->isEmpty())
            m_menu->addSeparator();
        m_menu->addAction(DQLocalizedString(QStringLiteral("Remove")), this, [this, index] { removeTokenAt(index); });
    }
    return m_menu->isEmpty() ? nullptr : m_menu;
}

qsizetype DQTokenField::insertionIndexAt(const QPoint& pos) const
{
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        const QRect box = m_chips.at(i)->geometry();
        const bool sameRowOrAbove = pos.y() < box.bottom() + 1;
        if (sameRowOrAbove && (pos.y() < box.top() || pos.x() < box.center().x()))
            return i;
    }
    return m_tokens.size();
}

bool DQTokenField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Backspace && m_editor->text().isEmpty() && !m_tokens.isEmpty()) {
                removeTokenAt(m_tokens.size() - 1);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            commitEditor();
            m_editing = false;
        }
        return QFrame::eventFilter(watched, event);
    }
    auto* chip = qobject_cast<QAbstractButton*>(watched);
    if (!chip || !m_chips.contains(chip))
        return QFrame::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressed = chip;
        m_pressPos = static_cast<QMouseEvent*>(event)->position().toPoint();
    } else if (event->type() == QEvent::MouseMove && m_pressed == chip && !m_editable) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        if ((pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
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
    commitEditor();
    if (!m_editing) {
        m_editing = true;
        emit textDidBeginEditing();
    }
    insertTokens(QString::fromUtf8(data).split(kSeparator), insertionIndexAt(event->position().toPoint()));
    event->acceptProposedAction();
}

void DQTokenField::rebuildChips()
{
    auto* flow = layout();
    // Later: the chip whose click or menu changed the tokens may still be handling its event.
    for (QAbstractButton* chip : std::as_const(m_chips)) {
        flow->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();
    flow->removeWidget(m_editor);
    for (const QString& token : std::as_const(m_tokens)) {
        auto* chip = new QToolButton(this);
        chip->setText(token);
        chip->setAutoRaise(false);
        chip->installEventFilter(this);
        applyChipStyle(chip, token);
        connect(chip, &QToolButton::clicked, this, [this, chip] { chipClicked(chip); });
        flow->addWidget(chip);
        m_chips.append(chip);
    }
    flow->addWidget(m_editor);
    updateGeometry();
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
    const qsizetype index = m_chips.indexOf(chip);
    if (index < 0)
        return;
    if (!m_editable) {
        emit tokenClicked(m_tokens.at(index));
        return;
    }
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
    mime->setText(m_tokens.at(index));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(chip->grab());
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
        m_editor->setText(parts.takeLast());
        parts.removeAll(QString());
        m_tokens += parts;
        rebuildChips();
    }
    emit textDidChange();
}

void DQTokenField::commitEditor()
{
    const QString text = m_editor->text();
    if (text.isEmpty())
        return;
    m_editor->clear();
    // The pattern's text stays the same; only its drawing changes.
    m_tokens << text;
    rebuildChips();
}
