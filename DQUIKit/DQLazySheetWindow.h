#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class QPushButton;
class QWidget;

// A sheet's window: a window-modal dialog over the parent window, built on first use and
// deleted with its owner.
class DQLazySheetWindow {
public:
    // Lays out the dialog's contents and answers the button that becomes its default.
    using Loader = std::function<QPushButton*(QDialog* window)>;

    DQLazySheetWindow(QWidget* parentWindow, const QString& name, Loader load);
    ~DQLazySheetWindow();
    DQLazySheetWindow(const DQLazySheetWindow&) = delete;
    DQLazySheetWindow& operator=(const DQLazySheetWindow&) = delete;

    // Builds the window on the first call.
    QDialog* window();
    // Null until the window is built.
    QDialog* loadedWindow() const { return m_window; }

private:
    QWidget* m_parentWindow;
    QString m_name;
    Loader m_load;
    QPointer<QDialog> m_window;
};
