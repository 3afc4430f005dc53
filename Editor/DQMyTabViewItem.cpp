/*
 * Keeps the red dot of one tab in step with its panels. Notifications lead to a recomputation that
 * asks the panels whether they are dirty, and the result is stored and drawn on the tab bar. The
 * group type and the panels have to be set before a notification can give a meaningful result.
 */
#include "Editor/DQMyTabViewItem.h"

#include "Editor/DQBaseTabItemViewCtl.h"
#include "Editor/DQEditorGroupHelper.h"
#include "Editor/DQEditorNotifications.h"
#include "platform/core/NotificationCenter.h"

#include <QLabel>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>

namespace {

QIcon redDot()
{
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 40, 40));
    painter.drawEllipse(QRectF(0.5, 0.5, 7, 7));
    return QIcon(pixmap);
}

} // namespace

DQMyTabViewItem::DQMyTabViewItem(QTabWidget* tabView, QWidget* page, QObject* parent)
    : QObject(parent)
    , m_tabView(tabView)
    , m_page(page)
{
    awakeFromNib();
}

void DQMyTabViewItem::awakeFromNib()
{
    // A second call must not register the observers again, or each notification would be handled
    // twice.
    if (m_awaked)
        return;
    m_imgDirty = redDot();
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(DQEditorViewItemRestoreStatusChangedNotification, nullptr,
                       [this](const platform::Notification& note) { statusChanged(note); }, this);
    center.addObserver(DQEditorForceUpdateTabViewItemNotification, nullptr,
                       [this](const platform::Notification& note) { forceUpdate(note); }, this);
    m_awaked = true;
}

void DQMyTabViewItem::statusChanged(const platform::Notification& note)
{
    const QVariant key = note.userInfo.value(QStringLiteral("tagKey"));
    // A notification without a usable field key is ignored; the forced update is the way to
    // recompute without one.
    if (key.typeId() != QMetaType::QString || key.toString().isEmpty())
        return;
    const std::optional<QStringList> keys = DQEditorGroupHelper::sharedHelper().getContentTagKeys(m_groupType);
    if (keys && keys->contains(key.toString()))
        updateGroupDirtyStatus();
}

void DQMyTabViewItem::forceUpdate(const platform::Notification&)
{
    updateGroupDirtyStatus();
}

void DQMyTabViewItem::updateGroupDirtyStatus()
{
    // Stops at the first dirty panel; a tab without panels counts as clean.
    setIsDirty(std::any_of(m_subViewCtls.begin(), m_subViewCtls.end(),
                           [](DQBaseTabItemViewCtl* panel) { return panel->groupIsDirty(); }));
}

void DQMyTabViewItem::setIsDirty(bool value)
{
    // Stored before the checks below, so isDirty() is right even when there is no tab to draw on.
    m_isDirty = value;
    if (!m_tabView || !m_page)
        return;
    // Looked up on each call because the page's index changes when tabs are moved, added or
    // removed.
    const int index = m_tabView->indexOf(m_page);
    if (index < 0)
        return;
    // The label is made once, even for a clean tab, and then only shown or hidden; the tab bar
    // becomes its parent.
    if (!m_dirtyMark) {
        m_dirtyMark = new QLabel;
        m_dirtyMark->setPixmap(m_imgDirty.pixmap(8, 8));
        m_tabView->tabBar()->setTabButton(index, QTabBar::RightSide, m_dirtyMark);
    }
    m_dirtyMark->setVisible(value);
}
