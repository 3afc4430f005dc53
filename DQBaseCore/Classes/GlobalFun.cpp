/*
 * Collects helpers for time texts, unique paths, application details, images and watermarks. Most
 * are independent functions that keep no state; the exceptions are the screen scale, cached in an
 * atomic, and the GUID, kept in the user defaults. The time functions first cut their input to
 * 32-bit seconds through truncated. Watermarks pass through a chain: getOverlayImgWithSize asks
 * getFrameWithBkgSize for a place, which shrinks the overlay through getSizeWithOriginMax, and
 * imageRect then flips the result into image coordinates.
 */
#include "DQBaseCore/Classes/GlobalFun.h"

#include "DQBaseCore/Classes/DQDirectoryWalker.h"
#include "DQBaseCore/Classes/DQPasswordEntry.h"
#include "platform/Bookmark/Bookmark.h"
#include "platform/Bundle/Bundle.h"
#include "platform/core/UserDefaults.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>

#include <unistd.h>

const QString DQGUIDKey = QStringLiteral("guid");
const QString DQAppleLanguagesKey = QStringLiteral("AppleLanguages");

namespace {

// Seconds truncated toward zero to 32 bits; values that do not fit are clamped, NaN is 0.
qint32 truncated(double x)
{
    // Each case is caught before the cast, since converting NaN or an out-of-range double to an
    // integer is undefined behavior.
    if (std::isnan(x))
        return 0;
    if (x >= static_cast<double>(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (x <= static_cast<double>(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return static_cast<qint32>(x);
}

// The number a text starts with (blanks skipped), 0 when it starts with none.
double leadingNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch match = number.match(text);
    // The C locale keeps the point as decimal sign whatever the user's language; "12.5abc" gives
    // 12.5.
    return match.hasMatch() ? QLocale::c().toDouble(match.capturedView(1)) : 0.0;
}

QString hoursMinutesSeconds(qint32 t, bool withHours)
{
    QString text;
    text.reserve(10);
    if (withHours)
        text += QString::asprintf("%02d:", t / 3600);
    // Minutes are taken modulo the hour: 3661 gives "01:01", with "01:" in front when hours are
    // wanted.
    text += QString::asprintf("%02d:%02d", t % 3600 / 60, t % 60);
    return text;
}

QString unit(bool plural, const char* one, const char* many)
{
    return QString::fromLatin1(plural ? many : one);
}

double singlePrecision(double value)
{
    // A round trip through float drops the digits a 32-bit coordinate cannot hold.
    return static_cast<double>(static_cast<float>(value));
}

// A frame of the bottom-left-origin system as a rectangle of an image whose origin is top-left.
QRectF imageRect(const QRectF& frame, double canvasHeight)
{
    // Example: on a canvas 100 high, a frame with y 70 and height 20 starts 100 - 70 - 20 = 10
    // below the top.
    return QRectF(frame.x(), canvasHeight - frame.y() - frame.height(), frame.width(), frame.height());
}

QColor withAlpha(const QColor& color, double alpha)
{
    QColor rgb = color.toRgb();
    // Replaces the color's own alpha, it does not multiply it.
    rgb.setAlphaF(static_cast<float>(alpha));
    return rgb;
}

QImage blankImage(const QSizeF& size)
{
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialized pixels, so it must be filled before anything is painted
    // over it.
    image.fill(Qt::transparent);
    return image;
}

} // namespace

bool appearanceIsDark(const QPalette& appearance)
{
    // Lightness runs from 0 to 255, so the window color counts as dark in the lower half.
    return appearance.color(QPalette::Window).lightness() < 128;
}

QColor CGColorCreateFromNSColor(const QColor& color)
{
    return color.toRgb();
}

void GlobalFun::getHour(qint32& hour, qint32& minite, qint32& second, double time)
{
    const qint32 t = truncated(time);
    hour = t / 3600;
    minite = t % 3600 / 60;
    second = t % 60;
}

QString GlobalFun::getTimeStringBySecond(double seconds)
{
    const qint32 t = truncated(seconds);
    // Zero hours are still written: 75 gives "00:01:15".
    return hoursMinutesSeconds(t, t > -3600);
}

QString GlobalFun::getMTimeStringBySecond(double seconds)
{
    const qint32 t = truncated(seconds);
    // Hours appear only from one hour on: 75 gives "01:15" and 3675 gives "01:01:15".
    return hoursMinutesSeconds(t, t >= 3600);
}

QString GlobalFun::getMMSSMSTimeStr(double seconds)
{
    const qint32 t = truncated(seconds);
    // Minutes do not roll over into hours, and the last field is hundredths of a second: 3725.5
    // gives "62:05.50".
    return QString::asprintf("%02d:%02d.%02d", t / 60, t % 60, truncated((seconds - t) * 100.0));
}

QString GlobalFun::getEstimateStrBySecond(double seconds)
{
    if (seconds < 60) {
        // C formatting on purpose: it rounds halves to even, as the text always did.
        char rounded[64];
        std::snprintf(rounded, sizeof rounded, "%0.0f", seconds);
        return QStringLiteral("%1 %2 remaining").arg(QString::fromLatin1(rounded), unit(seconds > 1, "second", "seconds"));
    }
    // From here on two units are shown: 150 gives "2 minutes 30 seconds remaining", and 7325 gives
    // "2 hours 2 minutes remaining", dropping the last 5 seconds.
    const qint32 t = truncated(seconds);
    if (seconds < 3600) {
        const qint32 m = t / 60;
        const qint32 s = truncated(seconds - m * 60.0) % 60;
        return QStringLiteral("%1 %2 %3 %4 remaining")
            .arg(QString::number(m), unit(t >= 120, "minute", "minutes"), QString::number(s), unit(s >= 2, "second", "seconds"));
    }
    const qint32 h = t / 3600;
    // r is what is left after whole hours, so r >= 120 is the same as showing two or more minutes.
    const qint32 r = truncated(seconds - h * 3600.0);
    return QStringLiteral("%1 %2 %3 %4 remaining")
        .arg(QString::number(h), unit(t >= 7200, "hour", "hours"), QString::number(r / 60), unit(r >= 120, "minute", "minutes"));
}

double GlobalFun::getSecondsByTimeString(const QString& text)
{
    // Weights apply from the left, so the first part is always hours: "1:02:03" gives 3723 and
    // "1:30" gives 5400. Parts after the third are ignored.
    static constexpr double kWeights[] = {3600.0, 60.0, 1.0};
    const QStringList parts = text.split(QLatin1Char(':'));
    double total = 0;
    for (qsizetype i = 0; i < parts.size() && i < 3; ++i)
        total += leadingNumber(parts.at(i)) * kWeights[i];
    return total;
}

bool GlobalFun::MakeSureFolderExsist(const std::optional<QString>& path)
{
    if (!path || path->isEmpty())
        return false;
    const QFileInfo info(*path);
    if (info.isDir())
        return true;
    // mkpath creates missing parents too, and fails when a plain file already has that name.
    return QDir().mkpath(*path);
}

// Finds a path that is free at the moment of the call. Nothing is created, so the name is not
// reserved for the caller.
QString GlobalFun::makeSureFullPathIdentical(const QString& path, const QString& andHaveExtention)
{
    QString candidate = path;
    const QString extension = QFileInfo(candidate).suffix();
    // The comparison is case-sensitive: "a.MP3" with "mp3" wanted becomes "a.MP3.mp3".
    if (!andHaveExtention.isEmpty() && extension != andHaveExtention)
        candidate += QLatin1Char('.') + andHaveExtention;
    if (!QFileInfo::exists(candidate))
        return candidate;

    qint32 n = 1;
    while (QFileInfo::exists(candidate)) {
        // The candidate is taken apart anew in each round. If "song.mp3" exists, "song(1).mp3" is
        // tried; if that exists too, its "(1)" is found and replaced, giving "song(2).mp3".
        const QFileInfo info(candidate);
        const QString suffix = info.suffix();
        const QString folder = candidate.left(candidate.size() - info.fileName().size());
        // completeBaseName keeps inner dots, so "a.tar.gz" becomes "a.tar(1).gz".
        QString name = suffix.isEmpty() ? info.fileName() : info.completeBaseName();
        const QString counter = QStringLiteral("(%1)").arg(n);
        // The last match is used, so an equal number in brackets earlier in the name stays
        // untouched.
        if (const qsizetype at = name.lastIndexOf(counter); at >= 0) {
            ++n;
            name.replace(at, counter.size(), QStringLiteral("(%1)").arg(n));
        } else {
            name += counter;
        }
        // A name without an extension gets none, not a trailing dot.
        candidate = suffix.isEmpty() ? folder + name : folder + name + QLatin1Char('.') + suffix;
    }
    return candidate;
}

QStringList GlobalFun::fileListAtDirenctory(const QString& directory, const QStringList& filter)
{
    QStringList result;
    DQDirectoryWalker::walk(directory, [&](const QFileInfo& file) {
        const QString extension = file.suffix();
        // Extensions in the filter are written without a dot. An empty filter matches nothing.
        for (const QString& wanted : filter) {
            if (extension.compare(wanted, Qt::CaseInsensitive) == 0) {
                result.append(file.filePath());
                // Leaves the filter loop so that a filter naming an extension twice does not list
                // the file twice.
                break;
            }
        }
        // Answering false keeps the walk going through the whole tree.
        return false;
    });
    return result;
}

QString GlobalFun::RealHomeDirectory()
{
    // Uses the real user id, and $HOME counts only when the password database gives no folder.
    return DQPasswordEntry::homeDirectoryForUser(::getuid());
}

QString GlobalFun::defaultOutputFolder()
{
    // Only the path is built; the folder is not created here.
    return QStandardPaths::writableLocation(QStandardPaths::MusicLocation) + QStringLiteral("/Orrelby");
}

QString GlobalFun::getAppVersion()
{
    const QString version =
        platform::Bundle::mainBundle().objectForInfoDictionaryKey(platform::BundleShortVersionKey).toString();
    if (version.isEmpty())
        return QStringLiteral("0.0.0");
    QStringList parts = version.split(QLatin1Char('.'));
    while (parts.size() < 3)
        parts.append(QStringLiteral("0"));
    while (parts.size() > 3)
        parts.removeLast();
    return parts.join(QLatin1Char('.'));
}

QString GlobalFun::getAppBuildNumber()
{
    return platform::Bundle::mainBundle().objectForInfoDictionaryKey(platform::BundleVersionKey).toString();
}

QString GlobalFun::getAppBuildVersion()
{
    return getAppVersion() + QLatin1Char('.') + getAppBuildNumber();
}

QString GlobalFun::bundleID()
{
    return platform::Bundle::mainBundle().bundleIdentifier();
}

QString GlobalFun::getSystemVersionString()
{
    return QStringLiteral("0.0.0");
}

QString GlobalFun::getSystemLocalLanguage()
{
    const platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // The preferred languages are a setting only where the user made them one; otherwise
    // the desktop's own list serves.
    const QStringList languages = defaults.objectForKey(DQAppleLanguagesKey).isValid()
                                      ? defaults.stringArrayForKey(DQAppleLanguagesKey)
                                      : QLocale::system().uiLanguages();
    // Gives an empty string when the list is empty, which includes a stored setting with no
    // entries.
    return languages.value(0);
}

QString GlobalFun::computerModel()
{
    return QStringLiteral("Mac");
}

bool GlobalFun::isMacOS1080AndLatter()
{
    return true;
}

namespace {
// A negative value means "not computed yet"; 0 is a real result that stands for no screen.
std::atomic<double> g_screenScaleFactor{-1.0};
}

double GlobalFun::getScreenScaleFactor()
{
    double factor = g_screenScaleFactor.load();
    if (factor < 0) {
        // The cast checks that a GUI application exists before a screen is asked for.
        const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                    ? QGuiApplication::primaryScreen()
                                    : nullptr;
        factor = screen ? screen->devicePixelRatio() : 0.0;
        // The 0 of a missing screen is cached too, so a call made too early keeps answering 0
        // until resetScreenScaleFactorCache is called. The same goes for a later change of screen.
        g_screenScaleFactor.store(factor);
    }
    return factor;
}

void GlobalFun::resetScreenScaleFactorCache()
{
    g_screenScaleFactor.store(-1.0);
}

QString GlobalFun::getGUID()
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const QString stored = defaults.stringForKey(DQGUIDKey);
    // Once stored, the same identifier is returned on later calls; a new one is made only while
    // the setting is empty.
    if (!stored.isEmpty())
        return stored;
    const QString guid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    defaults.setString(DQGUIDKey, guid);
    defaults.synchronize();
    return guid;
}

bool GlobalFun::isInDarkMode(const QWidget* view)
{
    // Without a widget the answer is false.
    return view && appearanceIsDark(view->palette());
}

void GlobalFun::setTxtColorForBtn(QAbstractButton* button, const QString& text, const QColor& color, const QFont& font)
{
    // An empty text leaves the button's color and font unchanged as well.
    if (!button || text.isEmpty())
        return;
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, color);
    // Check boxes and radio buttons draw their label with WindowText rather than ButtonText, so
    // both roles are set.
    palette.setColor(QPalette::WindowText, color);
    button->setPalette(palette);
    button->setFont(font);
    button->setText(text);
}

QByteArray GlobalFun::image(const QImage& image, qint32 dataRepresentationOfType)
{
    // The type is an index into this table, so the order matters: tagPictureWithData passes 4 for
    // PNG.
    static constexpr const char* kFormats[] = {"TIFF", "BMP", "GIF", "JPEG", "PNG", "JP2"};
    if (image.isNull() || dataRepresentationOfType < 0 || dataRepresentationOfType >= qint32(std::size(kFormats)))
        return {};
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, kFormats[dataRepresentationOfType]);
    // Also fails when no plugin can write the format, and then the result is empty.
    if (!writer.write(image))
        return {};
    return data;
}

