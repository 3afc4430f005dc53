#pragma once

#include <QString>

#include <memory>
#include <optional>

class DQTagEditorItem;
using DQTagEditorItemPtr = std::shared_ptr<DQTagEditorItem>;

// The pseudo tag key of a section header.
extern const QString DQTagEditorSectionKey;

// One field of a tag panel: the tag key it edits, its caption key, the edit-cell class that
// draws it, and whether its "Apply to all" box is ticked.
class DQTagEditorItem {
public:
    // The caption is the key's display name; none when the tag map has no name for it.
    static DQTagEditorItemPtr itemWithKey(const QString& tagKey, const QString& identifier);
    static DQTagEditorItemPtr itemWithKey(const QString& tagKey, const std::optional<QString>& title,
                                          const QString& identifier);
    static DQTagEditorItemPtr textFieldItemWithKey(const QString& tagKey);
    static DQTagEditorItemPtr textFieldItemWithKey(const QString& tagKey, const QString& title);
    static DQTagEditorItemPtr checkboxItemWithKey(const QString& tagKey);
    static DQTagEditorItemPtr checkboxItemWithKey(const QString& tagKey, const QString& title);
    static DQTagEditorItemPtr comboxItemWithKey(const QString& tagKey);
    static DQTagEditorItemPtr comboxItemWithKey(const QString& tagKey, const QString& title);
    static DQTagEditorItemPtr popBtnItemWithKey(const QString& tagKey);
    static DQTagEditorItemPtr popBtnItemWithKey(const QString& tagKey, const QString& title);

    const QString& tagKey() const { return m_tagKey; }
    void setTagKey(const QString& value) { m_tagKey = value; }
    const std::optional<QString>& title() const { return m_title; }
    void setTitle(const std::optional<QString>& value) { m_title = value; }
    const QString& identifier() const { return m_identifier; }
    void setIdentifier(const QString& value) { m_identifier = value; }
    bool applyAllChecked() const { return m_applyAllChecked; }
    void setApplyAllChecked(bool value) { m_applyAllChecked = value; }

private:
    QString m_tagKey;
    std::optional<QString> m_title;
    QString m_identifier;
    bool m_applyAllChecked = false;
};
