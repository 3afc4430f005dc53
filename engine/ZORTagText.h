#pragma once

#include <QByteArray>
#include <QString>

#include <variant>

// One value of a file's value maps. A long text whose UTF-8 form is shorter than its UTF-16
// form (a lyric or a long comment in a Latin script) is held as UTF-8 bytes and decoded when
// asked, so that it costs about one byte a character; any other text stays a QString. Which
// form a text takes depends on the text alone, so two values are equal exactly when they hold
// the same form with the same content.
class ZORTagText {
public:
    // The least UTF-16 units a text needs to be held as UTF-8.
    static constexpr qsizetype CompactFrom = 128;

    ZORTagText() = default;
    // Implicit both ways, so that a value map takes and gives texts as a map of QString does.
    ZORTagText(const QString& text)
        : m_held(held(QString(text)))
    {
    }
    ZORTagText(QString&& text)
        : m_held(held(std::move(text)))
    {
    }
    // The text of UTF-8 or Latin-1 bytes, held as the text decoded from them would be, without
    // its UTF-16 form in between where it is held as UTF-8: a text may be a hundred megabytes.
    static ZORTagText fromUtf8(QByteArray bytes);
    static ZORTagText fromLatin1(QByteArrayView bytes);

    // The text itself.
    QString toString() const
    {
        if (const QString* text = std::get_if<QString>(&m_held))
            return *text;
        return QString::fromUtf8(std::get<QByteArray>(m_held));
    }
    operator QString() const { return toString(); }

    bool isEmpty() const
    {
        const QString* text = std::get_if<QString>(&m_held);
        return text && text->isEmpty();
    }
    // The length in UTF-16 units, as QString::size() gives it.
    qsizetype size() const;
    // Whether the text is held as UTF-8.
    bool isCompact() const { return std::holds_alternative<QByteArray>(m_held); }
    // The bytes of text storage the value keeps.
    qsizetype heldBytes() const;

    friend bool operator==(const ZORTagText& left, const ZORTagText& right)
    {
        const QString* leftText = std::get_if<QString>(&left.m_held);
        const QString* rightText = std::get_if<QString>(&right.m_held);
        if (leftText && rightText)
            return *leftText == *rightText;
        if (leftText || rightText)
            return false;
        return std::get<QByteArray>(left.m_held) == std::get<QByteArray>(right.m_held);
    }
    friend bool operator==(const ZORTagText& left, const QString& right)
    {
        if (const QString* text = std::get_if<QString>(&left.m_held))
            return *text == right;
        return right.size() >= CompactFrom && left == ZORTagText(right);
    }

private:
    static std::variant<QString, QByteArray> held(QString&& text);

    std::variant<QString, QByteArray> m_held;
};
