/*
 * Moves tags between an MP4 file's item list and the working values of the base class. Reading
 * screens the stream for damage, lets TagLib parse it, then sends mapped items to their fields by
 * item kind and leftover text items to the custom tags. Saving first refuses values the container
 * cannot hold, then changes an existing tag in place through saveChecked, touching just what
 * changed. Both directions rest on ZORMP4ItemKind for an item's kind and on the MP4 tag map for
 * its name, so the two must agree.
 */
#include "engine/ZORM4AAudioFile.h"

#include "engine/DQString.h"
#include "engine/ZORFileReadStream.h"
#include "engine/ZORMP4ItemKind.h"
#include "engine/ZORMP4MovieInfo.h"
#include "engine/ZORNativeNames.h"
#include "engine/ZORTagLibBridge.h"
#include "engine/save/ZORNestingLimit.h"
#include "engine/save/ZORSafeSave.h"
#include "engine/save/ZORTagCorrection.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>

#include <limits>

using ZORTagLibBridge::joinedText;
using ZORTagLibBridge::toQString;
using ZORTagLibBridge::toTagLib;

const QString ZORM4AAudioFile::DumpErrorDomain = QStringLiteral("can not dump m4a tag info tag!");
const QString ZORM4AAudioFile::SaveErrorDomain = QStringLiteral("unable mp4 tag!");

namespace {

// A key of the tag map, not an item name: the item itself is looked up in the table, and its text
// is one list holding all six credits.
const QString MovieInfoKey = QStringLiteral("movieInfo");
const QString EpisodeItemName = QStringLiteral("tves");
const QString ITunesFreeFormPrefix = QStringLiteral("----:com.apple.iTunes:");

const ZORTagMap::TagMapDic& mp4Table()
{
    return *ZORTagMap::getTagMapDicWithTagType(ZORTagTypeMP4);
}

// Error texts name the file without its folders: "/music/a.m4a" gives “a.m4a”.
QString quoted(const QString& path)
{
    return QStringLiteral("“%1”").arg(QFileInfo(path).fileName());
}

QString notAnMP4File(const QString& path)
{
    return QStringLiteral("%1 was not saved: it is not an MP4 file").arg(quoted(path));
}

// The container keeps the episode as an unsigned number, so only a whole number fits.
bool fitsEpisodeItem(const QString& value)
{
    // Blanks around the digits and a leading plus pass, so " +12 " fits; "12a", "-1" and an empty
    // text do not. The limit that follows is 4294967295, so 4294967296 is refused although it is
    // all digits.
    static const QRegularExpression number(QStringLiteral("^\\s*\\+?[0-9]+\\s*$"));
    return number.match(value).hasMatch()
        && DQString::longLongValue(value) <= qint64(std::numeric_limits<quint32>::max());
}

// An empty value removes the item; any other is written in the kind the item's name calls for.
void writeItem(TagLib::MP4::Tag* tag, const QString& itemName, const QString& value)
{
    const TagLib::String name = toTagLib(itemName);
    if (value.isEmpty()) {
        if (tag->contains(name))
            tag->removeItem(name);
        return;
    }
    // A value that gives no item of this kind leaves the item in the tag as it was. Values that
    // must not be dropped this way have to be refused earlier, as unstorableValue does for the
    // episode.
    if (const auto item = ZORMP4ItemKind::itemWithText(ZORMP4ItemKind::kindOfName(itemName), value))
        tag->setItem(name, *item);
}

} // namespace

ZORAudioFilePtr ZORM4AAudioFile::clone() const
{
    return cloneInto(std::make_shared<ZORM4AAudioFile>());
}

