#pragma once

#include "Editor/DQRevisionStamp.h"
#include "engine/ZORAudioFile.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// The values that the selected files share, kept for the panels between reads: every panel
// cell asks for its field's shared value several times a refresh, and each answer walks every
// selected file. An answer is kept while the files' working values (or, for the as-read side,
// their as-read values) stay at the revisions it was made from; while no file's revision moved
// at all, that takes one look. A panel's own write tells the cache what it wrote (write()), so
// that the answers for the fields it left alone stay. Main thread only.
class DQCommonValueCache {
public:
    using Files = QList<ZORAudioFilePtr>;
    using Part = std::function<QString(const ZORAudioFile&)>;
    enum class Side { Working, AsRead };

    static DQCommonValueCache& shared();

    // The value that part gives for every file (none at the first difference, "" without
    // files; both empty count as equal), kept under name. part reads only the side asked for,
    // and from the as-read values answers what it answers from the working values on the
    // working side under the same name. Over many files part runs on several threads at once,
    // so it must only read the file it is given.
    std::optional<QString> value(const Files& files, Side side, const QString& name, const Part& part);
    // value() for the files' own values under key (getter() or originalGetter()). A key that
    // no file fills is answered "" at once: most of the panels' fields are empty in every file.
    std::optional<QString> fieldValue(const Files& files, Side side, const QString& key);
    // Runs write, which gives every file value under key (read as the working side's name key)
    // and changes nothing else; the other kept answers stay, but those named key + '#' (parts
    // read from key) are made again.
    void write(const Files& files, const QString& key, const QString& value, const std::function<void()>& write);

    // How many times an answer walked the files, for tests.
    qint64 walks() const { return m_walks; }

private:
    // The answers of one side.
    struct Kept {
        QHash<QString, std::optional<QString>> values;
        // The keys some file holds a value under, once a fieldValue() asked; more keys than
        // that (left by a write of "") only cost a walk.
        std::optional<QSet<QString>> filledKeys;
    };
    struct Slot {
        Files files;
        DQRevisionStamp workingAt;
        DQRevisionStamp asReadAt{&ZORAudioFile::originalsRevision};
        bool asReadIsWorking = false;
        Kept working;
        Kept asRead;

        Kept& side(Side side) { return side == Side::Working || asReadIsWorking ? working : asRead; }
    };

    Slot& slotFor(const Files& files);
    static void check(Slot& slot);
    static void record(Slot& slot);
    // The kept answer under name, or the walk's, then kept.
    std::optional<QString> keptOrWalked(Kept& kept, const Files& files, const QString& name, const Part& part);
    std::optional<QString> walk(const Files& files, const Part& part);
    // The keys that some file holds a value under, on the as-read side or the working one.
    static QSet<QString> filledKeys(const Files& files, bool asRead);

    QList<Slot> m_slots;
    qint64 m_walks = 0;
};
