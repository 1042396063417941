// Risk: a keyboard or screen-reader user cannot reach or press the unit's keys, a key pressed so acts unlike a click
// (other drawing, no guard), or the focus mark spoils the picture for a mouse user.
#include "UnitKeysAsRead.h"
#include "WindowTestSupport.h"

#include "ui/window/FrontPanelKey.h"

#include "app/ProgramState.h"
#include "platform/forms/PictureBox.h"
#include "resources/ResourcePaths.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

namespace {

using resources::UnitButton;

// Converts to RGB32 so a loaded picture compares equal to the drawn and grabbed images, which are
// converted the same way.
QImage Picture(const char* path)
{
    return QImage(QString::fromLatin1(path)).convertToFormat(QImage::Format_RGB32);
}

// Width and height are right minus left and bottom minus top, so a key with left 10 and right 40
// gives a block 30 pixels wide.
QImage Block(const QImage& image, UnitButton key)
{
    const resources::ButtonRect& r = resources::RectOf(key);
    return image.copy(r.left, r.top, r.right - r.left, r.bottom - r.top).convertToFormat(QImage::Format_RGB32);
}

class Keyboard : public WindowTest {
protected:
    // Writes both levels as 5 so that a VolumeUp press reads 6 and a VolumeDown press reads 4,
    // then finishes start-up and polls once. The phrases from start-up are cleared so that Said()
    // holds only what the keys cause. The window is activated and waited for because key events
    // and focus need an active window.
    void StartActive()
    {
        WriteSettings("[LUMIVANE]\r\nLcdLevel=5\r\nSoundLevel=5\r\n");
        ASSERT_EQ(unit.Ctl({"init"}), 0);
        StartAndComplete();
        Poll();
        voice->Phrases.clear();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // Finds the key's widget by the name cmdKey_ followed by the button's integer value.
    QWidget& Key(UnitButton key) const
    {
        return Control<QWidget>(QStringLiteral("cmdKey_%1").arg(static_cast<int>(key)));
    }
    // The window as it reaches the screen, keys and marks included.
    QImage Grabbed() const { return form->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // This is the picture box's own image, which has no focus mark; comparing it with Grabbed()
    // isolates what the focus mark adds.
    QImage Drawn() const
    {
        return Control<platform::PictureBox>("picLumivane").Image().convertToFormat(QImage::Format_RGB32);
    }
};

} // namespace

// Seven presses of Tab from the first key must come back to it: step % size turns step 7 into
// index 0. Backtab from there must then land on the last key.
TEST_F(Keyboard, TabAndShiftTabGoThroughTheSevenKeysInReadingOrder)
{
    StartActive();
    const auto& order = testsupport::kKeysInTabOrder;
    Key(order[0].Key).setFocus(Qt::TabFocusReason);
    for (size_t step = 1; step <= order.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), &Key(order[step % order.size()].Key)) << step;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), &Key(order.back().Key));
}

TEST_F(Keyboard, EachKeyReadsAsANamedPushButtonOnItsPlaceWhosePressIsAClick)
{
    StartActive();
    // Screen position of the picture's corner, used to turn each key's panel rectangle into the
    // global rectangle the accessibility interface reports.
    const QPoint origin = Control<platform::PictureBox>("picLumivane").mapToGlobal(QPoint(0, 0));
    for (const testsupport::KeyAsRead& k : testsupport::kKeysInTabOrder) {
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&Key(k.Key));
        ASSERT_TRUE(read) << k.Name;
        EXPECT_EQ(read->role(), QAccessible::PushButton);
        EXPECT_EQ(read->text(QAccessible::Name), QString::fromLatin1(k.Name));
        const resources::ButtonRect& r = resources::RectOf(k.Key);
        EXPECT_EQ(read->rect(), QRect(origin + QPoint(r.left, r.top), origin + QPoint(r.right, r.bottom))) << k.Name;
        EXPECT_TRUE(read->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form.get())->role(), QAccessible::Window);

    // The press goes through the accessibility action instead of a mouse click. processEvents lets
    // any queued work finish before the level, the speech and the drawing are checked.
    QAccessible::queryAccessibleInterface(&Key(UnitButton::VolumeUp))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    QApplication::processEvents();
    EXPECT_EQ(modLumivane.Settings.SoundLevel, 6);
    EXPECT_EQ(voice->Said(), QStringList{"Volume 6"});
    EXPECT_EQ(Drawn(), Picture(resources::kUnitPicture)) << "the key was left drawn pressed";
}

