// Risk: the message box lays out wrongly, returns the wrong button, hangs, stops timers or leaves windows loaded; or,
// without a mouse, reads as a filler, cannot be answered by keys or its reader's actions, or answers a held key twice.
#include "AccessibleEvents.h"
#include "ModalAnswers.h"
#include "NamedChild.h"

#include "app/Languages.h"
#include "app/Messages.h"
#include "app/ProgramState.h"
#include "app/UserInterface.h"
#include "controls/Fonts.h"
#include "controls/MessageLayout.h"
#include "controls/UnicodeButton.h"
#include "controls/UnicodeLabel.h"
#include "controls/UserInterfaceSetup.h"
#include "controls/VNXCustomMessage.h"
#include "controls/frmVNXCustomMessage.h"
#include "platform/forms/Timer.h"
#include "platform/forms/Twips.h"

#include <QApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace controls;
using testsupport::Key;
using testsupport::MessageBoxAnswerer;
using testsupport::Type;

namespace {

// Each test resets program state and the language table. TearDown then delivers deferred deletes,
// so message windows dropped by one test are gone before the next one counts loaded forms.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        InitLanguages();
    }
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Only loaded forms that are message windows are collected, so other loaded forms do not
    // disturb the counts.
    QList<platform::Form*> LoadedMessageWindows() const
    {
        QList<platform::Form*> windows;
        for (platform::Form* form : platform::Form::LoadedForms()) {
            if (qobject_cast<frmVNXCustomMessage*>(form))
                windows.append(form);
        }
        return windows;
    }
};

// One expected layout, with every position and width in twips; the height is 3188 in every row.
struct LayoutRow {
    int buttons;
    double width;
    double promptLeft;
    QList<double> buttonLefts;
};

// Button lefts for wide boxes start 100 twips in and step by 1382, so five buttons sit at 100,
// 1482, 2864, 4246 and 5628.
QList<double> RowLefts(int n)
{
    QList<double> lefts;
    for (int i = 1; i <= n; ++i)
        lefts.append(100 + 1382 * (i - 1));
    return lefts;
}

// With one or two buttons the client is 4216 wide; from three on it is 1432 per button plus 200,
// so five give 7360. In every row the prompt sits at (width - 3816) / 2, for example (4496 - 3816)
// / 2 = 340, and (7360 - 3816) / 2 = 1772 for five.
const QList<LayoutRow> kLayouts = {
    {1, 4216, 200, {1392}},
    {2, 4216, 200, {676, 2058}},
    {3, 4496, 340, {100, 1482, 2864}},
    {5, 1432 * 5 + 200, 716 * 5 - 1808, RowLefts(5)},
    {8, 1432 * 8 + 200, 716 * 8 - 1808, RowLefts(8)},
};

// Runs `act` on the message window once it has the keyboard, while the call
// that shows it waits.
void OnceShown(const std::function<void(frmVNXCustomMessage&)>& act)
{
    // The filter accepts only message windows. This must be set up before ShowMsg is called,
    // because ShowMsg does not return until the box is answered.
    testsupport::WhenActive([](const QWidget& window) { return qobject_cast<const frmVNXCustomMessage*>(&window); },
                            [act](QWidget& window) { act(static_cast<frmVNXCustomMessage&>(window)); });
}

QAccessibleInterface* Read(QWidget& widget)
{
    return QAccessible::queryAccessibleInterface(&widget);
}

// Captions run B1 to Bn, matching the names the answerer clicks.
QStringList Captions(int n)
{
    QStringList captions;
    for (int i = 1; i <= n; ++i)
        captions.append(QStringLiteral("B%1").arg(i));
    return captions;
}

} // namespace

