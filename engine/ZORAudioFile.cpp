/*
 * Holds the tag values of one audio file in memory, tells whether they differ from what was read,
 * and drives reading and checked saving. A read fills the working maps and pictures, then
 * dumpMediaAttribInfo() closes it by taking snapshots of them. Edits go into the working side and
 * raise a revision, and the dirty flag comes from comparing both sides. Saves write through
 * ZORSafeSave with a read-back check, after which saveComplete() makes the working values the new
 * snapshots. Changes of the dirty flag gather in a queue shared by all threads, which the main
 * thread posts as one notification.
 */
#include "engine/ZORAudioFile.h"

#include "engine/DQString.h"
#include "engine/ZORAudioFileMgr.h"
#include "engine/ZOREngineNotifications.h"
#include "engine/ZORFileReadStream.h"
#include "engine/ZORPictureSource.h"
#include "engine/ZORTagLibBridge.h"
#include "engine/save/ZORKeptFrames.h"
#include "engine/save/ZORRecordingStream.h"
#include "engine/save/ZORSafeSave.h"
#include "engine/save/ZORTagCorrection.h"

#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"

#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>

#include <taglib/audioproperties.h>
#include <taglib/tfile.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <typeinfo>
#include <utility>

const QString ZORAudioFileErrorDomain = QStringLiteral("ZORAudioFile");

namespace {

// Line ends and the Unicode space separators.
bool isLineEnd(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isBlank(char32_t c)
{
    return c == 0x09 || QChar::category(c) == QChar::Separator_Space;
}

bool isWhiteSpaceOrNewline(char32_t c)
{
    return isBlank(c) || isLineEnd(c);
}

QString trimWhiteSpace(const QString& value)
{
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && isWhiteSpaceOrNewline(value.at(begin).unicode()))
        ++begin;
    while (end > begin && isWhiteSpaceOrNewline(value.at(end - 1).unicode()))
        --end;
    return value.mid(begin, end - begin);
}

// A word runs between blanks and line ends: its first character is raised to title case and
// the rest lowered.
QString capitalizeWords(const QString& value)
{
    QString out;
    out.reserve(value.size());
    qsizetype i = 0;
    while (i < value.size()) {
        qsizetype wordEnd = i;
        while (wordEnd < value.size() && !isBlank(value.at(wordEnd).unicode()) && !isLineEnd(value.at(wordEnd).unicode()))
            ++wordEnd;
        // Blanks are copied one at a time, so runs of them survive: “hELLO  wORLD” gives “Hello
        // World”. Hyphens and apostrophes end no word, so “DON'T” gives “Don't”.
        if (wordEnd == i) {
            out.append(value.at(i));
            ++i;
            continue;
        }
        const QStringView word = QStringView(value).mid(i, wordEnd - i);
        const char32_t first = word.at(0).isHighSurrogate() && word.size() > 1 && word.at(1).isLowSurrogate()
            ? QChar::surrogateToUcs4(word.at(0), word.at(1))
            : word.at(0).unicode();
        const qsizetype firstLength = QChar::requiresSurrogates(first) ? 2 : 1;
        const char32_t title = QChar::toTitleCase(first);
        out.append(QString::fromUcs4(&title, 1));
        out.append(word.mid(firstLength).toString().toLower());
        i = wordEnd;
    }
    return out;
}

bool differs(const std::optional<ZORAudioFile::TagDic>& snapshot, const ZORAudioFile::TagDic& working)
{
    return !snapshot || *snapshot != working;
}

// One read of each file for the pictures of a list.
bool loadItems(const ZORAudioFile::AlbumImgList& imgs, bool keep, DQError* error)
{
    // Items of the same source share one read, so a file with five pictures is read once and not
    // five times. When something fails, the items done so far keep what they got.
    std::map<std::shared_ptr<ZORPictureSource>, std::optional<QList<QByteArray>>> reads;
    for (const ZORAudioAlbumImgItemPtr& item : imgs) {
        const std::shared_ptr<ZORPictureSource> source = item->source();
        if (!source || item->isImageDataInMemory()) {
            if (keep && !item->keepImageData(error))
                return false;
            continue;
        }
        auto read = reads.find(source);
        if (read == reads.end())
            read = reads.emplace(source, source->readPictures(error)).first;
        if (!read->second || !item->takeImageData(*read->second, keep, error))
            return false;
    }
    return true;
}


// Stores value under key, or takes the entry out for none; whether the map changed.
bool store(ZORAudioFile::TagDic& map, const QString& key, const std::optional<QString>& value)
{
    if (!value)
        return map.remove(key) > 0;
    const auto it = map.constFind(key);
    // An equal value is no change, so setValues() raises neither the revision nor the dirty flag
    // for it.
    if (it != map.constEnd() && it.value() == *value)
        return false;
    map.insert(key, *value);
    return true;
}

// Whether a working entry but the artwork's differs from its as-read one, an absent as-read
// entry counting as "". Both maps are in key order, so one walk over both does it.
bool mainFieldDiffers(const std::optional<ZORAudioFile::TagDic>& snapshot, const ZORAudioFile::TagDic& working)
{
    static const ZORAudioFile::TagDic none;
    static const ZORTagText empty;
    const ZORAudioFile::TagDic& read = snapshot ? *snapshot : none;
    // A snapshot taken by plain assignment shares its data with the working map until one of them
    // is written, so an untouched file is answered without a walk.
    if (read.isSharedWith(working))
        return false;
    auto original = read.cbegin();
    for (auto it = working.cbegin(); it != working.cend(); ++it) {
        // Example: read {album, title} against working {album, genre, title}. At genre the as-read
        // side has moved past album and stands at title, so genre is compared with ""; at title
        // both meet again.
        while (original != read.cend() && original.key() < it.key())
            ++original;
        const bool hasOriginal = original != read.cend() && original.key() == it.key();
        if (it.value() != (hasOriginal ? original.value() : empty) && it.key() != ZORAlbumImgKey)
            return true;
    }
    return false;
}

// An absent entry counts as "" on both sides: a writer has nothing to do for it.
bool differsAt(const std::optional<ZORAudioFile::TagDic>& snapshot, const ZORAudioFile::TagDic& working,
               const QString& key)
{
    if (!snapshot)
        return true;
    // Asked for every key on each save: compared where they stand, without copies.
    static const ZORTagText none;
    const auto before = snapshot->constFind(key);
    const auto now = working.constFind(key);
    return (before == snapshot->cend() ? none : *before) != (now == working.cend() ? none : *now);
}

} // namespace

