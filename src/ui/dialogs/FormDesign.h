#pragma once
// What the program's small dialog windows share in their design: controls
// placed by rectangles designed in twips, on the button-face colour.

#include "controls/PropertyBag.h"

#include <QRect>
#include <QRectF>
#include <QSizeF>

class QWidget;

namespace ui {

// The pixel rectangle of a rectangle designed in twips; each edge length is
// converted on its own, as the forms place their controls.
QRect PixelRect(const QRectF& twips);
QSize PixelSize(const QSizeF& twips);

// Fills the window's background with the button-face colour.
void UseButtonFaceBackground(QWidget& window);

// What a form tells its drawn control of that name about itself.
controls::AmbientProperties AmbientOf(const QWidget& form, const QString& displayName);

} // namespace ui
