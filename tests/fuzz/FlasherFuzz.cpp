// Risk: a hostile package table (any block, position or length) crashes the
// flasher, overflows its block or progress arithmetic, or ends as a success
// the user was told had failed, or as a failure nobody was told of.
#include "CheckedBar.h"
#include "FuzzInput.h"

#include "UnitState.h"
#include "app/Languages.h"
#include "app/ProgramState.h"
#include "app/UserInterface.h"
#include "device/Flasher.h"
#include "platform/core/EndProgram.h"
#include "platform/driver/DriverLibrary.h"

#include <QByteArray>

namespace {

constexpr int32_t kCancel = 2;

int shownMessages = 0;

// Every question is answered Cancel, so a refused write ends the flash.
class CancellingMessageBox final : public CustomMessageBox {
public:
    int32_t ShowMsg(const QString&, const std::optional<QString>&, const QStringList&) override
    {
        ++shownMessages;
        return kCancel;
    }
};

// The package's major version as its header gives it, so the flash is not
// refused before the table is read.
int16_t HeaderMajor(const uint8_t* data, size_t size)
{
    return size < 4 ? int16_t{0} : static_cast<int16_t>(data[2] | (data[3] << 8));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("LUMIVANE_UNIT_DIR", fuzz::ScratchPath(QStringLiteral("unit")).toLocal8Bit());
    platform::SetDriverFolder(QStringLiteral(LUMIVANE_FUZZ_DRIVER_FOLDER));
    {
        sim::UnitSession unit;
        unit.State().plugged = true;
        if (!unit.Ok() || !unit.Save())
            fuzz::Fail(QStringLiteral("cannot set the simulated unit up"));
    }
    ResetProgramState();
    InitLanguages();
    SetCustomMessageFactory([] { return std::make_unique<CancellingMessageBox>(); });
    SetPlainMessageHandler([](const QString&, PlainMessageIcon, const QString&) { ++shownMessages; });
    platform::SetEndProgramHandler([](int) { fuzz::Fail(QStringLiteral("the flash ended the program")); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::WriteInput(QStringLiteral("FW_EN.fyx"), data, size);
    const usbMessageHandler::FlashTarget target{.UnitLanguageIndex = 0, .FwMajor = HeaderMajor(data, size)};
    fuzz::CheckedBar bar;
    shownMessages = 0;

    const bool flashed = usbMessageHandler::FlashFirmware(path, target, false, bar, [] {});

    if (flashed && shownMessages != 0)
        fuzz::Fail(QStringLiteral("a flash that showed a failure ended as a success"));
    if (!flashed && shownMessages == 0)
        fuzz::Fail(QStringLiteral("a failed flash showed nothing"));
    // The log would grow with every input.
    sim::UnitSession().ClearLog();
    return 0;
}
