// Checks and flashes a 16 MiB package into a simulated unit of its own with
// the main window's progress bar shown, the path the user waits on, and sets
// it against references in the same run. Each round runs, in an order that
// alternates from round to round:
//   - the flash with the real bar (a QXProgress read from the window's design,
//     shown in a window, painted by the message loop's passes);
//   - the same flash with a bar that draws nothing;
//   - zlib's crc32 over the members' bytes in memory;
//   - a plain copy of the members from the package into the flash image.
// It prints min, median and max over the rounds of the paired ratios: the CRC
// pass with the bar against crc32, the whole flash with the bar against the
// flash with no bar and against the plain copy.
//
// usage: bench_flash [rounds]   (default 9)
// The offscreen platform unless QT_QPA_PLATFORM names another (xcb under
// xvfb-run, say).
#include "FyxBuilder.h"
#include "Spread.h"

#include "app/Languages.h"
#include "app/UserInterface.h"
#include "controls/QXProgress.h"
#include "device/Flasher.h"
#include "device/UsbMessageHandler.h"
#include "platform/core/MessageLoop.h"
#include "platform/driver/DriverLibrary.h"
#include "platform/forms/PictureBox.h"
#include "resources/UnitLayout.h"
#include "ui/window/ProgressBarDesign.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr qint64 kBlockSize = usbMessageHandler::kFlashBlockSize;
constexpr qint64 kFlashSize = 512 * kBlockSize; // the simulated unit's 8 MiB
constexpr qint64 kVersionPageOffset = (usbMessageHandler::kVersionBlock * 32 + usbMessageHandler::kVersionPage) * 512;
constexpr int kChunkSize = 65536;

QString ProgramFolder()
{
    const QString folder = qEnvironmentVariable("LUMIVANE_PROGRAM_DIR");
    return folder.isEmpty() ? QStringLiteral(LUMIVANE_BENCH_PROGRAM_DIR) : folder;
}