void ZORM4AAudioFile::dumpMediaAttribInfo(DQError* error)
{
    ZORFileReadStream stream(ZORTagLibBridge::fileName(filePath()));
    // This check comes before TagLib parses anything. A damaged file is marked as such and
    // finishes through the base class, with no DumpFailed error set here.
    if (const std::optional<QString> damage = ZORNestingLimit::mp4Damage(&stream)) {
        markDamaged(*damage);
        ZORAudioFile::dumpMediaAttribInfo(error);
        return;
    }
    bool valid = false;
    // Both paths below share this reader, and the outcome comes back through the captured flag.
    // Audio properties are taken before validity is known, the tag only from a valid file.
    const auto read = [this, &valid](TagLib::IOStream* corrected) {
        TagLib::MP4::File file(corrected, true, TagLib::AudioProperties::Average);
        dumpAudioPropeties(&file);
        if ((valid = file.isValid()))
            readTag(file);
    };
    // Where corrections are found, TagLib reads through them by way of readCorrected; otherwise it
    // reads the stream itself. A stream that did not open also goes to the plain read.
    if (const std::optional<ZORTagCorrection::Replacements> corrected
        = stream.isOpen() ? ZORTagCorrection::of(&stream) : std::nullopt)
        readCorrected(stream, *corrected, read);
    else
        read(&stream);
    // Returning here skips the base class's closing step, which the valid and the damaged case
    // both run.
    if (!valid) {
        DQSetError(error, DumpErrorDomain, DumpFailed,
                   QStringLiteral("%1 holds no MP4 metadata that can be read").arg(quoted(filePath())));
        return;
    }
    ZORAudioFile::dumpMediaAttribInfo(error);
}

void ZORM4AAudioFile::readTag(TagLib::MP4::File& file)
{
    setTagType(ZORTagTypeMP4);
    // A file without an item list is a file without tags; the first save adds one.
    static const TagLib::MP4::ItemMap noItems;
    TagLib::MP4::Tag* tag = file.hasMP4Tag() ? file.tag() : nullptr;
    const TagLib::MP4::ItemMap& items = tag ? tag->itemMap() : noItems;
    // A key with no MP4 item name is skipped, and a field whose item is absent is not cleared
    // here.
    for (const ZORNativeNames::Name& entry : ZORNativeNames::names<ZORTagTypeMP4, toTagLib>()) {
        if (entry.native.isEmpty())
            continue;
        const auto found = items.find(entry.tagLibName);
        if (found != items.end() && found->second.isValid())
            readItem(found->second, entry.key, entry.native);
    }

    // Other text items become custom tags; other kinds stay in the file as they are.
    mutableCustomTags().clear();
    // Mapped names are left out so that one item never shows up both as a field and as a custom
    // tag. The custom tag keeps the full item name, which customItemName later returns unchanged
    // for a freeform name of three parts.
    for (auto it = items.begin(); it != items.end(); ++it) {
        const QString name = toQString(it->first);
        const ZORMP4ItemKind::Kind kind = ZORMP4ItemKind::kindOfName(name);
        if (name.isEmpty() || ZORNativeNames::nativeSet<ZORTagTypeMP4>().contains(name)
            || (kind != ZORMP4ItemKind::Text && kind != ZORMP4ItemKind::FreeForm))
            continue;
        const QString text = joinedText(it->second.toStringList());
        if (!text.isEmpty())
            mutableCustomTags().insert(name, text);
    }
}

