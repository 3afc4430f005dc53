// Loads N copies of audio fixtures through the library's load path into its table and
// compares the time with a plain single-threaded tag read of the same files; also reports
// the longest time the main thread was busy at once during the load.
//
// Then, over 10,000 files with 300 KB covers (an MP3, a FLAC and an M4A file made here, linked
// in turn), compares the engine's read on one thread with a plain TagLib read on one thread,
// and reports the memory each file keeps once the library has loaded them, then once the idle
// steps after a load have built the sort keys of the shown columns and the texts of the search
// field, which a user holds as well; then the same over files that also carry an 1,800-character
// lyric.
//
// library_load [N [fixture,fixture,...]]: N defaults to 10000, the fixtures to an MP3, a
// FLAC and an M4A file, copied in turn. Exits 1 when a printed target is missed.

#include "bench/BenchEnvironment.h"
#include "engine/ZORAudioFileMgr.h"
#include "library/DQLibraryTableModel.h"
#include "library/DQLibraryUtils.h"
#include "library/DQLibraryViewController.h"
#include "library/DQLibraryViewCtlDelegate.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;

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

double engineSeconds(const QStringList& paths)
{
    QElapsedTimer timer;
    timer.start();
    qsizetype sink = 0;
    for (const QString& path : paths) {
        if (const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(path, true))
            sink += file->albumImgs().size();
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (sink == 0)
        std::fprintf(stderr, "note: the engine found no pictures\n");
    return seconds;
}

// The one-thread reads of the same files, plain TagLib and the engine, in interleaved runs: the
// median run of each counts, and the median of the runs' ratios, so that a busy machine can
// neither fake a pass nor a miss.
struct OneThreadReads {
    double plain = 0;
    double engine = 0;
    double ratio = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

OneThreadReads oneThreadReads(const QStringList& paths)
{
    constexpr int Runs = 7;
    std::vector<double> plain, engine, ratios;
    for (int run = 0; run < Runs; ++run) {
        plain.push_back(plainTagLibSeconds(paths));
        engine.push_back(engineSeconds(paths));
        ratios.push_back(engine.back() / plain.back());
    }
    return {median(plain), median(engine), median(ratios)};
}

// The figures printed with a target, and whether each met it.
class Targets {
public:
    // Prints the figure with its bound and keeps whether it stayed within it.
    void check(QTextStream& out, const QString& what, double value, int precision, double bound, const char* unit,
               bool strictlyBelow)
    {
        const bool met = strictlyBelow ? value < bound : value <= bound;
        out << what << ": " << QString::number(value, 'f', precision) << unit << " (target "
            << (strictlyBelow ? "< " : "<= ") << bound << unit << (met ? ")" : ", MISSED)") << "\n";
        m_met = m_met && met;
    }
    bool allMet() const { return m_met; }

private:
    bool m_met = true;
};

constexpr double OneThreadTarget = 1.15;

void printOneThreadReads(QTextStream& out, Targets& targets, const OneThreadReads& reads)
{
    out << "plain TagLib read, one thread (median of runs): " << QString::number(reads.plain, 'f', 3) << " s\n";
    out << "engine read, one thread (median of runs): " << QString::number(reads.engine, 'f', 3) << " s\n";
    targets.check(out, QStringLiteral("ratio (engine / plain TagLib, one thread, median of interleaved runs)"),
                  reads.ratio, 2, OneThreadTarget, "", false);
}

// Heap bytes in use.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

constexpr int CoverBytes = 300 * 1024;

// A JPEG-looking cover of 300 KB: the committed cover, then filler.
TagLib::ByteVector coverBytes()
{
    QFile cover(QStringLiteral(ORRELBY_FIXTURES_DIR "/cover.jpg"));
    if (!cover.open(QIODevice::ReadOnly))
        qFatal("cannot read the cover");
    QByteArray bytes = cover.readAll();
    bytes.append(QByteArray(CoverBytes - bytes.size(), 'c'));
    return TagLib::ByteVector(bytes.constData(), unsigned(bytes.size()));
}

// A lyric of LyricCharacters characters: lines of plain words, one apostrophe in each.
constexpr int LyricCharacters = 1800;

TagLib::String lyricText()
{
    QString text;
    for (int line = 0; text.size() < LyricCharacters; ++line)
        text += QStringLiteral("Line %1 of the song, where the singer\u2019s words go on\n").arg(line);
    text.truncate(LyricCharacters);
    return TagLib::String(text.toStdWString());
}

// Copies of the MP3, FLAC and M4A fixtures, each with a 300 KB front cover, and with a lyric
// where asked.
QStringList makeCoveredFixtures(const QString& dir, bool withLyric)
{
    const TagLib::ByteVector cover = coverBytes();
    const TagLib::String lyric = lyricText();
    QStringList paths;
    for (const char* fixture : {"mp3-id3v23.mp3", "flac.flac", "m4a-aac.m4a"}) {
        const QString path = QStringLiteral("%1/covered-%2").arg(dir, QString::fromLatin1(fixture));
        if (!QFile::copy(QStringLiteral(ORRELBY_FIXTURES_DIR "/") + QString::fromLatin1(fixture), path))
            qFatal("cannot copy %s", fixture);
        const QByteArray name = QFile::encodeName(path);
        bool saved = false;
        if (path.endsWith(QLatin1String(".mp3"))) {
            TagLib::MPEG::File file(name.constData());
            auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
            frame->setMimeType("image/jpeg");
            frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
            frame->setPicture(cover);
            file.ID3v2Tag(true)->addFrame(frame);
            if (withLyric) {
                auto* lyrics = new TagLib::ID3v2::UnsynchronizedLyricsFrame(TagLib::String::UTF16);
                lyrics->setLanguage("eng");
                lyrics->setText(lyric);
                file.ID3v2Tag()->addFrame(lyrics);
            }
            saved = file.save();
        } else if (path.endsWith(QLatin1String(".flac"))) {
            TagLib::FLAC::File file(name.constData());
            auto* picture = new TagLib::FLAC::Picture;
            picture->setMimeType("image/jpeg");
            picture->setType(TagLib::FLAC::Picture::FrontCover);
            picture->setData(cover);
            file.addPicture(picture);
            if (withLyric)
                file.xiphComment(true)->addField("LYRICS", lyric);
            saved = file.save();
        } else {
            TagLib::MP4::File file(name.constData());
            file.tag()->setItem("covr", TagLib::MP4::CoverArtList().append(TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::JPEG, cover)));
            if (withLyric)
                file.tag()->setItem("\xa9lyr", TagLib::StringList(lyric));
            saved = file.save();
        }
        if (!saved)
            qFatal("cannot add a cover to %s", fixture);
        paths.append(path);
    }
    return paths;
}

// Hard links, so that ten thousand covered files take the disk space of three.
QStringList linkFiles(const QString& dir, int count, const QStringList& originals)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString& original = originals[i % originals.size()];
        const QString path = QStringLiteral("%1/%2-%3").arg(dir).arg(i, 6, 10, QLatin1Char('0')).arg(QFileInfo(original).fileName());
        if (::link(QFile::encodeName(original).constData(), QFile::encodeName(path).constData()) != 0)
            qFatal("cannot link %s", qPrintable(path));
        paths.append(path);
    }
    return paths;
}

