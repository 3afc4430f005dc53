/*
 * Translates between the attributes and content-description fields of an ASF file and the
 * program's keys. Reading takes the attributes through the tag table, lets the tag's own fields
 * override them, and fills gaps from names that other writers repeat. It also records the type of
 * the attributes found, and saving depends on that record: changed values are first checked
 * against it, then written in the same type. A value that does not fit ends the save before the
 * file is opened for writing.
 */
#include "engine/ZORASFAudioFile.h"

#include "engine/DQString.h"
#include "engine/ZORTagLibBridge.h"
#include "engine/save/ZORSafeSave.h"
#include "engine/save/ZORTagCorrection.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <iterator>

#include <taglib/asffile.h>
#include <taglib/asftag.h>

namespace {

using TagLib::ASF::Attribute;

const QString ErrorDomain = QStringLiteral("ZORASFAudioFile");
enum ErrorCode : qint64 {
    NotASF = -1,
    NotSaved = -2,
    NotOfKind = -3,
};

using ZORTagLibBridge::toQString;
using ZORTagLibBridge::toTagLib;

// The table's attribute names cross in their 8-bit Latin-1 form.
TagLib::String tableName(const QString& name)
{
    return TagLib::String(DQString::isoLatin1CString(name).toStdString(), TagLib::String::Latin1);
}

// The text of an attribute: numbers and flags as decimal numbers; bytes and identifiers have
// none.
std::optional<QString> attributeText(const Attribute& attribute)
{
    switch (attribute.type()) {
    case Attribute::UnicodeType:
        return toQString(attribute.toString());
    case Attribute::BoolType:
        // 1 and 0 are also the forms attributeOfKind() accepts for a flag, so a flag that was read
        // can be written back.
        return QString::number(attribute.toBool() ? 1 : 0);
    case Attribute::DWordType:
        return QString::number(attribute.toUInt());
    case Attribute::QWordType:
        return QString::number(attribute.toULongLong());
    case Attribute::WordType:
        return QString::number(attribute.toUShort());
    default:
        return std::nullopt;
    }
}

// Every value of a repeated attribute, joined by one blank.
QString textOf(const TagLib::ASF::AttributeList& attributes)
{
    QStringList texts;
    for (const Attribute& attribute : attributes) {
        const std::optional<QString> text = attributeText(attribute);
        // Empty values are left out so that the join adds no extra blanks: "a", "" and "b" give "a
        // b".
        if (text && !text->isEmpty())
            texts.append(*text);
    }
    return texts.join(QLatin1Char(' '));
}

// The value as an attribute of the kind the file keeps under its name; none when it does not
// fit that kind (a flag other than 0 or 1, a number out of range or no number at all).
std::optional<Attribute> attributeOfKind(qint32 kind, const QString& value)
{
    bool ok = false;
    // White space around a number is accepted, so " 128 " is 128, while "3/12" leaves ok false.
    const qulonglong number = value.trimmed().toULongLong(&ok);
    switch (kind) {
    case Attribute::UnicodeType:
        return Attribute(toTagLib(value));
    case Attribute::BoolType:
        // The test of ok is needed because a failed conversion returns 0, which would otherwise
        // pass as a cleared flag.
        return ok && number <= 1 ? std::optional<Attribute>(Attribute(number == 1)) : std::nullopt;
    case Attribute::DWordType:
        return ok && number <= 0xFFFFFFFFu ? std::optional<Attribute>(Attribute(static_cast<unsigned int>(number)))
                                           : std::nullopt;
    case Attribute::QWordType:
        return ok ? std::optional<Attribute>(Attribute(static_cast<unsigned long long>(number))) : std::nullopt;
    case Attribute::WordType:
        // 70000 is refused here because it exceeds 65535, though it would fit the DWord kind
        // above.
        return ok && number <= 0xFFFFu ? std::optional<Attribute>(Attribute(static_cast<unsigned short>(number)))
                                       : std::nullopt;
    default:
        return std::nullopt;
    }
}

// The tag's own fields, read over the attributes; those with a setter are also written as such.
struct OwnField {
    const char* key;
    TagLib::String (TagLib::ASF::Tag::*get)() const;
    void (TagLib::ASF::Tag::*set)(const TagLib::String&);
};

// Album and genre have no setter because TagLib takes them from attributes, not from the content
// description; saveASFTag() writes them as attributes. Rows are found by key when saving.
constexpr OwnField ownFields[] = {
    {"title", &TagLib::ASF::Tag::title, &TagLib::ASF::Tag::setTitle},
    {"artist", &TagLib::ASF::Tag::artist, &TagLib::ASF::Tag::setArtist},
    {"album", &TagLib::ASF::Tag::album, nullptr},
    {"comment", &TagLib::ASF::Tag::comment, &TagLib::ASF::Tag::setComment},
    {"genre", &TagLib::ASF::Tag::genre, nullptr},
    {"rating", &TagLib::ASF::Tag::rating, &TagLib::ASF::Tag::setRating},
    {"copyright", &TagLib::ASF::Tag::copyright, &TagLib::ASF::Tag::setCopyright},
};

// Attributes other writers repeat a field under, beside the field's own attribute or the
// content description (ffmpeg writes its own names for the fields it has no WM/ name for),
// compared in any letter case. They go with the field: read where it has no value of its own,
// rewritten whenever it is saved, so every reader shows the same value.
constexpr std::pair<const char*, const char*> repeatedNames[] = {
    {"title", "title"},         {"artist", "artist"},       {"albumArtist", "album_artist"},
    {"album", "album"},         {"date", "date"},           {"date", "year"},
    {"genre", "genre"},         {"track", "track"},         {"track", "tracknumber"},
    {"publisher", "publisher"}, {"discNumber", "disc"},     {"composer", "composer"},
    {"grouping", "grouping"},   {"copyright", "copyright"}, {"comment", "comment"},
    {"comment", "description"}, {"lyric", "lyrics"},        {"encodedBy", "encoded_by"},
};

// The field an attribute of that name repeats; "" for none.
QString repeatedField(const QString& name)
{
    // Several names can lead to one key: both "year" and "Date" give "date".
    for (const auto& [key, repeated] : repeatedNames) {
        if (name.compare(QLatin1String(repeated), Qt::CaseInsensitive) == 0)
            return QLatin1String(key);
    }
    return {};
}

// Builds the attribute for one cover. The MIME type matters on the next read, where dumpASFTag()
// derives the image's file type from it; the description is left empty.
TagLib::ASF::Attribute pictureAttribute(const ZORAudioAlbumImgItem::OutPicture& out, qint64 coverType)
{
    TagLib::ASF::Picture picture;
    picture.setPicture(TagLib::ByteVector(out.data.constData(), static_cast<unsigned int>(out.data.size())));
    picture.setMimeType(toTagLib(out.mimeType));
    picture.setType(static_cast<TagLib::ASF::Picture::Type>(coverType));
    picture.setDescription(TagLib::String());
    return Attribute(picture);
}

} // namespace

