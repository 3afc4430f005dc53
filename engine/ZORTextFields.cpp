/*
 * Picks the plain text fields a save has to write, by comparing the file's working values with
 * what the caller's test says is stored, and turns the raw bytes of such fields into text.
 */
#include "engine/ZORTextFields.h"

#include "engine/ZORAudioFile.h"

#include <QStringDecoder>

namespace ZORTextFields {

const QList<Field>& aiffTextChunks()
{
    static const QList<Field> chunks{
        {QStringLiteral("NAME"), QStringLiteral("title"), false},
        {QStringLiteral("AUTH"), QStringLiteral("artist"), false},
        {QStringLiteral("(c) "), QStringLiteral("copyright"), false},
        {QStringLiteral("ANNO"), QStringLiteral("comment"), false},
    };
    return chunks;
}

QList<std::pair<QString, QString>> writes(const ZORAudioFile& file, const QList<Field>& fields,
                                          const std::function<bool(const QString& id)>& held)
{
    QList<std::pair<QString, QString>> out;
    for (const Field& field : fields) {
        const QString value = file.getter(field.key);
        const bool holds = held(field.id);
        // With the AIFF table, a held NAME whose title was cleared gives {"NAME", ""}, a removal;
        // an absent NAME gives nothing, since created is false.
        if (holds ? file.fieldChanged(field.key) : field.created && !value.isEmpty())
            out.append({field.id, value});
    }
    return out;
}

QString decoded(const QByteArray& bytes)
{
    qsizetype end = bytes.size();
    // Zeros inside the text stay.
    while (end > 0 && bytes.at(end - 1) == '\0')
        --end;
    const QByteArray text = bytes.left(end);
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString decodedText = utf8.decode(text);
    // Bytes E9 20 are invalid UTF-8, so the whole text is decoded again as Latin-1.
    return utf8.hasError() ? QString::fromLatin1(text) : decodedText;
}

} // namespace ZORTextFields