// Builds what the idle steps after a load build, through the same preparations: the sort keys of
// every shown column, then the folded texts of the search field.
void prepareSortKeys(DQLibraryViewController& library)
{
    DQLibraryList& list = library.model()->list();
    for (const QString& column : library.model()->columnIdentifiers()) {
        if (column == DQLibraryStatusColumn || column == DQLibraryNumberColumn)
            continue;
        // Events go on meanwhile, for a preparation that finishes its work through them.
        while (!list.prepareSortKeys(column))
            QCoreApplication::processEvents();
    }
}

void prepareSearchTexts(DQLibraryViewController& library)
{
    DQLibraryList& list = library.model()->list();
    constexpr qsizetype Step = 4096;
    for (qsizetype from = 0; from < list.aryItems().size();)
        from = list.prepareSearchTexts(library.eumSearchType(), from, Step);
}

class Done : public DQLibraryViewCtlDelegate {
public:
    void libraryContentDidChanged(DQLibraryViewController*) override { ++changes; }
    int changes = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const QTemporaryDir config;
    useBenchEnvironment(config);
    QApplication app(argc, argv);
    const int count = countArgument(argc, argv, 10000);
    const QStringList fixtures = argc > 2 ? QString::fromLocal8Bit(argv[2]).split(QLatin1Char(','), Qt::SkipEmptyParts)
                                          : QStringList{u"mp3-id3v23.mp3"_s, u"flac.flac"_s, u"m4a-aac.m4a"_s};
    if (fixtures.isEmpty())
        return 2;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;
    const QStringList paths = makeFiles(dir.path(), count, fixtures);
    warmUp(paths);
    const OneThreadReads reads = oneThreadReads(paths);
    const double plain = reads.plain;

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
    Targets targets;
    out << "library load into the table: " << QString::number(loaded, 'f', 3) << " s\n";
    targets.check(out, QStringLiteral("ratio (library / plain TagLib)"), loaded / plain, 2, 1.20, "", false);
    targets.check(out, QStringLiteral("longest main-thread stall"), longestGapNs / 1e6, 1, 50, " ms", true);
    printOneThreadReads(out, targets, reads);
    out.flush();
    const bool loadedAll = library.aryItems().size() == count;
    library.clearLibraryDown();

