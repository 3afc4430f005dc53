/*
 * Leaves the reading and writing of tags to Python processes and compares what they report.
 * Readings pass through pythonJson, which turns a script's output into a JSON value and reports
 * failures to the running test; the writing helpers only return false. Field objects can be
 * stripped of their encodings before they are compared name by name.
 */
#include "tests/common/NativeTags.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

// Debian's mutagen is installed for the system's own interpreter.
const QString Python = QStringLiteral("/usr/bin/python3");
const QString Script = QStringLiteral(ORRELBY_TEST_COMMON_DIR "/native-tags.py");

QString compact(const QJsonValue& value)
{
    // A field that is missing is undefined, which keeps it apart from one that holds null.
    if (value.isUndefined())
        return QStringLiteral("(absent)");
    // A JSON document holds only an object or an array at its top, hence the wrapping: the text x
    // is shown as {"v":"x"}.
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("v"), value}}).toJson(QJsonDocument::Compact));
}

} // namespace

std::optional<QJsonObject> nativeTagFields(const QString& path)
{
    // A failed run has already been reported by pythonJson, so it is not reported twice.
    const std::optional<QJsonValue> fields = pythonJson({Script, path});
    if (!fields)
        return std::nullopt;
    if (!fields->isObject()) {
        ADD_FAILURE() << "native-tags.py gave no object for " << path.toStdString();
        return std::nullopt;
    }
    return fields->toObject();
}

std::optional<QJsonValue> pythonJson(const QStringList& arguments)
{
    QProcess process;
    process.start(Python, arguments);
    const bool finished = process.waitForFinished(30000);
    // A process that could not start also ends up here, as waiting for it returns false.
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << arguments.join(u' ').toStdString() << ": " << process.readAllStandardError().constData();
        return std::nullopt;
    }
    QJsonParseError error;
    // Wrapped, so that any JSON value parses.
    const QJsonDocument document = QJsonDocument::fromJson("{\"v\":" + process.readAllStandardOutput() + "}", &error);
    // A script that prints nothing leaves {"v":}, which does not parse and so counts as a failure.
    if (!document.isObject()) {
        ADD_FAILURE() << arguments.join(u' ').toStdString() << " gave no JSON: " << error.errorString().toStdString();
        return std::nullopt;
    }
    return document.object().value(QStringLiteral("v"));
}

QString nativeFieldDifferences(const QJsonObject& before, const QJsonObject& after)
{
    // The names of both readings are joined, so that added and removed fields show as well as
    // changed ones.
    QStringList names = before.keys() + after.keys();
    names.removeDuplicates();
    names.sort();
    QStringList lines;
    for (const QString& name : names) {
        // A removed title reads: title: {"v":["a"]} -> (absent). The three texts go into one arg
        // call, so a "%1" inside a value is not taken for a placeholder.
        if (before.value(name) != after.value(name))
            lines << QStringLiteral("%1: %2 -> %3").arg(name, compact(before.value(name)), compact(after.value(name)));
    }
    return lines.join(u'\n');
}

QJsonObject withoutEncodings(const QJsonObject& fields)
{
    QJsonObject plain;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        QJsonArray values;
        for (const QJsonValue& value : it.value().toArray()) {
            QJsonObject object = value.toObject();
            object.remove(QStringLiteral("encoding"));
            // A value that is not an object is kept as it is; its toObject above gave only an
            // empty object.
            values.append(value.isObject() ? QJsonValue(object) : value);
        }
        plain.insert(it.key(), values);
    }
    return plain;
}

bool runWithTagPairs(const QString& script, const QString& path, const QMap<QString, QString>& easyTags)
{
    // With "-c" Python takes that option as sys.argv[0], so the path is sys.argv[1] and the pairs
    // start at sys.argv[2].
    QStringList args{QStringLiteral("-c"), script, path};
    for (auto it = easyTags.cbegin(); it != easyTags.cend(); ++it)
        args << it.key() + u'=' + it.value();
    QProcess python;
    python.start(Python, args);
    return python.waitForFinished(30000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

bool setEasyTags(const QString& path, const QMap<QString, QString>& easyTags)
{
    // Only the first equals sign splits a pair, so "title=a=b" sets title to "a=b"; a key itself
    // cannot contain one.
    return runWithTagPairs(QStringLiteral("import sys, mutagen\n"
                                          "audio = mutagen.File(sys.argv[1], easy=True)\n"
                                          "for pair in sys.argv[2:]:\n"
                                          "    key, value = pair.split('=', 1)\n"
                                          "    audio[key] = value\n"
                                          "audio.save()\n"),
                           path, easyTags);
}

} // namespace testsupport