ZORAudioFilePtr ZORASFAudioFile::clone() const
{
    return cloneInto(std::make_shared<ZORASFAudioFile>());
}

void ZORASFAudioFile::dumpMediaAttribInfo(DQError* error)
{
    dumpThroughStream(
        [this](TagLib::IOStream* stream) {
            TagLib::ASF::File file(stream, true, TagLib::AudioProperties::Average);
            dumpAudioPropeties(&file);
            dumpASFTag(file.isValid() ? file.tag() : nullptr);
        },
        error);
}

// Works in three passes whose order sets the precedence: mapped attributes first, then the tag's
// own non-empty fields over them, then year, track and the repeated names where a value is still
// lacking.
void ZORASFAudioFile::dumpASFTag(const TagLib::ASF::Tag* tag)
{
    if (!tag)
        return;
    const ZORTagMap::TagMapDic* table = ZORTagMap::getTagMapDicWithTagType(ZORTagTypeASF);
    // The table runs from key to attribute name, so it is inverted for reading. Where two keys
    // share a name, the first in table order receives the value.
    QHash<QString, QString> keyOfName;
    for (auto it = table->constKeyValueBegin(); it != table->constKeyValueEnd(); ++it) {
        if (!keyOfName.contains(it->second))
            keyOfName.insert(it->second, it->first);
    }

    // Kinds left from an earlier read would make a later save write, or refuse, values by
    // attributes the file no longer has.
    m_attributeKinds.clear();
    QMap<QString, QString> repeatedTexts;
    const TagLib::ASF::AttributeListMap& attributes = tag->attributeListMap();
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        const QString name = toQString(it->first);
        const QString key = keyOfName.value(name);
        // Recorded for mapped, repeated and custom names alike, since a save may rewrite them all.
        // With mixed types under one name, the first one stands for the list.
        if (!it->second.isEmpty())
            m_attributeKinds.insert(name, it->second.front().type());
        if (key == ZORAlbumImgKey) {
            AlbumImgList imgs;
            for (const Attribute& attribute : it->second) {
                // Entries of another type, pictures that do not parse and pictures without data
                // are skipped; the remaining ones keep their order.
                if (attribute.type() != Attribute::BytesType)
                    continue;
                const TagLib::ASF::Picture picture = attribute.toPicture();
                const TagLib::ByteVector bytes = picture.picture();
                if (!picture.isValid() || bytes.isEmpty())
                    continue;
                imgs.append(pictureItem(bytes, picture.type(), ZORAudioAlbumImgItem::fileTypeWithMimeType(toQString(picture.mimeType()))));
            }
            setAlbumImgs(imgs);
            continue;
        }
        const QString text = textOf(it->second);
        if (key.isEmpty()) {
            if (const QString field = repeatedField(name); !field.isEmpty()) {
                // The name is noted even when its text is empty, so that a later save of the field
                // rewrites this attribute too. When several repeats of a field hold text, the last
                // in map order is kept: lower-case "year" replaces "date".
                addRepeatName(ZORTagTypeASF, field, name);
                if (!text.isEmpty())
                    repeatedTexts.insert(field, text);
                continue;
            }
        }
        if (text.isEmpty())
            continue;
        // A name that is neither in the table nor a known repeat becomes a custom tag under its
        // own spelling. Attributes that hold just bytes or identifiers have no text and were
        // skipped above.
        if (key.isEmpty())
            mutableCustomTags().insert(name, text);
        else
            mutableReadInfo().insert(key, text);
    }

    // The own year and track keep only the leading number of a text ("3/12" gives 3), so they
    // stand in only where no text attribute gave the value.
    const bool textDate = !getter(QStringLiteral("date")).isEmpty();
    // With a track attribute of "3/12" this is true and the full text stays; without one, the
    // number from track() is used below.
    const bool textTrack = !getter(QStringLiteral("track")).isEmpty();
    for (const OwnField& field : ownFields) {
        // An empty own field does not erase what an attribute gave.
        const QString value = toQString((tag->*field.get)());
        if (!value.isEmpty())
            mutableReadInfo().insert(QLatin1String(field.key), value);
    }
    if (!textDate && tag->year() != 0)
        mutableReadInfo().insert(QStringLiteral("date"), QString::number(tag->year()));
    if (!textTrack && tag->track() != 0)
        mutableReadInfo().insert(QStringLiteral("track"), QString::number(tag->track()));
    // Repeats come last and fill gaps, so a title from the content description is kept even when a
    // repeated "title" attribute says something else.
    for (auto it = repeatedTexts.constKeyValueBegin(); it != repeatedTexts.constKeyValueEnd(); ++it) {
        if (getter(it->first).isEmpty())
            mutableReadInfo().insert(it->first, it->second);
    }
}

