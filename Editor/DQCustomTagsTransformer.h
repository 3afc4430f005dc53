#pragma once

#include "Editor/DQBaseTagsTransformer.h"
#include "Editor/DQCustomTagItem.h"
#include "Editor/DQRevisionStamp.h"

#include <QList>

// Told when a write changed the custom fields of the selected files.
class DQCustomTagsTransformerDelegate {
public:
    virtual ~DQCustomTagsTransformerDelegate() = default;
    virtual void customTagsDirtyStatusChanged() {}
};

// The user-defined text and web-address fields of the selected files as one list of rows (one
// per name and kind, text rows first), and the writes that add, change or empty one field in
// every selected file. Main thread only.
class DQCustomTagsTransformer : public DQBaseTagsTransformer {
public:
    // Rebuilds the rows from the selected files; rows are new objects, so their flags start off.
    void reloadData();
    // Writes the value (none writes "") under the name into every selected file; an empty name
    // changes nothing and tells nobody, a kind other than 0 and 1 writes nothing.
    void setTagValue(const std::optional<QString>& value, const QString& key, qint32 type);
    // Empties the field in every selected file that has it (the name stays until the save).
    void removeTagForKey(const QString& key, qint32 type);
    void notifyDirtyStatusChange();
    // Whether a selected file's custom or web-address fields differ from those read; the key is
    // not looked at.
    bool isDirtyWithKey(const QString& key) const override;

    const QList<DQCustomTagItemPtr>& tagItems() const { return m_tagItems; }
    void setDelegate(DQCustomTagsTransformerDelegate* delegate) { m_delegate = delegate; }

private:
    // Appends the rows of that kind to the kept rows.
    void appendCustomRows(const QList<ZORAudioFilePtr>& files, qint32 type);
    // Stores value under key in each selected file whose map of that kind passes filter
    // (nothing for another kind); a file that changed recomputes its dirty state.
    template <class Filter>
    void storeInFiles(const QString& key, const QString& value, qint32 type, Filter filter);

    QList<DQCustomTagItemPtr> m_tagItems;
    // The rows as last made, and the files' values they were made from.
    QList<DQCustomTagItem> m_keptRows;
    DQRevisionStamp m_keptFrom;
    DQCustomTagsTransformerDelegate* m_delegate = nullptr;
};
