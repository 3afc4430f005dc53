#pragma once

#include "platform/core/Allocator.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>

// What every timing tool sets up before its application: the allocator as the application
// sets it, no display, and settings and save journals of its own in a fresh folder that lives
// as long as config, so that a timed save never writes into the user's own state folder.
inline void useBenchEnvironment(const QTemporaryDir& config)
{
    platform::Allocator::keepFreedMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("XDG_STATE_HOME", config.path().toLocal8Bit());
}

// The count given as the first argument, else the default.
inline int countArgument(int argc, char** argv, int fallback)
{
    return argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : fallback;
}
