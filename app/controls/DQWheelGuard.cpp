#include "app/controls/DQWheelGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include <utility>

DQWheelGuard* DQWheelGuard::shared()
{
    static QPointer<DQWheelGuard> guard;
    if (!guard)
        guard = new DQWheelGuard(QCoreApplication::instance());
    return guard;
}

void DQWheelGuard::guardValueControls(QWidget* root)
{
    if (!root)
        return;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets << root;
    QList<QWidget*> controls;
    for (QWidget* widget : std::as_const(widgets)) {
        // A scroll bar is what the wheel is for.
        const bool slider = qobject_cast<QAbstractSlider*>(widget) && !qobject_cast<QScrollBar*>(widget);
        if (qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) || slider)
            controls.append(widget);
    }
    DQWheelGuard* guard = shared();
    for (QWidget* control : controls) {
        control->setFocusPolicy(Qt::StrongFocus);
        // Installing again moves the filter to the front: it is never there twice.
        control->installEventFilter(guard);
    }
}

bool DQWheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        const auto* control = qobject_cast<QWidget*>(watched);
        if (control && !control->hasFocus()) {
            // Ignored, the wheel goes on to the parents, up to the scroll area.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
