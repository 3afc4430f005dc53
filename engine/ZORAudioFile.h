#pragma once

#include "engine/ZORAudioAlbumImgItem.h"
#include "engine/ZORPictureSource.h"
#include "engine/ZORTagMap.h"
#include "engine/ZORTagText.h"
#include "engine/ZORValueChanges.h"
#include "engine/save/ZORSafeSave.h"
#include "engine/save/ZORTagCorrection.h"

#include "platform/core/DQError.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace TagLib {
class ByteVector;
class File;
class IOStream;
class Tag;
template <class T> class List;
namespace ID3v1 {
class Tag;
}
namespace ID3v2 {
class Frame;
class Tag;
typedef List<Frame*> FrameList;
}
namespace APE {
class Tag;
}
} // namespace TagLib

class ZORAudioFile;
class ZORFileReadStream;
class ZORKeptID3v1;

// A file's revision counter; every step also moves one counter shared by all files, so that
// what was made from many files tells in one look whether any of them may have changed.
class ZORValuesRevision {
public:
    ZORValuesRevision& operator++()
    {
        ++m_value;
        s_anyFile.fetch_add(1, std::memory_order_relaxed);
        return *this;
    }
    operator quint64() const { return m_value; }
    static quint64 anyFile() { return s_anyFile.load(std::memory_order_relaxed); }

private:
    quint64 m_value = 0;
    static inline std::atomic<quint64> s_anyFile{0};
};

using ZORAudioFilePtr = std::shared_ptr<ZORAudioFile>;

// The file kind, set once by the factory from the extension.
enum ZORFileType : qint32 {
    ZORFileTypeUnset = 0,
    ZORFileTypeMPEG = 1,
    ZORFileTypeMP4 = 2,
    ZORFileTypeAPE = 3,
    ZORFileTypeFLAC = 4,
    ZORFileTypeOgg = 5,
    ZORFileTypeAIFF = 6,
    ZORFileTypeWAV = 7,
    ZORFileTypeTrueAudio = 8,
    ZORFileTypeASF = 9,
    ZORFileTypeMPC = 10,
};

// The settings key of the rater identifier written into rating frames: a fixed text naming
// this program, never anything personal of the user.
extern const QString ZORPOPMRaterIdentifier;
extern const QString ZORPOPMRaterIdentifierDefault;

// Errors of the container writers.
extern const QString ZORAudioFileErrorDomain;
enum ZORAudioFileErrorCode : qint64 {
    // TagLib gave no ID3v2 tag to write into (domain "can not create id3v2 tag!").
    ZORAudioFileErrorNoID3v2Tag = -1000,
    // The content is not of the container the file's name stands for.
    ZORAudioFileErrorUnsupportedContent = -1001,
    // TagLib could not open the file for writing or reported a failed save.
    ZORAudioFileErrorWriteFailed = -1002,
    // The ID3v2 version the save writes has no place for frames the tag holds.
    ZORAudioFileErrorFramesLostInVersion = -1003,
    // The file holds a tag TagLib would drop on a save.
    ZORAudioFileErrorTagLost = -1004,
    // The file's structure is damaged beyond what the readers may be given (nested deeper
    // than any real file); it is neither read nor written.
    ZORAudioFileErrorDamaged = -1005,
};

// The bulk text transforms of modifyTagWithType().
enum ZORCaseModifyType : qint64 {
    ZORCaseModifyTrim = 0,
    ZORCaseModifyCapitalizeEveryWord = 1,
    ZORCaseModifySentenceCase = 2,
    ZORCaseModifyLowerCase = 3,
    ZORCaseModifyUpperCase = 4,
};

// What a save moves into the ID3v2 tag from the tag families it strips: every value, or only
// the values of some fields.
struct ZORMovedValues {
    bool all = false;
    QSet<QString> fields;
    // The fields a family the save leaves as it was still holds: written only where changed.
    QSet<QString> leftInPlace;
};

// The main tag fields with an accessor pair of their own: each works on the dicReadInfo entry
// keyed by the getter's name.
#define ZOR_AUDIO_FILE_TAG_FIELDS(X) \
    X(title, setTitle) \
    X(artist, setArtist) \
    X(albumArtist, setAlbumArtist) \
    X(album, setAlbum) \
    X(date, setDate) \
    X(genre, setGenre) \
    X(publisher, setPublisher) \
    X(composer, setComposer) \
    X(copyright, setCopyright) \
    X(comment, setComment) \
    X(lyric, setLyric) \
    X(track, setTrack) \
    X(discNumber, setDiscNumber) \
    X(grouping, setGrouping) \
    X(BPM, setBPM) \
    X(encodedBy, setEncodedBy) \
    X(originArtist, setOriginArtist) \
    X(URL, setURL) \
    X(partOfCompilation, setPartOfCompilation) \
    X(mood, setMood) \
    X(conductor, setConductor) \
    X(lyricist, setLyricist) \
    X(originLyricist, setOriginLyricist) \
    X(remixer, setRemixer) \
    X(originAlbum, setOriginAlbum) \
    X(radioStationName, setRadioStationName) \
    X(ISRC, setISRC) \
    X(catalog, setCatalog) \
    X(initialKey, setInitialKey) \
    X(fileInfoURL, setFileInfoURL) \
    X(audioSrcURL, setAudioSrcURL) \
    X(artistURL, setArtistURL) \
    X(radioStationURL, setRadioStationURL) \
    X(buyCDURL, setBuyCDURL) \
    X(releaseTime, setReleaseTime) \
    X(podcast, setPodcast) \
    X(podcastDesc, setPodcastDesc) \
    X(podcastCategory, setPodcastCategory) \
    X(podcastID, setPodcastID) \
    X(podcastURL, setPodcastURL) \
    X(descStr, setDescStr) \
    X(sortTitle, setSortTitle) \
    X(sortAlbum, setSortAlbum) \
    X(sortAlbumArtist, setSortAlbumArtist) \
    X(sortArtist, setSortArtist) \
    X(sortComposer, setSortComposer) \
    X(mediaType, setMediaType) \
    X(rating, setRating) \
    X(arranger, setArranger) \
    X(engineer, setEngineer) \
    X(producer, setProducer) \
    X(dj_mixer, setDj_mixer) \
    X(mixer, setMixer) \
    X(encodingTool, setEncodingTool)

