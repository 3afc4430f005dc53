/*
 * Reads and edits a file's Xiph comment straight through TagLib, without the engine's audio file
 * classes. Access to the comment goes through editComment, which opens the file, finds or makes
 * the comment and saves only when its callback answers true. The readers pass a callback that
 * answers false and copy the values out before the TagLib file closes.
 */
#include "tests/engine/XiphTestSupport.h"

#include "tests/common/TestSupport.h"
#include "tests/engine/TagLibFileAccess.h"

#include <QFile>

#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/xiphcomment.h>

namespace xiphtest {

namespace {

using containertest::qs;

TagLib::Ogg::XiphComment* commentOf(TagLib::File* file, bool create)
{
    // FLAC has to be asked first: its tag() is a union of several tags, so the cast below would
    // give null for it.
    if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file))
        return flac->xiphComment(create);
    return file ? dynamic_cast<TagLib::Ogg::XiphComment*>(file->tag()) : nullptr;
}

void look(const QString& path, const std::function<void(TagLib::Ogg::XiphComment&)>& see)
{
    // Answering false skips the save, so a comment made just for looking never reaches the file.
    editComment(path, [&](TagLib::Ogg::XiphComment& comment) {
        see(comment);
        return false;
    });
}

} // namespace

bool editComment(const QString& path, const std::function<bool(TagLib::Ogg::XiphComment&)>& edit)
{
    TagLib::FileRef ref(QFile::encodeName(path).constData(), false);
    TagLib::Ogg::XiphComment* comment = ref.isNull() ? nullptr : commentOf(ref.file(), true);
    if (!comment)
        return false;
    if (!edit(*comment))
        return true;
    return ref.file()->save();
}

QStringList rawField(const QString& path, const QString& name)
{
    QStringList values;
    look(path, [&](TagLib::Ogg::XiphComment& comment) {
        const TagLib::Ogg::FieldListMap& fields = comment.fieldListMap();
        // TagLib keeps field names in upper case and this lookup is exact, so name must be given
        // in upper case.
        const auto found = fields.find(TagLib::String(name.toStdString()));
        if (found == fields.end())
            return;
        for (const TagLib::String& value : found->second)
            values.append(qs(value));
    });
    return values;
}

QList<RawPicture> rawCommentPictures(const QString& path)
{
    QList<RawPicture> pictures;
    look(path, [&](TagLib::Ogg::XiphComment& comment) {
        for (const TagLib::FLAC::Picture* picture : comment.pictureList()) {
            // The bytes are copied, since the picture belongs to the comment and goes away with
            // it.
            pictures.append({picture->type(), qs(picture->mimeType()),
                             QByteArray(picture->data().data(), picture->data().size()), picture->width(),
                             picture->height()});
        }
    });
    return pictures;
}

ZORAudioAlbumImgItemPtr fixtureImage(const QString& name, qint64 coverType)
{
    const QByteArray bytes = testsupport::readBytes(testsupport::fixturePath(name));
    return ZORAudioAlbumImgItem::itemWithImgData(
        bytes, coverType, name.endsWith(QLatin1String(".png")) ? QStringLiteral("image/png") : QStringLiteral("image/jpeg"));
}

} // namespace xiphtest
