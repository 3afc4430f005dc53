#include "library/DQSummaryWndCtl.h"

#include "library/DQSummaryViewController.h"
#include "platform/core/DQLocalizedString.h"

#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>

DQSummaryWndCtl::DQSummaryWndCtl(QObject* parent)
    : QObject(parent)
    , m_summaryViewCtl(new DQSummaryViewController(this))
{
}

DQSummaryWndCtl::~DQSummaryWndCtl()
{
    delete m_window;
}

QWidget* DQSummaryWndCtl::window()
{
    if (!m_window) {
        m_window = new QWidget(nullptr, Qt::Window);
        m_window->setObjectName(QStringLiteral("DQSummaryWndCtl"));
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
}

bool DQSummaryWndCtl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            m_dragging = true;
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
