#pragma once

#include "Editor/DQRevisionStamp.h"
#include "engine/ZORAudioFile.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The values that the selected files share, kept for the panels between reads: every panel
// cell asks for its field's shared value several times a refresh. The first read after the
// files' values moved compares every file's whole value map with the first file's in one pass
// (in slices on threads for many files), so that each field's answer is then one look-up,
// whatever the number of files. The answers are kept while the files' working values (or, for
// the as-read side, their as-read values) stay at the revisions they were made from; while no
// file's revision moved at all, that takes one look. A panel's own write goes through write(),
// so that the answers for the fields it left alone stay. A write over many files goes on in
// steps, one per turn of the event loop, so that a keystroke never holds the window for the
// whole selection; while it is under way its panel's answers stand for what it writes. Any
// other change of a file (ZORAudioFile::setValues()) finishes it first, and so must anything
// else that reads the files past the cache (finishWrites()).
// Main thread only.
class DQCommonValueCache {
public:
    using Files = QList<ZORAudioFilePtr>;
    using Part = std::function<QString(const ZORAudioFile&)>;
    enum class Side { Working, AsRead };

    DQCommonValueCache();
    ~DQCommonValueCache();

    static DQCommonValueCache& shared();

    // The value that part gives for every file (none at the first difference, "" without
    // files; both empty count as equal), kept under name. part reads only the side asked for,
    // and from the as-read values answers what it answers from the working values on the
    // working side under the same name. A name key + '#' + anything names a part that reads
    // only the value under key: while the files hold few values there, the part is asked of
    // one file holding each. Over many files part runs on several threads at once, so it must
    // only read the file it is given.
    std::optional<QString> value(const Files& files, Side side, const QString& name, const Part& part);
    // The value every file holds under key (getter() or originalGetter()): none when two files
    // differ there, an absent entry counting as "".
    std::optional<QString> fieldValue(const Files& files, Side side, const QString& key);
    // Gives every file value under key through its batch setter, in slices on threads for many
    // files while this thread waits (ZORFileSlices): over many files, the first ones now and the
    // rest in later turns of the event loop. A write of another key or of other files finishes
    // the one under way first; one of the same key and files takes its place and starts over.
    // The other kept answers stay, but those named key + '#' are made again.
    void write(const Files& files, const QString& key, const QString& value);
    // Finishes a write under way, now.
    void finishWrites();
    // Whether a write is under way.
    bool isWriting() const { return m_pending != nullptr; }

    // How many times an answer for one name walked the files, and how many passes compared
    // the files' whole value maps (one pass may compare both sides), for tests.
    qint64 walks() const { return m_walks; }
    qint64 passes() const { return m_passes; }
    // How many files a step of a write takes, for tests; 0 sets the default back.
    void setFilesWrittenPerStep(qsizetype count);

private:
    // What the files hold alike in one side's value maps: the first file's entries, the keys
    // under which some file holds another value (an absent entry counting as ""), and for those
    // of them with few values, one file (by index) holding each value.
    struct Alike {
        ZORAudioFile::TagDic first;
        QSet<QString> differing;
        QHash<QString, QList<qsizetype>> holders;

        std::optional<QString> valueOf(const QString& key) const;
        // The files that between them hold every value under key, the first file first; none
        // when the files hold too many values there.
        QList<qsizetype> holdersOf(const QString& key) const;
    };
    struct SliceSeen;
    // One comparison of the files' value maps with the first file's, the other files seen in
    // slices on several threads, each slice only by one thread; result() merges on this one.
    class Comparison {
    public:
        Comparison(ZORAudioFile::TagDic first, size_t slices);
        size_t slices() const;
        void note(const ZORAudioFile::TagDic& map, qsizetype file, size_t slice);
        Alike result() &&;

    private:
        ZORAudioFile::TagDic m_first;
        std::vector<SliceSeen> m_seen;
    };
    // What one slice of a write's pass saw, apart from the other slices' (a line of its own).
    struct alignas(64) SliceNotes {
        qsizetype changed = 0;
        bool asReadMoved = false;
        bool asReadIsWorking = true;
    };
    // The answers of one side.
    struct Kept {
        std::optional<Alike> fields;
        QHash<QString, std::optional<QString>> parts;
    };
    struct Slot {
        quint64 id = 0;
        Files files;
        DQRevisionStamp workingAt;
        DQRevisionStamp asReadAt{&ZORAudioFile::originalsRevision};
        bool asReadIsWorking = false;
        Kept working;
        Kept asRead;

        Kept& side(Side side) { return side == Side::Working || asReadIsWorking ? working : asRead; }
    };

    // A write that goes on in steps.
    struct Pending;

    // Finishes the write under way before another change of a file, unless it is the write's own.
    static void settleBeforeChange();

    Slot& slotFor(const Files& files);
    Slot* slotWithId(quint64 id);
    bool writesTo(const Slot& slot) const;
    void startWrite(Slot& slot, const QString& key, const QString& value);
    // Writes the next files of the write under way; the last step ends it.
    void step();
    void endWrite();
    void check(Slot& slot);
    static void record(Slot& slot);
    // The kept comparison of the files' value maps of that side, made first where none is.
    const Alike& fieldsOf(Slot& slot, Kept& kept);
    // Compares the files' value maps of the sides asked for, in one pass, and keeps the result.
    void compare(Slot& slot, bool working, bool asRead);
    // The part every file gives, asked only of the holders of a key's values.
    static std::optional<QString> sharedAmong(const Files& files, const QList<qsizetype>& holders, const Part& part);
    std::optional<QString> walk(const Files& files, const Part& part);

    QList<Slot> m_slots;
    quint64 m_lastSlotId = 0;
    std::unique_ptr<Pending> m_pending;
    bool m_stepQueued = false;
    bool m_inWrite = false;
    qsizetype m_filesPerStep;
    qint64 m_walks = 0;
    qint64 m_passes = 0;
};
