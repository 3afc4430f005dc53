/*
 * Paints a flat panel with thin lines at its edges and tells a delegate when the panel is resized
 * or moved. The setters store a value and schedule a repaint; paintEvent() reads what is stored.
 */
#include "app/controls/QLStyledView.h"

#include <QMouseEvent>
#include <QPainter>

QLStyledView::QLStyledView(QWidget* parent)
    : QWidget(parent)
{
}

void QLStyledView::setBackGroundColor(const std::optional<QColor>& color)
{
    m_backGroundColor = color;
    update();
}

void QLStyledView::setBorderType(qint32 type)
{
    m_borderType = type;
    update();
}

void QLStyledView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_backGroundColor.value_or(QColor::fromRgbF(0, 0, 0, 0.09f)));
    painter.setPen(QPen(Qt::black, 0.5));
    const double w = width();
    const double h = height();
    // The widget's y grows downwards: its top edge is y = 0; the bottom line keeps inside.
    const bool top = m_borderType != 0 && m_borderType != 2;
    const bool bottom = m_borderType != 0 && m_borderType != 1;
    if (top)
        painter.drawLine(QLineF(0, 0, w, 0));
    if (bottom)
        painter.drawLine(QLineF(0, h - 0.5, w, h - 0.5));
}

void QLStyledView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The view does not own the delegate: it has to outlive the view or be reset to null first.
    if (m_layoutDelegate)
        m_layoutDelegate->styledViewDidLayoutSubViews(this);
}

void QLStyledView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (m_layoutDelegate)
        m_layoutDelegate->styledViewDidLayoutSubViews(this);
}

void QLStyledView::mousePressEvent(QMouseEvent* event)
{
    // An ignored press would go on to the parent widget.
    event->accept();
}
