#include "engine/ZORAudioFile.h"

#include "engine/DQString.h"
#include "engine/ZORTagLibBridge.h"

#include "platform/core/UserDefaults.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/popularimeterframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tpropertymap.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/urllinkframe.h>

#include <algorithm>
#include <array>
#include <climits>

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

// Comment and lyrics frames with a description belong to other programs (normalisation,
// gapless playback data); only the undescribed ones hold the user's text.
void removeUndescribedFrames(TagLib::ID3v2::Tag* tag, const TagLib::ByteVector& id)
{
    const FrameList frames = tag->frameList(id);
    for (Frame* frame : frames) {
        const std::optional<TagLib::String> description = describedTextDescription(frame);
        if (!description || description->isEmpty())
            tag->removeFrame(frame, true);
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

// TagLib's involved-people map takes its own property names for two of the roles.
QString tiplPropertyName(const QString& role)
{
    if (role == QLatin1String("DJ-MIX"))
        return QStringLiteral("DJMIXER");
    if (role == QLatin1String("MIX"))
        return QStringLiteral("MIXER");
    return role;
}

QString raterIdentifier()
{
    const QString identifier = platform::UserDefaults::standard().stringForKey(ZORPOPMRaterIdentifier);
    return identifier.isEmpty() ? ZORPOPMRaterIdentifierDefault : identifier;
}

} // namespace

void ZORAudioFile::setUpTagLib()
{
    TagLib::ID3v2::FrameFactory::instance()->setDefaultTextEncoding(TagLib::String::UTF8);
}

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

    const QMap<QString, QString>& keys = keysByFrameName();
    const auto& groups = tag->frameListMap();
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        // TagLib leaves empty groups behind (a 2.3 tag without a date has one for TDRC).
        if (it->second.isEmpty())
            continue;
        const QString id = latin1ToQString(it->first);
        const QString key = keys.value(id);
        if (key == ZORAlbumImgKey)
            dumpID3V2CoverImages(it->second);
        else if (key == QLatin1String("podcast"))
            m_dicReadInfo.insert(key, QStringLiteral("1"));
        else if (key == QLatin1String("rating"))
            dumpID3V2RatingTag(it->second);
        else if (key.startsWith(TIPLPrefix))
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
        const auto* frame = TagLib::ID3v2::UserTextIdentificationFrame::find(tag, standIn.description);
        if (frame && frame->fieldList().size() >= 2)
            m_dicReadInfo.insert(keys.value(QLatin1String(standIn.frameID)), toQString(frame->fieldList()[1]));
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
    for (const Frame* frame : frames) {
        const auto* popularimeter = dynamic_cast<const TagLib::ID3v2::PopularimeterFrame*>(frame);
        if (!popularimeter)
            continue;
        m_ratingCounter = popularimeter->counter();
        m_dicReadInfo.insert(QStringLiteral("rating"), QString::number(popularimeter->rating()));
    }
}

void ZORAudioFile::dumpID3V2TXXXTag(const FrameList& frames)
{
    for (const Frame* frame : frames) {
        const auto* userText = dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame*>(frame);
        if (!userText || userText->fieldList().size() < 2)
            continue;
        const QString description = toQString(userText->fieldList()[0]);
        const QString value = toQString(userText->fieldList()[1]);
        if (description == CatalogDescription)
            m_dicReadInfo.insert(QStringLiteral("catalog"), value);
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
}

void ZORAudioFile::dumpID3V2UndescribedText(const FrameList& frames, const QString& srcKey)
{
    const auto undescribed = std::find_if(frames.begin(), frames.end(), [](const Frame* frame) {
        const std::optional<TagLib::String> description = describedTextDescription(frame);
        return description && description->isEmpty();
    });
    if (undescribed != frames.end())
        m_dicReadInfo.insert(srcKey, toQString((*undescribed)->toString()));
}

void ZORAudioFile::readID3TIPLFrame(const FrameList& frames)
{
    const QMap<QString, QString>& keys = keysByFrameName();
    for (const Frame* frame : frames) {
        const auto* text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frame);
        if (!text)
            continue;
        const TagLib::PropertyMap roles = text->asProperties();
        for (auto it = roles.begin(); it != roles.end(); ++it) {
            const QString role = toQString(it->first);
            const QString composite = QStringLiteral("%1:%2").arg(TIPLPrefix, getTIPLPropertyKey(role));
            m_dicReadInfo.insert(keys.value(composite, role), toQString(it->second.toString(" ")));
        }
    }
}

// ---------------------------------------------------------------------------------------
// Writing

void ZORAudioFile::saveID3V2Info(TagLib::ID3v2::Tag* tag, qint64 majorVersion)
{
    if (!tag)
        return;
    const ZORTagMap::TagMapDic& mapDic = *ZORTagMap::getTagMapDicWithTagType(ZORTagTypeID3v2);
    saveID3V2AlbumImages(tag, mapDic);
    saveFormedTags(tag, mapDic, majorVersion);
    saveCustomTags(tag);
    saveURLCustomTags(tag);
}

