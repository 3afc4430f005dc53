#pragma once

#include <QString>

#include <optional>

class ZORAudioFile;

// The process-wide text encoding of legacy 8-bit tag text (a codec name), "UTF-8" at launch.
// Changed on the main thread, read from any thread.
QString gEncoding();
void setGEncoding(const QString& encodingName);

// The setting that takes the time tags out of downloaded lyrics.
extern const QString DQTrimLRCTimeKey;

// The application's own helpers beside the base library's toolbox.
class ZORExtension {
public:
    ZORExtension() = delete;

    // The text re-decoded in gEncoding(): "" for none or empty; the text itself when it has no
    // Latin-1 form, does not decode (which is logged) or decodes to nothing.
    static QString convertStringToGEncoding(const std::optional<QString>& text);
    // A value of a file's key as shown: re-decoded in gEncoding() only when it is text the file
    // stores as 8-bit characters (ZORAudioFile::isLegacyText()); Unicode and typed text as it is.
    static QString convertValueToGEncoding(const ZORAudioFile& file, const QString& key,
                                           const std::optional<QString>& value);
    // With the setting DQTrimLRCTimeKey on, every bracketed span (time and header tags) taken out
    // and the ends trimmed; otherwise the text as given.
    static std::optional<QString> trimUselessInfoInLRC(const std::optional<QString>& text);
    // The name of a key's named setter, "set" and the key with its first letter upper-cased
    // ("BPM" gives "setBPM"); none for a key shorter than two characters.
    static std::optional<QString> getSetterWithKey(const QString& key);
    // Percent-escapes what a URL may not hold in the encoding (an IANA name); the URL's
    // reserved characters stay as they are, so it does not serve for query arguments.
    static QString URLencode(const QString& text, const QString& stringEncoding);
    // Opens the address in the user's program for it; failures are ignored.
    static void openURLWithUrlString(const QString& urlString);
};
