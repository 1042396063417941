// Risk: a transparent label hides what lies behind it or loses glyph pixels, refuses valid or takes invalid border
// styles, misses Change, or loses saved properties.
#include "ControlImages.h"

#include "controls/Fonts.h"
#include "controls/UnicodeLabel.h"
#include "platform/forms/Colors.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace controls;
using namespace controls_test;

namespace {

// Every label here starts from these ambient values, and a label read from an empty property bag
// reports the first of them, "lblTest", as its Caption.
const AmbientProperties kAmbient{"lblTest", ArialFont(8), kButtonFace, kButtonText};
const uint32_t kDarkGrey = static_cast<uint32_t>(platform::RgbColor(64, 64, 64));
const uint32_t kWhite = static_cast<uint32_t>(platform::RgbColor(255, 255, 255));

// Ambient values are applied first and then the font and size are overridden; the caption is set
// last, after the font and size it will be drawn with.
void Design(UnicodeLabel& label, const QString& caption)
{
    label.InitProperties(kAmbient);
    label.SetFont(ArialFont(10.8));
    // 160 by 40 is the area later copied out of the parent's drawing at (20, 10).
    label.resize(160, 40);
    label.SetCaption(caption);
}

} // namespace

TEST(UnicodeLabelTest, TransparentLabelShowsOnlyItsTextOverWhatLiesBehind)
{
    QWidget behind;
    behind.resize(200, 60);
    behind.setStyleSheet("background: rgb(255, 0, 0)");
    auto* label = new UnicodeLabel(&behind);
    Design(*label, QStringLiteral("Прогресс"));
    label->move(20, 10);
    label->SetBackColor(kDarkGrey);
    label->SetForeColor(kWhite);
    label->SetTransparent(true);
    behind.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&behind));

    // RenderCaption gives the label's own drawing on its back colour, so every pixel that is not
    // exactly dark grey, anti-aliased edges included, counts as a glyph pixel.
    const QImage picture = label->RenderCaption();
    const QRegion mask = label->mask();
    const QRgb background = platform::ToQRgb(static_cast<int32_t>(kDarkGrey));
    int glyphPixels = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const bool isBackground = picture.pixel(x, y) == background;
            glyphPixels += isBackground ? 0 : 1;
            // The mask is checked pixel by pixel against the picture, so a mask that is widened,
            // shifted or rounded fails here, with the coordinate printed.
            ASSERT_EQ(mask.contains(QPoint(x, y)), !isBackground) << x << "," << y;
        }
    }
    // Requiring more than 50 glyph pixels stops an empty picture with an empty mask from passing
    // the loop above.
    EXPECT_GT(glyphPixels, 50);

    const QImage seen = Drawn(behind);
    SaveForLooking(seen, "label-transparent");
    // Because the mask keeps only glyph pixels, the dark grey back colour must not appear anywhere
    // in the label's area of the parent's drawing.
    EXPECT_EQ(CountWhere(seen.copy(20, 10, 160, 40), [&](QRgb rgb) { return rgb == background; }), 0);
    // (21, 11) is the label's own pixel (1, 1), outside the text, so the red parent must show
    // through there.
    EXPECT_EQ(seen.pixel(21, 11), qRgb(255, 0, 0));

    // Turning transparency off must drop the mask, so the same pixel then shows the label's back
    // colour.
    label->SetTransparent(false);
    EXPECT_TRUE(label->mask().isEmpty());
    const QImage opaque = Drawn(behind);
    EXPECT_EQ(opaque.pixel(21, 11), background);
    SaveForLooking(opaque, "label-opaque");

    // With nothing drawn in it, a transparent label shows nothing at all.
    label->SetCaption("");
    // The caption is emptied before transparency is turned back on, so the mask is built from a
    // picture with no glyphs.
    label->SetTransparent(true);
    EXPECT_EQ(CountWhere(Drawn(behind).copy(20, 10, 160, 40), [](QRgb rgb) { return rgb != qRgb(255, 0, 0); }), 0);
}

