// Checks and flashes a 16 MiB package into the simulated unit. Prints the CRC
// pass's throughput against zlib's crc32 over the same bytes in memory, the
// whole flash against a plain copy of the members into a flash image, and
// where the flash's time goes.
//
// usage: bench_flash [rounds]   (default 3; the best round counts)
#include "FyxBuilder.h"

#include "app/Languages.h"
#include "app/ProgramState.h"
#include "app/UserInterface.h"
#include "device/Flasher.h"
#include "device/UsbMessageHandler.h"
#include "platform/driver/DriverLibrary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>
#include <cstdio>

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

struct FlashRun {
    bool ok = false;
    double seconds = 0;
    double crcSeconds = 0;   // from the start to the poll after the last member's check
    double pollSeconds = 0;  // inside the poll routine (one battery read each)
    int polls = 0;
};

FlashRun FlashOnce(const QString& path, int memberCount)
{
    FlashRun run;
    NoBar bar;
    QElapsedTimer total;
    QElapsedTimer poll;
    total.start();
    run.ok = usbMessageHandler::FlashFirmware(path, false, bar, [&] {
        if (++run.polls == memberCount)
            run.crcSeconds = total.nsecsElapsed() / 1e9;
        poll.start();
        float volts = 0;
        usbMessageHandler::GetBatteryLevel(volts);
        run.pollSeconds += poll.nsecsElapsed() / 1e9;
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

// The bare driver cost: the same number of chunk writes, straight to the
// library within one opening of the link.
double DriverWriteSeconds(qint64 bytes)
{
    const QByteArray chunk(kChunkSize, '\x5A');
    QElapsedTimer timer;
    timer.start();
    platform::driver::BulkOpen();
    for (qint64 written = 0; written < bytes; written += kChunkSize)
        platform::driver::flashCmd(static_cast<int32_t>((written % kFlashSize) / kBlockSize),
                                   reinterpret_cast<const unsigned char*>(chunk.constData()), kChunkSize);
    platform::driver::BulkClose();
    return timer.nsecsElapsed() / 1e9;
}

double MiBPerSecond(qint64 bytes, double seconds)
{
    return seconds > 0 ? bytes / (1024.0 * 1024.0) / seconds : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    QTemporaryDir root;
    qputenv("LUMIVANE_UNIT_DIR", QFile::encodeName(root.filePath(QStringLiteral("unit"))));
    platform::SetDriverFolder(ProgramFolder());
    InitLanguages();
    modLumivane.FwMajor = 2;
    modLumivane.UnitLanguageIndex = 0;

    const FyxPackageSpec package = BenchPackage();
    const QString packagePath = root.filePath(QStringLiteral("BENCH_EN.fyx"));
    const QString error = WriteFyx(packagePath, package);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "cannot write the package: %s\n", qPrintable(error));
        return 1;
    }
    qint64 payload = 0;
    for (const FyxMemberSpec& member : package.Members)
        payload += member.Data.size();
    const int memberCount = static_cast<int>(package.Members.size());

    // What the unit must hold afterwards: the last writes win.
    QByteArray expected(kFlashSize, '\xFF');
    for (const FyxMemberSpec& member : package.Members)
        expected.replace(member.Block * kBlockSize, member.Data.size(), member.Data);

    std::printf("flash of a %.1f MiB package (%d members, %.1f MiB of member data) into the simulated unit, %d rounds\n",
                QFile(packagePath).size() / 1048576.0, memberCount, payload / 1048576.0, rounds);
    FlashRun best;
    best.seconds = 1e9;
    double bestZlib = 1e9, bestCopy = 1e9, bestDriver = 1e9;
    for (int round = 1; round <= rounds; ++round) {
        if (!UnitCtl({QStringLiteral("init"), QStringLiteral("--firmware"), QStringLiteral("2.0.0")})
            || !UnitCtl({QStringLiteral("plug")})) {
            std::fprintf(stderr, "unitctl failed\n");
            return 1;
        }
        const FlashRun run = FlashOnce(packagePath, memberCount);
        QFile flash(root.filePath(QStringLiteral("unit/flash.bin")));
        QByteArray held = flash.open(QIODevice::ReadOnly) ? flash.readAll() : QByteArray();
        // The version page is the flasher's last write, over the boot area.
        const bool exact = held.size() == kFlashSize
            && held.mid(kVersionPageOffset, 6) == QByteArray::fromHex("00020005012C")
            && held.replace(kVersionPageOffset, 512, expected.mid(kVersionPageOffset, 512)) == expected;
        if (!run.ok || !exact) {
            std::fprintf(stderr, "round %d: flash %s\n", round, run.ok ? "not byte-exact" : "failed");
            return 1;
        }
        uLong combined = 0;
        const double zlib = ZlibCrcSeconds(package, combined);
        if (combined == 0)
            std::fprintf(stderr, "round %d: the members' CRC-32s cancel out\n", round);
        const double copy = PlainCopySeconds(packagePath, package, root.filePath(QStringLiteral("unit/flash.bin")));
        const double driver = DriverWriteSeconds(payload);
        std::printf("round %d: flash %.3f s (CRC pass %.3f s, writing %.3f s, of which polls %.3f s in %d), "
                    "zlib crc32 %.4f s, plain copy %.4f s, bare driver writes %.3f s\n",
                    round, run.seconds, run.crcSeconds, run.seconds - run.crcSeconds, run.pollSeconds, run.polls,
                    zlib, copy, driver);
        if (run.seconds < best.seconds)
            best = run;
        bestZlib = std::min(bestZlib, zlib);
        bestCopy = std::min(bestCopy, copy);
        bestDriver = std::min(bestDriver, driver);
    }

    const double writeSeconds = best.seconds - best.crcSeconds;
    std::printf("\nCRC pass: %.0f MiB/s; zlib crc32 in memory: %.0f MiB/s; ratio %.1fx slower\n",
                MiBPerSecond(payload, best.crcSeconds), MiBPerSecond(payload, bestZlib), best.crcSeconds / bestZlib);
    std::printf("whole flash: %.3f s (%.0f MiB/s); plain copy into the image: %.4f s (%.0f MiB/s); ratio %.1fx slower\n",
                best.seconds, MiBPerSecond(payload, best.seconds), bestCopy, MiBPerSecond(payload, bestCopy),
                best.seconds / bestCopy);
    std::printf("shares of the flash: CRC pass %.0f%%, writing %.0f%% (bare driver writes alone %.0f%%, polls %.0f%%)\n",
                100 * best.crcSeconds / best.seconds, 100 * writeSeconds / best.seconds,
                100 * bestDriver / best.seconds, 100 * best.pollSeconds / best.seconds);
    return 0;
}
