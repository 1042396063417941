// Risk: a drawn button or label reads to a screen reader otherwise than it shows (an access key's "&" left in, "&&"
// read double, a stale caption), or a button's press action does not click as the mouse does, moves the cursor or
// clicks while disabled.
#include "AccessibleEvents.h"

#include "controls/Fonts.h"
#include "controls/UnicodeButton.h"
#include "controls/UnicodeLabel.h"

#include <QCoreApplication>
#include <QCursor>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace controls;

namespace {

// These ambient properties are given to every control before use: a name, an 8-point Arial font
// and the button colours.
const AmbientProperties kAmbient{"cmdTest", ArialFont(8), kButtonFace, kButtonText};

QAccessibleInterface* Read(QWidget& control)
{
    return QAccessible::queryAccessibleInterface(&control);
}

// Events are processed after the press, so anything the action posts is delivered before the spies
// are counted.
void Press(QAccessibleInterface& read)
{
    read.actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
}

} // namespace

// With mnemonics on, a single & is dropped, && reads as one & and a trailing & vanishes. With them
// off the text reads as written. CR LF and a lone CR both read as LF.
TEST(CaptionReading, ButtonsAndLabelsReadTheirCaptionAsItIsDrawn)
{
    struct Case {
        QString caption;
        bool useMnemonic;
        QString read;
    };
    const Case cases[] = {
        {"&Yes", true, "Yes"},
        {"Save && Quit", true, "Save & Quit"},
        {"&&&No", true, "&No"},
        {"Ok&", true, "Ok"},
        {"R&D", false, "R&D"},
        {"Line one\r\nLine two\rthree", false, "Line one\nLine two\nthree"},
        {QStringLiteral("&Да"), true, QStringLiteral("Да")},
    };
    UnicodeButton button;
    button.InitProperties(kAmbient);
    UnicodeLabel label;
    label.InitProperties(kAmbient);
    QAccessibleInterface* readButton = Read(button);
    QAccessibleInterface* readLabel = Read(label);
    ASSERT_TRUE(readButton && readLabel && readLabel->textInterface());
    EXPECT_EQ(readButton->role(), QAccessible::PushButton);
    EXPECT_EQ(readLabel->role(), QAccessible::StaticText);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        // Both controls get the same caption and flag through their shared CaptionedControl base,
        // and each reading is taken afterwards, so a stale caption would fail.
        for (CaptionedControl* control :
             {static_cast<CaptionedControl*>(&button), static_cast<CaptionedControl*>(&label)}) {
            control->SetCaption(c.caption);
            control->SetUseMnemonic(c.useMnemonic);
        }
        EXPECT_EQ(readButton->text(QAccessible::Name), c.read);
        EXPECT_EQ(readLabel->text(QAccessible::Name), c.read);
        // The label's text interface, read over its full length, must give the same string as its
        // name.
        EXPECT_EQ(readLabel->textInterface()->text(0, readLabel->textInterface()->characterCount()), c.read);
    }
}

TEST(CaptionReading, APressActionClicksAsTheMouseWouldButMovesNoCursor)
{
    testsupport::AccessibleEvents reader;
    UnicodeButton button;
    button.InitProperties(kAmbient);
    QSignalSpy clicks(&button, &UnicodeButton::Click);
    QSignalSpy downs(&button, &UnicodeButton::MouseDown);
    // The cursor is parked at a known point so the check after the press can tell whether it
    // moved.
    const QPoint cursor(200, 200);
    QCursor::setPos(cursor);
    QAccessibleInterface* read = Read(button);
    ASSERT_TRUE(read && read->actionInterface());
    EXPECT_FALSE(read->state().defaultButton) << "no box says Enter presses it";

    Press(*read);
    // A press action emits one Click and no MouseDown.
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(downs.count(), 0);
    EXPECT_EQ(QCursor::pos(), cursor);

    // Once the button is disabled, neither the press action nor PerformClick may add a click.
    button.SetEnabled(false);
    Press(*read);
    button.PerformClick();
    EXPECT_EQ(clicks.count(), 1) << "a disabled button was pressed";
}
