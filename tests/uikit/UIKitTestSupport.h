#pragma once

#include <QImage>

namespace uikittest {

// A picture of a solid colour.
QImage solidImage(const QSize& size, const QColor& colour);

} // namespace uikittest
