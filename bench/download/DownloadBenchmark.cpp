// Firmware downloads of 16, 64 and 256 MiB through the program's own path
// (updates::DownloadPackage: the package streamed into its "$" file, flushed,
// checked and renamed, with the progress panel's bar shown and moved at every
// piece as the main window moves it) against `curl -o FILE` from the same
// loopback server, in alternated paired rounds. Prints the throughput ratio
// (ours / curl: min, median, max), the peak memory growth of each download,
// and how the time grows from 64 to 256 MiB.
//
// usage: bench_download [rounds]   (default 5; offscreen unless a display is set)
#include "FyxBuilder.h"
#include "HttpTestServer.h"
#include "Spread.h"

#include "controls/QXProgress.h"
#include "net/HTTPClass.h"
#include "package/Progress.h"
#include "ui/updates/PackageDownload.h"
#include "ui/window/ProgressBarDesign.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr int kBarWidth = 362; // the panel's bars: the unit picture's width - 175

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
    QApplication::processEvents();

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

const char* Verdict(bool met)
{
    return met ? "met" : "MISSED";
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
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

    // The progress panel's bar, shown as the main window shows it.
    QWidget panel;
    auto* bar = new controls::QXProgress(&panel);
    bar->ReadProperties(ui::ProgressBarDesign());
    bar->resize(kBarWidth, bar->height());
    panel.resize(kBarWidth, bar->height());
    panel.show();
    QApplication::processEvents();

    // The server must not be what limits the figures.
    const double serverCheck = CurlDownload(server.Server(), QStringLiteral("/dev/null"), PackageName(256));
    std::printf("loopback server (%s): curl -o /dev/null takes 256 MiB at %.0f MiB/s\n", qPrintable(server.Server()),
                serverCheck > 0 ? 256 / serverCheck : 0.0);
    std::printf("download through updates::DownloadPackage (bar shown on %s) against curl -o FILE, %d paired rounds\n",
                qPrintable(QGuiApplication::platformName()), rounds);

    std::map<qint64, std::vector<double>> ratios, ours, peaks;
    const QString curlOutput = folder + QStringLiteral("/curl.out");
    for (int round = 1; round <= rounds; ++round) {
        for (qint64 mib : sizes) {
            // Alternate which of the pair goes first.
            double curlSeconds = -1;
            Run run;
            if (round % 2) {
                curlSeconds = CurlDownload(server.Server(), curlOutput, PackageName(mib));
                run = OurDownload(server.Server(), site, folder, mib, *bar);
            } else {
                run = OurDownload(server.Server(), site, folder, mib, *bar);
                curlSeconds = CurlDownload(server.Server(), curlOutput, PackageName(mib));
            }
            if (curlSeconds <= 0 || run.seconds <= 0)
                return 1;
            ratios[mib].push_back(curlSeconds / run.seconds);
            ours[mib].push_back(run.seconds);
            peaks[mib].push_back(run.peakGrowthKiB / 1024.0);
            std::printf("round %d, %3lld MiB: curl %.3f s, ours %.3f s (%.0f MiB/s), ratio %.2f, peak +%.1f MiB\n",
                        round, static_cast<long long>(mib), curlSeconds, run.seconds, mib / run.seconds,
                        curlSeconds / run.seconds, run.peakGrowthKiB / 1024.0);
        }
    }

    std::printf("\n size   throughput ours/curl (min / median / max)   peak memory growth (min / median / max)\n");
    for (qint64 mib : sizes) {
        const Spread r = SpreadOf(ratios[mib]);
        const Spread p = SpreadOf(peaks[mib]);
        std::printf("%3lld MiB   %.2f / %.2f / %.2f                        +%.1f / +%.1f / +%.1f MiB\n",
                    static_cast<long long>(mib), r.min, r.median, r.max, p.min, p.median, p.max);
    }
    const double ratio64 = SpreadOf(ratios[64]).median;
    const double peak64 = SpreadOf(peaks[64]).median;
    const double peak256 = SpreadOf(peaks[256]).median;
    const double growth = SpreadOf(ours[256]).median / SpreadOf(ours[64]).median;
    std::printf("\ngoal: 64 MiB at 0.90x or more of curl -o FILE (median): %.2f   %s\n", ratio64,
                Verdict(ratio64 >= 0.9));
    std::printf("goal: peak memory growth +16 MiB or less for 64 and 256 MiB (medians): +%.1f, +%.1f   %s\n", peak64,
                peak256, Verdict(peak64 <= 16 && peak256 <= 16));
    std::printf("goal: 256 MiB time / 64 MiB time 4.5x or less (medians): %.2f   %s\n", growth, Verdict(growth <= 4.5));
    return 0;
}
