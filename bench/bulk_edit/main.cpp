// Times the bulk jobs of a large library in the main window, driven as a user drives them, on
// the X display when there is one (run it under xvfb-run with a window manager: the window is
// then painted and laid out as the user's is), else offscreen: Select All with the keys in the
// library's table, the click into the general panel's album field, the first letter typed
// there in a fresh selection of every file (it goes into every file), later letters at a quick
// typist's pace, Tab to the next field, Check All and Save All; and, for 1,000 files, the same
// saves by the engine alone on one thread. A 1 ms timer on the main thread measures its
// longest stall in each (until the window's deferred work is done too), held to a target of
// 50 ms, and the slowest event dispatch of the worst run is named. Save All is held against
// the disk's floor, a bare TagLib loop and kid3-cli on copies of the same files
// (SaveReferences).
//
// bulk_edit [N...]: library sizes (default 1000 10000 50000), small MP3, FLAC and M4A copies
// made in a temporary folder. Build it in Release to time it. bulk_edit --stalls N...: only
// the stalls of the window, without the save references. Exits non-zero when a target is
// missed.
//
// Every step but Save All is repeated at least five times from the same start; the medians
// count, so that a busy machine's pauses do not.

#include "DQInterfaceConfig/DQInterfaceConfig.h"
#include "DQUIKit/DQPrompter.h"
#include "DQUIKit/JKDropInTipsView.h"
#include "DQUIKit/MyTableView.h"
#include "Editor/DQBaseTagsTransformer.h"
#include "Editor/DQCommonValueCache.h"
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
#include <QThread>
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

// The longest gap between the beats of a fast timer on the main thread while it runs: how long
// the window stood still at worst.
class Heartbeat {
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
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

// Times every event the main thread dispatches from its loop, and names the slowest since the
// last reset: where a gap came from.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth++ > 0 || QThread::currentThread() != thread()) {
            const bool done = QApplication::notify(receiver, event);
            --m_depth;
            return done;
        }
        // Taken before dispatch: a receiver such as a single-shot timer may delete itself in its event.
        const int type = event->type();
        const char* className = receiver->metaObject()->className();
        const QString objectName = receiver->objectName();
        QElapsedTimer timer;
        timer.start();
        const bool done = QApplication::notify(receiver, event);
        const double ms = timer.nsecsElapsed() / 1e6;
        --m_depth;
        if (ms > m_slowestMs) {
            m_slowestMs = ms;
            m_slowest = QStringLiteral("event %1 to %2 %3").arg(type).arg(QString::fromLatin1(className), objectName);
        }
        return done;
    }
    void resetSlowest()
    {
        m_slowestMs = 0;
        m_slowest.clear();
    }
    QString slowest() const { return QStringLiteral("%1 ms, %2").arg(m_slowestMs, 0, 'f', 1).arg(m_slowest); }

private:
    int m_depth = 0;
    double m_slowestMs = 0;
    QString m_slowest;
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

TimedApplication& timedApp() { return *static_cast<TimedApplication*>(QCoreApplication::instance()); }

// A repeated step: the longest stall of its first run (the one that finds nothing kept from
// an earlier run), the medians of its longest stall and of its time per file, its longest
// stall of all, and the slowest dispatch of its worst run.
struct Measure {
    double firstStallMs = 0;
    double stallMs = 0;
    double worstStallMs = 0;
    double perFileMs = 0;
    QString slowest;
};

