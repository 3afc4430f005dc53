#pragma once

#include <QDomElement>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ZORAudioFile;
class ZORMP4MovieInfo;
using ZORMP4MovieInfoPtr = std::shared_ptr<ZORMP4MovieInfo>;

// The credits of an MP4 video, kept in one freeform item as an XML property list: the studio,
// and lists of cast, directors, co-directors, screenwriters and producers, each list one
// string of names joined with ", ".
class ZORMP4MovieInfo {
public:
    // None when the text is not well-formed XML. The text comes from files: no external
    // definition or entity is ever loaded.
    static ZORMP4MovieInfoPtr movieInfoFromXMLString(const QString& xml);
    // The six credit values of an MP4-family file; none for any other file.
    static ZORMP4MovieInfoPtr movieInfoFromM4AAudio(const ZORAudioFile* file);
    // The text of the element after each key of each dict child of node, joined with ", ".
    static QString getNodeStringValues(const QDomElement& node);
    // The keys of the six credits, as the property list and the file's fields name them.
    static const QStringList& keys();

    // The property list holding the credits that are not empty.
    QString outputXml() const;

    const std::optional<QString>& studio() const { return m_studio; }
    void setStudio(const std::optional<QString>& value) { m_studio = value; }
    const std::optional<QString>& cast() const { return m_cast; }
    void setCast(const std::optional<QString>& value) { m_cast = value; }
    const std::optional<QString>& directors() const { return m_directors; }
    void setDirectors(const std::optional<QString>& value) { m_directors = value; }
    const std::optional<QString>& codirectors() const { return m_codirectors; }
    void setCodirectors(const std::optional<QString>& value) { m_codirectors = value; }
    const std::optional<QString>& screenwriters() const { return m_screenwriters; }
    void setScreenwriters(const std::optional<QString>& value) { m_screenwriters = value; }
    const std::optional<QString>& producers() const { return m_producers; }
    void setProducers(const std::optional<QString>& value) { m_producers = value; }

    // Append one entry to the dict being rendered: a list of names (trimmed, empty ones
    // left out) as an array of {name} dicts, or one string as it is.
    static void insertElementsWithKey(const QString& key, const QStringList& values, QDomElement& root);
    static void insertElementsWithKey(const QString& key, const QString& string, QDomElement& root);

private:
    std::optional<QString> m_studio;
    std::optional<QString> m_cast;
    std::optional<QString> m_directors;
    std::optional<QString> m_codirectors;
    std::optional<QString> m_screenwriters;
    std::optional<QString> m_producers;
};
