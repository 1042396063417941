// Risk: the drawn button misplaces its caption or edge when pressed, mishandles "&", ignores disabled state, loses
// saved properties, fails on non-Latin scripts, or takes Space otherwise than a mouse press (another picture, a click
// per repeat, a press left drawn when the focus moves).
#include "ControlImages.h"

#include "controls/Fonts.h"
#include "controls/UnicodeButton.h"
#include "platform/forms/Colors.h"

#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace controls;
using namespace controls_test;

namespace {

// Display name, font and colours that a new button reads from its container; cmdTest becomes the
// caption when the saved caption is empty.
const AmbientProperties kAmbient{"cmdTest", ArialFont(8), kButtonFace, kButtonText};
// Inside the two-pixel edge and the one-pixel frame of an 89 x 25 button.
const QRect kFace(3, 3, 89 - 6, 25 - 6);

class UnicodeButtonTest : public ::testing::Test {
protected:
    // Each test starts from a shown 89 x 25 button with 10.8-point Arial.
    void SetUp() override
    {
        button.InitProperties(kAmbient);
        button.SetFont(ArialFont(10.8));
        button.resize(89, 25);
        button.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
        // The focus rectangle has a test of its own.
        button.setFocusPolicy(Qt::NoFocus);
        // Without focus no focus rectangle is drawn, so it cannot mix with the dark caption pixels
        // the tests count.
        button.clearFocus();
    }

    // Undoes SetUp's focus policy for the cases about the focus.
    void GiveFocus()
    {
        button.setFocusPolicy(Qt::StrongFocus);
        // The window is made active first, since focus set in an inactive window does not make
        // HasFocus true.
        button.activateWindow();
        button.setFocus();
    }

    // Sets both the caption and the mnemonic handling before drawing, so each image depends on
    // just those two.
    QImage DrawnWith(const QString& caption, bool useMnemonic)
    {
        button.SetCaption(caption);
        button.SetUseMnemonic(useMnemonic);
        return Drawn(button);
    }

    UnicodeButton button;
};

QRgb System(uint32_t oleColor)
{
    // TranslateColor turns an OLE colour, whether a system index or RGB, into RGB, and ToQRgb
    // makes it comparable with pixels.
    return platform::ToQRgb(TranslateColor(oleColor));
}

// Space as a key held down sends it: its repeats come as release and press
// pairs marked as repeats.
void SendSpace(QWidget& widget, QEvent::Type type, bool autoRepeat)
{
    // The text " " goes with the key as a keyboard sends it; autoRepeat marks the pairs that make
    // up a repeat.
    QKeyEvent key(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), autoRepeat);
    QCoreApplication::sendEvent(&widget, &key);
}

} // namespace

TEST_F(UnicodeButtonTest, PressingSinksTheEdgeAndShiftsTheCaptionOneBorder)
{
    button.SetCaption("Ok");
    const QImage released = Drawn(button);
    // Press and release both happen at (40, 12), inside the face, so the button counts as pressed
    // between them.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(40, 12));
    ASSERT_TRUE(button.Pressed());
    const QImage pressed = Drawn(button);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(40, 12));
    EXPECT_FALSE(button.Pressed());

    EXPECT_EQ(released.pixel(0, 0), System(0x80000014)); // highlight at the top left when raised
    EXPECT_EQ(pressed.pixel(0, 0), System(0x80000015));  // dark shadow when sunken
    // Dark pixels within the face are the caption; once pressed, their box moves one pixel right
    // and one down.
    const QRect before = PixelsWhere(released.copy(kFace), IsDark);
    const QRect after = PixelsWhere(pressed.copy(kFace), IsDark);
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(after, before.translated(1, 1));
    SaveForLooking(released, "button-released");
    SaveForLooking(pressed, "button-pressed");
}

TEST_F(UnicodeButtonTest, AmpersandUnderlinesWithMnemonicsAndIsLiteralWithout)
{
    // "&&" draws one "&": the literal caption looks the same.
    EXPECT_EQ(DrawnWith("A&&B", true), DrawnWith("A&B", false));

    // Every pixel that differs between plain and underlined must lie below the caption's lowest
    // dark row, so the underline is all that changes, and more than 3 such pixels show that it was
    // drawn.
    const QImage plain = DrawnWith("AB", false);
    const QImage underlined = DrawnWith("A&B", true);
    const int glyphBottom = PixelsWhere(plain.copy(kFace), IsDark).bottom() + kFace.top();
    int differing = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 3; x < plain.width() - 3; ++x) {
            if (plain.pixel(x, y) != underlined.pixel(x, y)) {
                ++differing;
                EXPECT_GT(y, glyphBottom) << x << "," << y;
            }
        }
    }
    EXPECT_GT(differing, 3);
}

