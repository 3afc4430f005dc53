#include "library/DQLibrarySearchIndex.h"

#include "library/DQLibraryUtils.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Slices.h"

#include <algorithm>
#include <numeric>

namespace {

// Case folding of each character on its own, as the case-insensitive search compares them.
void appendFolded(QStringView text, std::vector<char16_t>& out)
{
    const size_t at = out.size();
    out.resize(at + size_t(text.size()));
    char16_t* folded = out.data() + at;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit < 0x80) {
            folded[i] = unit >= u'A' && unit <= u'Z' ? char16_t(unit + 0x20) : unit;
            continue;
        }
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t original = QChar::surrogateToUcs4(unit, text.at(i + 1).unicode());
            const char32_t foldedPoint = QChar::toCaseFolded(original);
            // Folding keeps a character in its plane; the length must not change.
            const char32_t point = QChar::requiresSurrogates(foldedPoint) ? foldedPoint : original;
            folded[i] = QChar::highSurrogate(point);
            folded[++i] = QChar::lowSurrogate(point);
            continue;
        }
        folded[i] = char16_t(QChar::toCaseFolded(char32_t(unit)));
    }
}

QString foldedText(const QString& text)
{
    std::vector<char16_t> folded;
    folded.reserve(size_t(text.size()));
    appendFolded(text, folded);
    return QString(reinterpret_cast<const QChar*>(folded.data()), qsizetype(folded.size()));
}

// The folded texts one slice made, in a pool of its own.
struct FoldedSlice {
    struct Made {
        quint32 slot;
        quint64 stamp; // the values' revision + 1; 0 for a free slot
        size_t offset;
        quint32 length;
    };
    std::vector<char16_t> pool;
    std::vector<Made> made;
};

// How the searched field is read from a file.
class FieldReader {
public:
    explicit FieldReader(const QString& field)
        : m_field(field)
        , m_byFileName(field == QLatin1String("fileName"))
        // A named field's getter answers the working value under its own name; read in place.
        , m_named(DQLibraryUtils::namedGetter(field) != nullptr)
    {
    }

    void appendFoldedValue(const ZORAudioFile& file, std::vector<char16_t>& pool) const
    {
        if (m_byFileName) {
            appendFolded(file.fileName(), pool);
            return;
        }
        if (!m_named)
            return;
        const ZORAudioFile::TagDic& values = file.dicReadInfo();
        const auto value = values.constFind(m_field);
        if (value != values.constEnd())
            appendFolded(value.value().toString(), pool);
    }

private:
    QString m_field;
    bool m_byFileName;
    bool m_named;
};

} // namespace

// The folded texts of one search type's field by slot, in one pool of UTF-16 units that grows as
// values change and is packed once most of it is stale.
struct DQLibrarySearchIndex::Texts {
    struct Entry {
        quint64 stamp = 0; // the values' revision + 1; 0 before the first read
        size_t offset = 0;
        quint32 length = 0;
    };
    qint32 searchType = -1;
    std::vector<Entry> entries;
    std::vector<char16_t> pool;
    size_t unused = 0; // units of the pool no entry points to

    QStringView text(quint32 slot) const
    {
        const Entry& entry = entries[slot];
        return {pool.data() + entry.offset, qsizetype(entry.length)};
    }
    void forget(quint32 slot)
    {
        if (slot >= entries.size())
            return;
        unused += entries[slot].length;
        entries[slot] = Entry{};
    }
    // Folds, in slices on threads, the texts of the slots whose files changed since.
    std::vector<FoldedSlice> foldChanged(SlotFiles files, const std::vector<quint32>& slotIds) const;
    // Takes the slices' texts into the pool, in their order.
    void take(const std::vector<FoldedSlice>& slices);
    void pack();
};