std::optional<GlobalFun::TagPicture> GlobalFun::tagPictureWithData(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format().toLower();
    // The picture is decoded even when its bytes are passed on as they are, so undecodable data is
    // turned away.
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // JPEG and PNG keep their original bytes, which avoids a second lossy encoding; other formats
    // are converted to PNG. The numbers 3 and 4 match the format table in image().
    if (format == "jpeg" || format == "jpg")
        return TagPicture{bytes, 3};
    if (format == "png")
        return TagPicture{bytes, 4};
    const QByteArray png = GlobalFun::image(image, 4);
    if (png.isEmpty())
        return std::nullopt;
    return TagPicture{png, 4};
}

QSizeF GlobalFun::getSizeWithOriginMax(const QSizeF& origin, const QSizeF& max)
{
    return getSizeWithOriginMaxRate(origin, max, nullptr);
}

QSizeF GlobalFun::getSizeWithOriginMaxRate(const QSizeF& origin, const QSizeF& max, double* rate)
{
    const double wRatio = origin.width() / max.width();
    const double hRatio = origin.height() / max.height();
    // A size that already fits is returned as it is and *rate is not written, so a caller should
    // set it beforehand.
    if (wRatio <= 1 && hRatio <= 1)
        return origin;
    // The larger ratio keeps the proportions: 400x200 into 100x100 has ratios 4 and 2, so dividing
    // by 4 gives 100x50.
    const double ratio = std::max(wRatio, hRatio);
    if (rate)
        *rate = ratio;
    return QSizeF(origin.width() / ratio, origin.height() / ratio);
}

