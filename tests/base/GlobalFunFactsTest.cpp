/*
 * Checks application facts, URL escaping, image helpers and palette helpers, largely with tables
 * of inputs and expected results. The facts come from the process-wide bundle and user defaults:
 * BundleValue undoes its change when its scope ends, while the tests of the defaults set or remove
 * keys themselves. The overlay tests build on each other: the frame table fixes where a mark goes,
 * and the watermark test checks the drawn pixels. Tests that create widgets need a QApplication to
 * exist before they run.
 */
#include "DQBaseCore/Classes/GlobalFun.h"
#include "platform/Bundle/Bundle.h"
#include "platform/core/UserDefaults.h"

#include <gtest/gtest.h>

#include <QImageReader>
#include <QBuffer>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Sets a bundle value for one test and puts the old one back.
class BundleValue {
public:
    // The old value is read in the initialiser list, before the body overwrites it. For an entry
    // that was not set, an invalid QVariant is kept and written back.
    BundleValue(const QString& key, const QVariant& value)
        : m_key(key), m_old(platform::Bundle::mainBundle().objectForInfoDictionaryKey(key))
    {
        platform::Bundle::mainBundle().setInfoValue(key, value);
    }
    ~BundleValue() { platform::Bundle::mainBundle().setInfoValue(m_key, m_old); }

private:
    QString m_key;
    QVariant m_old;
};

// The version is a QVariant so that a case can also stand for a bundle without one.
struct VersionCase {
    QVariant shortVersion;
    const char* expected;
};
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.shortVersion.toString().toStdString(); }

class AppVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(AppVersionTest, HasExactlyThreeParts)
{
    BundleValue version(platform::BundleShortVersionKey, GetParam().shortVersion);
    EXPECT_EQ(GlobalFun::getAppVersion(), QString::fromLatin1(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Versions, AppVersionTest,
                         ::testing::Values(VersionCase{QStringLiteral("2.1"), "2.1.0"},
                                           VersionCase{QStringLiteral("2.1.3.4"), "2.1.3"},
                                           VersionCase{QStringLiteral("3"), "3.0.0"},
                                           VersionCase{QStringLiteral("1.2.3"), "1.2.3"},
                                           VersionCase{QVariant(), "0.0.0"}));

TEST(GlobalFunFacts, BuildVersionAndSystemFacts)
{
    BundleValue version(platform::BundleShortVersionKey, QStringLiteral("2.1"));
    BundleValue build(platform::BundleVersionKey, QStringLiteral("57"));
    BundleValue id(platform::BundleIdentifierKey, QStringLiteral("com.example.app"));
    EXPECT_EQ(GlobalFun::getAppBuildNumber(), QStringLiteral("57"));
    // The version is filled up to three parts before the build number is added: 2.1 becomes 2.1.0,
    // then 2.1.0.57.
    EXPECT_EQ(GlobalFun::getAppBuildVersion(), QStringLiteral("2.1.0.57"));
    EXPECT_EQ(GlobalFun::bundleID(), QStringLiteral("com.example.app"));
    EXPECT_EQ(GlobalFun::getSystemVersionString(), QStringLiteral("0.0.0"));
    EXPECT_EQ(GlobalFun::computerModel(), QStringLiteral("Mac"));
    EXPECT_TRUE(GlobalFun::isMacOS1080AndLatter());
}

TEST(GlobalFunFacts, LanguageComesFromTheSettingThenTheDesktop)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.setObject(DQAppleLanguagesKey, QStringList{QStringLiteral("de-DE"), QStringLiteral("en")});
    EXPECT_EQ(GlobalFun::getSystemLocalLanguage(), QStringLiteral("de-DE"));
    // An empty list still counts as a setting and gives an empty language. The desktop is asked
    // only once the key is gone.
    defaults.setObject(DQAppleLanguagesKey, QStringList{});
    EXPECT_EQ(GlobalFun::getSystemLocalLanguage(), QString());
    defaults.removeObject(DQAppleLanguagesKey);
    EXPECT_EQ(GlobalFun::getSystemLocalLanguage(), QLocale::system().uiLanguages().value(0));
}

TEST(GlobalFunFacts, GuidIsMadeOnceAndKept)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // Without this an identifier stored earlier would be returned and its creation would go
    // untested.
    defaults.removeObject(DQGUIDKey);
    const QString guid = GlobalFun::getGUID();
    // Upper-case hex without braces, unlike the default form of QUuid::toString, which has braces
    // and lower case.
    static const QRegularExpression shape(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    EXPECT_TRUE(shape.match(guid).hasMatch()) << guid.toStdString();
    EXPECT_EQ(GlobalFun::getGUID(), guid);
    EXPECT_EQ(defaults.stringForKey(DQGUIDKey), guid);
    // A second object on the same file sees only what was saved, so this shows that the identifier
    // reached the disk.
    platform::UserDefaults reread(defaults.filePath());
    EXPECT_EQ(reread.stringForKey(DQGUIDKey), guid);
}

TEST(GlobalFunFacts, ScreenScaleIsReadOnceAndCached)
{
    // Drops a factor that an earlier caller may have cached, so that the next call has to read the
    // screen.
    GlobalFun::resetScreenScaleFactorCache();
    const double factor = GlobalFun::getScreenScaleFactor();
    EXPECT_DOUBLE_EQ(factor, 1.0); // the offscreen screen
    EXPECT_DOUBLE_EQ(GlobalFun::getScreenScaleFactor(), factor);
}

struct EscapeCase {
    const char* text;
    const char* expected;
};
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.text; }

class UrlEscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(UrlEscapeTest, KeepsOnlyUnreservedCharacters)
{
    EXPECT_EQ(GlobalFun::encodedURLParameterString(QString::fromUtf8(GetParam().text)),
              QString::fromLatin1(GetParam().expected));
}

// Text is escaped byte by byte as UTF-8, so é becomes %C3%A9. A space becomes %20 and not a plus
// sign, and slashes are escaped too, which suits a single parameter value but not a whole address.
INSTANTIATE_TEST_SUITE_P(Texts, UrlEscapeTest,
                         ::testing::Values(EscapeCase{"AZaz09-._~", "AZaz09-._~"},
                                           EscapeCase{":/= +*, '()!@$?^[]{}",
                                                      "%3A%2F%3D%20%2B%2A%2C%20%27%28%29%21%40%24%3F%5E%5B%5D%7B%7D"},
                                           EscapeCase{"a&b;c%d#e", "a%26b%3Bc%25d%23e"},
                                           EscapeCase{"/home/u/é.mp3", "%2Fhome%2Fu%2F%C3%A9.mp3"},
                                           EscapeCase{"音", "%E9%9F%B3"}, EscapeCase{"", ""}));

TEST(GlobalFunImages, FittingNeverEnlargesAndReportsTheRate)
{
    // The width 400 must be divided by 2 to fit 200, and the height follows from 100 to 50. The
    // start value 7.0 is a marker: it survives in the second case because a picture that already
    // fits leaves the rate unwritten.
    double rate = 7.0;
    EXPECT_EQ(GlobalFun::getSizeWithOriginMaxRate(QSizeF(400, 100), QSizeF(200, 200), &rate), QSizeF(200, 50));
    EXPECT_DOUBLE_EQ(rate, 2.0);
    rate = 7.0;
    EXPECT_EQ(GlobalFun::getSizeWithOriginMaxRate(QSizeF(100, 50), QSizeF(200, 200), &rate), QSizeF(100, 50));
    EXPECT_DOUBLE_EQ(rate, 7.0);
    EXPECT_EQ(GlobalFun::getSizeWithOriginMax(QSizeF(100, 400), QSizeF(200, 200)), QSizeF(50, 200));
}

struct FrameCase {
    qint32 position;
    QSizeF overlay;
    QRectF expected;
};
void PrintTo(const FrameCase& c, std::ostream* os) { *os << "position " << c.position; }

class OverlayFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(OverlayFrameTest, PlacesOverlayInBackground)
{
    EXPECT_EQ(GlobalFun::getFrameWithBkgSize(QSizeF(200, 100), GetParam().overlay, GetParam().position), GetParam().expected);
}

// The margin is 10 and y counts from the bottom edge. Position 1 gives x = 200 - 50 - 10 = 140 and
// y = 100 - 30 - 10 = 60, the top right; position 2 centres at 75, 35. The unknown position 7
// falls back to 0, 0. An overlay 360 wide exceeds the 180 between the margins, so it shrinks to
// 180 by 20 before it is centred.
INSTANTIATE_TEST_SUITE_P(Positions, OverlayFrameTest,
                         ::testing::Values(FrameCase{0, {50, 30}, {10, 60, 50, 30}}, FrameCase{1, {50, 30}, {140, 60, 50, 30}},
                                           FrameCase{2, {50, 30}, {75, 35, 50, 30}}, FrameCase{3, {50, 30}, {10, 10, 50, 30}},
                                           FrameCase{4, {50, 30}, {140, 10, 50, 30}}, FrameCase{7, {50, 30}, {0, 0, 50, 30}},
                                           FrameCase{2, {360, 40}, {10, 40, 180, 20}}));

TEST(GlobalFunImages, ImageDataByFileType)
{
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (const auto& [type, format] : {std::pair{3, "jpeg"}, std::pair{4, "png"}}) {
        // QBuffer keeps a pointer to this array, so it must be a named variable that lives as long
        // as the reader.
        QByteArray data = GlobalFun::image(image, type);
        QBuffer buffer(&data);
        EXPECT_EQ(QImageReader(&buffer).format(), QByteArray(format));
    }
    // An unknown type and a null image both give empty data.
    EXPECT_TRUE(GlobalFun::image(image, 42).isEmpty());
    EXPECT_TRUE(GlobalFun::image(QImage(), 4).isEmpty());
}