TEST_F(UnicodeButtonTest, SavedPropertiesRoundTripWithDefaultsLeftOut)
{
    // A button with every property at its default writes nothing.
    PropertyBag defaults;
    UnicodeButton fresh;
    fresh.InitProperties(kAmbient);
    fresh.SetFont(kAmbient.Font);
    fresh.SetCaption("");
    fresh.WriteProperties(defaults);
    EXPECT_TRUE(defaults.Names().isEmpty()) << defaults.Names().join(",").toStdString();

    UnicodeButton loaded;
    loaded.ReadProperties(defaults, kAmbient);
    EXPECT_EQ(loaded.Caption(), "cmdTest"); // the empty caption reads back as the display name
    // With an empty bag the alignments read back as 1 and 4, the colours as the ambient ones, and
    // UseMnemonic as off.
    EXPECT_EQ(loaded.HorizontalAlignment(), 1);
    EXPECT_EQ(loaded.VerticalAlignment(), 4);
    EXPECT_EQ(loaded.BackColor(), kButtonFace);
    EXPECT_EQ(loaded.ForeColor(), kButtonText);
    EXPECT_TRUE(loaded.Enabled());
    EXPECT_FALSE(loaded.UseMnemonic());

    // A Cyrillic caption and a non-default value for each property; Names then lists all eight in
    // writing order, Font included, since 10.8-point Arial differs from the ambient 8.
    button.SetCaption(QStringLiteral("Отмена"));
    button.SetHorizontalAlignment(2);
    button.SetVerticalAlignment(8);
    button.SetWordWrap(true);
    button.SetBackColor(0x00FF00);
    button.SetForeColor(0x0000FF);
    button.SetEnabled(false);
    PropertyBag saved;
    button.WriteProperties(saved);
    EXPECT_EQ(saved.Names(), QStringList({"Caption", "HorizontalAlignment", "VerticalAlignment", "WordWrap", "Font",
                                          "BackColor", "ForeColor", "Enabled"}));
    UnicodeButton copy;
    copy.ReadProperties(saved, kAmbient);
    EXPECT_EQ(copy.Caption(), QStringLiteral("Отмена"));
    EXPECT_EQ(copy.HorizontalAlignment(), 2);
    EXPECT_EQ(copy.VerticalAlignment(), 8);
    EXPECT_TRUE(copy.WordWrap());
    EXPECT_EQ(copy.Font(), button.Font());
    EXPECT_EQ(copy.BackColor(), 0x00FF00u);
    EXPECT_EQ(copy.ForeColor(), 0x0000FFu);
    EXPECT_FALSE(copy.Enabled());
}

TEST_F(UnicodeButtonTest, DisabledCaptionIsGreyAndRaisesNoEvents)
{
    // SetForeColor(0x0000FF) draws red pixels, so the colour value keeps red in its low byte; the
    // thresholds allow for blended edge pixels.
    const auto red = [](QRgb rgb) { return qRed(rgb) > 200 && qGreen(rgb) < 60 && qBlue(rgb) < 60; };
    button.SetCaption("Go");
    button.SetForeColor(0x0000FF);
    EXPECT_GT(CountWhere(Drawn(button), red), 0);

    // Once disabled, no red remains and the caption takes the system grey text colour.
    button.SetEnabled(false);
    const QImage disabled = Drawn(button);
    EXPECT_EQ(CountWhere(disabled, red), 0);
    EXPECT_GT(CountWhere(disabled, [](QRgb rgb) { return rgb == System(kGrayText); }), 0);
    SaveForLooking(disabled, "button-disabled");

    QSignalSpy clicks(&button, &UnicodeButton::Click);
    QSignalSpy downs(&button, &UnicodeButton::MouseDown);
    // A click on a disabled button raises neither Click nor MouseDown.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(40, 12));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(downs.count(), 0);
}

TEST_F(UnicodeButtonTest, ClickRaisesEventsAndReleasesMoveTheCursorThereAndBack)
{
    QSignalSpy clicks(&button, &UnicodeButton::Click);
    QSignalSpy downs(&button, &UnicodeButton::MouseDown);
    QSignalSpy ups(&button, &UnicodeButton::MouseUp);
    const QPoint start(200, 200);
    // The cursor starts at a known place so that its moves can be checked.
    QCursor::setPos(start);

    // A left click with Shift at (10, 7) leaves the cursor 3 pixels right and down of start; the
    // right click that follows puts it back at start.
    QTest::mouseClick(&button, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 7));
    EXPECT_EQ(QCursor::pos(), start + QPoint(3, 3));
    QTest::mouseClick(&button, Qt::RightButton, {}, QPoint(10, 7));
    EXPECT_EQ(QCursor::pos(), start);

    EXPECT_EQ(clicks.count(), 2);
    ASSERT_EQ(downs.count(), 2);
    ASSERT_EQ(ups.count(), 2);
    // MouseArgs carries Button 1 for left and 2 for right, Shift 1 when Shift is held, and X and Y
    // in the button's own pixels.
    const auto first = downs[0][0].value<platform::MouseArgs>();
    EXPECT_EQ(first.Button, 1);
    EXPECT_EQ(first.Shift, 1);
    EXPECT_EQ(first.X, 10);
    EXPECT_EQ(first.Y, 7);
    EXPECT_EQ(ups[1][0].value<platform::MouseArgs>().Button, 2);
}

