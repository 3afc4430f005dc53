#pragma once

#include "platform/core/Allocator.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>

// Where a timing tool shows its window: never on a display, or on the X display when there is
// one (a window painted there is timed as a user meets it), else offscreen.
enum class BenchDisplay { Offscreen, XWhenThere };

// What every timing tool sets up before its application: the allocator as the application
// sets it, its display, and settings and save journals of its own in a fresh folder that lives
// as long as config, so that a timed save never writes into the user's own state folder.
inline void useBenchEnvironment(const QTemporaryDir& config, BenchDisplay display = BenchDisplay::Offscreen)
{
    platform::Allocator::keepFreedMemory();
    const bool onX = display == BenchDisplay::XWhenThere && !qEnvironmentVariableIsEmpty("DISPLAY");
    qputenv("QT_QPA_PLATFORM", onX ? "xcb" : "offscreen");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("XDG_STATE_HOME", config.path().toLocal8Bit());
}

// The count given as the first argument, else the default.
inline int countArgument(int argc, char** argv, int fallback)
{
    return argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : fallback;
}
