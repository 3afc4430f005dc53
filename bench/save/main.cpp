// Times one change saved in place through the application's save (the container writer and
// the safe save) of a file read afresh, against the floor of any save guarded by a journal:
// a bare TagLib save of the same change followed by the two syncs such a save waits for, a
// block of the journal's size written and synced in the file's folder, then the file synced.
// Beside it, the ratio to a bare TagLib save followed by one fsync. The files are a 5 MB MP3,
// a 30 MB FLAC, a 10 MB M4A and a 300 MB WAV whose tags have room to spare, saved with a new
// title, and a small MP3 with a 256 KB cover, saved with a new title and with a new cover of
// the same size. The syncs each of those saves asks of the disk are counted; then the cost
// per MB of a change that outgrows that room and moves the audio. Last, the peak memory of a
// cover save of an M4A with 1 GB after its movie atom, once written in place and once
// through a working copy, each in a process of its own.
//
// save [runs]: runs defaults to 15; the three saves take turns, in another order each run,
// so that the disk's moods meet them all, and the median run counts. The files are made with
// ffmpeg in a temporary folder. Build it in Release to time it. It exits with 1 when a
// target it prints is missed. save --saves-only CASE [runs] makes only the file of that case
// ("MP3 title", "covered MP3 cover", ...) and runs only the application's saves of it, for
// strace or a profiler to look at.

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

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double MaxFloorRatio = 1.25;
constexpr double MaxSyncs = 2;
constexpr qsizetype CoverBytes = 256 * 1024;
constexpr qsizetype BlockBytes = 4096;

enum class Change { Title, Cover };

struct Container {
    const char* name;
    const char* file;
    QStringList encode; // ffmpeg arguments between the input and the output
    int seconds;
    bool audioMovesWhenTagsGrow;
    bool covered; // it carries a cover of CoverBytes, and a save of a new one is timed too
};

const QStringList Mp3Encoding{u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"128k"_s};

const Container Containers[] = {
    {"MP3", "bench.mp3", Mp3Encoding, 320, true, false},
    {"FLAC", "bench.flac", {u"-ac"_s, u"2"_s, u"-c:a"_s, u"flac"_s}, 180, true, false},
    {"M4A",
     "bench.m4a",
     {u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"256k"_s, u"-movflags"_s, u"+faststart"_s},
     320,
     true,
     false},
    {"WAV", "bench.wav", {u"-ac"_s, u"2"_s, u"-c:a"_s, u"pcm_s16le"_s}, 1720, false, false},
    {"covered MP3", "covered.mp3", Mp3Encoding, 20, true, true},
};

QString caseName(const Container& container, Change change)
{
    return QString::fromLatin1(container.name) + (change == Change::Title ? u" title"_s : u" cover"_s);
}

// A cover of CoverBytes that starts as a JPEG does; each seed gives other bytes.
QByteArray coverBytes(quint32 seed)
{
    QByteArray cover(CoverBytes, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    generator.fillRange(reinterpret_cast<quint32*>(cover.data()), cover.size() / 4);
    std::memcpy(cover.data(), "\xFF\xD8\xFF\xE0", 4);
    return cover;
}

// The two covers the saves take turns with, so that each save writes other bytes.
const QByteArray& coverFor(int index)
{
    static const std::array<QByteArray, 2> covers{coverBytes(1), coverBytes(2)};
    return covers[size_t(index % 2)];
}

// Titles of one length, so that every save fits the same room.
QString titleFor(int index, int length = 13)
{
    return QStringLiteral("Title %1").arg(index, length - 6, 10, QLatin1Char('0'));
}

TagLib::String taglibText(const QString& text) { return TagLib::String(text.toStdString(), TagLib::String::UTF8); }

// The change made and saved by TagLib alone, without a sync. An MP3 keeps one ID3v2.4 tag
// and nothing else, as the application saves it; its cover is the only picture.
bool taglibSave(const QString& path, Change change, int index)
{
    const QByteArray name = QFile::encodeName(path);
    if (!path.endsWith(u".mp3"_s)) {
        TagLib::FileRef file(name.constData());
        if (file.isNull())
            return false;
        file.tag()->setTitle(taglibText(titleFor(index)));
        return file.save();
    }
    TagLib::MPEG::File file(name.constData());
    if (!file.isValid())
        return false;
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    if (change == Change::Title) {
        tag->setTitle(taglibText(titleFor(index)));
    } else {
        tag->removeFrames("APIC");
        auto* picture = new TagLib::ID3v2::AttachedPictureFrame;
        picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        picture->setMimeType("image/jpeg");
        const QByteArray& cover = coverFor(index);
        picture->setPicture(TagLib::ByteVector(cover.constData(), static_cast<unsigned int>(cover.size())));
        tag->addFrame(picture);
    }
    return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4);
}