std::optional<QString> ZORASFAudioFile::unwritableAttribute() const
{
    const ZORTagMap::TagMapDic* table = ZORTagMap::getTagMapDicWithTagType(ZORTagTypeASF);
    // A name without a recorded kind fits, because it will be written as text, and so does an
    // empty value, because it removes the attribute. Otherwise attributeOfKind() decides: for a
    // DWord attribute "120" fits and "fast" does not. Attributes holding bytes or identifiers
    // accept no text at all.
    const auto fits = [this](const QString& name, const QString& value) {
        const auto kind = m_attributeKinds.constFind(name);
        return kind == m_attributeKinds.constEnd() || value.isEmpty() || attributeOfKind(kind.value(), value);
    };
    for (auto it = table->constKeyValueBegin(); it != table->constKeyValueEnd(); ++it) {
        if (it->first == ZORAlbumImgKey || !fieldChanged(it->first))
            continue;
        // The repeated names are checked along with the table's name, since saveASFTag() writes
        // the value to them too and one misfit would leave them disagreeing.
        for (const QString& name : QStringList{it->second} + repeatNames(ZORTagTypeASF, it->first)) {
            if (!fits(name, getter(it->first)))
                return name;
        }
    }
    for (auto it = dicCustomTags().constKeyValueBegin(); it != dicCustomTags().constKeyValueEnd(); ++it) {
        if (customTagChanged(it->first) && !fits(it->first, it->second))
            return it->first;
    }
    return std::nullopt;
}

bool ZORASFAudioFile::saveNew(const QString& path, DQError* error)
{
    if (!ZORAudioFile::saveNew(path, error))
        return false;
    if (completeWithoutWriting())
        return true;
    // Checked before anything is written, so one unfit value refuses the whole save instead of
    // dropping that value silently in writeAttribute().
    if (const std::optional<QString> name = unwritableAttribute()) {
        DQSetError(error, ErrorDomain, NotOfKind,
                   QStringLiteral("“%1” was not saved: its attribute %2 holds a number or a flag, and the new value is "
                                  "neither")
                       .arg(QFileInfo(path).fileName(), *name));
        return false;
    }
    const auto write = [this, &path](TagLib::IOStream* stream, DQError* writeError) {
        return writeASFFile(stream, path, writeError);
    };
    if (!saveChecked(path, write, error))
        return false;
    // Reached after a successful write alone; a failed one returns above and leaves the changes
    // pending.
    saveComplete();
    return true;
}

