#include "engine/ZORAudioFile.h"

#include "tests/common/AudioIntegrity.h"
#include "tests/common/NativeTags.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/Mp3LayoutBytes.h"
#include "tests/engine/Mp3TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::Literals::StringLiterals;

// A rating saved beside other programs' ratings goes into this program's frame, first, so that
// players that read the first rating frame read it; the others stay as they were, after it.

namespace {

using namespace mp3layout;

struct Rating {
    const char* rater;
    int rating;
    quint32 count;
};

// A rating frame of an ID3v2.4 tag.
QByteArray ratingFrame(const Rating& rating)
{
    QByteArray count(4, '\0');
    qToBigEndian(rating.count, count.data());
    const QByteArray body = QByteArray(rating.rater) + '\0' + char(rating.rating) + count;
    return "POPM" + syncSafe(quint32(body.size())) + QByteArray(2, '\0') + body;
}

const char* const Own = "Orrelby";
const Rating Other{"other@example.org", 64, 5};

struct RatingCase {
    const char* name;
    std::vector<Rating> before;
    const char* value;
    std::vector<Rating> after; // in the order mutagen reads the frames
};

void PrintTo(const RatingCase& c, std::ostream* os) { *os << c.name; }

class RatingSave : public ::testing::TestWithParam<RatingCase> {};

TEST_P(RatingSave, TheNewRatingIsTheFirstFrameAndOtherRatersStay)
{
    const mp3test::TagSettings settings(false, true, 4);
    ASSERT_EQ(QString::fromLatin1(Own), ZORPOPMRaterIdentifierDefault);
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"rated.mp3"_s);
    QByteArray frames = textFrame("TIT2", u"Rated"_s);
    for (const Rating& rating : GetParam().before)
        frames += ratingFrame(rating);
    ASSERT_TRUE(testsupport::writeBytes(path, id3v24(frames) + audio()));
    const testsupport::AudioIntegrity::Fingerprint sound = testsupport::AudioIntegrity::of(path);

    const ZORAudioFilePtr file = mp3test::readFile(path);
    ASSERT_TRUE(file->setter(u"rating"_s, QString::fromLatin1(GetParam().value)));
    mp3test::saveInPlace(file);

    const std::optional<QJsonValue> read
        = testsupport::pythonJson({QStringLiteral(ORRELBY_ENGINE_TESTS_DIR "/id3-readers.py"), u"ratings"_s, path});
    ASSERT_TRUE(read);
    QJsonArray expected;
    for (const Rating& rating : GetParam().after)
        expected.append(QJsonArray{QString::fromLatin1(rating.rater), rating.rating, qint64(rating.count)});
    EXPECT_EQ(QJsonDocument(read->toArray()).toJson(QJsonDocument::Compact).toStdString(),
              QJsonDocument(expected).toJson(QJsonDocument::Compact).toStdString());
    EXPECT_EQ(testsupport::AudioIntegrity::of(path), sound);
    // A cleared rating reads as this program's frame at 0.
    const QString value = QString::fromLatin1(GetParam().value);
    EXPECT_EQ(mp3test::readFile(path)->getter(u"rating"_s), value.isEmpty() ? u"0"_s : value);
}

INSTANTIATE_TEST_SUITE_P(
    Ratings, RatingSave,
    ::testing::Values(
        // This program's new frame takes the play count shown.
        RatingCase{"NewBesideAnother", {Other}, "200", {{Own, 200, 5}, Other}},
        RatingCase{"OwnAfterAnotherMovesFirst", {Other, {Own, 100, 0}}, "200", {{Own, 200, 0}, Other}},
        RatingCase{"OwnFirstStaysFirst", {{Own, 100, 2}, Other}, "30", {{Own, 30, 2}, Other}},
        RatingCase{"ClearedBesideAnotherIsZero", {Other, {Own, 100, 0}}, "", {{Own, 0, 0}, Other}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
