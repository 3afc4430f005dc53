#include "platform/core/UserDefaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using platform::UserDefaults;

namespace {

struct Store : ::testing::Test {
    QTemporaryDir dir;
    QString path() const { return dir.path() + "/sub/defaults.json"; }
};

TEST_F(Store, EveryTypeSurvivesARestart)
{
    const QVariantMap nested{{"flag", true}, {"count", qint64(7)}, {"name", "x"}};
    const QByteArray bytes("\x00\x01\xff" "abc", 6);
    {
        UserDefaults store(path());
        store.setBool("bool", true);
        store.setBool("boolFalse", false);
        store.setInteger("int", 9007199254740993LL); // not exact as a JSON double
        store.setDouble("double", 2.5);
        store.setDouble("wholeDouble", 3.0);
        store.setString("string", "héllo ☃");
        store.setObject("strings", QStringList{"a", "b"});
        store.setObject("list", QVariantList{1, "two", false});
        store.setObject("dict", nested);
        store.setObject("data", bytes);
        ASSERT_TRUE(store.lastError().isEmpty()) << store.lastError().toStdString();
    }
    UserDefaults reread(path());
    EXPECT_EQ(reread.objectForKey("bool").typeId(), QMetaType::Bool);
    EXPECT_TRUE(reread.boolForKey("bool"));
    EXPECT_EQ(reread.objectForKey("boolFalse"), QVariant(false));
    EXPECT_EQ(reread.integerForKey("int"), 9007199254740993LL);
    EXPECT_EQ(reread.objectForKey("int").typeId(), QMetaType::LongLong);
    EXPECT_EQ(reread.objectForKey("double").typeId(), QMetaType::Double);
    EXPECT_EQ(reread.doubleForKey("double"), 2.5);
    EXPECT_EQ(reread.objectForKey("wholeDouble").typeId(), QMetaType::Double);
    EXPECT_EQ(reread.stringForKey("string"), QString("héllo ☃"));
    EXPECT_EQ(reread.stringArrayForKey("strings"), (QStringList{"a", "b"}));
    EXPECT_EQ(reread.objectForKey("list").toList(), (QVariantList{qint64(1), "two", false}));
    EXPECT_EQ(reread.dictionaryForKey("dict"), nested);
    EXPECT_EQ(reread.dataForKey("data"), bytes);
}

TEST_F(Store, RegisteredDefaultsAreNeverWrittenAndStoredValuesWin)
{
    {
        UserDefaults store(path());
        store.registerDefaults({{"registeredOnly", 5}, {"both", "registered"}});
        store.setString("both", "stored");
        EXPECT_EQ(store.integerForKey("registeredOnly"), 5);
        EXPECT_EQ(store.stringForKey("both"), "stored");
        EXPECT_FALSE(store.hasStoredValue("registeredOnly"));
        store.removeObject("both");
        EXPECT_EQ(store.stringForKey("both"), "registered");
        store.setBool("other", true);
    }
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("registeredOnly"));
    EXPECT_FALSE(text.contains("both"));

    UserDefaults reread(path());
    EXPECT_FALSE(reread.objectForKey("registeredOnly").isValid());
    EXPECT_TRUE(reread.boolForKey("other"));
}

TEST_F(Store, AbsentAndMistypedValuesReadAsEmpty)
{
    UserDefaults store(path());
    store.setString("text", "12");
    store.setString("yes", "YES");
    store.setInteger("number", 3);
    EXPECT_FALSE(store.boolForKey("missing"));
    EXPECT_EQ(store.integerForKey("missing"), 0);
    EXPECT_TRUE(store.stringForKey("missing").isNull());
    EXPECT_EQ(store.integerForKey("text"), 12);
    EXPECT_TRUE(store.boolForKey("yes"));
    EXPECT_TRUE(store.stringArrayForKey("text").isEmpty());
    EXPECT_TRUE(store.dictionaryForKey("number").isEmpty());
    EXPECT_TRUE(store.dataForKey("text").isEmpty());
    store.setObject("number", QVariant());
    EXPECT_FALSE(store.objectForKey("number").isValid());
}

TEST_F(Store, CorruptFileIsSetAsideAndReported)
{
    QDir().mkpath(dir.path() + "/sub");
    for (const QByteArray& damaged : {QByteArray("{\"values\": {\"a\": tru"), QByteArray("[1,2]"), QByteArray("\xff\xfe")}) {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();

        UserDefaults store(path());
        EXPECT_FALSE(store.lastError().isEmpty());
        EXPECT_FALSE(store.objectForKey("a").isValid());
        EXPECT_FALSE(QFile::exists(path()));
        const QStringList aside = QDir(dir.path() + "/sub").entryList({"defaults.json.corrupt-*"});
        ASSERT_FALSE(aside.isEmpty());
        for (const QString& name : aside)
            QFile::remove(dir.path() + "/sub/" + name);

        store.setBool("fresh", true);
        EXPECT_TRUE(UserDefaults(path()).boolForKey("fresh"));
        QFile::remove(path());
    }
}

TEST_F(Store, UnwritableLocationIsReported)
{
    QFile blocker(dir.path() + "/sub");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    UserDefaults store(path());
    store.setBool("x", true);
    EXPECT_FALSE(store.lastError().isEmpty());
    EXPECT_FALSE(store.synchronize());
    EXPECT_TRUE(store.boolForKey("x")); // still held in memory
}

TEST(StandardStore, LivesUnderTheConfigHome)
{
    EXPECT_EQ(UserDefaults::standard().filePath(),
              QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/Orrelby/defaults.json");
}

} // namespace
