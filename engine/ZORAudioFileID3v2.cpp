#include "engine/ZORAudioFile.h"

#include "engine/DQString.h"
#include "engine/ZORTagLibBridge.h"
#include "engine/save/ZORKeptFrames.h"

#include "platform/core/UserDefaults.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/podcastframe.h>
#include <taglib/popularimeterframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unknownframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/urllinkframe.h>

#include <algorithm>
#include <array>
#include <climits>
#include <limits>
#include <optional>

using namespace ZORTagLibBridge;
using TagLib::ID3v2::Frame;
using TagLib::ID3v2::FrameList;

const QString ZORPOPMRaterIdentifier = QStringLiteral("ZORPOPMRaterIdentifier");
const QString ZORPOPMRaterIdentifierDefault = QStringLiteral("Orrelby");

namespace {

const QString CatalogDescription = QStringLiteral("CATALOGNUMBER");
const QString TIPLPrefix = QStringLiteral("TIPL");
const QString TXXXPrefix = QStringLiteral("TXXX:");

// ID3v2.3 has no frames for these; a save as 2.3 keeps their values in user text frames.
struct StandIn {
    const char* frameID;
    const char* description;
};
constexpr std::array<StandIn, 2> StandIns = {{{"TDRL", "RELEASETIME"}, {"TMOO", "MOOD"}}};

// The other frames TagLib leaves out of an ID3v2.3 tag.
constexpr std::array<const char*, 8> DroppedInVersion3 = {"ASPI", "EQU2", "RVA2", "SEEK", "SIGN", "TDTG", "TPRO", "TSST"};

const StandIn* standInForFrame(const QString& frameID)
{
    const auto it = std::find_if(StandIns.cbegin(), StandIns.cend(),
                                 [&](const StandIn& s) { return frameID == QLatin1String(s.frameID); });
    return it == StandIns.cend() ? nullptr : &*it;
}

bool isStandInDescription(const QString& description)
{
    return std::any_of(StandIns.cbegin(), StandIns.cend(),
                       [&](const StandIn& s) { return description == QLatin1String(s.description); });
}

// The ID3v2 table turned round: frame name to tag field key.
const QMap<QString, QString>& keysByFrameName()
{
    static const QMap<QString, QString> reversed = [] {
        QMap<QString, QString> map;
        const ZORTagMap::TagMapDic& table = *ZORTagMap::getTagMapDicWithTagType(ZORTagTypeID3v2);
        for (auto it = table.constBegin(); it != table.constEnd(); ++it)
            map.insert(it.value(), it.key());
        return map;
    }();
    return reversed;
}

TagLib::ByteVector frameID(const QString& name)
{
    return toByteVector(name.toLatin1());
}

const FrameList* framesWithID(const TagLib::ID3v2::Tag* tag, const char* id)
{
    const auto& frames = tag->frameListMap();
    const auto it = frames.find(id);
    return it == frames.end() || it->second.isEmpty() ? nullptr : &it->second;
}

// The description of a comment or lyrics frame; none for other frames.
std::optional<TagLib::String> describedTextDescription(const Frame* frame)
{
    if (const auto* comment = dynamic_cast<const TagLib::ID3v2::CommentsFrame*>(frame))
        return comment->description();
    if (const auto* lyrics = dynamic_cast<const TagLib::ID3v2::UnsynchronizedLyricsFrame*>(frame))
        return lyrics->description();
    return std::nullopt;
}

// The comment or lyrics frame the field stands for: the first without a description, else the
// only described one, unless that one holds another program's data (iTunNORM and the like).
Frame* shownDescribedText(const FrameList& frames)
{
    Frame* described = nullptr;
    qsizetype describedCount = 0;
    for (Frame* frame : frames) {
        const std::optional<TagLib::String> description = describedTextDescription(frame);
        if (!description)
            continue;
        if (description->isEmpty())
            return frame;
        described = frame;
        ++describedCount;
    }
    const bool programData = described && describedTextDescription(described)->startsWith("iTun");
    return describedCount == 1 && !programData ? described : nullptr;
}

// The user URL frame of a custom URL tag: "URL" also names the frame without a description.
TagLib::ID3v2::UserUrlLinkFrame* userUrlFrame(TagLib::ID3v2::Tag* tag, const TagLib::String& description)
{
    TagLib::ID3v2::UserUrlLinkFrame* frame = TagLib::ID3v2::UserUrlLinkFrame::find(tag, description);
    return frame || description != "URL" ? frame : TagLib::ID3v2::UserUrlLinkFrame::find(tag, TagLib::String());
}

// ID3v2.2 keeps the day and month in a TDA frame ("DDMM") that TagLib neither reads nor writes;
// the date frame takes them, so the full date is shown and saved.
void completeDateFromTDA(TagLib::ID3v2::Tag* tag)
{
    const FrameList* dates = framesWithID(tag, "TDRC");
    const FrameList* days = framesWithID(tag, "TDA");
    const auto* day = days ? dynamic_cast<const TagLib::ID3v2::UnknownFrame*>(days->front()) : nullptr;
    if (!dates || !day || day->data().size() < 2)
        return;
    const TagLib::ByteVector data = day->data();
    const auto encoding = static_cast<TagLib::String::Type>(data[0]);
    const QString dayMonth = toQString(TagLib::String(data.mid(1), encoding)).trimmed();
    const QString year = toQString(dates->front()->toString());
    bool digits = false;
    dayMonth.toUInt(&digits);
    if (year.size() != 4 || dayMonth.size() != 4 || !digits)
        return;
    dates->front()->setText(toTagLib(QStringLiteral("%1-%2-%3").arg(year, dayMonth.mid(2), dayMonth.left(2))));
}

// Whether the tag keeps its date in the year frame of ID3v2.3 without a date frame of its own:
// other programs put one into ID3v2.4 tags, and TagLib converts it only in ID3v2.3 tags.
bool datesByYearFrame(const TagLib::ID3v2::Tag* tag) { return !framesWithID(tag, "TDRC") && framesWithID(tag, "TYER"); }

// Whether the tag holds a value of the field: a comment or lyrics only in the frame the field
// is read from (a described one of another program holds none), a user text only in the
// frame of its description, a date also in the year frame that stands for it.
bool holdsField(TagLib::ID3v2::Tag* tag, const QString& frameName, const TagLib::ByteVector& id)
{
    const FrameList& frames = tag->frameList(id);
    if (id == "TDRC" && datesByYearFrame(tag))
        return true;
    if (frameName == QLatin1String("COMM") || frameName == QLatin1String("USLT"))
        return shownDescribedText(frames) != nullptr;
    if (frameName.startsWith(TXXXPrefix))
        return TagLib::ID3v2::UserTextIdentificationFrame::find(tag, toTagLib(frameName.mid(TXXXPrefix.size())));
    return !frames.isEmpty();
}

// A comment or lyrics frame with a description and no text: TagLib writes nothing after the
// description's delimiter, which other readers (mutagen) take for a broken frame and drop. An
// empty text of one NUL character is written as its terminator, and reads back as no text;
// the frame is then written as UTF-8, as every frame the writer changes.
void terminateEmptyDescribedTexts(TagLib::ID3v2::Tag* tag)
{
    static const TagLib::String Terminator(std::wstring(1, L'\0'));
    for (const char* id : {"COMM", "USLT"}) {
        for (Frame* frame : tag->frameList(id)) {
            const std::optional<TagLib::String> description = describedTextDescription(frame);
            if (!description || description->isEmpty() || !frame->toString().isEmpty())
                continue;
            if (auto* comment = dynamic_cast<TagLib::ID3v2::CommentsFrame*>(frame)) {
                comment->setTextEncoding(TagLib::String::UTF8);
                comment->setText(Terminator);
            } else {
                auto* lyrics = static_cast<TagLib::ID3v2::UnsynchronizedLyricsFrame*>(frame);
                lyrics->setTextEncoding(TagLib::String::UTF8);
                lyrics->setText(Terminator);
            }
        }
    }
}

void replaceFrames(TagLib::ID3v2::Tag* tag, const TagLib::ByteVector& id, Frame* frame)
{
    tag->removeFrames(id);
    tag->addFrame(frame);
}

TagLib::ID3v2::TextIdentificationFrame* textFrame(const TagLib::ByteVector& id, const QString& value)
{
    auto* frame = new TagLib::ID3v2::TextIdentificationFrame(id, TagLib::String::UTF8);
    frame->setText(toTagLib(value));
    return frame;
}

QString raterIdentifier()
{
    const QString identifier = platform::UserDefaults::standard().stringForKey(ZORPOPMRaterIdentifier);
    return identifier.isEmpty() ? ZORPOPMRaterIdentifierDefault : identifier;
}

// The rating frame this program writes; those of other raters are theirs.
TagLib::ID3v2::PopularimeterFrame* ownRatingFrame(const FrameList& frames)
{
    const TagLib::String rater = toTagLib(raterIdentifier());
    for (Frame* frame : frames) {
        auto* popularimeter = dynamic_cast<TagLib::ID3v2::PopularimeterFrame*>(frame);
        if (popularimeter && popularimeter->email() == rater)
            return popularimeter;
    }
    return nullptr;
}

bool isEightBit(const Frame* frame)
{
    const auto* text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frame);
    return text && text->textEncoding() == TagLib::String::Latin1;
}

