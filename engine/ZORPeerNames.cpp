/*
 * Merges fields that other taggers store under a second name into the object's own fields, and
 * splits them again for writing. readPeerNames() records in m_peerNames which name it took a value
 * from; isPeerName() and nativeWrites() depend on that record, so they treat a file's names
 * specially only after it has run. The repeat names are a separate list, kept per tag family and
 * key.
 */
#include "engine/ZORAudioFile.h"

#include <array>

namespace {

// Names other taggers give a field: the field itself under another name, or its total
// ("3" and "12" for track "3/12") in a field of its own.
struct PeerName {
    qint64 tagType;
    const char* key;
    const char* name;
    bool total;
};
constexpr std::array<PeerName, 5> PeerNames = {{
    {ZORTagTypeXiphComment, "track", "TRACKTOTAL", true},
    {ZORTagTypeXiphComment, "discNumber", "DISCTOTAL", true},
    {ZORTagTypeAPE, "track", "TRACKTOTAL", true},
    {ZORTagTypeAPE, "discNumber", "DISCTOTAL", true},
    {ZORTagTypeAPE, "albumArtist", "ALBUM ARTIST", false},
}};

} // namespace

void ZORAudioFile::readPeerNames(qint64 tagType, const std::function<QString(const QString&)>& nativeValue)
{
    for (const PeerName& peer : PeerNames) {
        const QString key = QLatin1String(peer.key);
        const QString name = QLatin1String(peer.name);
        const QString peerValue = nativeValue(name);
        if (peer.tagType != tagType || peerValue.isEmpty())
            continue;
        const QString own = m_dicReadInfo.value(key);
        // A total goes with a number that has none of its own; anything else stays a custom tag.
        if (peer.total ? own.isEmpty() || own.contains(u'/') : !own.isEmpty())
            continue;
        // Track "3" with a TRACKTOTAL of "12" becomes "3/12"; a track already reading "3/10" was
        // skipped above, as was an empty one.
        m_dicReadInfo.insert(key, peer.total ? QStringLiteral("%1/%2").arg(own, peerValue) : peerValue);
        setLegacyText(key, false);
        m_peerNames.insert(key, name);
    }
}

bool ZORAudioFile::isPeerName(const QString& name) const
{
    // The table's names are upper case, so raising the argument makes the match ignore case.
    return std::find(m_peerNames.cbegin(), m_peerNames.cend(), name.toUpper()) != m_peerNames.cend();
}

QList<std::pair<QString, QString>> ZORAudioFile::nativeWrites(const QString& key, const QString& name,
                                                              const QString& value) const
{
    const auto peer = m_peerNames.constFind(key);
    if (peer == m_peerNames.cend())
        return {{name, value}};
    // The family is not compared: rows that share key and name across families also share the
    // total flag, so either one serves. A new row must keep to that, and a recorded name must stay
    // in the table, since the result is dereferenced unchecked.
    const auto row = std::find_if(PeerNames.cbegin(), PeerNames.cend(),
                                  [&](const PeerName& p) { return key == QLatin1String(p.key) && *peer == QLatin1String(p.name); });
    if (!row->total)
        return {{*peer, value}};
    const qsizetype slash = value.indexOf(u'/');
    // "3/12" gives "3" and "12". Without a slash, left(-1) returns the whole value and the total
    // gets a null string.
    return {{name, value.left(slash)}, {*peer, slash < 0 ? QString() : value.mid(slash + 1)}};
}

void ZORAudioFile::addRepeatName(qint64 tagType, const QString& key, const QString& name)
{
    m_repeatNames.append({tagType, key, name});
}

QStringList ZORAudioFile::repeatNames(qint64 tagType, const QString& key) const
{
    QStringList names;
    for (const RepeatName& repeat : m_repeatNames) {
        if (repeat.tagType == tagType && repeat.key == key)
            names.append(repeat.name);
    }
    return names;
}
