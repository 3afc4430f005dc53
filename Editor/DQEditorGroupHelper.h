#pragma once

#include <QMap>
#include <QStringList>

#include <optional>

// The tag groups of the editor: 0 general (with the lyric and the artwork), 1 additional,
// 2 advanced, 3 custom (no fixed keys), 4 TV. A panel's group, its tab's group and the
// group's key list share the number.
enum DQTagGroupType : quint32 {
    DQTagGroupGeneral = 0,
    DQTagGroupAdditional = 1,
    DQTagGroupAdvanced = 2,
    DQTagGroupCustom = 3,
    DQTagGroupTV = 4,
};

// The fixed key lists of the tag groups; only membership matters to the callers.
class DQEditorGroupHelper {
public:
    static DQEditorGroupHelper& sharedHelper();

    // The keys of a group; none for a number outside 0 to 4.
    std::optional<QStringList> getContentTagKeys(quint32 group) const;

    const QMap<quint32, QStringList>& dicTags() const { return m_dicTags; }
    void setDicTags(const QMap<quint32, QStringList>& value) { m_dicTags = value; }

private:
    DQEditorGroupHelper();

    QMap<quint32, QStringList> m_dicTags;
};
