// The program's own update: which listed files are newer, the question, and
// the download that hands the install over to the update script.

#include "ui/window/frmLumivane.h"

#include "ui/window/ProgramVersion.h"

#include "app/Messages.h"
#include "app/ProgramState.h"
#include "app/UserInterface.h"
#include "controls/QXProgress.h"
#include "net/HTTPClass.h"
#include "ui/updates/ListFetch.h"
#include "ui/updates/ProgramFileDownload.h"
#include "ui/updates/ProgramUpdate.h"
#include "ui/updates/UpdateScript.h"

namespace ui {
namespace {

constexpr int kInstallSteps = 10;
constexpr int kInstallStepPercent = 9;
constexpr int kInstallStepMs = 250;
constexpr int kInstalledPauseMs = 1000;

} // namespace

bool frmLumivane::IsNewProgramAvailable()
{
    const UnitStatus& unit = modLumivane.Unit;
    const updates::InstalledProgram installed{location_.Folder, OwnVersion(), unit.DllVersion};
    return updates::IsNewProgramAvailable(modLumivane.ProgramList.Entries, installed);
}

bool frmLumivane::AskProgramUpdate()
{
    const QString question = updates::ProgramUpdateQuestion(modLumivane.ProgramList.Entries);
    Say(QStringLiteral("A newer version of this program is available ... do you wish to download and install?"));
    return AskYesNo(question);
}

bool frmLumivane::DownloadAndInstallProgram()
{
    const UpdateList<ProgramListEntry>& list = modLumivane.ProgramList;
    SetMousePointer(platform::MousePointer::Hourglass);
    DownloadTotal = 0;
    platform::DoEvents();
    Say(QStringLiteral("Downloading new program ..."));

    const bool result = WithHTTP([&](HTTPClass& http) {
        bool all = true;
        // Every marked file is tried, so one failure does not hide the others.
        for (const ProgramListEntry& entry : list.Entries) {
            if (!entry.NeedsUpdate)
                continue;
            platform::DoEvents();
            if (!updates::OpenListServer(http, list.Site)) {
                all = false;
                continue;
            }
            DownloadTotal = entry.Size;
            if (!updates::DownloadProgramFile(http, list.Site.Path, location_.Folder, entry))
                all = false;
        }
        return all;
    });
    HTTP_Progress(DownloadTotal);
    SetMousePointer(platform::MousePointer::Default);
    if (!result)
        return false;

    platform::DoEvents();
    // Fixed text: keep "Installling" with three l's.
    Say(QStringLiteral("Installling new program ..."));
    for (int step = 1; step <= kInstallSteps; ++step) {
        Progress[kInstallRow]->SetValue(kInstallStepPercent * step);
        platform::DoEvents();
        installPause_(kInstallStepMs);
    }
    if (!updates::WriteUpdateScript(list.Entries, location_.Folder, location_.Name))
        return false;

    Progress[kInstallRow]->SetValue(100);
    installPause_(kInstalledPauseMs);
    Say(QStringLiteral("Program downloaded and installed successfully ... Press Ok to run the new version"));
    CustomMessage().ShowMsg(GetMessage(Msg::ProgramInstalled) + kLineEnd + kLineEnd
                                + GetMessage(Msg::PressOkToRunNewVersion),
                            AppTitle(), {});
    // An interpreter that did not start is an update that failed: the old
    // program must not end.
    return updates::StartUpdateScript(qEnvironmentVariable("COMSPEC"), location_.Folder);
}

} // namespace ui