bool make(const QString& path, const QStringList& encode, int seconds, bool covered = false)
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
    {
        TagLib::FileRef file(QFile::encodeName(path).constData());
        if (file.isNull())
            return false;
        file.tag()->setArtist("An artist");
        if (!file.save())
            return false;
    }
    return taglibSave(path, Change::Title, 0) && (!covered || taglibSave(path, Change::Cover, 0));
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

bool syncFile(const QString& path, bool dataOnly)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
    const bool synced = fd >= 0 && (dataOnly ? ::fdatasync(fd) : ::fsync(fd)) == 0;
    if (fd >= 0)
        ::close(fd);
    return synced;
}

bool bareSave(const QString& path, Change change, int index)
{
    return taglibSave(path, change, index) && syncFile(path, false);
}

// The least any save guarded by a journal waits for: the change saved, a block of the size of
// its journal written and synced beside the file, then the file synced.
class Floor {
public:
    explicit Floor(const QString& folder)
        : m_journal(::open(QFile::encodeName(folder + u"/floor-journal"_s).constData(), O_RDWR | O_CREAT, 0600))
        , m_block(BlockBytes + CoverBytes, 'x')
    {
        // The block's room is made once, as a journal slot's is.
        writeJournal(m_block.size());
        ::fsync(m_journal);
    }
    ~Floor() { ::close(m_journal); }
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    bool save(const QString& path, Change change, int index)
    {
        // A new title changes a block of the tag; a new cover, the blocks of the picture as well.
        const qsizetype journalBytes = change == Change::Cover ? BlockBytes + CoverBytes : BlockBytes;
        return taglibSave(path, change, index) && writeJournal(journalBytes) && ::fdatasync(m_journal) == 0
            && syncFile(path, true);
    }

private:
    bool writeJournal(qsizetype size)
    {
        m_block[0] = char(m_block[0] + 1);
        return ::pwrite(m_journal, m_block.constData(), size_t(size), 0) == size;
    }

    int m_journal;
    QByteArray m_block;
};

// The file read afresh from its path, as a new object.
ZORAudioFilePtr readAfresh(const QString& path, QTextStream& out)
{
    ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(path, true);
    if (!file)
        out << path << " could not be read\n";
    return file;
}

// Gives the file read afresh the change of the index-th save.
void edit(ZORAudioFile& file, Change change, int index)
{
    if (change == Change::Title)
        file.setter(QStringLiteral("title"), titleFor(index));
    else
        file.setValues(ZORValueChanges().setArtwork({ZORAudioAlbumImgItem::itemWithImgData(coverFor(index), 3)}));
}

bool appSave(const ZORAudioFilePtr& file, const QString& path, QTextStream& out)
{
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

QString loadAverage()
{
    QFile load(u"/proc/loadavg"_s);
    return load.open(QIODevice::ReadOnly) ? QString::fromLatin1(load.readAll().split(' ').mid(0, 3).join(' '))
                                          : u"unknown"_s;
}

QString ms(double value) { return QString::number(value, 'f', 2); }

// The medians of one case's saves.
struct Timings {
    double bare;  // bare TagLib save + fsync
    double floor; // bare TagLib save + the two syncs
    double ours;  // the application's save of a file read afresh
    double syncsPerSave;
    bool failed;
};

// The three saves take turns, each run in another order, on the same file; index makes each
// save's change one the save before did not make.
Timings timeCase(const QString& path, Change change, int runs, Floor& floor, QTextStream& out)
{
    std::vector<double> bareTimes, floorTimes, ourTimes;
    quint64 syncs = 0;
    int index = 1;
    for (int run = 0; run < runs; ++run) {
        for (int turn = 0; turn < 3; ++turn, ++index) {
            switch ((run + turn) % 3) {
            case 0:
                bareTimes.push_back(timed([&] { return bareSave(path, change, index); }));
                break;
            case 1:
                floorTimes.push_back(timed([&] { return floor.save(path, change, index); }));
                break;
            default: {
                const ZORAudioFilePtr file = readAfresh(path, out);
                if (file)
                    edit(*file, change, index);
                const quint64 syncsBefore = allSyncs();
                ourTimes.push_back(timed([&] { return file && appSave(file, path, out); }));
                // What the save leaves to a worker counts as well.
                platform::Workers::waitForIdle(10000);
                syncs += allSyncs() - syncsBefore;
            }
            }
        }
    }
    const auto failed
        = [](const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()) <= 0; };
    return {median(bareTimes), median(floorTimes), median(ourTimes), double(syncs) / runs,
            failed(bareTimes) || failed(floorTimes) || failed(ourTimes)};
}

