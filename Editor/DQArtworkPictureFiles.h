#pragma once

#include "engine/ZORAudioFile.h"

#include <QString>
#include <QStringList>

// The artwork panel's way to picture files on disk: decoding what the user adds, and writing
// pictures out. Main thread only.
class DQArtworkPictureFiles {
public:
    DQArtworkPictureFiles() = delete;

    // A front cover made from an image file, named by its path and typed by its bytes: JPEG and
    // PNG are kept as they are, any other image format becomes PNG. Null, with the reason in
    // refusal, when the file cannot be read or is not an image.
    static ZORAudioAlbumImgItemPtr pictureWithFile(const QString& path, QString* refusal);
    // The pictures of the files that are images; the refused files' reasons go to refusals.
    static ZORAudioFile::AlbumImgList picturesWithFiles(const QStringList& paths, QStringList* refusals);

    // "png" for a PNG picture, else "jpg".
    static QString extensionOf(const ZORAudioAlbumImgItem& item);
    // "<file name>_<cover type name>.<extension>".
    static QString proposedFileName(const ZORAudioFile& file, const ZORAudioAlbumImgItem& item);
    // Writes the picture in its extension's format, atomically; false when it cannot be read,
    // encoded or written.
    static bool writePicture(const ZORAudioAlbumImgItem& item, const QString& path);
    // Writes every picture of the files into the folder under its proposed name, made unique so
    // that nothing there is replaced; answers the names of the pictures that could not be written.
    static QStringList writePicturesToFolder(const QList<ZORAudioFilePtr>& files, const QString& folder);
};
