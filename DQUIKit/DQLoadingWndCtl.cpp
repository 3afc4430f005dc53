/*
 * Runs a progress sheet with a title, a bar, a detail line and a Cancel button. startLoading()
 * opens it over the host window, updateProgress() moves the bar, and endLoading() resets the sheet
 * and hides it, at once or after a short wait. The dialog is a child of its host window and can be
 * destroyed with it, so these three call ensureWindow() first, which builds a new one when needed.
 */
#include "DQUIKit/DQLoadingWndCtl.h"

#include "platform/core/DQLocalizedString.h"
#include "platform/core/NotificationCenter.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

const QString DQLoadingPrgWndCanceledNotification = QStringLiteral("DQLoadingPrgWndCanceledNotification");

namespace {
// The bar is integer-valued; the fraction is shown in thousandths.
constexpr int kBarSteps = 1000;
// How long an ended job's sheet waits for the window system to show it.
constexpr int kShowWaitMs = 300;
}

DQLoadingWndCtl::DQLoadingWndCtl(QObject* parent)
    : QObject(parent)
{
    loadWindow();
}

DQLoadingWndCtl::~DQLoadingWndCtl()
{
    // The pointer is null when a host window has already destroyed the dialog, and the delete then
    // does nothing.
    delete m_window;
}

void DQLoadingWndCtl::loadWindow()
{
    m_window = new QDialog(nullptr, Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_window->setObjectName(QStringLiteral("DQLoadingWndCtl"));
    m_window->setFixedSize(420, 120);
    // The filter sees the dialog's events before QDialog does, which lets eventFilter() keep
    // Escape and close from hiding it.
    m_window->installEventFilter(this);

    m_lblPrgTip = new QLabel(m_window);
    m_lblPrgTip->setObjectName(QStringLiteral("lblPrgTip"));
    QFont titleFont = m_lblPrgTip->font();
    titleFont.setBold(true);
    m_lblPrgTip->setFont(titleFont);

    m_prgSaving = new QProgressBar(m_window);
    m_prgSaving->setObjectName(QStringLiteral("prgSaving"));
    m_prgSaving->setTextVisible(false);

    m_lblSaveProgress = new QLabel(m_window);
    m_lblSaveProgress->setObjectName(QStringLiteral("lblSaveProgress"));
    m_lblSaveProgress->setTextFormat(Qt::PlainText);
    // An explicit minimum overrides the label's own, so a long detail line is cut instead of
    // claiming more than the fixed width of the dialog.
    m_lblSaveProgress->setMinimumWidth(1);

    m_cancel = new QPushButton(DQLocalizedString(QStringLiteral("Cancel")), m_window);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    // Buttons in a dialog are auto-default unless told otherwise, and Return could then press
    // Cancel.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &DQLoadingWndCtl::cancelDown);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_lblSaveProgress, 1);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(m_window);
    layout->addWidget(m_lblPrgTip);
    layout->addWidget(m_prgSaving);
    layout->addLayout(buttons);
}

void DQLoadingWndCtl::ensureWindow()
{
    if (!m_window)
        loadWindow();
}

void DQLoadingWndCtl::startLoading(const QString& title, QWidget* parent)
{
    ensureWindow();
    QWidget* host = parent ? parent->window() : nullptr;
    // setParent() hides the widget and resets its window flags, so it is called only for a
    // different host and is given the current flags again.
    if (m_window->parentWidget() != host)
        m_window->setParent(host, m_window->windowFlags());
    m_window->setWindowModality(host ? Qt::WindowModal : Qt::ApplicationModal);
    // Calls off a hide still waiting from the job before, which would otherwise close the sheet of
    // this one.
    m_hidePending = false;
    m_window->open();
    m_lblPrgTip->setText(title);
    m_prgSaving->setRange(0, kBarSteps);
    setProgressValue(0);
}

void DQLoadingWndCtl::updateProgress(double fraction, const QString& detail)
{
    ensureWindow();
    m_lblSaveProgress->setText(detail);
    setProgressValue(fraction);
}

void DQLoadingWndCtl::endLoading()
{
    ensureWindow();
    m_lblSaveProgress->setText(QString());
    setProgressValue(0);
    hideWhenShown();
}

void DQLoadingWndCtl::hideWhenShown()
{
    // A sheet hidden before the window manager has mapped and focused it can take the keyboard
    // focus with it: no key would reach the window under it afterwards.
    if (m_window->isVisible() && !m_window->isActiveWindow()) {
        // The wait ends with the window's activation or with the timer, whichever comes first;
        // hidePending() clears the flag, so the other one finds nothing to do. With the dialog as
        // its context, the timer's call is dropped if the dialog is destroyed.
        m_hidePending = true;
        QTimer::singleShot(kShowWaitMs, m_window, [this] { hidePending(); });
        return;
    }
    m_hidePending = false;
    m_window->hide();
}

void DQLoadingWndCtl::hidePending()
{
    if (!m_hidePending)
        return;
    m_hidePending = false;
    m_window->hide();
}

void DQLoadingWndCtl::cancelDown()
{
    platform::NotificationCenter::defaultCenter().post(DQLoadingPrgWndCanceledNotification);
}

void DQLoadingWndCtl::setProgressValue(double value)
{
    m_progress = value;
    // Infinite and NaN values show as 0, since clamp() would let NaN through and rounding it to an
    // integer has no defined result. 0.3456 gives 345.6 and so step 346; 1.7 is clamped to 1 and
    // gives 1000.
    const double shown = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    m_prgSaving->setValue(int(std::lround(shown * kBarSteps)));
}

bool DQLoadingWndCtl::eventFilter(QObject* watched, QEvent* event)
{
    // Escape and the window's close box would hide the sheet behind the job's back;
    // they count as Cancel instead, and the owner still decides when it goes away.
    if (watched == m_window) {
        // Hiding waits for the next turn of the event loop, so that the dialog finishes handling
        // its activation first.
        if (event->type() == QEvent::WindowActivate && m_hidePending)
            QTimer::singleShot(0, m_window, [this] { hidePending(); });
        if (event->type() == QEvent::Close) {
            // Ignoring the event refuses the close, and returning true keeps it from reaching
            // QDialog.
            event->ignore();
            cancelDown();
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            cancelDown();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
