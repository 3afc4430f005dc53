#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects the console lines written while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    bool contains(const QString& text) const;

private:
    QtMessageHandler m_previous;
};
