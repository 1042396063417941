// Risk: the flash confirmation is given without a connected unit, by closing the window, or stops polling while it
// waits; or, without a mouse, reads as a filler, cannot be answered by keys or a reader's actions, or lets Enter or a
// reader confirm while Ok is disabled.
#include "AccessibleEvents.h"
#include "DialogPictures.h"
#include "ModalAnswers.h"
#include "NamedChild.h"

#include "app/Languages.h"
#include "app/Messages.h"
#include "app/ProgramState.h"
#include "controls/UnicodeButton.h"
#include "controls/UnicodeLabel.h"
#include "platform/forms/Timer.h"
#include "platform/forms/Twips.h"
#include "ui/dialogs/frmLumivaneDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

using testsupport::FormAnswerer;
using ui::frmLumivaneDialog;

namespace {

// Fast enough that several ticks pass in a test, slow enough to stay ordered.
constexpr int32_t kTestTickMs = 20;

// Passes each twips value through the platform's X or Y converter, so the designed positions,
// given in the same units as Move, Left and Top, can be compared with Qt geometry in pixels.
QRect Pixels(double left, double top, double width, double height)
{
    return QRect(platform::PixelsFromTwipsX(left), platform::PixelsFromTwipsY(top), platform::PixelsFromTwipsX(width),
                 platform::PixelsFromTwipsY(height));
}

// The dialog's buttons and its timer, by their designed names.
controls::UnicodeButton& Button(const frmLumivaneDialog& dialog, const char* name)
{
    return testsupport::Child<controls::UnicodeButton>(dialog, QLatin1String(name));
}

// The polling timer, which is enabled by the load and stopped by a button press or an unload.
platform::Timer& tmrCheck(const frmLumivaneDialog& dialog)
{
    return testsupport::Child<platform::Timer>(dialog, QStringLiteral("tmrCheck"));
}

// The confirmation question as the update run builds it.
QString FlashPrompt(bool connected)
{
    // The two halves are joined by one CRLF and the Cancel sentence is set off by a blank line.
    // Only the middle line depends on `connected`, choosing between a plain Ok and first turning
    // the unit on.
    return GetMessage(Msg::FlashThisVersionNow) + "\r\n"
           + GetMessage(connected ? Msg::ThenPressOk : Msg::TurnOnUnitThenPressOk) + "\r\n\r\n"
           + GetMessage(Msg::PressCancelToFlashLater);
}

// SetUp resets the shared program state and languages, so a Connected flag or language index left
// by one test never reaches the next. TearDown handles pending deleteLater requests before the
// next test starts.
class ConfirmDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        InitLanguages();
    }
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // What the caller does: place (which loads), caption, prompt, then wait.
    static void Place(frmLumivaneDialog& dialog)
    {
        // The sums come to 2175, 4000, the same point the layout test places at.
        dialog.Move(675 + 1500, 3100 + 900);
        dialog.SetCaption(AppTitle());
        dialog.lblDialog().SetCaption(FlashPrompt(false));
        // This is set after Move because the load that Move brings sets the interval to 1000 ms,
        // as the layout test shows. Here it is shortened to 20 ms.
        tmrCheck(dialog).SetInterval(kTestTickMs);
    }

    // Shows a dialog as the update run does, the unit connected or not, runs
    // `act` on it once it has the keyboard and has polled, and returns how it
    // was left: Cancel().
    static bool AnswerWith(bool connected, const std::function<void(frmLumivaneDialog&)>& act)
    {
        // Connected is set before the dialog exists, so the first poll already sees it.
        modLumivane.Unit.Connected = connected;
        int polls = 0;
        // The constructor's callback runs at each poll, so `polls` counts ticks of the timer.
        frmLumivaneDialog dialog([&] { ++polls; });
        testsupport::WhenActive([&](const QWidget& window) { return &window == &dialog; },
                                [&](QWidget&) {
                                    // This waits for at least one poll so that Ok shows the
                                    // connection before `act` runs. A failed ASSERT leaves only
                                    // this lambda.
                                    ASSERT_TRUE(QTest::qWaitFor([&] { return polls > 0; }));
                                    act(dialog);
                                });
        Place(dialog);
        dialog.ShowModal();
        // The dialog's answer is read after the modal loop returns.
        return dialog.Cancel();
    }

    // The event loop keeps running for `ms` milliseconds, unlike a sleep, so any timer tick still
    // due can fire and be seen.
    static void WaitMs(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

TEST_F(ConfirmDialogTest, DesignedLayoutAndStartingState)
{
    frmLumivaneDialog dialog([] {});
    EXPECT_FALSE(dialog.IsLoaded());
    // Before any answer, Cancel() reads false.
    EXPECT_FALSE(dialog.Cancel());
    EXPECT_EQ(dialog.Caption(), "Lumivane");
    EXPECT_EQ(dialog.windowType(), Qt::Tool);
    EXPECT_FALSE(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(dialog.size(), Pixels(0, 0, 4956, 3276).size());

    controls::UnicodeLabel& label = dialog.lblDialog();
    // Until a prompt is set, the label shows its designed name.
    EXPECT_EQ(label.Caption(), "lblDialog");
    EXPECT_EQ(label.geometry(), Pixels(120, 120, 4692, 2532));
    EXPECT_EQ(label.HorizontalAlignment(), 1);
    EXPECT_EQ(label.VerticalAlignment(), 4);
    EXPECT_TRUE(label.WordWrap());
    EXPECT_DOUBLE_EQ(label.Font().pointSizeF(), 10.8);

    struct ButtonRow {
        controls::UnicodeButton* button;
        const char* caption;
        QRect geometry;
        bool enabled;
    };
    for (const ButtonRow& row : {ButtonRow{&Button(dialog, "cmdCancel"), "Cancel", Pixels(120, 2760, 1452, 492), true},
                                 ButtonRow{&Button(dialog, "cmdOk"), "Ok", Pixels(3360, 2760, 1452, 492), false}}) {
        SCOPED_TRACE(row.caption);
        EXPECT_EQ(row.button->Caption(), row.caption);
        EXPECT_EQ(row.button->geometry(), row.geometry);
        EXPECT_EQ(row.button->Enabled(), row.enabled);
        EXPECT_DOUBLE_EQ(row.button->Font().pointSizeF(), 10.8);
        EXPECT_EQ(QFontInfo(row.button->Font()).family(), QFontInfo(label.Font()).family());
    }
    // Tab goes from Cancel to Ok, matching the keyboard cases below.
    EXPECT_EQ(Button(dialog, "cmdCancel").nextInFocusChain(), &Button(dialog, "cmdOk"));

    // The timer waits for the load, which placing the window brings.
    EXPECT_FALSE(tmrCheck(dialog).Enabled());
    dialog.Move(2175, 4000);
    EXPECT_TRUE(dialog.IsLoaded());
    EXPECT_TRUE(tmrCheck(dialog).Enabled());
    EXPECT_EQ(tmrCheck(dialog).Interval(), 1000);
    // The position round-trips through whole pixels, so it may differ by up to one pixel's width
    // in twips.
    EXPECT_NEAR(dialog.Left(), 2175, platform::TwipsPerPixelX());
    EXPECT_NEAR(dialog.Top(), 4000, platform::TwipsPerPixelY());
    // An unload both stops the timer and zeroes its interval.
    dialog.Unload();
    EXPECT_FALSE(tmrCheck(dialog).Enabled());
    EXPECT_EQ(tmrCheck(dialog).Interval(), 0);
}

TEST_F(ConfirmDialogTest, OkFollowsTheConnectionAtEveryPollAndAnswersNotCancelled)
{
    const QList<bool> connection = {false, true, false, true};
    QList<bool> okBeforePoll;
    FormAnswerer answers("ui::frmLumivaneDialog");
    // This is set once the dialog exists. Ticks only fire inside ShowModal, so the callback never
    // reads it as null.
    frmLumivaneDialog* shown = nullptr;
    frmLumivaneDialog dialog([&] {
        // The state is recorded before this poll updates Ok, so it shows what the previous poll
        // found. Trace: false (initial), false (poll 1 saw false), true, false, true.
        okBeforePoll.append(Button(*shown, "cmdOk").Enabled());
        // Polls 1 to 4 set Connected to connection[0..3] in turn.
        if (okBeforePoll.size() <= connection.size())
            modLumivane.Unit.Connected = connection[okBeforePoll.size() - 1];
        // At poll 5, Ok is enabled because poll 4 saw true, so the click is a real confirmation.
        if (okBeforePoll.size() == connection.size() + 1)
            answers.ClickButton("Ok");
    });
    shown = &dialog;
    Place(dialog);
    dialog.ShowModal();

    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.Cancel());
    // Before each poll, Ok shows what the previous poll found.
    ASSERT_GE(okBeforePoll.size(), 5);
    EXPECT_EQ(okBeforePoll.mid(0, 5), QList<bool>({false, false, true, false, true}));
    // FormAnswerer records the one shown dialog with the caption and label text Place gave it.
    ASSERT_EQ(answers.Shown().size(), 1);
    EXPECT_EQ(answers.Shown()[0].Title, AppTitle());
    EXPECT_EQ(answers.Shown()[0].Prompt, FlashPrompt(false));

    // No poll runs once a button was pressed.
    EXPECT_FALSE(tmrCheck(dialog).Enabled());
    const qsizetype polls = okBeforePoll.size();
    // 5 ticks of 20 ms give 100 ms in which a live timer would have polled again.
    WaitMs(5 * kTestTickMs);
    EXPECT_EQ(okBeforePoll.size(), polls);
    dialog.Unload();
    EXPECT_FALSE(dialog.IsLoaded());
}

// Connected is never set here, so it stays as ResetProgramState leaves it and Ok remains disabled.
TEST_F(ConfirmDialogTest, WithoutTheUnitOkCannotBePressedAndOnlyCancelLeaves)
{
    int polls = 0;
    bool visibleAfterOkClick = false;
    FormAnswerer answers("ui::frmLumivaneDialog");
    frmLumivaneDialog* shown = nullptr;
    frmLumivaneDialog dialog([&] {
        ++polls;
        if (polls == 2) {
            // The click on a disabled Ok is delivered and returns true, but the dialog must stay
            // open, which poll 3 checks.
            EXPECT_TRUE(FormAnswerer::ClickButtonOf(*shown, "Ok"));
        } else if (polls == 3) {
            visibleAfterOkClick = shown->isVisible();
            answers.ClickButton("Cancel");
        }
    });
    shown = &dialog;
    Place(dialog);
    dialog.ShowModal();

    EXPECT_TRUE(visibleAfterOkClick);
    EXPECT_FALSE(Button(dialog, "cmdOk").Enabled());
    EXPECT_TRUE(dialog.Cancel());
}

TEST_F(ConfirmDialogTest, CancelButtonAndCloseBoxBothAnswerCancelled)
{
    // Both ways of leaving go through the same checks. Each pass builds a fresh dialog and
    // FormAnswerer.
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel button");
        modLumivane.Unit.Connected = true;
        int polls = 0;
        FormAnswerer answers("ui::frmLumivaneDialog");
        frmLumivaneDialog dialog([&] {
            // Answer only once Ok is on offer, so the choice is a real one.
            if (++polls == 2)
                closeBox ? answers.CloseWindow() : answers.ClickButton("Cancel");
        });
        Place(dialog);
        dialog.ShowModal();

        EXPECT_TRUE(dialog.Cancel());
        EXPECT_TRUE(Button(dialog, "cmdOk").Enabled());
        // A press of Cancel or the close box also stops polling.
        EXPECT_FALSE(tmrCheck(dialog).Enabled());
        dialog.Unload();
        EXPECT_TRUE(dialog.Cancel()); // the caller's unload changes nothing
    }
}