ZORAudioFile::ZORAudioFile()
    : m_dateFmt(QStringLiteral("yyyy-MM-dd"))
{
}

ZORAudioFile::~ZORAudioFile() = default;

ZORAudioFilePtr ZORAudioFile::clone() const
{
    return cloneInto(std::make_shared<ZORAudioFile>());
}

// Brings over the main values and the file's settings, but not the custom tags, the snapshots or
// the artwork-changed mark. The picture items are shared with the copy, not duplicated, so a cover
// type changed through one file shows in the other.
ZORAudioFilePtr ZORAudioFile::cloneInto(ZORAudioFilePtr copy) const
{
    copy->m_dicReadInfo = m_dicReadInfo;
    copy->setRealIsDirty(isDirty());
    copy->m_filePath = m_filePath;
    copy->m_fileName = m_fileName;
    copy->m_eumFileType = m_eumFileType;
    copy->m_renameTokenStr = m_renameTokenStr;
    copy->m_dateFmt = m_dateFmt;
    copy->m_fileKind = m_fileKind;
    copy->m_encodingChanged = m_encodingChanged;
    copy->m_bTrackNumAuto = m_bTrackNumAuto;
    copy->m_bitrate = m_bitrate;
    copy->m_channels = m_channels;
    copy->m_sampleRate = m_sampleRate;
    copy->m_audioSignature = m_audioSignature;
    copy->m_audioStamp = m_audioStamp;
    copy->m_duration = m_duration;
    copy->m_strTagVersion = m_strTagVersion;
    copy->m_strMineType = m_strMineType;
    copy->m_albumImgs = m_albumImgs;
    copy->m_pictureSource = m_pictureSource;
    copy->m_damage = m_damage;
    copy->m_legacyText = m_legacyText;
    copy->m_legacyEncoding = m_legacyEncoding;
    return copy;
}

namespace {

// The text under key, "" for an absent entry; read in place, without a copy of the held value.
QString textAt(const ZORAudioFile::TagDic& map, const QString& key)
{
    const auto it = map.constFind(key);
    return it == map.constEnd() ? QString() : it->toString();
}

} // namespace

QString ZORAudioFile::getter(const QString& key) const { return textAt(m_dicReadInfo, key); }

QString ZORAudioFile::originalGetter(const QString& key) const
{
    return m_dicOriginalReadInfo ? textAt(*m_dicOriginalReadInfo, key) : QString();
}

bool ZORAudioFile::setter(const QString& key, const std::optional<QString>& value)
{
    if (key == ZORAlbumImgKey)
        return false;
    return setValues(ZORValueChanges().set(key, value));
}

void ZORAudioFile::setBeforeChange(BeforeChange settle) { s_beforeChange.store(settle, std::memory_order_relaxed); }

// Applies the whole batch as one change: the revision goes up once however many values differ, and
// not at all when none does. With another Dirty value than Refresh the caller has to call
// refreshIsDirty() itself for the flag to follow.
bool ZORAudioFile::setValues(const ZORValueChanges& changes, Dirty dirty)
{
    // Called before a map is touched, and even when the batch then turns out to change nothing.
    if (const BeforeChange settle = s_beforeChange.load(std::memory_order_relaxed))
        settle();
    bool changed = false;
    for (const ZORValueChanges::Change& change : changes.changes()) {
        if (!change.key.isEmpty())
            changed |= store(valueMap(change.map), change.key, change.value);
    }
    changed |= applyArtworkChange(changes);
    if (!changed)
        return false;
    ++m_valuesRevision;
    if (dirty == Dirty::Refresh)
        refreshIsDirty();
    return true;
}

ZORAudioFile::TagDic& ZORAudioFile::valueMap(ZORValueChanges::Map map)
{
    switch (map) {
    case ZORValueChanges::Map::CustomTags:
        return m_dicCustomTags;
    case ZORValueChanges::Map::URLCustomTags:
        return m_dicURLCustomTags;
    case ZORValueChanges::Map::ReadInfo:
        break;
    }
    return m_dicReadInfo;
}

bool ZORAudioFile::applyArtworkChange(const ZORValueChanges& changes)
{
    switch (changes.artwork()) {
    case ZORValueChanges::Artwork::Set:
        m_albumImgs = changes.artworkList();
        // 1 marks the artwork as changed and makes calculateRealIsDirty() answer at once; the
        // lists are not compared, so setting the same pictures again counts too.
        m_dirtyReason = 1;
        return true;
    case ZORValueChanges::Artwork::Restored:
        m_albumImgs = m_originalAlbumImgs;
        m_dirtyReason = 0;
        return true;
    case ZORValueChanges::Artwork::Unchanged:
        break;
    }
    return false;
}

std::optional<QString> ZORAudioFile::namedValue(const QString& key) const
{
    const auto it = m_dicReadInfo.constFind(key);
    if (it == m_dicReadInfo.constEnd())
        return std::nullopt;
    return it->toString();
}

// An absent value is stored as "", so the entry exists afterwards. The dirty flag is left alone;
// it needs a refreshIsDirty() later to take the change in.
void ZORAudioFile::setNamedValue(const QString& key, const std::optional<QString>& value)
{
    ++m_valuesRevision;
    m_dicReadInfo.insert(key, value.value_or(QString()));
}