std::vector<FoldedSlice> DQLibrarySearchIndex::Texts::foldChanged(SlotFiles files,
                                                                  const std::vector<quint32>& slotIds) const
{
    const FieldReader reader(searchFields()[searchType]);
    std::vector<FoldedSlice> slices(platform::Slices::count(slotIds.size()));
    platform::Slices::run(slotIds.size(), slices.size(), [&](size_t begin, size_t end, size_t slice) {
        FoldedSlice& folded = slices[slice];
        for (size_t i = begin; i < end; ++i) {
            const quint32 slot = slotIds[i];
            const ZORAudioFile* file = files[slot];
            const quint64 stamp = file ? file->valuesRevision() + 1 : 0;
            if (entries[slot].stamp == stamp)
                continue;
            const size_t offset = folded.pool.size();
            if (file)
                reader.appendFoldedValue(*file, folded.pool);
            folded.made.push_back({slot, stamp, offset, quint32(folded.pool.size() - offset)});
        }
    });
    return slices;
}

void DQLibrarySearchIndex::Texts::take(const std::vector<FoldedSlice>& slices)
{
    size_t needed = pool.size();
    for (const FoldedSlice& slice : slices)
        needed += slice.pool.size();
    if (needed > pool.capacity())
        pool.reserve(std::max(needed, pool.capacity() * 2));
    for (const FoldedSlice& slice : slices) {
        const size_t base = pool.size();
        pool.insert(pool.end(), slice.pool.cbegin(), slice.pool.cend());
        for (const FoldedSlice::Made& entry : slice.made) {
            forget(entry.slot);
            entries[entry.slot] = {entry.stamp, base + entry.offset, entry.length};
        }
    }
}

void DQLibrarySearchIndex::Texts::pack()
{
    if (unused <= pool.size() / 2)
        return;
    std::vector<char16_t> packed;
    packed.reserve(pool.size() - unused);
    for (Entry& entry : entries) {
        const size_t offset = packed.size();
        packed.insert(packed.end(), pool.begin() + qsizetype(entry.offset),
                      pool.begin() + qsizetype(entry.offset + entry.length));
        entry.offset = offset;
    }
    pool = std::move(packed);
    unused = 0;
}

DQLibrarySearchIndex::DQLibrarySearchIndex() = default;
DQLibrarySearchIndex::~DQLibrarySearchIndex() = default;

const QStringList& DQLibrarySearchIndex::searchFields()
{
    static const QStringList fields{
        QStringLiteral("fileName"),  QStringLiteral("title"),       QStringLiteral("artist"),
        QStringLiteral("album"),     QStringLiteral("albumArtist"), QStringLiteral("composer"),
        QStringLiteral("genre"),     QStringLiteral("date"),        QStringLiteral("grouping"),
        QStringLiteral("publisher"), QStringLiteral("releaseTime"),
    };
    return fields;
}

void DQLibrarySearchIndex::refresh(qint32 searchType, SlotFiles files, const std::vector<quint32>& slotIds)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    if (!isSearchType(searchType))
        return;
    if (!m_texts || m_texts->searchType != searchType) {
        m_texts = std::make_unique<Texts>();
        m_texts->searchType = searchType;
    }
    m_texts->entries.resize(files.size());
    m_texts->take(m_texts->foldChanged(files, slotIds));
    m_texts->pack();
}

std::vector<char> DQLibrarySearchIndex::matches(qint32 searchType, const QString& text, SlotFiles files)
{
    std::vector<char> matching(files.size(), 0);
    if (!isSearchType(searchType))
        return matching;
    // Slot by slot, as the texts lie in the pool.
    std::vector<quint32> everySlot(files.size());
    std::iota(everySlot.begin(), everySlot.end(), 0);
    refresh(searchType, files, everySlot);
    const Texts& texts = *m_texts;
    const QString needle = foldedText(text);
    platform::Slices::run(matching.size(), platform::Slices::count(matching.size()),
                          [&](size_t begin, size_t end, size_t) {
                              for (size_t slot = begin; slot < end; ++slot) {
                                  const QStringView value = texts.text(quint32(slot));
                                  matching[slot] = !value.isEmpty() && value.contains(needle, Qt::CaseSensitive);
                              }
                          });
    return matching;
}

void DQLibrarySearchIndex::release(quint32 slot)
{
    if (m_texts)
        m_texts->forget(slot);
}

void DQLibrarySearchIndex::clear() { m_texts.reset(); }