TEST_F(MessageBoxTest, LayoutInTwipsFollowsTheButtonCount)
{
    for (const LayoutRow& row : kLayouts) {
        SCOPED_TRACE(row.buttons);
        // LayOutMessage is called alone, with no window: it gives the client size, the prompt
        // corner and the button corners for the given count.
        const MessageLayout layout =
            LayOutMessage(frmVNXCustomMessage::kPromptSize, frmVNXCustomMessage::kButtonSize, row.buttons);
        // The prompt is 200 twips down and the buttons 2616 down, whatever the count.
        EXPECT_EQ(layout.Client, QSizeF(row.width, 3188));
        EXPECT_EQ(layout.Prompt, QPointF(row.promptLeft, 200));
        ASSERT_EQ(layout.Buttons.size(), row.buttons);
        for (int i = 0; i < row.buttons; ++i)
            EXPECT_EQ(layout.Buttons[i], QPointF(row.buttonLefts[i], 2616)) << "button " << i + 1;
    }
}

TEST_F(MessageBoxTest, WindowIsLaidOutCentredAndAnswersTheClickedButton)
{
    for (const LayoutRow& row : kLayouts) {
        SCOPED_TRACE(row.buttons);
        VNXCustomMessage box;
        MessageBoxAnswerer answers;
        // The answerer clicks B1 in a box of one and B2 otherwise. ShowMsg answers with the
        // clicked button's 1-based position.
        const int expected = std::min(row.buttons, 2);
        answers.ClickButton(QStringLiteral("B%1").arg(expected));
        EXPECT_EQ(box.ShowMsg("Prompt", QString("Title"), Captions(row.buttons)), expected);

        // After answering, the window stays loaded but hidden, so its layout can still be checked
        // in pixels converted from twips.
        frmVNXCustomMessage* window = box.MessageForm();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->IsLoaded());
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(window->Caption(), "Title");
        EXPECT_EQ(window->size(), QSize(platform::PixelsFromTwipsX(row.width), platform::PixelsFromTwipsY(3188)));
        EXPECT_EQ(testsupport::Child<UnicodeLabel>(*window, "lblPrompt").pos(),
                  QPoint(platform::PixelsFromTwipsX(row.promptLeft), platform::PixelsFromTwipsY(200)));
        // The buttons named cmdChoice from index 1 on are the shown choices.
        const QList<UnicodeButton*> buttons = testsupport::Elements<UnicodeButton>(*window, "cmdChoice", 1);
        ASSERT_EQ(buttons.size(), row.buttons);
        for (int i = 0; i < row.buttons; ++i) {
            EXPECT_EQ(buttons[i]->pos(),
                      QPoint(platform::PixelsFromTwipsX(row.buttonLefts[i]), platform::PixelsFromTwipsY(2616)));
            // Every button is 1332 by 372 twips.
            EXPECT_EQ(buttons[i]->size(), QSize(platform::PixelsFromTwipsX(1332), platform::PixelsFromTwipsY(372)));
            EXPECT_EQ(buttons[i]->Caption(), Captions(row.buttons)[i]);
        }
        // The window must be centred on the screen to within one pixel, measured in twips.
        EXPECT_NEAR(window->Left(), (platform::ScreenWidth() - window->Width()) / 2, platform::TwipsPerPixelX());
        EXPECT_NEAR(window->Top(), (platform::ScreenHeight() - window->Height()) / 2, platform::TwipsPerPixelY());
    }
}

TEST_F(MessageBoxTest, ClosingTheWindowAnswersZero)
{
    VNXCustomMessage box;
    MessageBoxAnswerer answers;
    // Closing the window instead of clicking answers 0 and unloads the form. Once deferred deletes
    // run, only the index-0 button is left.
    answers.CloseWindow();
    EXPECT_EQ(box.ShowMsg("Close me", QString("T"), {"Yes", "No", "Cancel"}), 0);
    EXPECT_FALSE(box.MessageForm()->IsLoaded());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(testsupport::Elements<UnicodeButton>(*box.MessageForm(), "cmdChoice", 0).size(), 1)
        << "only the template";
    // The answerer still records the box as shown, with all three captions.
    ASSERT_EQ(answers.Shown().size(), 1);
    EXPECT_EQ(answers.Shown()[0].Buttons, QStringList({"Yes", "No", "Cancel"}));
}

