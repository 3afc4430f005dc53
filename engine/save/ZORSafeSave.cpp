#include "engine/save/ZORSafeSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/oggfile.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const QString ZORSafeSave::ErrorDomain = QStringLiteral("ZORSafeSave");

namespace {

// When TagLib's writes failed for lack of room (a full device, a quota, a size limit),
// growing the written file by this much fails as well, and says why.
constexpr qint64 Headroom = 64 * 1024;
constexpr int LengthToleranceMs = 2;
constexpr int BitrateToleranceKbps = 1;
constexpr qsizetype FileNameMax = 255;

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QString quoted(const QString& path)
{
    return QStringLiteral("“%1”").arg(QFileInfo(path).fileName());
}

QString systemError(int code)
{
    char buffer[256];
    return QString::fromLocal8Bit(::strerror_r(code, buffer, sizeof buffer));
}

// Closes its descriptor when it goes.
class FileHandle {
public:
    explicit FileHandle(int fd) : m_fd(fd) {}
    ~FileHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int fd() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

// A new hidden file named after the one it stands in for, removed again unless kept.
class TemporaryFile {
public:
    TemporaryFile() = default;
    ~TemporaryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.isEmpty())
            ::unlink(encoded(m_path).constData());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // The suffix stays last, so that a reader picked by extension still fits; errno tells why it failed.
    bool create(const QString& folder, QString baseName, const QString& suffix)
    {
        const QByteArray tail = suffix.isEmpty() ? QByteArray() : '.' + encoded(suffix);
        QByteArray name;
        do {
            name = '.' + encoded(baseName) + ".XXXXXX" + tail;
            baseName.chop(1);
        } while (name.size() > FileNameMax && !baseName.isEmpty());
        QByteArray path = encoded(folder) + '/' + name;
        m_fd = ::mkostemps(path.data(), int(tail.size()), O_CLOEXEC);
        if (m_fd < 0)
            return false;
        m_path = QFile::decodeName(path);
        return true;
    }

    const QString& path() const { return m_path; }
    int fd() const { return m_fd; }
    void keep() { m_path.clear(); }

private:
    int m_fd = -1;
    QString m_path;
};

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// Copies the whole of one file over the start of the other; errno tells why it failed.
bool copyContents(int from, int to)
{
    if (::lseek(from, 0, SEEK_SET) < 0 || ::lseek(to, 0, SEEK_SET) < 0)
        return false;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), size_t(buffer.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0;
        if (!writeAll(to, buffer.constData(), got))
            return false;
    }
}

// Grows the file by Headroom and cuts it back; errno tells why it could not grow.
bool hasHeadroom(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return false;
    const QByteArray zeros(Headroom, '\0');
    int growError = 0;
    for (qint64 done = 0; done < Headroom && !growError;) {
        const ssize_t written = ::pwrite(fd, zeros.constData() + done, size_t(Headroom - done), status.st_size + done);
        if (written > 0)
            done += written;
        else if (written == 0 || errno != EINTR)
            growError = written == 0 ? ENOSPC : errno;
    }
    if (::ftruncate(fd, status.st_size) != 0)
        return false;
    errno = growError;
    return !growError;
}

// The copy takes the replaced file's permission bits, and its owner where we may give it.
bool takeOwnershipAndMode(int fd, const struct stat& original)
{
    if (::fchown(fd, original.st_uid, original.st_gid) != 0 && ::fchown(fd, uid_t(-1), original.st_gid) != 0) {
        // Only root may give a file away; the copy stays ours, under the same permission bits.
    }
    return ::fchmod(fd, original.st_mode & 07777) == 0;
}

void syncFolder(const QString& folder)
{
    const FileHandle handle(::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!handle.isOpen() || ::fsync(handle.fd()) != 0)
        qWarning("The folder %s could not be synced: %s", qPrintable(folder), qPrintable(systemError(errno)));
}

// One save: what it writes, what it checks against and where it reports.
struct SaveJob {
    QString target;
    const ZORSafeSave::AudioSignature& expected;
    const ZORSafeSave::WriteStep& write;
    const ZORSafeSave::SignatureReader& reader;
    DQError* error;

    bool fail(qint64 code, const QString& reason) const
    {
        DQSetError(error, ZORSafeSave::ErrorDomain, code, QStringLiteral("%1 was not saved: %2").arg(quoted(target), reason));
        return false;
    }

    // Reports errno, with the step that met it.
    bool failWithErrno(const QString& step) const
    {
        const int code = errno;
        return fail(code, QStringLiteral("%1 (%2)").arg(systemError(code), step));
    }

    // Runs the write step and makes sure no write of it can have failed for lack of room.
    bool writeInto(const QString& workingPath, int fd) const
    {
        DQError stepError;
        if (!write(workingPath, &stepError)) {
            if (stepError.domain.isEmpty() && stepError.description.isEmpty())
                return fail(ZORSafeSave::WriteFailed, QStringLiteral("its tags could not be written"));
            if (error)
                *error = stepError;
            return false;
        }
        return hasHeadroom(fd) || failWithErrno(QStringLiteral("while writing its tags"));
    }

    // Syncs the written file and reads it back.
    bool check(const QString& workingPath, int fd) const
    {
        struct stat status {};
        if (::fsync(fd) != 0 || ::fstat(fd, &status) != 0)
            return failWithErrno(QStringLiteral("while writing its tags"));
        const qint64 audioBytes = qint64(expected.lengthInMilliseconds)
            * qMax(expected.bitrate - BitrateToleranceKbps, 0) / 8 * 9 / 10;
        if (status.st_size < audioBytes)
            return fail(ZORSafeSave::CopyTooSmall,
                        QStringLiteral("the written file is too short to hold its audio (%1 bytes, at least %2 expected)")
                            .arg(status.st_size)
                            .arg(audioBytes));
        const auto written = reader(workingPath, nullptr);
        if (!written)
            return fail(ZORSafeSave::UnreadableAudio, QStringLiteral("the written file cannot be read as audio"));
        if (!expected.matches(*written))
            return fail(ZORSafeSave::AudioChanged,
                        QStringLiteral("writing its tags would change its audio (%1 before, %2 after)")
                            .arg(expected.toString(), written->toString()));
        return true;
    }

