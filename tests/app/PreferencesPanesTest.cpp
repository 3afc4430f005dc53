/*
 * Checks the preferences panes and the window that hosts them, from the stored settings to the
 * controls and back. A pane fills its controls from shared objects and UserDefaults when its view
 * is asked for or shown, and commitEditing writes them back, so the code that saves files or
 * downloads sees new values without a restart. The service key is the exception: it goes to the
 * secret store and must stay out of the settings file. Fixtures that change process-wide objects
 * put the old values back afterwards. The last tests let the window itself do the committing and
 * the reading.
 */
#include "app/DQArtworkSettingViewCtl.h"
#include "app/DQCustomListViewCtl.h"
#include "app/DQMP3SettingViewCtl.h"
#include "app/DQTagMapViewCtl.h"
#include "app/PreferencesWindowController.h"
#include "app/core/DQAppNotifications.h"

#include "Editor/DQItemsListCustomMgr.h"
#include "engine/ZORAudioFileMgr.h"
#include "engine/ZORMp3TagSettings.h"
#include "engine/ZORTagMap.h"
#include "online/DQCoverItemMaker.h"
#include "online/DQLyricRequestModel.h"
#include "online/DQMusicAutoTagOperation.h"
#include "online/OnlineAlbumImgLRCFetcher.h"
#include "platform/Keyring/SecretStore.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "tests/common/FakePreviewPanel.h"
#include "tests/common/NativeTags.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolBar>

using namespace Qt::Literals::StringLiterals;

namespace {

// The tag-writing settings are one object for the whole process: each test leaves them as it found them.
class GeneralPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ZORMp3TagSettings& s = ZORMp3TagSettings::sharedSettings();
        // The order must follow the fields of Saved. Several neighbours are of the same or
        // convertible types, so a swap would compile and restore wrong settings.
        saved = {s.stripAPETag(), s.stripID3V1Tag(), s.trackNumFmt(), s.ID3VersionNum(), s.stripID3V1InFlacFile(),
                 s.preferedFlacTagFmt(), s.artworkFmtOption()};
    }
    void TearDown() override
    {
        ZORMp3TagSettings& s = ZORMp3TagSettings::sharedSettings();
        s.updateSettings(saved.stripAPE, saved.stripID3V1, saved.trackFmt, saved.version, saved.stripFlac, saved.flacFmt);
        // updateSettings does not take the artwork option, so it has to be restored by a call of
        // its own.
        s.updateArtworkFmtOption(saved.artwork);
    }

    struct Saved {
        bool stripAPE;
        bool stripID3V1;
        QString trackFmt;
        qint64 version;
        bool stripFlac;
        qint64 flacFmt;
        qint32 artwork;
    } saved;
    // Built before SetUp and before a test stores its settings, so the expected values can only
    // come from a read made later, when view() is called.
    DQMP3SettingViewCtl pane;
};

TEST_F(GeneralPaneTest, ID3v23ChosenReachesTheNextSaveAtOnce)
{
    // The arguments come in the order of Saved: strip APE, strip ID3v1, track format, ID3 version,
    // strip in FLAC, FLAC format.
    ZORMp3TagSettings::sharedSettings().updateSettings(false, true, QStringLiteral("0x"), 4, true, 0);
    pane.view();
    ASSERT_EQ(pane.pBtnID3v()->currentData().toInt(), 4);
    // Chosen by the item's data, the version number, and not by its position in the list.
    pane.pBtnID3v()->setCurrentIndex(pane.pBtnID3v()->findData(3));
    ASSERT_TRUE(pane.commitEditing());
    EXPECT_EQ(ZORMp3TagSettings::sharedSettings().ID3VersionNum(), 3);
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(ID3V2SaveTagMajorVersionKey), 3);

    // The save below is handed no version, so the 3 found in the file must come from the shared
    // settings that the pane has just changed.
    const testsupport::FixtureCopy copy(QStringLiteral("mp3-id3v24.mp3"));
    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
    ASSERT_TRUE(file->setter(QStringLiteral("title"), QStringLiteral("Written as 2.3")));
    DQError error;
    ASSERT_TRUE(file->saveNew(copy.path(), &error)) << error.description.toStdString();
    const std::optional<QJsonObject> fields = testsupport::nativeTagFields(copy.path());
    ASSERT_TRUE(fields);
    // The second number of the first version entry is the major version. Should an entry be
    // missing, this chain of JSON calls ends in 0, so the check fails without a crash.
    EXPECT_EQ(fields->value(QStringLiteral("(version)")).toArray().at(0).toArray().at(1).toInt(), 3);
    // The whole frame is turned into text and searched, so the check does not depend on how the
    // title is nested in it.
    EXPECT_TRUE(QJsonDocument(fields->value(QStringLiteral("TIT2")).toArray()).toJson().contains("Written as 2.3"));
}