// Times step (which returns once the window has done what it asked) after undo, five times and
// then until the timed steps took at least timedMs. A stall counts until the window's deferred
// work after the step is done too. holds, when given, tells once the stall is measured whether
// the step did all it should: a check too slow to run while the window is timed.
Measure repeat(int count, double timedMs, const std::function<void()>& undo, const std::function<void()>& step,
               const std::function<bool()>& holds = {})
{
    constexpr size_t kLeastRepeats = 5;
    std::vector<double> stalls;
    std::vector<double> perFile;
    double timed = 0;
    Heartbeat heartbeat;
    Measure measure;
    while (timed < timedMs || stalls.size() < kLeastRepeats) {
        undo();
        spinFor(kSettleMs);
        QElapsedTimer timer;
        timedApp().resetSlowest();
        heartbeat.start();
        timer.start();
        step();
        const double ms = timer.nsecsElapsed() / 1e6;
        spinFor(kSettleMs);
        stalls.push_back(heartbeat.stop());
        if (holds && !holds())
            qFatal("a timed step did not do all it should");
        if (stalls.back() >= measure.worstStallMs) {
            measure.worstStallMs = stalls.back();
            measure.slowest = timedApp().slowest();
        }
        perFile.push_back(ms / count);
        timed += ms;
    }
    measure.firstStallMs = stalls.front();
    measure.stallMs = median(stalls);
    measure.perFileMs = median(perFile);
    return measure;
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
    // The first file holds text under the album key.
    bool firstAlbumIs(const QString& text)
    {
        const QList<ZORAudioFilePtr>& files = m_main.libViewCtl()->aryItems();
        return !files.isEmpty() && files.first()->getter(AlbumKey) == text;
    }
    // Every file holds text under the album key.
    bool albumsAre(const QString& text)
    {
        const QList<ZORAudioFilePtr>& files = m_main.libViewCtl()->aryItems();
        return std::all_of(files.cbegin(), files.cend(),
                           [&text](const ZORAudioFilePtr& file) { return file->getter(AlbumKey) == text; });
    }
    // Selects every file as a user does, with the keys, and waits for the editor to show them.
    void selectAll()
    {
        table()->setFocus();
        QTest::keyClick(table(), Qt::Key_A, Qt::ControlModifier);
        spinUntil([&] { return m_main.libViewCtl()->selectedCount() == m_count; });
    }
    // No file selected, every file's album as read, and the album field in a fresh selection
    // of every file with the keyboard's focus.
    void freshSelectionInAlbumField()
    {
        table()->clearSelection();
        QCoreApplication::processEvents();
        selectAll();
        m_main.editViewCtl()->transformer()->restore(AlbumKey);
        spinUntil([&] { return m_main.getLibraryDirtyCount() == 0; });
        table()->clearSelection();
        spinFor(kSettleMs);
        selectAll();
        spinFor(kSettleMs);
        QTest::mouseClick(albumField(), Qt::LeftButton);
        albumField()->selectAll();
    }

private:
    const int m_count;
    const QTemporaryDir m_dir;
    MainWndController m_main;
};

Measure measureSelectAll(Window& window)
{
    return repeat(
        window.count(), 0, [&] { window.table()->clearSelection(); }, [&] { window.selectAll(); });
}

Measure measureClickIntoField(Window& window)
{
    window.selectAll();
    return repeat(
        window.count(), 0, [&] { window.table()->setFocus(); },
        [&] {
            QTest::mouseClick(window.albumField(), Qt::LeftButton);
            QCoreApplication::processEvents();
        });
}

// The letters typed in turn; each differs from the one before.
char nextLetter()
{
    static char letter = 'a';
    letter = letter == 'z' ? 'a' : char(letter + 1);
    return letter;
}

// A fresh selection of every file, with one letter typed into the album field.
void typeIntoFreshSelection(Window& window)
{
    window.freshSelectionInAlbumField();
    QTest::keyClick(window.albumField(), nextLetter());
}

// The first letter typed over the album field's text in a fresh selection of every file: it
// goes into every file.
Measure measureFirstKeystroke(Window& window)
{
    MainWndController& main = window.main();
    return repeat(
        window.count(), 50, [&] { window.freshSelectionInAlbumField(); },
        [&] {
            QTest::keyClick(window.albumField(), nextLetter());
            spinUntil([&] { return main.getLibraryDirtyCount() == window.count(); });
        });
}

// Letters typed after the first at a quick typist's pace, each one a commit into every file.
Measure measureLaterKeystrokes(Window& window)
{
    constexpr int kLetters = 5;
    constexpr qint64 kTypingPauseMs = 80;
    return repeat(
        window.count(), 0, [&] { typeIntoFreshSelection(window); },
        [&] {
            for (int i = 0; i < kLetters; ++i) {
                spinFor(kTypingPauseMs);
                QTest::keyClick(window.albumField(), nextLetter());
            }
            // A walk of every file takes the main thread up to 30 ms at 50,000 files and would
            // count as the window's own stall: the first file holds the letters once the last
            // write reached it, and that write is done once none is under way. Every file is
            // looked at once the stall is measured.
            const QString typed = window.albumField()->text();
            spinUntil([&] { return !DQCommonValueCache::shared().isWriting() && window.firstAlbumIs(typed); });
        },
        [&] { return window.albumsAre(window.albumField()->text()); });
}

// Tab from the album field, after a letter there, to the next field.
Measure measureTab(Window& window)
{
    return repeat(
        window.count(), 0, [&] { typeIntoFreshSelection(window); },
        [&] {
            QTest::keyClick(window.albumField(), Qt::Key_Tab);
            QCoreApplication::processEvents();
        });
}