// The kind is derived from the item's name, not from the item, and decides which TagLib accessor
// is used.
void ZORM4AAudioFile::readItem(const TagLib::MP4::Item& item, const QString& key, const QString& itemName)
{
    const ZORMP4ItemKind::Kind kind = ZORMP4ItemKind::kindOfName(itemName);
    switch (kind) {
    case ZORMP4ItemKind::Cover:
        readCovers(item);
        return;
    case ZORMP4ItemKind::IntPair: {
        const TagLib::MP4::Item::IntPair pair = item.toIntPair();
        // Number and total stay together in one text: track 3 of 12 becomes "3/12", and a missing
        // total shows as "3/0".
        mutableReadInfo().insert(key, QStringLiteral("%1/%2").arg(pair.first).arg(pair.second));
        return;
    }
    case ZORMP4ItemKind::Int16:
        // A tempo of 0 means none.
        if (const qint64 number = *ZORMP4ItemKind::numberOf(item, kind); number >= 1)
            mutableReadInfo().insert(key, QString::number(number));
        return;
    case ZORMP4ItemKind::Flag:
    case ZORMP4ItemKind::Byte:
    case ZORMP4ItemKind::UInt32:
    case ZORMP4ItemKind::Int64:
        // Unlike the tempo, a zero is kept here, so a flag that is off reads as "0" and not as a
        // missing field.
        mutableReadInfo().insert(key, QString::number(*ZORMP4ItemKind::numberOf(item, kind)));
        return;
    case ZORMP4ItemKind::Text:
    case ZORMP4ItemKind::TextOrInteger:
    case ZORMP4ItemKind::FreeForm:
        readDefaultValuesFromItem(item, key);
        return;
    }
}

// The MIME type is set on the file object and read back for the picture in the same round, so it
// must be set before the append. Afterwards the object holds the type of the last cover. An item
// without covers leaves the present images alone.
void ZORM4AAudioFile::readCovers(const TagLib::MP4::Item& item)
{
    AlbumImgList imgs;
    for (const TagLib::MP4::CoverArt& cover : item.toCoverArtList()) {
        const TagLib::ByteVector data = cover.data();
        switch (cover.format()) {
        case TagLib::MP4::CoverArt::JPEG:
            setStrMineType(QStringLiteral("image/jpeg"));
            break;
        case TagLib::MP4::CoverArt::PNG:
            setStrMineType(QStringLiteral("image/png"));
            break;
        default:
            setStrMineType(QStringLiteral("image"));
            break;
        }
        // The container keeps no picture type: every cover is a front cover.
        imgs.append(pictureItem(data, ZORCoverArtTypeFrontCover, ZORAudioAlbumImgItem::fileTypeWithMimeType(strMineType())));
    }
    if (!imgs.isEmpty())
        setAlbumImgs(imgs);
}

// Text goes first and a number is the fallback, tried only when the item yields no text. Numbers
// below 1 are dropped.
void ZORM4AAudioFile::readDefaultValuesFromItem(const TagLib::MP4::Item& item, const QString& key)
{
    const QString text = joinedText(item.toStringList());
    if (!text.isEmpty()) {
        // Text that does not parse as a credits list is not lost: it is stored as plain text under
        // the same key.
        if (key == MovieInfoKey && readMovieInfoFromXML(text))
            return;
        mutableReadInfo().insert(key, text);
        return;
    }
    // Only an item that may hold a number is asked for one.
    const auto number = ZORMP4ItemKind::numberOf(item, ZORMP4ItemKind::kindOfName(mp4Table().value(key)));
    if (number && *number >= 1)
        mutableReadInfo().insert(key, QString::number(*number));
}

// Nothing is set until the text has parsed, so a false result leaves the credits untouched and the
// caller free to keep the raw text. On success all six are replaced together.
bool ZORM4AAudioFile::readMovieInfoFromXML(const QString& xml)
{
    const ZORMP4MovieInfoPtr info = ZORMP4MovieInfo::movieInfoFromXMLString(xml);
    if (!info)
        return false;
    setStudio(info->studio());
    setCast(info->cast());
    setDirectors(info->directors());
    setCodirectors(info->codirectors());
    setScreenwriters(info->screenwriters());
    setProducers(info->producers());
    return true;
}

