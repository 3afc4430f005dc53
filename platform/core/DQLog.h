#pragma once

#include <QLoggingCategory>
#include <QString>

// The category of every console line the system writes. Its debug lines are quiet unless the
// environment variable ORRELBY_DEBUG is set to a value other than "0"; warnings always show.
const QLoggingCategory& DQLog();
// Whether a value of ORRELBY_DEBUG asks for the debug lines.
bool DQLogWantsDebug(const QByteArray& value);
// Writes the debug line the first time this text comes, then stays quiet about it: for lines
// that a repaint would otherwise repeat.
void DQLogOnce(const QString& line);
