// Times header clicks and searches over a large library shown in its table.
//
// library_sort_filter [N]: N files (default 100000) with varied values, loaded through the
// library's load path (empty files on disk, each read as a file made in memory). The first
// click on each column is timed as it comes, the first one at once after the load ended, as a
// user's click may come (cold: nothing of that column was sorted before, and no idle time was
// given to the main thread); then each column again, each timed click after three clicks on
// other columns so that the table sorts by at least four keys (warm: the median of three rounds
// counts). Each search starts from the unfiltered library with no pause before it, as a user's
// first keystroke may come at once. The longest time the main thread was busy at once during
// the load is reported too. Exits 1 when a printed target is missed.

#include "DQUIKit/JKDropInTipsView.h"
#include "DQUIKit/MyTableView.h"
#include "bench/BenchEnvironment.h"
#include "engine/ZORAudioFile.h"
#include "library/DQLibraryTableModel.h"
#include "library/DQLibraryViewController.h"
#include "library/DQLibraryViewCtlDelegate.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRandomGenerator>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

const QStringList Words{
    QStringLiteral("love"),  QStringLiteral("Night"), QStringLiteral("blue"),   QStringLiteral("River"),
    QStringLiteral("the"),   QStringLiteral("Dance"), QStringLiteral("heart"),  QStringLiteral("Summer"),
    QStringLiteral("rain"),  QStringLiteral("Mill"), QStringLiteral("away"), QStringLiteral("Fire"),
    QStringLiteral("light"), QStringLiteral("Road"),  QStringLiteral("dream"),  QStringLiteral("Ocean"),
};

QString phrase(QRandomGenerator& random, int words)
{
    QStringList parts;
    for (int i = 0; i < words; ++i)
        parts.append(Words[random.bounded(Words.size())]);
    return parts.join(QLatin1Char(' '));
}

// The files, each made in memory under the path of an empty file in the folder.
QHash<QString, ZORAudioFilePtr> makeLibrary(const QString& folder, int count)
{
    QRandomGenerator random(18);
    QHash<QString, ZORAudioFilePtr> files;
    files.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString artist = QStringLiteral("%1 %2").arg(phrase(random, 2)).arg(random.bounded(2000));
        const QString title = phrase(random, 1 + random.bounded(4));
        QMap<QString, QString> values{
            {QStringLiteral("title"), title},
            {QStringLiteral("artist"), artist},
            {QStringLiteral("album"), phrase(random, 2)},
            {QStringLiteral("track"), QString::number(1 + random.bounded(20))},
        };
        if (random.bounded(10) != 0)
            values.insert(QStringLiteral("date"), QString::number(1960 + random.bounded(60)));
        auto file = std::make_shared<ZORAudioFile>();
        const QString path = QStringLiteral("%1/%2 - %3 %4 %5 %6.mp3")
                                 .arg(folder, artist, values.value(QStringLiteral("album")))
                                 .arg(i % 20 + 1, 2, 10, QLatin1Char('0'))
                                 .arg(title)
                                 .arg(i);
        if (files.contains(path) || !QFile(path).open(QIODevice::WriteOnly))
            qFatal("cannot make %s", qPrintable(path));
        file->setFilePath(path);
        ZORValueChanges changes;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            changes.set(it.key(), it.value());
        // Set up as a read leaves a file: clean, its values as read.
        file->setValues(changes, ZORAudioFile::Dirty::Keep);
        file->setDuration(60 + random.bounded(600));
        file->dumpMediaAttribInfo();
        files.insert(path, file);
    }
    return files;
}

class Done : public DQLibraryViewCtlDelegate {
public:
    void libraryContentDidChanged(DQLibraryViewController*) override { ++changes; }
    int changes = 0;
};

// A fast heartbeat: the longest gap between its beats is the longest time the main thread
// was busy at once.
class Heartbeat {
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longestNs = std::max(m_longestNs, m_sinceBeat.nsecsElapsed());
            m_sinceBeat.restart();
        });
    }
    void start()
    {
        m_longestNs = 0;
        m_sinceBeat.start();
        m_timer.start();
    }
    // The longest gap since the start.
    double stop()
    {
        m_timer.stop();
        return m_longestNs / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceBeat;
    qint64 m_longestNs = 0;
};

// Loads the folder's files into the library and returns once the window hears of the load's
// end; answers the seconds it took.
double load(DQLibraryViewController& library, const Done& done, const QString& folder)
{
    QElapsedTimer timer;
    timer.start();
    const int before = done.changes;
    library.loadMediasWithPaths({folder}, -1);
    while (done.changes == before)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return timer.nsecsElapsed() / 1e9;
}