TEST_F(GeneralPaneTest, TheArtworkFormatAndTheTrackDigitsAreTwoControls)
{
    ZORMp3TagSettings::sharedSettings().updateSettings(true, false, QStringLiteral("00x"), 4, false, 1);
    ZORMp3TagSettings::sharedSettings().updateArtworkFmtOption(0);
    pane.view();
    EXPECT_TRUE(pane.btnStripAPE()->isChecked());
    EXPECT_FALSE(pane.btnStipID3V1()->isChecked());
    EXPECT_EQ(pane.pBtnFmt()->currentText(), QStringLiteral("00x"));
    EXPECT_EQ(pane.mtrxPreferedTagFmtFlac()->checkedId(), 1);
    // pbtnFmt and pBtnFmt differ only in the case of one letter: this one holds the artwork
    // format, the other the track digits. Mixing them up compiles and changes the wrong setting.
    pane.pbtnFmt()->setCurrentIndex(1);
    pane.commitEditing();
    EXPECT_EQ(ZORMp3TagSettings::sharedSettings().artworkFmtOption(), 1) << "PNG without a restart";
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(ArtWorkFmtOptionsKey), 1);
    // A commit covers the whole pane, so the settings that were not touched must come back with
    // the values they were loaded with.
    EXPECT_EQ(ZORMp3TagSettings::sharedSettings().trackNumFmt(), QStringLiteral("00x"));
    EXPECT_TRUE(ZORMp3TagSettings::sharedSettings().stripAPETag());
    EXPECT_EQ(ZORMp3TagSettings::sharedSettings().preferedFlacTagFmt(), 1);
}

TEST(CloudServicesPaneTest, ReadsAndWritesItsFourKeys)
{
    auto& defaults = platform::UserDefaults::standard();
    defaults.setInteger(DQArtWorkDownloadOptionsKey, 2);
    defaults.setBool(QStringLiteral("TrimLRCTime"), false);
    defaults.setBool(DQIdentifyAlbumCoverKey, true);
    defaults.setBool(DQIdentifyLyricKey, false);
    DQArtworkSettingViewCtl pane;
    pane.view();
    EXPECT_EQ(pane.mtrixArtworkOption()->checkedId(), 2);
    EXPECT_FALSE(pane.chkTrim()->isChecked());
    EXPECT_TRUE(pane.chkIDAlbumCover()->isChecked());
    EXPECT_FALSE(pane.chkIDLyric()->isChecked());
    // button() looks up by id, and that id is the integer stored under the key, not a position in
    // the layout.
    pane.mtrixArtworkOption()->button(1)->setChecked(true);
    pane.chkTrim()->setChecked(true);
    pane.chkIDAlbumCover()->setChecked(false);
    ASSERT_TRUE(pane.commitEditing());
    EXPECT_EQ(defaults.integerForKey(DQArtWorkDownloadOptionsKey), 1);
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("TrimLRCTime")));
    EXPECT_FALSE(defaults.boolForKey(DQIdentifyAlbumCoverKey));
    EXPECT_FALSE(DQMusicAutoTagOperation::identifyAlbumCover()) << "the reader sees it at once";
}

// What is typed into the two service fields, and what the downloads then use.
struct ServiceFieldsRow {
    const char* name;
    const char* key;
    const char* address;
    // The result of commitEditing for both fields together: one bad field makes it false, although
    // the other is still stored.
    bool accepted;
    // The old key where the typed one is refused, and empty where the field was cleared.
    const char* keptKey;     // what the cover look-up uses afterwards
    const char* keptAddress; // what the lyric request uses afterwards
};