QRectF GlobalFun::getFrameWithBkgSize(const QSizeF& background, const QSizeF& overlaySize, qint32 position)
{
    const double W = background.width();
    const double H = background.height();
    // Leaves a margin of 10 on every side. On a 200x100 background a 360x40 overlay may take
    // 180x80, so it is halved to 180x20.
    const QSizeF fitted = getSizeWithOriginMax(overlaySize, QSizeF(W - 20, H - 20));
    const double w = fitted.width();
    const double h = fitted.height();
    double x = 0;
    double y = 0;
    switch (position) {
    case DQOverlayPositionTopLeft:
        // The origin is at the bottom left, so a top position has the larger y: with the sizes
        // above, 100 - 10 - 20 = 70.
        x = 10, y = H - 10 - h;
        break;
    case DQOverlayPositionTopRight:
        x = W - 10 - w, y = H - 10 - h;
        break;
    case DQOverlayPositionCenter:
        x = (W - 20 - w) * 0.5 + 10, y = (H - 20 - h) * 0.5 + 10;
        break;
    case DQOverlayPositionBottomLeft:
        x = 10, y = 10;
        break;
    case DQOverlayPositionBottomRight:
        x = W - 10 - w, y = 10;
        break;
    // An unknown position leaves the overlay at the origin, without a margin.
    default:
        break;
    }
    return QRectF(singlePrecision(x), singlePrecision(y), w, h);
}

