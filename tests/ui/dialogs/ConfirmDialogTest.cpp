// Risk: the flash confirmation is given without a connected unit, by closing the window, or stops polling while it
// waits.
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
#include <gtest/gtest.h>

using testsupport::FormAnswerer;
using ui::frmLumivaneDialog;

namespace {

// Fast enough that several ticks pass in a test, slow enough to stay ordered.
constexpr int32_t kTestTickMs = 20;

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

platform::Timer& tmrCheck(const frmLumivaneDialog& dialog)
{
    return testsupport::Child<platform::Timer>(dialog, QStringLiteral("tmrCheck"));
}

// The confirmation question as the update run builds it.
QString FlashPrompt(bool connected)
{
    return GetMessage(Msg::FlashThisVersionNow) + "\r\n"
           + GetMessage(connected ? Msg::ThenPressOk : Msg::TurnOnUnitThenPressOk) + "\r\n\r\n"
           + GetMessage(Msg::PressCancelToFlashLater);
}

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
        dialog.Move(675 + 1500, 3100 + 900);
        dialog.SetCaption(AppTitle());
        dialog.lblDialog().SetCaption(FlashPrompt(false));
        tmrCheck(dialog).SetInterval(kTestTickMs);
    }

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
    EXPECT_FALSE(dialog.Cancel());
    EXPECT_EQ(dialog.Caption(), "Lumivane");
    EXPECT_EQ(dialog.windowType(), Qt::Tool);
    EXPECT_FALSE(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(dialog.size(), Pixels(0, 0, 4956, 3276).size());

    controls::UnicodeLabel& label = dialog.lblDialog();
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
    EXPECT_EQ(Button(dialog, "cmdCancel").nextInFocusChain(), &Button(dialog, "cmdOk"));

    // The timer waits for the load, which placing the window brings.
    EXPECT_FALSE(tmrCheck(dialog).Enabled());
    dialog.Move(2175, 4000);
    EXPECT_TRUE(dialog.IsLoaded());
    EXPECT_TRUE(tmrCheck(dialog).Enabled());
    EXPECT_EQ(tmrCheck(dialog).Interval(), 1000);
    EXPECT_NEAR(dialog.Left(), 2175, platform::TwipsPerPixelX());
    EXPECT_NEAR(dialog.Top(), 4000, platform::TwipsPerPixelY());
    dialog.Unload();
    EXPECT_FALSE(tmrCheck(dialog).Enabled());
    EXPECT_EQ(tmrCheck(dialog).Interval(), 0);
}

TEST_F(ConfirmDialogTest, OkFollowsTheConnectionAtEveryPollAndAnswersNotCancelled)
{
    const QList<bool> connection = {false, true, false, true};
    QList<bool> okBeforePoll;
    FormAnswerer answers("ui::frmLumivaneDialog");
    frmLumivaneDialog* shown = nullptr;
    frmLumivaneDialog dialog([&] {
        okBeforePoll.append(Button(*shown, "cmdOk").Enabled());
        if (okBeforePoll.size() <= connection.size())
            modLumivane.Unit.Connected = connection[okBeforePoll.size() - 1];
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
    ASSERT_EQ(answers.Shown().size(), 1);
    EXPECT_EQ(answers.Shown()[0].Title, AppTitle());
    EXPECT_EQ(answers.Shown()[0].Prompt, FlashPrompt(false));

    // No poll runs once a button was pressed.
    EXPECT_FALSE(tmrCheck(dialog).Enabled());
    const qsizetype polls = okBeforePoll.size();
    WaitMs(5 * kTestTickMs);
    EXPECT_EQ(okBeforePoll.size(), polls);
    dialog.Unload();
    EXPECT_FALSE(dialog.IsLoaded());
}

TEST_F(ConfirmDialogTest, WithoutTheUnitOkCannotBePressedAndOnlyCancelLeaves)
{
    int polls = 0;
    bool visibleAfterOkClick = false;
    FormAnswerer answers("ui::frmLumivaneDialog");
    frmLumivaneDialog* shown = nullptr;
    frmLumivaneDialog dialog([&] {
        ++polls;
        if (polls == 2) {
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
        EXPECT_FALSE(tmrCheck(dialog).Enabled());
        dialog.Unload();
        EXPECT_TRUE(dialog.Cancel()); // the caller's unload changes nothing
    }
}

TEST_F(ConfirmDialogTest, FlashPromptFitsTheLabelInEveryLanguage)
{
    frmLumivaneDialog dialog([] {});
    const QRect inside = dialog.lblDialog().rect();
    const QFontMetrics metrics(dialog.lblDialog().Font());
    for (int language = 0; language < modLumivane.LanguageCount(); ++language) {
        modLumivane.Settings.LanguageIndex = language;
        for (bool connected : {false, true}) {
            QString prompt = FlashPrompt(connected);
            SCOPED_TRACE(prompt.toStdString());
            EXPECT_FALSE(GetMessage(Msg::FlashThisVersionNow).isEmpty());
            prompt.replace("\r\n", "\n");
            const QRect needed = metrics.boundingRect(inside, Qt::AlignHCenter | Qt::TextWordWrap, prompt);
            EXPECT_TRUE(inside.contains(needed)) << "needs " << needed.width() << " x " << needed.height();
        }
    }
}

TEST_F(ConfirmDialogTest, PictureOfTheWaitingDialog)
{
    modLumivane.Unit.Connected = true;
    FormAnswerer answers("ui::frmLumivaneDialog");
    frmLumivaneDialog* shown = nullptr;
    int polls = 0;
    frmLumivaneDialog dialog([&] {
        if (++polls < 2)
            return; // Ok is enabled after the first poll
        dialogs_test::SavePicture(*shown, "frmLumivaneDialog");
        answers.ClickButton("Ok");
    });
    shown = &dialog;
    Place(dialog);
    dialog.lblDialog().SetCaption(FlashPrompt(true));
    dialog.ShowModal();
    EXPECT_FALSE(dialog.Cancel());
}

} // namespace
