/*
 * Helpers the picture functions share: rounded-rectangle paths, vertical gradients, the one
 * picture font, centred text and the painter's smoothing hints.
 */
#include "Drawing.h"

#include <QFontMetricsF>

namespace picturegen {

QPainterPath RoundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QLinearGradient VerticalGradient(const QRectF& rect, std::initializer_list<std::pair<qreal, QColor>> stops)
{
    // Running from the top-left to the bottom-left corner makes the colour depend on y only; stop
    // positions 0 to 1 span rect's height.
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    for (const auto& [position, colour] : stops)
        gradient.setColorAt(position, colour);
    return gradient;
}

QFont PictureFont(qreal pixelSize, bool bold, qreal letterSpacing)
{
    QFont font(QStringLiteral("Liberation Sans"));
    // The pixel size is rounded, so 7.6 gives 8.
    font.setPixelSize(qRound(pixelSize));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Zero leaves the font's default spacing untouched.
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

void DrawCentredText(QPainter& painter, const QPointF& point, const QString& text)
{
    // Measures with the painter's current font, so setFont must come before this call. With an
    // advance of 100 and spacing 3, the width is 97 and the text starts at x − 48.5.
    QFontMetricsF metrics(painter.font());
    // The trailing letter spacing would push the text off centre.
    const qreal width = metrics.horizontalAdvance(text) - painter.font().letterSpacing();
    painter.drawText(QPointF(point.x() - width / 2, point.y()), text);
}

void Smooth(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

} // namespace picturegen