bool UnitCtl(const QStringList& arguments)
{
    QProcess process;
    process.start(ProgramFolder() + QStringLiteral("/unitctl"), arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

FyxMemberSpec Member(const char* name, int32_t block, qint64 size)
{
    FyxMemberSpec member;
    member.Name = QString::fromLatin1(name);
    member.Block = block;
    member.Data = PatternBytes(size, static_cast<uint32_t>(block + size));
    return member;
}

// 16 MiB: a whole-flash image, then a boot area and a database over it, so
// the last two are what the unit finally holds.
FyxPackageSpec BenchPackage()
{
    FyxPackageSpec package;
    package.Major = 2;
    package.Minor = 5;
    package.Revision = 300;
    package.Date = QStringLiteral("2024-03-01");
    package.Time = QStringLiteral("10:20:30");
    const qint64 databaseSize = kFlashSize - usbMessageHandler::kDatabaseBlock * kBlockSize;
    const qint64 bootSize = 16 * 1024 * 1024 - kFlashSize - databaseSize;
    package.Members = {Member("FIRMWARE.BIN", 0, kFlashSize), Member("BOOT.BIN", 0, bootSize),
                       Member("MAP.DB", usbMessageHandler::kDatabaseBlock, databaseSize)};
    return package;
}

class NoBar final : public ProgressBar {
public:
    void SetValue(int32_t) override {}
};

class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// The panel's bar as the window builds it, as wide as its back picture, alone
// in a shown window.
class ShownBar {
public:
    ShownBar()
    {
        window_.setWindowTitle(QStringLiteral("bench_flash"));
        bar_ = new controls::QXProgress(&window_);
        bar_->resize(resources::kProgressBackWidth, 0);
        bar_->ReadProperties(ui::ProgressBarDesign());
        window_.resize(bar_->size());
        const_cast<platform::PictureBox&>(bar_->Bar()).installEventFilter(&paints_);
        window_.show();
        QElapsedTimer waited;
        waited.start();
        while (!(window_.windowHandle() && window_.windowHandle()->isExposed()) && waited.elapsed() < 5000)
            platform::DoEvents();
        platform::DoEvents();
    }

    controls::QXProgress& Bar() { return *bar_; }
    int Paints() const { return paints_.paints; }

private:
    PaintCounter paints_;
    QWidget window_;
    controls::QXProgress* bar_;
};

struct FlashRun {
    bool ok = false;
    double seconds = 0;
    double crcSeconds = 0; // from the start to the poll after the last member's check
};

FlashRun FlashOnce(const QString& path, int memberCount, ProgressBar& bar)
{
    FlashRun run;
    int polls = 0;
    QElapsedTimer total;
    total.start();
    // The window's poll reads the battery between steps.
    // The unit as `unitctl init --firmware 2.0.0` sets it up, English like the package.
    const usbMessageHandler::FlashTarget unit{.UnitLanguageIndex = 0, .FwMajor = 2};
    run.ok = usbMessageHandler::FlashFirmware(path, unit, false, bar, [&] {
        if (++polls == memberCount)
            run.crcSeconds = total.nsecsElapsed() / 1e9;
        float volts = 0;
        usbMessageHandler::GetBatteryLevel(volts);
    });
    run.seconds = total.nsecsElapsed() / 1e9;
    return run;
}

// The members' CRC-32s go to `combined`, so the work cannot be left out.
double ZlibCrcSeconds(const FyxPackageSpec& package, uLong& combined)
{
    QElapsedTimer timer;
    timer.start();
    uLong sum = 0;
    for (const FyxMemberSpec& member : package.Members)
        sum ^= crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(member.Data.constData()),
                     static_cast<uInt>(member.Data.size()));
    const double seconds = timer.nsecsElapsed() / 1e9;
    combined = sum;
    return seconds;
}

// Each member read from the package file and written into the image at its
// block, in the flasher's chunk size.
double PlainCopySeconds(const QString& packagePath, const FyxPackageSpec& package, const QString& imagePath)
{
    QFile source(packagePath);
    QFile image(imagePath);
    if (!source.open(QIODevice::ReadOnly) || !image.open(QIODevice::ReadWrite))
        return -1;
    QElapsedTimer timer;
    timer.start();
    qint64 position = source.size();
    for (const FyxMemberSpec& member : package.Members)
        position -= member.Data.size();
    for (const FyxMemberSpec& member : package.Members) {
        source.seek(position);
        image.seek(member.Block * kBlockSize);
        for (qint64 left = member.Data.size(); left > 0; left -= kChunkSize) {
            const QByteArray chunk = source.read(std::min<qint64>(left, kChunkSize));
            image.write(chunk);
        }
        position += member.Data.size();
    }
    image.flush();
    return timer.nsecsElapsed() / 1e9;
}

void PrintRatio(const char* what, const std::vector<double>& ratios)
{
    const Spread s = SpreadOf(ratios);
    std::printf("  %-62s %6.2fx %6.2fx %6.2fx\n", what, s.min, s.median, s.max);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 9;
    QTemporaryDir root;
    qputenv("LUMIVANE_UNIT_DIR", QFile::encodeName(root.filePath(QStringLiteral("unit"))));
    platform::SetDriverFolder(ProgramFolder());
    InitLanguages();

    const FyxPackageSpec package = BenchPackage();
    const QString packagePath = root.filePath(QStringLiteral("BENCH_EN.fyx"));
    const QString error = WriteFyx(packagePath, package);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "cannot write the package: %s\n", qPrintable(error));
        return 1;
    }
    const int memberCount = static_cast<int>(package.Members.size());

    // What the unit must hold afterwards: the last writes win.
    QByteArray expected(kFlashSize, '\xFF');
    for (const FyxMemberSpec& member : package.Members)
        expected.replace(member.Block * kBlockSize, member.Data.size(), member.Data);
    const QString flashImage = root.filePath(QStringLiteral("unit/flash.bin"));

    ShownBar shown;
    NoBar noBar;
    std::printf("flash of a %.1f MiB package (%d members) into the simulated unit, the bar shown on the %s "
                "platform, %d paired rounds\n",
                QFile(packagePath).size() / 1048576.0, memberCount, qPrintable(QApplication::platformName()), rounds);

    // One flash into a freshly set-up unit, checked byte for byte.
    const auto flash = [&](ProgressBar& bar, FlashRun& run) {
        if (!UnitCtl({QStringLiteral("init"), QStringLiteral("--firmware"), QStringLiteral("2.0.0")})
            || !UnitCtl({QStringLiteral("plug")})) {
            std::fprintf(stderr, "unitctl failed\n");
            return false;
        }
        run = FlashOnce(packagePath, memberCount, bar);
        QFile file(flashImage);
        QByteArray held = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // The version page is the flasher's last write, over the boot area.
        const bool exact = held.size() == kFlashSize
                           && held.mid(kVersionPageOffset, 6) == QByteArray::fromHex("00020005012C")
                           && held.replace(kVersionPageOffset, 512, expected.mid(kVersionPageOffset, 512)) == expected;
        if (!run.ok || !exact)
            std::fprintf(stderr, "flash %s\n", run.ok ? "not byte-exact" : "failed");
        return run.ok && exact;
    };

    std::vector<double> crcToZlib, crcNoBarToZlib, flashToNoBar, flashToCopy;
    for (int round = 1; round <= rounds; ++round) {
        FlashRun withBar, withoutBar;
        double zlib = 0, copy = 0;
        const int paintsBefore = shown.Paints();
        uLong combined = 0;
        const std::vector<std::function<bool()>> steps = {
            [&] { return flash(shown.Bar(), withBar); },
            [&] { return flash(noBar, withoutBar); },
            [&] { return (zlib = ZlibCrcSeconds(package, combined)) > 0; },
            // Into the image of the flash just made, which the next one sets up anew.
            [&] { return (copy = PlainCopySeconds(packagePath, package, flashImage)) > 0; },
        };
        const std::vector<int> order = round % 2 ? std::vector<int>{0, 1, 2, 3} : std::vector<int>{3, 2, 1, 0};
        for (const int step : order) {
            if (!steps[static_cast<size_t>(step)]())
                return 1;
        }
        std::printf("round %d: flash with the bar %.4f s (CRC pass %.4f s, %d paints), with no bar %.4f s "
                    "(CRC pass %.4f s), zlib crc32 %.4f s, plain copy %.4f s\n",
                    round, withBar.seconds, withBar.crcSeconds, shown.Paints() - paintsBefore, withoutBar.seconds,
                    withoutBar.crcSeconds, zlib, copy);
        crcToZlib.push_back(withBar.crcSeconds / zlib);
        crcNoBarToZlib.push_back(withoutBar.crcSeconds / zlib);
        flashToNoBar.push_back(withBar.seconds / withoutBar.seconds);
        flashToCopy.push_back(withBar.seconds / copy);
    }

    std::printf("\nratio over %d rounds (min, median, max):\n", rounds);
    PrintRatio("CRC pass with the bar / zlib crc32 in memory", crcToZlib);
    PrintRatio("CRC pass with no bar / zlib crc32 in memory (for reference)", crcNoBarToZlib);
    PrintRatio("whole flash with the bar / the same flash with no bar", flashToNoBar);
    PrintRatio("whole flash with the bar / plain copy into the flash image", flashToCopy);
    return 0;
}
