#pragma once
// Twips, the forms' unit of position and size: 1440 to the logical inch, so
// twips per pixel = 1440 / the primary screen's logical DPI (15 at 96 DPI).

namespace platform {

double TwipsPerPixelX();
double TwipsPerPixelY();

// Whole pixels, rounded to the nearest.
int PixelsFromTwipsX(double twips);
int PixelsFromTwipsY(double twips);
double TwipsFromPixelsX(int pixels);
double TwipsFromPixelsY(int pixels);

// The primary screen's full size in twips.
double ScreenWidth();
double ScreenHeight();

} // namespace platform
