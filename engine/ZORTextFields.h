#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

class ZORAudioFile;

// Plain text fields that a WAV or AIFF file holds beside its ID3v2 chunk (the INFO list, the
// text chunks), each named by an identifier and holding one field, and read by programs
// that read nothing else: a save keeps them current.
namespace ZORTextFields {

struct Field {
    QString id;
    QString key;
    bool created; // written also where the file lacks it, so those readers find the value
};

// The text chunks of an AIFF file (name, author, copyright, annotation) and their fields. A
// save writes those the file holds, and creates none.
const QList<Field>& aiffTextChunks();

// What a save of file writes into the fields, held telling which identifiers the file holds:
// identifier and text ("" removes the field). A field the file holds takes a changed value; one
// it lacks is created for a value where it may be. Everything else stays.
QList<std::pair<QString, QString>> writes(const ZORAudioFile& file, const QList<Field>& fields,
                                          const std::function<bool(const QString& id)>& held);

// 8-bit text in no stated encoding: UTF-8 where it is valid, else Latin-1, without the zeros
// that end it.
QString decoded(const QByteArray& bytes);

} // namespace ZORTextFields
