// Risk: the picture progress bar fills the wrong width, draws the wrong strips, accepts values it must refuse, fails on
// odd saved states, loses its saved properties, redraws for nothing, paints faster than the screen shows or leaves a
// moved fill off the screen; or reads to a screen reader otherwise than it shows, telling a move more than once.
#include "AccessibleEvents.h"
#include "ControlImages.h"
#include "ModalAnswers.h"
#include "OnScreen.h"

#include "app/Languages.h"
#include "app/ProgramState.h"
#include "controls/QXProgress.h"
#include "platform/core/MessageLoop.h"
#include "platform/core/TickCount.h"
#include "platform/forms/Colors.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Twips.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace controls;
using namespace controls_test;

namespace {

// Background colour of BackPicture; FillOf and FillOnScreen count pixels until they meet it, so no
// strip colour may equal it.
const QRgb kBack = qRgb(20, 20, 120);

// Column c of the progress picture has its own colour.
QRgb StripColour(int column)
{
    // Green stays at 200 for every column, so no column can match kBack, and red rising by 10 per
    // column tells columns 0 to 15 apart.
    return qRgb(10 * column, 200, 50);
}

QImage ProgressPicture()
{
    // 16 x 16, the height the bar takes; every pixel of column x is StripColour(x).
    QImage picture(16, 16, QImage::Format_RGB888);
    for (int x = 0; x < 16; ++x) {
        for (int y = 0; y < 16; ++y)
            picture.setPixel(x, y, StripColour(x));
    }
    return picture;
}

QImage BackPicture()
{
    // 405 wide, as wide as SetUp makes the bar, and nothing but kBack.
    QImage picture(405, 16, QImage::Format_RGB888);
    picture.fill(kBack);
    return picture;
}

// The main window's bars as designed.
PropertyBag MainWindowBar()
{
    // Value 50 of the default 0..100 fills half the bar; ImageRepStep 4 makes the fill repeat four
    // strip columns.
    PropertyBag bag;
    bag.WriteProperty("ProgressPicture", ProgressPicture());
    bag.WriteProperty("BackPicture", BackPicture());
    bag.WriteProperty("ImageRepStep", 4.0f);
    bag.WriteProperty("BackColour", platform::RgbColor(0, 0, 64));
    bag.WriteProperty("Value", 50);
    return bag;
}

// Counts pixels along row 0 of the bar's image from the left up to the first kBack pixel, so it
// assumes the fill starts at column 0 and has no gaps.
int FillOf(const QXProgress& bar)
{
    const QImage& image = bar.Bar().Image();
    int fill = 0;
    while (fill < image.width() && image.pixel(fill, 0) != kBack)
        ++fill;
    return fill;
}

// The fill as the screen shows it.
int FillOnScreen(QXProgress& bar)
{
    // Row inset + 5 lies inside the 16-pixel picture, below the top border.
    const QImage shown = testsupport::OnScreen(bar);
    const int inset = 2; // the sunken border
    int fill = 0;
    while (inset + fill < shown.width() && shown.pixel(inset + fill, inset + 5) != kBack)
        ++fill;
    return fill;
}

// The images of the bar's picture boxes, or of its hidden ones (the strip
// picture and the canvas): a key changes whenever its box draws.
QList<qint64> ImageKeys(const QXProgress& bar, bool hiddenOnly = false)
{
    QList<qint64> keys;
    // A QImage's cacheKey changes whenever it is modified or replaced, so an unchanged list shows
    // that no box drew.
    for (const platform::PictureBox* box : bar.findChildren<const platform::PictureBox*>()) {
        if (!hiddenOnly || box->isHidden())
            keys.append(box->Image().cacheKey());
    }
    return keys;
}

class PaintCounter : public QObject {
public:
    // Counts the widget's paint events; the const_cast lets a const reference be watched, since
    // the filter only counts.
    explicit PaintCounter(const QWidget& widget) { const_cast<QWidget&>(widget).installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        // Returning false passes every event, paints included, on to the widget.
        return false;
    }
};

class QXProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reset before each test so no state from an earlier case carries into the next.
        ResetProgramState();
        InitLanguages();
        // 405 x 100: the bar then takes its own height (see ControlTakesTheBarsHeight), and its
        // inner width is 401.
        bar.resize(405, 100);
        bar.ReadProperties(MainWindowBar());
    }

    QXProgress bar;
};

} // namespace

