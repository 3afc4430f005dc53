#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

class QHBoxLayout;
class QMenu;

// One entry of a path component's menu: the component's name and the path it stands for.
struct DQPathMenuEntry {
    QString title;
    QString path;
    bool operator==(const DQPathMenuEntry&) const = default;
};

// The path bar of the single selected file: one button per path component. A left or right
// click on a component pops a menu of that component's path, deepest first; choosing an entry
// shows that file or folder in the file manager.
class DQPathControl : public QWidget {
    Q_OBJECT
public:
    explicit DQPathControl(QWidget* parent = nullptr);

    void setURL(const QUrl& url);
    QUrl URL() const { return m_url; }
    bool shouldPopMenu() const { return m_shouldPopMenu; }
    void setShouldPopMenu(bool value) { m_shouldPopMenu = value; }

    // The components of the path, root first: "/" then each name.
    QStringList componentTitles() const;
    // The menu entries of the component at that index: its own path first, up to "/".
    static QList<DQPathMenuEntry> menuEntriesForPath(const QString& path);
    // The menu for the component at that index, or null without one; the caller owns it.
    QMenu* menuForComponent(qsizetype index);
    // Shows the entry's file or folder in the file manager.
    static void pathClicked(const DQPathMenuEntry& entry);

private:
    void rebuild();
    void popMenu(qsizetype index, QWidget* component);

    QUrl m_url;
    bool m_shouldPopMenu = true;
    QHBoxLayout* m_layout;
    QList<QWidget*> m_components;
};