bool ZORAudioFile::isEqual(const ZORAudioFile* other) const
{
    if (other == this)
        return true;
    if (!other || m_filePath.isEmpty())
        return false;
    return m_filePath == other->m_filePath;
}

size_t ZORAudioFile::hash() const
{
    // A file without a path equals only itself, so its address serves as hash; one with a path
    // hashes by what isEqual() compares. Setting the path changes the hash, so it must not happen
    // while the file is a key in a hashed container.
    return m_filePath.isEmpty() ? qHash(static_cast<const void*>(this)) : qHash(m_filePath);
}

void ZORAudioFile::setFilePath(const QString& value)
{
    ++m_valuesRevision;
    m_filePath = value;
    // Works on a view, so the stored path keeps its trailing slashes: “/music/live//” is named
    // “live”, “song.mp3” is its own name, and “/” stays “/”.
    QStringView path(m_filePath);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    m_fileName = (slash < 0 || path.size() == 1 ? path : path.mid(slash + 1)).toString();
}

// The custom maps are compared whole, so there an added empty entry is a difference; in the main
// map an absent entry and an empty one are alike. Missing custom snapshots make the file dirty.
bool ZORAudioFile::calculateRealIsDirty() const
{
    if (m_dirtyReason == 1)
        return true;
    if (differs(m_dicOriginalCustomTags, m_dicCustomTags) || differs(m_dicOriginalURLCustomTags, m_dicURLCustomTags))
        return true;
    return mainFieldDiffers(m_dicOriginalReadInfo, m_dicReadInfo);
}

void ZORAudioFile::refreshIsDirty()
{
    setRealIsDirty(calculateRealIsDirty());
}

void ZORAudioFile::setRealIsDirty(bool dirty)
{
    // The exchange gives back the former state in the same step, so a notification goes out just
    // when the flag flips.
    if (m_realIsDirty.exchange(dirty) != dirty)
        postAudioStatusChangeNotification();
}

namespace {

thread_local ZORAudioFile::StatusBatch* t_statusBatch = nullptr;

// The files whose status changed and whose notifications have not been posted yet, in order.
struct PendingStatus {
    std::mutex mutex;
    QList<ZORAudioFilePtr> files;
};

PendingStatus& pendingStatus()
{
    static PendingStatus pending;
    return pending;
}

// Queues the notifications of the files; the first of a burst asks the main thread to post
// them, so a burst reaches it in one turn of its event loop.
void queueStatusNotifications(const QList<ZORAudioFilePtr>& files)
{
    PendingStatus& pending = pendingStatus();
    bool first = false;
    {
        std::lock_guard lock(pending.mutex);
        // Asked before the append: an empty list means no post is under way. Of 500 files changed
        // in a burst the first schedules the post and the other 499 just join the list.
        first = pending.files.isEmpty();
        pending.files.append(files);
    }
    if (first)
        platform::Dispatch::mainAsync([] { ZORAudioFile::postPendingStatusNotifications(); });
}

} // namespace

// A file no shared pointer owns, one on the stack for instance, has nobody to keep it alive until
// the post and so reports nothing.
void ZORAudioFile::postAudioStatusChangeNotification()
{
    ZORAudioFilePtr self = weak_from_this().lock();
    if (!self)
        return;
    if (t_statusBatch) {
        t_statusBatch->m_files.append(std::move(self));
        return;
    }
    queueStatusNotifications({self});
}

void ZORAudioFile::postPendingStatusNotifications()
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    QList<ZORAudioFilePtr> files;
    {
        // The list is taken out under the lock and posted after it is released, so an observer
        // that changes a file's status can queue it again without a deadlock.
        PendingStatus& pending = pendingStatus();
        std::lock_guard lock(pending.mutex);
        files.swap(pending.files);
    }
    if (files.isEmpty())
        return;
    // One notification for the burst: its observers take the files in one pass.
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    center.postPayload(DQAudioItemStatusChangeNotification, std::move(files));
}

// Batches nest: the enclosing one is remembered and put back at the end. Since the pointer is per
// thread, a batch has to end on the thread that began it, inner before outer.
ZORAudioFile::StatusBatch::StatusBatch()
    : m_outer(std::exchange(t_statusBatch, this))
{
}

ZORAudioFile::StatusBatch::~StatusBatch()
{
    flush();
    t_statusBatch = m_outer;
}

void ZORAudioFile::StatusBatch::flush()
{
    if (!m_files.isEmpty())
        queueStatusNotifications(std::exchange(m_files, {}));
}

void ZORAudioFile::StatusBatch::takeFrom(StatusBatch& other)
{
    m_files.append(std::exchange(other.m_files, {}));
}

void ZORAudioFile::resetOriginalInfos()
{
    ++m_originalsRevision;
    // Equal revisions record that the snapshots match the working values; the next edit raises
    // m_valuesRevision and parts them.
    m_originalsTakenAt = m_valuesRevision;
    m_dicOriginalReadInfo = m_dicReadInfo;
    m_originalAlbumImgs = m_albumImgs;
    m_dicOriginalCustomTags = m_dicCustomTags;
    m_dicOriginalURLCustomTags = m_dicURLCustomTags;
}

void ZORAudioFile::resetDirtyStatus()
{
    // Cleared first, because a mark left at 1 would make the refresh answer dirty without looking
    // at the maps.
    m_dirtyReason = 0;
    m_encodingChanged = false;
    refreshIsDirty();
}

// The restamp request is used up here even when the artwork changed. The snapshots must be renewed
// before the status, or the refresh would compare with the values from before the save and leave
// the file dirty.
void ZORAudioFile::saveComplete()
{
    // Untouched pictures stay where they were; rewritten ones hold their bytes.
    if (std::exchange(m_restampAfterSave, false) && m_dirtyReason != 1)
        m_pictureSource->restamp();
    resetOriginalInfos();
    resetDirtyStatus();
}

