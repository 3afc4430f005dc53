#include "app/controls/DQTokenField.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class TokenFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_field.setStyler([](const QString& token) {
            return token == QLatin1String("Title") || token == QLatin1String("Artist");
        });
        m_field.resize(400, 60);
        m_field.show();
    }

    QStringList chipTexts() const
    {
        QStringList texts;
        for (QAbstractButton* chip : m_field.tokenButtons())
            texts << chip->text();
        return texts;
    }

    DQTokenField m_field;
};

TEST_F(TokenFieldTest, ThePatternIsTheTokensJoinedByCommas)
{
    m_field.setStringValue(QStringLiteral("Title, - ,,Artist"));
    EXPECT_EQ(m_field.tokens(),
              (QStringList{QStringLiteral("Title"), QStringLiteral(" - "), QString(), QStringLiteral("Artist")}));
    EXPECT_EQ(m_field.stringValue(), QStringLiteral("Title, - ,,Artist"));
    EXPECT_EQ(chipTexts().size(), 4);
    m_field.setStringValue(QString());
    EXPECT_TRUE(m_field.tokens().isEmpty());
    EXPECT_EQ(m_field.stringValue(), QString());
}

TEST_F(TokenFieldTest, TitlesAreChipsAndLiteralsPlainText)
{
    m_field.setStringValue(QStringLiteral("Title,_,title"));
    const QList<QAbstractButton*> chips = m_field.tokenButtons();
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips.at(0)->property("tokenStyle").toInt(), 2);
    EXPECT_EQ(chips.at(1)->property("tokenStyle").toInt(), 1);
    EXPECT_EQ(chips.at(2)->property("tokenStyle").toInt(), 1);
}

TEST_F(TokenFieldTest, TypingEndsATokenAtACommaOrReturn)
{
    QSignalSpy began(&m_field, &DQTokenField::textDidBeginEditing);
    QSignalSpy changed(&m_field, &DQTokenField::textDidChange);
    m_field.editor()->setFocus();
    QTest::keyClicks(m_field.editor(), QStringLiteral("Title,-"));
    EXPECT_EQ(began.count(), 1);
    EXPECT_EQ(changed.count(), 7);
    EXPECT_EQ(chipTexts(), QStringList{QStringLiteral("Title")});
    EXPECT_EQ(m_field.editor()->text(), QStringLiteral("-"));
    EXPECT_EQ(m_field.stringValue(), QStringLiteral("Title,-"));
    QTest::keyClick(m_field.editor(), Qt::Key_Return);
    EXPECT_EQ(chipTexts(), (QStringList{QStringLiteral("Title"), QStringLiteral("-")}));
    EXPECT_EQ(m_field.stringValue(), QStringLiteral("Title,-"));
}

TEST_F(TokenFieldTest, BackspaceInAnEmptyEditorRemovesTheLastToken)
{
    m_field.setStringValue(QStringLiteral("Title,-"));
    QSignalSpy changed(&m_field, &DQTokenField::textDidChange);
    m_field.editor()->setFocus();
    QTest::keyClick(m_field.editor(), Qt::Key_Backspace);
    EXPECT_EQ(m_field.stringValue(), QStringLiteral("Title"));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(TokenFieldTest, TheMenuOfATokenIsFilledByItsOwnerAndOffersRemove)
{
    m_field.setStringValue(QStringLiteral("Title,_"));
    QStringList asked;
    m_field.setMenuFiller([&](const QString& token, QMenu* menu) {
        asked << token;
        if (token == QLatin1String("Title"))
            menu->addAction(QStringLiteral("style"));
    });
    QMenu* titleMenu = m_field.menuForToken(0);
    ASSERT_NE(titleMenu, nullptr);
    ASSERT_EQ(titleMenu->actions().size(), 3);
    EXPECT_EQ(titleMenu->actions().first()->text(), QStringLiteral("style"));
    QMenu* literalMenu = m_field.menuForToken(1);
    ASSERT_NE(literalMenu, nullptr);
    ASSERT_EQ(literalMenu->actions().size(), 1);
    literalMenu->actions().first()->trigger();
    EXPECT_EQ(m_field.stringValue(), QStringLiteral("Title"));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Title"), QStringLiteral("_")}));
}

TEST_F(TokenFieldTest, APaletteOffersNoEditingAndAnnouncesClicks)
{
    m_field.setEditable(false);
    m_field.setStringValue(QStringLiteral("Title,Artist"));
    m_field.setMenuFiller([](const QString&, QMenu*) {});
    EXPECT_EQ(m_field.menuForToken(0), nullptr);
    EXPECT_FALSE(m_field.acceptDrops());
    QSignalSpy clicked(&m_field, &DQTokenField::tokenClicked);
    m_field.tokenButtons().at(1)->click();
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.first().first().toString(), QStringLiteral("Artist"));
    EXPECT_EQ(m_field.stringValue(), QStringLiteral("Title,Artist"));
}

TEST_F(TokenFieldTest, ADropInsertsBeforeTheTokenUnderIt)
{
    m_field.setStringValue(QStringLiteral("Title,Artist"));
    QApplication::processEvents();
    QSignalSpy changed(&m_field, &DQTokenField::textDidChange);
    QMimeData mime;
    mime.setData(QLatin1String(DQTokenField::TokenMimeType), QByteArrayLiteral("_"));
    const QPoint over = m_field.tokenButtons().at(1)->geometry().topLeft() + QPoint(1, 2);
    QDragEnterEvent enter(over, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&m_field, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(over, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&m_field, &drop);
    EXPECT_EQ(m_field.stringValue(), QStringLiteral("Title,_,Artist"));
    EXPECT_EQ(changed.count(), 1);

    const QPoint end = m_field.tokenButtons().last()->geometry().topRight() + QPoint(5, 2);
    EXPECT_EQ(m_field.insertionIndexAt(end), 3);
}

TEST_F(TokenFieldTest, InsertingAnnouncesAndKeepsOrder)
{
    m_field.setStringValue(QStringLiteral("a,d"));
    QSignalSpy changed(&m_field, &DQTokenField::textDidChange);
    m_field.insertTokens({QStringLiteral("b"), QStringLiteral("c")}, 1);
    m_field.insertTokens({QStringLiteral("e")});
    m_field.insertTokens({});
    EXPECT_EQ(m_field.stringValue(), QStringLiteral("a,b,c,d,e"));
    EXPECT_EQ(changed.count(), 2);
}

} // namespace
