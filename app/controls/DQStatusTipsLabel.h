#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAbstractAnimation;
class QLabel;
class QTimer;

// The main window's status line: the status text, transient messages that cross-fade over it
// one after another (0.4 s in, 4 s shown, 1 s back to the status text after the last; one
// wider than the line on two, in type small enough for both), and a lyric-line mode in bold
// green. Main thread only.
class DQStatusTipsLabel : public QWidget {
    Q_OBJECT
public:
    explicit DQStatusTipsLabel(QWidget* parent = nullptr);

    // Ignored in lyric mode.
    void setStringValue(const QString& value);
    // Shown only in lyric mode.
    void setLyricStringValue(const QString& value);
    // A switch keeps the text of the mode left and brings back the last text of the mode entered.
    void setLyricMode(bool lyricMode);
    bool lyricMode() const { return m_lyricMode; }
    // Queues a transient message; the empty string is ignored.
    void pushNotification(const QString& message);
    void presentNotification();

    QLabel* lblTips() const { return m_lblTips; }
    QLabel* lblNotification() const { return m_lblNotification; }
    const QStringList& aryTips() const { return m_aryTips; }
    bool isPresentingAnimation() const { return m_isPresentingAnimation; }
    const QString& lastStringValue() const { return m_lastStringValue; }
    const QString& lastLyricStringValue() const { return m_lastLyricStringValue; }

    static constexpr int kFadeInMs = 400;
    static constexpr int kShowMs = 4000;
    static constexpr int kFadeBackMs = 1000;
    static constexpr int kNotificationPointSize = 14;
    static constexpr int kSmallestPointSize = 8;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void initControl();
    void fade(double tipsOpacity, double notificationOpacity, int durationMs, bool presenting);
    // Lays the message out so that it is read whole in the line.
    void fitNotification();

    QLabel* m_lblTips = nullptr;
    QLabel* m_lblNotification = nullptr;
    QStringList m_aryTips;
    bool m_isPresentingAnimation = false;
    bool m_lyricMode = false;
    QString m_lastStringValue;
    QString m_lastLyricStringValue;
    QTimer* m_presentTimer = nullptr;
    QPointer<QAbstractAnimation> m_fade;
};
