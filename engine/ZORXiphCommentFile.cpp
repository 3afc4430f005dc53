/*
 * Carries tags and pictures between the object's working values and a TagLib Xiph comment, in both
 * directions. Reading takes the fields that have a key first and turns what is left into custom
 * tags, so the second pass depends on what the first one used. Saving walks the key table and then
 * the custom tags, editing only the comment in memory; the file is written by the step handed to
 * saveXiphFile(). Custom tags whose names a comment cannot hold are left out of the write and
 * afterwards out of the as-read snapshot.
 */
#include "engine/ZORXiphCommentFile.h"

#include "engine/ZORNativeNames.h"
#include "engine/ZORTagLibBridge.h"
#include "engine/ZORTagMap.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>

#include <taglib/flacpicture.h>
#include <taglib/xiphcomment.h>

namespace {

using ZORTagLibBridge::joinedText;
using ZORTagLibBridge::nameString;
using ZORTagLibBridge::toQString;
using ZORTagLibBridge::toTagLib;

// The tag map must have a dictionary for the Xiph type, since the pointer is followed as it comes.
// Its entries pair a key with the name of the field that stores it.
const ZORTagMap::TagMapDic& xiphTable()
{
    return *ZORTagMap::getTagMapDicWithTagType(ZORTagTypeXiphComment);
}

// Older writers kept the composer as PERFORMER; it stands in only where no COMPOSER is.
const QString ComposerKey = QStringLiteral("composer");
// Upper case, because TagLib keeps the names in its field map upper-cased and this one is compared
// with them directly.
const TagLib::String PerformerField = "PERFORMER";

// The size of the image the bytes make, without decoding the pixels; 0 by 0 when they make none.
QSize imageSize(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // An unreadable image gives the invalid size -1 by -1, which would become a huge number in the
    // unsigned width and height of a FLAC picture.
    return size.isValid() ? size : QSize(0, 0);
}

} // namespace

void ZORXiphCommentFile::dumpXiphComments(TagLib::Ogg::XiphComment* comment)
{
    if (!comment)
        return;
    const TagLib::Ogg::FieldListMap& fields = comment->fieldListMap();
    // The performer field stands in for a missing composer; then it is no custom tag.
    bool performerRead = false;
    for (const ZORNativeNames::Name& field : ZORNativeNames::names<ZORTagTypeXiphComment, nameString>()) {
        if (field.key == ZORAlbumImgKey) {
            const AlbumImgList imgs = getPicturesFromXiphComments(comment);
            // A comment without pictures leaves the album images as they were instead of clearing
            // them.
            if (!imgs.isEmpty())
                setAlbumImgs(imgs);
            continue;
        }
        auto found = fields.find(field.tagLibName);
        // Only a missing composer field brings in PERFORMER. One that is present but empty still
        // counts as found, and PERFORMER is then treated like any other field in the pass below.
        if (found == fields.end() && field.key == ComposerKey) {
            found = fields.find(PerformerField);
            performerRead = found != fields.end();
        }
        if (found == fields.end())
            continue;
        const QString value = joinedText(found->second);
        if (value.isEmpty())
            continue;
        mutableReadInfo().insert(field.key, value);
        setLegacyText(field.key, false);
    }
    readPeerNames(ZORTagTypeXiphComment, [&fields](const QString& name) {
        const auto found = fields.find(nameString(name));
        return found == fields.end() ? QString() : joinedText(found->second);
    });

    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const QString name = toQString(it->first);
        // PERFORMER is held back only when it served as the composer; without that test the same
        // text would show up twice, as the composer and as a custom tag.
        if (name.isEmpty() || ZORNativeNames::nativeSet<ZORTagTypeXiphComment>().contains(name) || isPeerName(name)
            || (performerRead && it->first == PerformerField))
            continue;
        const QString value = joinedText(it->second);
        if (!value.isEmpty())
            mutableCustomTags().insert(name, value);
    }
}

void ZORXiphCommentFile::saveXiphComments(TagLib::Ogg::XiphComment* comment, bool allValues, bool picturesInComment,
                                          const QSet<QString>& movedFields) const
{
    if (!comment)
        return;
    for (auto it = xiphTable().constKeyValueBegin(); it != xiphTable().constKeyValueEnd(); ++it) {
        if (it->first == ZORAlbumImgKey) {
            // FLAC keeps its pictures in picture blocks only, so a changed artwork leaves none
            // in the comment.
            if (dirtyReason() == 1 && picturesInComment)
                savePicturesToXiphComments(comment);
            else if (dirtyReason() == 1)
                comment->removeAllPictures();
            continue;
        }
        // A moved field is written even when unchanged, but only into a gap: where the comment
        // already has a field of that name, the usual test for changed values decides.
        const bool moves = movedFields.contains(it->first) && !comment->contains(nameString(it->second));
        if (!writesField(it->first, allValues || moves))
            continue;
        for (const auto& [native, value] : nativeWrites(it->first, it->second, dicReadInfo().value(it->first))) {
            const TagLib::String name = nameString(native);
            if (value.isEmpty())
                comment->removeFields(name);
            else
                comment->addField(name, toTagLib(value), true);
        }
    }

    const QStringList unwritable = unwritableCustomTagNames();
    for (auto it = dicCustomTags().constKeyValueBegin(); it != dicCustomTags().constKeyValueEnd(); ++it) {
        // Unwritable names are passed over here, and saveXiphFile() reports them from the same
        // list.
        if (unwritable.contains(it->first) || !(allValues || customTagChanged(it->first)))
            continue;
        const TagLib::String name = nameString(it->first);
        if (it->second.isEmpty())
            comment->removeFields(name);
        else
            comment->addField(name, toTagLib(it->second), true);
    }
}