// One field of a text frame in its encoding; a UTF-16 field without a byte order mark is
// read in the order of the first field's mark, and is empty without one, as TagLib has it.
ZORTagText decodedField(QByteArrayView field, int encoding, QByteArrayView firstMark)
{
    switch (encoding) {
    case 0:
        return ZORTagText::fromLatin1(field);
    case 3:
        return ZORTagText::fromUtf8(field.toByteArray());
    default:
        break;
    }
    QByteArrayView mark
        = encoding == 2 ? QByteArrayView("\xfe\xff") : field.first(std::min<qsizetype>(2, field.size()));
    if (mark == "\xff\xfe" || mark == "\xfe\xff")
        field = field.sliced(encoding == 1 ? mark.size() : 0);
    else if ((mark = firstMark) != "\xff\xfe" && mark != "\xfe\xff")
        return {};
    QStringDecoder decoder(mark == "\xff\xfe" ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                           QStringConverter::Flag::ConvertInitialBom);
    return ZORTagText(QString(decoder.decode(field)));
}

// A user text frame's description and value (its values joined by spaces), and whether its
// text is 8-bit.
struct UserText {
    QString description;
    ZORTagText value;
    bool eightBit;
};

// The fields of the data of a user text frame the read left unparsed for its size, split as
// TagLib splits them: the trailing zeros cut, split at the encoding's zero (aligned), and the
// empty fields but the description left out; at most count of them. They are decoded here
// without TagLib's text, which takes four bytes a character.
QList<ZORTagText> unparsedUserTextFields(QByteArrayView bytes, qsizetype count)
{
    const int encoding = bytes.isEmpty() ? 0 : quint8(bytes.front());
    const qsizetype width = encoding == 1 || encoding == 2 ? 2 : 1;
    qsizetype length = bytes.size() - 1;
    while (length > 0 && bytes.at(length) == 0)
        --length;
    length = std::min((length + width - 1) / width * width, bytes.size() - 1);
    const QByteArrayView text = bytes.sliced(std::min<qsizetype>(1, bytes.size()), std::max<qsizetype>(length, 0));
    QList<ZORTagText> fields;
    QByteArrayView firstMark;
    qsizetype start = 0;
    const auto add = [&](qsizetype end) {
        const QByteArrayView field = text.sliced(start, end - start);
        if (fields.isEmpty())
            firstMark = field.first(std::min<qsizetype>(2, field.size()));
        if (!field.isEmpty() || fields.isEmpty())
            fields.append(decodedField(field, encoding, firstMark));
        start = end + width;
    };
    for (qsizetype at = 0; at + width <= text.size() && fields.size() < count; at += width) {
        if (text.at(at) == 0 && (width == 1 || text.at(at + 1) == 0))
            add(at);
    }
    if (start < text.size() && fields.size() < count)
        add(text.size());
    return fields;
}

