#include "online/DQAutoTagLoadingWndCtl.h"

#include "platform/core/DQLocalizedString.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

DQAutoTagLoadingWndCtl::DQAutoTagLoadingWndCtl(QObject* parent) : QObject(parent) {}

DQAutoTagLoadingWndCtl::~DQAutoTagLoadingWndCtl()
{
    delete m_window;
}

QDialog* DQAutoTagLoadingWndCtl::window(QWidget* parent)
{
    if (!m_window) {
        m_window = new QDialog(parent);
        m_window->setObjectName(QStringLiteral("DQAutoTagLoadingWndCtl"));
        m_window->setWindowModality(Qt::WindowModal);
        m_window->setMinimumWidth(420);
        auto* layout = new QVBoxLayout(m_window);
        m_titleLabel = new QLabel;
        m_subTitleLabel = new QLabel;
        m_progressIndicator = new QProgressBar;
        m_progressIndicator->setRange(0, 1000);
        m_progressIndicator->setTextVisible(false);
        auto* cancel = new QPushButton(DQLocalizedString(QStringLiteral("Cancel")));
        connect(cancel, &QPushButton::clicked, this, &DQAutoTagLoadingWndCtl::cancelClicked);
        // Escape means Cancel here, not a silent close that leaves the run going.
        connect(m_window, &QDialog::rejected, this, &DQAutoTagLoadingWndCtl::cancelClicked);
        layout->addWidget(m_titleLabel);
        layout->addWidget(m_subTitleLabel);
        layout->addWidget(m_progressIndicator);
        layout->addWidget(cancel, 0, Qt::AlignRight);
    }
    return m_window;
}

void DQAutoTagLoadingWndCtl::updateTitle(const QString& text)
{
    if (m_titleLabel)
        m_titleLabel->setText(text);
}

void DQAutoTagLoadingWndCtl::updateSubTitle(const QString& text)
{
    if (m_subTitleLabel)
        m_subTitleLabel->setText(text);
}

void DQAutoTagLoadingWndCtl::setProgress(double value)
{
    if (m_progressIndicator)
        m_progressIndicator->setValue(int(value * 10));
}

void DQAutoTagLoadingWndCtl::cancelClicked()
{
    if (m_window && m_window->isVisible()) {
        const QSignalBlocker blocker(m_window);
        m_window->hide();
    }
    if (m_delegate)
        m_delegate->loadingWndCancelClicked();
}
