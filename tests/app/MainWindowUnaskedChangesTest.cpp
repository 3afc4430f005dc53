// The window changes only what the user asked: a wheel turned over the editor and a check-all
// over a selection without some values leave the files alone.

#include "tests/app/MainWindowFixture.h"

#include "Editor/DQArtworkViewController.h"
#include "Editor/DQLyricsViewController.h"
#include "app/controls/DQPathControl.h"
#include "app/controls/DQTokenField.h"
#include "library/DQConfirmExportWndCtl.h"
#include "library/DQMainWndRenameCommands.h"
#include "library/DQRenameViewCtl.h"
#include "library/DQRenameWndCtl.h"
#include "tests/common/NativeTags.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QWheelEvent>

namespace {

using namespace Qt::Literals::StringLiterals;

// What a file holds that an editor control could change.
struct FileValues {
    ZORAudioFile::TagDic readInfo;
    ZORAudioFile::TagDic customTags;
    ZORAudioFile::TagDic urlCustomTags;
    qsizetype pictures = 0;
    bool dirty = false;
    bool operator==(const FileValues&) const = default;
};

FileValues valuesOf(const ZORAudioFile& file)
{
    return {file.dicReadInfo(), file.dicCustomTags(), file.dicURLCustomTags(), file.albumImgs().size(), file.isDirty()};
}

// One notch of the wheel over the middle of the widget, handed on as the application hands on
// the mouse's wheel (one a program sends is not passed on): the first widget on the way up
// that takes focus from the wheel gets it, then the event goes up until a widget accepts it.
void turnWheelOver(QWidget* widget, int notches)
{
    for (QWidget* taker = widget; taker; taker = taker->isWindow() ? nullptr : taker->parentWidget()) {
        if ((taker->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus && taker->isEnabled()) {
            taker->setFocus(Qt::MouseFocusReason);
            break;
        }
    }
    QPointF at = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(at);
    for (QWidget* receiver = widget; receiver; receiver = receiver->parentWidget()) {
        QWheelEvent wheel(at, global, QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        if (QApplication::sendEvent(receiver, &wheel) && wheel.isAccepted())
            return;
        if (receiver->isWindow())
            return;
        at += receiver->pos();
    }
}

QList<QWidget*> valueControlsIn(QWidget* page)
{
    QList<QWidget*> controls;
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        const bool scrollBar = qobject_cast<QScrollBar*>(widget);
        if (qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget)
            || (qobject_cast<QAbstractSlider*>(widget) && !scrollBar))
            controls << widget;
    }
    return controls;
}

// The value the control shows.
QString valueOf(const QWidget* control)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return QString::number(combo->currentIndex()) + u':' + combo->currentText();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(control))
        return spin->text();
    return QString::number(qobject_cast<const QAbstractSlider*>(control)->value());
}

QScrollArea* scrollAreaAround(QWidget* widget)
{
    for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(parent))
            return area;
    }
    return nullptr;
}

class MainWindowUnaskedChangesTest : public MainWindowFixture {};

TEST_F(MainWindowUnaskedChangesTest, TheWheelOverTheEditorScrollsItAndChangesNoValue)
{
    // An MP4 file opens every tab, the TV tab too.
    load({u"m4a-aac.m4a"_s, u"mp3-id3v24.mp3"_s});
    const int mp4 = file(0)->filePath().endsWith(u".m4a"_s) ? 0 : 1;
    QList<FileValues> before;
    for (const ZORAudioFilePtr& item : main->libViewCtl()->aryItems())
        before << valuesOf(*item);
    main->window()->activateWindow();
    QApplication::setActiveWindow(main->window());
    for (const QList<int>& rows : {QList<int>{mp4}, QList<int>{0, 1}}) {
        selectRows(rows);
        QTabWidget* tabs = main->widgets().tabView;
        for (int tab = 0; tab < tabs->count(); ++tab) {
            if (!tabs->isTabEnabled(tab) || (tab == 4 && rows.size() > 1))
                continue;
            tabs->setCurrentIndex(tab);
            testsupport::spinFor(30);
            const QList<QWidget*> controls = valueControlsIn(tabs->widget(tab));
            bool scrollable = false;
            bool scrolled = false;
            for (QWidget* control : controls) {
                if (!control->isVisible())
                    continue;
                const QScrollArea* area = scrollAreaAround(control);
                const int top = area ? area->verticalScrollBar()->value() : 0;
                scrollable = scrollable || (area && top < area->verticalScrollBar()->maximum());
                const QString shown = valueOf(control);
                turnWheelOver(control, -1);
                EXPECT_EQ(valueOf(control), shown) << "tab " << tab << ": " << control->metaObject()->className();
                scrolled = scrolled || (area && area->verticalScrollBar()->value() > top);
            }
            EXPECT_EQ(scrolled, scrollable) << "tab " << tab << ": the wheel over a field scrolls its panel";
            for (qsizetype i = 0; i < before.size(); ++i)
                EXPECT_EQ(valuesOf(*main->libViewCtl()->aryItems().at(i)), before.at(i))
                    << "tab " << tab << ", " << rows.size() << " selected: the wheel changed file " << i;
        }
    }
}

