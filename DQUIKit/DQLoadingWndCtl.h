#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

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

    QDialog* window();
    QLabel* lblPrgTip();
    QLabel* lblSaveProgress();
    QProgressBar* prgSaving();
    QPushButton* cancelButton();
    double progressValue() const { return m_progress; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadWindow();
    void setProgressValue(double value);

    QPointer<QDialog> m_window;
    QLabel* m_lblPrgTip = nullptr;
    QLabel* m_lblSaveProgress = nullptr;
    QProgressBar* m_prgSaving = nullptr;
    QPushButton* m_cancel = nullptr;
    double m_progress = 0;
};
