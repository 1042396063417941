/*
 * Fills a property bag with the progress bars' designed pictures, repetition step, back colour and
 * value, so that a bar can read its properties from it.
 */
#include "ui/window/ProgressBarDesign.h"

#include "platform/forms/Colors.h"
#include "resources/ResourcePaths.h"

#include <QImage>

namespace ui {

controls::PropertyBag ProgressBarDesign()
{
    controls::PropertyBag design;
    // Each picture is loaded from its resource path when the bag is built; a missing file gives a
    // null image.
    design.WriteProperty(QStringLiteral("ProgressPicture"), QImage(QString::fromLatin1(resources::kProgressPicture)));
    design.WriteProperty(QStringLiteral("BackPicture"), QImage(QString::fromLatin1(resources::kProgressBackPicture)));
    design.WriteProperty(QStringLiteral("ImageRepStep"), 4.0f);
    design.WriteProperty(QStringLiteral("BackColour"), platform::RgbColor(0, 0, 64));
    design.WriteProperty(QStringLiteral("Value"), 50);
    return design;
}

} // namespace ui
