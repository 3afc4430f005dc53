// Loads N copies of audio fixtures through the library's load path into its table and
// compares the time with a plain single-threaded tag read of the same files; also reports
// the longest time the main thread was busy at once during the load.
//
// library_load [N [fixture,fixture,...]]: N defaults to 10000, the fixtures to an MP3, a
// FLAC and an M4A file, copied in turn.

#include "library/DQLibraryViewCtlDelegate.h"
#include "library/DQLibraryViewController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <cstdio>

namespace {

QStringList makeFiles(const QString& dir, int count, const QStringList& fixtures)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString& fixture = fixtures[i % fixtures.size()];
        const QString path = QStringLiteral("%1/%2-%3").arg(dir).arg(i, 6, 10, QLatin1Char('0')).arg(fixture);
        if (!QFile::copy(QStringLiteral(ORRELBY_FIXTURES_DIR "/") + fixture, path))
            qFatal("cannot copy %s", qPrintable(fixture));
        paths.append(path);
    }
    return paths;
}

// Touches every byte once, so both timed runs read from a warm cache.
void warmUp(const QStringList& paths)
{
    for (const QString& path : paths) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            file.readAll();
    }
}

double plainTagLibSeconds(const QStringList& paths)
{
    QElapsedTimer timer;
    timer.start();
    unsigned long sink = 0;
    for (const QString& path : paths) {
        TagLib::FileRef ref(QFile::encodeName(path).constData(), true);
        if (!ref.isNull() && ref.tag() && ref.audioProperties())
            sink += ref.tag()->title().size() + static_cast<unsigned long>(ref.audioProperties()->lengthInMilliseconds());
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (sink == 0)
        std::fprintf(stderr, "note: the fixtures gave no tags\n");
    return seconds;
}

class Done : public DQLibraryViewCtlDelegate {
public:
    void libraryContentDidChanged(DQLibraryViewController*) override { ++changes; }
    int changes = 0;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10000;
    const QStringList fixtures = argc > 2 ? QString::fromLocal8Bit(argv[2]).split(QLatin1Char(','), Qt::SkipEmptyParts)
                                          : QStringList{"mp3-id3v23.mp3", "flac.flac", "m4a-aac.m4a"};
    if (fixtures.isEmpty())
        return 2;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;
    const QStringList paths = makeFiles(dir.path(), count, fixtures);
    warmUp(paths);
    const double plain = plainTagLibSeconds(paths);

    DQLibraryViewController library;
    Done done;
    library.setDelegate(&done);
    library.view()->resize(1000, 700);
    library.view()->show();
    const int before = done.changes;

    // A fast heartbeat: any gap between its beats is time the main thread was busy.
    QElapsedTimer sinceBeat;
    qint64 longestGapNs = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longestGapNs = std::max(longestGapNs, sinceBeat.nsecsElapsed());
        sinceBeat.restart();
    });

    QElapsedTimer loadTimer;
    loadTimer.start();
    sinceBeat.start();
    heartbeat.start();
    library.loadMediasWithPaths({dir.path()}, -1);
    while (done.changes == before)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double loaded = loadTimer.nsecsElapsed() / 1e9;
    heartbeat.stop();

    QTextStream out(stdout);
    out << "files: " << count << " of " << fixtures.join(QStringLiteral(", ")) << " (library holds " << library.aryItems().size() << ")\n";
    out << "plain TagLib read, one thread: " << QString::number(plain, 'f', 3) << " s\n";
    out << "library load into the table: " << QString::number(loaded, 'f', 3) << " s\n";
    out << "ratio (library / plain TagLib): " << QString::number(loaded / plain, 'f', 2) << " (target <= 1.20)\n";
    out << "longest main-thread stall: " << QString::number(longestGapNs / 1e6, 'f', 1) << " ms (target < 50)\n";
    return library.aryItems().size() == count ? 0 : 1;
}
