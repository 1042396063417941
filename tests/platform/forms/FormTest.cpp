// Risk: forms that load twice, lose an unload veto, block timers while modal, or sit at the wrong place in twips; a
// plain message box that a screen reader cannot read or Enter and Escape cannot close.
#include "AccessibleEvents.h"

#include "platform/forms/Form.h"
#include "platform/forms/PlainMessage.h"
#include "platform/forms/Timer.h"
#include "platform/forms/Twips.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

// Exercises Form, the plain message box, Timer and the twip conversions against a live Qt
// application. RecordingForm counts its Form_Load and Form_Unload calls and can veto unloading, so
// the tests see a form load at first use, reload after an unload, and keep a veto through the
// close box. WhenShown polls the top-level widgets every 5 ms from whatever event loop is running.
// This lets a test act on a window from inside ShowModal or ShowPlainMessageBox before those calls
// return. Positions are set in twips and compared in pixels through the same conversion functions.
class RecordingForm : public Form {
public:
    // Counts Form_Load calls. A form loads once until it is unloaded, and loads again only after
    // that.
    int loads = 0;
    int unloads = 0;
    // Copied into the cancel flag on each unload, so while it is true every Unload and every close
    // is vetoed.
    bool refuseUnload = false;

protected:
    // Runs when the form is first used. The caption set here is read back as proof that the load
    // ran.
    void Form_Load() override
    {
        ++loads;
        SetCaption("loaded"); // touching the form inside its load does not load it again
    }
    // Counts every unload attempt, whether vetoed or not.
    void Form_Unload(bool& cancel) override
    {
        ++unloads;
        cancel = refuseUnload;
    }
};

// Runs `action` on the first visible top-level window that passes `match`,
// from inside whatever modal wait is running.
void WhenShown(std::function<bool(QWidget*)> match, std::function<void(QWidget*)> action)
{
    // The timer is allocated on the heap and freed by deleteLater after it acts, so it outlives
    // this function and the modal call the test makes next.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, match, action] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && match(w)) {
                // The timer is stopped before the action runs, because the action may close
                // windows or start another loop, and the timer must not fire again.
                poll->stop();
                poll->deleteLater();
                action(w);
                return;
            }
        }
    });
    // Nothing fires until an event loop runs, which in each test is the modal call that follows.
    poll->start(5);
}

} // namespace

TEST(Twips, FollowTheLogicalDpiOfThePrimaryScreen)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // A twip is 1/1440 inch, so at 96 logical dpi one pixel is 15 twips.
    const double perPixel = 1440.0 / screen->logicalDotsPerInchX();
    EXPECT_DOUBLE_EQ(TwipsPerPixelX(), perPixel);
    EXPECT_DOUBLE_EQ(TwipsPerPixelY(), 1440.0 / screen->logicalDotsPerInchY());
    EXPECT_EQ(PixelsFromTwipsX(perPixel * 197), 197);
    // Twips convert to the nearest whole pixel: 10.4 pixels' worth gives 10, and 10.6 gives 11.
    EXPECT_EQ(PixelsFromTwipsX(perPixel * 10.4), 10);
    EXPECT_EQ(PixelsFromTwipsX(perPixel * 10.6), 11);
    EXPECT_DOUBLE_EQ(ScreenWidth(), screen->geometry().width() * perPixel);
    EXPECT_DOUBLE_EQ(ScreenHeight(), screen->geometry().height() * TwipsPerPixelY());
}

TEST(Form, LoadsOnceAtFirstUseAndUnloadsUnlessVetoed)
{
    RecordingForm form;
    EXPECT_FALSE(form.IsLoaded());
    EXPECT_EQ(form.loads, 0);
    // Move is the first use of the form, so it loads the form.
    form.Move(1500, 3000);
    EXPECT_TRUE(form.IsLoaded());
    EXPECT_EQ(form.loads, 1);
    EXPECT_EQ(form.Caption(), "loaded");
    form.Show();
    // Touching an already loaded form does not load it again.
    form.SetCaption("again");
    EXPECT_EQ(form.loads, 1);
    EXPECT_TRUE(Form::LoadedForms().contains(&form));

    form.refuseUnload = true;
    // A vetoed Unload returns false and leaves the form loaded and shown.
    EXPECT_FALSE(form.Unload());
    EXPECT_TRUE(form.IsLoaded());
    EXPECT_TRUE(form.isVisible());
    form.close(); // the close box
    // The close box also goes through Form_Unload, so the veto holds there too. That makes two
    // unload attempts so far.
    EXPECT_EQ(form.unloads, 2);
    EXPECT_TRUE(form.isVisible());

    form.refuseUnload = false;
    EXPECT_TRUE(form.Unload());
    EXPECT_FALSE(form.IsLoaded());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(Form::LoadedForms().contains(&form));
    EXPECT_TRUE(form.Unload()) << "unloading an unloaded form does nothing";
    // An already unloaded form is not passed to Form_Unload again, so the count is three, not
    // four.
    EXPECT_EQ(form.unloads, 3);

    // Showing the form after an unload loads it again.
    form.Show();
    EXPECT_EQ(form.loads, 2) << "a form loads afresh after an unload";
    form.Unload();
}

