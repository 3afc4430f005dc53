/*
 * Shows a status text and fades queued messages over it, using two labels stacked in the same
 * rectangle. pushNotification() starts the cycle when it is idle: presentNotification() fades the
 * first message in, the end of that fade removes it from m_aryTips and starts the timer, and the
 * timer calls presentNotification() again. With the queue empty, that call fades back to the
 * status text. m_isPresentingAnimation stays true until then, so a message pushed meanwhile just
 * waits its turn. Lyric mode is separate and only changes the text and style of the lower label.
 */
#include "app/controls/DQStatusTipsLabel.h"

#include "platform/core/Dispatch.h"

#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QTimer>

namespace {

const QColor kLyricColor = QColor::fromRgbF(0.118f, 0.663f, 0.337f);

QLabel* makeLine(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(false);
    // A child widget has no opacity of its own, so each label gets an effect that fade() can
    // animate.
    auto* effect = new QGraphicsOpacityEffect(label);
    effect->setOpacity(1);
    label->setGraphicsEffect(effect);
    return label;
}

QGraphicsOpacityEffect* opacityOf(QLabel* label)
{
    // The cast holds because both labels come from makeLine(), which installs this type of effect.
    return static_cast<QGraphicsOpacityEffect*>(label->graphicsEffect());
}

} // namespace

DQStatusTipsLabel::DQStatusTipsLabel(QWidget* parent)
    : QWidget(parent)
{
    initControl();
}

void DQStatusTipsLabel::initControl()
{
    m_lblTips = makeLine(this);
    m_lblTips->setGeometry(rect());
    m_presentTimer = new QTimer(this);
    m_presentTimer->setSingleShot(true);
    m_presentTimer->setInterval(kShowMs);
    connect(m_presentTimer, &QTimer::timeout, this, &DQStatusTipsLabel::presentNotification);
    // Needs m_lblTips to exist. The mode is already false, so this only applies the normal font
    // and colour.
    setLyricMode(false);
}

void DQStatusTipsLabel::setStringValue(const QString& value)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    if (!m_lyricMode)
        m_lblTips->setText(value);
}

void DQStatusTipsLabel::setLyricStringValue(const QString& value)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    if (m_lyricMode)
        m_lblTips->setText(value);
}

void DQStatusTipsLabel::setLyricMode(bool lyricMode)
{
    const bool old = m_lyricMode;
    m_lyricMode = lyricMode;
    QFont font = this->font();
    QPalette palette = m_lblTips->palette();
    if (lyricMode) {
        // Only a real change of mode stores the text; repeating the current mode must not clear
        // the label. With "Ready" shown, entering lyric mode keeps "Ready" in m_lastStringValue,
        // and leaving it puts "Ready" back.
        if (!old) {
            m_lastStringValue = m_lblTips->text();
            m_lblTips->clear();
        }
        if (!m_lastLyricStringValue.isEmpty())
            m_lblTips->setText(m_lastLyricStringValue);
        palette.setColor(QPalette::WindowText, kLyricColor);
        font.setPointSize(15);
        font.setBold(true);
        // The stored text is used up once shown, since the label now holds it.
        m_lastLyricStringValue.clear();
    } else {
        if (old) {
            m_lastLyricStringValue = m_lblTips->text();
            m_lblTips->clear();
        }
        if (!m_lastStringValue.isEmpty())
            m_lblTips->setText(m_lastStringValue);
        // Takes the colour from this widget, as the label's own palette may still hold the lyric
        // green.
        palette.setColor(QPalette::WindowText, this->palette().color(QPalette::WindowText));
        font.setPointSize(14);
        font.setBold(false);
        m_lastStringValue.clear();
    }
    m_lblTips->setPalette(palette);
    m_lblTips->setFont(font);
}

void DQStatusTipsLabel::pushNotification(const QString& message)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    if (message.isEmpty())
        return;
    m_aryTips.append(message);
    if (!m_isPresentingAnimation)
        presentNotification();
}

void DQStatusTipsLabel::presentNotification()
{
    if (!m_lblNotification) {
        m_lblNotification = makeLine(this);
        QPalette palette = m_lblNotification->palette();
        palette.setColor(QPalette::WindowText, palette.color(QPalette::Link));
        m_lblNotification->setPalette(palette);
        // A child added to a parent that is already visible stays hidden until shown.
        m_lblNotification->show();
    }
    m_lblNotification->setGeometry(rect());
    if (!m_aryTips.isEmpty()) {
        m_lblNotification->setText(m_aryTips.first());
        fitNotification();
        // After an earlier message the label is still opaque, so it is reset for the new text to
        // fade in.
        opacityOf(m_lblNotification)->setOpacity(0);
        m_isPresentingAnimation = true;
        fade(0, 1, kFadeInMs, true);
    } else {
        m_isPresentingAnimation = false;
        fade(1, 0, kFadeBackMs, false);
    }
}

void DQStatusTipsLabel::fade(double tipsOpacity, double notificationOpacity, int durationMs, bool presenting)
{
    // A new fade replaces the one running.
    if (m_fade)
        m_fade->stop();
    // Deleting is harmless when no fade exists. stop() does not emit finished, so an interrupted
    // fade removes nothing from the queue.
    delete m_fade;
    auto* group = new QParallelAnimationGroup(this);
    const std::pair<QLabel*, double> targets[] = {{m_lblTips, tipsOpacity}, {m_lblNotification, notificationOpacity}};
    for (const auto& [label, opacity] : targets) {
        auto* animation = new QPropertyAnimation(opacityOf(label), "opacity", group);
        animation->setDuration(durationMs);
        // With no start value set, each animation begins at the current opacity. A message that
        // interrupts the fade back therefore takes the status text down from wherever it stands.
        animation->setEndValue(opacity);
        group->addAnimation(animation);
    }
    if (presenting) {
        connect(group, &QAbstractAnimation::finished, this, [this] {
            // The message leaves the queue only now, once it is fully visible.
            if (!m_aryTips.isEmpty())
                m_aryTips.removeFirst();
            // Going through the timer also means the next fade() does not delete this group inside
            // its own finished signal.
            m_presentTimer->start();
        });
    }
    m_fade = group;
    group->start();
}

void DQStatusTipsLabel::fitNotification()
{
    const QString text = m_lblNotification->text();
    QFont font = this->font();
    font.setPointSize(kNotificationPointSize);
    // Measured at the full 14 points: a message that fits on one line keeps that size and is not
    // wrapped.
    const bool wraps = QFontMetrics(font).horizontalAdvance(text) > width();
    const auto fits = [&] {
        return QFontMetrics(font).boundingRect(rect(), Qt::AlignCenter | Qt::TextWordWrap, text).height() <= height();
    };
    // Shrinks a wrapped message point by point until its height fits. If 14 and 13 are too tall
    // and 12 fits, 12 is used; at 8 it stops, fitting or not.
    while (wraps && font.pointSize() > kSmallestPointSize && !fits())
        font.setPointSize(font.pointSize() - 1);
    m_lblNotification->setWordWrap(wraps);
    m_lblNotification->setFont(font);
}

void DQStatusTipsLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_lblTips->setGeometry(rect());
    if (m_lblNotification) {
        m_lblNotification->setGeometry(rect());
        // A new width can change both the wrapping and the size that fits.
        fitNotification();
    }
}
