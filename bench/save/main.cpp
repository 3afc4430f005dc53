// Times one changed field saved through the application's save (the container writer and
// the safe save) against a bare TagLib save of the same change followed by one fsync, on a
// 5 MB MP3, a 30 MB FLAC, a 10 MB M4A and a 300 MB WAV whose tags have room to spare; then
// the cost per MB of a change that outgrows that room and moves the audio.
//
// save [runs]: runs defaults to 15; the median run counts, the two saves taking turns. The
// files are made with ffmpeg in a temporary folder. Build it in Release to time it.

#include "bench/BenchEnvironment.h"
#include "engine/ZORAudioFileMgr.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Container {
    const char* name;
    const char* file;
    QStringList encode; // ffmpeg arguments between the input and the output
    int seconds;
    bool audioMovesWhenTagsGrow;
};

const Container Containers[] = {
    {"MP3", "bench.mp3", {u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"128k"_s}, 320, true},
    {"FLAC", "bench.flac", {u"-ac"_s, u"2"_s, u"-c:a"_s, u"flac"_s}, 180, true},
    {"M4A", "bench.m4a", {u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"256k"_s, u"-movflags"_s, u"+faststart"_s}, 320, true},
    {"WAV", "bench.wav", {u"-ac"_s, u"2"_s, u"-c:a"_s, u"pcm_s16le"_s}, 1720, false},
};

bool make(const QString& path, const Container& container)
{
    QStringList arguments{
        u"-v"_s, u"error"_s, u"-nostdin"_s, u"-y"_s,
        u"-f"_s, u"lavfi"_s, u"-i"_s,       QStringLiteral("anoisesrc=d=%1:a=0.3:r=44100").arg(container.seconds)};
    arguments << container.encode << path;
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s, arguments);
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0)
        return false;
    // A first save gives the tags the room TagLib leaves them.
    TagLib::FileRef file(QFile::encodeName(path).constData());
    if (file.isNull())
        return false;
    file.tag()->setTitle("Initial title");
    file.tag()->setArtist("An artist");
    return file.save();
}

// Writes back what making the files left dirty, so that the timed syncs do not wait for it.
void settle(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times.empty() ? -1 : times[times.size() / 2];
}

// Milliseconds one call takes; negative when it failed.
double timed(const std::function<bool()>& once)
{
    QElapsedTimer timer;
    timer.start();
    return once() ? timer.nsecsElapsed() / 1e6 : -1;
}

// Titles of one length, so that every run fits the same room.
QString titleFor(int run, int length = 13)
{
    return QStringLiteral("Title %1").arg(run, length - 6, 10, QLatin1Char('0'));
}

bool bareSave(const QString& path, const QString& title)
{
    {
        TagLib::FileRef file(QFile::encodeName(path).constData());
        if (file.isNull())
            return false;
        file.tag()->setTitle(TagLib::String(title.toStdString(), TagLib::String::UTF8));
        if (!file.save())
            return false;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return synced;
}

bool appSave(const ZORAudioFilePtr& file, const QString& path, const QString& title, QTextStream& out)
{
    file->setter(QStringLiteral("title"), title);
    DQError error;
    if (file->saveNew(path, &error))
        return true;
    out << "save failed: " << error.description << "\n";
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    const QTemporaryDir config;
    useBenchEnvironment(config);
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 15;
    QTextStream out(stdout);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;

    QStringList ratios;
    bool met = true;
    for (const Container& container : Containers) {
        const QString path = dir.filePath(QLatin1String(container.file));
        const QString pristine = path + u".pristine"_s;
        if (!make(path, container) || !QFile::copy(path, pristine)) {
            out << container.name << ": the file could not be made\n";
            return 2;
        }
        const double megabytes = QFile(path).size() / 1e6;
        settle(dir.path());
        // The two saves take turns, so that both meet the disk in the same mood.
        const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(path, true);
        std::vector<double> bareTimes, ourTimes;
        for (int run = 0; run < runs; ++run) {
            bareTimes.push_back(timed([&] { return bareSave(path, titleFor(2 * run)); }));
            file->restoreFromLocal();
            ourTimes.push_back(timed([&] { return appSave(file, path, titleFor(2 * run + 1), out); }));
        }
        const double bare = median(bareTimes);
        const double ours = median(ourTimes);
        out << container.name << " (" << QString::number(megabytes, 'f', 1) << " MB): bare TagLib + fsync "
            << QString::number(bare, 'f', 2) << " ms, in place " << QString::number(ours, 'f', 2) << " ms\n";
        if (container.audioMovesWhenTagsGrow) {
            // Each run starts from the padded file and outgrows its room.
            double total = 0;
            for (int run = 0; run < 3; ++run) {
                QFile::remove(path);
                QFile::copy(pristine, path);
                const ZORAudioFilePtr fresh = ZORAudioFileMgr::createAudioFileWithPath(path, true);
                QElapsedTimer timer;
                timer.start();
                if (!appSave(fresh, path, titleFor(run, 20000), out))
                    return 1;
                total += timer.nsecsElapsed() / 1e6;
            }
            out << container.name << " rewrite: " << QString::number(total / 3, 'f', 1) << " ms, "
                << QString::number(total / 3 / megabytes, 'f', 2) << " ms per MB\n";
        } else {
            out << container.name << " rewrite: none, its tags follow its audio\n";
        }
        QFile::remove(path);
        QFile::remove(pristine);
        const double ratio = ours / bare;
        met = met && *std::min_element(bareTimes.begin(), bareTimes.end()) > 0
            && *std::min_element(ourTimes.begin(), ourTimes.end()) > 0 && ratio <= 2;
        ratios << QStringLiteral("ratio %1 (in place / bare TagLib + fsync): %2 (target <= 2)")
                      .arg(QString::fromLatin1(container.name), QString::number(ratio, 'f', 2));
    }
    for (const QString& line : ratios)
        out << line << "\n";
    return met ? 0 : 1;
}
