#include "engine/ZORAudioFileMgr.h"

#include "tests/common/NativeTags.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/Mp3TestSupport.h"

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

} // namespace
