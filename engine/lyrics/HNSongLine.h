#pragma once

#include "engine/lyrics/HNTextRange.h"

#include <QList>
#include <QString>

#include <memory>

// One parsed lyric line: a timed line with its times, or an ID-tag line such as [ar:Someone].
class HNSongLine {
public:
    const QList<double>& aryTimes() const { return m_aryTimes; }
    void appendTime(double seconds) { m_aryTimes.append(seconds); }

    // The text without tags; for an ID-tag line the tag's value.
    const QString& lineText() const { return m_lineText; }
    void setLineText(const QString& text) { m_lineText = text; }

    // Where the line stands in the text it was last rendered into.
    HNTextRange txtRg() const { return m_txtRg; }
    void setTxtRg(HNTextRange range) { m_txtRg = range; }

    // The first time, or 0 for a line without times.
    double playTime() const { return m_aryTimes.isEmpty() ? 0.0 : m_aryTimes.first(); }

    bool isProperty() const { return m_isProperty; }
    void setIsProperty(bool isProperty) { m_isProperty = isProperty; }

    // The ID tag's two-letter name.
    const QString& propertyStr() const { return m_propertyStr; }
    void setPropertyStr(const QString& name) { m_propertyStr = name; }

    QString description() const;

private:
    QList<double> m_aryTimes;
    QString m_lineText;
    HNTextRange m_txtRg;
    bool m_isProperty = false;
    QString m_propertyStr;
};

using HNSongLinePtr = std::shared_ptr<HNSongLine>;
