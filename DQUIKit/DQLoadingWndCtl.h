#pragma once

#include <QDialog>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QString>

// Posted by a progress sheet's Cancel button; object null, no user info.
extern const QString DQLoadingPrgWndCanceledNotification;

// The progress sheet shown over a window while a long job runs. It never stops the job
// itself: Cancel only posts the notification, and the job's owner ends the sheet.
class DQLoadingWndCtl : public QObject {
    Q_OBJECT
public:
    explicit DQLoadingWndCtl(QObject* parent = nullptr);
    ~DQLoadingWndCtl() override;

    void startLoading(const QString& title, QWidget* parent);
    // Fractions outside 0..1 are kept as given; the bar shows them clamped.
    void updateProgress(double fraction, const QString& detail);
    void endLoading();
    void cancelDown();

    QDialog* window() const { return m_window; }
    QLabel* lblPrgTip() const { return m_lblPrgTip; }
    QLabel* lblSaveProgress() const { return m_lblSaveProgress; }
    QProgressBar* prgSaving() const { return m_prgSaving; }
    QPushButton* cancelButton() const { return m_cancel; }
    double progressValue() const { return m_progress; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadWindow();
    void ensureWindow();
    void setProgressValue(double value);
    void hideWhenShown();
    void hidePending();

    QPointer<QDialog> m_window;
    // Guarded: a parent window that is closed for good takes its sheet with it.
    QPointer<QLabel> m_lblPrgTip;
    QPointer<QLabel> m_lblSaveProgress;
    QPointer<QProgressBar> m_prgSaving;
    QPointer<QPushButton> m_cancel;
    double m_progress = 0;
    // The job ended before the window system had shown the sheet: it goes once it has.
    bool m_hidePending = false;
};
