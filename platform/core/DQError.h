#pragma once

#include <QString>

// The error a failing call hands back through its out-parameter.
struct DQError {
    QString domain;
    qint64 code = 0;
    QString description;
};

// Fills an optional out-parameter; callers may pass null when they do not care why.
inline void DQSetError(DQError* error, const QString& domain, qint64 code, const QString& description)
{
    if (error)
        *error = DQError{domain, code, description};
}
