#include <gtest/gtest.h>

#include "platform/core/Workers.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

// Every test executable runs headless, with settings, state and runtime folders of its own
// (the sound system's client makes its runtime folder in the temporary folder otherwise, one
// per process, and leaves it there).
int main(int argc, char** argv)
{
    // Tests read the console lines the system writes.
    qputenv("ORRELBY_DEBUG", "1");
    QTemporaryDir config;
    QTemporaryDir state;
    QTemporaryDir runtime;
    if (!config.isValid() || !state.isValid() || !runtime.isValid())
        return 2;
    // A screen of a common desktop's size, which holds the window at its usual size.
    const QString screens = config.filePath(QStringLiteral("offscreen.json"));
    QFile screensFile(screens);
    if (!screensFile.open(QIODevice::WriteOnly)
        || screensFile.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1920, "height": 1080}]})") < 0)
        return 2;
    screensFile.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens));
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    // As the application does at quit: no worker outlives the settings and folders above.
    platform::Workers::quit();
    return failed;
}
