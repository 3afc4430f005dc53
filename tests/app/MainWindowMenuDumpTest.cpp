/*
 * Writes the window's menus, toolbar and buttons out as text and compares the result with a stored
 * dump, so a change to a name, text, shortcut, tooltip or state shows up as a changed line.
 * everyItem walks the window in a fixed order, takeState adds one state letter per item, and dump
 * runs that for three library states before joining the lines. The states are matched to items by
 * position alone, so the walk has to give the same items in the same order each time.
 */
#include "tests/app/MainWindowFixture.h"

#include "DQUIKit/DQSegmentedControl.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// Every item the window offers, one line each: where it is, its object name, text, key and, for
// each state the dump was taken in, whether it was enabled ("x") or not ("."), checked ("c").
class MainWindowMenuDumpTest : public MainWindowFixture {
protected:
    // Pairs an item's place with the live action or button. The object belongs to the window, and
    // a place ending in " -" is what marks a separator.
    struct Item {
        QString where;
        const QObject* object;
        bool separator() const { return where.endsWith(QStringLiteral(" -")); }
    };

    // Descends into submenus depth first. The action that opens a submenu gets no line of its own;
    // its text only extends the path, as in "File > Recent" for the items below it.
    static void addMenu(QList<Item>& items, const QString& where, const QMenu* menu)
    {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                items.append({where + QStringLiteral(" -"), action});
            else if (action->menu())
                addMenu(items, where + QStringLiteral(" > ") + action->text(), action->menu());
            else
                items.append({where, action});
        }
    }

    QList<Item> everyItem() const
    {
        QList<Item> items;
        for (QAction* title : main->window()->menuBar()->actions())
            addMenu(items, title->text(), title->menu());
        addMenu(items, QStringLiteral("rows"), main->libViewCtl()->menuForRightClick());
        const auto* toolbar = main->window()->findChild<QToolBar*>();
        for (QAction* action : toolbar->actions()) {
            // A toolbar action with a menu is listed itself and then followed by the menu's items,
            // unlike a submenu in addMenu.
            items.append({action->isSeparator() ? QStringLiteral("toolbar -") : QStringLiteral("toolbar"), action});
            if (action->menu())
                addMenu(items, QStringLiteral("toolbar > ") + action->objectName(), action->menu());
        }
        const auto* segments = main->window()->findChild<DQSegmentedControl*>(QStringLiteral("segAddRemove"));
        for (int segment = 0; segment < segments->segmentCount(); ++segment)
            items.append({QStringLiteral("segment %1").arg(segment), segments->segmentButton(segment)});
        for (const char* name : {"tabLibraryClicked:", "tabSearchClicked:", "previousDown:", "nextDown:",
                                 "restoreDown:", "clearTagsDown:", "saveCurrentFile:", "selectEncodingDown:"})
            items.append({QStringLiteral("button"), main->window()->findChild<QToolButton*>(QLatin1String(name))});
        return items;
    }

    // A separator gives only its place. Other items give five fields joined by " | ", where an
    // empty field still keeps its position; buttons leave the key empty.
    static QString describe(const Item& item)
    {
        if (item.separator())
            return item.where;
        QString text;
        QString key;
        if (const auto* action = qobject_cast<const QAction*>(item.object)) {
            text = action->text();
            key = action->shortcut().toString(QKeySequence::PortableText);
        } else if (const auto* button = qobject_cast<const QToolButton*>(item.object)) {
            text = button->text();
        }
        const QString tip = item.object->property("toolTip").toString();
        return QStringList{item.where, item.object->objectName(), text, key, tip}.join(QStringLiteral(" | "));
    }

    // Checked wins over enabled, so a checked item reads "c" even when it is disabled. Objects
    // without a checked property fall through to the enabled test.
    static QString stateOf(const Item& item)
    {
        if (item.separator())
            return {};
        if (item.object->property("checked").toBool())
            return QStringLiteral("c");
        return item.object->property("enabled").toBool() ? QStringLiteral("x") : QStringLiteral(".");
    }

    // Opens every menu as the user would, so each validates its items, then notes each item's state.
    void takeState(QList<Item>& items, QStringList& states) const
    {
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        for (QAction* title : main->window()->menuBar()->actions())
            emit title->menu()->aboutToShow();
        emit main->libViewCtl()->menuForRightClick()->aboutToShow();
        testsupport::spinFor(20);
        items = everyItem();
        // The first snapshot sets the length; later ones append to the same strings, so an item
        // enabled only once a row is selected ends as "..x".
        if (states.isEmpty())
            states.resize(items.size());
        // The letters are added by index, so a differing count would attach them to the wrong
        // items.
        ASSERT_EQ(states.size(), items.size()) << "the window's items changed with the library";
        for (qsizetype at = 0; at < items.size(); ++at)
            states[at] += stateOf(items.at(at));
    }

    // The dump in the three states: an empty library, a library without a selection, one with.
    QString dump()
    {
        QList<Item> items;
        QStringList states;
        takeState(items, states);
        load({QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("flac.flac")});
        selectRows({});
        takeState(items, states);
        selectRows({0});
        takeState(items, states);
        QStringList lines;
        // Text and tooltip come from the last snapshot, while the state string covers the three.
        // Separators have no state string, and their line ends after the place.
        for (qsizetype at = 0; at < items.size(); ++at)
            lines << describe(items.at(at))
                    + (states.at(at).isEmpty() ? QString() : QStringLiteral(" | ") + states.at(at));
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
};

TEST_F(MainWindowMenuDumpTest, EveryItemKeepsItsTextKeyAndStateInThreeStates)
{
    const QString actual = dump();
    QFile expected(QStringLiteral(ORRELBY_TEST_APP_DIR "/menu-dump.txt"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString wanted = QString::fromUtf8(expected.readAll());
    // Leaves the new dump in the working directory on a mismatch, so it can be compared with the
    // stored one.
    if (actual != wanted) {
        QFile written(QStringLiteral("menu-dump.actual.txt"));
        if (written.open(QIODevice::WriteOnly | QIODevice::Text))
            written.write(actual.toUtf8());
    }
    EXPECT_EQ(actual.toStdString(), wanted.toStdString());
}

} // namespace