void PrintTo(const ServiceFieldsRow& row, std::ostream* os)
{
    *os << row.name;
}

class ServiceFieldsTest : public ::testing::TestWithParam<ServiceFieldsRow> {};

// Stored before the pane is opened. A refused value has to leave these in place, which is how a
// row tells "refused" from "cleared".
const char* const kOldKey = "0123456789abcdef0123456789abcdef";
const char* const kOldAddress = "https://lyrics.example.org";

TEST_P(ServiceFieldsTest, KeepsOnlyValidValuesAndTheKeyOutOfTheSettings)
{
    const ServiceFieldsRow& row = GetParam();
    auto& defaults = platform::UserDefaults::standard();
    ASSERT_TRUE(OnlineAlbumImgLRCFetcher::setApiKey(QString::fromLatin1(kOldKey), nullptr));
    defaults.setString(DQLyricServiceAddressKey, QString::fromLatin1(kOldAddress));
    DQArtworkSettingViewCtl pane;
    pane.view();
    EXPECT_EQ(pane.txtLastFmKey()->text(), QString::fromLatin1(kOldKey));
    EXPECT_EQ(pane.txtLastFmKey()->echoMode(), QLineEdit::Password) << "the key is shown masked";
    EXPECT_EQ(pane.txtLyricAddress()->text(), QString::fromLatin1(kOldAddress));

    // setText emits neither textEdited nor editingFinished, so both fields wait for commitEditing
    // and are judged there.
    pane.txtLastFmKey()->setText(QString::fromLatin1(row.key));
    pane.txtLyricAddress()->setText(QString::fromLatin1(row.address));
    EXPECT_EQ(pane.commitEditing(), row.accepted);
    // The pane is never shown, so isVisible would be false in any case; isVisibleTo tells whether
    // the label would appear along with its pane.
    EXPECT_EQ(pane.lblServiceProblem()->isVisibleTo(pane.view()), !row.accepted);
    EXPECT_EQ(OnlineAlbumImgLRCFetcher::apiKey(), QString::fromLatin1(row.keptKey));
    EXPECT_EQ(defaults.stringForKey(DQLyricServiceAddressKey), QString::fromLatin1(row.keptAddress));
    EXPECT_TRUE(defaults.stringForKey(DQLastFmAPIKey).isEmpty()) << "the key is no setting in clear";
    // Writes pending settings to disk, so that the file read next holds the result of this commit.
    defaults.synchronize();
    const QString store = QString::fromUtf8(testsupport::readBytes(platform::UserDefaults::standardStorePath()));
    // Without this check an empty or wrong file would pass the search for keys below.
    EXPECT_TRUE(store.contains(DQLyricServiceAddressKey)) << "the settings were written";
    // The typed key is trimmed, as its stored form would be. An empty one is let through, because
    // each string contains the empty string. Case is ignored, so a key written in other letters is
    // found too.
    for (const QString& key : {QString::fromLatin1(kOldKey), QString::fromLatin1(row.key).trimmed()})
        EXPECT_TRUE(key.isEmpty() || !store.contains(key, Qt::CaseInsensitive)) << "a key reached the settings file";
}

