#include "Pictures.h"
#include "UnitParts.h"

#include "resources/UnitLayout.h"

namespace picturegen {

QImage DrawUnit(Buttons buttons)
{
    QImage image(resources::kUnitWidth, resources::kUnitHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Each part starts from a fresh pen and brush.
    for (const auto& part : {PaintTray, PaintBody, PaintLabels}) {
        painter.save();
        part(painter);
        painter.restore();
    }
    PaintButtons(painter, buttons);
    return image;
}

} // namespace picturegen
