// Times the bulk jobs of a large library in the main window, offscreen: Select All, the click
// into the general panel's album field, a letter typed there (committed into every selected
// file), and Save All; and, for 1,000 files, the same saves by the engine alone on one thread.
// A heartbeat timer on the main thread measures its longest stall during each. Save All is
// held against the disk's floor, a bare TagLib loop and kid3-cli on copies of the same files
// (SaveReferences).
//
// bulk_edit [N...]: library sizes (default 1000 10000 50000), small MP3, FLAC and M4A copies
// made in a temporary folder. Build it in Release to time it.
//
// Select All, the click and the commit are each repeated five times, undone between repeats,
// and the commit then until its repeats took at least 50 ms; the medians count, so that a
// short step is timed over enough work and a busy machine's pauses do not.

#include "DQInterfaceConfig/DQInterfaceConfig.h"
#include "DQUIKit/DQPrompter.h"
#include "DQUIKit/JKDropInTipsView.h"
#include "DQUIKit/MyTableView.h"
#include "Editor/DQBaseTagsTransformer.h"
#include "Editor/DQEditorViewController.h"
#include "app/DQAppInterfaceBridgeImp.h"
#include "app/MainWndController.h"
#include "app/controls/DQMyTextField.h"
#include "bench/BenchEnvironment.h"
#include "bench/bulk_edit/SaveReferences.h"
#include "engine/ZORAudioFileMgr.h"
#include "engine/save/ZORFileIO.h"
#include "library/DQConfirmExportWndCtl.h"
#include "library/DQLibraryViewController.h"
#include "platform/core/Workers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

const QStringList Fixtures{QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("flac.flac"), QStringLiteral("m4a-aac.m4a")};
const QString AlbumKey = QStringLiteral("album");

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

// Serves the event loop for that long: the window's deferred work after a step (the library's
// reload comes 200 ms after a burst of changes) falls into it.
void spinFor(qint64 ms)
{
    QElapsedTimer timer;
    timer.start();
    spinUntil([&] { return timer.elapsed() >= ms; });
}