QImage GlobalFun::getOverlayImgWithSize(const QSizeF& size, qint32 waterMarkType, const std::optional<QString>& waterMarkText,
                                        const QColor& txtColor, const std::optional<QColor>& txtBgColor, const QFont& txtFont,
                                        const QImage& wmImage, double transValue, qint32 positioon, const QSizeF& destSize)
{
    QImage canvas = blankImage(size);
    {
        // The inner block ends the painter before the canvas is returned or drawn into the scaled
        // image.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        if (waterMarkType == DQWaterMarkTypeText && waterMarkText) {
            if (waterMarkText->isEmpty())
                return {};
            // Measured with the same word wrap flag as the drawing below, so the background fits
            // the wrapped lines.
            const QSizeF measured = QFontMetricsF(txtFont)
                                        .boundingRect(QRectF(0, 0, singlePrecision(size.width()), singlePrecision(size.height())),
                                                      Qt::TextWordWrap, *waterMarkText)
                                        .size();
            const QRectF rect = imageRect(getFrameWithBkgSize(size, measured, positioon), size.height());
            if (txtBgColor) {
                QPainterPath rounded;
                rounded.addRoundedRect(rect, 6, 6);
                painter.fillPath(rounded, withAlpha(*txtBgColor, transValue));
            }
            painter.setFont(txtFont);
            painter.setPen(withAlpha(txtColor, transValue));
            painter.drawText(rect, Qt::TextWordWrap, *waterMarkText);
        } else if (waterMarkType == DQWaterMarkTypeImage && !wmImage.isNull()) {
            const QRectF rect = imageRect(getFrameWithBkgSize(size, wmImage.size(), positioon), size.height());
            // Opacity scales the picture's own transparency, while the text branch sets the alpha
            // of its colors outright.
            painter.setOpacity(transValue);
            painter.drawImage(rect, wmImage, QRectF(wmImage.rect()));
        } else {
            // A null image tells the caller there was nothing to draw: an unknown type, a missing
            // text or a null picture.
            return {};
        }
    }
    if (destSize.isEmpty() || destSize == size)
        return canvas;
    QImage scaled = blankImage(destSize);
    QPainter painter(&scaled);
    // Stretches the canvas to the whole target, so the proportions change if the two sizes differ
    // in shape.
    painter.drawImage(QRectF(QPointF(0, 0), destSize), canvas, QRectF(canvas.rect()));
    return scaled;
}

QString GlobalFun::encodedURLParameterString(const QString& text)
{
    // The encoded form is pure ASCII, so Latin-1 loses nothing: "a b&c" becomes "a%20b%26c".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QByteArray GlobalFun::BookmarkDataForURL(const QUrl& url)
{
    const QString path = url.toLocalFile();
    // A URL that is not a local file has an empty path and gives empty data. cleanPath resolves
    // "." and ".." by text alone, without following links.
    return path.isEmpty() ? QByteArray() : platform::Bookmark::dataForPath(QDir::cleanPath(path));
}
