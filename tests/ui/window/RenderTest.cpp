// Risk: the window paints something other than the unit with its LCD on top
// (a misplaced or hidden LCD, a stale picture). With LUMIVANE_WINDOW_PNG set,
// the rendered window is saved there to be looked at.
#include "WindowTestSupport.h"

#include "platform/forms/PictureBox.h"
#include "resources/ResourcePaths.h"
#include "resources/UnitLayout.h"

#include <QImage>
#include <QPixmap>

using Render = WindowTest;

TEST_F(Render, TheWindowShowsTheUnitWithTheLcdOverItsWindow)
{
    ASSERT_EQ(unit.Ctl({"init", "--serial", "4711", "--firmware", "1.2.7", "--battery", "3.7"}), 0);
    ASSERT_EQ(unit.Ctl({"plug"}), 0);
    StartAndComplete();
    Poll();

    const QImage shown = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const QString path = qEnvironmentVariable("LUMIVANE_WINDOW_PNG"); !path.isEmpty()) {
        EXPECT_TRUE(shown.save(path));
    }

    ASSERT_EQ(shown.size(), QSize(resources::kUnitWidth, resources::kCollapsedHeight));
    const QRect lcd(resources::kLcdLeft, resources::kLcdTop, resources::kLcdWidth, resources::kLcdHeight);
    EXPECT_EQ(shown.copy(lcd), Control<platform::PictureBox>("picLCD").Image().convertToFormat(QImage::Format_RGB32));
    const QImage unitPicture =
        QImage(QString::fromLatin1(resources::kUnitPicture)).convertToFormat(QImage::Format_RGB32);
    for (const QPoint& outside : {QPoint(0, 0), QPoint(150, 60), QPoint(390, 100), QPoint(100, 196)})
        EXPECT_EQ(shown.pixel(outside), unitPicture.pixel(outside)) << outside.x() << "," << outside.y();
}