void ZORAudioFile::restoreFromLocal()
{
    m_dicReadInfo.clear();
    m_dicCustomTags.clear();
    m_dicURLCustomTags.clear();
    m_albumImgs.clear();
    m_legacyText.clear();
    m_legacyEncoding.reset();
    m_peerNames.clear();
    m_repeatNames.clear();
    // A read that finds nothing it can take as read (an MP4 file gone) leaves no snapshots.
    forgetOriginalReadInfo();
    m_dicOriginalReadInfo.reset();
    m_dicOriginalCustomTags.reset();
    m_dicOriginalURLCustomTags.reset();
    m_originalAlbumImgs.clear();
    // dumpAudioPropeties() returns early for a file without audio properties, so figures not
    // cleared here would outlive the read.
    m_duration = 0;
    // What only a family or the audio the file may no longer hold sets.
    m_bitrate = 0;
    m_channels = 0;
    m_sampleRate = 0;
    m_ratingCounter = 0;
    m_strTagVersion.clear();
    m_strMineType.clear();
    m_audioSignature.reset();
    m_audioStamp.reset();
    // The families and the ID3v2 version are what the file holds now, not what it held before
    // (a save may have stripped a family).
    m_tagType = 0;
    m_id3v2MajorVersion = 0;
    m_id3v2RevisionVersion = 0;
    m_id3v2KeepsItsVersion = false;
    dumpMediaAttribInfo(nullptr);
    resetDirtyStatus();
}

// Takes over what a second object of the same file has read, so the reading can be done away from
// this one. Another class or path is refused with nothing changed. The swaps leave the former
// values in fresh, and unsaved edits here are gone.
bool ZORAudioFile::adoptRead(ZORAudioFile& fresh)
{
    if (&fresh == this || typeid(fresh) != typeid(*this) || fresh.m_filePath != m_filePath)
        return false;
    // Asked before the swaps, while fresh's revisions still belong to its values.
    const bool originalsAreWorking = fresh.originalsAreWorking();
    // Every member a read sets; the path, kind and settings of the file stay.
    std::swap(m_dicReadInfo, fresh.m_dicReadInfo);
    std::swap(m_dicCustomTags, fresh.m_dicCustomTags);
    std::swap(m_dicURLCustomTags, fresh.m_dicURLCustomTags);
    std::swap(m_peerNames, fresh.m_peerNames);
    std::swap(m_repeatNames, fresh.m_repeatNames);
    std::swap(m_legacyText, fresh.m_legacyText);
    std::swap(m_legacyEncoding, fresh.m_legacyEncoding);
    std::swap(m_dicOriginalReadInfo, fresh.m_dicOriginalReadInfo);
    std::swap(m_dicOriginalCustomTags, fresh.m_dicOriginalCustomTags);
    std::swap(m_dicOriginalURLCustomTags, fresh.m_dicOriginalURLCustomTags);
    std::swap(m_albumImgs, fresh.m_albumImgs);
    std::swap(m_originalAlbumImgs, fresh.m_originalAlbumImgs);
    std::swap(m_pictureSource, fresh.m_pictureSource);
    std::swap(m_damage, fresh.m_damage);
    std::swap(m_audioSignature, fresh.m_audioSignature);
    std::swap(m_audioStamp, fresh.m_audioStamp);
    std::swap(m_strTagVersion, fresh.m_strTagVersion);
    std::swap(m_strMineType, fresh.m_strMineType);
    m_tagType = fresh.m_tagType;
    m_id3v2MajorVersion = fresh.m_id3v2MajorVersion;
    m_id3v2RevisionVersion = fresh.m_id3v2RevisionVersion;
    m_id3v2KeepsItsVersion = fresh.m_id3v2KeepsItsVersion;
    m_ratingCounter = fresh.m_ratingCounter;
    m_eumFileSubType = fresh.m_eumFileSubType;
    m_duration = fresh.m_duration;
    m_bitrate = fresh.m_bitrate;
    m_channels = fresh.m_channels;
    m_sampleRate = fresh.m_sampleRate;
    m_picturesRead = 0;
    ++m_valuesRevision;
    forgetOriginalReadInfo();
    // The revisions count per object: with this file at 41 the bump gives 42, and 42 is recorded
    // as the snapshots' revision, whatever number fresh had.
    if (originalsAreWorking)
        m_originalsTakenAt = m_valuesRevision;
    resetDirtyStatus();
    return true;
}

void ZORAudioFile::clearAllTags()
{
    ++m_valuesRevision;
    // The entries are emptied, not removed: mainFieldDiffers() walks the working entries, and a
    // removed one would not show up as a change.
    for (TagDic* dic : {&m_dicReadInfo, &m_dicCustomTags, &m_dicURLCustomTags}) {
        for (ZORTagText& value : *dic)
            value = ZORTagText();
    }
    if (!m_albumImgs.isEmpty()) {
        m_albumImgs.clear();
        m_dirtyReason = 1;
    }
    refreshIsDirty();
}

// Closes a read and has to come after the values and pictures are in place, since it takes the
// snapshots. What the read gathered on the side, damage and picture source, is moved into the
// lasting members and left empty, so the next read starts fresh.
void ZORAudioFile::dumpMediaAttribInfo(DQError* error)
{
    m_damage = std::exchange(m_damageOfRead, std::nullopt);
    if (m_damage)
        reportDamaged(m_filePath, *m_damage, error);
    ++m_valuesRevision;
    m_pictureSource = std::move(m_pictureSourceOfRead);
    m_picturesRead = 0;
    resetOriginalInfos();
}

