// Risk: a form is drawn in its widget but not on the X screen (a black or
// blank box), or the window manager offers minimise and maximise on a box of
// fixed size.
#include "FirmwarePanelOnScreen.h"
#include "ModalAnswers.h"
#include "ScreenCapture.h"

#include "app/Languages.h"
#include "app/Messages.h"
#include "app/ProgramState.h"
#include "app/UserInterface.h"
#include "controls/UnicodeLabel.h"
#include "platform/forms/PlainMessage.h"
#include "ui/dialogs/frmLumivaneDialog.h"
#include "ui/dialogs/frmLumivaneLanguage.h"

#include <QTimer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

using testsupport::ShownOnScreen;

namespace {

// The window manager's list of what the user may do with a window; empty
// without a window manager.
QList<QByteArray> AllowedActions(const QWidget& window)
{
    QList<QByteArray> actions;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return actions;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, static_cast<Window>(window.winId()),
                           XInternAtom(display, "_NET_WM_ALLOWED_ACTIONS", False), 0, 64, False, XA_ATOM, &type,
                           &format, &count, &remaining, &data)
            == Success
        && data) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            if (char* name = XGetAtomName(display, atoms[i])) {
                actions.append(name);
                XFree(name);
            }
        }
        XFree(data);
    }
    XCloseDisplay(display);
    return actions;
}

bool UnderWindowManager()
{
    const QString wm = qEnvironmentVariable("LUMIVANE_SCREEN_WM");
    return !wm.isEmpty() && wm != QStringLiteral("none");
}

// On the screen, and (under a window manager) movable and closable only.
void ExpectFixedBoxOnScreen(QWidget& box)
{
    EXPECT_TRUE(ShownOnScreen(box));
    if (!UnderWindowManager())
        return;
    const QList<QByteArray> actions = AllowedActions(box);
    EXPECT_TRUE(actions.contains("_NET_WM_ACTION_CLOSE")) << actions.join(' ').constData();
    for (const char* offered : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
        EXPECT_FALSE(actions.contains(offered)) << offered;
}

using FormsOnScreen = FirmwarePanelOnScreen;

TEST_F(FormsOnScreen, TheMainWindow)
{
    EXPECT_TRUE(ShownOnScreen(*form));
}

TEST_F(FormsOnScreen, TheMessageBox)
{
    testsupport::MessageBoxAnswerer answers;
    answers.InspectEachWindow(ExpectFixedBoxOnScreen);
    answers.ClickButton("No");
    EXPECT_EQ(CustomMessage().ShowMsg("A newer version of firmware is available.\r\n\r\nDo you wish to download?",
                                      AppTitle(), {"Yes", "No"}),
              2);
    EXPECT_EQ(answers.Shown().size(), 1);
}

TEST_F(FormsOnScreen, TheFlashConfirmationOverTheMainWindow)
{
    testsupport::FormAnswerer answers("ui::frmLumivaneDialog");
    answers.InspectEachWindow(ExpectFixedBoxOnScreen);
    answers.ClickButton("Cancel");
    // Placed and shown as the update run does.
    ui::frmLumivaneDialog dialog([] {});
    dialog.Move(form->Left() + 675, form->Top() + 3100);
    dialog.SetCaption(AppTitle());
    dialog.lblDialog().SetCaption("If you would like to flash this version now, then press Ok.");
    dialog.ShowModal(form.get());
    EXPECT_TRUE(dialog.Cancel());
    EXPECT_EQ(answers.Shown().size(), 1);
    dialog.Unload();
}

TEST_F(FormsOnScreen, TheLanguageChooserOverTheMainWindow)
{
    InitLanguages();
    testsupport::FormAnswerer answers("ui::frmLumivaneLanguage");
    answers.InspectEachWindow(ExpectFixedBoxOnScreen);
    answers.ClickButton("Cancel");
    ui::frmLumivaneLanguage chooser;
    chooser.Display(static_cast<int32_t>(form->Left()) + 1500, static_cast<int32_t>(form->Top()) + 1500);
    chooser.ShowModal(form.get());
    EXPECT_EQ(answers.Shown().size(), 1);
}

TEST_F(FormsOnScreen, ThePlainMessageBox)
{
    testsupport::PlainMessageAnswerer answers;
    answers.InspectEachWindow(ExpectFixedBoxOnScreen);
    platform::ShowPlainMessageBox("The firmware could not be installed.", platform::MessageIcon::Critical, AppTitle());
    EXPECT_EQ(answers.Shown().size(), 1);
}

} // namespace