// The fields are judged apart. KeyTooShort keeps the old key but stores the new address;
// AddressOfAnotherScheme stores the new key but keeps the old address. BothValid loses the blanks
// around its key and keeps the capitals. KeyNotHex has the right 32 characters, but its last one
// is a "g", and its empty address is accepted as a clearing.
INSTANTIATE_TEST_SUITE_P(
    CloudServicesPane, ServiceFieldsTest,
    ::testing::Values(
        ServiceFieldsRow{"BothValid", " FEDCBA9876543210fedcba9876543210 ", "http://127.0.0.1:8080/", true,
                         "FEDCBA9876543210fedcba9876543210", "http://127.0.0.1:8080/"},
        ServiceFieldsRow{"BothCleared", "", "", true, "", ""},
        ServiceFieldsRow{"KeyTooShort", "0123abcd", "https://other.example.org", false, kOldKey, "https://other.example.org"},
        ServiceFieldsRow{"KeyNotHex", "0123456789abcdef0123456789abcdeg", "", false, kOldKey, ""},
        ServiceFieldsRow{"AddressOfAnotherScheme", "fedcba9876543210fedcba9876543210", "ftp://lyrics.example.org", false,
                         "fedcba9876543210fedcba9876543210", kOldAddress},
        ServiceFieldsRow{"AddressWithoutHost", kOldKey, "https://", false, kOldKey, kOldAddress},
        ServiceFieldsRow{"AddressWithoutScheme", kOldKey, "lyrics.example.org", false, kOldKey, kOldAddress}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CloudServicesPaneTest, AKeyOnceKeptAsASettingMovesIntoTheSecretStore)
{
    auto& defaults = platform::UserDefaults::standard();
    defaults.setString(DQLastFmAPIKey, QString::fromLatin1(kOldKey));
    // The read itself does the move: it returns the key, removes the plain setting and stores the
    // key as a secret under the same name, which the next two checks follow up.
    EXPECT_EQ(OnlineAlbumImgLRCFetcher::apiKey(), QString::fromLatin1(kOldKey));
    EXPECT_FALSE(defaults.objectForKey(DQLastFmAPIKey).isValid());
    EXPECT_EQ(platform::SecretStore::readSecret(DQLastFmAPIKey), QString::fromLatin1(kOldKey));
}

TEST(CloudServicesPaneTest, LeavingAFieldKeepsItsValueAtOnce)
{
    DQArtworkSettingViewCtl pane;
    pane.view();
    pane.txtLyricAddress()->setText(QStringLiteral("https://lyrics.example.org"));
    // Emitted by hand because setText does not do it and the unshown field never loses focus. No
    // commitEditing follows, so the address must be stored by this signal alone.
    emit pane.txtLyricAddress()->editingFinished();
    EXPECT_FALSE(DQLyricRequestModel::unavailableReason()) << "the next download asks the service";
    pane.txtLastFmKey()->setText(QStringLiteral("not a key"));
    // Stands for typing, which setText does not report through textEdited. The message must appear
    // while the field is still being edited, before it is left.
    emit pane.txtLastFmKey()->textEdited(pane.txtLastFmKey()->text());
    EXPECT_EQ(pane.lblServiceProblem()->text(), QStringLiteral("A Last.fm API key is 32 hexadecimal digits."));
    emit pane.txtLastFmKey()->editingFinished();
    EXPECT_TRUE(OnlineAlbumImgLRCFetcher::unavailableReason()) << "an invalid key is not used";
}

struct SplitCase {
    const char* text;
    QStringList items;
};

class CustomListsSplitTest : public ::testing::TestWithParam<SplitCase> {};

// Only line breaks separate items; nothing is trimmed or dropped.
TEST_P(CustomListsSplitTest, KeepsEveryLineAsTyped)
{
    EXPECT_EQ(DQCustomListViewCtl::splitItems(QString::fromUtf8(GetParam().text)), GetParam().items);
}

// "Rock\nPop\n" gives three items, the last one empty, because the text after the final break
// counts as a line. Blanks around "Jazz" and the empty line in the middle stay as they are.
INSTANTIATE_TEST_SUITE_P(Texts, CustomListsSplitTest,
                         ::testing::Values(SplitCase{"Rock\nPop\n", {u"Rock"_s, u"Pop"_s, u""_s}},
                                           SplitCase{" Jazz \n\nBlues", {u" Jazz "_s, u""_s, u"Blues"_s}},
                                           SplitCase{"Soul", {u"Soul"_s}}));

class CustomListsPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DQItemsListCustomMgr& manager = DQItemsListCustomMgr::sharedMgr();
        savedGenres = manager.aryGenres();
        savedMoods = manager.aryMood();
        // The observer is already listening at this point, and the first test expects nothing
        // posted, so these setters must not post by themselves.
        manager.setAryGenres({u"Rock"_s, u"Pop"_s});
        manager.setAryMood({u"Calm"_s});
    }
    void TearDown() override
    {
        DQItemsListCustomMgr::sharedMgr().setAryGenres(savedGenres);
        DQItemsListCustomMgr::sharedMgr().setAryMood(savedMoods);
    }

    QStringList savedGenres;
    QStringList savedMoods;
    QStringList posted;
    // Records which list each change names. It is declared after the list it appends to and is
    // therefore destroyed before it, so the callback cannot reach a dead member.
    platform::ScopedObserver observer{DQCustomListItemsChangedNotification, nullptr, [this](const platform::Notification& note) {
                                          posted << note.userInfo.value(DQCustomListNotiUInfoKey).toString();
                                      }};
    DQCustomListViewCtl pane;
};