TEST_F(UnicodeButtonTest, FaceColourLeavesAOneBorderFrameOfButtonFace)
{
    button.SetCaption("");
    // An empty caption, so only the face colour and the frame show.
    button.SetBackColor(platform::RgbColor(0, 0, 255));
    const QImage image = Drawn(button);
    // Column 2 and row 2 are the one-pixel frame in button face; blue runs from 3 to 89 - 4 = 85,
    // and column 86 is frame again.
    EXPECT_EQ(image.pixel(2, 12), System(kButtonFace));
    EXPECT_EQ(image.pixel(12, 2), System(kButtonFace));
    EXPECT_EQ(image.pixel(3, 12), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(89 - 4, 25 - 4), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(89 - 3, 12), System(kButtonFace));
}

TEST_F(UnicodeButtonTest, FocusRectangleFramesTheCaptionAndMovesWhenPressed)
{
    GiveFocus();
    ASSERT_TRUE(button.HasFocus());
    button.SetCaption("");
    const auto dark = [](const QImage& image) { return PixelsWhere(image, IsDark); };
    // With an empty caption the only dark pixels are the focus rectangle, which spans kFace
    // exactly; when pressed, its top left moves by one while its bottom right stays.
    EXPECT_EQ(dark(Drawn(button)), kFace);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(40, 12));
    EXPECT_EQ(dark(Drawn(button)), kFace.adjusted(1, 1, 0, 0));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(40, 12));
    button.clearFocus();
    EXPECT_FALSE(button.HasFocus());
    // Without focus no rectangle is drawn, and nothing else on the button is dark.
    EXPECT_TRUE(dark(Drawn(button)).isEmpty());
}

TEST_F(UnicodeButtonTest, CyrillicAndGreekCaptionsDraw)
{
    // Each script must draw more than 20 dark pixels and differ from the blank button and from
    // every caption drawn before it.
    const QImage blank = DrawnWith("", false);
    QList<QImage> drawn;
    for (const QString& caption : {QStringLiteral("Да"), QStringLiteral("Ναι"), QStringLiteral("Ё")}) {
        const QImage image = DrawnWith(caption, false);
        EXPECT_GT(CountWhere(image, IsDark), 20) << caption.toStdString();
        EXPECT_NE(image, blank);
        for (const QImage& other : drawn)
            EXPECT_NE(image, other) << caption.toStdString();
        drawn.append(image);
    }
    SaveForLooking(DrawnWith(QStringLiteral("Ναι / Да"), false), "button-greek-cyrillic");
}

TEST_F(UnicodeButtonTest, SpaceDrawsThePressAsTheMouseDoesAndItsReleaseClicksOnce)
{
    GiveFocus();
    ASSERT_TRUE(button.HasFocus());
    button.SetCaption("Ok");
    QSignalSpy clicks(&button, &UnicodeButton::Click);
    QSignalSpy downs(&button, &UnicodeButton::MouseDown);
    const QPoint cursor(200, 200);
    QCursor::setPos(cursor);

    // A mouse press and release first give the two images the keyboard must match.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(40, 12));
    const QImage mousePressed = Drawn(button);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(40, 12));
    const QImage released = Drawn(button);
    clicks.clear();
    downs.clear();
    // Reset so that a cursor move made by the mouse above does not count against the keyboard
    // check at the end.
    QCursor::setPos(cursor);

    QTest::keyPress(&button, Qt::Key_Space);
    EXPECT_TRUE(button.Pressed());
    EXPECT_EQ(Drawn(button), mousePressed);
    // A held Space arrives as release and press pairs marked as repeats; none of them may release
    // the button or click it.
    for (int repeat = 0; repeat < 3; ++repeat) {
        SendSpace(button, QEvent::KeyRelease, true);
        SendSpace(button, QEvent::KeyPress, true);
    }
    EXPECT_TRUE(button.Pressed()) << "released by a repeat";
    EXPECT_EQ(clicks.count(), 0);
    // The real release ends the press, draws the released image and clicks once, with no MouseDown
    // and no cursor move.
    QTest::keyRelease(&button, Qt::Key_Space);
    EXPECT_FALSE(button.Pressed());
    EXPECT_EQ(Drawn(button), released);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(downs.count(), 0) << "the keyboard is no mouse";
    EXPECT_EQ(QCursor::pos(), cursor) << "the cursor moved without the mouse";

    // The focus moved away while Space is held: its release goes elsewhere,
    // so the press ends there without a click.
    QTest::keyPress(&button, Qt::Key_Space);
    // Moving the focus away while Space is down ends the press without a click.
    button.clearFocus();
    EXPECT_FALSE(button.Pressed());
    EXPECT_EQ(clicks.count(), 1);
}
