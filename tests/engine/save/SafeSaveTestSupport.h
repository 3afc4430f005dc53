#pragma once

#include "engine/save/ZORSafeSave.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>

// What the tests of the safe save share: copies of fixtures, the state folder the journals
// live in, and the stage hook that stops a save as a kill would.
namespace safesavetest {

using Signature = ZORSafeSave::AudioSignature;

// Everything in the folder but the names given: what a save left behind.
QStringList leftovers(const QString& folder, const QStringList& expected);
QString titleOf(const QString& path);
struct stat statusOf(const QString& path);
Signature signatureOf(const QString& path);
// Writes a title, and a comment of the given size to make the tags grow.
ZORSafeSave::WriteStep tagWriter(const QString& title, int commentSize = 100);
// Room for the largest comment the tests write.
extern const ZORSafeSave::Checks LargeTags;
// The journals a recovery would still roll back.
QStringList liveJournals();

// Keeps XDG_STATE_HOME on a folder of the test's own while it lives, so that the journals'
// slots and the journals set aside can be seen.
class ScopedStateHome {
public:
    ScopedStateHome();
    ~ScopedStateHome();
    ScopedStateHome(const ScopedStateHome&) = delete;
    ScopedStateHome& operator=(const ScopedStateHome&) = delete;
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
};

// A copy of a fixture, in a folder of its own unless given one, with what it held before
// the save, to check that a failed save left it alone.
class Target {
public:
    explicit Target(const char* fixture, const QString& folder = {});

    void expectUntouched() const;
    void expectAlone() const;
    const QString& path() const { return m_path; }
    const QString& folder() const { return m_folder; }
    QString name() const;

    QByteArray before;
    Signature expected;

private:
    QTemporaryDir m_ownFolder;
    QString m_folder;
    QString m_path;
};

// Stops the save at a stage, as a killed process would, after fn has done its part; or lets
// it go on from there.
class StopAt {
public:
    enum Then { Stop, GoOn };
    StopAt(ZORSafeSave::Stage stage, std::function<void(int fd)> fn = {}, Then then = Stop);
    ~StopAt();
    StopAt(const StopAt&) = delete;
    StopAt& operator=(const StopAt&) = delete;
};

} // namespace safesavetest
