// Prints how long the LCD takes to draw a row and a screenful of raw dots on a
// shown surface (run with QT_QPA_PLATFORM=offscreen on a machine without a display).
#include "lcd/LCDclass.h"
#include "platform/forms/Colors.h"
#include "platform/forms/PictureBox.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::PictureBox surface;
    surface.resize(232, 97);
    surface.SetForeColor(0);
    surface.SetBackColor(platform::RgbColor(255, 192, 128));
    surface.show();
    LCDclass lcd;
    lcd.SetLCDpicture(&surface);

    constexpr int kRows = 4000;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kRows; ++i)
        lcd.Display(i % 4 + 1, QStringLiteral("Row %1 of the LCD").arg(i));
    const double rowMicros = clock.nsecsElapsed() / 1000.0 / kRows;

    constexpr int kScreens = 200;
    clock.restart();
    for (int i = 0; i < kScreens; ++i) {
        for (int x = -1; x <= 110; ++x)
            for (int y = -1; y <= 43; ++y)
                lcd.DisplayPoint(x, y, static_cast<int16_t>(i % 2));
        lcd.Unfreeze();
    }
    const double screenMicros = clock.nsecsElapsed() / 1000.0 / kScreens;

    std::printf("Display (1,260 pixel writes and a refresh): %.1f us per row\n", rowMicros);
    std::printf("DisplayPoint over the whole raw grid and Unfreeze: %.1f us per screen\n", screenMicros);
    return 0;
}
