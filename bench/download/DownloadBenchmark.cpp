// Download throughput and memory of SendRequestBinary against curl, fetching
// the same 64 MiB file from a loopback server in the same run.
#include "net/HTTPClass.h"

#include "HttpTestServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr qint64 kFileSize = 64LL * 1024 * 1024;
constexpr int kRounds = 3;

// A value from /proc/self/status in KiB ("VmRSS", "VmHWM").
qint64 StatusKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key) + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Starts the peak-memory count afresh from the current use.
bool ResetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

bool WriteTestFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    for (qint64 done = 0; done < kFileSize; done += block.size()) {
        for (qsizetype i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>((done + i) * 2654435761u >> 24);
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

struct Run {
    double seconds = 0;
    qint64 peakAboveIdleKiB = 0;
};

Run OurDownload(const QString& server)
{
    HTTPClass http;
    http.OpenHTTP(server, 80, QString(), QString());
    const qint64 idle = StatusKiB("VmRSS:");
    const bool peakReset = ResetPeakMemory();
    QElapsedTimer timer;
    timer.start();
    const QByteArray bytes = http.SendRequestBinary(QStringLiteral("/big.bin"), QStringLiteral("GET"), QString(), true);
    Run run;
    run.seconds = timer.nsecsElapsed() / 1e9;
    run.peakAboveIdleKiB = peakReset ? StatusKiB("VmHWM:") - idle : -1;
    if (bytes.size() != kFileSize)
        std::fprintf(stderr, "short download: %lld bytes\n", static_cast<long long>(bytes.size()));
    return run;
}

double CurlDownload(const QString& server)
{
    QProcess curl;
    curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                        QStringLiteral("-w"), QStringLiteral("%{time_total}"),
                                        QStringLiteral("http://%1/big.bin").arg(server)});
    if (!curl.waitForFinished(120000) || curl.exitCode() != 0)
        return -1;
    return curl.readAllStandardOutput().trimmed().toDouble();
}

// The least any in-memory download pays beyond curl's write to /dev/null:
// copying the file piece by piece into fresh memory.
double StoringFloor()
{
    const QByteArray piece(262144, 'x');
    QElapsedTimer timer;
    timer.start();
    QByteArray bytes;
    bytes.reserve(kFileSize);
    while (bytes.size() < kFileSize)
        bytes.append(piece);
    return timer.nsecsElapsed() / 1e9;
}

double MiBPerSecond(double seconds)
{
    return seconds > 0 ? kFileSize / (1024.0 * 1024.0) / seconds : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    if (!WriteTestFile(root.filePath(QStringLiteral("big.bin")))) {
        std::fprintf(stderr, "cannot write the test file\n");
        return 1;
    }
    HttpTestServer server(root.path());
    if (!server.IsRunning()) {
        std::fprintf(stderr, "test server did not start: %s\n", qPrintable(server.Error()));
        return 1;
    }

    double bestOurs = 1e9;
    double bestCurl = 1e9;
    double bestFloor = 1e9;
    qint64 peak = 0;
    std::printf("download of %lld MiB over loopback, %d rounds\n", kFileSize >> 20, kRounds);
    for (int round = 1; round <= kRounds; ++round) {
        const double curlSeconds = CurlDownload(server.Server());
        const Run ours = OurDownload(server.Server());
        std::printf("round %d: curl %.3f s (%.0f MiB/s), SendRequestBinary %.3f s (%.0f MiB/s), peak +%.1f MiB\n", round,
                    curlSeconds, MiBPerSecond(curlSeconds), ours.seconds, MiBPerSecond(ours.seconds),
                    ours.peakAboveIdleKiB / 1024.0);
        if (curlSeconds > 0)
            bestCurl = std::min(bestCurl, curlSeconds);
        bestFloor = std::min(bestFloor, StoringFloor());
        bestOurs = std::min(bestOurs, ours.seconds);
        peak = std::max(peak, ours.peakAboveIdleKiB);
    }

    const double ratio = bestCurl / bestOurs;
    const double peakFactor = peak * 1024.0 / kFileSize;
    std::printf("storing %lld MiB in fresh memory alone: %.3f s; curl plus that: ratio %.2f\n", kFileSize >> 20,
                bestFloor, bestCurl / (bestCurl + bestFloor));
    std::printf("throughput ratio (ours / curl, best rounds): %.2f   goal >= 0.80   %s\n", ratio,
                ratio >= 0.8 ? "met" : "MISSED");
    if (peak < 0)
        std::printf("peak memory above idle: unknown (cannot reset the peak count)\n");
    else
        std::printf("peak memory above idle: %.1f MiB = %.2f x file size   goal <= 1.50   %s\n", peak / 1024.0,
                    peakFactor, peakFactor <= 1.5 ? "met" : "MISSED");
    return 0;
}
