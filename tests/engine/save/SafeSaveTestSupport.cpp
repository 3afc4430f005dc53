/*
 * Gives the tests of the safe save copied fixtures, readers for what is on disk afterwards, and a
 * way to interrupt a save. A Target records the bytes and signature of its copy first; the test
 * then saves, perhaps with a StopAt alive, and compares. StopAt and ScopedStateHome change state
 * of the whole process, the stage hook and an environment variable, and undo it in their
 * destructors, so they must outlive the save they are meant for.
 */
#include "tests/engine/save/SafeSaveTestSupport.h"

#include "engine/save/ZORSaveJournal.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

#include <taglib/fileref.h>
#include <taglib/tag.h>

using namespace Qt::Literals::StringLiterals;

namespace safesavetest {

ZORTagInventory inventoryOf(const QByteArray& bytes)
{
    // Reads past the end come back short: with 10 bytes, a read of 4 at offset 8 copies 2, and one
    // at offset 12 copies 0.
    const auto read = [&bytes](qint64 offset, char* out, qint64 length) {
        const qint64 count = std::clamp<qint64>(bytes.size() - offset, 0, length);
        std::memcpy(out, bytes.constData() + offset, size_t(count));
        return count;
    };
    return ZORTagInventory::of(read, bytes.size());
}

using testsupport::readBytes;

QStringList leftovers(const QString& folder, const QStringList& expected)
{
    // Hidden and system entries are included, so that dot files and broken links left by a save
    // show up too.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : expected)
        names.removeAll(name);
    return names;
}

QString titleOf(const QString& path)
{
    const TagLib::FileRef file(QFile::encodeName(path).constData());
    // to8Bit(true) gives UTF-8, which fromStdString() expects. A file TagLib cannot open gives a
    // null string.
    return file.isNull() ? QString() : QString::fromStdString(file.tag()->title().to8Bit(true));
}

struct stat statusOf(const QString& path)
{
    // Zeroed first, so a path that cannot be read gives a status of zeros.
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status;
}

Signature signatureOf(const QString& path)
{
    DQError error;
    const auto signature = ZORSafeSave::readSignature(path, &error);
    EXPECT_TRUE(signature) << error.description.toStdString();
    // A failed read marks the test as failed but does not end it; the caller goes on with an empty
    // signature.
    return signature.value_or(Signature{});
}

ZORSafeSave::WriteStep tagWriter(const QString& title, int commentSize)
{
    // Captured by value, because the step runs after this function has returned.
    return [=](TagLib::IOStream* stream, DQError*) {
        TagLib::FileRef file(stream);
        if (file.isNull())
            return false;
        file.tag()->setTitle(TagLib::String(title.toStdString(), TagLib::String::UTF8));
        file.tag()->setComment(TagLib::String(std::string(size_t(commentSize), 'c')));
        return file.save();
    };
}

const ZORSafeSave::Checks LargeTags{ZORSafeSave::readSignature, {}, 400000, std::chrono::seconds(20), std::nullopt};

QStringList liveJournals()
{
    QStringList live;
    const QDir journals(ZORSaveJournal::slotsFolder());
    for (const QString& name : journals.entryList(QDir::Files)) {
        // A slot counts as live only while its file begins with this marker.
        if (readBytes(journals.filePath(name)).startsWith("ORRELBYJOURNAL"))
            live << name;
    }
    return live;
}

ScopedStateHome::ScopedStateHome() : m_saved(qgetenv("XDG_STATE_HOME"))
{
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir.path()));
}

ScopedStateHome::~ScopedStateHome()
{
    qputenv("XDG_STATE_HOME", m_saved);
}

// The folder and path are built in the order the members are declared: m_ownFolder must exist
// before m_folder can take its path, and m_path needs m_folder.
Target::Target(const char* fixture, const QString& folder)
    : m_folder(folder.isEmpty() ? m_ownFolder.path() : folder)
    , m_path(m_folder + u"/"_s + QString::fromUtf8(fixture))
{
    if (!QFile::copy(testsupport::fixturePath(QString::fromUtf8(fixture)), m_path))
        qFatal("cannot copy fixture %s", fixture);
    // QFile::copy() takes over the fixture's permissions, so a read-only fixture would otherwise
    // give a copy that cannot be written.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    before = readBytes(m_path);
    expected = signatureOf(m_path);
}

void Target::expectUntouched() const
{
    EXPECT_EQ(readBytes(m_path), before) << "the target changed";
    expectAlone();
}

void Target::expectAlone() const
{
    EXPECT_EQ(leftovers(m_folder, {name()}), QStringList());
}

QString Target::name() const
{
    return QFileInfo(m_path).fileName();
}

StopAt::StopAt(ZORSafeSave::Stage stage, std::function<void(int fd)> fn, Then then)
{
    // Returning true lets the save go on, so other stages pass untouched. At the chosen stage fn
    // runs first, with the save's descriptor, and then Stop returns false.
    ZORSafeSave::setStageHook([stage, fn, then](ZORSafeSave::Stage reached, int fd) {
        if (reached != stage)
            return true;
        if (fn)
            fn(fd);
        return then == GoOn;
    });
}

StopAt::~StopAt()
{
    // This clears the hook and does not bring back an earlier one, so only one StopAt should be
    // alive at a time.
    ZORSafeSave::setStageHook({});
}

} // namespace safesavetest
