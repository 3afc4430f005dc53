/*
 * Turns raw tag text, lyrics and addresses into the form the application shows or opens. Legacy
 * 8-bit text arrives with one character per stored byte; those bytes are recovered through Latin-1
 * and decoded again in one process-wide encoding. convertValueToGEncoding() first asks the audio
 * file whether a value is such text, and only then passes it to convertStringToGEncoding(). Where
 * decoding yields nothing usable, the source text comes back, so a wrong encoding never blanks a
 * value.
 */
#include "app/core/ZORExtension.h"

#include "engine/ZORAudioFile.h"

#include "platform/Workspace/Workspace.h"
#include "platform/core/DQLog.h"
#include "platform/core/UserDefaults.h"

#include <QDebug>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// Holds an immutable string behind an atomic pointer: a change swaps the pointer, and a reader on
// another thread keeps the string it has loaded.
std::atomic<std::shared_ptr<const QString>> currentEncoding{std::make_shared<const QString>(QStringLiteral("UTF-8"))};

} // namespace

const QString DQTrimLRCTimeKey = QStringLiteral("TrimLRCTime");

QString gEncoding()
{
    return *currentEncoding.load();
}

void setGEncoding(const QString& encodingName)
{
    currentEncoding.store(std::make_shared<const QString>(encodingName));
}

QString ZORExtension::convertStringToGEncoding(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return QString();
    const QString& source = *text;
    // A character above U+00FF cannot be one widened byte, and toLatin1() would lose it, so such
    // text is left as it is.
    if (!std::all_of(source.cbegin(), source.cend(), [](QChar c) { return c.unicode() <= 0xFF; }))
        return source;
    QByteArray bytes = source.toLatin1();
    // Bytes from the first zero on are dropped: "AB", a zero and "CD" decode as "AB".
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    // Stateless makes a sequence cut off at the end an error instead of a state kept for more
    // input. In UTF-8 the bytes C3 A9 become "é", while a lone E9 fails and the source is
    // returned.
    QStringDecoder decoder(gEncoding().toLatin1().constData(), QStringConverter::Flag::Stateless);
    // Making the QString runs the decoder, so hasError() has a meaning only after this line.
    const QString decoded = decoder.isValid() ? decoder.decode(bytes) : QString();
    if (!decoder.isValid() || decoder.hasError()) {
        DQLogOnce(QStringLiteral("encode error:can't getCString with gEncoding:%1").arg(source));
        return source;
    }
    return decoded.isEmpty() ? source : decoded;
}

QString ZORExtension::convertValueToGEncoding(const ZORAudioFile& file, const QString& key,
                                              const std::optional<QString>& value)
{
    const QString text = value.value_or(QString());
    return file.isLegacyText(key, text) ? convertStringToGEncoding(text) : text;
}

std::optional<QString> ZORExtension::trimUselessInfoInLRC(const std::optional<QString>& text)
{
    if (!platform::UserDefaults::standard().boolForKey(DQTrimLRCTimeKey) || !text || text->isEmpty())
        return text;
    QString cleaned = *text;
    for (;;) {
        // Each pass removes the first span: "[00:12.00][00:15.00]Hello" becomes "Hello" after two.
        // An opening bracket that is never closed gives close = -1 and also stops the loop.
        const qsizetype open = cleaned.indexOf(u'[');
        const qsizetype close = cleaned.indexOf(u']');
        // A closing bracket before the first opening one ends the cleaning there.
        if (open < 0 || close < open)
            break;
        cleaned.remove(open, close - open + 1);
    }
    return cleaned.trimmed();
}

std::optional<QString> ZORExtension::getSetterWithKey(const QString& key)
{
    if (key.size() < 2)
        return std::nullopt;
    return QStringLiteral("set") + key.at(0).toUpper() + key.mid(1);
}

QString ZORExtension::URLencode(const QString& text, const QString& stringEncoding)
{
    QStringEncoder encoder(stringEncoding.toLatin1().constData());
    // An encoding name the encoder does not know falls back to UTF-8. "é" becomes %C3%A9 in UTF-8
    // and %E9 in ISO-8859-1.
    const QByteArray bytes = encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toUtf8();
    // The percent sign is not in this list, so text that is already escaped is escaped again:
    // "%20" becomes "%2520".
    static const QByteArray reserved = QByteArrayLiteral("!*'();:@&=+$,/?#[]~");
    return QString::fromLatin1(bytes.toPercentEncoding(reserved));
}

void ZORExtension::openURLWithUrlString(const QString& urlString)
{
    const QUrl url(urlString);
    if (url.isValid())
        platform::Workspace::openURL(url);
}
