#include "Editor/DQItemsListCustomMgr.h"

#include "engine/ZORUtils.h"
#include "platform/core/DQLog.h"
#include "platform/core/Dispatch.h"

#include <QDebug>

const QString DQ_ITEMS_GENRE_KEY = QStringLiteral("DQ_ITEMS_GENRE_KEY");
const QString DQ_ITEMS_MOOD_KEY = QStringLiteral("DQ_ITEMS_MOOD_KEY");
const QString DQ_ITEMS_MEDIAKIND_KEY1 = QStringLiteral("DQ_ITEMS_MEDIAKIND_KEY1");

DQItemsListCustomMgr& DQItemsListCustomMgr::sharedMgr()
{
    static DQItemsListCustomMgr mgr(platform::UserDefaults::standard());
    return mgr;
}

QStringList DQItemsListCustomMgr::defaultGenres()
{
    return {"Blues", "Classic Rock", "Country", "Christmas", "Dance", "Disco", "Funk", "Grunge",
            "Hip-Hop", "Jazz", "Metal", "New Age", "Oldies", "Other", "Pop", "R&B",
            "Rap", "Reggae", "Rock", "Techno", "Industrial", "Alternative", "Ska", "Death Metal",
            "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk"};
}

QStringList DQItemsListCustomMgr::defaultMoods()
{
    return {"Angry", "Groovy", "Happy", "Party", "Quirky", "Rockin",
            "Sad", "Soothing", "Spooky", "Sunday Brunch", "Trippy", "Work"};
}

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
    return stored.isEmpty() ? fallback : stored;
}

void DQItemsListCustomMgr::archiveToLocal()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    qCDebug(DQLog).noquote() << "archiveToLocal : genres :" << m_aryGenres.join(QStringLiteral(", "));
    if (!m_aryGenres.isEmpty())
        m_store.setObject(DQ_ITEMS_GENRE_KEY, m_aryGenres);
    if (!m_aryMood.isEmpty())
        m_store.setObject(DQ_ITEMS_MOOD_KEY, m_aryMood);
    if (!m_aryMediaKind.isEmpty() && m_aryMediaKind != ZORUtils::getDefaultMediaTypes())
        m_store.setObject(DQ_ITEMS_MEDIAKIND_KEY1, m_aryMediaKind);
    m_store.synchronize();
}
