/*
 * Holds the tag-writing preferences in memory and writes changes through to the user defaults. The
 * constructor loads every field once, and the getters answer from the fields, so a later change
 * made directly in the store is not seen. The two update methods set the fields first, then the
 * store, then synchronize. Each field is protected on its own, so a thread reading several during
 * an update can get a mix of old and new values.
 */
#include "engine/ZORMp3TagSettings.h"

// These strings name values already saved, so changing one makes its stored preference
// unreachable.
const QString bStripAPEINMP3 = QStringLiteral("bStripAPEINMP3");
const QString bStripID3V1INMP3 = QStringLiteral("bStripID3V1INMP3");
const QString bStripID3V1InFlacFileKey = QStringLiteral("bStripID3V1InFlacFileKey");
const QString ArtWorkFmtOptionsKey = QStringLiteral("ArtWorkFmtOptionsKey");
const QString PreferedTagFmtInFlacFileKey = QStringLiteral("PreferedTagFmtInFlacFileKey");
const QString TrackDiscNumFormatTypeKey = QStringLiteral("TrackDiscNumFormatTypeKey");
const QString ID3V2SaveTagMajorVersionKey = QStringLiteral("ID3V2SaveTagMajorVersionKey");

namespace {

bool boolOr(const platform::UserDefaults& store, const QString& key, bool fallback)
{
    // Tells a missing key from a stored false, which matters for the MP3 ID3v1 option, whose
    // fallback is true.
    return store.objectForKey(key).isValid() ? store.boolForKey(key) : fallback;
}

} // namespace

ZORMp3TagSettings& ZORMp3TagSettings::sharedSettings()
{
    static ZORMp3TagSettings instance(platform::UserDefaults::standard());
    return instance;
}

ZORMp3TagSettings::ZORMp3TagSettings(platform::UserDefaults& store)
    : m_store(store)
    , m_stripAPETag(boolOr(store, bStripAPEINMP3, false))
    , m_stripID3V1Tag(boolOr(store, bStripID3V1INMP3, true))
    , m_stripID3V1InFlacFile(boolOr(store, bStripID3V1InFlacFileKey, false))
    , m_artworkFmtOption(static_cast<qint32>(store.integerForKey(ArtWorkFmtOptionsKey)))
    , m_preferedFlacTagFmt(store.integerForKey(PreferedTagFmtInFlacFileKey))
    , m_trackNumFmt(store.stringForKey(TrackDiscNumFormatTypeKey))
    , m_ID3VersionNum(store.integerForKey(ID3V2SaveTagMajorVersionKey))
{
    // This correction and the next change the field only; the store keeps what it had.
    if (m_trackNumFmt.isEmpty())
        m_trackNumFmt = QStringLiteral("0x");
    // Any value below 1 becomes version 4, while a stored 3 stays 3.
    if (m_ID3VersionNum < 1)
        m_ID3VersionNum = 4;
}

void ZORMp3TagSettings::updateSettings(bool stripAPE, bool stripID3V1, const QString& trackNumFmt, qint64 id3vNum,
                                       bool stripFlacID3V1, qint64 preferedFlacFmt)
{
    setStripAPETag(stripAPE);
    setStripID3V1Tag(stripID3V1);
    setTrackNumFmt(trackNumFmt);
    setID3VersionNum(id3vNum);
    setStripID3V1InFlacFile(stripFlacID3V1);
    setPreferedFlacTagFmt(preferedFlacFmt);
    m_store.setBool(bStripAPEINMP3, stripAPE);
    m_store.setBool(bStripID3V1INMP3, stripID3V1);
    m_store.setString(TrackDiscNumFormatTypeKey, trackNumFmt);
    m_store.setInteger(ID3V2SaveTagMajorVersionKey, id3vNum);
    m_store.setInteger(PreferedTagFmtInFlacFileKey, preferedFlacFmt);
    m_store.setBool(bStripID3V1InFlacFileKey, stripFlacID3V1);
    m_store.synchronize();
}

void ZORMp3TagSettings::updateArtworkFmtOption(qint32 option)
{
    setArtworkFmtOption(option);
    m_store.setInteger(ArtWorkFmtOptionsKey, option);
    m_store.synchronize();
}

QString ZORMp3TagSettings::getTrackNumFmt() const
{
    // One copy is taken under the lock, so both comparisons see the same code. Track 7 comes out
    // as 07 for "0x", 007 for "00x" and 7 for any other code.
    const QString code = trackNumFmt();
    if (code == QLatin1String("0x"))
        return QStringLiteral("%02d");
    if (code == QLatin1String("00x"))
        return QStringLiteral("%03d");
    return QStringLiteral("%d");
}

QString ZORMp3TagSettings::trackNumFmt() const
{
    // The string is copied while the lock is held; returning a reference would let it be read
    // during a change.
    std::lock_guard lock(m_trackNumFmtMutex);
    return m_trackNumFmt;
}

void ZORMp3TagSettings::setTrackNumFmt(const QString& value)
{
    std::lock_guard lock(m_trackNumFmtMutex);
    m_trackNumFmt = value;
}
