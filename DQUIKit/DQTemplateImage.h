#pragma once

#include <QColor>
#include <QIcon>
#include <QSize>

class QAbstractButton;

// Images drawn as a shape only: every pixel takes the given colour and keeps its alpha,
// so an icon follows the text colour of a light or dark palette.
class DQTemplateImage {
public:
    // A null icon stays null. fallbackSize serves icons that know no size of their own.
    static QIcon tinted(const QIcon& icon, const QColor& color, const QSize& fallbackSize);
    // Tints a button's own image in the colour.
    static void markImageOf(QAbstractButton& button, const QColor& color);
};
