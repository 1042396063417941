// Firmware downloads of 16, 64 and 256 MiB through the program's own path
// (updates::DownloadPackage: the package streamed into its "$" file, flushed,
// checked and renamed, with the firmware panel's first bar in the main
// window, shown as an update run shows it, moved at every piece by the rule
// the window's HTTP_Progress uses) against `curl -o FILE` from the same
// loopback server, in alternated paired rounds. Prints the throughput ratio
// (ours / curl: min, median, max), the peak memory growth of each download,
// how the time grows from 64 to 256 MiB, and the paints each download made.
//
// usage: bench_download [--screen xcb|offscreen] [rounds]   (default 5; both
// screens unless one is named, see ScreenRuns.h)
#include "BenchWindow.h"
#include "FyxBuilder.h"
#include "HttpTestServer.h"
#include "ScreenRuns.h"
#include "Spread.h"

#include "controls/QXProgress.h"
#include "net/HTTPClass.h"
#include "package/Progress.h"
#include "platform/core/MessageLoop.h"
#include "ui/updates/PackageDownload.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// A value from /proc/self/status in KiB ("VmRSS:", "VmHWM:").
qint64 StatusKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Starts the peak resident count afresh from the current use.
bool ResetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

QString PackageName(qint64 mib)
{
    return QStringLiteral("BENCH%1_EN.fyx").arg(mib);
}

// A package of one member that fills `mib` MiB.
QString WritePackage(const QString& folder, qint64 mib)
{
    FyxPackageSpec package;
    package.Major = 2;
    package.Date = QStringLiteral("2024-03-01");
    package.Time = QStringLiteral("10:20:30");
    FyxMemberSpec member;
    member.Name = QStringLiteral("FIRMWARE.BIN");
    member.Data = PatternBytes(mib * kMiB - 4096, static_cast<uint32_t>(mib));
    package.Members = {member};
    return WriteFyx(folder + u'/' + PackageName(mib), package);
}

struct Run {
    double seconds = -1;
    qint64 peakGrowthKiB = -1;
};

// The program's download, the bar moved at every piece by the same rule the
// main window's HTTP_Progress uses.
Run OurDownload(const QString& server, const QString& site, const QString& folder, qint64 mib,
                controls::QXProgress& bar)
{
    const QString name = PackageName(mib);
    const int32_t total = static_cast<int32_t>(QFile(site + u'/' + name).size());
    HTTPClass http;
    QObject::connect(&http, &HTTPClass::Progress, [&](int bytes) { UpdateProgress(bar, bytes, total); });
    http.OpenHTTP(server);
    bar.SetValue(0);
    platform::DoEvents();

    const qint64 before = StatusKiB("VmRSS:");
    const bool peakReset = ResetPeakMemory();
    QElapsedTimer timer;
    timer.start();
    const bool stored = updates::DownloadPackage(
        http, {u'/' + name, folder + QStringLiteral("/$") + name, folder + u'/' + name, QStringLiteral("2024-03-01")});
    Run run;
    run.seconds = timer.nsecsElapsed() / 1e9;
    run.peakGrowthKiB = peakReset ? StatusKiB("VmHWM:") - before : -1;
    if (!stored || QFile(folder + u'/' + name).size() != total) {
        std::fprintf(stderr, "the download of %s was not stored whole\n", qPrintable(name));
        run.seconds = -1;
    }
    QFile::remove(folder + u'/' + name);
    return run;
}

// curl's own transfer time (from the start until the last byte is written).
double CurlDownload(const QString& server, const QString& output, const QString& name)
{
    QProcess curl;
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-s"), QStringLiteral("-o"), output, QStringLiteral("-w"),
                QStringLiteral("%{time_total}"), QStringLiteral("http://%1/%2").arg(server, name)});
    const bool ok = curl.waitForFinished(300000) && curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0;
    if (output != QLatin1String("/dev/null"))
        QFile::remove(output);
    return ok ? curl.readAllStandardOutput().trimmed().toDouble() : -1;
}

