// Risk: the language chooser lists the wrong languages, changes the program language on Cancel, or takes the wrong one
// on Ok; or reads to a screen reader as a filler, or with a default mark on another button than Enter presses.
#include "AccessibleEvents.h"
#include "DialogPictures.h"
#include "ModalAnswers.h"
#include "NamedChild.h"

#include "app/Languages.h"
#include "app/Messages.h"
#include "app/ProgramState.h"
#include "platform/forms/Twips.h"
#include "ui/dialogs/frmLumivaneLanguage.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using ui::frmLumivaneLanguage;

namespace {

QRect Pixels(double left, double top, double width, double height)
{
    // Passes each twips value through the platform's X or Y converter, so the designed layout can
    // be compared with Qt geometry.
    return QRect(platform::PixelsFromTwipsX(left), platform::PixelsFromTwipsY(top), platform::PixelsFromTwipsX(width),
                 platform::PixelsFromTwipsY(height));
}

// The chooser's controls, by their designed names.
QListWidget& lstLanguage(const frmLumivaneLanguage& chooser)
{
    return testsupport::Child<QListWidget>(chooser, QStringLiteral("lstLanguage"));
}

QPushButton& Button(const frmLumivaneLanguage& chooser, const char* name)
{
    return testsupport::Child<QPushButton>(chooser, QLatin1String(name));
}

// The window's controls that Tab reaches, in the order it reaches them.
QList<QWidget*> TabOrder(QWidget& window)
{
    QList<QWidget*> order;
    for (QWidget* w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            order.append(w);
    }
    return order;
}

class LanguageChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This resets the language index and other state each test sets, so the cases stay
        // independent.
        ResetProgramState();
        InitLanguages();
    }
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Shows the chooser at X, Y and, once it is on the screen, clicks the
    // list entry `row` with the mouse (none for -1), then leaves it by
    // `leave`.
    static void Choose(frmLumivaneLanguage& chooser, int row, const std::function<void()>& leave)
    {
        chooser.Display(1200, 900);
        QTimer::singleShot(0, &chooser, [&chooser, row, leave] {
            QListWidget& list = lstLanguage(chooser);
            if (row >= 0)
                QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
            leave();
        });
        chooser.ShowModal();
    }
};

TEST_F(LanguageChooserTest, ListsEveryLanguageInOrderWithTheCurrentOneSelected)
{
    // The list rows follow the language table, so the selection is expected at this language's
    // index, row 3.
    modLumivane.Settings.LanguageIndex = FindLanguage("FR");
    frmLumivaneLanguage chooser;
    EXPECT_EQ(chooser.Caption(), "Language");
    EXPECT_EQ(chooser.windowType(), Qt::Tool);
    EXPECT_FALSE(chooser.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(chooser.IsLoaded());
    // The size is checked before any load, as designed.
    EXPECT_EQ(chooser.size(), Pixels(0, 0, 2184, 2724).size());
    EXPECT_EQ(lstLanguage(chooser).geometry(), Pixels(0, 0, 2172, 2148));
    EXPECT_EQ(Button(chooser, "cmdOk").geometry(), Pixels(1320, 2280, 852, 372));
    EXPECT_EQ(Button(chooser, "cmdCancel").geometry(), Pixels(0, 2280, 852, 372));
    EXPECT_EQ(Button(chooser, "cmdOk").text(), "Ok");
    EXPECT_EQ(Button(chooser, "cmdCancel").text(), "Cancel");
    EXPECT_EQ(TabOrder(chooser),
              QList<QWidget*>({&lstLanguage(chooser), &Button(chooser, "cmdOk"), &Button(chooser, "cmdCancel")}));

    const QSize size = chooser.size();
    chooser.Display(3000, 1500);
    EXPECT_TRUE(chooser.IsLoaded());
    EXPECT_NEAR(chooser.Left(), 3000, platform::TwipsPerPixelX());
    EXPECT_NEAR(chooser.Top(), 1500, platform::TwipsPerPixelY());
    // Placing the chooser moves it but keeps its designed size.
    EXPECT_EQ(chooser.size(), size);

    QListWidget& list = lstLanguage(chooser);
    ASSERT_EQ(list.count(), modLumivane.LanguageCount());
    for (int i = 0; i < list.count(); ++i)
        EXPECT_EQ(list.item(i)->text(), modLumivane.Languages[i].Name) << i;
    // A native-script name is checked so that non-Latin text reaches the list intact.
    EXPECT_EQ(list.item(5)->text(), QStringLiteral("Русский"));
    ASSERT_EQ(list.selectedItems().size(), 1);
    EXPECT_EQ(list.row(list.selectedItems().first()), 3);

    // Loaded afresh, the list is built anew, not added to.
    chooser.Unload();
    modLumivane.Settings.LanguageIndex = 1;
    chooser.Display(3000, 1500);
    EXPECT_EQ(list.count(), modLumivane.LanguageCount());
    EXPECT_EQ(list.currentRow(), 1);
    dialogs_test::SavePicture(chooser, "frmLumivaneLanguage");
    chooser.Unload();
}

TEST_F(LanguageChooserTest, OkOrEnterTakesTheClickedLanguageAndMessagesFollowIt)
{
    // This is captured right after reset and before any case changes the language.
    const QString englishQuestion = GetMessage(Msg::FlashThisVersionNow);
    struct Case {
        const char* name;
        std::function<void(frmLumivaneLanguage&)> leave;
    };
    const QList<Case> cases = {
        {"Ok button", [](frmLumivaneLanguage& c) { QTest::mouseClick(&Button(c, "cmdOk"), Qt::LeftButton); }},
        {"Enter in the list", [](frmLumivaneLanguage& c) { QTest::keyClick(&lstLanguage(c), Qt::Key_Return); }},
    };
    for (const Case& leaving : cases) {
        SCOPED_TRACE(leaving.name);
        // Each case starts from language 0, clicks row 1, and expects index 1 afterward.
        // GetMessage must then give row 1's catalogue text.
        modLumivane.Settings.LanguageIndex = 0;
        frmLumivaneLanguage chooser;
        Choose(chooser, 1, [&] { leaving.leave(chooser); });
        EXPECT_FALSE(chooser.IsLoaded());
        EXPECT_FALSE(chooser.isVisible());
        EXPECT_EQ(modLumivane.Settings.LanguageIndex, 1);
        EXPECT_EQ(GetMessage(Msg::FlashThisVersionNow), messages::CatalogueText(1, Msg::FlashThisVersionNow));
        EXPECT_NE(GetMessage(Msg::FlashThisVersionNow), englishQuestion);
    }
}

TEST_F(LanguageChooserTest, CancelEscAndTheCloseBoxKeepTheLanguage)
{
    struct Case {
        const char* name;
        std::function<void(frmLumivaneLanguage&)> leave;
    };
    const QList<Case> cases = {
        {"Cancel button", [](frmLumivaneLanguage& c) { QTest::mouseClick(&Button(c, "cmdCancel"), Qt::LeftButton); }},
        {"Esc in the list", [](frmLumivaneLanguage& c) { QTest::keyClick(&lstLanguage(c), Qt::Key_Escape); }},
        {"close box", [](frmLumivaneLanguage& c) { c.close(); }},
    };
    for (const Case& leaving : cases) {
        SCOPED_TRACE(leaving.name);
        // Starting at 2 and clicking row 4 makes the click a real change. Each way of leaving must
        // discard it.
        modLumivane.Settings.LanguageIndex = 2;
        frmLumivaneLanguage chooser;
        Choose(chooser, 4, [&] { leaving.leave(chooser); });
        EXPECT_FALSE(chooser.IsLoaded());
        EXPECT_EQ(modLumivane.Settings.LanguageIndex, 2);
    }
}

TEST_F(LanguageChooserTest, OkWithTheSelectionClearedKeepsTheLanguage)
{
    modLumivane.Settings.LanguageIndex = 3;
    frmLumivaneLanguage chooser;
    Choose(chooser, -1, [&] {
        // Ctrl and a click on the selected entry leave no entry selected.
        QListWidget& list = lstLanguage(chooser);
        // A Ctrl-click toggles the selected row off, so the selection is empty when Ok is pressed.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list.visualItemRect(list.item(3)).center());
        EXPECT_TRUE(list.selectedItems().isEmpty());
        QTest::mouseClick(&Button(chooser, "cmdOk"), Qt::LeftButton);
    });
    EXPECT_FALSE(chooser.IsLoaded());
    // Ok with nothing selected changes nothing.
    EXPECT_EQ(modLumivane.Settings.LanguageIndex, 3);
}

} // namespace

