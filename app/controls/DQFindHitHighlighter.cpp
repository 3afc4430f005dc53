/*
 * Selects a find hit in a control and plays a short zoom over it. A notification reaches
 * frSelectionDidChange(), which clears the old overlay and, if the hit belongs to this control,
 * calls highlight() after a delay. That checks the hit's range against the present text and uses
 * the derived class to select and locate it. One label and one animation are reused between hits.
 */
#include "app/controls/DQFindHitHighlighter.h"

#include "app/core/DQAppNotifications.h"

#include "platform/core/Dispatch.h"

#include <QEasingCurve>
#include <QLabel>
#include <QVariantAnimation>
#include <QWidget>

namespace {

constexpr double kHighlightDelay = 0.1;
constexpr int kZoomMs = 300;

} // namespace

DQFindHitHighlighter::DQFindHitHighlighter(QWidget* control)
    : m_control(control)
    , m_observer(DQFindReplaceSelectionChangeNotification, nullptr,
                 [this](const platform::Notification& note) { frSelectionDidChange(note); })
{
}

DQFindHitHighlighter::~DQFindHitHighlighter()
{
    // After removal the overlay has no parent, so nothing else would delete it. If a parent has
    // already done so, the pointer is null and this does nothing.
    delete m_animateView;
}

QLabel* DQFindHitHighlighter::animateView()
{
    if (!m_animateView) {
        auto* view = new QLabel;
        view->setFont(m_control->font());
        view->setContentsMargins(0, 0, 0, 0);
        view->setMargin(0);
        view->setAutoFillBackground(true);
        QPalette palette = view->palette();
        palette.setColor(QPalette::Window, QColor::fromRgbF(1, 1, 0));
        palette.setColor(QPalette::WindowText, QColor::fromRgbF(0, 0, 0));
        view->setPalette(palette);
        // Clicks pass through to the control underneath.
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_animateView = view;
    }
    return m_animateView;
}

void DQFindHitHighlighter::setAnimateView(QLabel* view)
{
    // The highlighter owns the overlay it holds, so the old one goes, unless the same one is set
    // again.
    if (m_animateView != view)
        delete m_animateView;
    m_animateView = view;
}

void DQFindHitHighlighter::tryToRemoveAnimationView()
{
    if (!m_animateView || !m_animateView->parentWidget())
        return;
    if (m_animation)
        m_animation->stop();
    m_animateView->hide();
    // Detached but kept, ready for the next hit. Having no parent is what marks it as not shown.
    m_animateView->setParent(nullptr);
}

void DQFindHitHighlighter::frSelectionDidChange(const platform::Notification& note)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    // Comes before the checks below, so a hit in another control, or no hit, also clears this
    // one's overlay.
    tryToRemoveAnimationView();
    const DQFRResultItemPtr item = note.objectAs<DQFRResultItem>();
    if (!item)
        return;
    const QString identifier = m_control->objectName();
    // An unnamed control takes no hits, even one whose key is empty too.
    if (identifier.isEmpty() || item->key() != identifier)
        return;
    QPointer<QWidget> control = m_control;
    platform::Dispatch::after(kHighlightDelay, [this, control, item] {
        if (control)
            highlight(item);
    });
}

void DQFindHitHighlighter::highlight(const DQFRResultItemPtr& item)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    const DQRange range = item->resultFoundRange();
    if (range.location == DQNotFound)
        return;
    // The text may have changed since the hit was found.
    const qint64 textLength = hitText().size();
    // Subtracting avoids the overflow that location + length could cause. With 5 characters,
    // location 3 and length 3 fail, as 3 exceeds 5 - 3 = 2; location 5 with length 0 passes.
    if (range.location < 0 || range.length < 0 || range.location > textLength
        || range.length > textLength - range.location)
        return;
    selectHit(range.location, range.length);
    const QList<QRect> rects = hitRects(range.location, range.length);
    for (const QRect& rect : rects)
        showOverlay(rect, item->resultFoundValue());
}

void DQFindHitHighlighter::showOverlay(const QRect& rect, const QString& text)
{
    QLabel* view = animateView();
    QWidget* parent = hitOverlayParent();
    // setParent() hides a widget, so it is called only when the parent differs, and show() follows
    // below.
    if (view->parentWidget() != parent)
        view->setParent(parent);
    view->setText(text);
    view->setGeometry(rect);
    view->show();
    view->raise();

    // The animation is a child of the label and is deleted with it; the guarded pointer then turns
    // null and a new one is made.
    if (m_animation)
        m_animation->stop();
    else
        m_animation = new QVariantAnimation(view);
    // Scaled about the centre, as the overlay grows and settles.
    const QRect base = rect;
    m_animation->setDuration(kZoomMs);
    // A hit 100 by 20 starts at 90 by 18, reaches 120 by 24 after 150 ms and settles at 100 by 20
    // after 300 ms.
    m_animation->setStartValue(0.9);
    m_animation->setKeyValueAt(0.5, 1.2);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    // The earlier handler holds the previous hit's rectangle; left connected, it would keep moving
    // the label back there.
    QObject::disconnect(m_animation, &QVariantAnimation::valueChanged, nullptr, nullptr);
    QObject::connect(m_animation, &QVariantAnimation::valueChanged, view, [view, base](const QVariant& value) {
        const double scale = value.toDouble();
        QSizeF size(base.width() * scale, base.height() * scale);
        QRectF scaled(QPointF(), size);
        scaled.moveCenter(QRectF(base).center());
        view->setGeometry(scaled.toAlignedRect());
    });
    m_animation->start();
}