// The first picture of a read sets up the source that its later pictures share. Bytes are kept
// right away in two cases: when this object is itself the reader for a source, and when the file
// gives no stamp to check it against later.
ZORAudioAlbumImgItemPtr ZORAudioFile::pictureItem(const TagLib::ByteVector& data, qint64 coverType, quint64 fileType)
{
    if (!m_readsPictureBytes && !m_pictureSourceOfRead) {
        // A tag read from no file keeps its bytes: there is nothing to read them from again.
        if (const std::optional<ZORPictureSource::Stamp> stamp = ZORPictureSource::stampOfFile(m_filePath)) {
            // The reader is a separate object, so a later read of the bytes does not disturb the
            // values here. The clone brings values and pictures with it, and they are dropped to
            // keep the reader light.
            ZORAudioFilePtr reader = clone();
            reader->forgetReadValues();
            m_pictureSourceOfRead = std::make_shared<ZORPictureSource>(reader, stamp);
        }
    }
    if (!m_pictureSourceOfRead) {
        const QByteArray bytes = ZORTagLibBridge::toByteArray(data);
        if (m_readsPictureBytes)
            m_pictureBytesRead.append(bytes);
        return ZORAudioAlbumImgItem::itemWithImgData(bytes, coverType, fileType);
    }
    // The counter is the picture's place in reading order, and of the data just the size is kept.
    // Reading the bytes later relies on the pictures coming in that same order.
    return ZORAudioAlbumImgItem::itemInFile(m_pictureSourceOfRead, m_picturesRead++, data.size(), coverType, fileType);
}

QList<QByteArray> ZORAudioFile::readPictureBytes()
{
    // The flag makes pictureItem() collect the bytes while the ordinary read runs. The bytes are
    // moved out before forgetReadValues(), which clears that list.
    m_readsPictureBytes = true;
    dumpMediaAttribInfo(nullptr);
    QList<QByteArray> pictures = std::move(m_pictureBytesRead);
    forgetReadValues();
    m_readsPictureBytes = false;
    return pictures;
}

void ZORAudioFile::forgetReadValues()
{
    m_dicReadInfo.clear();
    m_dicCustomTags.clear();
    m_dicURLCustomTags.clear();
    ++m_valuesRevision;
    forgetOriginalReadInfo();
    m_dicOriginalReadInfo.reset();
    m_dicOriginalCustomTags.reset();
    m_dicOriginalURLCustomTags.reset();
    m_albumImgs.clear();
    m_originalAlbumImgs.clear();
    m_pictureBytesRead.clear();
    m_pictureSource.reset();
    m_peerNames.clear();
    m_repeatNames.clear();
    m_tagType = 0;
}

bool ZORAudioFile::loadAlbumImgData(DQError* error) const
{
    return loadItems(m_albumImgs, false, error);
}

bool ZORAudioFile::keepAlbumImgData(DQError* error)
{
    return loadItems(m_albumImgs, true, error);
}

void ZORAudioFile::dropAlbumImgData()
{
    for (const AlbumImgList* imgs : {&m_albumImgs, &m_originalAlbumImgs}) {
        for (const ZORAudioAlbumImgItemPtr& item : *imgs)
            item->dropImageData();
    }
}

void ZORAudioFile::dumpAudioPropeties(TagLib::File* file)
{
    const TagLib::AudioProperties* properties = file ? file->audioProperties() : nullptr;
    if (!properties)
        return;
    m_duration = properties->lengthInSeconds();
    m_bitrate = properties->bitrate();
    m_channels = properties->channels();
    m_sampleRate = properties->sampleRate();
    m_audioSignature = ZORSafeSave::signatureOf(file);
    // Where TagLib took another stream's figures for the audio's.
    if (m_audioSignature) {
        m_channels = m_audioSignature->channels;
        m_sampleRate = m_audioSignature->sampleRate;
        m_bitrate = m_audioSignature->bitrate > 0 ? m_audioSignature->bitrate : m_bitrate;
    }
    // A state looked at before the read is as good: a file unchanged since then is unchanged
    // since the read.
    const std::optional<ZORPictureSource::Stamp> before = std::exchange(m_stampBeforeRead, std::nullopt);
    // The stamp vouches for the signature, so without a signature none is kept. A stamp from
    // before the read is preferred to a new one, and the exchange makes it good for one read.
    m_audioStamp = !m_audioSignature ? std::nullopt : before ? before : ZORPictureSource::stampOfFile(m_filePath);
}

// The common start of a save. False with error untouched means there is nothing to write; with
// error filled, a picture could not be loaded.
bool ZORAudioFile::saveNew(const QString& path, DQError* error)
{
    m_savedWithoutWriting = false;
    m_keptUndecodedText = false;
    if (!isDirty() && !m_encodingChanged)
        return false;
    // Pictures left alone by a save in place can still be read from the file afterwards, but its
    // stamp will have changed. That holds only if the file is now still the one the source was
    // made from.
    m_restampAfterSave = path == m_filePath && m_pictureSource && m_pictureSource->isCurrent();
    // Changed artwork has to be written, so its bytes must be in memory before the file they may
    // come from is rewritten.
    return m_dirtyReason != 1 || keepAlbumImgData(error);
}

bool ZORAudioFile::saveCopy(const QString& path, DQError* error)
{
    // A finished save makes the working values the snapshots, which does not fit a copy: this file
    // still has its unsaved changes. The state from before is set aside and put back, the dirty
    // flag as it was and not worked out again.
    const std::optional<TagDic> original = m_dicOriginalReadInfo;
    const std::optional<TagDic> originalCustom = m_dicOriginalCustomTags;
    const std::optional<TagDic> originalURL = m_dicOriginalURLCustomTags;
    const AlbumImgList originalImgs = m_originalAlbumImgs;
    const qint64 dirtyReason = m_dirtyReason;
    const bool encodingChanged = m_encodingChanged;
    const bool dirty = isDirty();
    if (!saveNew(path, error))
        return false;
    setDicOriginalReadInfo(original);
    m_dicOriginalCustomTags = originalCustom;
    m_dicOriginalURLCustomTags = originalURL;
    m_originalAlbumImgs = originalImgs;
    m_dirtyReason = dirtyReason;
    m_encodingChanged = encodingChanged;
    setRealIsDirty(dirty);
    return true;
}