TEST_F(CustomListsPaneTest, AnUnchangedListIsArchivedWithoutATelling)
{
    // With the stored entry gone, the array found at the end can only have been written by this
    // commit.
    platform::UserDefaults::standard().removeObject(DQ_ITEMS_GENRE_KEY);
    pane.view();
    EXPECT_EQ(pane.itemsTextView()->toPlainText(), QStringLiteral("Rock\nPop"));
    ASSERT_TRUE(pane.commitEditing());
    // Storing and telling are separate: the commit writes the list in any case but posts only for
    // a changed one.
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(platform::UserDefaults::standard().stringArrayForKey(DQ_ITEMS_GENRE_KEY),
              (QStringList{u"Rock"_s, u"Pop"_s}));
}

// Switching lists stores the one shown first: typed entries survive a switch back and forth
// and the commit at close.
TEST_F(CustomListsPaneTest, SwitchingListsBackAndForthLosesNoEdit)
{
    pane.view();
    pane.itemsTextView()->setPlainText(QStringLiteral("Rock\nPop\nSka"));
    pane.pbtnType()->setCurrentIndex(DQCustomListViewCtl::Moods);
    // Setting the index does not switch the list; this call stands for the user's choice. By now
    // the pop-up already says Moods while the text still holds genres, so the pane has to remember
    // which list it was showing to store the text under the right one.
    pane.pbtnClicked();
    EXPECT_EQ(DQItemsListCustomMgr::sharedMgr().aryGenres(), (QStringList{u"Rock"_s, u"Pop"_s, u"Ska"_s}));
    EXPECT_EQ(posted, QStringList{QStringLiteral("genre")});
    EXPECT_EQ(pane.itemsTextView()->toPlainText(), QStringLiteral("Calm"));

    pane.itemsTextView()->setPlainText(QStringLiteral("Calm\nHappy"));
    pane.pbtnType()->setCurrentIndex(DQCustomListViewCtl::Genres);
    pane.pbtnClicked();
    EXPECT_EQ(pane.itemsTextView()->toPlainText(), QStringLiteral("Rock\nPop\nSka"));
    EXPECT_EQ(DQItemsListCustomMgr::sharedMgr().aryMood(), (QStringList{u"Calm"_s, u"Happy"_s}));
    pane.itemsTextView()->setPlainText(QStringLiteral("Rock\nPop\nSka\nDub"));

    ASSERT_TRUE(pane.commitEditing());
    // One post for each stored change: "Ska" at the first switch, "Happy" at the second and "Dub"
    // at the commit.
    EXPECT_EQ(posted, (QStringList{u"genre"_s, u"mood"_s, u"genre"_s}));
    // Moods are archived too, although genres are on show when the commit runs.
    EXPECT_EQ(platform::UserDefaults::standard().stringArrayForKey(DQ_ITEMS_MOOD_KEY),
              (QStringList{u"Calm"_s, u"Happy"_s}));
    EXPECT_EQ(platform::UserDefaults::standard().stringArrayForKey(DQ_ITEMS_GENRE_KEY),
              (QStringList{u"Rock"_s, u"Pop"_s, u"Ska"_s, u"Dub"_s}));
}

