/*
 * Holds three suggestion lists in memory, each read from the settings once, at construction, with
 * a built-in list as fallback. The setters change only the copy in memory, so archiveToLocal has
 * to run for an edit to last.
 */
#include "Editor/DQItemsListCustomMgr.h"

#include "engine/ZORUtils.h"
#include "platform/core/DQLog.h"
#include "platform/core/Dispatch.h"

#include <QDebug>

using namespace Qt::Literals::StringLiterals;

const QString DQ_ITEMS_GENRE_KEY = QStringLiteral("DQ_ITEMS_GENRE_KEY");
const QString DQ_ITEMS_MOOD_KEY = QStringLiteral("DQ_ITEMS_MOOD_KEY");
const QString DQ_ITEMS_MEDIAKIND_KEY1 = QStringLiteral("DQ_ITEMS_MEDIAKIND_KEY1");

DQItemsListCustomMgr& DQItemsListCustomMgr::sharedMgr()
{
    // Created on the first call, so the settings are read then and not at program start.
    static DQItemsListCustomMgr mgr(platform::UserDefaults::standard());
    return mgr;
}

QStringList DQItemsListCustomMgr::defaultGenres()
{
    return {u"Blues"_s,    u"Classic Rock"_s, u"Country"_s,     u"Christmas"_s,   u"Dance"_s,    u"Disco"_s,
            u"Funk"_s,     u"Grunge"_s,       u"Hip-Hop"_s,     u"Jazz"_s,        u"Metal"_s,    u"New Age"_s,
            u"Oldies"_s,   u"Other"_s,        u"Pop"_s,         u"R&B"_s,         u"Rap"_s,      u"Reggae"_s,
            u"Rock"_s,     u"Techno"_s,       u"Industrial"_s,  u"Alternative"_s, u"Ska"_s,      u"Death Metal"_s,
            u"Pranks"_s,   u"Soundtrack"_s,   u"Euro-Techno"_s, u"Ambient"_s,     u"Trip-Hop"_s, u"Vocal"_s,
            u"Jazz+Funk"_s};
}

QStringList DQItemsListCustomMgr::defaultMoods()
{
    return {u"Angry"_s, u"Groovy"_s,   u"Happy"_s,  u"Party"_s,         u"Quirky"_s, u"Rockin"_s,
            u"Sad"_s,   u"Soothing"_s, u"Spooky"_s, u"Sunday Brunch"_s, u"Trippy"_s, u"Work"_s};
}

// storedListOr reads m_store while the lists are being initialized, so m_store must stay declared
// before them in the class.
DQItemsListCustomMgr::DQItemsListCustomMgr(platform::UserDefaults& store)
    : m_store(store)
    , m_aryGenres(storedListOr(DQ_ITEMS_GENRE_KEY, defaultGenres()))
    , m_aryMood(storedListOr(DQ_ITEMS_MOOD_KEY, defaultMoods()))
    , m_aryMediaKind(storedListOr(DQ_ITEMS_MEDIAKIND_KEY1, ZORUtils::getDefaultMediaTypes()))
{
}

QStringList DQItemsListCustomMgr::storedListOr(const QString& key, const QStringList& fallback) const
{
    const QStringList stored = m_store.stringArrayForKey(key);
    // A stored empty list counts the same as none, so a combo box does not end up without
    // suggestions.
    return stored.isEmpty() ? fallback : stored;
}

void DQItemsListCustomMgr::archiveToLocal()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    qCDebug(DQLog).noquote() << "archiveToLocal : genres :" << m_aryGenres.join(QStringLiteral(", "));
    // An emptied list is not written, so what the settings held before stays there.
    if (!m_aryGenres.isEmpty())
        m_store.setObject(DQ_ITEMS_GENRE_KEY, m_aryGenres);
    if (!m_aryMood.isEmpty())
        m_store.setObject(DQ_ITEMS_MOOD_KEY, m_aryMood);
    // A list equal to the defaults is not written, so a user who has never changed the kinds gets
    // whatever getDefaultMediaTypes returns at the next start.
    if (!m_aryMediaKind.isEmpty() && m_aryMediaKind != ZORUtils::getDefaultMediaTypes())
        m_store.setObject(DQ_ITEMS_MEDIAKIND_KEY1, m_aryMediaKind);
    m_store.synchronize();
}