bool ZORAudioFile::checkContentSupported(TagLib::IOStream* stream, const QString& path,
                                         bool (*isSupported)(TagLib::IOStream*), DQError* error) const
{
    if (isSupported(stream))
        return true;
    if (ZORAudioFileMgr::reportUneditableKind(stream, path, error))
        return false;
    const QString kind = m_fileKind.isEmpty() ? QStringLiteral("audio file") : m_fileKind;
    DQSetError(error, ZORAudioFileErrorDomain, ZORAudioFileErrorUnsupportedContent,
               QStringLiteral("“%1” does not hold the data of a %2 as its name says, so its tags were not written.")
                   .arg(QFileInfo(path).fileName(), kind));
    return false;
}

bool ZORAudioFile::saveThroughWorkingCopy(const QString& path, bool (*isSupported)(TagLib::IOStream*),
                                         const ZORSafeSave::WriteStep& write, DQError* error, bool mustWrite)
{
    if (!mustWrite && completeWithoutWriting())
        return true;
    const auto step = [&](TagLib::IOStream* stream, DQError* stepError) {
        if (!checkContentSupported(stream, path, isSupported, stepError))
            return false;
        // The writer's error is caught here first, so that one failing without a reason (an empty
        // domain) still ends in a message for the user.
        DQError own;
        if (write(stream, &own))
            return true;
        if (own.domain.isEmpty())
            own = DQError{ZORAudioFileErrorDomain, ZORAudioFileErrorWriteFailed,
                          QStringLiteral("The tags of “%1” could not be saved.").arg(QFileInfo(path).fileName())};
        DQSetError(stepError, own.domain, own.code, own.description);
        return false;
    };
    if (!saveChecked(path, step, error))
        return false;
    saveComplete();
    return true;
}

bool ZORAudioFile::saveChecked(const QString& path, const ZORSafeSave::WriteStep& write, DQError* error,
                               const QStringList& unwritableCustomTags)
{
    // A shared slot: the reader check puts the file it read back in here, the value check looks at
    // it, and the lines after the save take its signature and stamp.
    const auto readBack = std::make_shared<ZORAudioFilePtr>();
    // TagLib writes from the tag as it reads it whole.
    const auto corrected = [&write](TagLib::IOStream* stream, DQError* stepError) {
        ZORTagCorrection::apply(stream);
        return write(stream, stepError);
    };
    const ZORSafeSave::Checks checks = writtenValueChecks(unwritableCustomTags, readBack);
    m_allowanceOfSave = checks.tags;
    const auto forget = qScopeGuard([this] { m_allowanceOfSave.reset(); });
    if (!ZORSafeSave::save(path, signatureOfUnchangedFile(path), corrected, error, checks))
        return false;
    // A save to another path says nothing about this file, so its signature and stamp stay.
    if (path == m_filePath && *readBack) {
        m_audioSignature = (*readBack)->m_audioSignature;
        m_audioStamp = (*readBack)->m_audioStamp;
    }
    return true;
}

bool ZORAudioFile::isUnchangedOnDisk() const
{
    return m_audioStamp && ZORPictureSource::stampOfFile(m_filePath) == m_audioStamp;
}

std::optional<ZORSafeSave::AudioSignature> ZORAudioFile::signatureOfUnchangedFile(const QString& path) const
{
    if (path != m_filePath || !isUnchangedOnDisk())
        return std::nullopt;
    return m_audioSignature;
}

