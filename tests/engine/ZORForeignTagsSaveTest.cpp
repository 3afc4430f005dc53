#include "engine/ZORAudioFileMgr.h"

#include "tests/common/NativeTags.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/Mp3TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

// Files tagged by another program (the committed foreign-* fixtures, made with mutagen): a
// changed title is all a save changes, as mutagen reads the file before and after.

namespace {

using testsupport::FixtureCopy;

struct ForeignCase {
    const char* fixture;
    const char* titleField; // the native name of the title, as mutagen names it
};

void PrintTo(const ForeignCase& c, std::ostream* os)
{
    *os << c.fixture;
}

class ForeignTags : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignTags, ATitleChangeLeavesEveryOtherNativeFieldAsItWas)
{
    const mp3test::TagSettings settings(false, true, 4);
    const FixtureCopy copy(GetParam().fixture);
    const QString title = QString::fromUtf8(GetParam().titleField);
    std::optional<QJsonObject> before = testsupport::nativeTagFields(copy.path());
    ASSERT_TRUE(before);
    ASSERT_TRUE(before->contains(title));

    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
    ASSERT_TRUE(file->setter(QStringLiteral("title"), QStringLiteral("Changed Title")));
    DQError error;
    ASSERT_TRUE(file->saveNew(copy.path(), &error)) << error.description.toStdString();

    std::optional<QJsonObject> after = testsupport::nativeTagFields(copy.path());
    ASSERT_TRUE(after);
    const QJsonValue written = after->take(title);
    EXPECT_TRUE(QJsonDocument(QJsonObject{{title, written}}).toJson().contains("\"Changed Title\""));
    before->remove(title);
    EXPECT_EQ(testsupport::nativeFieldDifferences(*before, *after).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Containers, ForeignTags,
                         ::testing::Values(ForeignCase{"foreign-id3.mp3", "TIT2"}, ForeignCase{"foreign-id3.wav", "TIT2"},
                                           ForeignCase{"foreign-id3.aiff", "TIT2"}, ForeignCase{"foreign-id3.tta", "TIT2"},
                                           ForeignCase{"foreign.m4a", "\xC2\xA9nam"}, ForeignCase{"foreign.flac", "TITLE"},
                                           ForeignCase{"foreign.ogg", "TITLE"}, ForeignCase{"foreign.ape", "TITLE"},
                                           ForeignCase{"foreign.mpc", "TITLE"}, ForeignCase{"foreign.wma", "Title"}),
                         [](const auto& info) {
                             return QString::fromUtf8(info.param.fixture).replace('.', '_').replace('-', '_').toStdString();
                         });

// Tags in forms TagLib 1.13 misreads (hand-built bytes and files ffmpeg wrote): a title change
// keeps every other native field as mutagen reads it (MP4 items named through a keys atom
// included), or the save is refused with the
// fields it would lose named and the file left byte for byte as it was.
struct HandMadeCase {
    const char* fixture;
    const char* titleField;
    qint64 id3v2Version;  // the version the settings save in
    bool keepsID3v1;      // else the settings strip ID3v1, so that none is added
    const char* refusal;  // what the refusal names; none when the save goes ahead
};

void PrintTo(const HandMadeCase& c, std::ostream* os)
{
    *os << c.fixture;
}

// TagLib may store a text in another encoding; the text is what must stay.
QJsonObject withoutEncodings(const QJsonObject& fields)
{
    QJsonObject plain;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        QJsonArray values;
        for (const QJsonValue& value : it.value().toArray()) {
            QJsonObject object = value.toObject();
            object.remove(QStringLiteral("encoding"));
            values.append(value.isObject() ? QJsonValue(object) : value);
        }
        plain.insert(it.key(), values);
    }
    return plain;
}

class HandMadeTags : public ::testing::TestWithParam<HandMadeCase> {};

TEST_P(HandMadeTags, ATitleChangeKeepsEveryOtherFieldOrIsRefused)
{
    const mp3test::TagSettings settings(false, !GetParam().keepsID3v1, GetParam().id3v2Version);
    const FixtureCopy copy(GetParam().fixture);
    const QString title = QString::fromUtf8(GetParam().titleField);
    const QByteArray bytes = testsupport::readBytes(copy.path());
    std::optional<QJsonObject> before = testsupport::nativeTagFields(copy.path());
    ASSERT_TRUE(before);

    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
    ASSERT_TRUE(file->setter(QStringLiteral("title"), QStringLiteral("Changed Title")));
    DQError error;
    const bool saved = file->saveNew(copy.path(), &error);
    if (GetParam().refusal) {
        EXPECT_FALSE(saved);
        EXPECT_TRUE(error.description.contains(QString::fromUtf8(GetParam().refusal))) << error.description.toStdString();
        EXPECT_EQ(testsupport::readBytes(copy.path()), bytes);
        return;
    }
    ASSERT_TRUE(saved) << error.description.toStdString();
    std::optional<QJsonObject> after = testsupport::nativeTagFields(copy.path());
    ASSERT_TRUE(after);
    EXPECT_TRUE(QJsonDocument(QJsonObject{{title, after->take(title)}}).toJson().contains("\"Changed Title\""));
    before->remove(title);
    if (before->take(QStringLiteral("(version)")).isArray()) {
        EXPECT_EQ(after->take(QStringLiteral("(version)")), (QJsonArray{QJsonArray{2, GetParam().id3v2Version, 0}}));
    }
    EXPECT_EQ(testsupport::nativeFieldDifferences(withoutEncodings(*before), withoutEncodings(*after)).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Forms, HandMadeTags,
                         ::testing::Values(HandMadeCase{"id3-v23-extended-header.mp3", "TIT2", 3, false, nullptr},
                                           HandMadeCase{"id3-v24-footer.mp3", "TIT2", 4, false, nullptr},
                                           HandMadeCase{"id3-v23-frame-flags.mp3", "TIT2", 3, false, nullptr},
                                           HandMadeCase{"id3-v23-frame-flags.mp3", "TIT2", 4, false, nullptr},
                                           HandMadeCase{"id3-v23-encrypted.mp3", "TIT2", 3, false,
                                                        "would lose 1 field that Orrelby could not read: TPE2"},
                                           HandMadeCase{"id3-v23-unsynchronised.mp3", "TIT2", 3, false, nullptr},
                                           HandMadeCase{"id3-v22.mp3", "TIT2", 4, false, nullptr},
                                           HandMadeCase{"ape-before-lyrics3.mp3", "TIT2", 4, true, nullptr},
                                           HandMadeCase{"mp4-mdta-keys.m4a", "", 4, false,
                                                        "would lose 4 fields that Orrelby could not read: mdta:title, "
                                                        "mdta:album, mdta:com.example.mood, mdta:encoder"}),
                         [](const auto& info) { return std::to_string(info.index); });

} // namespace