// The same wheel changes the value of a control the user focused: the guard is what kept the
// files as they were above.
TEST_F(MainWindowUnaskedChangesTest, AFocusedComboTakesTheWheel)
{
    load({u"mp3-id3v24.mp3"_s});
    selectRows({0});
    QComboBox* genre = nullptr;
    for (QWidget* control : valueControlsIn(main->widgets().tabView->widget(0))) {
        auto* combo = qobject_cast<QComboBox*>(control);
        if (combo && combo->isVisible() && combo->isEditable() && combo->count() > 2)
            genre = combo;
    }
    ASSERT_TRUE(genre);
    EXPECT_EQ(genre->focusPolicy(), Qt::StrongFocus) << "the wheel gives it no focus";
    const FileValues before = valuesOf(*file(0));
    turnWheelOver(genre, -1);
    EXPECT_EQ(valuesOf(*file(0)), before);
    main->window()->activateWindow();
    QApplication::setActiveWindow(main->window());
    genre->setFocus();
    ASSERT_TRUE(testsupport::spinUntil([&] { return genre->hasFocus(); }, 2000));
    const int index = genre->currentIndex();
    turnWheelOver(genre, -1);
    EXPECT_NE(genre->currentIndex(), index);
}

// Check-all ticks only what the selection holds: a blank reaches no other file.
TEST_F(MainWindowUnaskedChangesTest, CheckAllOverASelectionWithoutCoverAndLyricsKeepsTheOthersTheirs)
{
    load({u"mp3-id3v24.mp3"_s, u"mp3-id3v24.mp3"_s, u"mp3-id3v24.mp3"_s});
    // The other two get a cover, a lyric and a comment, saved as another program would find them.
    selectRows({1, 2});
    prompter.filesToChoose = {testsupport::fixturePath(u"cover.png"_s)};
    main->artworkViewCtl()->addAlbumImgDown();
    for (int row : {1, 2}) {
        file(row)->setter(u"lyric"_s, u"[00:01.00]La la"_s);
        file(row)->setter(u"comment"_s, u"Keep me"_s);
    }
    main->saveToFileDown(nullptr);
    ASSERT_TRUE(
        testsupport::spinUntil([&] { return !main->confirmWndCtl()->isSaving() && !file(1)->isDirty(); }, 20000));
    QList<QJsonObject> others;
    for (int row : {1, 2}) {
        const std::optional<QJsonObject> fields = testsupport::nativeTagFields(file(row)->filePath());
        ASSERT_TRUE(fields);
        ASSERT_FALSE(file(row)->albumImgs().isEmpty());
        others << *fields;
    }

    selectRows({0});
    ASSERT_TRUE(file(0)->albumImgs().isEmpty());
    ASSERT_FALSE(file(0)->lyric().has_value() && !file(0)->lyric()->isEmpty());
    file(0)->setter(u"genre"_s, u"Jazz"_s);
    main->menuItem(u"checkallApplytoAll:"_s)->trigger();
    EXPECT_FALSE(main->artworkViewCtl()->chkApplyAll()->isChecked());
    EXPECT_FALSE(main->lyricViewCtl()->chkApplyAll()->isChecked());
    main->saveToFileDown(nullptr);
    ASSERT_TRUE(
        testsupport::spinUntil([&] { return !main->confirmWndCtl()->isSaving() && !file(0)->isDirty(); }, 20000));

    for (int i = 0; i < others.size(); ++i) {
        const int row = i + 1;
        const std::optional<QJsonObject> after = testsupport::nativeTagFields(file(row)->filePath());
        ASSERT_TRUE(after);
        // The genre the selection holds was applied, and the track total it shares, the number
        // written in the chosen track-number format; nothing else moved.
        const QString differences = testsupport::nativeFieldDifferences(others.at(i), *after);
        for (const QString& line : differences.split(u'\n'))
            EXPECT_TRUE(line.startsWith(u"TCON:"_s) || line.startsWith(u"TRCK:"_s)) << line.toStdString();
        EXPECT_EQ(file(row)->genre(), u"Jazz"_s);
        EXPECT_EQ(file(row)->track(), u"03/12"_s);
        EXPECT_EQ(file(row)->albumImgs().size(), 1);
        EXPECT_EQ(file(row)->lyric(), u"[00:01.00]La la"_s);
        EXPECT_EQ(file(row)->comment(), u"Keep me"_s);
    }
}

// The header follows a rename of the selected file at once.
TEST_F(MainWindowUnaskedChangesTest, TheHeaderPathFollowsARename)
{
    load({u"mp3-id3v24.mp3"_s});
    selectRows({0});
    ASSERT_EQ(main->widgets().pathControl->URL(), QUrl::fromLocalFile(file(0)->filePath()));
    main->renameDown(nullptr);
    DQRenameWndCtl* sheet = main->renameCommands()->renameWndCtl();
    ASSERT_TRUE(sheet);
    sheet->renameViewCtl()->tokenField()->setText(u"Title"_s);
    sheet->chkApplyAll()->setChecked(false);
    sheet->mtrixOption()->button(DQRenameWndCtl::OwnFolderOption)->setChecked(true);
    sheet->mtrixOutPathDown();
    const QString old = file(0)->filePath();
    sheet->btnRename()->click();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !sheet->isRenaming(); }, 20000));
    testsupport::spinFor(50);
    ASSERT_NE(file(0)->filePath(), old);
    ASSERT_TRUE(QFileInfo::exists(file(0)->filePath()));
    EXPECT_EQ(main->widgets().pathControl->URL(), QUrl::fromLocalFile(file(0)->filePath()));
}

} // namespace