TEST_F(QXProgressTest, FillIsTheInnerWidthShareRoundedDown)
{
    struct Case {
        int innerWidth;
        int min, max, value;
        int fill;
    };
    // Worked numbers: 401 * 50 / 100 = 200.5 gives 200, 401 * 99 / 100 = 396.99 gives 396, 200 *
    // (15 - 10) / (20 - 10) = 100 and 300 * (0 + 50) / 100 = 150; shares are rounded down, never
    // to the nearest.
    const Case cases[] = {
        {401, 0, 100, 50, 200}, {401, 0, 100, 0, 0},    {401, 0, 100, 100, 401},
        {401, 0, 100, 99, 396}, {200, 10, 20, 15, 100}, {300, -50, 50, 0, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.innerWidth << " " << c.min << ".." << c.max << " " << c.value);
        // Four pixels more than the inner width, two for each side of the sunken border.
        bar.resize(c.innerWidth + 4, 10);
        // Widening Max first keeps SetMin from being refused when c.min reaches the maximum left
        // by the previous case.
        bar.SetMax(1000);
        bar.SetMin(c.min);
        bar.SetMax(c.max);
        bar.SetValue(c.value);
        EXPECT_EQ(bar.Bar().ScaleWidth(), c.innerWidth);
        EXPECT_EQ(FillOf(bar), c.fill);
    }
    SaveForLooking(Drawn(bar), "progress");
}

TEST_F(QXProgressTest, FillRepeatsTheStripFromTheSecondColumnAndEndsInTheHead)
{
    const QImage& image = bar.Bar().Image();
    // At value 50 the fill is 200 wide, and with ImageRepStep 4 pixel x takes strip column 1 + x %
    // 4: x = 0 gives column 1 and x = 5 gives column 2, so picture column 0 never appears in the
    // body.
    for (int x = 0; x < 200; ++x)
        ASSERT_EQ(image.pixel(x, 5), StripColour(1 + x % 4)) << x;

    // A head of 3 adds picture columns 13 to 15, the last three of 16, right after the 200-pixel
    // fill; pixel 203 is background again.
    bar.SetHeadWidth(3);
    bar.SetLeadMarker(true);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(bar.Bar().Image().pixel(200 + x, 5), StripColour(13 + x)) << x;
    EXPECT_EQ(bar.Bar().Image().pixel(203, 5), kBack);
    SaveForLooking(Drawn(bar), "progress-head");
}

TEST_F(QXProgressTest, ControlTakesTheBarsHeight)
{
    // With the border on, the height is the 16-pixel picture plus 60 twips in pixels; with it off,
    // the height is exactly 16 and the inner width is the full 405.
    EXPECT_EQ(bar.height(), 16 + platform::PixelsFromTwipsY(60));
    bar.SetAppearance(false);
    EXPECT_EQ(bar.height(), 16);
    EXPECT_EQ(bar.Bar().ScaleWidth(), 405);
    bar.show();
    // A shown control resized to 50 high still comes out 16 high, while its width follows to 300.
    bar.resize(300, 50);
    EXPECT_EQ(bar.height(), 16);
    EXPECT_EQ(bar.Bar().ScaleWidth(), 300);
}

