/*
 * Helpers the dialogs share: they turn twips designs into pixel geometry, paint the button-face
 * background and give drawn controls their ambient properties.
 */
#include "ui/dialogs/FormDesign.h"

#include "controls/OleColor.h"
#include "platform/forms/Colors.h"
#include "platform/forms/Twips.h"

#include <QPalette>
#include <QWidget>

namespace ui {

QRect PixelRect(const QRectF& twips)
{
    // Origin and size are converted separately, so the right edge is the converted left plus the
    // converted width, not a converted right edge.
    return QRect(QPoint(platform::PixelsFromTwipsX(twips.left()), platform::PixelsFromTwipsY(twips.top())),
                 PixelSize(twips.size()));
}

QSize PixelSize(const QSizeF& twips)
{
    return QSize(platform::PixelsFromTwipsX(twips.width()), platform::PixelsFromTwipsY(twips.height()));
}

void UseButtonFaceBackground(QWidget& window)
{
    QPalette face = window.palette();
    // The button-face colour is translated to a concrete colour before it becomes the palette's
    // window colour.
    face.setColor(QPalette::Window, QColor::fromRgb(platform::ToQRgb(controls::TranslateColor(controls::kButtonFace))));
    window.setPalette(face);
    // Autofill makes the widget itself paint the palette's window colour behind its children.
    window.setAutoFillBackground(true);
}

controls::AmbientProperties AmbientOf(const QWidget& form, const QString& displayName)
{
    return controls::AmbientProperties{displayName, form.font(), controls::kButtonFace, controls::kButtonText};
}

} // namespace ui
