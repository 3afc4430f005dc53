#pragma once

#include "engine/ZORAudioFile.h"

#include "engine/save/ZORSafeSave.h"

#include <QStringList>

#include <functional>

namespace TagLib {
namespace FLAC {
class Picture;
}
namespace Ogg {
class XiphComment;
}
} // namespace TagLib

// The base of the containers that carry a Xiph (Vorbis) comment: reads the comment's fields,
// named through the Xiph table of the tag map, and its embedded pictures into the working
// values, and writes them back. Fields that no key names become custom tags.
class ZORXiphCommentFile : public ZORAudioFile {
public:
    // Multi-valued fields read as their values joined by one blank. The composer comes from
    // COMPOSER, or from PERFORMER when the comment has no COMPOSER. Null: nothing.
    void dumpXiphComments(TagLib::Ogg::XiphComment* comment);
    // Each named field whose value the user changed (every one when allValues) takes its value
    // as one field ("" removes it), and so does each changed custom tag; the other fields stay
    // as they are, with all their values. When the artwork changed the pictures are replaced,
    // or, when not picturesInComment, removed from the comment. Custom tags taken out of
    // dicCustomTags() stay in the comment. Names the comment cannot hold are left out (see
    // unwritableCustomTagNames()). The movedFields the comment holds no field for (those of a
    // stripped tag) are written too. Null: nothing. The caller saves the file.
    void saveXiphComments(TagLib::Ogg::XiphComment* comment, bool allValues, bool picturesInComment,
                          const QSet<QString>& movedFields = {}) const;
    // One item per picture of the comment, in its order.
    AlbumImgList getPicturesFromXiphComments(TagLib::Ogg::XiphComment* comment);
    // Replaces every picture of the comment by one per artwork item that has bytes.
    void savePicturesToXiphComments(TagLib::Ogg::XiphComment* comment) const;

    // Whether a Xiph comment can hold a field of that name: one or more ASCII characters from
    // 0x20 to 0x7D, "=" excepted.
    static bool canHoldName(const QString& name);
    // The custom tags with a value whose names a Xiph comment cannot hold: TagLib would drop
    // them without a word.
    QStringList unwritableCustomTagNames() const;

protected:
    AlbumImgList itemsFromPictures(const TagLib::List<TagLib::FLAC::Picture*>& pictures);
    // A new picture for the item, owned by the caller; null when the item has no bytes.
    static TagLib::FLAC::Picture* pictureFromItem(const ZORAudioAlbumImgItem& item);
    // Hands a new picture for each artwork item that has bytes, in order, to add, which owns it.
    void addPicturesOfItems(const std::function<void(TagLib::FLAC::Picture*)>& add) const;

    // Writes the file at path through a checked working copy and, on success, takes the
    // written values as the as-read ones. Custom tags the comment could not hold are kept out
    // of that snapshot and reported in error, and the save answers false, so the file stays
    // dirty over them.
    bool saveXiphFile(const QString& path, const ZORSafeSave::WriteStep& write, DQError* error);
};
