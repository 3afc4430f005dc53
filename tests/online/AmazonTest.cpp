#include "online/AmazonUtils.h"
#include "online/DQAmazonSearchWndCtl.h"

#include "DQUIKit/DQRemoteImageView.h"
#include "engine/ZORAudioFileMgr.h"
#include "platform/Keyring/SecretStore.h"
#include "platform/Workspace/Workspace.h"
#include "platform/core/UserDefaults.h"
#include "tests/common/AudioFileTestAccess.h"
#include "tests/common/FakeWebServer.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/common/TestSupport.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageAuthenticationCode>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

using testsupport::spinUntil;

const AmazonUtils::Credentials kCredentials{QStringLiteral("AKIAIOSFODNN7EXAMPLE"),
                                            QStringLiteral("wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY"),
                                            QStringLiteral("orrelbytest")};

TEST(AmazonRequestTest, SignsTheSortedQueryOfTheSearch)
{
    const QUrl url = AmazonUtils::itemSearchUrl(QStringLiteral("webservices.amazon.com"), QStringLiteral("AC/DC"),
                                                QStringLiteral("Let There Be Rock"), kCredentials,
                                                QStringLiteral("2017-03-05T14:07:09Z"));
    EXPECT_EQ(url.toEncoded(),
              "https://webservices.amazon.com/onca/xml?AWSAccessKeyId=AKIAIOSFODNN7EXAMPLE&Artist=AC%2FDC"
              "&AssociateTag=orrelbytest&Condition=All&Operation=ItemSearch&ResponseGroup=Images%2CItemAttributes%2CTracks"
              "&SearchIndex=Music&Service=AWSECommerceService&Timestamp=2017-03-05T14%3A07%3A09Z&Title=Let%20There%20Be%20Rock"
              "&Signature=B%2BVNtvl8MgodFj15UfGZQC39w%2FuRbWoM10JZHNshCbw%3D");
}

TEST(AmazonRequestTest, SendsEmptyFieldsAndEscapesEveryOtherByte)
{
    const QUrl url = AmazonUtils::itemSearchUrl(QStringLiteral("webservices.amazon.com"), QString(),
                                                QStringLiteral("Café Tacvba"), kCredentials, QStringLiteral("t"));
    const QByteArray encoded = url.toEncoded();
    EXPECT_TRUE(encoded.contains("&Artist=&")) << encoded.constData();
    EXPECT_TRUE(encoded.contains("&Title=Caf%C3%A9%20Tacvba&")) << encoded.constData();
    EXPECT_FALSE(encoded.contains('+')) << encoded.constData();
    EXPECT_EQ(AmazonUtils::utcTimestamp(QDateTime(QDate(2017, 3, 5), QTime(14, 7, 9), Qt::UTC)),
              QStringLiteral("2017-03-05T14:07:09Z"));
}

TEST(AmazonReplyTest, ReadsItemsWhateverTheNamespaceAndIgnoresDecoys)
{
    const QByteArray reply = R"(<?xml version="1.0"?>
<ItemSearchResponse xmlns="http://webservices.amazon.com/AWSECommerceService/2011-08-01">
 <Items><Request><IsValid>True</IsValid></Request>
  <Item><ASIN>A1</ASIN><DetailPageURL>https://shop.example/a1</DetailPageURL>
   <SmallImage><URL>https://img.example/s1.jpg</URL></SmallImage>
   <MediumImage><URL>https://img.example/m0.jpg</URL><URL>https://img.example/m1.jpg</URL></MediumImage>
   <ImageSets><ImageSet><SmallImage><URL>https://img.example/decoy.jpg</URL></SmallImage></ImageSet></ImageSets>
   <ItemAttributes><Artist>First</Artist><Artist>Second</Artist><Title>Back in Black</Title>
    <NumberOfDiscs>2</NumberOfDiscs><Studio>Studio Co</Studio><Format>CD</Format><Label>L</Label></ItemAttributes>
  </Item>
  <Item><ASIN>A2</ASIN><MediumImage><URL>https://img.example/m2.jpg</URL></MediumImage></Item>
 </Items>
</ItemSearchResponse>)";
    const QList<AmazonMusicItemPtr> items = AmazonUtils::itemsWithReply(reply);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->asin, QStringLiteral("A1"));
    EXPECT_EQ(items[0]->smallImageURL, QStringLiteral("https://img.example/s1.jpg"));
    EXPECT_EQ(items[0]->mediumImageURL, QStringLiteral("https://img.example/m1.jpg"));
    EXPECT_EQ(items[0]->artist, QStringLiteral("Second"));
    EXPECT_EQ(items[0]->studio, QStringLiteral("Studio Co"));
    EXPECT_EQ(items[1]->asin, QStringLiteral("A2"));
    EXPECT_TRUE(items[1]->title.isNull());
    EXPECT_TRUE(AmazonUtils::itemsWithReply("garbage").isEmpty());
    EXPECT_TRUE(AmazonUtils::itemsWithReply("<ItemSearchErrorResponse><Error/></ItemSearchErrorResponse>").isEmpty());
}