TEST(UnicodeLabelTest, CaptionRaisesChangeOnceAfterTheNewTextIsDrawn)
{
    UnicodeLabel label;
    Design(label, "");
    int changes = 0;
    bool drawnAtChange = false;
    QObject::connect(&label, &UnicodeLabel::Change, [&] {
        ++changes;
        // The handler draws the label while Change is being raised, so drawnAtChange is true only
        // if the new text was painted before the signal.
        drawnAtChange = CountWhere(Drawn(label), IsDark) > 0;
    });
    label.SetCaption("Text");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(drawnAtChange);
    // Setting the same text again still raises Change, so equal captions are not skipped.
    label.SetCaption("Text");
    EXPECT_EQ(changes, 2);
}

TEST(UnicodeLabelTest, BorderStyleTakesOnlyNoneOrSingle)
{
    UnicodeLabel label;
    Design(label, "x");
    QSignalSpy changed(&label, &UnicodeLabel::PropertyChanged);
    // 2 and -1 lie just outside the accepted 0 and 1; each must return kInvalidPropertyValue and
    // leave the style at 0.
    for (int16_t bad : {int16_t{2}, int16_t{-1}}) {
        EXPECT_EQ(label.SetBorderStyle(bad), kInvalidPropertyValue);
        EXPECT_EQ(label.BorderStyle(), 0);
    }
    // Refused values raise no PropertyChanged.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(label.SetBorderStyle(1), 0);
    EXPECT_EQ(label.BorderStyle(), 1);
    // A single border takes one pixel on each side: 160 - 2 by 40 - 2 gives 158 by 38.
    EXPECT_EQ(label.RenderCaption().size(), QSize(158, 38)); // inside the frame
    EXPECT_EQ(label.SetBorderStyle(0), 0);
    // Two accepted changes raise two signals, including the one back to 0.
    EXPECT_EQ(changed.count(), 2);
}

TEST(UnicodeLabelTest, AmpersandIsLiteralOnSavedLabelsAndAnAccessKeyWithMnemonics)
{
    PropertyBag bag;
    bag.WriteProperty("Caption", "A&B");
    bag.WriteProperty("Font", ArialFont(10.8));
    UnicodeLabel saved;
    saved.resize(160, 40);
    // The bag holds no mnemonic setting, so the loaded label has mnemonics off and draws "A&B"
    // with its ampersand.
    saved.ReadProperties(bag, kAmbient);
    EXPECT_FALSE(saved.UseMnemonic());

    UnicodeLabel escaped;
    escaped.resize(160, 40);
    escaped.ReadProperties(bag, kAmbient);
    escaped.SetUseMnemonic(true);
    // With mnemonics on, "&&" is one literal ampersand, so this picture must match the saved
    // label's pixel for pixel.
    escaped.SetCaption("A&&B");
    EXPECT_EQ(saved.RenderCaption(), escaped.RenderCaption());

    // A single ampersand with mnemonics on is no longer drawn as a character, so the two pictures
    // must differ.
    escaped.SetCaption("A&B");
    EXPECT_NE(saved.RenderCaption(), escaped.RenderCaption());
}

TEST(UnicodeLabelTest, WrappedTextStartsAtTheTopWhateverTheVerticalAlignment)
{
    UnicodeLabel label;
    Design(label, "Short");
    label.resize(160, 120);
    label.SetVerticalAlignment(4);
    // With alignment 4, the one short line in a 120-pixel label must start more than 40 rows down.
    const int centredTop = PixelsWhere(label.RenderCaption(), IsDark).top();
    EXPECT_GT(centredTop, 40);
    // Once wrapping is on, the same alignment must still put the text in the first 10 rows, and
    // the text must span more than 25 rows.
    label.SetWordWrap(true);
    label.SetCaption("A caption long enough to need more than one line here");
    const QRect wrapped = PixelsWhere(label.RenderCaption(), IsDark);
    EXPECT_LT(wrapped.top(), 10);
    EXPECT_GT(wrapped.height(), 25); // two lines or more
    SaveForLooking(label.RenderCaption(), "label-wrapped");
}

