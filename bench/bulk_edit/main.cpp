// Times the main bulk job in the main window, offscreen: select all, set the album in the
// general panel, Save All; and, for 1,000 files, the same saves by the engine alone on one
// thread. A heartbeat timer on the main thread measures its longest stall during each save.
// Save All is held against the disk's floor, a bare TagLib loop and kid3-cli on copies of
// the same files (SaveReferences).
//
// bulk_edit [N...]: library sizes (default 1000 10000 50000), small MP3, FLAC and M4A copies
// made in a temporary folder. Build it in Release to time it.

#include "DQInterfaceConfig/DQInterfaceConfig.h"
#include "DQUIKit/JKDropInTipsView.h"
#include "Editor/DQBaseTagsTransformer.h"
#include "Editor/DQEditorViewController.h"
#include "app/DQAppInterfaceBridgeImp.h"
#include "app/MainWndController.h"
#include "bench/BenchEnvironment.h"
#include "bench/bulk_edit/SaveReferences.h"
#include "DQUIKit/MyTableView.h"
#include "engine/ZORAudioFileMgr.h"
#include "library/DQConfirmExportWndCtl.h"
#include "library/DQLibraryViewController.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>

#include <unistd.h>

namespace {

const QStringList Fixtures{QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("flac.flac"), QStringLiteral("m4a-aac.m4a")};

QStringList makeFiles(const QString& dir, int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString& fixture = Fixtures[i % Fixtures.size()];
        const QString path = QStringLiteral("%1/%2-%3").arg(dir).arg(i, 6, 10, QLatin1Char('0')).arg(fixture);
        if (!QFile::copy(QStringLiteral(ORRELBY_FIXTURES_DIR "/") + fixture, path)
            || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
            qFatal("cannot copy %s", qPrintable(fixture));
        paths.append(path);
    }
    // The copies reach the disk now, so that the timed saves do not write them back too.
    ::sync();
    return paths;
}

// The longest gap between the beats of a fast timer on the main thread while it runs.
class Heartbeat {
public:
    Heartbeat()
    {
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_sinceBeat.nsecsElapsed() / 1e6);
            m_sinceBeat.restart();
        });
    }
    void start()
    {
        m_longest = 0;
        m_sinceBeat.start();
        m_timer.start();
    }
    double stop()
    {
        m_timer.stop();
        return std::max(m_longest, m_sinceBeat.nsecsElapsed() / 1e6);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceBeat;
    double m_longest = 0;
};

// Serves the event loop until the condition holds.
void spinUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Figures {
    int count = 0;
    double editMs = 0;
    double editStallMs = 0;
    double saveMs = 0;
    double saveStallMs = 0;
};

Figures runWindow(int count)
{
    const QTemporaryDir dir;
    const QStringList paths = makeFiles(dir.path(), count);
    MainWndController main;
    main.showWindow();
    main.loadMediasWithPaths(paths, -1);
    spinUntil([&] { return main.libViewCtl()->aryItems().size() == count; });
    // The load's last steps (its filter pass and the window's refresh) come after its files.
    QElapsedTimer settling;
    settling.start();
    spinUntil([&] { return settling.elapsed() > 500; });
    main.libViewCtl()->tableView()->selectAll();
    QCoreApplication::processEvents();

    Figures figures{count};
    Heartbeat heartbeat;
    QElapsedTimer timer;
    heartbeat.start();
    timer.start();
    main.editViewCtl()->transformer()->setter(QStringLiteral("album"), QStringLiteral("One Album For All"));
    spinUntil([&] { return main.getLibraryDirtyCount() == count; });
    QCoreApplication::processEvents();
    figures.editMs = timer.nsecsElapsed() / 1e6;
    figures.editStallMs = heartbeat.stop();

    heartbeat.start();
    timer.restart();
    main.saveToFileDown(main.saveAllTbItem());
    spinUntil([&] { return !main.confirmWndCtl()->isSaving(); });
    figures.saveMs = timer.nsecsElapsed() / 1e6;
    figures.saveStallMs = heartbeat.stop();
    if (main.getLibraryDirtyCount() != 0)
        qFatal("%lld files were left unsaved", static_cast<long long>(main.getLibraryDirtyCount()));
    return figures;
}