TEST_F(ConfirmDialogTest, FlashPromptFitsTheLabelInEveryLanguage)
{
    frmLumivaneDialog dialog([] {});
    // This is the label's own rectangle in its coordinates, which is the area the text must fit
    // in.
    const QRect inside = dialog.lblDialog().rect();
    const QFontMetrics metrics(dialog.lblDialog().Font());
    for (int language = 0; language < modLumivane.LanguageCount(); ++language) {
        modLumivane.Settings.LanguageIndex = language;
        for (bool connected : {false, true}) {
            QString prompt = FlashPrompt(connected);
            SCOPED_TRACE(prompt.toStdString());
            // An empty message would fit trivially, so this guards against a language whose text
            // is missing.
            EXPECT_FALSE(GetMessage(Msg::FlashThisVersionNow).isEmpty());
            // Each CRLF is measured as a single line break.
            prompt.replace("\r\n", "\n");
            // The same centring and word wrap are used to measure the prompt. The result must lie
            // wholly inside the label for every language and for both connection states.
            const QRect needed = metrics.boundingRect(inside, Qt::AlignHCenter | Qt::TextWordWrap, prompt);
            EXPECT_TRUE(inside.contains(needed)) << "needs " << needed.width() << " x " << needed.height();
        }
    }
}

TEST_F(ConfirmDialogTest, KeysMoveBetweenTheButtonsAndPressOkOnlyWhileItIsEnabled)
{
    using testsupport::Key;
    const Key tab{Qt::Key_Tab}, enter{Qt::Key_Return}, escape{Qt::Key_Escape}, space{Qt::Key_Space};
    struct Case {
        const char* name;
        bool connected;
        QList<Key> moves;
        bool focusCleared;
        // A null value means neither button may have focus.
        const char* focused; // after the moves; none when null
        Key answer;
        // No value means the answer key leaves the dialog open.
        std::optional<bool> cancelled; // none: the dialog stays
    };
    // With two buttons, Shift+Tab from Cancel wraps to Ok. Tab skips a disabled Ok and stays on
    // Cancel. With no focus, Enter goes to Ok if it is enabled and otherwise does nothing. Escape
    // cancels even from Ok.
    const Case cases[] = {
        {"Enter at the start presses Cancel, which has the focus", true, {}, false, "cmdCancel", enter, true},
        {"Tab to Ok, then Enter", true, {tab}, false, "cmdOk", enter, false},
        {"Shift+Tab to Ok, then Space", true, {{Qt::Key_Tab, Qt::ShiftModifier}}, false, "cmdOk", space, false},
        {"Tab passes a disabled Ok by", false, {tab}, false, "cmdCancel", enter, true},
        {"Enter with no button focused presses Ok", true, {}, true, nullptr, enter, false},
        {"Enter with no button focused and Ok disabled does nothing", false, {}, true, nullptr, enter, std::nullopt},
        {"Escape presses Cancel", true, {tab}, false, "cmdOk", escape, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool stayed = false;
        const bool cancelled = AnswerWith(c.connected, [&](frmLumivaneDialog& dialog) {
            for (const Key& key : c.moves)
                testsupport::Type(dialog, key);
            if (c.focusCleared)
                dialog.focusWidget()->clearFocus();
            for (const char* name : {"cmdCancel", "cmdOk"})
                EXPECT_EQ(Button(dialog, name).HasFocus(), c.focused && QLatin1String(c.focused) == name) << name;
            testsupport::Type(dialog, c.answer);
            stayed = dialog.isVisible();
        });
        // A case expected to stay must leave the dialog visible after its key.
        EXPECT_EQ(stayed, !c.cancelled.has_value());
        // AnswerWith still returns once the dialog ends. A case that stayed must then read as
        // cancelled, hence value_or(true).
        EXPECT_EQ(cancelled, c.cancelled.value_or(true)) << "a dialog that stayed is closed after";
    }
}

TEST_F(ConfirmDialogTest, AReaderReadsADialogWithItsQuestionAndConfirmsThroughOk)
{
    // This is kept alive for the whole test, around every accessibility query.
    testsupport::AccessibleEvents reader;
    const auto read = [](QWidget& widget) { return QAccessible::queryAccessibleInterface(&widget); };
    // After the accessible press action, events are handled so a close it triggers happens before
    // the next check.
    const auto press = [](QAccessibleInterface* button) {
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCoreApplication::processEvents();
    };
    QString prompt = FlashPrompt(false);
    // The accessible texts are compared with LF line breaks only.
    prompt.replace("\r\n", "\n");

    // Without the unit, Ok can be read but not pressed.
    EXPECT_TRUE(AnswerWith(false, [&](frmLumivaneDialog& dialog) {
        QAccessibleInterface* window = read(dialog);
        EXPECT_EQ(window->role(), QAccessible::Dialog);
        EXPECT_EQ(window->text(QAccessible::Name), AppTitle());
        EXPECT_EQ(window->text(QAccessible::Description), prompt);
        EXPECT_EQ(read(dialog.lblDialog())->text(QAccessible::Name), prompt);
        QAccessibleInterface* cancel = read(Button(dialog, "cmdCancel"));
        QAccessibleInterface* ok = read(Button(dialog, "cmdOk"));
        EXPECT_EQ(cancel->text(QAccessible::Name), "Cancel");
        EXPECT_EQ(ok->text(QAccessible::Name), "Ok");
        EXPECT_EQ(ok->role(), QAccessible::PushButton);
        EXPECT_TRUE(ok->state().disabled);
        // Cancel, which has focus at the start, reads as the default. This matches Enter pressing
        // it.
        EXPECT_TRUE(cancel->state().defaultButton) << "Enter presses the focused Cancel";
        dialog.focusWidget()->clearFocus();
        // Without focus, the disabled Ok must not read as default, because Enter would then do
        // nothing.
        EXPECT_FALSE(ok->state().defaultButton) << "Enter presses no disabled Ok";
        // The press on the disabled Ok must not close the dialog. Only Cancel then does, and the
        // dialog answers cancelled.
        press(ok);
        EXPECT_TRUE(dialog.isVisible());
        press(cancel);
        EXPECT_FALSE(dialog.isVisible());
    }));

    // With the unit connected and no focus, Ok is the default. Pressing it through its accessible
    // action confirms.
    EXPECT_FALSE(AnswerWith(true, [&](frmLumivaneDialog& dialog) {
        dialog.focusWidget()->clearFocus();
        QAccessibleInterface* ok = read(Button(dialog, "cmdOk"));
        EXPECT_TRUE(ok->state().defaultButton);
        EXPECT_FALSE(read(Button(dialog, "cmdCancel"))->state().defaultButton);
        press(ok);
        EXPECT_FALSE(dialog.isVisible());
    }));
}

TEST_F(ConfirmDialogTest, PictureOfTheWaitingDialog)
{
    modLumivane.Unit.Connected = true;
    FormAnswerer answers("ui::frmLumivaneDialog");
    frmLumivaneDialog* shown = nullptr;
    int polls = 0;
    frmLumivaneDialog dialog([&] {
        // The picture is taken only at poll 2, once poll 1 has enabled Ok.
        if (++polls < 2)
            return; // Ok is enabled after the first poll
        dialogs_test::SavePicture(*shown, "frmLumivaneDialog");
        answers.ClickButton("Ok");
    });
    shown = &dialog;
    Place(dialog);
    // This replaces the prompt Place set, so the picture shows the connected wording.
    dialog.lblDialog().SetCaption(FlashPrompt(true));
    dialog.ShowModal();
    EXPECT_FALSE(dialog.Cancel());
}

} // namespace