bool ZORAudioFile::saveID3V2AlbumImages(TagLib::ID3v2::Tag* tag, const ZORTagMap::TagMapDic& mapDic)
{
    if (m_dirtyReason != 1)
        return false;
    const TagLib::ByteVector id = frameID(mapDic.value(ZORAlbumImgKey));
    const FrameList frames = tag->frameList(id);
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

void ZORAudioFile::saveFormedTags(TagLib::ID3v2::Tag* tag, const ZORTagMap::TagMapDic& mapDic, qint64 majorVersion)
{
    TagLib::PropertyMap people;
    for (auto it = m_dicReadInfo.constBegin(); it != m_dicReadInfo.constEnd(); ++it) {
        const auto name = mapDic.constFind(it.key());
        // The pictures and the involved-people frame as a whole are written on their own.
        if (name == mapDic.constEnd() || it.key() == ZORAlbumImgKey || name.value() == TIPLPrefix)
            continue;
        const QString& frameName = name.value();
        const QString& value = it.value();
        const TagLib::ByteVector id = frameID(frameName.left(4));

        if (frameName.startsWith(TIPLPrefix)) {
            const qsizetype colon = frameName.lastIndexOf(QLatin1Char(':'));
            if (!value.isEmpty() && colon >= 0)
                people.insert(toTagLib(tiplPropertyName(frameName.mid(colon + 1))), TagLib::StringList(toTagLib(value)));
        } else if (frameName.startsWith(TXXXPrefix)) {
            saveCustomTag(tag, frameName.mid(TXXXPrefix.size()), value);
        } else if (const StandIn* standIn = standInForFrame(frameName)) {
            // Whichever form the save does not use goes, so an old value cannot come back.
            const bool asUserText = majorVersion == 3;
            tag->removeFrames(id);
            saveCustomTag(tag, QLatin1String(standIn->description), asUserText ? value : QString());
            if (!asUserText && !value.isEmpty())
                tag->addFrame(textFrame(id, value));
        } else if (frameName == QLatin1String("COMM") || frameName == QLatin1String("USLT")) {
            removeUndescribedFrames(tag, id);
            if (value.isEmpty())
                continue;
            if (frameName == QLatin1String("COMM")) {
                auto* frame = new TagLib::ID3v2::CommentsFrame(TagLib::String::UTF8);
                frame->setLanguage("eng");
                frame->setText(toTagLib(value));
                tag->addFrame(frame);
            } else {
                auto* frame = new TagLib::ID3v2::UnsynchronizedLyricsFrame(TagLib::String::UTF8);
                frame->setText(toTagLib(value));
                tag->addFrame(frame);
            }
        } else if (value.isEmpty()) {
            tag->removeFrames(id);
        } else if (frameName == QLatin1String("POPM")) {
            tag->removeFrames(id);
            const qint32 rating = DQString::intValue(value);
            if (rating <= 0)
                continue;
            auto* frame = new TagLib::ID3v2::PopularimeterFrame;
            frame->setEmail(toTagLib(raterIdentifier()));
            // The frame holds one byte.
            frame->setRating(std::min(rating, 255));
            if (m_ratingCounter != 0)
                frame->setCounter(static_cast<unsigned int>(std::min<quint64>(m_ratingCounter, UINT_MAX)));
            tag->addFrame(frame);
        } else if (frameName.startsWith(QLatin1Char('W')) && frameName != QLatin1String("WFED")) {
            auto* frame = new TagLib::ID3v2::UrlLinkFrame(id);
            frame->setUrl(toTagLib(value));
            replaceFrames(tag, id, frame);
        } else {
            replaceFrames(tag, id, textFrame(id, value));
        }
    }

    const TagLib::ByteVector tipl = frameID(TIPLPrefix);
    tag->removeFrames(tipl);
    if (!people.isEmpty()) {
        TagLib::ID3v2::TextIdentificationFrame* frame = TagLib::ID3v2::TextIdentificationFrame::createTIPLFrame(people);
        frame->setTextEncoding(TagLib::String::UTF8);
        tag->addFrame(frame);
    }
}

void ZORAudioFile::saveCustomTags(TagLib::ID3v2::Tag* tag)
{
    for (auto it = m_dicCustomTags.constBegin(); it != m_dicCustomTags.constEnd(); ++it) {
        if (toTagLibChecked(it.key()))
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
    frame->setText(toTagLib(value));
}

void ZORAudioFile::saveURLCustomTags(TagLib::ID3v2::Tag* tag)
{
    for (auto it = m_dicURLCustomTags.constBegin(); it != m_dicURLCustomTags.constEnd(); ++it) {
        const std::optional<TagLib::String> description = toTagLibChecked(it.key());
        if (!description)
            continue;
        TagLib::ID3v2::UserUrlLinkFrame* frame = TagLib::ID3v2::UserUrlLinkFrame::find(tag, *description);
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