// The description of a user text frame, parsed or not; nothing for another frame.
std::optional<QString> userTextDescription(const Frame* frame)
{
    if (const auto* parsed = dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame*>(frame))
        return toQString(parsed->description());
    const auto* unparsed = dynamic_cast<const TagLib::ID3v2::UnknownFrame*>(frame);
    if (!unparsed || frame->frameID() != "TXXX")
        return std::nullopt;
    const TagLib::ByteVector data = unparsed->data();
    const QList<ZORTagText> fields = unparsedUserTextFields(QByteArrayView(data.data(), qsizetype(data.size())), 1);
    return fields.isEmpty() ? QString() : fields.front().toString();
}

// A user text frame's text; of one left unparsed only where unparsed says (a read that needs no
// large text finds none in it).
std::optional<UserText> userTextOf(const Frame* frame, bool unparsed)
{
    if (const auto* parsed = dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame*>(frame)) {
        TagLib::StringList values = parsed->fieldList();
        if (values.size() < 2)
            return std::nullopt;
        const QString description = toQString(values.front());
        values.erase(values.begin());
        return UserText{description, joinedText(values), isEightBit(frame)};
    }
    const auto* unknown = dynamic_cast<const TagLib::ID3v2::UnknownFrame*>(frame);
    if (!unparsed || !unknown || frame->frameID() != "TXXX")
        return std::nullopt;
    const TagLib::ByteVector data = unknown->data();
    QList<ZORTagText> fields = unparsedUserTextFields(QByteArrayView(data.data(), qsizetype(data.size())),
                                                      std::numeric_limits<qsizetype>::max());
    // TagLib gives every user text frame a description and a value.
    const QString description = fields.isEmpty() ? QString() : fields.takeFirst().toString();
    ZORTagText value;
    if (fields.size() == 1) {
        value = fields.takeFirst();
    } else if (fields.size() > 1) {
        QStringList values;
        for (const ZORTagText& field : std::as_const(fields))
            values.append(field.toString());
        value = values.join(QLatin1Char(' '));
    }
    return UserText{description, value, !data.isEmpty() && data.at(0) == 0};
}

