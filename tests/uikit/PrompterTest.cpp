/*
 * Checks how DQPrompter turns a DQPromptRequest into a message box. The title rule is tested
 * directly through windowTitle, while the body and button tests open a real QMessageBox with
 * runAlert. That call returns only once the box is answered, so a timer is started first; it fires
 * while the box is up, finds it as the active modal widget, reads its texts and closes it with a
 * key.
 */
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
    // The fallback is compared with the live display name, so the test does not depend on what the
    // test program is called.
    const QString expected = GetParam().shown ? QString::fromUtf8(GetParam().shown) : QGuiApplication::applicationDisplayName();
    EXPECT_EQ(DQPrompter::windowTitle(request), expected);
}

// The first title is kept although it contains the message. The others with a null shown fall back
// to the application's name: an empty title, one equal to the message, one with a line break, and
// a sentence of 56 characters.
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
    // Must be scheduled before runAlert, which blocks. The lambda returns nothing, as ASSERT_NE
    // requires; the enclosing function returns an answer and could not use it.
    QTimer::singleShot(200, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // The title is read before the key press, because the press closes the box.
        if (title)
            *title = box->windowTitle();
        QTest::keyClick(box, key);
    });
    return DQPrompter().runAlert(request, nullptr);
}

struct BodyCase {
    const char* name;
    const char* title;
    const char* message;
    const char* informative;
    const char* body;
    const char* detail;
    const char* shownTitle; // null: the application's name
};

// GoogleTest finds this overload by argument lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }

class PrompterBody : public ::testing::TestWithParam<BodyCase> {};

// The real box, read once it is up and closed with Escape.
TEST_P(PrompterBody, HoldsTheAlertsTextWithTheDetailBelowIt)
{
    const BodyCase& c = GetParam();
    DQPromptRequest request;
    request.title = QString::fromUtf8(c.title);
    request.message = QString::fromUtf8(c.message);
    request.informative = QString::fromUtf8(c.informative);
    // QMessageBox treats a lone button as its escape button, so the Escape press below can close
    // the box.
    request.buttons = {QStringLiteral("OK")};
    QString body;
    QString detail;
    QString title;
    // Capturing by reference works because runAlert keeps this function, and so its locals, alive
    // until the box has closed.
    QTimer::singleShot(200, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        body = box->text();
        detail = box->informativeText();
        title = box->windowTitle();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    DQPrompter().runAlert(request, nullptr);
    EXPECT_EQ(body, QString::fromUtf8(c.body));
    EXPECT_EQ(detail, QString::fromUtf8(c.detail));
    EXPECT_EQ(title, c.shownTitle ? QString::fromUtf8(c.shownTitle) : QGuiApplication::applicationDisplayName());
}

// A text that stands alone becomes the body and leaves the detail empty. In TitleOnly the title
// moves there too, so the window shows the application's name instead of repeating it. With all
// three filled, each keeps its own place.
INSTANTIATE_TEST_SUITE_P(Cases, PrompterBody,
                         ::testing::Values(BodyCase{"TitleOnly", "The output folder does not exist.", "", "",
                                                    "The output folder does not exist.", "", nullptr},
                                           BodyCase{"MessageOnly", "", "The output folder does not exist.", "",
                                                    "The output folder does not exist.", "", nullptr},
                                           BodyCase{"InformativeOnly", "", "", "Only for .m4a files.",
                                                    "Only for .m4a files.", "", nullptr},
                                           BodyCase{"All", "Warning", "Exit without saving?", "1 more file is hidden.",
                                                    "Exit without saving?", "1 more file is hidden.", "Warning"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Prompter, EnterPressesTheDefaultButtonAndEscapeTheCancelOne)
{
    DQPromptRequest request;
    request.message = QStringLiteral("Exit without saving them?");
    // The answer's button is an index into this list: 0 is Exit and 1 is Cancel.
    request.buttons = {QStringLiteral("Exit"), QStringLiteral("Cancel")};
    EXPECT_EQ(answerWithKey(request, Qt::Key_Return).button, 0) << "the first button by default";
    request.defaultButton = 1;
    QString title;
    EXPECT_EQ(answerWithKey(request, Qt::Key_Return, &title).button, 1);
    EXPECT_EQ(title, QGuiApplication::applicationDisplayName());
    EXPECT_EQ(answerWithKey(request, Qt::Key_Escape).button, 1);
}

} // namespace
