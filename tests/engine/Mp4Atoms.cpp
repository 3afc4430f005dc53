/*
 * Reads and writes MP4 metadata items by running a Python script, with JSON carrying the items in
 * both directions and payloads as hex, since JSON strings cannot hold raw bytes. A failed run is
 * recorded as a test failure and the caller goes on with whatever was printed. The engine's own
 * view of the same file comes from openM4A.
 */
#include "tests/engine/Mp4Atoms.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

// Debian's mutagen is installed for the system's own interpreter.
const QString Python = QStringLiteral("/usr/bin/python3");
// The macro has to be a string literal, as it is joined to the file name at compile time.
const QString Script = QStringLiteral(ORRELBY_ENGINE_TESTS_DIR "/mp4-atoms.py");

// Waits up to 30 seconds. A process that cannot start, crashes, runs over or exits non-zero fails
// the test with its error output.
QByteArray run(const QStringList& arguments)
{
    QProcess process;
    process.start(Python, QStringList{Script} + arguments);
    const bool finished = process.waitForFinished(30000);
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << "mp4-atoms.py " << arguments.join(u' ').toStdString() << ": " << process.readAllStandardError().constData();
    return process.readAllStandardOutput();
}

} // namespace

// Highest byte first: 258 in two bytes is 01 02. Higher bits that do not fit are dropped, and
// bytes may be 8 at most.
Mp4Atoms::Data Mp4Atoms::integer(quint64 value, int bytes)
{
    QByteArray payload;
    for (int i = bytes - 1; i >= 0; --i)
        payload.append(char((value >> (8 * i)) & 0xFF));
    return {21, payload};
}

std::optional<Mp4Atoms::Items> Mp4Atoms::dump(const QString& path)
{
    const QJsonDocument document = QJsonDocument::fromJson(run({QStringLiteral("dump"), path}));
    // Output that is no JSON object, as after a failed run, gives none; an empty object gives an
    // empty map instead.
    if (!document.isObject())
        return std::nullopt;
    Items items;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        DataList datas;
        for (const QJsonValue& data : it.value().toArray())
            datas.append({data[QStringLiteral("type")].toInt(), QByteArray::fromHex(data[QStringLiteral("hex")].toString().toLatin1())});
        items.insert(it.key(), datas);
    }
    return items;
}

void Mp4Atoms::write(const QString& path, const QMap<QString, std::optional<DataList>>& items)
{
    QJsonObject object;
    for (auto it = items.begin(); it != items.end(); ++it) {
        // Null asks for removal, while a list without atoms is sent as an empty array.
        if (!it.value()) {
            object.insert(it.key(), QJsonValue::Null);
            continue;
        }
        QJsonArray datas;
        for (const Data& data : *it.value())
            datas.append(QJsonObject{{QStringLiteral("type"), data.type}, {QStringLiteral("hex"), QString::fromLatin1(data.payload.toHex())}});
        object.insert(it.key(), datas);
    }
    // The JSON is one argument passed without a shell, so its quotes need no escaping.
    run({QStringLiteral("write"), path, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact))});
}

void Mp4Atoms::layout(const QString& path, const char* name)
{
    run({QStringLiteral("layout"), path, QString::fromLatin1(name)});
}

// The object is returned whatever dumpMediaAttribInfo reports, so a caller who needs the outcome
// has to pass error.
std::shared_ptr<ZORM4AAudioFile> openM4A(const QString& path, DQError* error)
{
    auto file = std::make_shared<ZORM4AAudioFile>();
    file->setFilePath(path);
    file->setEumFileType(ZORFileTypeMP4);
    file->setFileKind(QStringLiteral("QuickTime Audio File"));
    file->dumpMediaAttribInfo(error);
    return file;
}

} // namespace testsupport
