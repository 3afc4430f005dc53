/*
 * Changes the values of a job's files in memory before they are written, and can undo that.
 * prepare() converts the text, renumbers tracks and records the differences, noteWritten() marks
 * what reached the disk, and restoreUnwritten() puts the recorded values back for the rest, so the
 * calls belong in that order. The per-file work runs through ZORFileSlices::forEach(), with the
 * shared lists set up beforehand and the results gathered afterwards.
 */
#include "library/DQSavePlan.h"

#include "engine/ZORFileSlices.h"
#include "engine/ZORValueChanges.h"
#include "library/DQSaveFilePolicy.h"

#include <algorithm>
#include <atomic>

namespace {

// Keeps an absent key apart from an empty value, which a plain value() lookup would merge.
std::optional<QString> entryOf(const ZORAudioFile::TagDic& map, const QString& key)
{
    const auto found = map.constFind(key);
    if (found == map.constEnd())
        return std::nullopt;
    return found.value();
}

} // namespace

DQSavePlan::DQSavePlan(QList<ZORAudioFilePtr> shown, QString encoding, QString trackNumFmt)
    : m_shown(std::move(shown)),
      m_encoding(std::move(encoding)),
      m_trackNumFmt(std::move(trackNumFmt))
{
}

// With the format "%02d" and number 3, "7/12" becomes "03/12" and "7" becomes "03". Empty text
// splits into one empty part and also gives "03".
QString DQSavePlan::renumberedTrack(const QString& current, qsizetype number, const QString& trackNumFmt)
{
    const QStringList parts = current.split(u'/');
    QString track = QString::asprintf(trackNumFmt.toLatin1().constData(), int(number));
    if (parts.size() >= 2)
        track += u'/' + parts.at(1);
    return track;
}

qsizetype DQSavePlan::numberOf(const ZORAudioFile& file)
{
    // The keys are raw pointers, kept valid by the shared pointers in m_shown. Places start at 1
    // so that 0 can mean not found.
    if (m_numbers.isEmpty()) {
        m_numbers.reserve(m_shown.size());
        for (qsizetype i = 0; i < m_shown.size(); ++i)
            m_numbers.emplace(m_shown.at(i).get(), i + 1);
    }
    return m_numbers.value(&file, 0);
}

QList<DQSavePlan::Change> DQSavePlan::changesBetween(const ZORAudioFile::TagDic& before,
                                                     const ZORAudioFile::TagDic& after)
{
    QList<Change> changes;
    // The maps still share their data if nothing detached them, so there is nothing to compare.
    if (after.isSharedWith(before))
        return changes;
    // Both maps are in key order: one walk over both.
    auto a = before.cbegin();
    auto b = after.cbegin();
    // For example, {album: A, track: 7} against {artist: B, track: 03} records album as removed,
    // artist as added and track as changed from 7 to 03.
    while (a != before.cend() || b != after.cend()) {
        if (b == after.cend() || (a != before.cend() && a.key() < b.key())) {
            changes.append({a.key(), a.value(), std::nullopt});
            ++a;
        } else if (a == before.cend() || b.key() < a.key()) {
            changes.append({b.key(), std::nullopt, b.value()});
            ++b;
        } else {
            if (a.value() != b.value())
                changes.append({a.key(), a.value(), b.value()});
            ++a;
            ++b;
        }
    }
    return changes;
}

void DQSavePlan::prepare(const QList<ZORAudioFilePtr>& items, bool toFolder)
{
    // The numbers are found here; the slices only read them.
    QList<ZORAudioFilePtr> written;
    QList<qsizetype> numbers;
    for (const ZORAudioFilePtr& file : items) {
        if (!DQSaveFilePolicy::writes(*file, toFolder))
            continue;
        written.append(file);
        // numberOf() may fill m_numbers, so it must not run inside the slices. 0 covers both an
        // unmarked file and one that is not shown.
        numbers.append(file->bTrackNumAuto() ? numberOf(*file) : 0);
    }
    // Each slice fills the entries of its own files only.
    std::vector<QList<Change>> changes(size_t(written.size()));
    ZORFileSlices::forEach(written, [&](ZORAudioFile& file, qsizetype index) {
        const ZORAudioFile::TagDic before = file.dicReadInfo();
        // Comes before the renumbering, so that the total after the slash is taken from the
        // converted track text.
        file.convertToEncoding(m_encoding);
        const qsizetype number = numbers.at(index);
        if (number >= 1)
            file.setter(QStringLiteral("track"),
                        renumberedTrack(file.getter(QStringLiteral("track")), number, m_trackNumFmt));
        changes[size_t(index)] = changesBetween(before, file.dicReadInfo());
    });
    for (qsizetype i = 0; i < written.size(); ++i) {
        if (!changes[size_t(i)].isEmpty())
            m_prepared.push_back({written.at(i), std::move(changes[size_t(i)])});
    }
}

void DQSavePlan::noteWritten(const ZORAudioFile& file) { m_written.insert(&file); }

qsizetype DQSavePlan::restoreUnwritten()
{
    QList<ZORAudioFilePtr> files;
    // These point into m_prepared, which must stay untouched until the slices are done.
    QList<const QList<Change>*> changes;
    for (const Prepared& prepared : m_prepared) {
        if (m_written.contains(prepared.file.get()))
            continue;
        files.append(prepared.file);
        changes.append(&prepared.changes);
    }
    std::atomic<qsizetype> restored{0};
    ZORFileSlices::forEach(files, [&](ZORAudioFile& file, qsizetype index) {
        ZORValueChanges back;
        // If track went from 7 to 03, a value still at 03 goes back to 7, while a 5 entered since
        // then stays.
        for (const Change& change : *changes.at(index)) {
            // A value changed since the plan is not the plan's to take back.
            if (entryOf(file.dicReadInfo(), change.key) != change.planned)
                continue;
            // A key that was absent is removed, not set to an empty text.
            if (change.before)
                back.set(change.key, change.before);
            else
                back.remove(change.key);
        }
        if (file.setValues(back))
            restored.fetch_add(1, std::memory_order_relaxed);
    });
    // A second call finds nothing to restore and answers 0.
    m_prepared.clear();
    return restored.load();
}