TEST_F(MessageBoxTest, NoButtonsGiveOneLocalisedOkAndNoTitleTheProgramName)
{
    VNXCustomMessage box;
    MessageBoxAnswerer answers;
    answers.ClickButton("Ok");
    // An empty button list gives one Ok button, and a missing title gives the application name,
    // which in this test program is controls_tests. The prompt keeps its CRLF.
    EXPECT_EQ(box.ShowMsg("Line one\r\nLine two", std::nullopt, {}), 1);
    ASSERT_EQ(answers.Shown().size(), 1);
    EXPECT_EQ(answers.Shown()[0].Buttons, QStringList{"Ok"});
    EXPECT_EQ(answers.Shown()[0].Title, "controls_tests");
    EXPECT_EQ(answers.Shown()[0].Prompt, "Line one\r\nLine two");

    // After switching to Russian, the single button carries the Russian Ok, and clicking it still
    // answers 1.
    modLumivane.Settings.LanguageIndex = FindLanguage("RU");
    answers.ClickButton(QStringLiteral("ОК"));
    EXPECT_EQ(box.ShowMsg("?", QString("T"), {}), 1);
    EXPECT_EQ(answers.Shown()[1].Buttons, QStringList{QStringLiteral("ОК")});
}

TEST_F(MessageBoxTest, OnlyTheLatestMessageWindowStaysLoaded)
{
    VNXCustomMessage box;
    // No message window is loaded before the first ShowMsg.
    EXPECT_FALSE(box.MessageForm()->IsLoaded());
    MessageBoxAnswerer answers;
    // The answerer takes clicks in order: One for the first box, then Two for the second.
    answers.ClickButton("One").ClickButton("Two");
    EXPECT_EQ(box.ShowMsg("first", QString("T"), {"One"}), 1);
    frmVNXCustomMessage* first = box.MessageForm();
    EXPECT_EQ(box.ShowMsg("second", QString("T"), {"One", "Two"}), 2);
    // After the second ShowMsg exactly one message window is loaded, and it is a different object
    // from the first.
    const QList<platform::Form*> loaded = LoadedMessageWindows();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0], box.MessageForm());
    EXPECT_NE(box.MessageForm(), first);
}

TEST_F(MessageBoxTest, TimersKeepFiringAndOtherWindowsTakeNoInputWhileWaiting)
{
    VNXCustomMessage box;
    platform::Timer timer;
    int ticks = 0;
    bool modal = false;
    // The timer keeps ticking while ShowMsg waits. On the third tick it stops itself, checks that
    // the message window is the active modal widget, and clicks Go.
    QObject::connect(&timer, &platform::Timer::Tick, [&] {
        if (++ticks < 3)
            return;
        timer.SetEnabled(false);
        frmVNXCustomMessage* window = MessageBoxAnswerer::VisibleMessageWindow();
        ASSERT_TRUE(window);
        modal = QApplication::activeModalWidget() == window;
        MessageBoxAnswerer::ClickMessageButton(*window, "Go");
    });
    // With 10 ms ticks, the third tick comes soon after the box shows.
    timer.SetInterval(10);
    EXPECT_EQ(box.ShowMsg("wait", QString("T"), {"Stay", "Go"}), 2);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(modal);
}

TEST_F(MessageBoxTest, AMessageShownWhileAnotherWaitsEndsTheEarlierWithZero)
{
    VNXCustomMessage box;
    int inner = -1;
    // After 20 ms, while the outer ShowMsg is still waiting, a second box is shown from inside
    // that wait and answered Inner.
    QTimer::singleShot(20, [&] {
        MessageBoxAnswerer answers;
        answers.ClickButton("Inner");
        inner = box.ShowMsg("second", QString("T"), {"Inner"});
    });
    // The inner box ends the outer wait with 0 and answers 1 itself, leaving only one message
    // window loaded.
    EXPECT_EQ(box.ShowMsg("first", QString("T"), {"Outer"}), 0);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(LoadedMessageWindows().size(), 1);
}

