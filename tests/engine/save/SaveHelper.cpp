// A second process that saves through the application's save, for the tests that need one.
//
// save-helper race <path> <name> <count>: saves the titles <name>-0 .. <name>-<count - 1>
//     one after another, every other one long enough to move the audio; prints the name of
//     each save reported done, and exits 1 when any was refused.
// save-helper measure <path>: saves a new title once; prints whether it was saved, the
//     milliseconds it took and the peak memory of the process in KiB, and why it was not
//     saved on the error output.
// save-helper cover <path> <picture>: as measure, but saves the picture file's bytes as the
//     only cover instead.
// save-helper title <title> <path>...: saves the title into each file, with a journal of its
//     own where it is one file and several at once as Save All does where there are more;
//     exits 1 when any was not saved.
// save-helper read <path>: as measure, but only reads the file.

#include "engine/ZORAudioAlbumImgItem.h"
#include "engine/ZORAudioFileMgr.h"
#include "engine/ZORValueChanges.h"
#include "engine/save/ZORSaveGroup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <atomic>
#include <functional>

namespace {

bool saveChange(const QString& path, const std::function<void(ZORAudioFile&)>& change, DQError* error)
{
    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(path, true);
    if (!file)
        return false;
    change(*file);
    return file->saveNew(path, error);
}

bool saveTitle(const QString& path, const QString& title, DQError* error)
{
    return saveChange(
        path, [&title](ZORAudioFile& file) { file.setter(QStringLiteral("title"), title); }, error);
}

bool saveCover(const QString& path, const QString& picture, DQError* error)
{
    QFile source(picture);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    return saveChange(
        path,
        [&bytes](ZORAudioFile& file) {
            file.setValues(ZORValueChanges().setArtwork(
                {ZORAudioAlbumImgItem::itemWithImgData(bytes, ZORCoverArtTypeFrontCover)}));
        },
        error);
}

// The process's own peak: the peak getrusage() gives also counts what the parent held when it
// started this process.
qint64 peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (arguments.size() == 5 && arguments[1] == QLatin1String("race")) {
        bool allSaved = true;
        for (int i = 0; i < arguments[4].toInt(); ++i) {
            const QString name = QStringLiteral("%1-%2").arg(arguments[3]).arg(i);
            DQError error;
            if (saveTitle(arguments[2], name + QString(i % 2 ? 20000 : 0, QLatin1Char('x')), &error)) {
                out << name << Qt::endl;
            } else {
                err << name << ": " << error.description << Qt::endl;
                allSaved = false;
            }
        }
        return allSaved ? 0 : 1;
    }
    if (arguments.size() >= 4 && arguments[1] == QLatin1String("title")) {
        const QStringList paths = arguments.mid(3);
        std::atomic<bool> allSaved{true};
        const auto saveOne = [&](qsizetype i) {
            DQError error;
            if (!saveTitle(paths[i], arguments[2], &error)) {
                allSaved = false;
                qWarning("%s: %s", qPrintable(paths[i]), qPrintable(error.description));
            }
            return true;
        };
        if (paths.size() == 1)
            saveOne(0);
        else
            ZORSaveGroup().run(paths.size(), ZORSaveGroup::defaultWidth(), saveOne);
        return allSaved ? 0 : 1;
    }
    const bool measure = arguments.size() == 3 && arguments[1] == QLatin1String("measure");
    const bool read = arguments.size() == 3 && arguments[1] == QLatin1String("read");
    if (measure || read || (arguments.size() == 4 && arguments[1] == QLatin1String("cover"))) {
        QElapsedTimer timer;
        timer.start();
        DQError error;
        const bool saved = read ? ZORAudioFileMgr::createAudioFileWithPath(arguments[2], true) != nullptr
            : measure           ? saveTitle(arguments[2], QStringLiteral("Measured"), &error)
                                : saveCover(arguments[2], arguments[3], &error);
        const qint64 elapsed = timer.elapsed();
        out << (saved ? 1 : 0) << ' ' << elapsed << ' ' << peakKiB() << Qt::endl;
        err << error.description << Qt::endl;
        return 0;
    }
    err << "usage: save-helper race <path> <name> <count> | measure <path> | cover <path> <picture>"
           " | read <path> | title <title> <path>..."
        << Qt::endl;
    return 2;
}
