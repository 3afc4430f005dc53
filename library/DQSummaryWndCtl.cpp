/*
 * Builds the File Info window on the first call of window() and fills it with the view of the
 * summary view controller. One event filter, installed on both the window and that view, drives
 * the rest: layout requests from either lead to growToContent, and left-button events on the
 * window move it. The press stores the offset that later moves need until the release ends the
 * drag.
 */
#include "library/DQSummaryWndCtl.h"

#include "library/DQSummaryViewController.h"
#include "platform/core/DQLocalizedString.h"

#include <QMouseEvent>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>

DQSummaryWndCtl::DQSummaryWndCtl(QObject* parent)
    : QObject(parent)
    , m_summaryViewCtl(new DQSummaryViewController(this))
{
}

DQSummaryWndCtl::~DQSummaryWndCtl()
{
    // The window has no parent widget to delete it. The QPointer is null if the window was never
    // built or is already gone, and deleting null does nothing.
    delete m_window;
}

QWidget* DQSummaryWndCtl::window()
{
    if (!m_window) {
        m_window = new QWidget(nullptr, Qt::Window);
        m_window->setObjectName(QStringLiteral("DQSummaryWndCtl"));
        // Runs after m_window is set, since it works on that member.
        awakeFromNib();
    }
    return m_window;
}

void DQSummaryWndCtl::awakeFromNib()
{
    m_window->setWindowTitle(DQLocalizedString(QStringLiteral("File Info")));
    m_window->installEventFilter(this);
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_summaryViewCtl->view());
    m_summaryViewCtl->view()->installEventFilter(this);
    auto* close = new QShortcut(QKeySequence::Cancel, m_window);
    connect(close, &QShortcut::activated, m_window, &QWidget::close);
}

void DQSummaryWndCtl::growToContent()
{
    // A longer path wraps onto more lines: the window grows with it instead of cutting off its
    // foot (a window's minimum size does not follow a wrapped text's height).
    const int needed = m_window->layout()->totalHeightForWidth(m_window->width());
    if (m_window->height() < needed)
        m_window->resize(m_window->width(), needed);
}

bool DQSummaryWndCtl::eventFilter(QObject* watched, QEvent* event)
{
    // The content's own layout hears of a longer path; the window's does not.
    if (event->type() == QEvent::LayoutRequest && (watched == m_window || watched == m_summaryViewCtl->view()))
        growToContent();
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    // The cast comes before the type is known, so the pointer may be used only in the mouse cases
    // below.
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            // With the frame at (400, 200), a press at (500, 300) stores (100, 100); a move to
            // (520, 310) then puts the frame at (420, 210).
            m_dragOffset = mouse->globalPosition().toPoint() - m_window->frameGeometry().topLeft();
        }
        break;
    case QEvent::MouseMove:
        if (m_dragging)
            m_window->move(mouse->globalPosition().toPoint() - m_dragOffset);
        break;
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        break;

    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