std::optional<QString> ZORM4AAudioFile::customItemName(const QString& name)
{
    // An MP4 item name is four bytes, one per character, so each must be at most 0xFF; the © of
    // "©nam" is 0xA9 and passes.
    const bool latin1 = std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
    // The cover item is refused because it holds pictures, which a text tag cannot supply. The
    // name "----" marks freeform items, so it falls through and becomes a name inside one.
    if (name.size() == 4 && latin1 && name != QLatin1String("----"))
        return ZORMP4ItemKind::kindOfName(name) == ZORMP4ItemKind::Cover ? std::nullopt : std::optional<QString>(name);
    if (name.startsWith(QLatin1String("----:"))) {
        // TagLib writes a freeform item of exactly three parts.
        if (name.split(u':').size() == 3)
            return name;
        return std::nullopt;
    }
    if (name.isEmpty() || name.contains(u':'))
        return std::nullopt;
    // "Mood2" becomes "----:com.apple.iTunes:Mood2", while the four letters "Mood" have already
    // been returned as an item name of their own.
    return ITunesFreeFormPrefix + name;
}

// The code is set only together with a returned reason. Values are checked whether or not they
// changed, so an unchanged one can refuse the save too.
std::optional<QString> ZORM4AAudioFile::unstorableValue(qint64* code) const
{
    // An empty episode passes, since writing it just removes the item.
    const QString episode = tvEpisodeName().value_or(QString());
    if (mp4Table().value(QStringLiteral("tvEpisodeName")) == EpisodeItemName && !episode.isEmpty()
        && !fitsEpisodeItem(episode)) {
        *code = EpisodeNameNotNumber;
        return QStringLiteral("the TV episode name “%1” is not a whole number, and MP4 files keep it as one").arg(episode);
    }
    for (auto it = dicCustomTags().cbegin(); it != dicCustomTags().cend(); ++it) {
        const std::optional<QString> itemName = customItemName(it.key());
        // TagLib writes a freeform item of three parts only and drops any other on every save.
        if (!itemName && !customTagChanged(it.key())) {
            *code = CustomNameNotStorable;
            return QStringLiteral("its item “%1” has a name with more than two colons, which cannot be written back, "
                                  "so a save would lose it").arg(it.key());
        }
        if (!itemName) {
            *code = CustomNameNotStorable;
            return QStringLiteral("MP4 files cannot hold a custom tag named “%1”").arg(it.key());
        }
        // A custom tag named "tves" has four characters and so reaches the same numeric item as
        // the episode field; it needs the same check.
        if (*itemName == EpisodeItemName && !it.value().isEmpty() && !fitsEpisodeItem(it.value())) {
            *code = EpisodeNameNotNumber;
            return QStringLiteral("the custom tag “%1” must hold a whole number").arg(it.key());
        }
    }
    return std::nullopt;
}

bool ZORM4AAudioFile::saveNew(const QString& path, DQError* error)
{
    if (!ZORAudioFile::saveNew(path, error))
        return false;
    // This runs before anything is written, and before the shortcut for saves with nothing to
    // write, so a bad value is reported in either case.
    qint64 code = 0;
    if (const std::optional<QString> reason = unstorableValue(&code)) {
        DQSetError(error, SaveErrorDomain, code, QStringLiteral("%1 was not saved: %2").arg(quoted(path), *reason));
        return false;
    }
    // saveChecked supplies the stream, so the damage check is repeated on the bytes about to be
    // parsed. Audio properties are not needed for writing and are not read.
    const auto writeTag = [this, &path](TagLib::IOStream* stream, DQError* stepError) {
        if (const std::optional<QString> damage = ZORNestingLimit::mp4Damage(stream))
            return reportDamaged(path, *damage, stepError);
        TagLib::MP4::File file(stream, false);
        TagLib::MP4::Tag* tag = file.isValid() ? file.tag() : nullptr;
        if (!tag) {
            DQSetError(stepError, SaveErrorDomain, NoTag, notAnMP4File(path));
            return false;
        }
        saveMP4Tag(tag);
        return file.save();
    };
    if (completeWithoutWriting())
        return true;
    if (!saveChecked(path, writeTag, error))
        return false;

    // Custom tags now go by the names of the items that hold them.
    TagDic written;
    // Renaming waits until the write has succeeded, so a failed save keeps the names as entered.
    // "Mood2" now has the name readTag would give it, and converting that name again changes
    // nothing.
    for (auto it = dicCustomTags().cbegin(); it != dicCustomTags().cend(); ++it)
        written.insert(customItemName(it.key()).value_or(it.key()), it.value());
    setDicCustomTags(written);
    saveComplete();
    return true;
}

