#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class DQSummaryViewController;
class QWidget;

// The free-standing File Info window; its content is one DQSummaryViewController. Escape
// closes it.
class DQSummaryWndCtl : public QObject {
    Q_OBJECT
public:
    explicit DQSummaryWndCtl(QObject* parent = nullptr);
    ~DQSummaryWndCtl() override;

    // The window, built on first use.
    QWidget* window();
    bool isWindowLoaded() const { return m_window != nullptr; }
    DQSummaryViewController* summaryViewCtl() const { return m_summaryViewCtl; }

protected:
    // Moves the window by dragging its background.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void awakeFromNib();
    void growToContent();

    QPointer<QWidget> m_window;
    DQSummaryViewController* m_summaryViewCtl;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
