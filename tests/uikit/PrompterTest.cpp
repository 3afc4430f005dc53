#include "DQUIKit/DQPrompter.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct TitleCase {
    const char* title;
    const char* message;
    const char* shown; // null: the application's name
};

class PrompterWindowTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(PrompterWindowTitle, IsShortAndNeverTheBody)
{
    DQPromptRequest request;
    request.title = QString::fromUtf8(GetParam().title);
    request.message = QString::fromUtf8(GetParam().message);
    const QString expected = GetParam().shown ? QString::fromUtf8(GetParam().shown) : QGuiApplication::applicationDisplayName();
    EXPECT_EQ(DQPrompter::windowTitle(request), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrompterWindowTitle,
    ::testing::Values(TitleCase{"About Orrelby", "Orrelby", "About Orrelby"}, TitleCase{"Alert", "Save first.", "Alert"},
                      TitleCase{"", "Only image files can be added as artwork.", nullptr},
                      TitleCase{"The picture could not be saved.", "The picture could not be saved.", nullptr},
                      TitleCase{"Cover\nLyrics", "Failed", nullptr},
                      TitleCase{"Export current library to CSV file: choose where it goes", "Done", nullptr}));

// The real box, answered by a key press once it is up.
DQPromptAnswer answerWithKey(const DQPromptRequest& request, Qt::Key key, QString* title = nullptr)
{
    QTimer::singleShot(200, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        if (title)
            *title = box->windowTitle();
        QTest::keyClick(box, key);
    });
    return DQPrompter().runAlert(request, nullptr);
}

TEST(Prompter, EnterPressesTheDefaultButtonAndEscapeTheCancelOne)
{
    DQPromptRequest request;
    request.message = QStringLiteral("Exit without saving them?");
    request.buttons = {QStringLiteral("Exit"), QStringLiteral("Cancel")};
    EXPECT_EQ(answerWithKey(request, Qt::Key_Return).button, 0) << "the first button by default";
    request.defaultButton = 1;
    QString title;
    EXPECT_EQ(answerWithKey(request, Qt::Key_Return, &title).button, 1);
    EXPECT_EQ(title, QGuiApplication::applicationDisplayName());
    EXPECT_EQ(answerWithKey(request, Qt::Key_Escape).button, 1);
}

} // namespace