TEST(SecretStoreTest, KeepsASecretOnlyTheUserCanRead)
{
    DQError error;
    ASSERT_TRUE(platform::SecretStore::writeSecret(QStringLiteral("TestSecret"), QStringLiteral("s3cret/+="), &error))
        << error.description.toStdString();
    EXPECT_EQ(platform::SecretStore::readSecret(QStringLiteral("TestSecret")), QStringLiteral("s3cret/+="));
    const QString fallback = platform::SecretStore::fallbackDirectory() + QStringLiteral("/TestSecret");
    if (QFile::exists(fallback)) {
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        EXPECT_FALSE(QFile::permissions(fallback) & others);
        EXPECT_TRUE(QFile::permissions(fallback) & QFileDevice::ReadOwner);
    }
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey(QStringLiteral("TestSecret")).isValid());
}

// The sheet against a fake service that checks the signature as the real one did.
class AmazonSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& defaults = platform::UserDefaults::standard();
        QStringList locales(9, QStringLiteral("webservices.amazon.invalid"));
        locales[4] = QString::fromLatin1(server.baseUrl());
        defaults.setObject(DQAWSLocaleHostsKey, locales);
        defaults.setString(DQAWSAccessKeyIdKey, kCredentials.accessKeyId);
        defaults.setString(DQAWSAssociateTagKey, kCredentials.associateTag);
        defaults.setInteger(AWSSearverIndexKey, 4);
        ASSERT_TRUE(platform::SecretStore::writeSecret(DQAmazonSecretName, kCredentials.secret, nullptr));
        copy = std::make_unique<testsupport::FixtureCopy>(QStringLiteral("mp3-id3v24.mp3"));
        file = ZORAudioFileMgr::createAudioFileWithPath(copy->path(), true);
        asRead(*file).setDiscNumber(QStringLiteral("1/1"));
        file->refreshIsDirty();
    }

    void serve(const QByteArray& body, int status = 200)
    {
        const QByteArray host = server.baseUrl().mid(7);
        server.setHandler([=](const FakeWebServer::Request& request) {
            const qsizetype at = request.target.indexOf("&Signature=");
            const QByteArray query = request.target.mid(request.target.indexOf('?') + 1, at - request.target.indexOf('?') - 1);
            const QByteArray expected = QUrl::toPercentEncoding(QString::fromLatin1(
                QMessageAuthenticationCode::hash("GET\n" + host + "\n/onca/xml\n" + query, kCredentials.secret.toUtf8(),
                                                 QCryptographicHash::Sha256)
                    .toBase64()));
            if (request.target.mid(at + 11) != expected)
                return FakeWebServer::Answer(403, "<Error>SignatureDoesNotMatch</Error>");
            return FakeWebServer::Answer(status, body);
        });
    }

    static QByteArray oneProduct()
    {
        return "<ItemSearchResponse xmlns=\"http://webservices.amazon.com/AWSECommerceService/2013-08-01\"><Items><Item>"
               "<ASIN>B1</ASIN><DetailPageURL>file:///etc/passwd</DetailPageURL><ItemAttributes>"
               "<Artist>AC/DC</Artist><Title>Back in Black</Title><NumberOfDiscs>2</NumberOfDiscs>"
               "<ProductGroup>Music</ProductGroup><Format>CD</Format></ItemAttributes></Item></Items></ItemSearchResponse>";
    }

    FakeWebServer server;
    testsupport::ScriptedPrompter prompter;
    std::unique_ptr<testsupport::FixtureCopy> copy;
    ZORAudioFilePtr file;
    DQAmazonSearchWndCtl sheet{nullptr};
};