// The involved-people role as the tag map names it, in upper case; TagLib's property names
// stand for two of them.
QString tiplRole(const TagLib::String& role)
{
    return ZORAudioFile::getTIPLPropertyKey(toQString(role).toUpper());
}

// Replaces the people of one role in an involved-people frame by value ("" removes them);
// the other roles stay as they are.
void setTIPLRole(TagLib::ID3v2::TextIdentificationFrame* frame, const QString& role, const QString& value)
{
    const TagLib::StringList fields = frame->fieldList();
    TagLib::StringList kept;
    for (unsigned int i = 0; i < fields.size(); i += 2) {
        if (i + 1 < fields.size() && tiplRole(fields[i]) == role)
            continue;
        kept.append(fields[i]);
        if (i + 1 < fields.size())
            kept.append(fields[i + 1]);
    }
    // A frame without the role is left as it is.
    if (kept.size() == fields.size() && value.isEmpty())
        return;
    if (!value.isEmpty()) {
        kept.append(toTagLib(role));
        kept.append(toTagLib(value));
    }
    frame->setText(kept);
}

} // namespace

QString ZORAudioFile::getTIPLPropertyKey(const QString& role)
{
    if (role == QLatin1String("DJMIXER"))
        return QStringLiteral("DJ-MIX");
    if (role == QLatin1String("MIXER"))
        return QStringLiteral("MIX");
    return role;
}

// ---------------------------------------------------------------------------------------
// Reading

void ZORAudioFile::dumpID3V2Info(TagLib::ID3v2::Tag* tag)
{
    if (!tag)
        return;
    m_ratingCounter = 0;
    m_dicCustomTags.clear();
    m_dicURLCustomTags.clear();
    m_id3v2MajorVersion = tag->header()->majorVersion();
    m_id3v2RevisionVersion = tag->header()->revisionNumber();
    m_id3v2KeepsItsVersion = ZORKeptFrames::holdsFramesWithoutV24Form(tag);
    completeDateFromTDA(tag);

    const QMap<QString, QString>& keys = keysByFrameName();
    const auto& groups = tag->frameListMap();
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        // TagLib leaves empty groups behind (a 2.3 tag without a date has one for TDRC).
        if (it->second.isEmpty())
            continue;
        const QString id = latin1ToQString(it->first);
        const QString key = it->first == "TYER" && datesByYearFrame(tag) ? QStringLiteral("date") : keys.value(id);
        if (key == ZORAlbumImgKey)
            dumpID3V2CoverImages(it->second);
        else if (key == QLatin1String("podcast"))
            m_dicReadInfo.insert(key, QStringLiteral("1"));
        else if (key == QLatin1String("rating"))
            dumpID3V2RatingTag(it->second);
        else if (key.startsWith(TIPLPrefix) || id == QLatin1String("TMCL"))
            readID3TIPLFrame(it->second);
        else if (id == QLatin1String("TXXX"))
            dumpID3V2TXXXTag(it->second);
        else if (id == QLatin1String("WXXX"))
            dumpID3V2WXXXTag(it->second);
        else if (key == QLatin1String("comment") || key == QLatin1String("lyric"))
            dumpID3V2UndescribedText(it->second, key);
        else
            dumpID3V2NormalTextTag(it->second, key.isEmpty() ? id : key);
    }

    for (const StandIn& standIn : StandIns) {
        if (framesWithID(tag, standIn.frameID))
            continue;
        const FrameList* userTexts = framesWithID(tag, "TXXX");
        for (const Frame* frame : userTexts ? *userTexts : FrameList()) {
            const std::optional<QString> description = userTextDescription(frame);
            const std::optional<UserText> text = description == QLatin1String(standIn.description)
                ? userTextOf(frame, !skipsLargeText())
                : std::nullopt;
            if (text) {
                const QString key = keys.value(QLatin1String(standIn.frameID));
                m_dicReadInfo.insert(key, text->value);
                setLegacyText(key, text->eightBit);
                break;
            }
        }
    }
}

