#pragma once

#include "engine/ZORAudioFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace TagLib::Ogg {
class XiphComment;
}

namespace xiphtest {

// Opens the file's Xiph comment straight through TagLib (created when a FLAC file has none),
// hands it over and saves the file when edit answers true; false when the file has no comment
// or the save failed.
bool editComment(const QString& path, const std::function<bool(TagLib::Ogg::XiphComment&)>& edit);

// The values of one field of the file's comment, in file order.
QStringList rawField(const QString& path, const QString& name);

// One picture as a writer other than this program would leave it.
struct RawPicture {
    int type = 0;
    QString mimeType;
    QByteArray data;
    int width = 0;
    int height = 0;
    bool operator==(const RawPicture&) const = default;
};
QList<RawPicture> rawCommentPictures(const QString& path);

// A picture item made from a committed fixture's bytes.
ZORAudioAlbumImgItemPtr fixtureImage(const QString& name, qint64 coverType = 3);

} // namespace xiphtest
