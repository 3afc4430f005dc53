#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

class QAbstractButton;
class QUrl;
class QWidget;

// Watermark kinds of GlobalFun::getOverlayImgWithSize.
enum DQWaterMarkType : qint32 { DQWaterMarkTypeText = 0, DQWaterMarkTypeImage = 1 };

// Overlay positions, in a frame whose origin is the bottom-left corner with y growing upwards.
enum DQOverlayPosition : qint32 {
    DQOverlayPositionTopLeft = 0,
    DQOverlayPositionTopRight = 1,
    DQOverlayPositionCenter = 2,
    DQOverlayPositionBottomLeft = 3,
    DQOverlayPositionBottomRight = 4,
};

// Whether a palette is a dark one (its window colour is darker than mid-grey).
bool appearanceIsDark(const QPalette& appearance);

// The colour in the RGB colour model; a colour of another model is converted.
QColor CGColorCreateFromNSColor(const QColor& color);

// The framework's toolbox: time texts, folders and free file names, file listing, the
// user's home, application facts, appearance, image fitting and watermarks, URL text.
class GlobalFun {
public:
    GlobalFun() = delete;

    // Time texts. Seconds are truncated toward zero to a 32-bit integer.
    static void getHour(qint32& hour, qint32& minite, qint32& second, double time);
    static QString getTimeStringBySecond(double seconds);  // hh:mm:ss, hours always
    static QString getMTimeStringBySecond(double seconds); // mm:ss, hours from one hour on
    static QString getMMSSMSTimeStr(double seconds);       // mm:ss.hh
    static QString getEstimateStrBySecond(double seconds); // "... remaining"
    static double getSecondsByTimeString(const QString& text); // h:m:s

    // Folders and files.
    static bool MakeSureFolderExsist(const std::optional<QString>& path);
    static QString makeSureFullPathIdentical(const QString& path, const QString& andHaveExtention);
    static QStringList fileListAtDirenctory(const QString& directory, const QStringList& filter);
    static QString RealHomeDirectory();
    // The folder offered for what the application writes for the user: "Orrelby" in the
    // desktop's Music folder, which follows $HOME and user-dirs.dirs (so a localised name is
    // found), where the password database's home would not.
    static QString defaultOutputFolder();

    // Application and system facts.
    static QString getAppVersion();
    static QString getAppBuildNumber();
    static QString getAppBuildVersion();
    static QString bundleID();
    static QString getSystemVersionString();
    static QString getSystemLocalLanguage();
    static QString computerModel();
    static bool isMacOS1080AndLatter();
    static double getScreenScaleFactor();
    static void resetScreenScaleFactorCache();
    static QString getGUID();

    // Appearance and buttons.
    static bool isInDarkMode(const QWidget* view);
    static void setTxtColorForBtn(QAbstractButton* button, const QString& text, const QColor& color, const QFont& font);

    // Images. File types: 0 TIFF, 1 BMP, 2 GIF, 3 JPEG, 4 PNG, 5 JPEG 2000.
    static QByteArray image(const QImage& image, qint32 dataRepresentationOfType);
    // Picture bytes as a tag stores them: JPEG and PNG kept as they are, any other picture
    // format converted to PNG; fileType is 3 (JPEG) or 4 (PNG). None when the bytes are no picture.
    struct TagPicture {
        QByteArray data;
        qint32 fileType = 3;
    };
    static std::optional<TagPicture> tagPictureWithData(const QByteArray& bytes);
    static QSizeF getSizeWithOriginMax(const QSizeF& origin, const QSizeF& max);
    static QSizeF getSizeWithOriginMaxRate(const QSizeF& origin, const QSizeF& max, double* rate);
    static QRectF getFrameWithBkgSize(const QSizeF& background, const QSizeF& overlaySize, qint32 position);
    static QImage getOverlayImgWithSize(const QSizeF& size, qint32 waterMarkType, const std::optional<QString>& waterMarkText,
                                        const QColor& txtColor, const std::optional<QColor>& txtBgColor, const QFont& txtFont,
                                        const QImage& wmImage, double transValue, qint32 positioon, const QSizeF& destSize);

    // A query or path argument: RFC 3986 unreserved characters stay, everything else is
    // percent-encoded as UTF-8.
    static QString encodedURLParameterString(const QString& text);

    // The bookmark data of a local file or folder; empty when the URL is not local or nothing
    // exists there.
    static QByteArray BookmarkDataForURL(const QUrl& url);
};

extern const QString DQGUIDKey;
extern const QString DQAppleLanguagesKey;