// Works out what the written file must show when read back. The lambdas hold copies of the
// expected values, so they do not depend on this object while the save runs.
ZORSafeSave::Checks ZORAudioFile::writtenValueChecks(const QStringList& unwritableCustomTags,
                                                     const std::shared_ptr<ZORAudioFilePtr>& readBack) const
{
    // Room for any encoding TagLib may choose, and for each field's frame or atom.
    constexpr qint64 BytesPerCharacter = 4, BytesPerField = 64;
    qint64 tagBytes = 0;
    // Example: “title” with a ten-character value counts (5 + 10) * 4 + 64 = 124 bytes.
    const auto count = [&](const TagDic& values) {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            tagBytes += (it.key().size() + it.value().size()) * BytesPerCharacter + BytesPerField;
    };
    count(m_dicReadInfo);
    count(m_dicCustomTags);
    count(m_dicURLCustomTags);
    // Fields every container keeps as plain text; numbers, dates and flags come back in the
    // container's own form, and are left to its tests.
    static const QStringList TextKeys{QStringLiteral("title"), QStringLiteral("artist"), QStringLiteral("albumArtist"),
                                      QStringLiteral("album"), QStringLiteral("composer")};
    TagDic fields;
    for (const QString& key : TextKeys) {
        // Before the first read an empty value is nothing to look for.
        const auto value = m_dicReadInfo.constFind(key);
        if (value != m_dicReadInfo.cend() && fieldChanged(key) && (m_dicOriginalReadInfo || !value->isEmpty()))
            fields.insert(key, *value);
    }
    QList<ZORTagText> customValues;
    for (auto it = m_dicCustomTags.cbegin(); it != m_dicCustomTags.cend(); ++it) {
        if (!it.value().isEmpty() && !unwritableCustomTags.contains(it.key()) && customTagChanged(it.key()))
            customValues.append(it.value());
    }
    // -1 leaves the pictures untested; 0 with changed artwork means that none may remain.
    qsizetype pictures = -1;
    if (m_dirtyReason == 1) {
        pictures = 0;
        for (const ZORAudioAlbumImgItemPtr& item : m_albumImgs) {
            // The converted bytes are measured, since those are what a writer puts into the file.
            // Ten bytes make (10 + 2) / 3 * 4 = 16 in base64, and with the field's share 80.
            const qsizetype size = item->outImageData().size();
            // A Xiph comment carries its pictures in base64, a third larger than their bytes.
            tagBytes += (size + 2) / 3 * 4 + BytesPerField;
            pictures += size > 0;
        }
    }
    // A value in a frame of a large text's size is one the read must find.
    const auto small
        = [](const ZORTagText& value) { return value.size() < qsizetype(ZORKeptFrames::LargeFrameBytes / 4); };
    // At up to four bytes a character, a text below a quarter of LargeFrameBytes cannot fill a
    // large frame. When all expected values are that short, the read back can pass over large
    // texts without missing one.
    const bool skipsLargeText = std::all_of(fields.cbegin(), fields.cend(), small)
        && std::all_of(customValues.cbegin(), customValues.cend(), small);
    // One read of the written file serves both checks: the reader keeps it for the values.
    const auto reader
        = [readBack, skipsLargeText](const QString& path, DQError*) -> std::optional<ZORSafeSave::AudioSignature> {
        ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(path, false);
        if (file) {
            file->m_skipsLargeText = skipsLargeText;
            file->dumpMediaAttribInfo();
            // A damaged result is treated as unreadable, and the value check then reports that it
            // cannot be read.
            if (file->damage())
                file.reset();
        }
        *readBack = file;
        return file ? file->audioSignature() : std::nullopt;
    };
    const auto values = [readBack, fields, customValues, pictures](const QString&) -> std::optional<QString> {
        const ZORAudioFilePtr file = *readBack;
        if (!file)
            return QStringLiteral("it cannot be read");
        for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
            if (file->dicReadInfo().value(it.key()) != it.value())
                return QStringLiteral("“%1” reads “%2”").arg(it.key(), file->dicReadInfo().value(it.key()).toString());
        }
        // Custom values are looked for among all values read, whatever name they come back under.
        const QList<ZORTagText> read = file->dicCustomTags().values();
        for (const ZORTagText& value : customValues) {
            if (!read.contains(value))
                return QStringLiteral("the custom value “%1” is missing").arg(value.toString());
        }
        if (pictures >= 0 && file->albumImgs().size() != pictures)
            return QStringLiteral("%1 pictures instead of %2").arg(file->albumImgs().size()).arg(pictures);
        return std::nullopt;
    };
    return ZORSafeSave::Checks{reader, values, tagBytes, std::chrono::seconds(20), inventoryAllowance()};
}

// A null tag means the family is not in the file. The order is fixed, with ID3v2 read last, and
// each family found adds its bit to those already set, so ID3v1 and ID3v2 together leave both.
void ZORAudioFile::dumpTagFamilies(TagLib::ID3v1::Tag* id3v1, TagLib::APE::Tag* ape, TagLib::ID3v2::Tag* id3v2)
{
    if (id3v1) {
        dumpID3V1Info(id3v1);
        m_tagType |= ZORTagTypeID3v1;
    }
    if (ape) {
        dumpAPETagInfo(ape);
        m_tagType |= ZORTagTypeAPE;
    }
    if (id3v2) {
        dumpID3V2Info(id3v2);
        m_tagType |= ZORTagTypeID3v2;
    }
}

bool ZORAudioFile::completeWithoutWriting()
{
    // Works the state out anew instead of using the flag: a title changed and then changed back
    // needs no write. The save still counts as done, and m_savedWithoutWriting tells it from a
    // real one.
    if (calculateRealIsDirty())
        return false;
    saveComplete();
    m_savedWithoutWriting = true;
    return true;
}

bool ZORAudioFile::reportDamaged(const QString& path, const QString& why, DQError* error)
{
    DQSetError(error, ZORAudioFileErrorDomain, ZORAudioFileErrorDamaged,
               QStringLiteral("“%1” is a damaged file: %2.").arg(QFileInfo(path).fileName(), why));
    return false;
}

bool ZORAudioFile::reportNoID3v2Tag(DQError* error)
{
    const QString noTag = QStringLiteral("can not create id3v2 tag!");
    DQSetError(error, noTag, ZORAudioFileErrorNoID3v2Tag, noTag);
    return false;
}

bool ZORAudioFile::reportSecondTagLost(const QString& path, const QString& what, const QStringList& fields,
                                       DQError* error)
{
    DQSetError(error, ZORAudioFileErrorDomain, ZORAudioFileErrorTagLost,
               QStringLiteral("“%1” was not saved: it holds a second %2 whose fields a save would lose: %3")
                   .arg(QFileInfo(path).fileName(), what, fields.join(QStringLiteral(", "))));
    return false;
}

void ZORAudioFile::dumpThroughStream(const std::function<void(TagLib::IOStream* stream)>& read, DQError* error)
{
    {
        // The inner block closes the stream before the read is finished off. When the file cannot
        // be opened, read is not called, but the closing step still runs.
        ZORFileReadStream stream(ZORTagLibBridge::fileName(m_filePath));
        const std::optional<ZORTagCorrection::Replacements> corrected
            = stream.isOpen() ? ZORTagCorrection::of(&stream) : std::nullopt;
        if (corrected)
            readCorrected(stream, *corrected, read);
        else if (stream.isOpen())
            read(&stream);
    }
    // Named with its class, the call reaches this version even when the object's own class has
    // another.
    ZORAudioFile::dumpMediaAttribInfo(error);
}

void ZORAudioFile::readCorrected(ZORFileReadStream& file, const QList<ZORTagCorrection::Replacement>& corrected,
                                 const std::function<void(TagLib::IOStream* stream)>& read)
{
    ZORRecordingStream stream(file.fd(), file.status().st_size, QByteArray(file.name()));
    ZORTagCorrection::apply(&stream, corrected);
    read(&stream);
}

