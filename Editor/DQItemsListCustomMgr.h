#pragma once

#include "platform/core/UserDefaults.h"

#include <QStringList>

// Settings keys of the three user-editable value lists.
extern const QString DQ_ITEMS_GENRE_KEY;
extern const QString DQ_ITEMS_MOOD_KEY;
extern const QString DQ_ITEMS_MEDIAKIND_KEY1;

// The genre, mood and media-kind suggestion lists of the combo boxes: the user's lists from
// the settings store, else the built-in defaults. Main thread only after creation.
class DQItemsListCustomMgr {
public:
    static DQItemsListCustomMgr& sharedMgr();

    // Lists over the given store, which must outlive the object.
    explicit DQItemsListCustomMgr(platform::UserDefaults& store);
    DQItemsListCustomMgr(const DQItemsListCustomMgr&) = delete;
    DQItemsListCustomMgr& operator=(const DQItemsListCustomMgr&) = delete;

    static QStringList defaultGenres();
    static QStringList defaultMoods();

    // Stores each non-empty list (the media kinds only when they differ from the defaults).
    void archiveToLocal();

    const QStringList& aryGenres() const { return m_aryGenres; }
    void setAryGenres(const QStringList& value) { m_aryGenres = value; }
    const QStringList& aryMood() const { return m_aryMood; }
    void setAryMood(const QStringList& value) { m_aryMood = value; }
    const QStringList& aryMediaKind() const { return m_aryMediaKind; }
    void setAryMediaKind(const QStringList& value) { m_aryMediaKind = value; }

private:
    QStringList storedListOr(const QString& key, const QStringList& fallback) const;

    platform::UserDefaults& m_store;
    QStringList m_aryGenres;
    QStringList m_aryMood;
    QStringList m_aryMediaKind;
};
