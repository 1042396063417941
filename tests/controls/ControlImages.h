#pragma once
// Looking at what a control drew: its pixels, and a PNG of it for a person to
// look at when LUMIVANE_CONTROLS_PNG_DIR names a folder.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <functional>

namespace controls_test {

inline QImage Drawn(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The smallest rectangle around every pixel that passes `is`.
inline QRect PixelsWhere(const QImage& image, const std::function<bool(QRgb)>& is)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (is(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

inline int CountWhere(const QImage& image, const std::function<bool(QRgb)>& is)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += is(image.pixel(x, y)) ? 1 : 0;
    }
    return count;
}

inline bool IsDark(QRgb rgb)
{
    return qGray(rgb) < 100;
}

inline void SaveForLooking(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("LUMIVANE_CONTROLS_PNG_DIR");
    if (!folder.isEmpty())
        image.scaled(image.size() * 3).save(QDir(folder).filePath(name + ".png"));
}

} // namespace controls_test