void ZORAudioFile::dumpID3V2CoverImages(const FrameList& frames)
{
    AlbumImgList imgs;
    for (const Frame* frame : frames) {
        const auto* picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame);
        if (!picture || picture->picture().isEmpty())
            continue;
        imgs.append(pictureItem(picture->picture(), picture->type(),
                                ZORAudioAlbumImgItem::fileTypeWithMimeType(QString::fromLatin1(picture->mimeType().toCString()))));
    }
    m_albumImgs = imgs;
}

void ZORAudioFile::dumpID3V2RatingTag(const FrameList& frames)
{
    const TagLib::ID3v2::PopularimeterFrame* shown = ownRatingFrame(frames);
    for (auto it = frames.begin(); !shown && it != frames.end(); ++it)
        shown = dynamic_cast<const TagLib::ID3v2::PopularimeterFrame*>(*it);
    if (!shown)
        return;
    m_ratingCounter = shown->counter();
    m_dicReadInfo.insert(QStringLiteral("rating"), QString::number(shown->rating()));
}

void ZORAudioFile::dumpID3V2TXXXTag(const FrameList& frames)
{
    for (const Frame* frame : frames) {
        const std::optional<UserText> text = userTextOf(frame, !skipsLargeText());
        if (!text)
            continue;
        const QString& description = text->description;
        const ZORTagText& value = text->value;
        if (description == CatalogDescription) {
            m_dicReadInfo.insert(QStringLiteral("catalog"), value);
            setLegacyText(QStringLiteral("catalog"), text->eightBit);
        }
        else if (!isStandInDescription(description))
            m_dicCustomTags.insert(description, value);
    }
}

void ZORAudioFile::dumpID3V2WXXXTag(const FrameList& frames)
{
    for (const Frame* frame : frames) {
        const auto* userUrl = dynamic_cast<const TagLib::ID3v2::UserUrlLinkFrame*>(frame);
        if (!userUrl || userUrl->url().isEmpty())
            continue;
        const QString description = toQString(userUrl->description());
        m_dicURLCustomTags.insert(description.isEmpty() ? QStringLiteral("URL") : description, toQString(userUrl->url()));
    }
}

void ZORAudioFile::dumpID3V2NormalTextTag(const FrameList& frames, const QString& srcKey)
{
    if (srcKey.isEmpty())
        return;
    QString text;
    for (const Frame* frame : frames)
        text += toQString(frame->toString());
    m_dicReadInfo.insert(srcKey, text);
    setLegacyText(srcKey, std::all_of(frames.begin(), frames.end(), isEightBit));
}

void ZORAudioFile::dumpID3V2UndescribedText(const FrameList& frames, const QString& srcKey)
{
    if (const Frame* shown = shownDescribedText(frames)) {
        m_dicReadInfo.insert(srcKey, toQString(shown->toString()));
        setLegacyText(srcKey, false);
    }
}