TEST_F(Keyboard, SpaceHoldsAKeyDownAsTheMouseDoesAndEnterClicksIt)
{
    StartActive();
    const QImage normal = Picture(resources::kUnitPicture);
    const QImage pressed = Picture(resources::kUnitPressedPicture);
    QWidget& volumeDown = Key(UnitButton::VolumeDown);
    volumeDown.setFocus(Qt::TabFocusReason);

    // The level drops from 5 to 4 and the pressed picture shows on key-down, as with a mouse
    // press, before any release.
    QTest::keyPress(&volumeDown, Qt::Key_Space);
    EXPECT_EQ(Block(Drawn(), UnitButton::VolumeDown), Block(pressed, UnitButton::VolumeDown));
    EXPECT_EQ(modLumivane.Settings.SoundLevel, 4);
    // Held: the keyboard repeats, the key does not.
    QTest::keyPress(&volumeDown, Qt::Key_Space, {}, -1);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(&volumeDown, &repeat);
    EXPECT_EQ(modLumivane.Settings.SoundLevel, 4);
    QTest::keyRelease(&volumeDown, Qt::Key_Space);
    EXPECT_EQ(Drawn(), normal);

    QWidget& contrastUp = Key(UnitButton::ContrastUp);
    contrastUp.setFocus(Qt::TabFocusReason);
    // Return clicks in one step: the contrast goes from 5 to 6, nothing stays drawn pressed, and
    // the speech follows the earlier volume phrase.
    QTest::keyClick(&contrastUp, Qt::Key_Return);
    EXPECT_EQ(modLumivane.Settings.LcdLevel, 6);
    EXPECT_EQ(Drawn(), normal);
    EXPECT_EQ(voice->Said(), (QStringList{"Volume 4", "LCD6"}));
}

// StartWindow without completing start-up keeps the panel held, so neither Space nor Return may
// change the level or speak.
TEST_F(Keyboard, KeysDoNothingWhileTheStartUpHoldsThePanel)
{
    ASSERT_EQ(unit.Ctl({"init"}), 0);
    WriteSettings("[LUMIVANE]\r\nSoundLevel=5\r\n");
    StartWindow();
    Key(UnitButton::VolumeUp).setFocus(Qt::TabFocusReason);
    QTest::keyClick(&Key(UnitButton::VolumeUp), Qt::Key_Space);
    QTest::keyClick(&Key(UnitButton::VolumeUp), Qt::Key_Return);
    EXPECT_EQ(modLumivane.Settings.SoundLevel, 5);
    EXPECT_TRUE(voice->Said().isEmpty());
}

TEST_F(Keyboard, TheFocusMarkShowsOnlyOnceTheKeyboardIsUsed)
{
    StartActive();
    // The window's activation puts the focus on the first key, unmarked; so
    // do clicks, which go to the picture.
    ASSERT_TRUE(Key(UnitButton::CheckForUpdates).hasFocus());
    // Mouse presses keep the focus unmarked, so each key's area in the grab must match the picture
    // box's image.
    PressKey(UnitButton::ContrastUp);
    PressKey(UnitButton::ContrastDown);
    const QImage unmarked = Grabbed();
    for (const UnitButton key : resources::kUnitButtons)
        EXPECT_EQ(unmarked.copy(Key(key).geometry()), Drawn().copy(Key(key).geometry())) << static_cast<int>(key);

    // Tab from CheckForUpdates must move to Help.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget& help = Key(UnitButton::Help);
    ASSERT_TRUE(help.hasFocus());
    QImage marked = Grabbed();
    const QRect helpArea = help.geometry();
    EXPECT_NE(marked.copy(helpArea), unmarked.copy(helpArea)) << "no mark on the focused key";
    QImage outside = unmarked;
    // Blanking Help's area in both images leaves only pixels outside the key to compare, so any
    // difference there is a mark spilling over.
    for (QImage* image : {&marked, &outside}) {
        for (int y = helpArea.top(); y <= helpArea.bottom(); ++y)
            for (int x = helpArea.left(); x <= helpArea.right(); ++x)
                image->setPixel(x, y, 0);
    }
    EXPECT_EQ(marked, outside) << "the mark reaches beyond its key";

    // Space on a key the focus reached silently shows the mark there.
    QWidget& volumeUp = Key(UnitButton::VolumeUp);
    // ActiveWindowFocusReason gives focus without a mark, which the next check confirms before
    // Space shows it.
    volumeUp.setFocus(Qt::ActiveWindowFocusReason);
    EXPECT_EQ(Grabbed().copy(volumeUp.geometry()), unmarked.copy(volumeUp.geometry()));
    QTest::keyClick(&volumeUp, Qt::Key_Space);
    EXPECT_TRUE(static_cast<ui::FrontPanelKey&>(volumeUp).MarkShown());
}