int Measure(int rounds)
{
    const std::vector<qint64> sizes = {16, 64, 256};

    QTemporaryDir root;
    const QString site = root.filePath(QStringLiteral("site"));
    const QString folder = root.filePath(QStringLiteral("program"));
    QDir().mkpath(site);
    QDir().mkpath(folder);
    for (qint64 mib : sizes) {
        const QString error = WritePackage(site, mib);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "cannot write the %lld MiB package: %s\n", static_cast<long long>(mib),
                         qPrintable(error));
            return 1;
        }
    }
    HttpTestServer server(site);
    if (!server.IsRunning()) {
        std::fprintf(stderr, "test server did not start: %s\n", qPrintable(server.Error()));
        return 1;
    }

    bench::BenchWindow window(folder, root.filePath(QStringLiteral("unit")));
    if (!window.IsShown()) {
        std::fprintf(stderr, "the main window with its firmware panel did not show\n");
        return 1;
    }
    controls::QXProgress& bar = window.Bar(0);
    bench::PaintCounts paints;
    window.CountPaints(paints, 0);

    // The server must not be what limits the figures.
    const double serverCheck = CurlDownload(server.Server(), QStringLiteral("/dev/null"), PackageName(256));
    std::printf("loopback server (%s): curl -o /dev/null takes 256 MiB at %.0f MiB/s\n", qPrintable(server.Server()),
                serverCheck > 0 ? 256 / serverCheck : 0.0);
    std::printf("download through updates::DownloadPackage (the main window's bar shown on %s) against curl -o FILE, "
                "%d paired rounds\n",
                qPrintable(QGuiApplication::platformName()), rounds);

    std::map<qint64, std::vector<double>> ratios, ours, peaks;
    const QString curlOutput = folder + QStringLiteral("/curl.out");
    for (int round = 1; round <= rounds; ++round) {
        for (qint64 mib : sizes) {
            // Alternate which of the pair goes first.
            double curlSeconds = -1;
            Run run;
            const int barPaintsBefore = paints.bar;
            const int otherPaintsBefore = paints.others;
            if (round % 2) {
                curlSeconds = CurlDownload(server.Server(), curlOutput, PackageName(mib));
                run = OurDownload(server.Server(), site, folder, mib, bar);
            } else {
                run = OurDownload(server.Server(), site, folder, mib, bar);
                curlSeconds = CurlDownload(server.Server(), curlOutput, PackageName(mib));
            }
            if (curlSeconds <= 0 || run.seconds <= 0)
                return 1;
            ratios[mib].push_back(curlSeconds / run.seconds);
            ours[mib].push_back(run.seconds);
            peaks[mib].push_back(run.peakGrowthKiB / 1024.0);
            std::printf("round %d, %3lld MiB: curl %.3f s, ours %.3f s (%.0f MiB/s), ratio %.2f, peak +%.1f MiB, "
                        "paints: %d of the bar, %d of the rest of the window\n",
                        round, static_cast<long long>(mib), curlSeconds, run.seconds, mib / run.seconds,
                        curlSeconds / run.seconds, run.peakGrowthKiB / 1024.0, paints.bar - barPaintsBefore,
                        paints.others - otherPaintsBefore);
        }
    }

    for (qint64 mib : sizes) {
        const QByteArray size = QByteArray::number(mib).rightJustified(3, ' ');
        bench::PrintFigure((size + " MiB: throughput ours / curl -o FILE").constData(), ratios[mib]);
        bench::PrintFigure((size + " MiB: peak memory growth").constData(), peaks[mib], " MiB");
    }
    const double ratio64 = SpreadOf(ratios[64]).median;
    const double ratio256 = SpreadOf(ratios[256]).median;
    const double peak64 = SpreadOf(peaks[64]).median;
    const double peak256 = SpreadOf(peaks[256]).median;
    const double growth = SpreadOf(ours[256]).median / SpreadOf(ours[64]).median;
    bench::PrintGoal(" 64 MiB at 1.0x or more of curl -o FILE's throughput", ratio64, ratio64 >= 1.0);
    bench::PrintGoal("256 MiB at 1.0x or more of curl -o FILE's throughput", ratio256, ratio256 >= 1.0);
    bench::PrintGoal("peak memory growth +16 MiB or less for 64 MiB (MiB)", peak64, peak64 <= 16);
    bench::PrintGoal("peak memory growth +16 MiB or less for 256 MiB (MiB)", peak256, peak256 <= 16);
    bench::PrintGoal("256 MiB time / 64 MiB time 4.5x or less", growth, growth <= 4.5);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::RunOnScreens(argc, argv, 5, Measure);
}