TEST_F(MessageBoxTest, RegisteredSeamsShowTheRealBoxes)
{
    // RegisterUserInterface installs the real boxes behind CustomMessage and ShowPlainMessage. The
    // custom message is released before and after, so this test does not share a box with the
    // others.
    RegisterUserInterface();
    ReleaseCustomMessage();
    {
        MessageBoxAnswerer answers;
        answers.ClickButton("No");
        // The title passed is AppTitle in the default language.
        EXPECT_EQ(CustomMessage().ShowMsg(QStringLiteral("Ελληνικά;"), AppTitle(), {"Yes", "No"}), 2);
        ASSERT_EQ(answers.Shown().size(), 1);
        EXPECT_EQ(answers.Shown()[0].Title, "Lumivane Update");
    }
    {
        testsupport::PlainMessageAnswerer answers;
        // The plain message passes its text, title and icon through unchanged, with Critical
        // mapping to QMessageBox::Critical.
        ShowPlainMessage("Plain text", PlainMessageIcon::Critical, "Plain title");
        ASSERT_EQ(answers.Shown().size(), 1);
        EXPECT_EQ(answers.Shown()[0].Text, "Plain text");
        EXPECT_EQ(answers.Shown()[0].Title, "Plain title");
        EXPECT_EQ(answers.Shown()[0].Icon, QMessageBox::Critical);
    }
    ReleaseCustomMessage();
    // Removing the factory and the handler means later tests in this process run without the
    // registered seams.
    SetCustomMessageFactory(nullptr);
    SetPlainMessageHandler(nullptr);
}

TEST_F(MessageBoxTest, KeysMoveBetweenTheButtonsAndAnswerAsTheirClick)
{
    // These are the key presses the cases use; a Key holds a key code and, optionally, modifiers.
    const Key tab{Qt::Key_Tab}, enter{Qt::Key_Return}, escape{Qt::Key_Escape}, space{Qt::Key_Space};
    struct Case {
        const char* name;
        QStringList buttons;
        QList<Key> moves;
        bool focusCleared;
        int focused; // the button with the focus after the moves, 0 for none
        Key answer;
        int answered;
    };
    // Enter presses the focused button, or the first when none has focus. Tab and Shift+Tab wrap
    // round. Escape answers the last button, which in a box of one is that button.
    const Case cases[] = {
        {"Enter at the start presses the first", {"Yes", "No"}, {}, false, 1, enter, 1},
        {"Tab, then Enter", {"Yes", "No"}, {tab}, false, 2, enter, 2},
        {"Tab comes round to the first", {"Yes", "No"}, {tab, tab}, false, 1, enter, 1},
        {"Shift+Tab goes round to the last",
         {"Retry", "Cancel"},
         {{Qt::Key_Tab, Qt::ShiftModifier}},
         false,
         2,
         enter,
         2},
        {"keypad Enter", {"Yes", "No"}, {tab}, false, 2, {Qt::Key_Enter, Qt::KeypadModifier}, 2},
        {"Space presses the focused button", {"Yes", "No"}, {tab}, false, 2, space, 2},
        {"Escape answers the last", {"Yes", "No"}, {}, false, 1, escape, 2},
        {"Escape in a box of one presses it", {"Ok"}, {}, false, 1, escape, 1},
        {"Tab in a box of one stays", {"Ok"}, {tab}, false, 1, enter, 1},
        {"Enter with no button focused presses the first", {"Yes", "No"}, {tab}, true, 0, enter, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VNXCustomMessage box;
        // This runs inside ShowMsg's wait: make the moves, check which button has focus, then
        // answer.
        OnceShown([&](frmVNXCustomMessage& window) {
            for (const Key& key : c.moves)
                Type(window, key);
            // Clearing focus sets up the case of Enter with no focused button.
            if (c.focusCleared)
                window.focusWidget()->clearFocus();
            const QList<UnicodeButton*> buttons = testsupport::Elements<UnicodeButton>(window, "cmdChoice", 1);
            for (int i = 0; i < buttons.size(); ++i)
                EXPECT_EQ(buttons[i]->HasFocus(), i + 1 == c.focused) << "button " << i + 1;

            // A held key's repeat answers nothing.
            QKeyEvent repeat(QEvent::KeyPress, c.answer.key, c.answer.modifiers, QString(), true);
            // The repeat goes to the focused widget, or to the window when nothing has focus, as a
            // real key would.
            QCoreApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : &window, &repeat);
            EXPECT_TRUE(window.isVisible());

            // The real press answers and closes the box, which ends ShowMsg with the case's
            // answer.
            Type(window, c.answer);
        });
        EXPECT_EQ(box.ShowMsg("Prompt", QString("Lumivane Update"), c.buttons), c.answered);
    }
}