    // For a folder that takes no new file: writes the file itself, keeping a backup copy
    // in the temporary folder until the written file has been checked.
    bool saveInPlace(const QString& realPath, const struct stat& original) const
    {
        const QStorageInfo storage(QFileInfo(realPath).absolutePath());
        const qint64 room = ::geteuid() == 0 ? storage.bytesFree() : storage.bytesAvailable();
        if (room < qint64(original.st_size) + Headroom)
            return fail(ENOSPC, QStringLiteral("%1 (its folder takes no working copy, and saving in place needs room for one)")
                                    .arg(systemError(ENOSPC)));
        const FileHandle file(::open(encoded(realPath).constData(), O_RDWR | O_CLOEXEC));
        if (!file.isOpen())
            return failWithErrno(QStringLiteral("while opening it"));
        TemporaryFile backup;
        if (!backup.create(QDir::tempPath(), QFileInfo(realPath).completeBaseName(), QFileInfo(target).suffix())
            || !copyContents(file.fd(), backup.fd()) || ::fsync(backup.fd()) != 0)
            return failWithErrno(QStringLiteral("while keeping a backup copy"));

        if (writeInto(target, file.fd()) && check(target, file.fd()))
            return true;
        if (::ftruncate(file.fd(), 0) != 0 || !copyContents(backup.fd(), file.fd()) || ::fsync(file.fd()) != 0) {
            const QString restoreError = systemError(errno);
            if (error)
                error->description += QStringLiteral("; restoring it failed too (%1), its old content is in %2")
                                          .arg(restoreError, backup.path());
            backup.keep();
        }
        return false;
    }

    bool run() const
    {
        const QString realPath = QFileInfo(target).canonicalFilePath();
        struct stat original {};
        if (realPath.isEmpty()) {
            errno = ENOENT;
            return failWithErrno(QStringLiteral("while looking it up"));
        }
        if (::stat(encoded(realPath).constData(), &original) != 0)
            return failWithErrno(QStringLiteral("while looking it up"));
        if (!S_ISREG(original.st_mode))
            return fail(EINVAL, QStringLiteral("it is not a regular file"));
        if (::faccessat(AT_FDCWD, encoded(realPath).constData(), W_OK, AT_EACCESS) != 0)
            return failWithErrno(QStringLiteral("while opening it for writing"));

        const QString folder = QFileInfo(realPath).absolutePath();
        TemporaryFile working;
        if (!working.create(folder, QFileInfo(realPath).completeBaseName(), QFileInfo(target).suffix())) {
            if (errno == EACCES || errno == EPERM)
                return saveInPlace(realPath, original);
            return failWithErrno(QStringLiteral("while making a working copy"));
        }
        const FileHandle source(::open(encoded(realPath).constData(), O_RDONLY | O_CLOEXEC));
        if (!source.isOpen() || !copyContents(source.fd(), working.fd()))
            return failWithErrno(QStringLiteral("while making a working copy"));
        if (!writeInto(working.path(), working.fd()))
            return false;
        if (!takeOwnershipAndMode(working.fd(), original))
            return failWithErrno(QStringLiteral("while keeping its permissions"));
        if (!check(working.path(), working.fd()))
            return false;
        if (::rename(encoded(working.path()).constData(), encoded(realPath).constData()) != 0)
            return failWithErrno(QStringLiteral("while replacing it"));
        working.keep();
        syncFolder(folder);
        return true;
    }
};

} // namespace

bool ZORSafeSave::AudioSignature::matches(const AudioSignature& other) const
{
    return sampleRate == other.sampleRate && channels == other.channels
        && std::abs(lengthInMilliseconds - other.lengthInMilliseconds) <= LengthToleranceMs
        && (bitrate == 0 || std::abs(bitrate - other.bitrate) <= BitrateToleranceKbps);
}

QString ZORSafeSave::AudioSignature::toString() const
{
    return QStringLiteral("%1 ms, %2 Hz, %3 ch, %4 kb/s").arg(lengthInMilliseconds).arg(sampleRate).arg(channels).arg(bitrate);
}

std::optional<ZORSafeSave::AudioSignature> ZORSafeSave::readSignature(const QString& path, DQError* error)
{
    const TagLib::FileRef file(encoded(path).constData(), true, TagLib::AudioProperties::Average);
    const TagLib::AudioProperties* properties = file.isNull() ? nullptr : file.audioProperties();
    // TagLib's MPEG reader takes almost anything for a file, but then finds no audio in it.
    if (!properties || properties->sampleRate() <= 0 || properties->channels() <= 0) {
        DQSetError(error, ErrorDomain, UnreadableAudio, QStringLiteral("%1 cannot be read as audio").arg(quoted(path)));
        return std::nullopt;
    }
    AudioSignature signature{properties->lengthInMilliseconds(), properties->sampleRate(), properties->channels(),
                             properties->bitrate()};
    // TagLib works an Ogg stream's bitrate out from the file's size, tags included.
    if (dynamic_cast<const TagLib::Ogg::File*>(file.file()))
        signature.bitrate = 0;
    return signature;
}

bool ZORSafeSave::save(const QString& targetPath, const AudioSignature& expected, const WriteStep& write,
                       DQError* error, const SignatureReader& reader)
{
    return SaveJob{targetPath, expected, write, reader, error}.run();
}