TEST_F(CustomListsPaneTest, TheListOfThePopUpIsStoredAtCommit)
{
    pane.view();
    pane.pbtnType()->setCurrentIndex(DQCustomListViewCtl::Moods);
    pane.pbtnClicked();
    // No switch follows this edit, so the commit alone has to store it, and under the list the
    // pop-up names rather than the first one.
    pane.itemsTextView()->setPlainText(QStringLiteral("Calm\nHappy"));
    ASSERT_TRUE(pane.commitEditing());
    EXPECT_EQ(DQItemsListCustomMgr::sharedMgr().aryMood(), (QStringList{u"Calm"_s, u"Happy"_s}));
    EXPECT_EQ(posted, QStringList{QStringLiteral("mood")});
    EXPECT_EQ(platform::UserDefaults::standard().stringArrayForKey(DQ_ITEMS_MOOD_KEY),
              (QStringList{u"Calm"_s, u"Happy"_s}));
}

TEST(TagsMapPaneTest, RowsHeadedByTheExtensionsOfEachFamily)
{
    DQTagMapViewCtl pane;
    const QStringList& keys = ZORTagMap::sharedMap().getOrderedTagKeys();
    // Row 0 is the heading with the file extensions, so the key at index i stands in row i + 1.
    ASSERT_EQ(pane.rowCount(), keys.size() + 1);
    EXPECT_EQ(pane.columnCount(), 8);
    EXPECT_EQ(pane.objectValueForTableColumn(QStringLiteral("num"), 0), QString());
    EXPECT_EQ(pane.objectValueForTableColumn(QStringLiteral("attr"), 0), DQLocalizedString(QStringLiteral("file format")));
    EXPECT_EQ(pane.objectValueForTableColumn(QStringLiteral("8"), 0), QStringLiteral("m4a,mp4,m4v,3g2,m4r"));
    EXPECT_EQ(pane.objectValueForTableColumn(QStringLiteral("2"), 0), QStringLiteral("mp3,mkv,avi,tta,aiff,aif,aifc"));
    // A column identifier that the table does not know gives an empty string.
    EXPECT_EQ(pane.objectValueForTableColumn(QStringLiteral("other"), 0), QString());

    ASSERT_EQ(keys.first(), ZORAlbumImgKey);
    EXPECT_EQ(pane.objectValueForTableColumn(QStringLiteral("num"), 1), QStringLiteral("1"));
    EXPECT_EQ(pane.objectValueForTableColumn(QStringLiteral("attr"), 1),
              DQLocalizedString(*ZORTagMap::sharedMap().getTagNameWithKey(ZORAlbumImgKey)));
    // The identifier of a family's column is its tag type number in decimal, so the same number
    // finds both the column and the dictionary.
    for (qint64 family : {2, 4, 8, 16, 32, 64}) {
        const QString column = QString::number(family);
        EXPECT_EQ(pane.objectValueForTableColumn(column, 1), ZORTagMap::getTagMapDicWithTagType(family)->value(ZORAlbumImgKey))
            << family;
    }
    // A key some family has no name for shows an empty cell there.
    const ZORTagMap::TagMapDic* riff = ZORTagMap::getTagMapDicWithTagType(ZORTagTypeRIFFInfo);
    const auto unnamed = std::find_if(keys.begin(), keys.end(), [&](const QString& key) { return !riff->contains(key); });
    // A guard for the rows below: were every key named, the search would end past the last key and
    // the row would lie outside the table.
    ASSERT_NE(unnamed, keys.end());
    // One is added for the heading row. A key at index 4 stands in row 5, and its number column
    // shows "5" as well.
    const qsizetype row = std::distance(keys.begin(), unnamed) + 1;
    // These two go through the model's own data(), as a table view does, and not through the
    // column names. Column 6 is the RIFF info family and column 0 the number.
    EXPECT_EQ(pane.data(pane.index(int(row), 6)).toString(), QString());
    EXPECT_EQ(pane.data(pane.index(int(row), 0)).toString(), QString::number(row));
}

