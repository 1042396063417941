// Runs the real program with a connected simulated unit, then a bare Qt shaped
// window, then the program without a unit, each for a minute on the current X
// display, and prints for each the time from start to the first painted pixel
// (the median of several starts), the CPU time used per minute once started,
// and the resident memory. Run it on an empty X screen:
//   xvfb-run -a -s "-screen 0 1024x768x24" build/bench/window/window_bench [seconds]

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kSettleSeconds = 6; // start-up and the first poll
constexpr int kPaintStarts = 7;   // starts whose first paint gives the median

struct Figures {
    double firstPaintMs = -1;
    double cpuMsPerMinute = 0;
    double residentMiB = 0;
    double peakResidentMiB = 0;
};

bool ScreenHasPaint(QScreen* screen)
{
    const QImage shot = screen->grabWindow(0).toImage();
    for (int y = 0; y < shot.height(); y += 4) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); x += 4) {
            if (qGray(line[x]) > 8)
                return true;
        }
    }
    return false;
}

// CPU time of a process's threads, in milliseconds. The scheduler's own
// nanosecond count: /proc/<pid>/stat counts in 10 ms ticks, as coarse as the
// bare window's whole minute.
double CpuMs(qint64 pid)
{
    double nanoseconds = 0;
    QDirIterator threads(QStringLiteral("/proc/%1/task").arg(pid), QDir::Dirs | QDir::NoDotAndDotDot);
    while (threads.hasNext()) {
        QFile schedstat(threads.next() + QStringLiteral("/schedstat"));
        if (schedstat.open(QIODevice::ReadOnly))
            nanoseconds += schedstat.readAll().split(' ').value(0).toDouble();
    }
    return nanoseconds / 1e6;
}

double StatusMiB(qint64 pid, const QByteArray& key)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

void Start(QProcess& process, const QString& executable, const QProcessEnvironment& environment)
{
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(executable, {});
    if (!process.waitForStarted(10000))
        std::fprintf(stderr, "cannot start %s\n", qPrintable(executable));
}

// Milliseconds from `clock`'s start to the first painted pixel; -1 if none.
double WaitForPaint(const QProcess& process, const QElapsedTimer& clock)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    while (clock.elapsed() < 20000 && process.state() == QProcess::Running) {
        if (ScreenHasPaint(screen))
            return static_cast<double>(clock.nsecsElapsed()) / 1e6;
        QThread::msleep(2);
    }
    return -1;
}

// Ends the process and waits until its window has left the screen.
void Stop(QProcess& process)
{
    process.terminate();
    if (!process.waitForFinished(20000))
        process.kill();
    QElapsedTimer clock;
    clock.start();
    while (ScreenHasPaint(QGuiApplication::primaryScreen()) && clock.elapsed() < 5000)
        QThread::msleep(10);
}

// The median first paint of several starts: a single start is at the mercy
// of the disk cache and the X server.
double MedianFirstPaintMs(const QString& executable, const QProcessEnvironment& environment)
{
    QList<double> times;
    for (int i = 0; i < kPaintStarts; ++i) {
        QProcess process;
        QElapsedTimer clock;
        clock.start();
        Start(process, executable, environment);
        times.append(WaitForPaint(process, clock));
        Stop(process);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

Figures Measure(const QString& executable, const QProcessEnvironment& environment, int seconds)
{
    Figures figures;
    figures.firstPaintMs = MedianFirstPaintMs(executable, environment);
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    Start(process, executable, environment);
    if (process.state() != QProcess::Running)
        return figures;
    WaitForPaint(process, clock);
    const qint64 pid = process.processId();
    while (clock.elapsed() < kSettleSeconds * 1000)
        QThread::msleep(50);
    const double cpuStart = CpuMs(pid);
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < seconds * 1000 && process.state() == QProcess::Running)
        QThread::msleep(200);
    figures.cpuMsPerMinute = (CpuMs(pid) - cpuStart) * 60000.0 / static_cast<double>(idle.elapsed());
    figures.residentMiB = StatusMiB(pid, "VmRSS");
    figures.peakResidentMiB = StatusMiB(pid, "VmHWM");
    Stop(process);
    return figures;
}

void Print(const char* name, const Figures& f)
{
    std::printf("%-22s first paint %8.1f ms   CPU %8.1f ms/min (%.3f %% of a core)   RSS %6.1f MiB (peak %.1f)\n",
                name, f.firstPaintMs, f.cpuMsPerMinute, f.cpuMsPerMinute / 600.0, f.residentMiB, f.peakResidentMiB);
}

void PrintRatio(const char* what, double program, double bare, double goal)
{
    const double ratio = bare > 0 ? program / bare : 0;
    std::printf("%-12s %6.2fx the bare window (goal at most %.1fx)%s\n", what, ratio, goal,
                ratio <= goal ? "" : "  <-- over");
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    const QString programFolder = QStringLiteral(LUMIVANE_BENCH_PROGRAM_DIR);

    QTemporaryDir work;
    const QString programDir = work.filePath(QStringLiteral("program"));
    const QString unitDir = work.filePath(QStringLiteral("unit"));
    QDir().mkpath(programDir);
    for (const char* name : {"Lumivane.exe", "Lumivane.dll", "Lumivane.chm"})
        QFile::copy(programFolder + u'/' + QLatin1String(name), programDir + u'/' + QLatin1String(name));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LUMIVANE_UNIT_DIR"), unitDir);
    const auto unitctl = [&](const QStringList& command) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(programFolder + QStringLiteral("/unitctl"), command);
        if (process.waitForFinished(10000) && process.exitCode() == 0)
            return true;
        std::fprintf(stderr, "unitctl %s failed\n", qPrintable(command.join(u' ')));
        return false;
    };
    if (!unitctl({"init", "--battery", "3.7"}) || !unitctl({"plug"}))
        return 1;

    std::printf("Each runs %d s after %d s of start-up, on %s; first paint: median of %d starts\n", seconds,
                kSettleSeconds, qPrintable(QGuiApplication::platformName()), kPaintStarts);
    const QString executable = programDir + QStringLiteral("/Lumivane.exe");
    const Figures program = Measure(executable, environment, seconds);
    const Figures bare = Measure(QStringLiteral(LUMIVANE_BENCH_BARE_WINDOW), environment, seconds);
    // The simulated unit's driver runs inside the program and reads its state
    // files at every call; without a unit the poll costs one failed open.
    if (!unitctl({"unplug"}))
        return 1;
    const Figures programAlone = Measure(executable, environment, seconds);
    Print("Lumivane.exe", program);
    Print("Lumivane.exe, no unit", programAlone);
    Print("bare shaped window", bare);
    PrintRatio("idle CPU", program.cpuMsPerMinute, bare.cpuMsPerMinute, 1.5);
    PrintRatio("memory", program.residentMiB, bare.residentMiB, 2.0);
    PrintRatio("first paint", program.firstPaintMs, bare.firstPaintMs, 2.0);
    return 0;
}
