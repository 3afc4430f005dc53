// Times one changed field saved through the application's save (the container writer and
// the safe save) of a freshly read file against a bare TagLib save of the same change
// followed by one fsync, on a 5 MB MP3, a 30 MB FLAC, a 10 MB M4A and a 300 MB WAV whose
// tags have room to spare (and, for scale, two syncs of a block in two files one after the
// other, which any save guarded by a journal waits for), and counts the syncs each of those
// saves asks of the disk; then the cost per MB of a change that outgrows that room and moves
// the audio. Last, the peak memory of a cover save of an M4A with 1 GB after its movie atom,
// once written in place and once through a working copy, each in a process of its own.
//
// save [runs]: runs defaults to 15; the median run counts, the two saves taking turns. The
// files are made with ffmpeg in a temporary folder. Build it in Release to time it. It
// exits with 1 when a target it prints is missed.

#include "bench/BenchEnvironment.h"
#include "engine/ZORAudioAlbumImgItem.h"
#include "engine/ZORAudioFileMgr.h"
#include "engine/ZORValueChanges.h"
#include "engine/save/ZORFileIO.h"
#include "platform/core/Workers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtEndian>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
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

bool make(const QString& path, const QStringList& encode, int seconds)
{
    QStringList arguments{
        u"-v"_s, u"error"_s, u"-nostdin"_s, u"-y"_s,
        u"-f"_s, u"lavfi"_s, u"-i"_s,       QStringLiteral("anoisesrc=d=%1:a=0.3:r=44100").arg(seconds)};
    arguments << encode << path;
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

// Every sync asked of the disk so far, whatever it was for.
quint64 allSyncs()
{
    using ZORFileIO::SyncFor;
    quint64 total = 0;
    for (const SyncFor what : {SyncFor::Journal, SyncFor::Data, SyncFor::Release, SyncFor::Folder})
        total += ZORFileIO::syncCount(what);
    return total;
}

// What any save that must put one file on the disk before it touches another waits for at
// least: a block written and synced into each of two files, one after the other.
class TwoSyncs {
public:
    explicit TwoSyncs(const QString& folder)
        : m_first(::open(QFile::encodeName(folder + u"/floor-1"_s).constData(), O_RDWR | O_CREAT, 0600))
        , m_second(::open(QFile::encodeName(folder + u"/floor-2"_s).constData(), O_RDWR | O_CREAT, 0600))
        , m_block(4096, 'x')
    {
        once();
    }
    ~TwoSyncs()
    {
        ::close(m_first);
        ::close(m_second);
    }
    TwoSyncs(const TwoSyncs&) = delete;
    TwoSyncs& operator=(const TwoSyncs&) = delete;

    bool once()
    {
        m_block[0] = char(m_block[0] + 1);
        return ::pwrite(m_first, m_block.constData(), m_block.size(), 0) == m_block.size() && ::fdatasync(m_first) == 0
            && ::pwrite(m_second, m_block.constData(), m_block.size(), 0) == m_block.size()
            && ::fdatasync(m_second) == 0;
    }

private:
    int m_first;
    int m_second;
    QByteArray m_block;
};

// ---- Peak memory of a cover save

constexpr double MaxRatio = 1.6;
constexpr double MaxSyncs = 2;
constexpr qint64 TailBytes = qint64(1) << 30;
constexpr qsizetype CoverBytes = 256 * 1024;
constexpr double PeakTargetMB = 100;
const char* const CoverPeakMode = "--cover-peak";

// The most this process has held in memory so far, in kB.
qint64 peakKilobytes()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// In a process of its own: gives the M4A at path a new cover, saves it and prints the peak.
int coverPeakChild(const QString& path)
{
    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(path, true);
    if (!file)
        return 2;
    QByteArray cover(CoverBytes, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32*>(cover.data()), cover.size() / 4);
    std::memcpy(cover.data(), "\xFF\xD8\xFF\xE0", 4);
    file->setValues(ZORValueChanges().setArtwork({ZORAudioAlbumImgItem::itemWithImgData(cover, 3)}));
    DQError error;
    if (!file->saveNew(path, &error)) {
        QTextStream(stderr) << "cover save failed: " << error.description << "\n";
        return 1;
    }
    platform::Workers::waitForIdle(10000);
    QTextStream(stdout) << peakKilobytes() << "\n";
    return 0;
}

// An M4A of a few seconds, its movie atom before or after its media data, with tags in room
// of their own and then TailBytes in a free atom at its end, which the disk keeps sparse.
bool makeWithTail(const QString& path, bool movieFirst)
{
    QStringList encode{u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"128k"_s};
    if (movieFirst)
        encode << u"-movflags"_s << u"+faststart"_s;
    if (!make(path, encode, 5))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const qint64 end = file.size();
    char header[8];
    qToBigEndian(quint32(TailBytes), header);
    std::memcpy(header + 4, "free", 4);
    return file.seek(end) && file.write(header, 8) == 8 && file.resize(end + TailBytes);
}

// The peak memory of the cover save in a child process, in MB; negative when it failed.
double coverSavePeakMB(const QString& path, QTextStream& out)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(CoverPeakMode), path});
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        out << "the cover save of " << path << " failed\n";
        return -1;
    }
    return child.readAllStandardOutput().trimmed().toLongLong() / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    const QTemporaryDir config;
    useBenchEnvironment(config);
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], CoverPeakMode) == 0)
        return coverPeakChild(QString::fromLocal8Bit(argv[2]));
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 15;
    QTextStream out(stdout);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;

    QStringList ratios;
    QStringList syncLines;
    TwoSyncs twoSyncs(dir.path());
    bool met = true;
    for (const Container& container : Containers) {
        const QString path = dir.filePath(QLatin1String(container.file));
        const QString pristine = path + u".pristine"_s;
        if (!make(path, container.encode, container.seconds) || !QFile::copy(path, pristine)) {
            out << container.name << ": the file could not be made\n";
            return 2;
        }
        const double megabytes = QFile(path).size() / 1e6;
        settle(dir.path());
        // The two saves take turns, so that both meet the disk in the same mood.
        const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(path, true);
        std::vector<double> bareTimes, ourTimes, floorTimes;
        quint64 syncs = 0;
        for (int run = 0; run < runs; ++run) {
            bareTimes.push_back(timed([&] { return bareSave(path, titleFor(2 * run)); }));
            floorTimes.push_back(timed([&] { return twoSyncs.once(); }));
            file->restoreFromLocal();
            const quint64 syncsBefore = allSyncs();
            ourTimes.push_back(timed([&] { return appSave(file, path, titleFor(2 * run + 1), out); }));
            // What the save leaves to a worker counts as well.
            platform::Workers::waitForIdle(10000);
            syncs += allSyncs() - syncsBefore;
        }
        const double syncsPerSave = double(syncs) / runs;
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
            && *std::min_element(ourTimes.begin(), ourTimes.end()) > 0 && ratio <= MaxRatio && syncsPerSave <= MaxSyncs;
        ratios << QStringLiteral("ratio %1 (fresh-read save in place / bare TagLib + fsync): %2 (target <= %3; "
                                 "two syncs in a row alone: %4)")
                      .arg(QString::fromLatin1(container.name), QString::number(ratio, 'f', 2),
                           QString::number(MaxRatio), QString::number(median(floorTimes) / bare, 'f', 2));
        syncLines << QStringLiteral("syncs per single save %1: %2 (target <= %3)")
                         .arg(QString::fromLatin1(container.name), QString::number(syncsPerSave, 'f', 2))
                         .arg(MaxSyncs);
    }

    // Each layout moves the tail when the cover outgrows the room of the tags: in place where
    // the media data comes first, through a working copy where the movie atom does.
    QStringList peaks;
    for (const bool movieFirst : {false, true}) {
        const QString path = dir.filePath(movieFirst ? u"tail-after-media.m4a"_s : u"tail-in-place.m4a"_s);
        if (!makeWithTail(path, movieFirst)) {
            out << "the M4A with a long tail could not be made\n";
            return 2;
        }
        const double peak = coverSavePeakMB(path, out);
        QFile::remove(path);
        met = met && peak > 0 && peak < PeakTargetMB;
        peaks << QStringLiteral(
                     "peak memory of a cover save of an M4A with 1 GB after its movie atom, %1: %2 MB (target < %3)")
                     .arg(movieFirst ? u"through a working copy"_s : u"in place"_s, QString::number(peak, 'f', 1))
                     .arg(PeakTargetMB);
    }
    for (const QString& line : syncLines + ratios + peaks)
        out << line << "\n";
    return met ? 0 : 1;
}
