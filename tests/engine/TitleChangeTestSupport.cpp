/*
 * Changes a file's title through the engine and compares its native tag fields before and after.
 * Each difference the expectation allows is taken out of both sides or carried over into the old
 * fields, and whatever is left has to match. Both field sets are used up on the way, so the order
 * of the steps matters.
 */
#include "tests/engine/TitleChangeTestSupport.h"

#include "engine/ZORAudioFileMgr.h"

#include "tests/common/AudioIntegrity.h"
#include "tests/common/NativeTags.h"
#include "tests/common/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace titlechangetest {

void expectTitleChangeKeepsTheRestOrIsRefused(const QString& path, const Expectation& expected)
{
    // Bytes, fingerprint and fields all have to be read now, because the save writes to the same
    // path.
    const QByteArray bytes = testsupport::readBytes(path);
    const testsupport::AudioIntegrity::Fingerprint audio = testsupport::AudioIntegrity::of(path);
    std::optional<QJsonObject> before = testsupport::nativeTagFields(path);
    ASSERT_TRUE(before);

    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(path, true);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->setter(QStringLiteral("title"), QStringLiteral("Changed Title")));
    DQError error;
    const bool saved = file->saveNew(path, &error);
    // A refused save must name its reason and leave the file byte for byte as it was.
    if (expected.refusal) {
        EXPECT_FALSE(saved);
        EXPECT_TRUE(error.description.contains(QString::fromUtf8(expected.refusal))) << error.description.toStdString();
        EXPECT_EQ(testsupport::readBytes(path), bytes);
        return;
    }
    ASSERT_TRUE(saved) << error.description.toStdString();
    EXPECT_EQ(testsupport::AudioIntegrity::of(path), audio);
    std::optional<QJsonObject> after = testsupport::nativeTagFields(path);
    ASSERT_TRUE(after);
    const QString title = QString::fromUtf8(expected.titleField);
    // take() also removes the title from the new fields. It is wrapped in an object because a JSON
    // document holds only an object or an array at its top.
    EXPECT_TRUE(QJsonDocument(QJsonObject{{title, after->take(title)}}).toJson().contains("\"Changed Title\""));
    before->remove(title);
    // A null text means the field must be gone: taking an absent field gives an undefined value,
    // which the object leaves out, so the JSON is "{}".
    for (const auto& [field, holds] : expected.written) {
        const QString name = QString::fromUtf8(field);
        const QByteArray json = QJsonDocument(QJsonObject{{name, after->take(name)}}).toJson(QJsonDocument::Compact);
        before->remove(name);
        if (holds)
            EXPECT_TRUE(json.contains(holds)) << json.constData();
        else
            EXPECT_EQ(json, QByteArray("{}")) << field << " is still there";
    }
    // Guards against a comparison that passes because there was nothing to compare. The title is
    // already out by now and does not count.
    if (expected.needsFieldsToKeep && expected.written.empty()) {
        EXPECT_GT(before->size(), 1) << "mutagen read no fields to keep";
    }
    // The old version is taken only when a new one is expected; otherwise both stay in and must be
    // equal. For 4 the new field must read [[2,4,0]].
    if (expected.savedID3v2Version && before->take(QStringLiteral("(version)")).isArray()) {
        EXPECT_EQ(after->take(QStringLiteral("(version)")),
                  (QJsonArray{QJsonArray{2, *expected.savedID3v2Version, 0}}));
    }
    // A moved field keeps its values; only what names it differs.
    for (const auto& [from, to] : expected.renamed) {
        QJsonArray values;
        for (const QJsonValue& value : before->take(QString::fromUtf8(from)).toArray()) {
            QJsonObject object = value.toObject();
            object.remove(QStringLiteral("desc"));
            values.append(object);
        }
        before->insert(QString::fromUtf8(to), values);
    }
    // Encodings are left out on both sides, so a save may change them. The differences come as
    // text, which a failure then prints.
    EXPECT_EQ(testsupport::nativeFieldDifferences(testsupport::withoutEncodings(*before),
                                                  testsupport::withoutEncodings(*after))
                  .toStdString(),
              "");
}

} // namespace titlechangetest
