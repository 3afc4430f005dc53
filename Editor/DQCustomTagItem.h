#pragma once

#include <QString>

#include <memory>
#include <optional>

class DQCustomTagItem;
using DQCustomTagItemPtr = std::shared_ptr<DQCustomTagItem>;

// One user-defined field over the selected files: its name, the value they share (none when
// they differ), its kind (0 text, 1 web address) and a check flag (apply to all in the custom
// panel, export in the CSV column chooser).
class DQCustomTagItem {
public:
    enum Type : qint32 { NormalText = 0, WebUrl = 1 };

    static DQCustomTagItemPtr item(const QString& key, const std::optional<QString>& value, qint32 type);

    // Same key, value and kind; a row without a common value equals only itself.
    bool isEqual(const DQCustomTagItem* other) const;
    size_t hash() const;

    const QString& key() const { return m_key; }
    void setKey(const QString& value) { m_key = value; }
    const std::optional<QString>& value() const { return m_value; }
    void setValue(const std::optional<QString>& value) { m_value = value; }
    qint32 type() const { return m_type; }
    void setType(qint32 value) { m_type = value; }
    bool allChecked() const { return m_allChecked; }
    void setAllChecked(bool value) { m_allChecked = value; }

private:
    QString m_key;
    std::optional<QString> m_value;
    qint32 m_type = NormalText;
    bool m_allChecked = false;
};