    // The covered files, then the same with a lyric in each.
    bool loadedCovered = true;
    for (const bool withLyric : {false, true}) {
        constexpr int CoveredCount = 10000;
        QTemporaryDir originalsDir;
        QTemporaryDir coveredDir;
        if (!originalsDir.isValid() || !coveredDir.isValid())
            return 2;
        const QStringList covered
            = linkFiles(coveredDir.path(), CoveredCount, makeCoveredFixtures(originalsDir.path(), withLyric));
        warmUp(covered.mid(0, 3));
        const OneThreadReads coveredReads = oneThreadReads(covered);

        library.clearLibraryDown();
        QCoreApplication::processEvents();
        malloc_trim(0);
        const qint64 heapBefore = heapInUse();
        const int beforeCovered = done.changes;
        library.loadMediasWithPaths({coveredDir.path()}, -1);
        while (done.changes == beforeCovered)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::processEvents();
        const auto perFileKiB = [&] { return double(heapInUse() - heapBefore) / library.aryItems().size() / 1024; };
        const double loadedKiB = perFileKiB();
        prepareSortKeys(library);
        const double withKeysKiB = perFileKiB();
        prepareSearchTexts(library);
        const double withSearchKiB = perFileKiB();

        out << "covered files: " << CoveredCount << " with 300 KB covers"
            << (withLyric ? QStringLiteral(" and a %1-character lyric").arg(LyricCharacters) : QString())
            << " (library holds " << library.aryItems().size() << ")\n";
        printOneThreadReads(out, targets, coveredReads);
        out << "memory per loaded file: " << QString::number(loadedKiB, 'f', 2) << " KiB\n";
        targets.check(out, QStringLiteral("memory per file with the sort keys of the shown columns"), withKeysKiB, 2, 8,
                      " KiB", false);
        out << "memory per file with the search texts as well: " << QString::number(withSearchKiB, 'f', 2) << " KiB\n";
        out.flush();
        loadedCovered = loadedCovered && library.aryItems().size() == CoveredCount;
    }
    return loadedAll && loadedCovered && targets.allMet() ? 0 : 1;
}
