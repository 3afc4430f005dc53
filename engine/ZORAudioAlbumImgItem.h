#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

class ZORPictureSource;
struct DQError;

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
//
// A picture of a file read into the library keeps only its type, format and size: its bytes
// are read from the file when first asked for and held until dropImageData(). Items made from
// bytes (image files, downloads, pictures read in full) hold their bytes for their whole life.
class ZORAudioAlbumImgItem {
public:
    ZORAudioAlbumImgItem() = default;
    // A separate item of the same picture: bytes in memory are shared, a picture still in its
    // file stays there.
    ZORAudioAlbumImgItem(const ZORAudioAlbumImgItem& other);
    ZORAudioAlbumImgItem& operator=(const ZORAudioAlbumImgItem&) = delete;

    static ZORAudioAlbumImgItemPtr itemWithImgData(const QByteArray& data, qint64 coverType, quint64 fileType);
    // The picture at index (in reading order) of the file the source read, of size bytes.
    static ZORAudioAlbumImgItemPtr itemInFile(std::shared_ptr<ZORPictureSource> source, qsizetype index, qint64 size,
                                              qint64 coverType, quint64 fileType);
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

    // Decoded anew on every call; a null image when the bytes are no image or cannot be read.
    QImage albumImg() const;

    // What a writer puts into the file: the bytes converted to the preferred artwork format
    // (ZORMp3TagSettings::artworkFmtOption) and their MIME type. When the picture cannot be
    // converted, the item's own bytes and MIME type, so an item with bytes is never written empty.
    // A writer keeps the bytes first (keepImageData()), so that this never reads the file.
    // The last conversion is kept until the bytes change, so a save converts each picture once.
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

    // The encoded bytes, read from the picture's file on first use. Empty, with error filled,
    // when they cannot be read: the file is gone, or changed on disk since it was read (then
    // another file's or another picture's bytes are never handed out).
    QByteArray imageData(DQError* error = nullptr) const;
    // Bytes held in memory from now on, by no file.
    void setImageData(const QByteArray& data);
    // The size of the bytes, known without reading them.
    qint64 imageDataSize() const;
    // The source the bytes are read from; none when the item holds them itself.
    std::shared_ptr<ZORPictureSource> source() const;
    bool isImageDataInMemory() const;
    // Forgets bytes that can be read from the file again; bytes held by no file stay.
    void dropImageData();
    // Reads the bytes when needed and holds them for the item's life; false (error says why)
    // when they cannot be read.
    bool keepImageData(DQError* error);
    // Takes the bytes of the item's picture from a read of its source (every picture of the
    // file, in reading order); false (error says why) when the picture is not there as it was.
    bool takeImageData(const QList<QByteArray>& pictures, bool keep, DQError* error);

private:
    QString m_imgName;
    qint64 m_coverType = 0;
    quint64 m_fileType = ZORImageFileTypeJPEG;
    QImage m_albumImgInner;
    // Guards the bytes and the source: a save thread may read them while the main thread drops.
    mutable std::mutex m_mutex;
    mutable QByteArray m_imageData;
    qint64 m_imageDataSize = 0;
    std::shared_ptr<ZORPictureSource> m_source;
    qsizetype m_sourceIndex = 0;
    // Whether the bytes of a picture in a file are in memory.
    bool m_bytesRead = false;
    // The bytes as last converted for a writer, by the format they were converted to.
    struct Converted {
        quint64 target;
        OutPicture picture;
    };
    mutable std::optional<Converted> m_converted;
};
