/*
 * Passes mouse enter and leave events to an optional delegate once the base class has handled
 * them; the delegate is not owned and must be reset before it is destroyed.
 */
#include "app/controls/DQMouseTrackingView.h"

#include <QEnterEvent>

DQMouseTrackingView::DQMouseTrackingView(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
}

void DQMouseTrackingView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (m_delegate)
        m_delegate->mouseEntered(event);
}

void DQMouseTrackingView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (m_delegate)
        m_delegate->mouseExited(event);
}