TEST(UnicodeLabelTest, SavedPropertiesRoundTripWithDefaultsLeftOut)
{
    UnicodeLabel fresh;
    fresh.InitProperties(kAmbient);
    fresh.SetFont(kAmbient.Font);
    // With the ambient font and an empty caption, no property is written at all, so even Caption
    // is left out of the bag.
    fresh.SetCaption("");
    PropertyBag defaults;
    fresh.WriteProperties(defaults);
    EXPECT_TRUE(defaults.Names().isEmpty()) << defaults.Names().join(",").toStdString();
    UnicodeLabel loaded;
    // Reading the empty bag falls back to the ambient values, which makes the caption the ambient
    // name.
    loaded.ReadProperties(defaults, kAmbient);
    EXPECT_EQ(loaded.Caption(), "lblTest");
    EXPECT_EQ(loaded.BackColor(), kAmbient.BackColor);
    EXPECT_EQ(loaded.ForeColor(), kAmbient.ForeColor);
    EXPECT_FALSE(loaded.Transparent());

    UnicodeLabel label;
    Design(label, QStringLiteral("Ελληνικά"));
    label.SetHorizontalAlignment(2);
    label.SetVerticalAlignment(8);
    label.SetWordWrap(true);
    label.SetBackColor(kDarkGrey);
    label.SetForeColor(kWhite);
    ASSERT_EQ(label.SetBorderStyle(1), 0);
    label.SetTransparent(true);
    PropertyBag saved;
    label.WriteProperties(saved);
    // Both the set of names and the order in which they are written are checked.
    EXPECT_EQ(saved.Names(), QStringList({"Caption", "HorizontalAlignment", "VerticalAlignment", "WordWrap", "Font",
                                          "BackColor", "ForeColor", "BorderStyle", "Transparent"}));
    UnicodeLabel copy;
    copy.resize(160, 40);
    copy.ReadProperties(saved, kAmbient);
    EXPECT_EQ(copy.Caption(), QStringLiteral("Ελληνικά"));
    EXPECT_EQ(copy.HorizontalAlignment(), 2);
    EXPECT_EQ(copy.VerticalAlignment(), 8);
    EXPECT_TRUE(copy.WordWrap());
    EXPECT_EQ(copy.Font(), label.Font());
    EXPECT_EQ(copy.BackColor(), kDarkGrey);
    EXPECT_EQ(copy.ForeColor(), kWhite);
    EXPECT_EQ(copy.BorderStyle(), 1);
    EXPECT_TRUE(copy.Transparent());
    // A transparent label that has just been loaded already has a mask, with no setter called
    // after ReadProperties.
    EXPECT_FALSE(copy.mask().isEmpty());
}

TEST(UnicodeLabelTest, CyrillicAndGreekCaptionsDraw)
{
    UnicodeLabel label;
    Design(label, "");
    // The blank picture is taken before any text, so the checks below show that each caption adds
    // pixels.
    const QImage blank = label.RenderCaption();
    label.SetCaption(QStringLiteral("Ошибка"));
    const QImage cyrillic = label.RenderCaption();
    label.SetCaption(QStringLiteral("Σφάλμα"));
    const QImage greek = label.RenderCaption();
    EXPECT_GT(CountWhere(cyrillic, IsDark), 30);
    EXPECT_GT(CountWhere(greek, IsDark), 30);
    EXPECT_NE(cyrillic, blank);
    EXPECT_NE(greek, cyrillic);
    SaveForLooking(greek, "label-greek");
}

TEST(UnicodeLabelTest, NoAreaDrawsNothingAndDoesNotFail)
{
    UnicodeLabel label;
    Design(label, "x");
    // Zero width and then zero height are each tried with a setter that redraws, and in both cases
    // RenderCaption gives a null image.
    label.resize(0, 10);
    label.SetTransparent(true);
    EXPECT_TRUE(label.RenderCaption().isNull());
    label.resize(10, 0);
    label.SetCaption("y");
    EXPECT_TRUE(label.RenderCaption().isNull());
}