QList<Change> changesOf(const Container& container)
{
    return container.covered ? QList<Change>{Change::Title, Change::Cover} : QList<Change>{Change::Title};
}

// Only the application's saves of one case, for strace or a profiler; the file is made first.
int savesOnly(const QString& wanted, int runs)
{
    QTextStream out(stdout);
    QTemporaryDir dir;
    for (const Container& container : Containers) {
        for (const Change change : changesOf(container)) {
            if (caseName(container, change) != wanted)
                continue;
            const QString path = dir.filePath(QLatin1String(container.file));
            if (!make(path, container.encode, container.seconds, container.covered))
                return 2;
            settle(dir.path());
            for (int run = 0; run < runs; ++run) {
                const ZORAudioFilePtr file = readAfresh(path, out);
                if (!file)
                    return 1;
                edit(*file, change, run + 1);
                if (!appSave(file, path, out))
                    return 1;
                platform::Workers::waitForIdle(10000);
            }
            return 0;
        }
    }
    out << "no case is named " << wanted << "\n";
    return 2;
}

// ---- Peak memory of a cover save

constexpr qint64 TailBytes = qint64(1) << 30;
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
    file->setValues(ZORValueChanges().setArtwork({ZORAudioAlbumImgItem::itemWithImgData(coverBytes(7), 3)}));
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
    if (argc >= 3 && qstrcmp(argv[1], "--saves-only") == 0)
        return savesOnly(QString::fromLocal8Bit(argv[2]), argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 50);
    const int runs = countArgument(argc, argv, 15);
    QTextStream out(stdout);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;

    QStringList ratios;
    QStringList syncLines;
    Floor floor(dir.path());
    bool met = true;
    for (const Container& container : Containers) {
        const QString path = dir.filePath(QLatin1String(container.file));
        const QString pristine = path + u".pristine"_s;
        if (!make(path, container.encode, container.seconds, container.covered) || !QFile::copy(path, pristine)) {
            out << container.name << ": the file could not be made\n";
            return 2;
        }
        const double megabytes = QFile(path).size() / 1e6;
        settle(dir.path());
        for (const Change change : changesOf(container)) {
            const QString name = caseName(container, change);
            const Timings times = timeCase(path, change, runs, floor, out);
            out << name << " (" << QString::number(megabytes, 'f', 1) << " MB): floor " << ms(times.floor)
                << " ms, in place " << ms(times.ours) << " ms, bare TagLib + fsync " << ms(times.bare) << " ms\n";
            const double ratio = times.ours / times.floor;
            met = met && !times.failed && ratio <= MaxFloorRatio && times.syncsPerSave <= MaxSyncs;
            ratios << QStringLiteral("ratio %1 (save in place of a file read afresh / floor): %2 (target <= %3); "
                                     "floor %4 ms, in place %5 ms; / bare TagLib + fsync: %6; load %7")
                          .arg(name, QString::number(ratio, 'f', 2), QString::number(MaxFloorRatio), ms(times.floor),
                               ms(times.ours), QString::number(times.ours / times.bare, 'f', 2), loadAverage());
            syncLines << QStringLiteral("syncs per single save %1: %2 (target <= %3)")
                             .arg(name, QString::number(times.syncsPerSave, 'f', 2))
                             .arg(MaxSyncs);
        }
        if (container.audioMovesWhenTagsGrow) {
            // Each run starts from the padded file and outgrows its room.
            double total = 0;
            for (int run = 0; run < 3; ++run) {
                QFile::remove(path);
                QFile::copy(pristine, path);
                const ZORAudioFilePtr fresh = readAfresh(path, out);
                if (!fresh)
                    return 1;
                fresh->setter(QStringLiteral("title"), titleFor(run, 20000));
                QElapsedTimer timer;
                timer.start();
                if (!appSave(fresh, path, out))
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
