#pragma once

#include <QObject>

class QWidget;

// Keeps the mouse wheel from changing a value the user did not reach for: a guarded control
// takes the wheel only while it has the keyboard focus; otherwise the wheel goes on to what
// holds it (the panel scrolls). Neither does the wheel give it the focus. Main thread only.
class DQWheelGuard : public QObject {
    Q_OBJECT
public:
    // Guards every value control (combo box, spin box, slider other than a scroll bar) in the
    // widget's tree.
    static void guardValueControls(QWidget* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    static DQWheelGuard* shared();
};
