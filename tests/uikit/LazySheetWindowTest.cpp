/*
 * Checks a sheet that builds its dialog on first request, through a loader that fills the dialog
 * and returns the button meant to answer Return. Both tests use the same loader, which stores the
 * widgets it makes and the number of its runs in a Parts, so the tests can reach them afterwards.
 * One test covers the single build and the window's properties, the other moves the focus about
 * and presses Return.
 */
#include "DQUIKit/DQLazySheetWindow.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A field, and a bar built apart and then placed in the dialog, with a stepping button and Done.
struct Parts {
    QLineEdit* field = nullptr;
    QPushButton* step = nullptr;
    QPushButton* done = nullptr;
    int loads = 0;
};

DQLazySheetWindow::Loader barLoader(Parts& parts)
{
    // The lambda holds parts by reference, so the Parts has to outlive the build; both tests
    // declare it before the sheet.
    return [&parts](QDialog* window) {
        ++parts.loads;
        auto* layout = new QVBoxLayout(window);
        parts.field = new QLineEdit;
        layout->addWidget(parts.field);
        auto* bar = new QWidget;
        auto* buttons = new QHBoxLayout(bar);
        parts.step = new QPushButton(QStringLiteral("Next"));
        parts.done = new QPushButton(QStringLiteral("Done"));
        // Accepting hides the dialog, so a hidden window later shows that Done was clicked.
        QObject::connect(parts.done, &QPushButton::clicked, window, &QDialog::accept);
        buttons->addWidget(parts.step);
        buttons->addWidget(parts.done);
        layout->addWidget(bar);
        return parts.done;
    };
}

TEST(LazySheetWindowTest, BuildsTheWindowOnceOnFirstUse)
{
    QWidget parent;
    Parts parts;
    DQLazySheetWindow sheet(&parent, QStringLiteral("Sheet"), barLoader(parts));
    // Has to come before window(), which is what starts the build.
    EXPECT_FALSE(sheet.loadedWindow());
    EXPECT_EQ(parts.loads, 0);
    QDialog* window = sheet.window();
    EXPECT_EQ(sheet.window(), window);
    EXPECT_EQ(sheet.loadedWindow(), window);
    EXPECT_EQ(parts.loads, 1);
    EXPECT_EQ(window->objectName(), QStringLiteral("Sheet"));
    EXPECT_EQ(window->parentWidget(), &parent);
    EXPECT_EQ(window->windowModality(), Qt::WindowModal);
}

// Made default inside a bar not yet in the dialog, the stepping button would keep Return once it
// had the focus.
TEST(LazySheetWindowTest, ReturnInAFieldIsForTheDefaultButtonAfterAnotherHadTheFocus)
{
    Parts parts;
    DQLazySheetWindow sheet(nullptr, QStringLiteral("Sheet"), barLoader(parts));
    QDialog* window = sheet.window();
    int steps = 0;
    QObject::connect(parts.step, &QPushButton::clicked, [&] { ++steps; });
    EXPECT_TRUE(parts.done->isDefault());
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // In a QDialog an auto-default button can become the default while it has the focus; moving on
    // to the field has to leave Done in that role.
    parts.step->setFocus(Qt::TabFocusReason);
    parts.field->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(parts.done->isDefault());
    EXPECT_FALSE(parts.step->isDefault());
    QTest::keyClick(parts.field, Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(steps, 0);
}

} // namespace