TEST_F(LanguageChooserTest, AReaderReadsADialogWhoseDefaultIsTheButtonEnterPresses)
{
    testsupport::AccessibleEvents reader;
    const auto read = [](QWidget& widget) { return QAccessible::queryAccessibleInterface(&widget); };
    frmLumivaneLanguage chooser;
    // show() is used rather than ShowModal, so the test keeps control. It waits for activation
    // before reading focus.
    chooser.Display(1200, 900);
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chooser));
    QAccessibleInterface* window = read(chooser);
    EXPECT_EQ(window->role(), QAccessible::Dialog);
    EXPECT_EQ(window->text(QAccessible::Name), "Language");
    QAccessibleInterface* list = read(lstLanguage(chooser));
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), modLumivane.LanguageCount());
    EXPECT_EQ(list->child(5)->text(QAccessible::Name), QStringLiteral("Русский"));
    QAccessibleInterface* ok = read(Button(chooser, "cmdOk"));
    QAccessibleInterface* cancel = read(Button(chooser, "cmdCancel"));
    EXPECT_EQ(ok->text(QAccessible::Name), "Ok");
    EXPECT_EQ(cancel->text(QAccessible::Name), "Cancel");

    // Round the window by Tab and back by Shift+Tab, from the list.
    struct Step {
        Qt::KeyboardModifiers modifiers;
        const char* focused;
        bool okDefault;
    };
    // Focus starts in the list, and while the list has it Ok is the default.
    ASSERT_EQ(QApplication::focusWidget(), &lstLanguage(chooser));
    EXPECT_TRUE(ok->state().defaultButton);
    // Tab goes list, Ok, Cancel, list, and Shift+Tab walks back. Cancel is the default only while
    // it has focus. Otherwise Ok is, so Enter always presses the button marked default.
    for (const Step& step : {Step{{}, "cmdOk", true}, Step{{}, "cmdCancel", false}, Step{{}, "lstLanguage", true},
                             Step{Qt::ShiftModifier, "cmdCancel", false}, Step{Qt::ShiftModifier, "cmdOk", true},
                             Step{Qt::ShiftModifier, "lstLanguage", true}}) {
        testsupport::Type(chooser, {Qt::Key_Tab, step.modifiers});
        SCOPED_TRACE(step.focused);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), step.focused);
        EXPECT_EQ(ok->state().defaultButton, step.okDefault);
        EXPECT_EQ(cancel->state().defaultButton, !step.okDefault);
    }
    chooser.Unload();
}
