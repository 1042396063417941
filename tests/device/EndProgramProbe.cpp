// Runs one wrapper from inside the event loop, as the running program does,
// and prints each message shown and whether control came back.
#include "app/UserInterface.h"
#include "device/UsbMessageHandler.h"
#include "platform/driver/DriverLibrary.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

class PrintingMessageBox final : public CustomMessageBox {
public:
    int32_t ShowMsg(const QString& prompt, const std::optional<QString>&, const QStringList&) override
    {
        std::printf("message: %s\n", qPrintable(prompt));
        return 1;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    platform::SetDriverFolder(QString::fromLocal8Bit(argv[1]));
    SetCustomMessageFactory([] { return std::make_unique<PrintingMessageBox>(); });
    const QByteArray wrapper = argv[2];
    QTimer::singleShot(0, [&] {
        if (wrapper == "GetDllVersion") {
            int32_t major = 0, minor = 0, build = 0;
            usbMessageHandler::GetDllVersion(major, minor, build);
        } else {
            usbMessageHandler::KillGPS();
        }
        std::printf("returned\n");
        app.exit(0);
    });
    return app.exec();
}
