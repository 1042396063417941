/*
 * Converts between twips and pixels using the primary screen's logical DPI, or 96 when there is no
 * screen.
 */
#include "platform/forms/Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace platform {
namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kFallbackDpi = 96.0; // no screen at all

QScreen* PrimaryScreen()
{
    return QGuiApplication::primaryScreen();
}

} // namespace

double TwipsPerPixelX()
{
    const QScreen* screen = PrimaryScreen();
    // At 96 DPI a pixel is 1440 / 96 = 15 twips; at 120 DPI it is 12.
    return kTwipsPerInch / (screen ? screen->logicalDotsPerInchX() : kFallbackDpi);
}

double TwipsPerPixelY()
{
    const QScreen* screen = PrimaryScreen();
    return kTwipsPerInch / (screen ? screen->logicalDotsPerInchY() : kFallbackDpi);
}

int PixelsFromTwipsX(double twips)
{
    // Rounds to the nearest pixel: 1000 twips at 15 twips per pixel is 66.7, so 67.
    return static_cast<int>(std::lround(twips / TwipsPerPixelX()));
}

int PixelsFromTwipsY(double twips)
{
    return static_cast<int>(std::lround(twips / TwipsPerPixelY()));
}

double TwipsFromPixelsX(int pixels)
{
    return pixels * TwipsPerPixelX();
}

double TwipsFromPixelsY(int pixels)
{
    return pixels * TwipsPerPixelY();
}

double ScreenWidth()
{
    const QScreen* screen = PrimaryScreen();
    // With no screen the size is 0; a 1920-pixel-wide screen at 96 DPI is 28800 twips.
    return screen ? TwipsFromPixelsX(screen->geometry().width()) : 0.0;
}

double ScreenHeight()
{
    const QScreen* screen = PrimaryScreen();
    return screen ? TwipsFromPixelsY(screen->geometry().height()) : 0.0;
}

} // namespace platform