TEST(TagsMapPaneTest, TheMailButtonsWriteToTheSupportAddress)
{
    platform::UserDefaults::standard().setString(DQSupportMailAddressKey, QStringLiteral("help@example.org"));
    // Records the addresses that would be opened, so no mail program starts during the test.
    testsupport::DesktopFakes desktop;
    DQTagMapViewCtl pane;
    pane.requestMoreTags();
    pane.reportError();
    // Both entries are needed before at(1) may be read, and opening may finish only after the
    // calls return.
    ASSERT_TRUE(testsupport::spinUntil([&] { return desktop.opened.size() == 2; }));
    // FullyEncoded keeps %20 and %3A visible; the default form would show spaces and hide whether
    // the text was encoded.
    EXPECT_EQ(desktop.opened.at(0).toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:help@example.org?subject=Orrelby%202&body=I%20want%20the%20app%20to%20support%20more%20tags%3A"));
    EXPECT_EQ(desktop.opened.at(1).toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:help@example.org?subject=Orrelby%202&body=I%20want%20report%20errors%20of%20tags%3A"));
}

// The window: a commit before another pane shows and at close; the settings read again each
// time a pane shows.
TEST_F(GeneralPaneTest, TheWindowCommitsOnSwitchAndReadsWhenShown)
{
    ZORMp3TagSettings::sharedSettings().updateSettings(false, true, QStringLiteral("0x"), 4, true, 0);
    DQArtworkSettingViewCtl cloud;
    // The panes are handed over by address and stay owned by the test. The window is declared
    // after them, so it is gone before they are.
    PreferencesWindowController window({preferencesPaneOf(&pane), preferencesPaneOf(&cloud)}, QStringLiteral("Preferences"));
    window.selectPaneAtIndex(0);
    pane.btnStripAPE()->setChecked(true);
    // Nothing calls commitEditing here: leaving pane 0 has to store the ticked box.
    window.selectPaneAtIndex(1);
    EXPECT_TRUE(ZORMp3TagSettings::sharedSettings().stripAPETag()) << "committed before the other pane showed";

    // Changes the settings without the pane's knowledge, box off and version 3, so the controls
    // are out of date until the pane shows again.
    ZORMp3TagSettings::sharedSettings().updateSettings(false, true, QStringLiteral("0x"), 3, true, 0);
    window.selectPaneAtIndex(0);
    EXPECT_FALSE(pane.btnStripAPE()->isChecked()) << "read again when shown";
    EXPECT_EQ(pane.pBtnID3v()->currentData().toInt(), 3);

    window.showWindow();
    pane.pBtnID3v()->setCurrentIndex(pane.pBtnID3v()->findData(4));
    // No switch of panes happens after the choice of version 4, so closing is the only step left
    // that can store it.
    window.window()->close();
    EXPECT_EQ(ZORMp3TagSettings::sharedSettings().ID3VersionNum(), 4) << "committed at close";
    const QList<QAction*> items = window.window()->findChild<QToolBar*>()->actions();
    // The toolbar has one action for each pane, and both stay enabled, whichever pane is selected.
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items.at(0)->isEnabled() && items.at(1)->isEnabled());
}

TEST(PreferencesWindowTest, EveryPaneHasAnIconAndTheTagsMapGrowsWithTheWindow)
{
    DQMP3SettingViewCtl general;
    DQArtworkSettingViewCtl cloud;
    DQCustomListViewCtl lists;
    DQTagMapViewCtl map;
    PreferencesWindowController window({preferencesPaneOf(&general), preferencesPaneOf(&cloud), preferencesPaneOf(&lists),
                                        preferencesPaneOf(&map)},
                                       QStringLiteral("Preferences"));
    for (QAction* item : window.window()->findChild<QToolBar*>()->actions())
        EXPECT_FALSE(item->icon().isNull()) << item->text().toStdString();
    window.selectPaneAtIndex(3);
    window.showWindow();
    EXPECT_TRUE(window.window()->isSizeGripEnabled());
    // Measured only after the window is shown, because the layout has no final sizes before that.
    const QSize before = map.view()->findChild<QTableView*>()->size();
    window.window()->resize(window.window()->size() + QSize(200, 150));
    // Lets the layout pass on the new window size before the table is measured again.
    QApplication::processEvents();
    // The table must take up the whole growth: one of 600 by 400 would have to become 800 by 550.
    // The check fails if another widget takes a share or the pane keeps a fixed size.
    EXPECT_EQ(map.view()->findChild<QTableView*>()->size(), before + QSize(200, 150));
    window.window()->close();
}

} // namespace
