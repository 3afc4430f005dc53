/*
 * Reads and writes named secrets, trying the desktop keyring first and one file per secret when
 * the keyring job ends in an error. Reads and writes both wait for the asynchronous job in a local
 * event loop, so other main-thread events may run before they return. A write that reaches the
 * keyring also removes the file copy.
 */
#include "platform/Keyring/SecretStore.h"

#include "platform/core/Dispatch.h"
#include "platform/core/UserDefaults.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <qt6keychain/keychain.h>

namespace platform {

namespace {

const QString kService = QStringLiteral("Orrelby");

QString fallbackPath(const QString& name)
{
    // Percent-encoding turns a slash in the name into %2F, so "a/b" becomes the single file
    // "a%2Fb" and not a subdirectory.
    return SecretStore::fallbackDirectory() + QLatin1Char('/')
           + QString::fromLatin1(name.toUtf8().toPercentEncoding());
}

// Runs a keyring job to its end; the keyring answers over the session bus at once or fails.
void runToEnd(QKeychain::Job& job)
{
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    // The job lives on the caller's stack and is asked for its error and text after the loop, so
    // it must not delete itself when finished.
    job.setAutoDelete(false);
    job.start();
    loop.exec();
}

QString readFallback(const QString& name)
{
    QFile file(fallbackPath(name));
    // A file that cannot be opened reads the same as an empty secret.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool writeFallback(const QString& name, const QString& value, DQError* error)
{
    const QString directory = SecretStore::fallbackDirectory();
    if (!QDir().mkpath(directory)
        || !QFile::setPermissions(directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        DQSetError(error, QStringLiteral("org.orrelby.secrets"), 1, QStringLiteral("%1 cannot be made.").arg(directory));
        return false;
    }
    QSaveFile file(fallbackPath(name));
    // Access is narrowed before the secret is written, and commit() replaces the old file only
    // after every byte went in, so a failure keeps the previous value. Sizes are compared in UTF-8
    // bytes: "é" is one character but two bytes.
    const bool written = file.open(QIODevice::WriteOnly)
                         && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                         && file.write(value.toUtf8()) == value.toUtf8().size() && file.commit();
    if (!written)
        DQSetError(error, QStringLiteral("org.orrelby.secrets"), 2, file.errorString());
    return written;
}

} // namespace

QString SecretStore::fallbackDirectory()
{
    return QFileInfo(UserDefaults::standardStorePath()).absolutePath() + QStringLiteral("/secrets");
}

QString SecretStore::readSecret(const QString& name)
{
    Q_ASSERT(Dispatch::isMainThread());
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(name);
    runToEnd(job);
    if (job.error() == QKeychain::NoError)
        return job.textData();
    return readFallback(name);
}

bool SecretStore::writeSecret(const QString& name, const QString& value, DQError* error)
{
    Q_ASSERT(Dispatch::isMainThread());
    QKeychain::WritePasswordJob job(kService);
    job.setKey(name);
    job.setTextData(value);
    runToEnd(job);
    if (job.error() == QKeychain::NoError) {
        // A leftover file would bring back an older value whenever a later keyring read fails.
        QFile::remove(fallbackPath(name));
        return true;
    }
    return writeFallback(name, value, error);
}

} // namespace platform
