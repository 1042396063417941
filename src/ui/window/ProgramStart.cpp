/*
 * Refuses to start a 32-bit build on a 64-bit processor with a critical message; otherwise builds
 * the main window with the options' location and voice, and loads it.
 */
#include "ui/window/ProgramStart.h"

#include "app/UserInterface.h"

#include <QSysInfo>

namespace ui {

bool RunsUnder64BitSystem()
{
    // Both tests must hold, so a 64-bit build returns false on any processor.
    return QSysInfo::WordSize == 32 && QSysInfo::currentCpuArchitecture().contains(QLatin1String("64"));
}

std::unique_ptr<frmLumivane> StartProgram(const StartOptions& options)
{
    if (options.is64BitSystem()) {
        ShowPlainMessage(QStringLiteral("This application does not run on the 64-bit Windows platform"),
                         PlainMessageIcon::Critical, options.location.Name);
        return nullptr;
    }
    auto form = std::make_unique<frmLumivane>(options.location, options.makeVoice);
    form->Load();
    return form;
}

} // namespace ui
