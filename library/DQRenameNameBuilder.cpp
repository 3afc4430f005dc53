/*
 * Builds a file's new name from a token pattern. The pattern is split into pieces, each piece is
 * matched against titles() to get its type, the type decides where its text comes from, and the
 * texts are joined before the extension is appended. A type is simply a position in titles(), so
 * that list, DQTokenPattern::tagTokens() and the RenameType numbers have to stay in step. Nothing
 * is kept between calls except constant lists.
 */
#include "library/DQRenameNameBuilder.h"

#include "app/core/ZORExtension.h"
#include "engine/DQString.h"
#include "library/DQTokenPattern.h"
#include "platform/core/DQLocalizedString.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// The value of the tag token of that type, re-decoded as a save does before it writes (only
// text the file stores as 8-bit characters).
QString fieldValue(const ZORAudioFile& file, qint32 type)
{
    // titles() puts the file name at 0, ahead of the tag tokens, so a type is one more than its
    // index here: TrackNumberType, 2, reads tagTokens().at(1). Callers must pass tag types only,
    // as type 0 would ask for index -1.
    const QString& key = DQTokenPattern::tagTokens().at(type - 1).key;
    const QString value = file.getter(key);
    return value.isEmpty() || !file.isLegacyText(key, value) ? value : ZORAudioFile::convertString(value, gEncoding());
}

// Keeps the part before the first "/" and pads it by the chosen style: "3/12" with "0x" becomes
// "3", then "03".
QString numberText(const QString& value, const QString& trackNumFmt)
{
    const QString number = value.section(QLatin1Char('/'), 0, 0);
    // An empty value, or one like "/12", adds nothing to the name rather than a formatted number.
    if (number.isEmpty())
        return QString();
    // The style is mapped to one of three fixed formats and never used as a format itself, so
    // asprintf always gets one %d for its one int.
    const QByteArray format = DQRenameNameBuilder::getTrackNumFmt(trackNumFmt).toLatin1();
    return QString::asprintf(format.constData(), int(DQString::intValue(number)));
}

// The dates are read from disk at each call, so a file no longer at its path gives no text. A
// style with slashes, such as "yyyy/MM/dd", puts "/" into the name, which the move then takes as
// sub-folders.
QString dateText(const ZORAudioFile& file, qint32 type)
{
    const QFileInfo info(file.filePath());
    if (!info.exists())
        return QString();
    // A creation date the file system does not keep gives nothing.
    const QDateTime date = type == DQRenameNameBuilder::DateCreatedType ? info.birthTime() : info.lastModified();
    return date.isValid() ? date.toString(file.dateFmt()) : QString();
}

QString tokenText(const QString& token, const ZORAudioFile& file, const QString& trackNumFmt)
{
    const qint32 type = DQRenameNameBuilder::getRenameTypeByStr(token);
    switch (type) {
    case DQRenameNameBuilder::LiteralType:
        return token;
    case DQRenameNameBuilder::FileNameType:
        // The extension is left out here because getDestNameWithTokenString appends it once, after
        // all the pieces.
        return DQTokenPattern::baseName(file.fileName());
    case DQRenameNameBuilder::TrackNumberType:
    case DQRenameNameBuilder::DiscNumberType:
        return numberText(fieldValue(file, type), trackNumFmt);
    case DQRenameNameBuilder::DateCreatedType:
    case DQRenameNameBuilder::DateModifiedType:
        return dateText(file, type);
    default:
        return fieldValue(file, type);
    }
}

// The tokens that take a tag's value, as against the file's own name and dates and literals.
bool isTagType(qint32 type)
{
    return type != DQRenameNameBuilder::LiteralType && type != DQRenameNameBuilder::FileNameType
        && type != DQRenameNameBuilder::DateCreatedType && type != DQRenameNameBuilder::DateModifiedType;
}

} // namespace

// The order is the numbering of the types: the file name at 0, the tag tokens from 1, then the two
// dates at 19 and 20. A tag token added or removed shifts the dates, and RenameType must follow.
// The titles are localized once, on the first call.
const QStringList& DQRenameNameBuilder::titles()
{
    static const QStringList list = [] {
        QStringList result{DQLocalizedString(QStringLiteral("File Name"))};
        for (const DQTokenPattern::TagToken& token : DQTokenPattern::tagTokens())
            result << token.title;
        return result << DQLocalizedString(QStringLiteral("Date Created"))
                      << DQLocalizedString(QStringLiteral("Date Modified"));
    }();
    return list;
}

qint32 DQRenameNameBuilder::getRenameTypeByStr(const QString& token)
{
    const qsizetype index = titles().indexOf(token);
    return index < 0 ? LiteralType : qint32(index);
}

// The width is a minimum: with "0x", 7 gives "07" while 123 stays "123".
QString DQRenameNameBuilder::getTrackNumFmt(const QString& style)
{
    if (style == QLatin1String("0x"))
        return QStringLiteral("%02d");
    if (style == QLatin1String("00x"))
        return QStringLiteral("%03d");
    return QStringLiteral("%d");
}

const QStringList& DQRenameNameBuilder::numberStyles()
{
    static const QStringList styles{QStringLiteral("x"), QStringLiteral("0x"), QStringLiteral("00x")};
    return styles;
}

// Each entry is both the menu title and the format given to QDateTime::toString.
const QStringList& DQRenameNameBuilder::dateStyles()
{
    static const QStringList styles{QStringLiteral("yyyy-MM-dd"),       QStringLiteral("yyyy/MM/dd"),
                                    QStringLiteral("yy-MM-dd"),         QStringLiteral("yy/MM/dd"),
                                    QStringLiteral("yyyy-MM-dd HH:mm"), QStringLiteral("yyyy/MM/dd HH:mm"),
                                    QStringLiteral("yy-MM-dd HH:mm"),   QStringLiteral("yy/MM/dd HH:mm")};
    return styles;
}

// With "0x", the pieces track number, "_" and file name turn song.mp3 with track 3 into
// "03_song.mp3". If the track tag is empty the result is "", not "_song.mp3", because the pattern
// asked for tags and got none. One tag with text is enough to keep the whole name.
QString DQRenameNameBuilder::getDestNameWithTokenString(const QString& pattern, const ZORAudioFile& file,
                                                        const QString& trackNumFmt)
{
    QString result;
    bool asksForTags = false;
    bool tagsGaveText = false;
    for (const QString& token : DQTokenPattern::split(pattern)) {
        const QString text = tokenText(token, file, trackNumFmt);
        if (isTagType(getRenameTypeByStr(token))) {
            asksForTags = true;
            tagsGaveText = tagsGaveText || !text.isEmpty();
        }
        result += text;
    }
    // The literals alone would be a name made up for the file, the same for every such file.
    if (asksForTags && !tagsGaveText)
        return QString();
    // An empty result stays empty, so that callers can tell "no name" from a name made of an
    // extension alone.
    const QString extension = DQTokenPattern::extension(file.fileName());
    if (!extension.isEmpty() && !result.isEmpty())
        result += QLatin1Char('.') + extension;
    return result;
}
