#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace testsupport {

// Every native tag field of the file as an independent reader (mutagen) reads it: each field
// name with the list of its values; none when the reader failed (the failure is reported).
std::optional<QJsonObject> nativeTagFields(const QString& path);

// One line per field whose values differ between the two readings, with both; "" when none.
QString nativeFieldDifferences(const QJsonObject& before, const QJsonObject& after);

// The fields without the encoding of each value: TagLib may store a text in another encoding,
// and the text is what must stay.
QJsonObject withoutEncodings(const QJsonObject& fields);

// What Python run with the arguments (a script and its arguments, or "-c" and code) prints as
// JSON; none when it failed (the failure is reported).
std::optional<QJsonValue> pythonJson(const QStringList& arguments);

// Runs the Python script with the path and one "key=value" argument a pair; false when it failed.
bool runWithTagPairs(const QString& script, const QString& path, const QMap<QString, QString>& easyTags);

// Sets these fields (mutagen's easy keys) in the file's tag, keeping the others, as another
// program would; false when the writer failed.
bool setEasyTags(const QString& path, const QMap<QString, QString>& easyTags);

} // namespace testsupport