TEST(Form, PositionAndSizeAreTwipsOfTheOuterWindow)
{
    Form form;
    // A borderless window has no frame, so the outer size can be compared directly with the pixel
    // size set.
    form.SetBorderStyle(FormBorder::None);
    form.Move(TwipsFromPixelsX(40), TwipsFromPixelsY(30));
    form.SetWidth(TwipsFromPixelsX(537));
    form.SetHeight(TwipsFromPixelsY(197));
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_DOUBLE_EQ(form.Left(), TwipsFromPixelsX(40));
    EXPECT_DOUBLE_EQ(form.Top(), TwipsFromPixelsY(30));
    EXPECT_EQ(form.size(), QSize(537, 197));
    EXPECT_DOUBLE_EQ(form.Height(), TwipsFromPixelsY(197));

    form.SetClientSize(4216, 3188);
    // The client size is first rounded to whole pixels, so the width read back is the twip value
    // of that pixel count, not 4216 itself.
    EXPECT_DOUBLE_EQ(form.ScaleWidth(), TwipsFromPixelsX(PixelsFromTwipsX(4216)));
    EXPECT_DOUBLE_EQ(form.ScaleHeight(), TwipsFromPixelsY(PixelsFromTwipsY(3188)));

    form.CenterOnScreen();
    // The form is centred in twips as (screen width − form width) / 2, then converted to pixels
    // for the frame.
    EXPECT_EQ(form.frameGeometry().x(), PixelsFromTwipsX((ScreenWidth() - form.Width()) / 2));
    EXPECT_EQ(form.frameGeometry().y(), PixelsFromTwipsY((ScreenHeight() - form.Height()) / 2));

    // A ten-pixel bar with a block below it makes a non-rectangular outline.
    const QRegion outline = QRegion(0, 0, 10, 1) + QRegion(2, 1, 5, 3);
    form.SetWindowRegion(outline);
    EXPECT_EQ(form.mask(), outline);
    // An empty region removes the mask.
    form.SetWindowRegion(QRegion());
    EXPECT_TRUE(form.mask().isEmpty());
    form.Unload();
}

TEST(Form, AFixedDialogKeepsTheSizeItIsGiven)
{
    for (FormBorder border : {FormBorder::FixedDialog, FormBorder::FixedToolWindow}) {
        SCOPED_TRACE(static_cast<int>(border));
        Form form;
        form.SetBorderStyle(border);
        // The client size becomes both the minimum and the maximum, so the window cannot be
        // resized.
        form.SetClientSize(TwipsFromPixelsX(281), TwipsFromPixelsY(212));
        EXPECT_EQ(form.minimumSize(), QSize(281, 212));
        EXPECT_EQ(form.maximumSize(), QSize(281, 212));
        EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
        // A tool window stays out of the task bar.
        EXPECT_EQ(form.windowType() == Qt::Tool, border == FormBorder::FixedToolWindow);
    }
}

TEST(Form, ModalShowWaitsUntilHiddenWhileOtherTimersFire)
{
    RecordingForm dialog;
    // The timer keeps ticking while ShowModal waits. Each tick sees the dialog as the active modal
    // widget.
    Timer poll;
    int polls = 0;
    QObject::connect(&poll, &Timer::Tick, [&] {
        ++polls;
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
        // Hiding the dialog on the third tick ends the modal wait.
        if (polls == 3)
            dialog.Hide();
    });
    poll.SetInterval(2);
    dialog.ShowModal();
    // The timer is stopped so that it does not tick during later tests.
    poll.SetEnabled(false);
    EXPECT_EQ(polls, 3);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.IsLoaded()) << "hidden, not unloaded";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(Form, ModalShowEndsWhenTheFormIsUnloadedOrClosed)
{
    RecordingForm dialog;
    // This unloads the dialog from inside the modal wait, which must make ShowModal return.
    QTimer::singleShot(5, &dialog, [&] { dialog.Unload(); });
    dialog.ShowModal();
    EXPECT_FALSE(dialog.IsLoaded());

    Form owner;
    owner.Show();
    // Once the dialog shows, this closes it as the close box would. The close runs Form_Unload,
    // which does not veto here.
    WhenShown([&](QWidget* w) { return w == &dialog; }, [](QWidget* w) { w->close(); });
    dialog.ShowModal(&owner);
    EXPECT_FALSE(dialog.IsLoaded());
    // There is one unload from each of the two modal shows.
    EXPECT_EQ(dialog.unloads, 2);
    // The owner passed to ShowModal becomes the dialog's transient parent.
    EXPECT_EQ(dialog.windowHandle()->transientParent(), owner.windowHandle());
    owner.Unload();
}

