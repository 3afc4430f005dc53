#pragma once

#include "Editor/DQCommonValueCache.h"
#include "Editor/DQTagsTransformerDataSource.h"

#include <QList>
#include <QString>

#include <optional>

// The bridge between one tag panel and the files selected in the library: reads answer the
// value the files share (none when they differ), writes go into every file at once.
// The files are asked of the data source on every call and never kept; the shared values are
// kept in DQCommonValueCache while the files' values stay. Main thread only.
class DQBaseTagsTransformer {
public:
    virtual ~DQBaseTagsTransformer() = default;

    // The shared value, re-decoded in the chosen text encoding; none when the files differ,
    // "" with no file and for a section header.
    std::optional<QString> getter(const QString& key) const;
    // Puts the value (none counts as "") into every file; nothing for a section header, and
    // nothing when the container cannot hold the value (see refusalForValue()).
    void setter(const QString& key, const std::optional<QString>& value);
    // getter() over the values as last read from disk.
    std::optional<QString> originalGetter(const QString& key) const;
    // Gives every file its own as-read value back.
    virtual void restore(const QString& key);
    // Whether the shared value differs from the shared as-read one; a difference between the
    // files counts as empty on either side.
    virtual bool isDirtyWithKey(const QString& key) const;

    // A short message when the files of this panel cannot store the value under the key;
    // none when they can. The base accepts every value.
    virtual std::optional<QString> refusalForValue(const QString& key, const QString& value) const;

    QList<ZORAudioFilePtr> audioFiles() const;
    DQTagsTransformerDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(DQTagsTransformerDataSource* dataSource) { m_dataSource = dataSource; }

protected:
    // Tells the rest of the window that the files took a new value under the key.
    void valueChanged(const QString& key) const;
    // The shared value of part(file) over the files, as DQCommonValueCache keeps it under name.
    std::optional<QString> commonValue(DQCommonValueCache::Side side, const QString& name,
                                       const DQCommonValueCache::Part& part) const;

private:
    // A value the files share, as shown: re-decoded where the files store it as 8-bit text.
    std::optional<QString> shown(const QString& key, const std::optional<QString>& common) const;

    DQTagsTransformerDataSource* m_dataSource = nullptr;
};
