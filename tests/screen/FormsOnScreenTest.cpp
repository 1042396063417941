// Risk: a form is drawn in its widget but not on the X screen (a black or
// blank box), the main window is opaque outside its outline where a
// compositor ignores the X shape, a tiling window manager tiles a box of
// fixed size, or a stacking one offers minimise and maximise on it.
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

#include <optional>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

using testsupport::ShownOnScreen;

namespace {

// The atoms of a property of `window`.
QList<QByteArray> AtomsOf(Display* display, Window window, const char* property)
{
    QList<QByteArray> names;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 1024, False, XA_ATOM, &type,
                           &format, &count, &remaining, &data)
            == Success
        && data) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            if (char* name = XGetAtomName(display, atoms[i])) {
                names.append(name);
                XFree(name);
            }
        }
        XFree(data);
    }
    return names;
}

// The window manager's list of what the user may do with a window; nothing
// when no manager publishes such lists (none runs, or a tiling one).
std::optional<QList<QByteArray>> AllowedActions(const QWidget& window)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return std::nullopt;
    std::optional<QList<QByteArray>> actions;
    if (AtomsOf(display, DefaultRootWindow(display), "_NET_SUPPORTED").contains("_NET_WM_ALLOWED_ACTIONS"))
        actions = AtomsOf(display, static_cast<Window>(window.winId()), "_NET_WM_ALLOWED_ACTIONS");
    XCloseDisplay(display);
    return actions;
}

// On the screen at its own size (a tiling manager leaves it floating), and,
// where the manager lists what the user may do, movable and closable only.
void ExpectFixedBoxOnScreen(QWidget& box)
{
    EXPECT_TRUE(ShownOnScreen(box));
    EXPECT_EQ(testsupport::ScreenRectOf(box).size(), box.minimumSize());
    EXPECT_EQ(box.minimumSize(), box.maximumSize()) << "the window manager is told the size is fixed";
    const std::optional<QList<QByteArray>> actions = AllowedActions(box);
    if (!actions)
        return;
    EXPECT_TRUE(actions->contains("_NET_WM_ACTION_CLOSE")) << actions->join(' ').constData();
    for (const char* offered : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
        EXPECT_FALSE(actions->contains(offered)) << offered;
}

using FormsOnScreen = FirmwarePanelOnScreen;

TEST_F(FormsOnScreen, TheMainWindowIsOnTheScreenAndTransparentOutsideItsOutline)
{
    EXPECT_TRUE(ShownOnScreen(*form));
    // What a compositor that draws the whole window, whatever its X shape,
    // shows: the desktop outside the outline, only the window inside it.
    const QImage pixels = testsupport::WindowPixels(*form);
    ASSERT_EQ(pixels.size(), form->size());
    const QRegion outline = form->mask();
    ASSERT_FALSE(outline.isEmpty());
    int wrong = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x)
            wrong += qAlpha(pixels.pixel(x, y)) != (outline.contains(QPoint(x, y)) ? 255 : 0);
    }
    EXPECT_EQ(wrong, 0) << "pixels neither opaque inside the outline nor transparent outside it";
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
