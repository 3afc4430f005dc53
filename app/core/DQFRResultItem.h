#pragma once

#include "engine/ZORAudioFile.h"

#include <QString>

#include <limits>
#include <memory>
#include <optional>

// A range of UTF-16 units in a text.
struct DQRange {
    qint64 location = 0;
    qint64 length = 0;
    bool operator==(const DQRange&) const = default;
};

// The location of a range that was not found.
constexpr qint64 DQNotFound = std::numeric_limits<qint64>::max();

// The dictionary of a file a hit was found in.
enum class DQFRSource { ReadInfo, CustomTags, URLCustomTags };

// One find-and-replace hit: where the found text lies in one field value of one file. The
// controls that show the field read resultFoundRange() and resultFoundValue().
class DQFRResultItem {
public:
    // The file of the hit; the library owns it.
    ZORAudioFilePtr audio() const { return m_audio.lock(); }
    void setAudio(std::weak_ptr<ZORAudioFile> audio) { m_audio = std::move(audio); }
    // The tag field key, or the custom tag's name, under which the value was found.
    const QString& key() const { return m_key; }
    void setKey(const QString& key) { m_key = key; }
    // The dictionary that holds the key; a replace changes only that one.
    DQFRSource source() const { return m_source; }
    void setSource(DQFRSource source) { m_source = source; }
    // The Find text as typed when the search ran.
    const QString& findValue() const { return m_findValue; }
    void setFindValue(const QString& value) { m_findValue = value; }
    // The Replace text at the moment this hit was replaced; none until then.
    const std::optional<QString>& replaceValue() const { return m_replaceValue; }
    void setReplaceValue(const std::optional<QString>& value) { m_replaceValue = value; }
    // The whole field value that was searched.
    const QString& srcValue() const { return m_srcValue; }
    void setSrcValue(const QString& value) { m_srcValue = value; }
    // Where the found text lies in srcValue().
    DQRange foundRg() const { return m_foundRg; }
    void setFoundRg(DQRange range) { m_foundRg = range; }
    bool replaced() const { return m_replaced; }
    void setReplaced(bool replaced) { m_replaced = replaced; }

    // foundRg() until replaced; then its location with the length of the replace text.
    DQRange resultFoundRange() const;
    // The found text until replaced; then the replace text.
    QString resultFoundValue() const;

private:
    std::weak_ptr<ZORAudioFile> m_audio;
    QString m_key;
    DQFRSource m_source = DQFRSource::ReadInfo;
    QString m_findValue;
    std::optional<QString> m_replaceValue;
    QString m_srcValue;
    DQRange m_foundRg;
    bool m_replaced = false;
};

using DQFRResultItemPtr = std::shared_ptr<DQFRResultItem>;
