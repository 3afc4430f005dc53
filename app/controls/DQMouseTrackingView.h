#pragma once

#include <QWidget>

class QEnterEvent;

// Told when the mouse enters or leaves a tracking view; both are optional.
class DQMouseTrackingViewDelegate {
public:
    virtual ~DQMouseTrackingViewDelegate() = default;
    virtual void mouseEntered(QEnterEvent* event) { Q_UNUSED(event); }
    virtual void mouseExited(QEvent* event) { Q_UNUSED(event); }
};

// A view that reports the mouse entering and leaving its visible area to its delegate.
class DQMouseTrackingView : public QWidget {
    Q_OBJECT
public:
    explicit DQMouseTrackingView(QWidget* parent = nullptr);

    DQMouseTrackingViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(DQMouseTrackingViewDelegate* delegate) { m_delegate = delegate; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    DQMouseTrackingViewDelegate* m_delegate = nullptr;
};