TEST(Form, MousePointerAppliesToTheForm)
{
    Form form;
    form.SetMousePointer(MousePointer::Hourglass);
    EXPECT_EQ(form.cursor().shape(), Qt::WaitCursor);
    form.SetMousePointer(MousePointer::Default);
    EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);
}

TEST(PlainMessageBox, ShowsTextTitleIconAndOneOkButton)
{
    struct Case {
        MessageIcon icon;
        QMessageBox::Icon shown;
    };
    // Each icon maps to one Qt icon, and Exclamation shows as Warning.
    for (const Case& c :
         {Case{MessageIcon::Critical, QMessageBox::Critical}, Case{MessageIcon::Exclamation, QMessageBox::Warning}}) {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        WhenShown([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                  [&](QWidget* w) {
                      auto* box = qobject_cast<QMessageBox*>(w);
                      title = box->windowTitle();
                      text = box->text();
                      icon = box->icon();
                      buttons = box->buttons().size();
                      EXPECT_EQ(QApplication::activeModalWidget(), box);
                      // Clicking OK ends the box, so ShowPlainMessageBox returns.
                      box->button(QMessageBox::Ok)->click();
                  });
        // This blocks until the WhenShown action has read the box and closed it.
        ShowPlainMessageBox("Value Is Higher Then Maximum Boundry.", c.icon, "Lumivane");
        EXPECT_EQ(title, "Lumivane");
        EXPECT_EQ(text, "Value Is Higher Then Maximum Boundry.");
        EXPECT_EQ(icon, c.shown);
        EXPECT_EQ(buttons, 1);
    }
}

TEST(PlainMessageBox, ReadsAsAnAlertWithItsTextAndEnterOrEscapeClosesIt)
{
    testsupport::AccessibleEvents reader;
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        bool closed = false;
        WhenShown([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                  [&](QWidget* w) {
                      // The test waits until the box is active so that the key click reaches it.
                      ASSERT_TRUE(QTest::qWaitForWindowActive(w));
                      QAccessibleInterface* box = QAccessible::queryAccessibleInterface(w);
                      EXPECT_EQ(box->role(), QAccessible::AlertMessage);
                      EXPECT_EQ(box->text(QAccessible::Name), "Lumivane");
                      QStringList texts;
                      QAccessibleInterface* ok = nullptr;
                      // The text and the button lie one level below the box, or two.
                      for (int i = 0; i < box->childCount(); ++i) {
                          QAccessibleInterface* child = box->child(i);
                          // child(0) may be null when the child has no children, so each candidate
                          // is checked for null before use.
                          for (QAccessibleInterface* read : {child, child->child(0)}) {
                              if (read && read->role() == QAccessible::StaticText)
                                  texts.append(read->text(QAccessible::Name));
                              if (read && read->role() == QAccessible::PushButton)
                                  ok = read;
                          }
                      }
                      EXPECT_EQ(texts, QStringList{"Value Is Higher Then Maximum Boundry."});
                      ASSERT_TRUE(ok);
                      EXPECT_EQ(ok->text(QAccessible::Name), "OK");
                      EXPECT_TRUE(ok->state().defaultButton);
                      QTest::keyClick(w->windowHandle(), key);
                      // This is recorded straight after the key and before the test's own close,
                      // so it is true only if the key itself closed the box.
                      closed = !w->isVisible();
                      // The box is closed anyway, so a key that failed does not leave
                      // ShowPlainMessageBox waiting.
                      w->close();
                  });
        ShowPlainMessageBox("Value Is Higher Then Maximum Boundry.", MessageIcon::Exclamation, "Lumivane");
        EXPECT_TRUE(closed);
    }
}