// Declares the getter over the dicReadInfo entry named like it: none when the entry is absent.
#define ZOR_DECLARE_TAG_GETTER(name, setterName)                                                                       \
    std::optional<QString> name() const { return namedValue(QStringLiteral(#name)); }
// Declares the engine's setter of that entry: stores none as "" and does not recompute the
// dirty state (the readers fill files through these; everyone else uses setter() or setValues()).
#define ZOR_DECLARE_TAG_SETTER(name, setterName)                                                                       \
    void setterName(const std::optional<QString>& value) { setNamedValue(QStringLiteral(#name), value); }

// One opened audio file: its path and kind, the tag families found in it, the working and
// as-read tag values keyed by tag field key, the custom text and URL tags, the artwork list,
// the audio properties and the dirty state.
//
// Always own a file through a ZORAudioFilePtr: the status notification carries that pointer.
// A file has no lock; it is used by one thread at a time (read on the load thread, edited on
// the main thread, written on the save thread).
//
// Container subclasses override three things:
// - clone(): return cloneInto(std::make_shared<Subclass>()).
// - dumpMediaAttribInfo(error): open filePath() through TagLib, call dumpAudioPropeties()
//   first, read each tag family the file holds into the working values (through the named
//   setters or mutableReadInfo()), mutableCustomTags(), mutableURLCustomTags() and
//   setAlbumImgs(), add its bit to tagType(), and end with ZORAudioFile::dumpMediaAttribInfo(error),
//   which takes the snapshots. Reading never recomputes the dirty state. Pictures are made with pictureItem(),
//   which keeps only their type, format and size; their bytes are read again on demand.
// - saveNew(path, error): return false at once when ZORAudioFile::saveNew() does (a clean
//   file is skipped, not failed); write the families into the file at path (not filePath(),
//   which may differ for a copy), rewriting pictures only when dirtyReason() is 1 and only the
//   native fields whose values the user changed (fieldChanged()); on success
//   call saveComplete() and return true; on failure return false, without saveComplete().
//   Write through ZORSafeSave::save(), opening the TagLib file on the stream it hands over,
//   after checking the content on that stream with checkContentSupported()
//   (saveThroughWorkingCopy() does both).
//
// The readers and writers of the families several containers share (ID3v1, ID3v2, APE) are
// members of this class, so a container only opens its TagLib file and hands them its tags:
// - dumpID3V1Info(tag), dumpAPETagInfo(tag), dumpID3V2Info(tag) read a tag (null: nothing) into
//   the working values; read ID3v1 first, then APE, then ID3v2, so that each later family wins
//   for the keys it holds. The caller adds the family's bit to tagType() (dumpID3V1Info()
//   adds the ID3v1 bit itself when the tag is not empty); dumpTagFamilies() does it all.
// - saveID3V1Info(tag), saveAPETagInfo(tag), saveID3V2Info(tag, version) write the working
//   values into a tag in memory (null: nothing); the container then saves its TagLib file.
//   Pictures are rewritten only when dirtyReason() is 1.
// TagLib's shared ID3v2 frame factory keeps its defaults: a frame read keeps its text encoding
// (so a save leaves it byte for byte), and the writers give the frames they make or change
// UTF-8 themselves.
class ZORAudioFile : public std::enable_shared_from_this<ZORAudioFile> {
public:
    // Long texts are held compactly (ZORTagText).
    using TagDic = QMap<QString, ZORTagText>;
    using AlbumImgList = QList<ZORAudioAlbumImgItemPtr>;

    ZORAudioFile();
    virtual ~ZORAudioFile();
    ZORAudioFile(const ZORAudioFile&) = delete;
    ZORAudioFile& operator=(const ZORAudioFile&) = delete;

    // A new file of the same class with the path, kind, audio properties, working values, a
    // new list of the same artwork items and the dirty flag (set through setRealIsDirty(), so a
    // dirty copy posts its own notification); no custom tags, snapshots or tag families.
    virtual ZORAudioFilePtr clone() const;

    // The generic access of panels and tools.
    // The working value, "" for an empty key or an absent entry.
    QString getter(const QString& key) const;
    // The as-read value, "" for an empty key or an absent entry.
    QString originalGetter(const QString& key) const;
    // Stores the value (none counts as "") and recomputes the dirty state; false when the key is
    // empty or the entry already holds that very text. The artwork key is refused: the artwork
    // list changes through setValues().
    bool setter(const QString& key, const std::optional<QString>& value);
    // Whether setValues() recomputes the dirty state.
    enum class Dirty { Refresh, Keep };
    // The one door of everything outside the engine into the working values, custom and URL
    // tags and the artwork list: makes the changes in order (an entry that already holds that
    // very text, or the removal of an absent one, changes nothing; an empty key is passed
    // over), then the artwork change (always a change: a set list marks the artwork changed,
    // dirtyReason() 1; the as-read list brought back clears the mark), then, when something
    // changed, moves valuesRevision() on and recomputes the dirty state, once for the whole
    // batch. Dirty::Keep leaves the dirty state as it is, for the apply-to-all merge before a
    // save, which marks the files for writing instead. The artwork key is a plain entry among
    // the text changes. Answers whether something changed.
    bool setValues(const ZORValueChanges& changes, Dirty dirty = Dirty::Refresh);
    // Called first by every setValues(), on whatever thread it runs: a change that goes on over
    // several turns of the event loop finishes there, so that no later change of the same files
    // lands before it and is then overwritten. One at a time; null removes it.
    using BeforeChange = void (*)();
    static void setBeforeChange(BeforeChange settle);

    ZOR_AUDIO_FILE_TAG_FIELDS(ZOR_DECLARE_TAG_GETTER)

    // Identity is the path (case-sensitive); a file without a path is equal only to itself.
    bool isEqual(const ZORAudioFile* other) const;
    size_t hash() const;
    // The last path component of filePath(), kept with the path.
    const QString& fileName() const { return m_fileName; }

    // Dirty state.
    // The dirty rule, not stored: an artwork change, custom or URL tags that differ from their
    // snapshots as whole maps, or a main field (not artwork) that differs from its as-read
    // value, an absent as-read entry counting as "". Unset snapshots are never equal.
    bool calculateRealIsDirty() const;
    // Computes the rule and stores it through setRealIsDirty(). Any thread.
    void refreshIsDirty();
    bool isDirty() const { return m_realIsDirty; }
    bool realIsDirty() const { return m_realIsDirty; }
    // Posts the status notification when the value flips; an equal value does nothing.
    void setRealIsDirty(bool dirty);
    // Queues DQAudioItemStatusChangeNotification for the main thread, keeping the file alive.
    // The changes of a burst are posted together, in one turn of its event loop.
    void postAudioStatusChangeNotification();
    // Posts the queued status notifications now, so that what counts the files' states sees
    // every change made so far (those an open StatusBatch holds excepted). Main thread.
    static void postPendingStatusNotifications();
    // While one is open on a thread, the status notifications of files changed on that thread
    // are held, and flush() (or its end) queues them together: the main thread then takes the
    // whole batch in one turn of its event loop.
    class StatusBatch {
    public:
        StatusBatch();
        ~StatusBatch();
        StatusBatch(const StatusBatch&) = delete;
        StatusBatch& operator=(const StatusBatch&) = delete;
        void flush();
        // Holds the changes other holds, so that batches of several threads go out as one.
        void takeFrom(StatusBatch& other);

    private:
        friend class ZORAudioFile;
        QList<ZORAudioFilePtr> m_files;
        StatusBatch* m_outer;
    };
    // Takes the snapshots of the working values, artwork, custom and URL tags.
    void resetOriginalInfos();
    // Clears dirtyReason and encodingChanged, then refreshIsDirty().
    void resetDirtyStatus();
    // After a successful write: the written values become the as-read ones; the file is clean.
    void saveComplete();
    // Throws the edits away and reads the file again; the file kind and path stay.
    void restoreFromLocal();
    // What restoreFromLocal() gives, from a read made elsewhere (on a worker): fresh, an object
    // of this class that has just read this file's path, hands over everything a read sets
    // (values, snapshots, artwork, families and versions, audio properties, what it found
    // damaged); the edits and the marks for writing go, the revision moves on and the dirty
    // state is recomputed. fresh is left with this file's old state. False, changing nothing,
    // when fresh is of another class or read another path.
    bool adoptRead(ZORAudioFile& fresh);
    // Every value becomes "" (keys stay), the artwork list is emptied; saved only on save.
    void clearAllTags();

    // Read and write protocol (see the class comment).
    // Reads the file; the base version only takes the snapshots. error may be null.
    virtual void dumpMediaAttribInfo(DQError* error = nullptr);
    // Why the last read found the file damaged and read nothing from it; nothing when it read
    // the file.
    const std::optional<QString>& damage() const { return m_damage; }
    // Copies duration (whole seconds), bitrate (kb/s), channels and sample rate from an opened
    // TagLib file; without audio properties the four fields keep their values.
    void dumpAudioPropeties(TagLib::File* file);
    // Writes the tags into the file at path; the base version writes nothing and answers
    // whether there is something to write (isDirty() or encodingChanged()). When the pictures
    // are to be rewritten it first reads their bytes and keeps them, and answers false with
    // error when they cannot be read, so that no picture is ever written empty.
    virtual bool saveNew(const QString& path, DQError* error);
    // Writes the tags into the file at path, a copy of this one, as saveNew() does; this file's
    // snapshots and dirty state stay as they were, for its own file still holds what was read.
    bool saveCopy(const QString& path, DQError* error);
    // After a save that answered true: whether it found every value as read and so left the
    // file on disk as it was. Read on the thread that saved.
    bool savedWithoutWriting() const { return m_savedWithoutWriting; }
    // After a save that answered true: whether it left a tag as it was, whatever the settings
    // say, because that tag was the only faithful copy of 8-bit text no encoding was chosen
    // for yet. Read on the thread that saved.
    bool keptUndecodedText() const { return m_keptUndecodedText; }

    // ID3v2 (TagLib hands ID3v2.3 frames over under their 2.4 identifiers).
    // Reads the tag: fields by the tag map's ID3v2 names (unnamed text frames under their own
    // identifiers), the comment and lyrics, the custom text and URL tags (emptied first), the
    // pictures, the rating with its play counter (this program's rating frame, else
    // the first), the involved people of the TIPL and TMCL frames (roles in any letter case)
    // and the tag's version. Several values of a frame read joined by one blank. A null tag
    // changes nothing.
    void dumpID3V2Info(TagLib::ID3v2::Tag* tag);
    // Writes the working values into the tag for a save as ID3v2.majorVersion (3 or 4): under
    // 3 the release time and mood, which ID3v2.3 has no frames for, go into user text frames
    // that dumpID3V2Info() reads back. Frames of other programs that no key names stay.
    // Only the fields whose value the user changed are written (fieldChanged()); moved.all, or
    // a file read without an ID3v2 tag, also writes every value the tag does not hold yet
    // (moved.fields: the values of those fields only), and a save into another major version
    // moves the release time and mood to its form (TagLib converts the other frames itself).
    // A changed comment or lyrics text keeps its frame's language, a changed rating only
    // touches this program's rating frame (and puts it before those of other raters), a
    // changed role only its people in the involved-people frame.
    void saveID3V2Info(TagLib::ID3v2::Tag* tag, qint64 majorVersion, const ZORMovedValues& moved = {});
    // Whether a save of the tag as ID3v2.majorVersion would lose frames that version has no
    // place for (TagLib leaves RVA2 and a few others out of ID3v2.3); then error names them.
    static bool losesFramesInVersion(const TagLib::ID3v2::Tag* tag, qint64 majorVersion, const QString& path,
                                     DQError* error);
    // The version (3 or 4) the ID3v2 tag is written in where preferred is asked for: its own
    // ID3v2.3 where it holds frames ID3v2.4 has no form for (ZORKeptFrames::withoutV24Form).
    qint64 ID3v2VersionWritten(qint64 preferred) const;
    // The involved-people role as the tag map spells it: "DJMIXER" gives "DJ-MIX", "MIXER"
    // gives "MIX", any other role itself.
    static QString getTIPLPropertyKey(const QString& role);

    // Reads the families a file holds (null: it holds no such tag) in the order of their
    // precedence, ID3v1, then APE, then ID3v2, each later one winning for the keys it holds,
    // and adds the bit of each to tagType().
    void dumpTagFamilies(TagLib::ID3v1::Tag* id3v1, TagLib::APE::Tag* ape, TagLib::ID3v2::Tag* id3v2);

    // ID3v1: title, artist, album, comment, genre, year (date) and track, read as text.
    // An empty tag only sets strTagVersion(); a tag with a value adds the ID3v1 bit.
    void dumpID3V1Info(TagLib::ID3v1::Tag* tag);
    // Text goes as its isoLatin1CString() bytes; an absent key leaves the field, "" empties it.
    // Year and track are the leading integers of date and track (0 when none).
    // Only changed fields are written, every field when allValues or the file had no ID3v1 tag.
    void saveID3V1Info(TagLib::ID3v1::Tag* tag, bool allValues = false);
    // The keys of the fields the tag holds a value for: what a save that strips the tag moves
    // into the file's own tag, each where that tag holds none yet, so that no value is lost.
    static QSet<QString> heldID3V1Fields(TagLib::ID3v1::Tag* tag);
    // The keys of the fields whose values shown are the tag's: a save that keeps the tag as it
    // is need not write them elsewhere.
    QSet<QString> shownID3V1Fields(TagLib::ID3v1::Tag* tag) const;
    // Writes the fields the user changed into an ID3v1 tag a save keeps, in the encoding its
    // 8-bit text was decoded in (convertToEncoding()) where there is one; a value that is only
    // the tag's own text decoded is no change to its bytes.
    void saveKeptID3V1Info(ZORKeptID3v1& tag) const;
    // Whether a value shown is still the tag's 8-bit text with bytes beyond ASCII, as read and
    // decoded in no chosen encoding: the tag's bytes are then its only faithful copy.
    bool showsUndecodedID3V1Text(TagLib::ID3v1::Tag* tag) const;
    // TagLib's duplication of the basic fields (those of ID3v1) between two tags a save writes:
    // each empty field of target takes the other tag's value. Unlike TagLib's own, it never
    // sets a year or track of 0, which would remove a date such as "0000" or a track "0/12".
    static void fillEmptyBasicFields(TagLib::Tag* target, const TagLib::Tag* source);

    // APE: fields by the tag map's APE item keys (any letter case), pictures from the cover
    // items (one per picture type, without the file name other programs put before a zero
    // byte), the other text items as custom tags.
    void dumpAPETagInfo(TagLib::APE::Tag* tag);
    // Covers (when the artwork changed; each after "cover.jpg" or "cover.png" and a zero byte),
    // then the fields ("" removes the item), then the custom tags ("" removes; a name taken out
    // of dicCustomTags stays in the file).
    // Only changed fields and custom tags are written, all when allValues or the file had no
    // APE tag, and the movedFields the tag holds no item for (those of a stripped tag).
    // A tag beside the file's main one (an MP3's) takes covers only where it holds some.
    void saveAPETagInfo(TagLib::APE::Tag* tag, bool allValues = false, bool mainTag = true,
                        const QSet<QString>& movedFields = {});
    // Whether the tag holds an item for the field's key.
    static bool APETagHolds(const TagLib::APE::Tag* tag, const QString& key);
    // The item key of the cover of a picture type; "COVER ART (OTHER)" outside 0 to 20.
    static QString getAPECoverKeyWithType(qint64 coverType);

    // Artwork list, through setValues(); each change counts as an artwork change. An empty list
    // does nothing. index is clamped to 0..count.
    void insertAlbumImgs(const AlbumImgList& imgs, qint64 index);
    void appendAlbumImgs(const AlbumImgList& imgs);
    // The first front cover, else the first picture, decoded; null when there is none or it
    // does not decode.
    QImage frontCoverImg() const;
    // Reads the bytes of every working picture still in the file, with one read of it; false
    // (error says why) when the file changed on disk since it was read or is gone.
    bool loadAlbumImgData(DQError* error) const;
    // Forgets the picture bytes that can be read from the file again (working and snapshot).
    void dropAlbumImgData();

    // Text transforms over every main, custom and URL tag value (keys and names stay).
    // Each answers whether a value changed; count (may be null) receives how many did.
    // The dirty state is recomputed once, at the end, when something changed.
    bool removeExtraSpaces(qint64* count = nullptr);
    bool capitalizeEveryWords(qint64* count = nullptr);
    bool sentenceCase(qint64* count = nullptr);
    bool lowerCase(qint64* count = nullptr);
    bool upperCase(qint64* count = nullptr);
    bool modifyTagWithType(qint64 type, qint64* count = nullptr);
    // One value transformed; an unknown type leaves it unchanged.
    static QString getTagValue(const QString& value, qint64 type);
    // The first UTF-16 unit upper case, the rest lower case.
    static QString sentenceCapitalizedString(const QString& value);
    // Re-decodes in the encoding (an IANA name) the main values that came from 8-bit storage
    // and were not edited since (isLegacyText()); custom tags, encodingChanged and the dirty
    // state are left alone.
    void convertToEncoding(const QString& encodingName);
    // Whether value is the very text read for key from 8-bit storage (ID3v1, an ID3v2 frame
    // stored as ISO-8859-1, RIFF INFO): only such text is re-decoded in a legacy encoding.
    // Text stored as Unicode and text the user typed never are.
    bool isLegacyText(const QString& key, const QString& value) const;
    // The readers record where a value came from; a later family that wins for the key calls
    // it again with false.
    void setLegacyText(const QString& key, bool eightBit);

    // The write rule of every writer: a native field is rewritten only when the user's value
    // for its key differs from the value read (always before the first read), so a save
    // leaves everything else in the file exactly as it was. A writer that creates its family
    // writes every value instead.
    bool fieldChanged(const QString& key) const;
    bool customTagChanged(const QString& name) const;
    bool URLCustomTagChanged(const QString& description) const;
    // fieldChanged(key), or always where the writer writes its whole family.
    bool writesField(const QString& key, bool wholeFamily) const { return wholeFamily || fieldChanged(key); }
    static QString convertString(const QString& value, const QString& encodingName);

    // Plain fields.
    bool encodingChanged() const { return m_encodingChanged; }
    void setEncodingChanged(bool value) { m_encodingChanged = value; }
    bool bTrackNumAuto() const { return m_bTrackNumAuto; }
    void setBTrackNumAuto(bool value) { m_bTrackNumAuto = value; }
    qint32 eumFileType() const { return m_eumFileType; }
    void setEumFileType(qint32 value) { m_eumFileType = value; }
    // Ogg only: 1 Ogg FLAC, 2 Vorbis, 3 Speex; 0 for every other kind.
    qint32 eumFileSubType() const { return m_eumFileSubType; }
    void setEumFileSubType(qint32 value) { m_eumFileSubType = value; }
    qint32 bitrate() const { return m_bitrate; }
    void setBitrate(qint32 value) { m_bitrate = value; }
    qint32 channels() const { return m_channels; }
    void setChannels(qint32 value) { m_channels = value; }
    qint32 sampleRate() const { return m_sampleRate; }
    // What a save must leave of the audio, as last read; nothing before a read that found audio.
    const std::optional<ZORSafeSave::AudioSignature>& audioSignature() const { return m_audioSignature; }
    // Whether the file at its path is known to be as the last read or save left it: nothing
    // else wrote it since. Any thread.
    bool isUnchangedOnDisk() const;
    void setSampleRate(qint32 value) { m_sampleRate = value; }

    // Working values by tag field key (the ID3v2 reader also keeps unnamed text frames here).
    // Only the engine changes the maps (see mutableReadInfo()); everyone else goes through
    // setter() or setValues(), so a read never counts as a change.
    const TagDic& dicReadInfo() const { return m_dicReadInfo; }
    // Moves on whenever the working values (custom tags included), the path or the duration may
    // have changed, so that what is made from them can be kept until then.
    quint64 valuesRevision() const { return m_valuesRevision; }
    // User-defined text tags by name.
    const TagDic& dicCustomTags() const { return m_dicCustomTags; }
    // User-defined URL tags by description.
    const TagDic& dicURLCustomTags() const { return m_dicURLCustomTags; }
    // Snapshots as last read or saved; none until the first resetOriginalInfos().
    const std::optional<TagDic>& dicOriginalReadInfo() const { return m_dicOriginalReadInfo; }
    // Moves on whenever the as-read values may have changed.
    quint64 originalsRevision() const { return m_originalsRevision; }
    // Whether the as-read values are the working values: taken from them, neither changed since.
    bool originalsAreWorking() const { return m_originalsTakenAt == m_valuesRevision; }
    const std::optional<TagDic>& dicOriginalCustomTags() const { return m_dicOriginalCustomTags; }
    const std::optional<TagDic>& dicOriginalURLCustomTags() const { return m_dicOriginalURLCustomTags; }

    // 1 when the artwork list was changed: the writers then rewrite the pictures.
    qint64 dirtyReason() const { return m_dirtyReason; }
    // ZORTagTypeMask bits of the families found when the file was read.
    qint64 tagType() const { return m_tagType; }
    void setTagType(qint64 value) { m_tagType = value; }
    const QString& filePath() const { return m_filePath; }
    void setFilePath(const QString& value);
    // The file's state just before its next read, where the caller has looked already; that
    // read keeps it instead of looking again.
    void setStampBeforeRead(const ZORPictureSource::Stamp& stamp) { m_stampBeforeRead = stamp; }
    const QString& renameTokenStr() const { return m_renameTokenStr; }
    void setRenameTokenStr(const QString& value) { m_renameTokenStr = value; }
    const QString& dateFmt() const { return m_dateFmt; }
    void setDateFmt(const QString& value) { m_dateFmt = value; }
    const QString& fileKind() const { return m_fileKind; }
    void setFileKind(const QString& value) { m_fileKind = value; }
    double duration() const { return m_duration; }
    void setDuration(double value)
    {
        ++m_valuesRevision;
        m_duration = value;
    }
    const QString& strTagVersion() const { return m_strTagVersion; }
    void setStrTagVersion(const QString& value) { m_strTagVersion = value; }
    const QString& strMineType() const { return m_strMineType; }
    void setStrMineType(const QString& value) { m_strMineType = value; }
    qint64 id3v2MajorVersion() const { return m_id3v2MajorVersion; }
    void setId3v2MajorVersion(qint64 value) { m_id3v2MajorVersion = value; }
    qint64 id3v2RevisionVersion() const { return m_id3v2RevisionVersion; }
    void setId3v2RevisionVersion(qint64 value) { m_id3v2RevisionVersion = value; }
    // The working artwork, in file order.
    const AlbumImgList& albumImgs() const { return m_albumImgs; }
    const AlbumImgList& originalAlbumImgs() const { return m_originalAlbumImgs; }
    // The play counter of the rating frame, written back unchanged.
    quint64 ratingCounter() const { return m_ratingCounter; }
    void setRatingCounter(quint64 value) { m_ratingCounter = value; }

protected:
    // The engine's own writes, past the door: the readers fill a file through these, and the
    // test helpers (ZORAudioFileTestAccess) set a file up as a read would leave it. None of them
    // recomputes the dirty state.
    friend class ZORAudioFileTestAccess;
    ZOR_AUDIO_FILE_TAG_FIELDS(ZOR_DECLARE_TAG_SETTER)
    void setDicReadInfo(const TagDic& dic)
    {
        ++m_valuesRevision;
        m_dicReadInfo = dic;
    }
    void setDicCustomTags(const TagDic& dic)
    {
        if (m_dicCustomTags == dic)
            return;
        ++m_valuesRevision;
        m_dicCustomTags = dic;
    }
    void setDicURLCustomTags(const TagDic& dic)
    {
        if (m_dicURLCustomTags == dic)
            return;
        ++m_valuesRevision;
        m_dicURLCustomTags = dic;
    }
    void setDicOriginalReadInfo(const std::optional<TagDic>& dic)
    {
        forgetOriginalReadInfo();
        m_dicOriginalReadInfo = dic;
    }
    void setDicOriginalCustomTags(const std::optional<TagDic>& dic) { m_dicOriginalCustomTags = dic; }
    void setDicOriginalURLCustomTags(const std::optional<TagDic>& dic) { m_dicOriginalURLCustomTags = dic; }
    void setDirtyReason(qint64 value) { m_dirtyReason = value; }
    void setKeptUndecodedText(bool kept) { m_keptUndecodedText = kept; }
    // The artwork list as read, not marked as changed.
    void setAlbumImgs(const AlbumImgList& imgs)
    {
        ++m_valuesRevision;
        m_albumImgs = imgs;
    }

    // Whether the file at path, read through stream, holds what this class writes, by the TagLib
    // class's content check (for example TagLib::MPEG::File::isSupported). When not, error says
    // so and nothing may be written: a file of another container that came to this class by its
    // name must not get a foreign tag in front of its own header.
    bool checkContentSupported(TagLib::IOStream* stream, const QString& path, bool (*isSupported)(TagLib::IOStream*),
                               DQError* error) const;
    // What a container writer does once the base saveNew() found something to write: checks the
    // content, runs write through the safe save of the file at path (ZORSafeSave) and calls
    // saveComplete() when it succeeded. write opens the container's TagLib file on the stream
    // it is given and answers whether TagLib saved it; a failure without an error of its own is
    // reported as a failed save of the file at path.
    // A file whose values all equal the ones read (one marked only for re-decoding that needed
    // none) is not rewritten at all unless mustWrite: it counts as saved, its bytes stay.
    bool saveThroughWorkingCopy(const QString& path, bool (*isSupported)(TagLib::IOStream*),
                                const ZORSafeSave::WriteStep& write, DQError* error, bool mustWrite = false);
    // The safe save of the file at path through write, checked by writtenValueChecks(); the
    // caller calls saveComplete() when it succeeded. Saved into its own file, the file takes
    // the audio read back, so a next save need not read it again.
    bool saveChecked(const QString& path, const ZORSafeSave::WriteStep& write, DQError* error,
                     const QStringList& unwritableCustomTags = {});
    // When nothing differs from the values read: takes the file as saved and answers true.
    bool completeWithoutWriting();
    // What the safe save checks in the written file besides its audio: a new object of the
    // file's class reads it (into readBack), and the text fields, custom tags (but the
    // unwritable ones) and the number of pictures this save writes must come back; also the
    // most room the values take.
    ZORSafeSave::Checks writtenValueChecks(const QStringList& unwritableCustomTags,
                                           const std::shared_ptr<ZORAudioFilePtr>& readBack) const;
    // What a save of this file may change in its tags: the native items of the values, custom
    // tags and artwork the user changed, and the families the settings have the writer strip
    // or convert; every other item must come out of the save as it was.
    ZORTagInventory::Allowance inventoryAllowance() const;
    // The audio of the last read, while path is the file read and it is unchanged since; a save
    // then need not read it again to know what it must leave.
    std::optional<ZORSafeSave::AudioSignature> signatureOfUnchangedFile(const QString& path) const;
    // Fills error with "can not create id3v2 tag!" (code -1000), for a container whose TagLib
    // file gave no ID3v2 tag to write into; answers false.
    static bool reportNoID3v2Tag(DQError* error);
    // Fills error with the refusal of a save of the file at path that would lose the named
    // fields of a second tag (what: "ID3v2 tag", "INFO list") TagLib does not keep; answers
    // false.
    static bool reportSecondTagLost(const QString& path, const QString& what, const QStringList& fields, DQError* error);
    // Whether this read may leave out the values of large text frames (ZORKeptFrames): the read
    // that checks a save which wrote no large value needs none of them.
    bool skipsLargeText() const { return m_skipsLargeText; }
    // A read that found the file damaged (why: "its MP4 atoms nest ...") reads nothing more
    // and notes it here; the read's end reports it as damage() and through its error.
    void markDamaged(const QString& why) { m_damageOfRead = why; }
    // Fills error (code ZORAudioFileErrorDamaged) for a writer that found the file at path
    // damaged; answers false.
    static bool reportDamaged(const QString& path, const QString& why, DQError* error);
    // Opens filePath() read-only, hands the stream to read (which makes the container's TagLib
    // file on it and reads its families) when it opened, then takes the snapshots.
    void dumpThroughStream(const std::function<void(TagLib::IOStream* stream)>& read, DQError* error);
    // Hands read the file open on file with its tags in the form TagLib reads whole: corrected,
    // as ZORTagCorrection::of() found it.
    static void readCorrected(ZORFileReadStream& file, const QList<ZORTagCorrection::Replacement>& corrected,
                              const std::function<void(TagLib::IOStream* stream)>& read);

    // The steps of the ID3v2 reader, each over the frames of one identifier.
    void dumpID3V2CoverImages(const TagLib::ID3v2::FrameList& frames);
    void dumpID3V2RatingTag(const TagLib::ID3v2::FrameList& frames);
    void dumpID3V2TXXXTag(const TagLib::ID3v2::FrameList& frames);
    void dumpID3V2WXXXTag(const TagLib::ID3v2::FrameList& frames);
    void dumpID3V2NormalTextTag(const TagLib::ID3v2::FrameList& frames, const QString& srcKey);
    // Comment and lyrics: the text of the first frame without a description, else of the only
    // described one (several described ones belong to other programs); nothing when none.
    void dumpID3V2UndescribedText(const TagLib::ID3v2::FrameList& frames, const QString& srcKey);
    void readID3TIPLFrame(const TagLib::ID3v2::FrameList& frames);

    // The steps of the ID3v2 writer.
    // Rewrites the pictures when the artwork changed (or allValues finds none); answers
    // whether it did.
    bool saveID3V2AlbumImages(TagLib::ID3v2::Tag* tag, const ZORTagMap::TagMapDic& mapDic, bool allValues);
    // movedFields: the fields written also where the tag holds none yet; null for all of them
    // but leftInPlace.
    void saveFormedTags(TagLib::ID3v2::Tag* tag, const ZORTagMap::TagMapDic& mapDic, qint64 majorVersion,
                        const QSet<QString>* movedFields, const QSet<QString>& leftInPlace);
    // The people of one involved-people role; the frame keeps its other roles.
    static void saveTIPLRole(TagLib::ID3v2::Tag* tag, const QString& role, const QString& value);
    // The comment or lyrics frame the field was read from takes the text and keeps its language.
    static void saveUndescribedText(TagLib::ID3v2::Tag* tag, const TagLib::ByteVector& id, const QString& value);
    // This program's rating frame, first of the rating frames; those of other raters stay
    // after it.
    void saveRating(TagLib::ID3v2::Tag* tag, const TagLib::ByteVector& id, const QString& value);
    void saveCustomTags(TagLib::ID3v2::Tag* tag, bool allValues);
    // The first user text frame of that description takes the value; "" removes it.
    static void saveCustomTag(TagLib::ID3v2::Tag* tag, const QString& key, const QString& value);
    void saveURLCustomTags(TagLib::ID3v2::Tag* tag, bool allValues);

    // Whether a save as ID3v2.majorVersion may write a frame of an identifier: any where it
    // converts the tag, creates it or moves all of another family's values into it
    // (movesValues), else those of the items inventoryAllowance() lets it change and of the
    // basic fields (those of ID3v1); none means any.
    std::function<bool(const TagLib::ByteVector& id)> ID3v2FramesWritten(qint64 majorVersion, bool movesValues) const;

    // Rewrites the cover items when the artwork changed.
    void saveAPETagAlbumImages(TagLib::APE::Tag* tag, bool allValues, bool mainTag);

    // Other taggers' names (Xiph comment and APE: TRACKTOTAL, DISCTOTAL, and APE's
    // "ALBUM ARTIST"), read after the family's own fields where those leave the field or its
    // total empty; nativeValue gives a native field's text ("" when absent). The names read
    // are the file's own from then on.
    void readPeerNames(qint64 tagType, const std::function<QString(const QString&)>& nativeValue);
    // Whether a native name (any letter case) was read as another tagger's name, so it is no
    // custom tag.
    bool isPeerName(const QString& name) const;
    // The native fields, with their texts, that a value of key goes into: name itself, or the
    // name the file used, or the number under name and the total under the file's name.
    QList<std::pair<QString, QString>> nativeWrites(const QString& key, const QString& name, const QString& value) const;
    // Further native names of one family under which the file repeats a field, for readers
    // that take it from there (ffmpeg's lower-case ASF attributes); a save of the field
    // rewrites them too, so no reader is left with the old value.
    void addRepeatName(qint64 tagType, const QString& key, const QString& name);
    QStringList repeatNames(qint64 tagType, const QString& key) const;

    // A picture found by a reader: in the library's reads only its type, format and size and
    // where it lies in the reading order; in a read for the bytes themselves, the bytes.
    ZORAudioAlbumImgItemPtr pictureItem(const TagLib::ByteVector& data, qint64 coverType, quint64 fileType);

    // Gives copy what clone() copies and returns it; subclasses pass a new object of their class.
    ZORAudioFilePtr cloneInto(ZORAudioFilePtr copy) const;
    // The engine of the named accessors, for subclasses that add their own.
    std::optional<QString> namedValue(const QString& key) const;
    void setNamedValue(const QString& key, const std::optional<QString>& value);
    // The value maps for the container readers and writers to change in place; handing out
    // the working values counts as a change of them. Code outside the engine cannot reach
    // these: it changes values through setter() and setValues().
    TagDic& mutableReadInfo()
    {
        ++m_valuesRevision;
        return m_dicReadInfo;
    }
    TagDic& mutableCustomTags()
    {
        ++m_valuesRevision;
        return m_dicCustomTags;
    }
    TagDic& mutableURLCustomTags()
    {
        ++m_valuesRevision;
        return m_dicURLCustomTags;
    }

private:
    friend class ZORPictureSource;
    // Reads the file again for the bytes of its pictures, in reading order; the object keeps
    // no values afterwards.
    QList<QByteArray> readPictureBytes();
    void forgetReadValues();
    void forgetOriginalReadInfo()
    {
        ++m_originalsRevision;
        m_originalsTakenAt = ~quint64(0);
    }
    // Reads and keeps the bytes of every working picture (before they are written).
    bool keepAlbumImgData(DQError* error);
    TagDic& valueMap(ZORValueChanges::Map map);
    // The artwork change of a batch of setValues(); answers whether there was one.
    bool applyArtworkChange(const ZORValueChanges& changes);

    std::atomic<bool> m_realIsDirty{false};
    bool m_encodingChanged = false;
    bool m_bTrackNumAuto = false;
    qint32 m_eumFileType = ZORFileTypeUnset;
    qint32 m_eumFileSubType = 0;
    qint32 m_bitrate = 0;
    qint32 m_channels = 0;
    qint32 m_sampleRate = 0;
    std::optional<ZORSafeSave::AudioSignature> m_audioSignature;
    std::optional<ZORPictureSource::Stamp> m_audioStamp; // the file's state when m_audioSignature was read
    std::optional<ZORPictureSource::Stamp> m_stampBeforeRead;
    TagDic m_dicReadInfo;
    TagDic m_peerNames; // field key to the other tagger's name the file uses for it
    struct RepeatName {
        qint64 tagType;
        QString key;
        QString name;
    };
    QList<RepeatName> m_repeatNames;
    TagDic m_dicCustomTags;
    TagDic m_dicURLCustomTags;
    std::optional<TagDic> m_dicOriginalReadInfo;
    std::optional<TagDic> m_dicOriginalCustomTags;
    std::optional<TagDic> m_dicOriginalURLCustomTags;
    qint64 m_dirtyReason = 0;
    qint64 m_tagType = 0;
    QString m_filePath;
    QString m_fileName;
    static inline std::atomic<BeforeChange> s_beforeChange{nullptr};
    ZORValuesRevision m_valuesRevision;
    ZORValuesRevision m_originalsRevision;
    quint64 m_originalsTakenAt = ~quint64(0); // m_valuesRevision when the as-read values were taken
    QString m_renameTokenStr;
    QString m_dateFmt;
    QString m_fileKind;
    double m_duration = 0;
    QString m_strTagVersion;
    QString m_strMineType;
    qint64 m_id3v2MajorVersion = 0;
    qint64 m_id3v2RevisionVersion = 0;
    bool m_id3v2KeepsItsVersion = false; // see ID3v2VersionWritten()
    AlbumImgList m_albumImgs;
    AlbumImgList m_originalAlbumImgs;
    quint64 m_ratingCounter = 0;
    // The pictures of the last read; the one under way gets its own on its first picture.
    std::shared_ptr<ZORPictureSource> m_pictureSource;
    std::shared_ptr<ZORPictureSource> m_pictureSourceOfRead;
    std::optional<QString> m_damage;
    std::optional<QString> m_damageOfRead;
    qsizetype m_picturesRead = 0;
    bool m_readsPictureBytes = false;
    QList<QByteArray> m_pictureBytesRead;
    // Whether the file saved was as read, so that after the save its pictures are still found.
    bool m_restampAfterSave = false;
    bool m_savedWithoutWriting = false;
    bool m_keptUndecodedText = false;
    bool m_skipsLargeText = false;
    // The allowance of the save under way, worked out once for its checks and its writer.
    std::optional<ZORTagInventory::Allowance> m_allowanceOfSave;
    // Keys and as-read values of the text that came from 8-bit storage.
    TagDic m_legacyText;
    // The encoding convertToEncoding() last decoded some of that text in.
    std::optional<QString> m_legacyEncoding;
};
