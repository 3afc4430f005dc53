#pragma once

#include <QObject>
#include <QPointer>

class QDialog;
class QLabel;
class QProgressBar;
class QWidget;

class DQAutoTagLoadingWndCtlDelegate {
public:
    virtual ~DQAutoTagLoadingWndCtlDelegate() = default;
    virtual void loadingWndCancelClicked() {}
};

// The progress sheet of an auto-tag run: a title, a subtitle, a bar from 0 to 100 and Cancel.
class DQAutoTagLoadingWndCtl : public QObject {
    Q_OBJECT
public:
    explicit DQAutoTagLoadingWndCtl(QObject* parent = nullptr);
    ~DQAutoTagLoadingWndCtl() override;

    // The sheet over parent, built on first use.
    QDialog* window(QWidget* parent);
    void setDelegate(DQAutoTagLoadingWndCtlDelegate* delegate) { m_delegate = delegate; }

    void updateTitle(const QString& text);
    void updateSubTitle(const QString& text);
    void setProgress(double value);
    void cancelClicked();

    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* subTitleLabel() const { return m_subTitleLabel; }
    QProgressBar* progressIndicator() const { return m_progressIndicator; }

private:
    QPointer<QDialog> m_window;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_subTitleLabel = nullptr;
    QProgressBar* m_progressIndicator = nullptr;
    DQAutoTagLoadingWndCtlDelegate* m_delegate = nullptr;
};