void ZORAudioFile::readID3TIPLFrame(const FrameList& frames)
{
    const QMap<QString, QString>& keys = keysByFrameName();
    for (const Frame* frame : frames) {
        const auto* text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frame);
        if (!text)
            continue;
        // Role and people alternate; other programs spell the roles in any letter case, and
        // roles the tag map does not name stay in the frame unread.
        const TagLib::StringList fields = text->fieldList();
        for (unsigned int i = 0; i + 1 < fields.size(); i += 2) {
            const QString key = keys.value(QStringLiteral("%1:%2").arg(TIPLPrefix, tiplRole(fields[i])));
            if (key.isEmpty())
                continue;
            m_dicReadInfo.insert(key, joinedText(fields[i + 1].split(",")));
            setLegacyText(key, false);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Writing

bool ZORAudioFile::losesFramesInVersion(const TagLib::ID3v2::Tag* tag, qint64 majorVersion, const QString& path,
                                        DQError* error)
{
    if (!tag || majorVersion != 3)
        return false;
    QStringList lost;
    for (const char* id : DroppedInVersion3) {
        if (framesWithID(tag, id))
            lost.append(QLatin1String(id));
    }
    if (lost.isEmpty())
        return false;
    DQSetError(error, ZORAudioFileErrorDomain, ZORAudioFileErrorFramesLostInVersion,
               QStringLiteral("“%1” was not saved: ID3v2.3 has no place for its %2 frames, so a save as ID3v2.3 would "
                              "lose them. Save it as ID3v2.4 to keep them.")
                   .arg(QFileInfo(path).fileName(), lost.join(QStringLiteral(", "))));
    return true;
}

qint64 ZORAudioFile::ID3v2VersionWritten(qint64 preferred) const
{
    return m_id3v2KeepsItsVersion ? 3 : preferred == 3 ? 3 : 4;
}

std::function<bool(const TagLib::ByteVector& id)> ZORAudioFile::ID3v2FramesWritten(qint64 majorVersion,
                                                                                   bool movesValues) const
{
    if (movesValues || !(m_tagType & ZORTagTypeID3v2) || majorVersion != m_id3v2MajorVersion)
        return {};
    // The basic fields, which TagLib's fill, the date completion and the values moving from a
    // stripped ID3v1 tag may write.
    QSet<QString> ids{QStringLiteral("TIT2"), QStringLiteral("TPE1"), QStringLiteral("TALB"), QStringLiteral("COMM"),
                      QStringLiteral("TCON"), QStringLiteral("TDRC"), QStringLiteral("TRCK")};
    const QString family = ZORTagInventory::key(ZORTagInventory::ID3v2, QString());
    for (const QString& item : inventoryAllowance().touched) {
        if (item.startsWith(family))
            ids.insert(item.mid(family.size(), 4));
    }
    // A role is taken out of the musicians' frame too.
    if (ids.contains(TIPLPrefix))
        ids.insert(QStringLiteral("TMCL"));
    return [ids](const TagLib::ByteVector& id) { return ids.contains(latin1ToQString(id)); };
}

void ZORAudioFile::saveID3V2Info(TagLib::ID3v2::Tag* tag, qint64 majorVersion, const ZORMovedValues& moved)
{
    if (!tag)
        return;
    completeDateFromTDA(tag);
    const ZORTagMap::TagMapDic& mapDic = *ZORTagMap::getTagMapDicWithTagType(ZORTagTypeID3v2);
    const bool created = moved.all || !(m_tagType & ZORTagTypeID3v2);
    saveID3V2AlbumImages(tag, mapDic, created);
    saveFormedTags(tag, mapDic, majorVersion, created ? nullptr : &moved.fields, moved.leftInPlace);
    saveCustomTags(tag, created);
    saveURLCustomTags(tag, created);
    terminateEmptyDescribedTexts(tag);
}

bool ZORAudioFile::saveID3V2AlbumImages(TagLib::ID3v2::Tag* tag, const ZORTagMap::TagMapDic& mapDic, bool allValues)
{
    const TagLib::ByteVector id = frameID(mapDic.value(ZORAlbumImgKey));
    const FrameList frames = tag->frameList(id);
    if (m_dirtyReason != 1 && !(allValues && frames.isEmpty()))
        return false;
    for (Frame* frame : frames) {
        const auto* picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame);
        if (picture && !picture->picture().isEmpty())
            tag->removeFrame(frame, true);
    }
    const AlbumImgList imgs = m_albumImgs;
    for (const ZORAudioAlbumImgItemPtr& item : imgs) {
        const ZORAudioAlbumImgItem::OutPicture out = item->outPicture();
        if (out.data.isEmpty())
            continue;
        auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
        const qint64 type = item->coverType();
        frame->setType(static_cast<TagLib::ID3v2::AttachedPictureFrame::Type>(
            type >= 0 && type <= ZORCoverArtTypePublisherLogo ? type : ZORCoverArtTypeOther));
        frame->setMimeType(nameString(out.mimeType));
        frame->setPicture(toByteVector(out.data));
        tag->addFrame(frame);
    }
    return true;
}

void ZORAudioFile::saveFormedTags(TagLib::ID3v2::Tag* tag, const ZORTagMap::TagMapDic& mapDic, qint64 majorVersion,
                                  const QSet<QString>* movedFields, const QSet<QString>& leftInPlace)
{
    for (auto it = m_dicReadInfo.constBegin(); it != m_dicReadInfo.constEnd(); ++it) {
        const auto name = mapDic.constFind(it.key());
        // The pictures and the involved-people frame as a whole are written on their own.
        if (name == mapDic.constEnd() || it.key() == ZORAlbumImgKey || name.value() == TIPLPrefix)
            continue;
        const QString& frameName = name.value();
        const QString& value = it.value();
        const TagLib::ByteVector id = frameID(frameName.left(4));
        // A family written afresh takes the values its tag does not hold yet; where the save
        // changes the ID3v2 version, the stand-ins move to the form of the new one.
        const StandIn* standIn = standInForFrame(frameName);
        const bool moves = (!movedFields || movedFields->contains(it.key())) && !leftInPlace.contains(it.key());
        const bool unheld = moves && !holdsField(tag, frameName, id)
            && (!standIn || !TagLib::ID3v2::UserTextIdentificationFrame::find(tag, standIn->description));
        const bool versionMoves = standIn && majorVersion != m_id3v2MajorVersion;
        if (!writesField(it.key(), unheld || versionMoves))
            continue;
        // A year frame standing for the date would keep the old one.
        if (id == "TDRC")
            tag->removeFrames("TYER");

        if (frameName.startsWith(TIPLPrefix)) {
            saveTIPLRole(tag, frameName.mid(TIPLPrefix.size() + 1), value);
        } else if (frameName.startsWith(TXXXPrefix)) {
            saveCustomTag(tag, frameName.mid(TXXXPrefix.size()), value);
        } else if (standIn) {
            // Whichever form the save does not use goes, so an old value cannot come back.
            const bool asUserText = majorVersion == 3;
            tag->removeFrames(id);
            saveCustomTag(tag, QLatin1String(standIn->description), asUserText ? value : QString());
            if (!asUserText && !value.isEmpty())
                tag->addFrame(textFrame(id, value));
        } else if (frameName == QLatin1String("COMM") || frameName == QLatin1String("USLT")) {
            saveUndescribedText(tag, id, value);
        } else if (frameName == QLatin1String("POPM")) {
            saveRating(tag, id, value);
        } else if (value.isEmpty()) {
            tag->removeFrames(id);
        } else if (frameName == QLatin1String("PCST")) {
            // Other programs read the flag as the frame of four zero bytes.
            tag->removeFrames(id);
            if (DQString::intValue(value) != 0)
                tag->addFrame(new TagLib::ID3v2::PodcastFrame);
        } else if (frameName.startsWith(QLatin1Char('W')) && frameName != QLatin1String("WFED")) {
            auto* frame = new TagLib::ID3v2::UrlLinkFrame(id);
            frame->setUrl(toTagLib(value));
            replaceFrames(tag, id, frame);
        } else {
            replaceFrames(tag, id, textFrame(id, value));
        }
    }
}

void ZORAudioFile::saveTIPLRole(TagLib::ID3v2::Tag* tag, const QString& role, const QString& value)
{
    // The role may have been read from either frame; it is written into the involved-people one.
    const TagLib::ByteVector id = frameID(TIPLPrefix);
    for (const TagLib::ByteVector& peopleID : {id, TagLib::ByteVector("TMCL")}) {
        const FrameList withPeople = tag->frameList(peopleID);
        for (Frame* frame : withPeople) {
            auto* people = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(frame);
            if (!people)
                continue;
            setTIPLRole(people, role, QString());
            if (people->fieldList().isEmpty())
                tag->removeFrame(frame, true);
        }
    }
    const FrameList kept = tag->frameList(id);
    if (value.isEmpty())
        return;
    TagLib::ID3v2::TextIdentificationFrame* target = nullptr;
    for (auto it = kept.begin(); !target && it != kept.end(); ++it)
        target = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(*it);
    if (!target) {
        target = new TagLib::ID3v2::TextIdentificationFrame(id, TagLib::String::UTF8);
        tag->addFrame(target);
    }
    target->setTextEncoding(TagLib::String::UTF8);
    setTIPLRole(target, role, value);
}

void ZORAudioFile::saveUndescribedText(TagLib::ID3v2::Tag* tag, const TagLib::ByteVector& id, const QString& value)
{
    // The frame the field was read from keeps its language and description; further
    // undescribed ones are old copies of the text.
    const FrameList frames = tag->frameList(id);
    Frame* kept = shownDescribedText(frames);
    for (Frame* frame : frames) {
        const std::optional<TagLib::String> description = describedTextDescription(frame);
        if (frame != kept && description && description->isEmpty())
            tag->removeFrame(frame, true);
    }
    if (value.isEmpty()) {
        if (kept)
            tag->removeFrame(kept, true);
        return;
    }
    if (auto* comment = dynamic_cast<TagLib::ID3v2::CommentsFrame*>(kept)) {
        comment->setTextEncoding(TagLib::String::UTF8);
        comment->setText(toTagLib(value));
    } else if (auto* lyrics = dynamic_cast<TagLib::ID3v2::UnsynchronizedLyricsFrame*>(kept)) {
        lyrics->setTextEncoding(TagLib::String::UTF8);
        lyrics->setText(toTagLib(value));
    } else if (id == "COMM") {
        auto* frame = new TagLib::ID3v2::CommentsFrame(TagLib::String::UTF8);
        frame->setLanguage("eng");
        frame->setText(toTagLib(value));
        tag->addFrame(frame);
    } else {
        auto* frame = new TagLib::ID3v2::UnsynchronizedLyricsFrame(TagLib::String::UTF8);
        frame->setLanguage("eng");
        frame->setText(toTagLib(value));
        tag->addFrame(frame);
    }
}

void ZORAudioFile::saveRating(TagLib::ID3v2::Tag* tag, const TagLib::ByteVector& id, const QString& value)
{
    // Only this program's rating frame is rewritten; other raters keep theirs, after it, since
    // players that read one rating read the first frame. While there are others, no rating is
    // ours at 0, which such players show as none.
    const FrameList frames = tag->frameList(id);
    TagLib::ID3v2::PopularimeterFrame* frame = ownRatingFrame(frames);
    const qint32 rating = std::clamp(DQString::intValue(value), 0, 255);
    if (rating == 0 && frames.size() == (frame ? 1 : 0)) {
        if (frame)
            tag->removeFrame(frame, true);
        return;
    }
    if (!frame) {
        frame = new TagLib::ID3v2::PopularimeterFrame;
        frame->setEmail(toTagLib(raterIdentifier()));
        if (m_ratingCounter != 0)
            frame->setCounter(static_cast<unsigned int>(std::min<quint64>(m_ratingCounter, UINT_MAX)));
        tag->addFrame(frame);
    }
    frame->setRating(rating);
    if (frames.isEmpty() || frames.front() == frame)
        return;
    for (Frame* other : frames) {
        if (other == frame)
            continue;
        tag->removeFrame(other, false);
        tag->addFrame(other);
    }
}

void ZORAudioFile::saveCustomTags(TagLib::ID3v2::Tag* tag, bool allValues)
{
    for (auto it = m_dicCustomTags.constBegin(); it != m_dicCustomTags.constEnd(); ++it) {
        const std::optional<TagLib::String> description = toTagLibChecked(it.key());
        const bool unheld = allValues && description && !TagLib::ID3v2::UserTextIdentificationFrame::find(tag, *description);
        if (description && (unheld || customTagChanged(it.key())))
            saveCustomTag(tag, it.key(), it.value());
    }
}

void ZORAudioFile::saveCustomTag(TagLib::ID3v2::Tag* tag, const QString& key, const QString& value)
{
    if (key.isEmpty())
        return;
    const TagLib::String description = toTagLib(key);
    TagLib::ID3v2::UserTextIdentificationFrame* frame = TagLib::ID3v2::UserTextIdentificationFrame::find(tag, description);
    if (value.isEmpty()) {
        if (frame)
            tag->removeFrame(frame, true);
        return;
    }
    if (!frame) {
        frame = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::UTF8);
        tag->addFrame(frame);
        frame->setDescription(description);
    }
    frame->setTextEncoding(TagLib::String::UTF8);
    frame->setText(toTagLib(value));
}

void ZORAudioFile::saveURLCustomTags(TagLib::ID3v2::Tag* tag, bool allValues)
{
    for (auto it = m_dicURLCustomTags.constBegin(); it != m_dicURLCustomTags.constEnd(); ++it) {
        const std::optional<TagLib::String> description = toTagLibChecked(it.key());
        if (!description)
            continue;
        TagLib::ID3v2::UserUrlLinkFrame* frame = userUrlFrame(tag, *description);
        if (!URLCustomTagChanged(it.key()) && !(allValues && !frame))
            continue;
        if (it.value().isEmpty()) {
            if (frame)
                tag->removeFrame(frame, true);
            continue;
        }
        if (!frame) {
            frame = new TagLib::ID3v2::UserUrlLinkFrame(TagLib::String::UTF8);
            frame->setDescription(*description);
            tag->addFrame(frame);
        }
        frame->setUrl(toTagLib(it.value()));
    }
}
