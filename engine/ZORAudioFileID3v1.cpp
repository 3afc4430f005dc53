/*
 * Moves the seven ID3v1 values between a tag and the value maps of the audio file. One table of
 * TagLib member pointers drives the five text fields in each direction, while date and track are
 * handled apart as numbers, with 0 meaning no value. Reading records the tag type and which texts
 * are legacy text, and the save methods consult both later. Saving goes either through TagLib's
 * tag or through a ZORKeptID3v1, which is given just the fields that count as changed.
 */
#include "engine/ZORAudioFile.h"

#include "engine/DQString.h"
#include "engine/ZORKeptID3v1.h"
#include "engine/ZORTagLibBridge.h"

#include <taglib/commentsframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>

#include <algorithm>
#include <array>
#include <vector>

using namespace ZORTagLibBridge;

namespace {

// The text fields of an ID3v1 tag and the keys they stand for.
struct ID3v1TextField {
    const char* key;
    // The accessors are those of the base class TagLib::Tag, so the same table also serves
    // fillEmptyBasicFields, whose target can be an ID3v2 tag.
    TagLib::String (TagLib::Tag::*get)() const;
    void (TagLib::Tag::*set)(const TagLib::String&);
};
constexpr std::array<ID3v1TextField, 5> TextFields = {{
    {"title", &TagLib::Tag::title, &TagLib::Tag::setTitle},
    {"artist", &TagLib::Tag::artist, &TagLib::Tag::setArtist},
    {"album", &TagLib::Tag::album, &TagLib::Tag::setAlbum},
    {"comment", &TagLib::Tag::comment, &TagLib::Tag::setComment},
    {"genre", &TagLib::Tag::genre, &TagLib::Tag::setGenre},
}};

// TagLib hands an ID3v1.0 comment over with the blanks that pad its field; the other fields
// come without them.
TagLib::String fieldText(TagLib::ID3v1::Tag* tag, const ID3v1TextField& field)
{
    return (tag->*field.get)().stripWhiteSpace();
}

const QStringList ID3v1Keys{QStringLiteral("title"),   QStringLiteral("artist"), QStringLiteral("album"),
                            QStringLiteral("comment"), QStringLiteral("genre"),  QStringLiteral("date"),
                            QStringLiteral("track")};

// A missing value is parsed as an empty string. The clamp comes before the cast because -1 would
// otherwise turn into 4294967295.
unsigned int leadingNumber(const std::optional<QString>& value)
{
    return static_cast<unsigned int>(std::max(0, DQString::intValue(value.value_or(QString()))));
}

// TagLib makes the frames of its basic setters in Latin-1; those the fill made are written as
// UTF-8, as the writer's own frames are. Frames that were there keep their encoding.
void writeNewFramesAsUTF8(TagLib::ID3v2::Tag* tag, const std::vector<const TagLib::ID3v2::Frame*>& before)
{
    for (TagLib::ID3v2::Frame* frame : tag->frameList()) {
        // Frames are matched by address, not content, so a new frame equal to an old one still
        // counts as new.
        if (std::find(before.cbegin(), before.cend(), frame) != before.cend())
            continue;
        if (auto* text = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(frame))
            text->setTextEncoding(TagLib::String::UTF8);
        else if (auto* comment = dynamic_cast<TagLib::ID3v2::CommentsFrame*>(frame))
            comment->setTextEncoding(TagLib::String::UTF8);
    }
}

} // namespace

void ZORAudioFile::dumpID3V1Info(TagLib::ID3v1::Tag* tag)
{
    if (!tag)
        return;
    // An empty tag leaves the type bit unset, so a later saveID3V1Info treats the tag as new and
    // asks for all values.
    if (tag->isEmpty()) {
        m_strTagVersion = QStringLiteral("ID3 Unkown");
        return;
    }
    m_tagType |= ZORTagTypeID3v1;
    for (const ID3v1TextField& field : TextFields) {
        const QString text = toQString(fieldText(tag, field));
        // An empty field must not replace a value already stored under the same key.
        if (text.isEmpty())
            continue;
        m_dicReadInfo.insert(QLatin1String(field.key), text);
        setLegacyText(QLatin1String(field.key), true);
    }
    if (tag->year() != 0)
        m_dicReadInfo.insert(QStringLiteral("date"), QString::number(tag->year()));
    if (tag->track() != 0)
        m_dicReadInfo.insert(QStringLiteral("track"), QString::number(tag->track()));
}