void ZORAudioFile::insertAlbumImgs(const AlbumImgList& imgs, qint64 index)
{
    if (imgs.isEmpty())
        return;
    // Builds a new list and hands it to setValues(), which takes care of revision, mark and dirty
    // flag. With three pictures, index 10 is held to 3 and -1 to 0; the counter moves along, so
    // the new ones keep their order.
    AlbumImgList changed = m_albumImgs;
    qsizetype at = static_cast<qsizetype>(std::clamp<qint64>(index, 0, changed.size()));
    for (const ZORAudioAlbumImgItemPtr& item : imgs)
        changed.insert(at++, item);
    setValues(ZORValueChanges().setArtwork(changed));
}

void ZORAudioFile::appendAlbumImgs(const AlbumImgList& imgs) { insertAlbumImgs(imgs, m_albumImgs.size()); }

QImage ZORAudioFile::frontCoverImg() const
{
    if (m_albumImgs.isEmpty())
        return QImage();
    const auto front = std::find_if(m_albumImgs.cbegin(), m_albumImgs.cend(), [](const ZORAudioAlbumImgItemPtr& item) {
        return item->coverType() == ZORCoverArtTypeFrontCover;
    });
    return (front != m_albumImgs.cend() ? *front : m_albumImgs.first())->albumImg();
}

bool ZORAudioFile::removeExtraSpaces(qint64* count)
{
    return modifyTagWithType(ZORCaseModifyTrim, count);
}

bool ZORAudioFile::capitalizeEveryWords(qint64* count)
{
    return modifyTagWithType(ZORCaseModifyCapitalizeEveryWord, count);
}

bool ZORAudioFile::sentenceCase(qint64* count)
{
    return modifyTagWithType(ZORCaseModifySentenceCase, count);
}

bool ZORAudioFile::lowerCase(qint64* count)
{
    return modifyTagWithType(ZORCaseModifyLowerCase, count);
}

bool ZORAudioFile::upperCase(qint64* count)
{
    return modifyTagWithType(ZORCaseModifyUpperCase, count);
}

// Changes the maps directly and not through setValues(), so it raises the revision and refreshes
// the flag itself. count gets the number of values changed; one revision step covers them all.
bool ZORAudioFile::modifyTagWithType(qint64 type, qint64* count)
{
    if (count)
        *count = 0;
    bool changed = false;
    for (TagDic* dic : {&m_dicReadInfo, &m_dicCustomTags, &m_dicURLCustomTags}) {
        for (ZORTagText& value : *dic) {
            const QString text = value.toString();
            QString transformed = getTagValue(text, type);
            if (transformed == text)
                continue;
            value = std::move(transformed);
            changed = true;
            if (count)
                ++*count;
        }
    }
    if (changed) {
        ++m_valuesRevision;
        refreshIsDirty();
    }
    return changed;
}

QString ZORAudioFile::getTagValue(const QString& value, qint64 type)
{
    switch (type) {
    case ZORCaseModifyTrim:
        return trimWhiteSpace(value);
    case ZORCaseModifyCapitalizeEveryWord:
        return capitalizeWords(value);
    case ZORCaseModifySentenceCase:
        return sentenceCapitalizedString(value);
    case ZORCaseModifyLowerCase:
        return value.toLower();
    case ZORCaseModifyUpperCase:
        return value.toUpper();
    default:
        return value;
    }
}

QString ZORAudioFile::sentenceCapitalizedString(const QString& value)
{
    if (value.isEmpty())
        return value;
    // The first character of the whole text is raised, not that of later sentences: “hELLO. NEW
    // DAY” becomes “Hello. new day”.
    return value.left(1).toUpper() + value.mid(1).toLower();
}

void ZORAudioFile::convertToEncoding(const QString& encodingName)
{
    // Only a real change moves the revision: every save converts, mostly to no effect.
    if (m_legacyText.isEmpty())
        return;
    for (auto it = m_dicReadInfo.begin(); it != m_dicReadInfo.end(); ++it) {
        // Takes texts still as setLegacyText() noted them; an edited one is left alone.
        if (it.value().isEmpty() || !isLegacyText(it.key(), it.value()))
            continue;
        QString converted = convertString(it.value(), encodingName);
        if (converted == it.value())
            continue;
        // The converted text no longer matches the noted one, so a further call passes it over.
        // The snapshot is not touched, so fieldChanged() sees the new text as a change.
        ++m_valuesRevision;
        it.value() = std::move(converted);
        m_legacyEncoding = encodingName;
    }
}

bool ZORAudioFile::isLegacyText(const QString& key, const QString& value) const
{
    const auto it = m_legacyText.constFind(key);
    return it != m_legacyText.constEnd() && it.value() == value;
}

void ZORAudioFile::setLegacyText(const QString& key, bool eightBit)
{
    // Notes the value as it stands in the map now, so the value has to be stored first.
    if (eightBit)
        m_legacyText.insert(key, m_dicReadInfo.value(key));
    else
        m_legacyText.remove(key);
}

bool ZORAudioFile::fieldChanged(const QString& key) const
{
    return differsAt(m_dicOriginalReadInfo, m_dicReadInfo, key);
}

bool ZORAudioFile::customTagChanged(const QString& name) const
{
    return differsAt(m_dicOriginalCustomTags, m_dicCustomTags, name);
}

bool ZORAudioFile::URLCustomTagChanged(const QString& description) const
{
    return differsAt(m_dicOriginalURLCustomTags, m_dicURLCustomTags, description);
}

QString ZORAudioFile::convertString(const QString& value, const QString& encodingName)
{
    return DQString::stringWithEncoding(value, encodingName);
}
