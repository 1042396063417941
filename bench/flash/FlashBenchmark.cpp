// Checks and flashes a 16 MiB package into a simulated unit of its own with
// the main window's progress bar shown, the path the user waits on, and sets
// it against references in the same run. Each round runs, in an order that
// alternates from round to round:
//   - the flash with the real bar: the firmware panel's second bar in the
//     main window, shown as an update run shows it, with the window's poll
//     between pieces, as the update run flashes;
//   - the same flash with a bar that draws nothing (the same window shown,
//     the same poll);
//   - zlib's crc32 over the members' bytes in memory;
//   - a plain copy of the members from the package into the flash image.
// It prints min, median and max over the rounds of the paired ratios: the CRC
// pass with the bar against crc32, the whole flash with the bar against the
// flash with no bar and against the plain copy; and the paints each flash
// made, of the bar and of the rest of the window.
//
// usage: bench_flash [--screen xcb|offscreen] [rounds]   (default 9; both
// screens unless one is named, see ScreenRuns.h)
#include "BenchWindow.h"
#include "FyxBuilder.h"
#include "ScreenRuns.h"
#include "Spread.h"

#include "app/UserInterface.h"
#include "controls/QXProgress.h"
#include "device/Flasher.h"
#include "device/UsbMessageHandler.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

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

struct FlashRun {
    bool ok = false;
    double seconds = 0;
    double crcSeconds = 0; // from the start to the poll after the last member's check
};

FlashRun FlashOnce(const QString& path, int memberCount, ProgressBar& bar, const std::function<void()>& poll)
{
    FlashRun run;
    int polls = 0;
    QElapsedTimer total;
    total.start();
    // The unit as `unitctl init --firmware 2.0.0` sets it up, English like the package.
    const usbMessageHandler::FlashTarget unit{.UnitLanguageIndex = 0, .FwMajor = 2};
    run.ok = usbMessageHandler::FlashFirmware(path, unit, false, bar, [&] {
        if (++polls == memberCount)
            run.crcSeconds = total.nsecsElapsed() / 1e9;
        poll();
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

int Measure(int rounds)
{
    QTemporaryDir root;
    QDir().mkpath(root.filePath(QStringLiteral("program")));
    bench::BenchWindow window(root.filePath(QStringLiteral("program")), root.filePath(QStringLiteral("unit")));
    if (!window.IsShown()) {
        std::fprintf(stderr, "the main window with its firmware panel did not show\n");
        return 1;
    }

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

    NoBar noBar;
    bench::PaintCounts paints;
    window.CountPaints(paints, 1);
    const auto poll = [&] { window.Poll(); };
    std::printf("flash of a %.1f MiB package (%d members) into the simulated unit, the main window's bar shown on "
                "the %s platform, %d paired rounds\n",
                QFile(packagePath).size() / 1048576.0, memberCount, qPrintable(QGuiApplication::platformName()),
                rounds);

    // One flash into a freshly set-up unit, checked byte for byte.
    const auto flash = [&](ProgressBar& bar, FlashRun& run) {
        if (!bench::UnitCtl({QStringLiteral("init"), QStringLiteral("--firmware"), QStringLiteral("2.0.0")})
            || !bench::UnitCtl({QStringLiteral("plug")})) {
            std::fprintf(stderr, "unitctl failed\n");
            return false;
        }
        run = FlashOnce(packagePath, memberCount, bar, poll);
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
        const int barPaintsBefore = paints.bar;
        const int otherPaintsBefore = paints.others;
        uLong combined = 0;
        const std::vector<std::function<bool()>> steps = {
            [&] { return flash(window.Bar(1), withBar); },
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
        std::printf("round %d: flash with the bar %.4f s (CRC pass %.4f s), with no bar %.4f s (CRC pass %.4f s), "
                    "zlib crc32 %.4f s, plain copy %.4f s; paints of both flashes: %d of the bar, %d of the rest "
                    "of the window\n",
                    round, withBar.seconds, withBar.crcSeconds, withoutBar.seconds, withoutBar.crcSeconds, zlib, copy,
                    paints.bar - barPaintsBefore, paints.others - otherPaintsBefore);
        crcToZlib.push_back(withBar.crcSeconds / zlib);
        crcNoBarToZlib.push_back(withoutBar.crcSeconds / zlib);
        flashToNoBar.push_back(withBar.seconds / withoutBar.seconds);
        flashToCopy.push_back(withBar.seconds / copy);
    }

    bench::PrintFigure("CRC pass with the bar / zlib crc32 in memory", crcToZlib);
    bench::PrintFigure("CRC pass with no bar / zlib crc32 in memory (for reference)", crcNoBarToZlib);
    bench::PrintFigure("whole flash with the bar / the same flash with no bar", flashToNoBar);
    bench::PrintFigure("whole flash with the bar / plain copy into the flash image", flashToCopy);
    const double withBarToNoBar = SpreadOf(flashToNoBar).median;
    bench::PrintGoal("whole flash with the bar at 1.15x the flash with no bar or less", withBarToNoBar,
                     withBarToNoBar <= 1.15);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::RunOnScreens(argc, argv, 9, Measure);
}