TEST_F(MessageBoxTest, AReaderReadsAnAlertWithItsPromptAndAnswersThroughItsButtons)
{
    testsupport::AccessibleEvents reader;
    VNXCustomMessage box;
    OnceShown([](frmVNXCustomMessage& window) {
        QAccessibleInterface* read = Read(window);
        ASSERT_TRUE(read);
        // The window reads as an alert named by its title, with the prompt as its description; the
        // prompt's CRLF reads as a single LF.
        EXPECT_EQ(read->role(), QAccessible::AlertMessage);
        EXPECT_EQ(read->text(QAccessible::Name), "Lumivane Update");
        EXPECT_EQ(read->text(QAccessible::Description), "Download it?\nNow.");
        QAccessibleInterface* prompt = Read(testsupport::Child<UnicodeLabel>(window, "lblPrompt"));
        EXPECT_EQ(prompt->role(), QAccessible::StaticText);
        EXPECT_EQ(prompt->text(QAccessible::Name), "Download it?\nNow.");

        QList<QAccessibleInterface*> buttons;
        for (UnicodeButton* button : testsupport::Elements<UnicodeButton>(window, "cmdChoice", 1))
            buttons.append(Read(*button));
        ASSERT_EQ(buttons.size(), 2);
        // Lists, in order, which buttons currently report the default-button state.
        const auto defaults = [&] {
            QList<bool> marked;
            for (QAccessibleInterface* button : buttons)
                marked.append(button->state().defaultButton);
            return marked;
        };
        EXPECT_EQ(buttons[0]->text(QAccessible::Name), "Yes");
        EXPECT_EQ(buttons[1]->text(QAccessible::Name), "No");
        EXPECT_EQ(buttons[1]->role(), QAccessible::PushButton);
        // The default is the button Enter presses.
        EXPECT_EQ(defaults(), QList<bool>({true, false}));
        // The default follows focus: Tab moves it to No, and clearing focus returns it to the
        // first button.
        Type(window, {Qt::Key_Tab});
        EXPECT_EQ(defaults(), QList<bool>({false, true}));
        window.focusWidget()->clearFocus();
        EXPECT_EQ(defaults(), QList<bool>({true, false}));

        // Pressing No through its accessible action closes the window, which the wait confirms, so
        // ShowMsg answers 2.
        buttons[1]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }));
    });
    EXPECT_EQ(box.ShowMsg("Download it?\r\nNow.", QString("Lumivane Update"), {"Yes", "No"}), 2);
}

TEST_F(MessageBoxTest, ArialResolvesToAMetricCompatibleFont)
{
    // A 10.8-point Arial request may resolve to either Arial or Liberation Sans; both are
    // accepted.
    const QString family = QFontInfo(ArialFont(10.8)).family();
    EXPECT_TRUE(family == "Arial" || family == "Liberation Sans") << family.toStdString();
}
