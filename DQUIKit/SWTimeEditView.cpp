/*
 * Edits a duration in three line edits whose values are added up to seconds. One event filter on
 * the fields drives an edit: focus coming in stores the value, and focus going out or Return asks
 * the delegate whether the new one is valid. A valid value is reported if the user typed; a
 * refused one is replaced by the stored value and the field takes the focus back. m_refocusing
 * marks that return, so that the focus changes around it are not checked again.
 */
#include "DQUIKit/SWTimeEditView.h"

#include "DQBaseCore/Classes/GlobalFun.h"
#include "DQUIKit/DQPrompter.h"
#include "DQUIKit/DQYUpGeometry.h"
#include "DQUIKit/SWTimeEditViewDelegate.h"
#include "platform/core/DQLocalizedString.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

namespace {

constexpr double kMargin = 10;
constexpr double kFieldInset = 2;
constexpr double kColonGap = 3;
constexpr double kColonBaseline = 4;
constexpr double kFieldPointSize = 10;

// The number a field's text starts with, in the unit the prefix gives it.
double fieldValue(const QLineEdit* field, const QString& unitPrefix)
{
    // The prefix shifts the number to its place: 75 with "0:" reads as "0:75", 75 minutes. Text
    // after a colon in the field is dropped.
    return GlobalFun::getSecondsByTimeString(unitPrefix + field->text().section(QLatin1Char(':'), 0, 0));
}

} // namespace

SWTimeEditView::SWTimeEditView(QWidget* parent)
    : QWidget(parent)
{
    m_lblHour = makeField();
    m_lblHour->setObjectName(QStringLiteral("_lblHour"));
    m_lblMinite = makeField();
    m_lblMinite->setObjectName(QStringLiteral("_lblMinite"));
    m_lblSecond = makeField();
    m_lblSecond->setObjectName(QStringLiteral("_lblSecond"));
}

SWTimeEditView::~SWTimeEditView()
{
    // The fields lose the focus while they are destroyed; that is no end of an edit.
    for (QLineEdit* field : fields())
        field->removeEventFilter(this);
}

QLineEdit* SWTimeEditView::makeField()
{
    auto* field = new QLineEdit(this);
    QFont font = field->font();
    font.setPointSizeF(kFieldPointSize);
    field->setFont(font);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    field->setAlignment(Qt::AlignCenter);
    field->installEventFilter(this);
    // textEdited fires for typing but not for setText, so flushWithSeconds is not taken for a
    // user's change.
    connect(field, &QLineEdit::textEdited, this, [this] { m_bTextChanged = true; });
    return field;
}

void SWTimeEditView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Four margins surround three fields: a width of 340 gives fields of 100 at x 10, 120 and 230.
    const double w = (width() - 4 * kMargin) / 3;
    const double h = height() - 2 * kFieldInset;
    double x = kMargin;
    for (QLineEdit* field : fields()) {
        field->setGeometry(DQYUpGeometry::toQt(QRectF(x, kFieldInset, w, h), height()).toRect());
        x += w + kMargin;
    }
}

void SWTimeEditView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QString colon = QStringLiteral(":");
    const QFontMetricsF metrics(font());
    for (const QLineEdit* field : {m_lblHour, m_lblMinite}) {
        const QPointF yUp(field->x() + field->width() + kColonGap, kColonBaseline);
        const QPointF bottomLeft = DQYUpGeometry::toQt(yUp, height());
        // drawText wants the baseline, so the descent lifts it to leave the bottom of the text at
        // the given height.
        painter.drawText(bottomLeft - QPointF(0, metrics.descent()), colon);
    }
}

void SWTimeEditView::flushWithSeconds(double seconds)
{
    qint32 hour = 0;
    qint32 minite = 0;
    qint32 second = 0;
    GlobalFun::getHour(hour, minite, second, seconds);
    m_lblHour->setText(QString::asprintf("%02d", hour));
    m_lblMinite->setText(QString::asprintf("%02d", minite));
    m_lblSecond->setText(QString::asprintf("%02d", second));
    m_bTextChanged = false;
}

double SWTimeEditView::secondsValue() const
{
    return fieldValue(m_lblHour, QString()) + fieldValue(m_lblMinite, QStringLiteral("0:"))
        + fieldValue(m_lblSecond, QStringLiteral("0:0:"));
}

void SWTimeEditView::setEditable(bool editable)
{
    for (QLineEdit* field : fields()) {
        field->setFrame(editable);
        field->setReadOnly(!editable);
    }
}

void SWTimeEditView::beginEditing()
{
    m_bTextChanged = false;
    m_lastEnterValue = secondsValue();
}

bool SWTimeEditView::shouldEndEditing(QLineEdit* field)
{
    // Without a delegate any value is accepted.
    if (!m_delegate || m_delegate->swTimeEditViewIsValid(this, secondsValue()))
        return true;
    DQPrompter::current().runWarning(DQLocalizedString(QStringLiteral("WrongTimeInput")), QString(),
                                     {DQLocalizedString(QStringLiteral("OK"))});
    flushWithSeconds(m_lastEnterValue);
    m_refocusing = field;
    // Waits for the event loop because the focus change that led here may still be under way. The
    // field's FocusIn then starts a new edit while m_refocusing still mutes the field that loses
    // the focus.
    QTimer::singleShot(0, this, [this, field] {
        field->setFocus(Qt::OtherFocusReason);
        m_refocusing = nullptr;
    });
    return false;
}

void SWTimeEditView::endEditing()
{
    // Typing counts as a change even when the sum ends up the same.
    if (m_bTextChanged && m_delegate)
        m_delegate->swTimeEditViewDidChangeValue(this, secondsValue());
    m_bTextChanged = false;
}

bool SWTimeEditView::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (!field || !fields().contains(field) || field->isReadOnly())
        return QWidget::eventFilter(watched, event);
    if (m_refocusing && field != m_refocusing)
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::FocusIn:
        beginEditing();
        break;
    case QEvent::FocusOut:
        // A field already waiting for its focus back is not checked a second time.
        if (m_refocusing != field && shouldEndEditing(field))
            endEditing();
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Return ends this edit; the field keeps the focus and a new edit begins.
            if (shouldEndEditing(field)) {
                endEditing();
                beginEditing();
            }
            // Swallowing the key keeps it from the line edit, and so from a dialog's default
            // button.
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
