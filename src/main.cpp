#include "controls/UserInterfaceSetup.h"
#include "platform/forms/WindowSystem.h"
#include "platform/session/TerminationRequest.h"
#include "ui/window/ProgramStart.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Before the application object, which picks Qt's platform.
    if (!platform::UseX11WindowSystem(argv[0]))
        return 1;
    QApplication app(argc, argv);
    // The program ends when its main window unloads, not when a window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    controls::RegisterUserInterface();

    std::unique_ptr<ui::frmLumivane> mainWindow = ui::StartProgram();
    if (!mainWindow)
        return 0;
    // Log-out or a terminal's Ctrl+C ends the program in good order.
    platform::OnTerminationRequest([&mainWindow] { mainWindow->EndSession(); });
    return app.exec();
}
