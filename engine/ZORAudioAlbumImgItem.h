#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>

// Picture types, numbered as in the ID3v2 attached-picture frame (0 to 20).
enum ZORCoverArtType : qint64 {
    ZORCoverArtTypeOther = 0,
    ZORCoverArtTypeFrontCover = 3,
    ZORCoverArtTypePublisherLogo = 20,
};

// Encoded image formats; every value other than PNG counts as JPEG.
enum ZORImageFileType : quint64 {
    ZORImageFileTypeJPEG = 3,
    ZORImageFileTypePNG = 4,
};

class ZORAudioAlbumImgItem;
using ZORAudioAlbumImgItemPtr = std::shared_ptr<ZORAudioAlbumImgItem>;

// One embedded picture: its encoded bytes, picture type and format. Items are shared between
// a file's artwork list, its snapshot and its copies; after it is made only the cover type
// changes.
class ZORAudioAlbumImgItem {
public:
    static ZORAudioAlbumImgItemPtr itemWithImgData(const QByteArray& data, qint64 coverType, quint64 fileType);
    // File type from a MIME type found in the file.
    static ZORAudioAlbumImgItemPtr itemWithImgData(const QByteArray& data, qint64 coverType, const QString& mimeType);
    // Typed JPEG whatever the bytes are.
    static ZORAudioAlbumImgItemPtr itemWithImgData(const QByteArray& data, qint64 coverType);
    // The whole file (no bytes when it cannot be read), as a front cover named by its path.
    static ZORAudioAlbumImgItemPtr itemWithImgFile(const QString& path);

    static quint64 fileTypeWithMimeType(const QString& mimeType);
    static QString mimeTypeWithFileType(quint64 fileType);
    // The name of a picture type; empty outside 0 to 20.
    static QString getCoverTypeName(qint64 coverType);

    QString coverTypeName() const { return getCoverTypeName(m_coverType); }
    void updateCoverArtType(qint64 coverType) { m_coverType = coverType; }
    static bool mimeTypeIsPNG(const QString& mimeType);

    // Decoded anew on every call; a null image when the bytes are no image.
    QImage albumImg() const;

    // What a writer puts into the file: the bytes converted to the preferred artwork format
    // (ZORMp3TagSettings::artworkFmtOption) and their MIME type. When the picture cannot be
    // converted, the item's own bytes and MIME type, so an item with bytes is never written empty.
    struct OutPicture {
        QByteArray data;
        QString mimeType;
    };
    OutPicture outPicture() const;
    QString outMimeType() const { return outPicture().mimeType; }
    QByteArray outImageData() const { return outPicture().data; }

    // Equal when both have the same non-empty name and picture type name; nameless items
    // are equal only to themselves.
    bool isEqual(const ZORAudioAlbumImgItem* other) const;
    size_t hash() const;

    const QString& imgName() const { return m_imgName; }
    void setImgName(const QString& name) { m_imgName = name; }
    qint64 coverType() const { return m_coverType; }
    void setCoverType(qint64 coverType) { m_coverType = coverType; }
    quint64 fileType() const { return m_fileType; }
    void setFileType(quint64 fileType) { m_fileType = fileType; }
    const QImage& albumImgInner() const { return m_albumImgInner; }
    void setAlbumImgInner(const QImage& image) { m_albumImgInner = image; }
    const QByteArray& imageData() const { return m_imageData; }
    void setImageData(const QByteArray& data) { m_imageData = data; }

private:
    QString m_imgName;
    qint64 m_coverType = 0;
    quint64 m_fileType = ZORImageFileTypeJPEG;
    QImage m_albumImgInner;
    QByteArray m_imageData;
};