bool ZORASFAudioFile::writeASFFile(TagLib::IOStream* stream, const QString& path, DQError* error) const
{
    const QString name = QStringLiteral("“%1”").arg(QFileInfo(path).fileName());
    // Tested apart from isValid() below, so that a file of another format and an ASF file with a
    // broken header get different messages.
    if (!TagLib::ASF::File::isSupported(stream)) {
        DQSetError(error, ErrorDomain, NotASF, QStringLiteral("%1 is not an ASF file").arg(name));
        return false;
    }
    TagLib::ASF::File file(stream, false);
    if (!file.isValid() || !file.tag()) {
        DQSetError(error, ErrorDomain, NotASF, QStringLiteral("%1 has a damaged ASF header").arg(name));
        return false;
    }
    saveASFTag(file.tag());
    // Has to be taken before save(): saveASFTag() has changed the tag in memory alone, so the
    // stream still holds the old strings that tidyWritten() is given afterwards.
    const ZORTagCorrection::HeldStrings held = ZORTagCorrection::heldStrings(stream);
    if (!file.save()) {
        DQSetError(error, ErrorDomain, NotSaved, QStringLiteral("the tags of %1 could not be written").arg(name));
        return false;
    }
    ZORTagCorrection::tidyWritten(stream, held);
    return true;
}

// Edits the tag in memory; writeASFFile() saves it. Unchanged fields are skipped, which keeps
// their attributes as the file had them, including several values under one name.
void ZORASFAudioFile::saveASFTag(TagLib::ASF::Tag* tag) const
{
    if (!tag)
        return;
    const TagLib::ASF::AttributeListMap& attributes = std::as_const(*tag).attributeListMap();
    const ZORTagMap::TagMapDic* table = ZORTagMap::getTagMapDicWithTagType(ZORTagTypeASF);
    for (auto it = table->constKeyValueBegin(); it != table->constKeyValueEnd(); ++it) {
        const QString& key = it->first;
        const TagLib::String name = tableName(it->second);
        if (key == ZORAlbumImgKey) {
            // Pictures stay untouched unless dirtyReason() is 1; then the whole set is replaced
            // from albumImgs().
            if (dirtyReason() != 1)
                continue;
            // addAttribute() appends to the list under a name, so without this removal the new
            // pictures would join the old ones.
            tag->removeItem(name);
            const AlbumImgList imgs = albumImgs();
            for (const ZORAudioAlbumImgItemPtr& item : imgs) {
                const ZORAudioAlbumImgItem::OutPicture out = item->outPicture();
                if (!out.data.isEmpty())
                    tag->addAttribute(name, pictureAttribute(out, item->coverType()));
            }
            continue;
        }
        if (!fieldChanged(key))
            continue;
        // The content description holds these; an attribute is written as well only where the
        // file already has one, so the value is stored once and never left stale.
        const auto own = std::find_if(std::begin(ownFields), std::end(ownFields),
                                      [&](const OwnField& field) { return key == QLatin1String(field.key); });
        // A changed "title" goes through setTitle(), and to an attribute as well if the file has
        // one under the table's name. A changed "album" has no setter, so it goes to the attribute
        // in any case.
        const bool described = own != std::end(ownFields) && own->set;
        if (described)
            (tag->*own->set)(toTagLib(getter(key)));
        if (!described || attributes.find(name) != attributes.end())
            writeAttribute(tag, name, getter(key));
        // Rewriting the repeats found on reading, or removing them when the field was cleared,
        // keeps other readers from showing the old value.
        for (const QString& repeated : repeatNames(ZORTagTypeASF, key))
            writeAttribute(tag, toTagLib(repeated), getter(key));
    }

    for (auto it = dicCustomTags().constKeyValueBegin(); it != dicCustomTags().constKeyValueEnd(); ++it) {
        if (customTagChanged(it->first))
            writeAttribute(tag, toTagLib(it->first), it->second);
    }
}

// An empty value removes the attribute. Any other replaces the whole list under the name, so an
// attribute that was repeated ends up with one value.
void ZORASFAudioFile::writeAttribute(TagLib::ASF::Tag* tag, const TagLib::String& name, const QString& value) const
{
    if (value.isEmpty()) {
        tag->removeItem(name);
        return;
    }
    // unwritableAttribute() made sure the value fits the kind the file keeps.
    const qint32 kind = m_attributeKinds.value(toQString(name), Attribute::UnicodeType);
    // A name the last read did not see defaults to text, the kind that takes any value.
    if (const std::optional<Attribute> attribute = attributeOfKind(kind, value))
        tag->setAttribute(name, *attribute);
}
