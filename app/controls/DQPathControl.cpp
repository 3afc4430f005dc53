/*
 * Turns a local file URL into a row of buttons, one for each path component. setURL() rebuilds the
 * row from componentTitles(), and a button's index there is also its index in m_components and in
 * the layout. A press leads through popMenu() to menuForComponent(), which builds the menu afresh,
 * and a chosen entry ends in pathClicked().
 */
#include "app/controls/DQPathControl.h"

#include "platform/Workspace/Workspace.h"

#include <QAction>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

constexpr int kIconSize = 16;

// A path component that pops its menu on either button.
class ComponentButton : public QToolButton {
public:
    ComponentButton(const QString& title, std::function<void()> onClick, QWidget* parent)
        : QToolButton(parent)
        , m_onClick(std::move(onClick))
    {
        setText(title);
        setAutoRaise(true);
        setToolButtonStyle(Qt::ToolButtonTextOnly);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Acts on the press itself. The base handler is not called, so the button emits no clicked
        // signal.
        if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
            m_onClick();
        event->accept();
    }

private:
    std::function<void()> m_onClick;
};

QStringList pathParts(const QString& path)
{
    // cleanPath() resolves "." and "..", and skipping empty parts drops the one before the leading
    // slash: "/a//b/../c" gives "a" and "c".
    return QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace

DQPathControl::DQPathControl(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The stretch stays last and pushes the buttons to the left.
    m_layout->addStretch();
}

void DQPathControl::setURL(const QUrl& url)
{
    m_url = url;
    rebuild();
}

QStringList DQPathControl::componentTitles() const
{
    if (!m_url.isLocalFile())
        return {};
    return QStringList{QStringLiteral("/")} + pathParts(m_url.toLocalFile());
}

QList<DQPathMenuEntry> DQPathControl::menuEntriesForPath(const QString& path)
{
    QList<DQPathMenuEntry> entries{{QStringLiteral("/"), QStringLiteral("/")}};
    QString accumulated;
    for (const QString& part : pathParts(path)) {
        accumulated += QLatin1Char('/') + part;
        // Prepending puts the deepest path first: "/a/b" gives "/a/b", then "/a", then "/".
        entries.prepend(DQPathMenuEntry{part, accumulated});
    }
    return entries;
}

QMenu* DQPathControl::menuForComponent(qsizetype index)
{
    const QStringList titles = componentTitles();
    if (index < 0 || index >= titles.size())
        return nullptr;
    // Title 0 is the root and is left out here. For "/", "a", "b", index 1 yields "/a", and index
    // 0 yields no parts and so "/".
    QStringList parts = titles.mid(1, index);
    const QString path = QLatin1Char('/') + parts.join(QLatin1Char('/'));
    auto* menu = new QMenu(QStringLiteral("PathMenu"));
    const QFileIconProvider icons;
    for (const DQPathMenuEntry& entry : menuEntriesForPath(path)) {
        QIcon icon = icons.icon(QFileInfo(entry.path));
        QAction* action = menu->addAction(QIcon(icon.pixmap(kIconSize, kIconSize)), entry.title);
        // The entry is captured by value, since the loop's reference is gone by the time the
        // action fires.
        connect(action, &QAction::triggered, menu, [entry] { pathClicked(entry); });
    }
    return menu;
}

void DQPathControl::pathClicked(const DQPathMenuEntry& entry)
{
    platform::Workspace::revealInFileManager(entry.path);
}

void DQPathControl::rebuild()
{
    // Deleting a button also takes it out of the layout, which leaves only the stretch.
    qDeleteAll(m_components);
    m_components.clear();
    const QStringList titles = componentTitles();
    for (qsizetype i = 0; i < titles.size(); ++i) {
        // The button cannot capture its own pointer before it exists, so it is looked up by index
        // at the click.
        auto* component = new ComponentButton(titles.at(i), [this, i] { popMenu(i, m_components.at(i)); }, this);
        m_components.append(component);
        m_layout->insertWidget(int(i), component);
    }
}

void DQPathControl::popMenu(qsizetype index, QWidget* component)
{
    if (!m_shouldPopMenu)
        return;
    // exec() blocks until the menu closes, so the menu can be freed when this function returns.
    std::unique_ptr<QMenu> menu(menuForComponent(index));
    if (!menu || menu->actions().isEmpty())
        return;
    // Passing the first action places that entry, the clicked component itself, at the given
    // point, 17 pixels left of the button's corner and 2 below it.
    menu->exec(component->mapToGlobal(QPoint(-17, 2)), menu->actions().first());
}