TEST_F(QXProgressTest, RefusedAndClampedValuesSayWhyWhileErrorsOn)
{
    struct Case {
        const char* name;
        std::function<void(QXProgress&)> set;
        QString message;
        std::function<bool(const QXProgress&)> after;
    };
    // Messages that begin with "Value" are clamps: the value moves to the bound and both signals
    // fire. The other cases are refusals that leave the property as it was and fire nothing.
    const QList<Case> cases = {
        {"value above max", [](QXProgress& b) { b.SetValue(150); }, "Value Is Higher Then Maximum Boundry.",
         [](const QXProgress& b) { return b.Value() == 100; }},
        {"value below min", [](QXProgress& b) { b.SetValue(-5); }, "Value Is Lower Then Minimum Boundry.",
         [](const QXProgress& b) { return b.Value() == 0; }},
        {"min at max", [](QXProgress& b) { b.SetMin(100); }, "The Minimum Value Must Be Less Then The Maximum Value.",
         [](const QXProgress& b) { return b.Min() == 0; }},
        {"max at min", [](QXProgress& b) { b.SetMax(0); }, "The Maximum Value Must Be More Then The Minimum Value.",
         [](const QXProgress& b) { return b.Max() == 100; }},
        {"negative head", [](QXProgress& b) { b.SetHeadWidth(-1); },
         "Header Width Minimum Value Must Be Higher Then -1.", [](const QXProgress& b) { return b.HeadWidth() == 0; }},
        {"step zero", [](QXProgress& b) { b.SetImageRepStep(0); }, "ImageRepStep Value Must Be Higher Then 0.",
         [](const QXProgress& b) { return b.ImageRepStep() == 4; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reloading the designed bar before each case undoes the change made by the previous case.
        bar.ReadProperties(MainWindowBar());
        const bool refused = !c.message.startsWith("Value");
        QSignalSpy changed(&bar, &QXProgress::PropertyChanged);
        QSignalSpy redrawn(&bar, &QXProgress::Change);
        {
            // Answers every message box shown inside this block and records its text, title and
            // icon; exactly one box must appear.
            testsupport::PlainMessageAnswerer answers;
            c.set(bar);
            ASSERT_EQ(answers.Shown().size(), 1);
            EXPECT_EQ(answers.Shown()[0].Text, c.message);
            EXPECT_EQ(answers.Shown()[0].Title, "Lumivane Update");
            EXPECT_EQ(answers.Shown()[0].Icon, QMessageBox::Warning);
        }
        EXPECT_TRUE(c.after(bar));
        EXPECT_EQ(changed.isEmpty(), refused);
        EXPECT_EQ(redrawn.isEmpty(), refused);
    }
}

TEST_F(QXProgressTest, WithErrorsOffValuesClampSilentlyAndBadSizesAreStored)
{
    QSignalSpy redrawn(&bar, &QXProgress::Change);
    // After errors are turned off, no setter below may show a message box.
    bar.SetErrorsOn(false);
    EXPECT_TRUE(redrawn.isEmpty()); // no redraw for ErrorsOn
    testsupport::PlainMessageAnswerer answers;
    bar.SetValue(150);
    EXPECT_EQ(bar.Value(), 100);
    // Min 100, equal to Max, is still refused, now silently, while a negative head width and a
    // zero step are stored as given.
    bar.SetMin(100);
    EXPECT_EQ(bar.Min(), 0);
    bar.SetHeadWidth(-3);
    EXPECT_EQ(bar.HeadWidth(), -3);
    // Taken here so that only the SetImageRepStep call is measured.
    const qsizetype before = redrawn.count();
    bar.SetImageRepStep(0);
    EXPECT_EQ(bar.ImageRepStep(), 0);
    EXPECT_EQ(redrawn.count(), before); // a zero step draws nothing
    EXPECT_TRUE(answers.Shown().isEmpty());
}

TEST_F(QXProgressTest, RaisingMinCarriesTheValueAlong)
{
    // Raising Min above the value drags the value up to 30; lowering Max below it drags it down to
    // 35.
    bar.SetValue(20);
    bar.SetMin(30);
    EXPECT_EQ(bar.Value(), 30);
    bar.SetMax(40);
    bar.SetValue(40);
    bar.SetMax(35);
    EXPECT_EQ(bar.Value(), 35);
}

TEST_F(QXProgressTest, SavedStatesTheSettersNeverMakeStillDraw)
{
    struct Case {
        const char* name;
        const char* key;
        QVariant value;
    };
    // States loaded from a bag that no setter would accept; each must still draw exactly once,
    // with a fill between 0 and the 401-pixel inner width.
    const Case cases[] = {
        {"max below min", "Max", -10},
        {"max equals min", "Max", 0},
        {"value beyond max", "Value", 500},
        {"value below min", "Value", -500},
        {"negative head", "HeadWidth", -5.0f},
        {"huge head", "HeadWidth", 1e9f},
        {"fractional step", "ImageRepStep", 0.5f},
        {"negative step", "ImageRepStep", -3.0f},
        {"step 2.5", "ImageRepStep", 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PropertyBag bag = MainWindowBar();
        bag.WriteProperty(c.key, c.value);
        // LeadMarker on makes the head drawing run with the odd HeadWidth and ImageRepStep values
        // as well.
        bag.WriteProperty("LeadMarker", true);
        QSignalSpy redrawn(&bar, &QXProgress::Change);
        bar.ReadProperties(bag);
        // One Change per ReadProperties, however many properties it reads.
        EXPECT_EQ(redrawn.count(), 1);
        const int fill = FillOf(bar);
        EXPECT_GE(fill, 0);
        EXPECT_LE(fill, 401);
    }
}

TEST_F(QXProgressTest, SavedPropertiesFollowTheirOrderAndDefaults)
{
    QXProgress fresh;
    // After InitProperties only BackColour differs from the default a saved bar reads, so it alone
    // is written.
    fresh.InitProperties();
    PropertyBag bag;
    fresh.WriteProperties(bag);
    EXPECT_EQ(bag.Names(), QStringList{"BackColour"}); // new bars are white, saved bars default to black

    PropertyBag saved;
    bar.SetMin(10);
    bar.SetValue(10);
    bar.SetErrorsOn(false);
    bar.SetLeadMarker(true);
    bar.SetHeadWidth(3);
    bar.SetAppearance(false);
    bar.WriteProperties(saved);
    // Names come in the bar's writing order. Max, still at its default of 100, is not written, and
    // neither is Value, which equals Min; the copy still reads Value as 10.
    EXPECT_EQ(saved.Names(), QStringList({"ProgressPicture", "Min", "ErrorsOn", "BackColour", "LeadMarker", "HeadWidth",
                                          "ImageRepStep", "Appearance", "BackPicture"}));
    // HeadWidth is saved as a float although its getter gives a whole number; the lookup here also
    // shows that names ignore case.
    EXPECT_EQ(saved.ReadProperty("headwidth").typeId(), QMetaType::Float);

    QXProgress copy;
    copy.ReadProperties(saved);
    EXPECT_EQ(copy.Min(), 10);
    EXPECT_EQ(copy.Value(), 10);
    EXPECT_EQ(copy.Max(), 100);
    EXPECT_FALSE(copy.ErrorsOn());
    EXPECT_EQ(copy.BackColour(), platform::RgbColor(0, 0, 64));
    EXPECT_TRUE(copy.LeadMarker());
    EXPECT_EQ(copy.HeadWidth(), 3);
    EXPECT_EQ(copy.ImageRepStep(), 4);
    EXPECT_FALSE(copy.Appearance());
    EXPECT_EQ(copy.ProgressPicture(), ProgressPicture());
    EXPECT_EQ(copy.BackPicture(), BackPicture());
}

TEST_F(QXProgressTest, FractionalSizesReadBackRoundedHalfToEven)
{
    // 2.5 rounds to 2 and 3.5 to 4: halves go to the even neighbour, not always up.
    PropertyBag bag = MainWindowBar();
    bag.WriteProperty("HeadWidth", 2.5f);
    bag.WriteProperty("ImageRepStep", 3.5f);
    bar.ReadProperties(bag);
    EXPECT_EQ(bar.HeadWidth(), 2);
    EXPECT_EQ(bar.ImageRepStep(), 4);
}

TEST_F(QXProgressTest, TheProgramSetsItThroughTheProgressInterface)
{
    // Through the ProgressBar base, every SetValue fires PropertyChanged even when nothing
    // changes, but only a new value fires Change; 401 * 25 / 100 = 100.25 fills 100.
    ProgressBar& display = bar;
    QSignalSpy changed(&bar, &QXProgress::PropertyChanged);
    QSignalSpy redrawn(&bar, &QXProgress::Change);
    display.SetValue(25);
    display.SetValue(25);
    EXPECT_EQ(bar.Value(), 25);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(redrawn.count(), 1); // the same value draws nothing new
    EXPECT_EQ(FillOf(bar), 100);

    QXProgress fresh;
    fresh.InitProperties();
    QSignalSpy freshRedrawn(&fresh, &QXProgress::Change);
    fresh.SetValue(25);
    EXPECT_EQ(freshRedrawn.count(), 1) << "a new bar draws at its first value";
}

TEST_F(QXProgressTest, OnlyAMovedFillIsDrawnAndTheScreenTakesItAtItsOwnPace)
{
    // A fake tick source lets the test decide when a frame's time has passed; it is cleared at the
    // end.
    int64_t now = 1'000'000;
    platform::SetTickSource([&] { return now; });
    bar.SetMax(1000); // values 50 to 52 all fill 20 of the 401 pixels
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    platform::DoEvents();
    ASSERT_EQ(FillOnScreen(bar), 20);
    const PaintCounter counter(bar.Bar());
    const QList<qint64> keys = ImageKeys(bar);
    const QList<qint64> hiddenKeys = ImageKeys(bar, true);
    ASSERT_EQ(hiddenKeys.size(), 2);
    QSignalSpy redrawn(&bar, &QXProgress::Change);

    // 401 * 50 / 1000 = 20.05, 401 * 51 / 1000 = 20.45 and 401 * 52 / 1000 = 20.85 all round down
    // to 20, so the value changes but the fill does not: no Change, no new image and no paint.
    for (const int value : {50, 51, 52})
        bar.SetValue(value);
    platform::DoEvents();
    EXPECT_EQ(bar.Value(), 52);
    EXPECT_EQ(ImageKeys(bar), keys) << "no picture box drew, the canvas was not rebuilt";
    EXPECT_TRUE(redrawn.isEmpty());
    EXPECT_EQ(counter.paints, 0);

    // 1000 ticks later a frame may go out. 300 and 400 fill 120 and 160 pixels, and each fires a
    // Change, but the screen shows them only once the loop runs, and then only the last.
    now += 1000;
    bar.SetValue(300);
    bar.SetValue(400);
    EXPECT_EQ(FillOnScreen(bar), 20) << "painted by the loop, not at once";
    platform::DoEvents();
    EXPECT_EQ(FillOnScreen(bar), 160);
    EXPECT_EQ(counter.paints, 1) << "two steps between passes paint once";
    EXPECT_EQ(redrawn.count(), 2);
    EXPECT_EQ(ImageKeys(bar, true), hiddenKeys) << "the canvas stands";

    // Steps faster than the screen's frames: the screen takes the last one
    // once a frame has passed, or before a pause.
    for (const int value : {500, 600, 700}) {
        // Steps 5 ticks apart are shorter than a frame, so DoEvents paints nothing and the screen
        // keeps 160 while the fill reaches 280 for value 700 (280.7 rounded down).
        now += 5;
        bar.SetValue(value);
        platform::DoEvents();
    }
    EXPECT_EQ(FillOnScreen(bar), 160);
    EXPECT_EQ(counter.paints, 1);
    // Once 1000 ticks have passed, the held 280 goes out in one paint.
    now += 1000;
    platform::DoEvents();
    EXPECT_EQ(FillOnScreen(bar), 280);
    EXPECT_EQ(counter.paints, 2);
    // 800 fills 320 (320.8 rounded down); with no time passed DoEvents holds it back, and Sleep(0)
    // sends it out before the pause.
    bar.SetValue(800);
    platform::DoEvents();
    EXPECT_EQ(counter.paints, 2);
    platform::Sleep(0);
    EXPECT_EQ(FillOnScreen(bar), 320);
    EXPECT_EQ(counter.paints, 3);
    // Restores the default tick source for the tests that follow.
    platform::SetTickSource({});
}

TEST_F(QXProgressTest, AReaderReadsTheValueItShowsAndHearsOfAMovedFillOnce)
{
    // Records accessibility events so that the bar's ValueChanged notices can be counted.
    testsupport::AccessibleEvents reader;
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_TRUE(read && read->valueInterface());
    EXPECT_EQ(read->role(), QAccessible::ProgressBar);
    // Reads the minimum, current and maximum values as a screen reader would.
    const auto shown = [&] {
        QAccessibleValueInterface& value = *read->valueInterface();
        return QList<int>{value.minimumValue().toInt(), value.currentValue().toInt(), value.maximumValue().toInt()};
    };
    EXPECT_EQ(shown(), QList<int>({0, 50, 100}));

    // The second SetValue(42) moves nothing, so only one ValueChanged may arrive, and it carries
    // 42.
    bar.SetValue(42);
    platform::Sleep(0); // the held paint goes out
    QCoreApplication::processEvents();
    bar.SetValue(42);
    platform::Sleep(0);
    QCoreApplication::processEvents();
    const auto told = reader.Of(&bar, QAccessible::ValueChanged);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].Carried.toInt(), 42);

    // Max 200 and then Min 50: the value 42 is raised to the new minimum.
    bar.SetMax(200);
    bar.SetMin(50);
    EXPECT_EQ(shown(), QList<int>({50, 50, 200}));

    // Saved states the setters never make read as the bar draws them.
    struct Case {
        int min, max, value;
        QList<int> read;
    };
    // A value past a bound reads as that bound; with Max at or below Min all three read as Min, so
    // 30..10 with value 20 reads 30, 30, 30.
    for (const Case& c : {Case{0, 100, 150, {0, 100, 100}}, Case{0, 100, -5, {0, 0, 100}},
                          Case{30, 30, 40, {30, 30, 30}}, Case{30, 10, 20, {30, 30, 30}}}) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " " << c.value);
        PropertyBag bag = MainWindowBar();
        bag.WriteProperty("Min", c.min);
        bag.WriteProperty("Max", c.max);
        bag.WriteProperty("Value", c.value);
        bar.ReadProperties(bag);
        EXPECT_EQ(shown(), c.read);
    }
}
