#pragma once
// Small drawing helpers shared by the pictures.

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <initializer_list>
#include <utility>

namespace picturegen {

QPainterPath RoundedRect(const QRectF& rect, qreal radius);

// A top-to-bottom gradient over rect through the given stops.
QLinearGradient VerticalGradient(const QRectF& rect, std::initializer_list<std::pair<qreal, QColor>> stops);

// The pictures' one typeface, so they look alike on every build machine that
// has the project's fonts.
QFont PictureFont(qreal pixelSize, bool bold, qreal letterSpacing = 0);

// Draws text centred on the point horizontally, with its baseline at point.y.
void DrawCentredText(QPainter& painter, const QPointF& point, const QString& text);

// A painter with antialiasing on, as every picture is drawn.
void Smooth(QPainter& painter);

} // namespace picturegen