// Clicks the header section of the column and waits until the table has settled.
double click(DQLibraryViewController& library, const QString& identifier)
{
    QHeaderView* header = library.tableView()->horizontalHeader();
    const int logical = library.model()->columnOf(identifier);
    const QPoint at(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2, header->height() / 2);
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

// Types the text into an empty search field and times the filter pass that follows.
double search(DQLibraryViewController& library, int searchType, const QString& text)
{
    for (QAction* item : library.FilterMenu()->actions()) {
        if (item->data().toInt() == searchType)
            library.setSearchCategoryFrom(item);
    }
    {
        const QSignalBlocker quiet(library.searchField());
        library.searchField()->clear();
    }
    library.searchKeywordChanged();
    {
        const QSignalBlocker quiet(library.searchField());
        library.searchField()->setText(text);
    }
    QElapsedTimer timer;
    timer.start();
    library.searchKeywordChanged();
    QCoreApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

QString figure(double ms, double target)
{
    return QStringLiteral("%1 ms (target < %2)").arg(QString::number(ms, 'f', 1)).arg(target);
}

} // namespace

int main(int argc, char** argv)
{
    const QTemporaryDir config;
    useBenchEnvironment(config);
    QApplication app(argc, argv);
    const int count = countArgument(argc, argv, 100000);

    QTemporaryDir folder;
    if (!folder.isValid())
        return 2;
    // Read by the load's threads at once, and written by none.
    const QHash<QString, ZORAudioFilePtr> made = makeLibrary(folder.path(), count);

    DQLibraryViewController library;
    Done done;
    library.setDelegate(&done);
    library.setAudioFileFactory([&made](const QString& path) { return made.value(path); });
    library.view()->resize(1000, 700);
    library.view()->show();
    QCoreApplication::processEvents();

    Heartbeat heartbeat;
    heartbeat.start();
    // The first click comes at once after the load.
    const double loaded = load(library, done, folder.path());
    const double loadStallMs = heartbeat.stop();

    const QList<std::pair<const char*, const char*>> columns{
        {"fileName", "File Name"}, {"artist", "Artist"}, {"duration", "Duration"}, {"date", "Year"}, {"track", "Track"}};
    // Each figure with its bound.
    QList<std::tuple<QString, double, double>> figures;
    for (const auto& [identifier, title] : columns)
        figures.append({QStringLiteral("cold sort by %1").arg(QString::fromLatin1(title)),
                        click(library, QString::fromLatin1(identifier)), 50});
    for (const auto& [identifier, title] : columns) {
        const QString column = QString::fromLatin1(identifier);
        QStringList earlier;
        for (const auto& other : columns) {
            if (QLatin1String(other.first) != column)
                earlier.append(QString::fromLatin1(other.first));
        }
        std::vector<double> rounds;
        for (int round = 0; round < 3; ++round) {
            for (qsizetype i = 0; i < 3; ++i)
                click(library, earlier[(round + i) % earlier.size()]);
            rounds.push_back(click(library, column));
        }
        std::sort(rounds.begin(), rounds.end());
        figures.append({QStringLiteral("warm sort by %1").arg(QString::fromLatin1(title)), rounds[1], 50});
    }
    for (const auto& [type, field] : {std::pair{1, "Title"}, std::pair{2, "Artist"}}) {
        for (const QString& text : {QStringLiteral("a"), QStringLiteral("the")})
            figures.append({QStringLiteral("search %1 for \"%2\"").arg(QString::fromLatin1(field), text),
                            search(library, type, text), 50});
    }

    // The same load again, left alone until the sort keys of every column are ready.
    {
        const QSignalBlocker quiet(library.searchField());
        library.searchField()->clear();
    }
    library.searchKeywordChanged();
    library.clearLibraryDown();
    load(library, done, folder.path());
    heartbeat.start();
    const auto* preparing = library.findChild<QTimer*>(QStringLiteral("sortKeysTimer"));
    QElapsedTimer preparation;
    preparation.start();
    while (preparing && preparing->isActive())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double preparedMs = preparation.nsecsElapsed() / 1e6;
    const double prepareStallMs = heartbeat.stop();

    QTextStream out(stdout);
    out << "files: " << library.aryItems().size() << " loaded in " << QString::number(loaded, 'f', 2)
        << " s, table offscreen\n";
    out << "longest main-thread stall during the load: " << figure(loadStallMs, 50) << "\n";
    out << "sort keys of every column ready " << QString::number(preparedMs, 'f', 1)
        << " ms after a load; longest main-thread stall meanwhile: " << figure(prepareStallMs, 16) << "\n";
    bool met = library.aryItems().size() == count && loadStallMs < 50 && prepareStallMs < 16;
    for (const auto& [name, ms, target] : figures) {
        out << name << ": " << figure(ms, target) << "\n";
        met = met && ms < target;
    }
    return met ? 0 : 1;
}
