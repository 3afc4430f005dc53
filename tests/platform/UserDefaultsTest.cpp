/*
 * Checks a settings store that keeps typed values in a JSON file, with registered defaults beneath
 * the stored ones. A restart is played by destroying one store and opening another on the same
 * path, so what the second reads has come from the file. The other tests cover removal, conversion
 * between types, a damaged file and a folder that cannot be made. Failures show through
 * lastError() and synchronize(), and the store stays usable in memory.
 */
#include "platform/core/UserDefaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

using platform::UserDefaults;

namespace {

// Each test has its own directory. The "sub" folder does not exist at first, so the store has to
// make it when it writes.
struct Store : ::testing::Test {
    QTemporaryDir dir;
    QString path() const { return dir.path() + u"/sub/defaults.json"_s; }
};

TEST_F(Store, EveryTypeSurvivesARestart)
{
    const QVariantMap nested{{u"flag"_s, true}, {u"count"_s, qint64(7)}, {u"name"_s, u"x"_s}};
    // The length is given because the first byte is zero and would end a C string. The literal is
    // split so that "abc" is not read as more hex digits of \xff.
    const QByteArray bytes("\x00\x01\xff" "abc", 6);
    {
        UserDefaults store(path());
        store.setBool(u"bool"_s, true);
        store.setBool(u"boolFalse"_s, false);
        store.setInteger(u"int"_s, 9007199254740993LL); // not exact as a JSON double
        store.setDouble(u"double"_s, 2.5);
        // JSON has one number type, so 3.0 could come back as an integer; the type check below
        // guards against that.
        store.setDouble(u"wholeDouble"_s, 3.0);
        store.setString(u"string"_s, u"héllo ☃"_s);
        store.setObject(u"strings"_s, QStringList{u"a"_s, u"b"_s});
        store.setObject(u"list"_s, QVariantList{1, u"two"_s, false});
        store.setObject(u"dict"_s, nested);
        store.setObject(u"data"_s, bytes);
        ASSERT_TRUE(store.lastError().isEmpty()) << store.lastError().toStdString();
    }
    UserDefaults reread(path());
    EXPECT_EQ(reread.objectForKey(u"bool"_s).typeId(), QMetaType::Bool);
    EXPECT_TRUE(reread.boolForKey(u"bool"_s));
    // Compared as a variant because boolForKey answers false for an absent key too, and would not
    // show that false was stored.
    EXPECT_EQ(reread.objectForKey(u"boolFalse"_s), QVariant(false));
    // A detour through a double would give 9007199254740992, one less.
    EXPECT_EQ(reread.integerForKey(u"int"_s), 9007199254740993LL);
    EXPECT_EQ(reread.objectForKey(u"int"_s).typeId(), QMetaType::LongLong);
    EXPECT_EQ(reread.objectForKey(u"double"_s).typeId(), QMetaType::Double);
    EXPECT_EQ(reread.doubleForKey(u"double"_s), 2.5);
    EXPECT_EQ(reread.objectForKey(u"wholeDouble"_s).typeId(), QMetaType::Double);
    EXPECT_EQ(reread.stringForKey(u"string"_s), QString(u"héllo ☃"_s));
    EXPECT_EQ(reread.stringArrayForKey(u"strings"_s), (QStringList{u"a"_s, u"b"_s}));
    // The 1 went in as an int and comes back as a 64-bit integer, the type used for whole numbers
    // read from the file.
    EXPECT_EQ(reread.objectForKey(u"list"_s).toList(), (QVariantList{qint64(1), u"two"_s, false}));
    EXPECT_EQ(reread.dictionaryForKey(u"dict"_s), nested);
    EXPECT_EQ(reread.dataForKey(u"data"_s), bytes);
}

TEST_F(Store, RegisteredDefaultsAreNeverWrittenAndStoredValuesWin)
{
    {
        UserDefaults store(path());
        // Registered values answer only where nothing is stored: "both" reads "stored" until it is
        // removed and "registered" after that.
        store.registerDefaults({{u"registeredOnly"_s, 5}, {u"both"_s, u"registered"_s}});
        store.setString(u"both"_s, u"stored"_s);
        EXPECT_EQ(store.integerForKey(u"registeredOnly"_s), 5);
        EXPECT_EQ(store.stringForKey(u"both"_s), u"stored"_s);
        EXPECT_FALSE(store.hasStoredValue(u"registeredOnly"_s));
        store.removeObject(u"both"_s);
        EXPECT_EQ(store.stringForKey(u"both"_s), u"registered"_s);
        store.setBool(u"other"_s, true);
    }
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Looks at the raw bytes, because a reader might hide a default that had been written by
    // mistake.
    EXPECT_FALSE(text.contains("registeredOnly"));
    EXPECT_FALSE(text.contains("both"));

    // Nothing is registered with this new store, so a valid answer for "registeredOnly" could come
    // only from the file.
    UserDefaults reread(path());
    EXPECT_FALSE(reread.objectForKey(u"registeredOnly"_s).isValid());
    EXPECT_TRUE(reread.boolForKey(u"other"_s));
}

TEST_F(Store, AbsentAndMistypedValuesReadAsEmpty)
{
    UserDefaults store(path());
    store.setString(u"text"_s, u"12"_s);
    store.setString(u"yes"_s, u"YES"_s);
    store.setInteger(u"number"_s, 3);
    EXPECT_FALSE(store.boolForKey(u"missing"_s));
    EXPECT_EQ(store.integerForKey(u"missing"_s), 0);
    EXPECT_TRUE(store.stringForKey(u"missing"_s).isNull());
    // Text is converted where a number or a truth value is asked for: "12" gives 12 and "YES"
    // gives true. For lists, dictionaries and data a wrong type reads as empty.
    EXPECT_EQ(store.integerForKey(u"text"_s), 12);
    EXPECT_TRUE(store.boolForKey(u"yes"_s));
    EXPECT_TRUE(store.stringArrayForKey(u"text"_s).isEmpty());
    EXPECT_TRUE(store.dictionaryForKey(u"number"_s).isEmpty());
    EXPECT_TRUE(store.dataForKey(u"text"_s).isEmpty());
    // Setting an invalid variant takes the key out.
    store.setObject(u"number"_s, QVariant());
    EXPECT_FALSE(store.objectForKey(u"number"_s).isValid());
}

TEST_F(Store, CorruptFileIsSetAsideAndReported)
{
    // The damaged file is written by hand before any store exists, so the folder has to be made
    // here.
    QDir().mkpath(dir.path() + u"/sub"_s);
    // JSON that is cut off, valid JSON whose top level is a list instead of an object, and bytes
    // that are not JSON at all.
    for (const QByteArray& damaged : {QByteArray("{\"values\": {\"a\": tru"), QByteArray("[1,2]"), QByteArray("\xff\xfe")}) {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();

        UserDefaults store(path());
        EXPECT_FALSE(store.lastError().isEmpty());
        EXPECT_FALSE(store.objectForKey(u"a"_s).isValid());
        // The damaged file is moved to a new name and not overwritten, so its content can still be
        // recovered.
        EXPECT_FALSE(QFile::exists(path()));
        const QStringList aside = QDir(dir.path() + u"/sub"_s).entryList({u"defaults.json.corrupt-*"_s});
        ASSERT_FALSE(aside.isEmpty());
        // Cleared so that in the next round a match can only come from that round's file.
        for (const QString& name : aside)
            QFile::remove(dir.path() + u"/sub/"_s + name);

        store.setBool(u"fresh"_s, true);
        // Read through a second store while the first is still open, so setBool has to have
        // reached the disk already.
        EXPECT_TRUE(UserDefaults(path()).boolForKey(u"fresh"_s));
        QFile::remove(path());
    }
}

TEST_F(Store, UnwritableLocationIsReported)
{
    QFile blocker(dir.path() + u"/sub"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    UserDefaults store(path());
    store.setBool(u"x"_s, true);
    EXPECT_FALSE(store.lastError().isEmpty());
    // The folder still cannot be made, so an explicit write fails as well and has to say so.
    EXPECT_FALSE(store.synchronize());
    EXPECT_TRUE(store.boolForKey(u"x"_s)); // still held in memory
}

TEST(StandardStore, LivesUnderTheConfigHome)
{
    // The expected path is built from the environment, so the run has to set XDG_CONFIG_HOME
    // before the standard store is first used.
    EXPECT_EQ(UserDefaults::standard().filePath(),
              QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + u"/Orrelby/defaults.json"_s);
}

} // namespace