// The same change saved by the engine alone, one file after another on this thread.
double runEngine(int count)
{
    const QTemporaryDir dir;
    QList<ZORAudioFilePtr> files;
    for (const QString& path : makeFiles(dir.path(), count))
        files.append(ZORAudioFileMgr::createAudioFileWithPath(path, true));
    for (const ZORAudioFilePtr& file : std::as_const(files))
        file->setter(QStringLiteral("album"), QStringLiteral("One Album For All"));
    QElapsedTimer timer;
    timer.start();
    for (const ZORAudioFilePtr& file : std::as_const(files)) {
        DQError error;
        if (!file->saveNew(file->filePath(), &error))
            qFatal("engine save failed: %s", qPrintable(error.description));
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    // Its status notifications are served before the next window opens.
    QCoreApplication::processEvents();
    return ms;
}

QString ms(double value)
{
    return QString::number(value, 'f', 1) + QStringLiteral(" ms");
}

} // namespace

int main(int argc, char** argv)
{
    const QTemporaryDir config;
    useBenchEnvironment(config);
    QApplication app(argc, argv);
    ZORAudioFile::setUpTagLib();
    DQInterfaceConfig::setBridge(std::make_shared<DQAppInterfaceBridgeImp>());
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.append(std::max(1, QString::fromLocal8Bit(argv[i]).toInt()));
    if (counts.isEmpty())
        counts = {1000, 10000, 50000};

    QTextStream out(stdout);
    QList<Figures> runs;
    bool savesMet = true;
    for (int count : std::as_const(counts)) {
        runs.append(runWindow(count));
        const Figures& f = runs.last();
        out << count << " files: edit " << ms(f.editMs) << " (longest stall " << ms(f.editStallMs) << "), save all "
            << ms(f.saveMs) << " (longest stall " << ms(f.saveStallMs) << ")\n";
        savesMet = reportSaveAll(out, f.saveMs, measureSaveReferences(count, QStringLiteral("One Album For All"), makeFiles))
            && savesMet;
        out.flush();
    }
    const auto perFile = [&runs](int count, double Figures::*field) -> std::optional<double> {
        const auto found = std::find_if(runs.cbegin(), runs.cend(), [count](const Figures& f) { return f.count == count; });
        if (found == runs.cend())
            return std::nullopt;
        return (*found).*field / count;
    };
    const double engine = runEngine(1000) / 1000;
    out << "1000 files by the engine alone: " << ms(engine * 1000) << "\n";

    double longest = 0;
    for (const Figures& f : std::as_const(runs))
        longest = std::max(longest, f.saveStallMs);
    // A ratio is printed, and judged, only when the run had both of its library sizes.
    bool met = savesMet && longest < 100;
    const auto ratio = [&](const char* name, std::optional<double> over, std::optional<double> under, double target) {
        if (!over || !under)
            return;
        const double value = *over / *under;
        met = met && value <= target;
        out << "ratio " << name << ": " << QString::number(value, 'f', 2) << " (target <= " << target << ")\n";
    };
    ratio("bulk edit 10k/1k per file", perFile(10000, &Figures::editMs), perFile(1000, &Figures::editMs), 1.3);
    ratio("bulk save 10k/1k per file", perFile(10000, &Figures::saveMs), perFile(1000, &Figures::saveMs), 1.3);
    ratio("save all 1k (window / engine alone)", perFile(1000, &Figures::saveMs), engine, 1.5);
    out << "longest stall: " << QString::number(longest, 'f', 1) << " ms (target < 100)\n";
    DQInterfaceConfig::setBridge(nullptr);
    return met ? 0 : 1;
}
