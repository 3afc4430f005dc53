#pragma once

#include <QString>

// Plain text out of a fragment of HTML.
class DQHtmlText {
public:
    DQHtmlText() = delete;

    // Removes every span from "<" to the next ">".
    static QString stringByStrippingHTML(const QString& html);
};
