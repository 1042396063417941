/*
 * Converts a soft-edged drawing to the keyed 24-bit picture, and patches the pressed buttons into
 * the unit picture. ToKeyedPicture reads premultiplied pixels and writes opaque RGB, one pixel at
 * a time. WithButtonsFrom copies the rectangles listed in UnitLayout.
 */
#include "KeyedPicture.h"

#include "resources/UnitLayout.h"

#include <QPainter>

namespace picturegen {

namespace {

// The dark edge colour shows through the uncovered share of partly covered pixels.
constexpr int kEdgeRed = 10, kEdgeGreen = 12, kEdgeBlue = 15;

// Composites a premultiplied channel over the edge channel. Channel 100 at alpha 200 over edge 15
// gives 100 + 15·55/255 = 103 with integer division. A premultiplied channel never exceeds alpha,
// so the result stays within 255.
int Blend(int premultiplied, int alpha, int edge)
{
    return premultiplied + edge * (255 - alpha) / 255;
}

} // namespace

QImage ToKeyedPicture(const QImage& drawing)
{
    // The loop reads each scan line as QRgb values and Blend expects premultiplied channels; this
    // format provides both.
    const QImage source = drawing.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage keyed(source.size(), QImage::Format_RGB888);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const int alpha = qAlpha(in[x]);
            QRgb out = kKeyColour;
            // Alpha 128 and above counts as inside; anything below becomes the key colour.
            if (alpha >= 128) {
                out = qRgb(Blend(qRed(in[x]), alpha, kEdgeRed), Blend(qGreen(in[x]), alpha, kEdgeGreen),
                           Blend(qBlue(in[x]), alpha, kEdgeBlue));
                if (out == kKeyColour)
                    out = qRgb(254, 0, 255);
            }
            keyed.setPixel(x, y, out);
        }
    }
    return keyed;
}

QImage WithButtonsFrom(const QImage& up, const QImage& pressed)
{
    QImage result = up;
    QPainter painter(&result);
    // Source mode makes the pressed pixels replace the copied pixels instead of being blended over
    // them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const resources::ButtonRect& r : resources::kButtonRects) {
        // A width of right − left leaves out the right column and the bottom row.
        const QRect copied(r.left, r.top, r.right - r.left, r.bottom - r.top);
        // The source and target rectangles sit at the same position, so each button lands where it
        // was drawn.
        painter.drawImage(copied.topLeft(), pressed, copied);
    }
    return result;
}

} // namespace picturegen