// Items not touched here stay in the tag as TagLib read them. Order matters where two sources
// share an item: the credits list comes after the plain fields and the custom tags come last, so
// the later write wins.
void ZORM4AAudioFile::saveMP4Tag(TagLib::MP4::Tag* tag) const
{
    if (!tag)
        return;
    const ZORTagMap::TagMapDic& table = mp4Table();
    saveMp4AlbumImages(tag, table);
    for (auto it = dicReadInfo().cbegin(); it != dicReadInfo().cend(); ++it) {
        const QString itemName = table.value(it.key());
        // Covers are skipped because saveMp4AlbumImages writes them as pictures; here they would
        // go through the text path.
        if (!itemName.isEmpty() && ZORMP4ItemKind::kindOfName(itemName) != ZORMP4ItemKind::Cover && fieldChanged(it.key()))
            writeItem(tag, itemName, it.value());
    }
    saveiTunesSpecificTags(tag, table);
    for (auto it = dicCustomTags().cbegin(); it != dicCustomTags().cend(); ++it) {
        const std::optional<QString> itemName = customItemName(it.key());
        if (itemName && customTagChanged(it.key()))
            writeItem(tag, *itemName, it.value());
    }
}

void ZORM4AAudioFile::saveMp4AlbumImages(TagLib::MP4::Tag* tag, const ZORTagMap::TagMapDic& mapDic) const
{
    // For any other reason the cover item is left as it is in the file.
    if (dirtyReason() != 1)
        return;
    const AlbumImgList imgs = albumImgs();
    const TagLib::String name = toTagLib(mapDic.value(ZORAlbumImgKey));
    // Removing the old item first is what makes an empty image list delete the covers, as setItem
    // is not reached then.
    if (tag->contains(name))
        tag->removeItem(name);
    TagLib::MP4::CoverArtList covers;
    for (const ZORAudioAlbumImgItemPtr& img : imgs) {
        const ZORAudioAlbumImgItem::OutPicture picture = img->outPicture();
        const auto format = ZORAudioAlbumImgItem::mimeTypeIsPNG(picture.mimeType) ? TagLib::MP4::CoverArt::PNG
                                                                                   : TagLib::MP4::CoverArt::JPEG;
        covers.append(TagLib::MP4::CoverArt(format, TagLib::ByteVector(picture.data.constData(), uint(picture.data.size()))));
    }
    if (!covers.isEmpty())
        tag->setItem(name, covers);
}

// All six credits live in one item, so a change to one person rewrites the whole list from the
// current values of the file object.
void ZORM4AAudioFile::saveiTunesSpecificTags(TagLib::MP4::Tag* tag, const ZORTagMap::TagMapDic& tagMap) const
{
    // The credits list is written only when one of its people changed.
    const QStringList& creditKeys = ZORMP4MovieInfo::keys();
    if (std::none_of(creditKeys.cbegin(), creditKeys.cend(), [this](const QString& key) { return fieldChanged(key); }))
        return;
    const TagLib::String name = toTagLib(tagMap.value(MovieInfoKey));
    // Without credits the file keeps no list, not an empty one.
    if (std::all_of(creditKeys.cbegin(), creditKeys.cend(), [this](const QString& key) { return getter(key).isEmpty(); })) {
        if (tag->contains(name))
            tag->removeItem(name);
        return;
    }
    const ZORMP4MovieInfoPtr info = ZORMP4MovieInfo::movieInfoFromM4AAudio(this);
    const QString xml = info ? info->outputXml() : QString();
    // When no XML comes out, the list already in the tag stays.
    if (!xml.isEmpty())
        tag->setItem(name, TagLib::StringList(toTagLib(xml)));
}