constexpr qint64 kSettleMs = 300;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A repeated step: the longest stall of its first run (the one that finds nothing kept from
// an earlier run), the medians of its longest stall and of its time per file, and its longest
// stall of all.
struct Measure {
    double firstStallMs = 0;
    double stallMs = 0;
    double worstStallMs = 0;
    double perFileMs = 0;
};

// Times step (which returns once the window has done what it asked) after undo, five times and
// then until the timed steps took at least timedMs.
Measure repeat(int count, double timedMs, const std::function<void()>& undo, const std::function<void()>& step)
{
    constexpr size_t kLeastRepeats = 5;
    std::vector<double> stalls;
    std::vector<double> perFile;
    double timed = 0;
    Heartbeat heartbeat;
    while (timed < timedMs || stalls.size() < kLeastRepeats) {
        undo();
        spinFor(kSettleMs);
        QElapsedTimer timer;
        heartbeat.start();
        timer.start();
        step();
        const double ms = timer.nsecsElapsed() / 1e6;
        spinFor(kSettleMs);
        stalls.push_back(heartbeat.stop());
        perFile.push_back(ms / count);
        timed += ms;
    }
    return {stalls.front(), median(stalls), *std::max_element(stalls.cbegin(), stalls.cend()), median(perFile)};
}

// A library of count files in the main window, loaded and settled.
class Window {
public:
    explicit Window(int count)
        : m_count(count)
    {
        const QStringList paths = makeFiles(m_dir.path(), count);
        m_main.showWindow();
        QApplication::setActiveWindow(m_main.window());
        if (!QTest::qWaitForWindowActive(m_main.window()))
            qFatal("the window did not become active");
        m_main.loadMediasWithPaths(paths, -1);
        spinUntil([&] { return m_main.libViewCtl()->aryItems().size() == count; });
        // The load's last steps (its filter pass and the window's refresh) come after its files.
        spinFor(500);
    }

    int count() const { return m_count; }
    MainWndController& main() { return m_main; }
    MyTableView* table() { return m_main.libViewCtl()->tableView(); }
    DQMyTextField* albumField()
    {
        auto* field = m_main.editViewCtl()->view()->findChild<DQMyTextField*>(AlbumKey);
        if (!field)
            qFatal("the general panel shows no album field");
        return field;
    }

private:
    const int m_count;
    const QTemporaryDir m_dir;
    MainWndController m_main;
};

Measure measureSelectAll(Window& window)
{
    return repeat(
        window.count(), 0, [&] { window.table()->clearSelection(); },
        [&] {
            window.table()->selectAll();
            QCoreApplication::processEvents();
        });
}

Measure measureClickIntoField(Window& window)
{
    window.table()->selectAll();
    return repeat(
        window.count(), 0, [&] { window.table()->setFocus(); },
        [&] {
            QTest::mouseClick(window.albumField(), Qt::LeftButton);
            QCoreApplication::processEvents();
        });
}

// The window's commands over the whole library, each timed once from the menu item a user
// reaches, with every question confirmed: the longest stall of the main thread and the time
// until the command's work is done.
class ConfirmingPrompter : public DQPrompter {
public:
    DQPromptAnswer runAlert(const DQPromptRequest&, QWidget*) override { return {}; }
};

struct CommandFigures {
    QString name;
    double stallMs = 0;
    double wallMs = 0;
};

CommandFigures timeCommand(const QString& name, const std::function<void()>& command, const std::function<bool()>& done)
{
    spinFor(kSettleMs);
    Heartbeat heartbeat;
    QElapsedTimer timer;
    heartbeat.start();
    timer.start();
    command();
    spinUntil(done);
    const double wallMs = timer.nsecsElapsed() / 1e6;
    spinFor(kSettleMs);
    return {name, heartbeat.stop(), wallMs};
}

// Every file gets its own new album, as a typed value would give it.
void makeAllDirty(Window& window)
{
    for (const ZORAudioFilePtr& file : window.main().libViewCtl()->aryItems())
        file->setter(AlbumKey, QStringLiteral("Edited"));
    spinUntil([&] { return window.main().getLibraryDirtyCount() == window.count(); });
}

QList<CommandFigures> measureLibraryCommands(Window& window)
{
    MainWndController& main = window.main();
    ConfirmingPrompter prompter;
    DQPrompter::setCurrent(&prompter);
    const auto clean = [&] { return main.getLibraryDirtyCount() == 0; };
    const auto allDirty = [&] { return main.getLibraryDirtyCount() == window.count(); };
    QList<CommandFigures> figures;
    window.table()->selectAll();
    QCoreApplication::processEvents();
    makeAllDirty(window);
    figures << timeCommand(
        QStringLiteral("restore all"), [&] { main.restoreAllDown(); }, clean);
    figures << timeCommand(
        QStringLiteral("clear all tags"), [&] { main.clearAllTagsClicked(); }, allDirty);
    figures << timeCommand(
        QStringLiteral("restore all after clear"), [&] { main.restoreAllDown(); }, clean);
    figures << timeCommand(
        QStringLiteral("clear (all selected)"), [&] { main.clearTagsDown(); }, allDirty);
    figures << timeCommand(
        QStringLiteral("restore (all selected)"), [&] { main.restoreDown(); }, clean);
    const QList<std::pair<QString, qint64>> transforms{
        {QStringLiteral("upper case"), ZORCaseModifyUpperCase},
        {QStringLiteral("lower case"), ZORCaseModifyLowerCase},
        {QStringLiteral("capitalize every word"), ZORCaseModifyCapitalizeEveryWord},
        {QStringLiteral("sentence case"), ZORCaseModifySentenceCase},
        {QStringLiteral("remove extra spaces"), ZORCaseModifyTrim}};
    for (const auto& [name, type] : transforms)
        figures << timeCommand(
            name, [&, type = type] { main.modifyShownTags(type); }, [] { return true; });
    figures << timeCommand(
        QStringLiteral("restore all after the transforms"), [&] { main.restoreAllDown(); }, clean);
    window.table()->selectAll();
    QCoreApplication::processEvents();
    figures << timeCommand(
        QStringLiteral("remove (all selected)"), [&] { main.libViewCtl()->removeDown(); },
        [&] { return main.libViewCtl()->aryItems().isEmpty(); });
    DQPrompter::setCurrent(nullptr);
    return figures;
}

// A letter typed over the field's text goes into every selected file; undone by giving every
// file its own album back, so that each timed letter makes the files dirty again.
Measure measureCommit(Window& window)
{
    MainWndController& main = window.main();
    window.table()->selectAll();
    char letter = 'a';
    return repeat(
        window.count(), 50,
        [&] {
            main.editViewCtl()->transformer()->restore(AlbumKey);
            spinUntil([&] { return main.getLibraryDirtyCount() == 0; });
        },
        [&] {
            DQMyTextField* field = window.albumField();
            field->selectAll();
            QTest::keyClick(field, letter);
            letter = letter == 'z' ? 'a' : char(letter + 1);
            spinUntil([&] { return main.getLibraryDirtyCount() == window.count(); });
            QCoreApplication::processEvents();
        });
}

// The syncs saves asked of the disk so far, by what they were for.
std::array<quint64, 4> syncCounts()
{
    using ZORFileIO::SyncFor;
    return {ZORFileIO::syncCount(SyncFor::Journal), ZORFileIO::syncCount(SyncFor::Data),
            ZORFileIO::syncCount(SyncFor::Release), ZORFileIO::syncCount(SyncFor::Folder)};
}

struct SaveFigures {
    double saveMs = 0;
    double saveStallMs = 0;
    std::array<quint64, 4> syncs{}; // journal, data, release, folder
};

// Save All of the files the commit left dirty.
SaveFigures measureSaveAll(Window& window)
{
    MainWndController& main = window.main();
    SaveFigures figures;
    Heartbeat heartbeat;
    QElapsedTimer timer;
    const std::array<quint64, 4> syncsBefore = syncCounts();
    heartbeat.start();
    timer.start();
    main.saveToFileDown(main.widgets().saveAllTbItem);
    spinUntil([&] { return !main.confirmWndCtl()->isSaving(); });
    figures.saveMs = timer.nsecsElapsed() / 1e6;
    figures.saveStallMs = heartbeat.stop();
    // The journals' releases run on after the job; they are done once the workers are idle.
    platform::Workers::waitForIdle(10000);
    for (size_t i = 0; i < figures.syncs.size(); ++i)
        figures.syncs[i] = syncCounts()[i] - syncsBefore[i];
    if (main.getLibraryDirtyCount() != 0)
        qFatal("%lld files were left unsaved", static_cast<long long>(main.getLibraryDirtyCount()));
    return figures;
}

struct Figures {
    int count = 0;
    Measure selectAll;
    Measure click;
    Measure commit;
    SaveFigures save;
};

Figures runWindow(int count)
{
    Window window(count);
    Figures figures;
    figures.count = count;
    figures.selectAll = measureSelectAll(window);
    figures.click = measureClickIntoField(window);
    figures.commit = measureCommit(window);
    figures.save = measureSaveAll(window);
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
        file->setter(AlbumKey, QStringLiteral("One Album For All"));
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

// Prints the figures of a repeated step against its stall target, which its first run and its
// median must meet; answers whether they did.
bool report(QTextStream& out, const char* name, const Measure& measure, double target)
{
    out << "  " << name << ": stall first " << ms(measure.firstStallMs) << ", median " << ms(measure.stallMs)
        << " (target < " << target << "; longest " << ms(measure.worstStallMs) << "), "
        << QString::number(measure.perFileMs * 1000, 'f', 3) << " us per file\n";
    return measure.firstStallMs < target && measure.stallMs < target;
}

} // namespace

int main(int argc, char** argv)
{
    const QTemporaryDir config;
    useBenchEnvironment(config);
    QApplication app(argc, argv);
    DQInterfaceConfig::setBridge(std::make_shared<DQAppInterfaceBridgeImp>());
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.append(std::max(1, QString::fromLocal8Bit(argv[i]).toInt()));
    if (counts.isEmpty())
        counts = {1000, 10000, 50000};

    QTextStream out(stdout);
    // --commands N...: only the whole-library commands, for each size.
    if (argc > 1 && qstrcmp(argv[1], "--commands") == 0) {
        counts.removeFirst();
        for (int count : std::as_const(counts)) {
            Window window(count);
            out << count << " files:\n";
            for (const CommandFigures& f : measureLibraryCommands(window))
                out << "  " << f.name << ": stall " << ms(f.stallMs) << ", done after " << ms(f.wallMs) << "\n";
            out.flush();
        }
        DQInterfaceConfig::setBridge(nullptr);
        return 0;
    }
    QList<Figures> runs;
    bool met = true;
    for (int count : std::as_const(counts)) {
        runs.append(runWindow(count));
        const Figures& f = runs.last();
        out << count << " files:\n";
        met = report(out, "select all", f.selectAll, 100) && met;
        met = report(out, "click into field", f.click, 50) && met;
        met = report(out, "commit", f.commit, 100) && met;
        out << "  save all " << ms(f.save.saveMs) << " (longest stall " << ms(f.save.saveStallMs) << ")\n";
        const auto perSave
            = [&f](size_t kind) { return QString::number(double(f.save.syncs[kind]) / f.count, 'f', 3); };
        out << "  syncs per file: journal " << perSave(0) << ", data " << perSave(1) << ", release " << perSave(2)
            << ", folder " << perSave(3) << "\n";
        met = reportSaveAll(out, f.save.saveMs, measureSaveReferences(count, QStringLiteral("One Album For All"), makeFiles))
            && met;
        out.flush();
    }
    const auto perFile = [&runs](int count, const std::function<double(const Figures&)>& field) -> std::optional<double> {
        const auto found = std::find_if(runs.cbegin(), runs.cend(), [count](const Figures& f) { return f.count == count; });
        if (found == runs.cend())
            return std::nullopt;
        return field(*found);
    };
    const double engine = runEngine(1000) / 1000;
    out << "1000 files by the engine alone: " << ms(engine * 1000) << "\n";

    double longest = 0;
    for (const Figures& f : std::as_const(runs))
        longest = std::max(longest, f.save.saveStallMs);
    met = met && longest < 100;
    // A ratio is printed, and judged, only when the run had both of its library sizes.
    const auto ratio = [&](const QString& name, std::optional<double> over, std::optional<double> under, double target) {
        if (!over || !under)
            return;
        const double value = *over / *under;
        met = met && value <= target;
        out << "ratio " << name << ": " << QString::number(value, 'f', 2) << " (target <= " << target << ")\n";
    };
    const auto commit = [](const Figures& f) { return f.commit.perFileMs; };
    const auto save = [](const Figures& f) { return f.save.saveMs / f.count; };
    for (int larger : {10000, 50000})
        ratio(QStringLiteral("commit %1k/1k per file").arg(larger / 1000), perFile(larger, commit), perFile(1000, commit), 1.3);
    ratio(QStringLiteral("bulk save 10k/1k per file"), perFile(10000, save), perFile(1000, save), 1.3);
    ratio(QStringLiteral("save all 1k (window / engine alone)"), perFile(1000, save), engine, 1.5);
    out << "longest save stall: " << QString::number(longest, 'f', 1) << " ms (target < 100)\n";
    DQInterfaceConfig::setBridge(nullptr);
    return met ? 0 : 1;
}
