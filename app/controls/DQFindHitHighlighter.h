#pragma once

#include "app/core/DQFRResultItem.h"

#include "platform/core/NotificationCenter.h"

#include <QList>
#include <QPointer>
#include <QRect>

class QLabel;
class QVariantAnimation;
class QWidget;

// The find-and-replace highlight of the multiple-value controls. While the pane selects a hit
// whose key is the control's identifier (its objectName), the control selects the hit and
// shows a zooming yellow overlay with the hit's text over it. Any later selection in the pane,
// a new value, a click or the focus takes the overlay away. Main thread only.
class DQFindHitHighlighter {
public:
    explicit DQFindHitHighlighter(QWidget* control);
    virtual ~DQFindHitHighlighter();
    DQFindHitHighlighter(const DQFindHitHighlighter&) = delete;
    DQFindHitHighlighter& operator=(const DQFindHitHighlighter&) = delete;

    // The overlay, made on first use with the control's font of that moment.
    QLabel* animateView();
    void setAnimateView(QLabel* view);
    // Takes the overlay out of the control when it is shown.
    void tryToRemoveAnimationView();
    void frSelectionDidChange(const platform::Notification& note);

protected:
    // What the control shows, selects and where a range of it lies, in the coordinates of
    // hitOverlayParent(). Ranges handed here always lie inside hitText().
    virtual QString hitText() const = 0;
    virtual void selectHit(qint64 location, qint64 length) = 0;
    virtual QList<QRect> hitRects(qint64 location, qint64 length) const = 0;
    virtual QWidget* hitOverlayParent() = 0;

private:
    void highlight(const DQFRResultItemPtr& item);
    void showOverlay(const QRect& rect, const QString& text);

    QWidget* m_control;
    QPointer<QLabel> m_animateView;
    QPointer<QVariantAnimation> m_animation;
    platform::ScopedObserver m_observer;
};