// Tells which fields the tag itself has a value for, whatever the file object shows for them.
QSet<QString> ZORAudioFile::heldID3V1Fields(TagLib::ID3v1::Tag* tag)
{
    QSet<QString> keys;
    for (const ID3v1TextField& field : TextFields) {
        if (!fieldText(tag, field).isEmpty())
            keys.insert(QLatin1String(field.key));
    }
    if (tag->year() != 0)
        keys.insert(QStringLiteral("date"));
    if (tag->track() != 0)
        keys.insert(QStringLiteral("track"));
    return keys;
}

// Narrows the held fields to those whose value is exactly the one getter returns. With the year
// 1999 in the tag and "1999-05-01" as the date, "date" is left out, since whole strings are
// compared.
QSet<QString> ZORAudioFile::shownID3V1Fields(TagLib::ID3v1::Tag* tag) const
{
    QSet<QString> keys;
    for (const ID3v1TextField& field : TextFields) {
        const QString text = toQString(fieldText(tag, field));
        if (!text.isEmpty() && getter(QLatin1String(field.key)) == text)
            keys.insert(QLatin1String(field.key));
    }
    const std::pair<const char*, unsigned int> numbers[] = {{"date", tag->year()}, {"track", tag->track()}};
    for (const auto& [key, number] : numbers) {
        if (number != 0 && getter(QLatin1String(key)) == QString::number(number))
            keys.insert(QLatin1String(key));
    }
    return keys;
}

void ZORAudioFile::saveKeptID3V1Info(ZORKeptID3v1& tag) const
{
    tag.chooseEncoding(m_legacyEncoding);
    QMap<QString, QString> changed;
    for (const QString& key : ID3v1Keys) {
        const auto read = m_legacyText.constFind(key);
        // A value that differs from the read text only by the chosen encoding is no edit. "Ïðèâåò"
        // read as Latin-1 and shown as "Привет" under Windows-1251 stays out of the map; a retyped
        // title goes in. Without a chosen encoding every changed field goes in.
        const bool decodedOnly
            = m_legacyEncoding && read != m_legacyText.cend() && convertString(*read, *m_legacyEncoding) == getter(key);
        if (fieldChanged(key) && !decodedOnly)
            changed.insert(key, getter(key));
    }
    tag.setFields(changed);
}

// True once one text field has a character above 0x7F, is still shown just as the tag gave it and
// counts as legacy text. Pure ASCII text never qualifies.
bool ZORAudioFile::showsUndecodedID3V1Text(TagLib::ID3v1::Tag* tag) const
{
    return std::any_of(TextFields.cbegin(), TextFields.cend(), [this, tag](const ID3v1TextField& field) {
        const QString text = toQString(fieldText(tag, field));
        const QString key = QLatin1String(field.key);
        const bool beyondASCII = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0x7F; });
        return beyondASCII && getter(key) == text && isLegacyText(key, text);
    });
}

// Values of the target win: a year of 2001 stays whatever the source has, and a year of 0 takes
// the source's 1999.
void ZORAudioFile::fillEmptyBasicFields(TagLib::Tag* target, const TagLib::Tag* source)
{
    auto* id3v2 = dynamic_cast<TagLib::ID3v2::Tag*>(target);
    // The pointers only: a copy of TagLib's own list would share its ownership of the frames.
    std::vector<const TagLib::ID3v2::Frame*> before;
    // This has to be taken before the setters run, or the frames they add could not be told from
    // the earlier ones.
    if (id3v2)
        before.assign(id3v2->frameList().begin(), id3v2->frameList().end());
    for (const ID3v1TextField& field : TextFields) {
        const TagLib::String value = (source->*field.get)();
        if ((target->*field.get)().isEmpty() && !value.isEmpty())
            (target->*field.set)(value);
    }
    if (target->year() == 0 && source->year() != 0)
        target->setYear(source->year());
    if (target->track() == 0 && source->track() != 0)
        target->setTrack(source->track());
    if (id3v2)
        writeNewFramesAsUTF8(id3v2, before);
}

void ZORAudioFile::saveID3V1Info(TagLib::ID3v1::Tag* tag, bool allValues)
{
    if (!tag)
        return;
    // A file read without an ID3v1 tag gets all its values written, not just the changed ones.
    const bool all = allValues || !(m_tagType & ZORTagTypeID3v1);
    for (const ID3v1TextField& field : TextFields) {
        const std::optional<QString> value = namedValue(QLatin1String(field.key));
        // No value leaves the field as it is, whereas a value that is present but empty is still
        // written and clears it.
        if (value && writesField(QLatin1String(field.key), all))
            (tag->*field.set)(nameString(*value));
    }
    if (writesField(QStringLiteral("date"), all))
        tag->setYear(leadingNumber(namedValue(QStringLiteral("date"))));
    if (writesField(QStringLiteral("track"), all))
        tag->setTrack(leadingNumber(namedValue(QStringLiteral("track"))));
}