// The comment must not be null. It keeps its pictures; the items are built from what they hold.
ZORAudioFile::AlbumImgList ZORXiphCommentFile::getPicturesFromXiphComments(TagLib::Ogg::XiphComment* comment)
{
    return itemsFromPictures(comment->pictureList());
}

void ZORXiphCommentFile::savePicturesToXiphComments(TagLib::Ogg::XiphComment* comment) const
{
    // addPicture() appends, so the old pictures have to go first or they would stay beside the new
    // ones. When no artwork item has bytes, the comment ends up without pictures.
    comment->removeAllPictures();
    addPicturesOfItems([comment](TagLib::FLAC::Picture* picture) { comment->addPicture(picture); });
}

// TagLib's own key check decides, so the answer agrees with what addField() accepts. “A=B” fails
// because the first “=” of a stored field ends its name.
bool ZORXiphCommentFile::canHoldName(const QString& name)
{
    return TagLib::Ogg::XiphComment::checkKey(toTagLib(name));
}

QStringList ZORXiphCommentFile::unwritableCustomTagNames() const
{
    QStringList names;
    for (auto it = dicCustomTags().constKeyValueBegin(); it != dicCustomTags().constKeyValueEnd(); ++it) {
        // An empty value asks only for a removal, which needs no room for the name, so such a tag
        // is not listed.
        if (!it->second.isEmpty() && !canHoldName(it->first))
            names.append(it->first);
    }
    return names;
}

ZORAudioFile::AlbumImgList ZORXiphCommentFile::itemsFromPictures(const TagLib::List<TagLib::FLAC::Picture*>& pictures)
{
    AlbumImgList imgs;
    for (const TagLib::FLAC::Picture* picture : pictures) {
        // The file type follows the MIME type the picture declares, not its bytes.
        imgs.append(pictureItem(picture->data(), picture->type(), ZORAudioAlbumImgItem::fileTypeWithMimeType(toQString(picture->mimeType()))));
    }
    return imgs;
}

TagLib::FLAC::Picture* ZORXiphCommentFile::pictureFromItem(const ZORAudioAlbumImgItem& item)
{
    const ZORAudioAlbumImgItem::OutPicture out = item.outPicture();
    if (out.data.isEmpty())
        return nullptr;
    // Measured on the item's imageData(), while the bytes and MIME type come from outPicture(). An
    // image Qt cannot read is still stored, with the size 0 by 0.
    const QSize size = imageSize(item.imageData());
    auto* picture = new TagLib::FLAC::Picture;
    picture->setType(static_cast<TagLib::FLAC::Picture::Type>(item.coverType()));
    picture->setMimeType(toTagLib(out.mimeType));
    picture->setWidth(size.width());
    picture->setHeight(size.height());
    picture->setData(ZORTagLibBridge::toByteVector(out.data));
    return picture;
}

void ZORXiphCommentFile::addPicturesOfItems(const std::function<void(TagLib::FLAC::Picture*)>& add) const
{
    const AlbumImgList imgs = albumImgs();
    for (const ZORAudioAlbumImgItemPtr& item : imgs) {
        // Items without bytes give null and are skipped, so add never receives null and the order
        // of the others is kept.
        if (TagLib::FLAC::Picture* picture = pictureFromItem(*item))
            add(picture);
    }
}

bool ZORXiphCommentFile::saveXiphFile(const QString& path, const ZORSafeSave::WriteStep& write, DQError* error)
{
    if (completeWithoutWriting())
        return true;
    const QStringList unwritable = unwritableCustomTagNames();
    if (!saveChecked(path, write, error, unwritable))
        return false;
    saveComplete();
    if (unwritable.isEmpty())
        return true;

    // saveComplete() has to run first, as it sets the snapshot corrected here. With the custom
    // tags MOOD and “A=B” the snapshot keeps MOOD alone, so “A=B” still differs from it when
    // refreshIsDirty() runs.
    TagDic written = dicOriginalCustomTags().value_or(TagDic());
    for (const QString& name : unwritable)
        written.remove(name);
    setDicOriginalCustomTags(written);
    refreshIsDirty();
    QStringList quoted;
    for (const QString& name : unwritable)
        quoted.append(QStringLiteral("“%1”").arg(name));
    // Both texts go in through one arg() call, so a “%2” inside a file name is not taken for the
    // second placeholder.
    DQSetError(error, ZORAudioFileErrorDomain, ZORAudioFileErrorWriteFailed,
               QStringLiteral("The other tags of “%1” were saved, but a Xiph comment cannot hold a custom tag named %2 "
                              "(its names take only ASCII characters other than “=”).")
                   .arg(QFileInfo(path).fileName(), quoted.join(QStringLiteral(", "))));
    return false;
}
