#include "engine/ZORASFAudioFile.h"

#include "engine/DQString.h"
#include "engine/ZORTagLibBridge.h"
#include "engine/save/ZORSafeSave.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <taglib/asffile.h>
#include <taglib/asftag.h>
#include <taglib/tfilestream.h>

namespace {

using TagLib::ASF::Attribute;

const QString ErrorDomain = QStringLiteral("ZORASFAudioFile");
enum ErrorCode : qint64 {
    NotASF = -1,
    NotSaved = -2,
};

using ZORTagLibBridge::toQString;
using ZORTagLibBridge::toTagLib;

// The table's attribute names cross in their 8-bit Latin-1 form.
TagLib::String tableName(const QString& name)
{
    return TagLib::String(DQString::isoLatin1CString(name).toStdString(), TagLib::String::Latin1);
}

// Whether the first attribute of a name is text, the one kind the values take in.
bool holdsText(const TagLib::ASF::AttributeList& attributes)
{
    return attributes.isEmpty() || attributes.front().type() == Attribute::UnicodeType;
}

// The text of the first attribute; numbers, flags and bytes have none.
QString textOf(const TagLib::ASF::AttributeList& attributes)
{
    if (attributes.isEmpty() || !holdsText(attributes))
        return QString();
    return toQString(attributes.front().toString());
}

// The tag's own fields, read over the attributes; those with a setter are also written as such.
struct OwnField {
    const char* key;
    TagLib::String (TagLib::ASF::Tag::*get)() const;
    void (TagLib::ASF::Tag::*set)(const TagLib::String&);
};

constexpr OwnField ownFields[] = {
    {"title", &TagLib::ASF::Tag::title, &TagLib::ASF::Tag::setTitle},
    {"artist", &TagLib::ASF::Tag::artist, &TagLib::ASF::Tag::setArtist},
    {"album", &TagLib::ASF::Tag::album, nullptr},
    {"comment", &TagLib::ASF::Tag::comment, &TagLib::ASF::Tag::setComment},
    {"genre", &TagLib::ASF::Tag::genre, nullptr},
    {"rating", &TagLib::ASF::Tag::rating, &TagLib::ASF::Tag::setRating},
    {"copyright", &TagLib::ASF::Tag::copyright, &TagLib::ASF::Tag::setCopyright},
};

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
    {
        TagLib::FileStream stream(ZORTagLibBridge::fileName(filePath()).constData(), true);
        TagLib::ASF::File file(&stream, true, TagLib::AudioProperties::Average);
        dumpAudioPropeties(&file);
        dumpASFTag(file.isValid() ? file.tag() : nullptr);
    }
    ZORAudioFile::dumpMediaAttribInfo(error);
}

void ZORASFAudioFile::dumpASFTag(const TagLib::ASF::Tag* tag)
{
    if (!tag)
        return;
    const ZORTagMap::TagMapDic* table = ZORTagMap::getTagMapDicWithTagType(ZORTagTypeASF);
    QHash<QString, QString> keyOfName;
    for (auto it = table->constKeyValueBegin(); it != table->constKeyValueEnd(); ++it) {
        if (!keyOfName.contains(it->second))
            keyOfName.insert(it->second, it->first);
    }

    const TagLib::ASF::AttributeListMap& attributes = tag->attributeListMap();
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        const QString name = toQString(it->first);
        const QString key = keyOfName.value(name);
        if (key == ZORAlbumImgKey) {
            AlbumImgList imgs;
            for (const Attribute& attribute : it->second) {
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
        if (text.isEmpty())
            continue;
        if (key.isEmpty())
            dicCustomTags().insert(name, text);
        else
            dicReadInfo().insert(key, text);
    }

    // The own year and track keep only the leading number of a text ("3/12" gives 3), so they
    // stand in only where no text attribute gave the value.
    const bool textDate = !getter(QStringLiteral("date")).isEmpty();
    const bool textTrack = !getter(QStringLiteral("track")).isEmpty();
    for (const OwnField& field : ownFields) {
        const QString value = toQString((tag->*field.get)());
        if (!value.isEmpty())
            dicReadInfo().insert(QLatin1String(field.key), value);
    }
    if (!textDate && tag->year() != 0)
        dicReadInfo().insert(QStringLiteral("date"), QString::number(tag->year()));
    if (!textTrack && tag->track() != 0)
        dicReadInfo().insert(QStringLiteral("track"), QString::number(tag->track()));
}

bool ZORASFAudioFile::saveNew(const QString& path, DQError* error)
{
    if (!ZORAudioFile::saveNew(path, error))
        return false;
    const std::optional<ZORSafeSave::AudioSignature> signature = ZORSafeSave::readSignature(path, error);
    if (!signature)
        return false;
    const auto write = [this](const QString& workingPath, DQError* writeError) {
        return writeASFFile(workingPath, writeError);
    };
    if (!ZORSafeSave::save(path, *signature, write, error))
        return false;
    saveComplete();
    return true;
}

bool ZORASFAudioFile::writeASFFile(const QString& path, DQError* error) const
{
    const QString name = QStringLiteral("“%1”").arg(QFileInfo(path).fileName());
    TagLib::FileStream stream(ZORTagLibBridge::fileName(path).constData(), false);
    if (!stream.isOpen() || !TagLib::ASF::File::isSupported(&stream)) {
        DQSetError(error, ErrorDomain, NotASF, QStringLiteral("%1 is not an ASF file").arg(name));
        return false;
    }
    TagLib::ASF::File file(&stream, true, TagLib::AudioProperties::Average);
    if (!file.isValid() || !file.tag()) {
        DQSetError(error, ErrorDomain, NotASF, QStringLiteral("%1 has a damaged ASF header").arg(name));
        return false;
    }
    saveASFTag(file.tag());
    if (!file.save()) {
        DQSetError(error, ErrorDomain, NotSaved, QStringLiteral("the tags of %1 could not be written").arg(name));
        return false;
    }
    return true;
}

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
            if (dirtyReason() != 1)
                continue;
            tag->removeItem(name);
            const AlbumImgList imgs = albumImgs();
            for (const ZORAudioAlbumImgItemPtr& item : imgs) {
                const ZORAudioAlbumImgItem::OutPicture out = item->outPicture();
                if (!out.data.isEmpty())
                    tag->addAttribute(name, pictureAttribute(out, item->coverType()));
            }
            continue;
        }
        const QString value = getter(key);
        // A number, flag or bytes attribute was never read into the values: unless the value
        // was edited, leave it as it is.
        const auto found = attributes.find(name);
        if (found != attributes.end() && !holdsText(found->second) && value == originalGetter(key))
            continue;
        if (value.isEmpty())
            tag->removeItem(name);
        else
            tag->setAttribute(name, Attribute(toTagLib(value)));
    }

    for (auto it = dicCustomTags().constKeyValueBegin(); it != dicCustomTags().constKeyValueEnd(); ++it) {
        if (it->second.isEmpty())
            tag->removeItem(toTagLib(it->first));
        else
            tag->setAttribute(toTagLib(it->first), Attribute(toTagLib(it->second)));
    }

    for (const OwnField& field : ownFields) {
        if (field.set)
            (tag->*field.set)(toTagLib(getter(QLatin1String(field.key))));
    }
}