// Check All over every panel, with every file selected and one field edited.
Measure measureCheckAll(Window& window)
{
    typeIntoFreshSelection(window);
    return repeat(
        window.count(), 0, [&] { window.main().unCheckallApplytoAll(); },
        [&] {
            window.main().checkallApplytoAll();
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
    QString slowest;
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
    spinFor(kSettleMs);
    timedApp().resetSlowest();
    heartbeat.start();
    timer.start();
    main.saveToFileDown(main.widgets().saveAllTbItem);
    spinUntil([&] { return !main.confirmWndCtl()->isSaving(); });
    figures.saveMs = timer.nsecsElapsed() / 1e6;
    // The window's refresh after the save counts in its stalls.
    spinFor(kSettleMs);
    figures.saveStallMs = heartbeat.stop();
    figures.slowest = timedApp().slowest();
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
    Measure firstKeystroke;
    Measure laterKeystrokes;
    Measure tab;
    Measure checkAll;
    SaveFigures save;
};

Figures runWindow(int count)
{
    Window window(count);
    Figures figures;
    figures.count = count;
    figures.selectAll = measureSelectAll(window);
    figures.click = measureClickIntoField(window);
    figures.firstKeystroke = measureFirstKeystroke(window);
    figures.laterKeystrokes = measureLaterKeystrokes(window);
    figures.tab = measureTab(window);
    figures.checkAll = measureCheckAll(window);
    window.freshSelectionInAlbumField();
    QTest::keyClick(window.albumField(), nextLetter());
    spinUntil([&] { return window.main().getLibraryDirtyCount() == count; });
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

// Every step's stalls are held to this.
constexpr double kStallTarget = 50;

// Prints the figures of a repeated step against the stall target, which its first run, its
// median and its longest run must meet; answers whether they did.
bool report(QTextStream& out, const char* name, const Measure& measure)
{
    out << "  " << name << ": stall first " << ms(measure.firstStallMs) << ", median " << ms(measure.stallMs)
        << " (target < " << kStallTarget << "; longest " << ms(measure.worstStallMs) << ", slowest dispatch "
        << measure.slowest << "), " << QString::number(measure.perFileMs * 1000, 'f', 3) << " us per file\n";
    return std::max({measure.firstStallMs, measure.stallMs, measure.worstStallMs}) < kStallTarget;
}

} // namespace

int main(int argc, char** argv)
{
    const QTemporaryDir config;
    useBenchEnvironment(config, BenchDisplay::XWhenThere);
    TimedApplication app(argc, argv);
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
    // --stalls N...: only the stalls of the window, for each size.
    const bool stallsOnly = argc > 1 && qstrcmp(argv[1], "--stalls") == 0;
    if (stallsOnly)
        counts.removeFirst();
    QList<Figures> runs;
    bool met = true;
    for (int count : std::as_const(counts)) {
        runs.append(runWindow(count));
        const Figures& f = runs.last();
        out << count << " files:\n";
        met = report(out, "select all", f.selectAll) && met;
        met = report(out, "click into field", f.click) && met;
        met = report(out, "first keystroke", f.firstKeystroke) && met;
        met = report(out, "later keystrokes", f.laterKeystrokes) && met;
        met = report(out, "tab", f.tab) && met;
        met = report(out, "check all", f.checkAll) && met;
        out << "  save all " << ms(f.save.saveMs) << ": stall " << ms(f.save.saveStallMs) << " (target < "
            << kStallTarget << "; slowest dispatch " << f.save.slowest << ")\n";
        met = f.save.saveStallMs < kStallTarget && met;
        const auto perSave
            = [&f](size_t kind) { return QString::number(double(f.save.syncs[kind]) / f.count, 'f', 3); };
        out << "  syncs per file: journal " << perSave(0) << ", data " << perSave(1) << ", release " << perSave(2)
            << ", folder " << perSave(3) << "\n";
        if (!stallsOnly)
            met = reportSaveAll(out, f.save.saveMs,
                                measureSaveReferences(count, QStringLiteral("One Album For All"), makeFiles))
                && met;
        out.flush();
    }
    const auto perFile = [&runs](int count, const std::function<double(const Figures&)>& field) -> std::optional<double> {
        const auto found = std::find_if(runs.cbegin(), runs.cend(), [count](const Figures& f) { return f.count == count; });
        if (found == runs.cend())
            return std::nullopt;
        return field(*found);
    };
    const std::optional<double> engine = stallsOnly ? std::nullopt : std::optional<double>(runEngine(1000) / 1000);
    if (engine)
        out << "1000 files by the engine alone: " << ms(*engine * 1000) << "\n";

    // A ratio is printed, and judged, only when the run had both of its library sizes.
    const auto ratio = [&](const QString& name, std::optional<double> over, std::optional<double> under, double target) {
        if (!over || !under)
            return;
        const double value = *over / *under;
        met = met && value <= target;
        out << "ratio " << name << ": " << QString::number(value, 'f', 2) << " (target <= " << target << ")\n";
    };
    const auto commit = [](const Figures& f) { return f.firstKeystroke.perFileMs; };
    const auto save = [](const Figures& f) { return f.save.saveMs / f.count; };
    for (int larger : {10000, 50000})
        ratio(QStringLiteral("commit %1k/1k per file").arg(larger / 1000), perFile(larger, commit), perFile(1000, commit), 1.3);
    ratio(QStringLiteral("bulk save 10k/1k per file"), perFile(10000, save), perFile(1000, save), 1.3);
    ratio(QStringLiteral("save all 1k (window / engine alone)"), perFile(1000, save), engine, 1.5);
    DQInterfaceConfig::setBridge(nullptr);
    return met ? 0 : 1;
}
