#pragma once

#include "engine/ZORAudioFile.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <span>
#include <vector>

// The case-folded texts of one search type's field by slot, each read again only once its file's
// values changed, and the search over them. Slots are the list's: the file of each slot, none
// for a free one. Used on the main thread only.
class DQLibrarySearchIndex {
public:
    using SlotFiles = std::span<const ZORAudioFile* const>;

    DQLibrarySearchIndex();
    ~DQLibrarySearchIndex();

    // The field matched by each search type, by type number.
    static const QStringList& searchFields();
    static bool isSearchType(qint32 searchType) { return searchType >= 0 && searchType < searchFields().size(); }

    // Brings the texts of the files in these slots up to date; the texts of another type are
    // dropped, as only one field's are kept. A type outside the table changes nothing.
    void refresh(qint32 searchType, SlotFiles files, const std::vector<quint32>& slotIds);
    // By slot: whether the file's field holds the text without regard to case; a type outside the
    // table matches nothing.
    std::vector<char> matches(qint32 searchType, const QString& text, SlotFiles files);
    // The slot's file left the list.
    void release(quint32 slot);
    void clear();

private:
    struct Texts;
    std::unique_ptr<Texts> m_texts;
};
