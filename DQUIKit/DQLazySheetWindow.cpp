#include "DQUIKit/DQLazySheetWindow.h"

#include <QPushButton>

#include <utility>

DQLazySheetWindow::DQLazySheetWindow(QWidget* parentWindow, const QString& name, Loader load)
    : m_parentWindow(parentWindow), m_name(name), m_load(std::move(load))
{
}

DQLazySheetWindow::~DQLazySheetWindow()
{
    delete m_window;
}

QDialog* DQLazySheetWindow::window()
{
    if (m_window)
        return m_window;
    m_window = new QDialog(m_parentWindow);
    m_window->setObjectName(m_name);
    m_window->setWindowModality(Qt::WindowModal);
    QPushButton* defaultButton = m_load(m_window);
    // Only a button already inside the dialog becomes the one its Return falls back to; made
    // default in a part not yet placed in it, another button that takes the focus keeps Return
    // after it leaves.
    Q_ASSERT(defaultButton && defaultButton->window() == m_window);
    defaultButton->setDefault(true);
    return m_window;
}
