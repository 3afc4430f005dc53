#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>

class DQBaseTabItemViewCtl;
class QLabel;
class QTabWidget;
class QWidget;

namespace platform {
struct Notification;
}

// One tab of the tag panels: shows a red dot at the right end of its label while any field of
// its panels differs from what was read from disk.
class DQMyTabViewItem : public QObject {
    Q_OBJECT
public:
    // The tab of page in tabView; both must outlive the item.
    DQMyTabViewItem(QTabWidget* tabView, QWidget* page, QObject* parent = nullptr);

    // One-time set-up: the dot image and the two observers.
    void awakeFromNib();
    // A field's dirty state changed: recompute when its key belongs to this tab's group.
    void statusChanged(const platform::Notification& note);
    void forceUpdate(const platform::Notification& note);
    void updateGroupDirtyStatus();

    quint32 groupType() const { return m_groupType; }
    void setGroupType(quint32 value) { m_groupType = value; }
    const QList<DQBaseTabItemViewCtl*>& subViewCtls() const { return m_subViewCtls; }
    void setSubViewCtls(const QList<DQBaseTabItemViewCtl*>& value) { m_subViewCtls = value; }
    bool isDirty() const { return m_isDirty; }
    // Stores the state and shows or hides the dot.
    void setIsDirty(bool value);
    const QIcon& imgDirty() const { return m_imgDirty; }
    bool awaked() const { return m_awaked; }
    // The dot of the label; hidden while the tab is clean.
    QLabel* dirtyMark() const { return m_dirtyMark; }

private:
    QPointer<QTabWidget> m_tabView;
    QPointer<QWidget> m_page;
    QLabel* m_dirtyMark = nullptr;
    quint32 m_groupType = 0;
    QList<DQBaseTabItemViewCtl*> m_subViewCtls;
    bool m_isDirty = false;
    QIcon m_imgDirty;
    bool m_awaked = false;
};