TEST(GlobalFunImages, TagPicturesKeepJpegAndPngAndConvertTheRestToPng)
{
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The second number is the type that must come back with its bytes untouched; 0 means that the
    // picture must be converted to PNG.
    for (const auto& [type, kept] : {std::pair{3, 3}, std::pair{4, 4}, std::pair{1, 0}}) {
        const QByteArray bytes = GlobalFun::image(image, type);
        const std::optional<GlobalFun::TagPicture> picture = GlobalFun::tagPictureWithData(bytes);
        ASSERT_TRUE(picture) << type;
        if (kept) {
            EXPECT_EQ(picture->fileType, kept);
            EXPECT_EQ(picture->data, bytes);
        } else {
            EXPECT_EQ(picture->fileType, 4);
            EXPECT_TRUE(picture->data.startsWith("\x89PNG"));
        }
    }
    EXPECT_FALSE(GlobalFun::tagPictureWithData("no picture"));
    EXPECT_FALSE(GlobalFun::tagPictureWithData(QByteArray()));
}

TEST(GlobalFunImages, WatermarkKinds)
{
    const QFont font;
    QImage mark(20, 10, QImage::Format_ARGB32);
    mark.fill(Qt::blue);
    const QSizeF canvas(100, 60);
    // Kind 0 needs text and kind 1 needs an image. Empty text, absent text, an absent image and
    // the unknown kind 5 each give a null picture.
    EXPECT_TRUE(GlobalFun::getOverlayImgWithSize(canvas, 0, QString(), Qt::black, std::nullopt, font, {}, 1, 2, {}).isNull());
    EXPECT_TRUE(GlobalFun::getOverlayImgWithSize(canvas, 0, std::nullopt, Qt::black, std::nullopt, font, mark, 1, 2, {}).isNull());
    EXPECT_TRUE(GlobalFun::getOverlayImgWithSize(canvas, 1, QStringLiteral("x"), Qt::black, std::nullopt, font, {}, 1, 2, {}).isNull());
    EXPECT_TRUE(GlobalFun::getOverlayImgWithSize(canvas, 5, QStringLiteral("x"), Qt::black, std::nullopt, font, mark, 1, 2, {}).isNull());

    // An image mark at the bottom-left lands at the bottom-left of the picture.
    const QImage picture = GlobalFun::getOverlayImgWithSize(canvas, 1, std::nullopt, Qt::black, std::nullopt, font, mark, 1, 3, {});
    ASSERT_EQ(picture.size(), QSize(100, 60));
    // The mark's frame is 10, 10 with size 20 by 10, counted from the bottom. In image rows from
    // the top that is 60 - 10 - 10 = 40 to 49, so row 45 is inside and row 10 is not.
    EXPECT_EQ(picture.pixelColor(15, 45), QColor(Qt::blue));
    EXPECT_EQ(picture.pixelColor(15, 10).alpha(), 0);

    // A size in the last argument replaces the canvas size for the result. The centre is checked
    // only for being painted, since the glyph pixels depend on the font; the corner stays
    // transparent despite the red background.
    const QImage text = GlobalFun::getOverlayImgWithSize(canvas, 0, QStringLiteral("Mark"), Qt::white, QColor(Qt::red), font, {},
                                                         1, 2, QSizeF(50, 30));
    ASSERT_EQ(text.size(), QSize(50, 30));
    EXPECT_GT(text.pixelColor(25, 15).alpha(), 0);
    EXPECT_EQ(text.pixelColor(0, 0).alpha(), 0);
}

TEST(GlobalFunAppearance, DarkModeFollowsThePalette)
{
    QWidget view;
    QPalette light = view.palette();
    light.setColor(QPalette::Window, QColor(236, 236, 236));
    view.setPalette(light);
    EXPECT_FALSE(GlobalFun::isInDarkMode(&view));
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    view.setPalette(dark);
    EXPECT_TRUE(GlobalFun::isInDarkMode(&view));
    EXPECT_TRUE(appearanceIsDark(dark));
    // Without a widget there is no palette to look at, and the answer is light.
    EXPECT_FALSE(GlobalFun::isInDarkMode(nullptr));
}

TEST(GlobalFunAppearance, ButtonTitleColourAndFont)
{
    QPushButton button(QStringLiteral("Old"));
    QFont font;
    font.setPointSize(17);
    // An empty title skips the font as well as the text, so the size 17 must not show up on the
    // button yet.
    GlobalFun::setTxtColorForBtn(&button, QString(), Qt::red, font);
    EXPECT_EQ(button.text(), QStringLiteral("Old"));
    EXPECT_NE(button.font().pointSize(), 17);
    GlobalFun::setTxtColorForBtn(&button, QStringLiteral("New"), Qt::red, font);
    EXPECT_EQ(button.text(), QStringLiteral("New"));
    EXPECT_EQ(button.font().pointSize(), 17);
    EXPECT_EQ(button.palette().color(QPalette::ButtonText), QColor(Qt::red));
}

TEST(GlobalFunAppearance, ColourInRgbModel)
{
    // Hue 0 at full saturation and value is pure red. QColor's comparison includes the colour
    // model, so an HSV colour left unconverted would not equal the RGB one.
    const QColor hsv = QColor::fromHsv(0, 255, 255);
    const QColor rgb = CGColorCreateFromNSColor(hsv);
    EXPECT_EQ(rgb.spec(), QColor::Rgb);
    EXPECT_EQ(rgb, QColor(255, 0, 0));
}

} // namespace
