#pragma once

#include <QString>

#include <optional>

// The process-wide text encoding of legacy 8-bit tag text (an IANA name), "UTF-8" at launch.
// Read from any thread.
QString gEncoding();
void setGEncoding(const QString& encodingName);

// The application's own helpers beside the base library's toolbox.
class ZORExtension {
public:
    ZORExtension() = delete;

    // The text re-decoded in gEncoding(): "" for none or empty; the text itself when it has no
    // Latin-1 form or does not decode.
    static QString convertStringToGEncoding(const std::optional<QString>& text);
    // The one-time tip that apply-to-all values are written by Save; not shown again once the
    // user ticked "Do not show next time" (the setting "bShowSaveAllTip" then holds NO).
    static void promptForSaveAllCheckboxClick();
};