TEST_F(AmazonSheetTest, SearchesTheFilesAlbumAndSavesTheChosenProduct)
{
    serve(oneProduct());
    sheet.searchWithAudio(file);
    EXPECT_EQ(sheet.pBtnCountries()->currentIndex(), 4) << "the stored region is preselected";
    EXPECT_EQ(sheet.lblTitle()->text(), QStringLiteral("Fixture Album"));
    ASSERT_TRUE(spinUntil([&] { return !sheet.aryItems().isEmpty(); })) << sheet.lblStatus()->text().toStdString();
    EXPECT_EQ(sheet.lblStatus()->text(), QStringLiteral("Found 1 result"));
    EXPECT_TRUE(sheet.btnSaveLocal()->isEnabled());
    ASSERT_EQ(sheet.detailTable()->rowCount(), 10);
    EXPECT_EQ(sheet.detailTable()->item(9, 1)->text(), QStringLiteral("Format:CD\n"));

    sheet.detailTable()->item(7, 1)->setText(QStringLiteral("Rock"));
    EXPECT_EQ(sheet.detailTable()->item(7, 1)->text(), QStringLiteral("Rock"));
    sheet.saveLocalDown();
    EXPECT_EQ(file->title(), QStringLiteral("Back in Black"));
    EXPECT_EQ(file->album(), QStringLiteral("Fixture Album"));
    EXPECT_EQ(file->grouping(), QStringLiteral("Rock"));
    EXPECT_EQ(file->discNumber(), QStringLiteral("1/2"));
    EXPECT_EQ(file->comment(), QStringLiteral("Format:CD\n"));
    EXPECT_TRUE(file->isDirty());
    EXPECT_TRUE(file->albumImgs().isEmpty()) << "no picture was shown, so none is added";

    QList<QUrl> opened;
    platform::Workspace::setUrlHandler([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    sheet.browserDown();
    platform::Workspace::setUrlHandler({});
    EXPECT_TRUE(opened.isEmpty()) << "a page address that is not a web address is never opened";
}

TEST_F(AmazonSheetTest, ZeroResultsAndFailuresSayWhyInRed)
{
    serve("<ItemSearchResponse><Items><Request><Errors/></Request></Items></ItemSearchResponse>");
    sheet.searchWithAudio(file);
    ASSERT_TRUE(spinUntil([&] { return sheet.lblStatus()->text().startsWith(QStringLiteral("Found")); }));
    EXPECT_EQ(sheet.lblStatus()->text(),
              QStringLiteral("Found 0 results, you can change the search condition  or the region and try again!"));
    EXPECT_TRUE(sheet.lblStatus()->styleSheet().contains(QStringLiteral("red")));
    EXPECT_FALSE(sheet.btnSaveLocal()->isEnabled());

    platform::SecretStore::writeSecret(DQAmazonSecretName, QStringLiteral("wrong"), nullptr);
    sheet.searchDown();
    ASSERT_TRUE(spinUntil([&] { return sheet.lblStatus()->text().startsWith(QStringLiteral("Search Failed")); }));
    EXPECT_EQ(sheet.lblStatus()->text(), QStringLiteral("Search Failed : HTTP Response Code : (403)"));
}

TEST_F(AmazonSheetTest, ARegionChoiceIsKeptAndEmptyFieldsAreRefused)
{
    sheet.window();
    sheet.searchCountryDown(2);
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(AWSSearverIndexKey), 2);
    EXPECT_TRUE(server.requests().isEmpty()) << "choosing a region starts no search";
    sheet.lblTitle()->clear();
    sheet.lblArtist()->clear();
    sheet.searchDown();
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.first().message, QStringLiteral("The Title and Artist must not be both empty!"));
}

} // namespace
