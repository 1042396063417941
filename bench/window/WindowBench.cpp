// Runs the real program with a connected simulated unit and a bare Qt shaped
// window in rounds, turning which starts first, and prints for each figure
// the program against the bare window: the time from start to the first
// painted pixel, the resident memory once idle and the CPU time per minute
// while idle, as the minimum, median and maximum of the rounds' ratios. The
// same bare window with a visual with alpha, as the program's window has,
// runs in each round too and shows what that visual costs by itself. A last
// run of the program without a unit shows what the driver's poll costs. Run
// it on an empty X screen:
//   xvfb-run -a -s "-screen 0 1024x768x24" build/bench/window/window_bench [rounds [idle-seconds]]

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSettleSeconds = 6; // start-up tick, first poll and its phrase
constexpr int kDefaultRounds = 7;
constexpr int kDefaultIdleSeconds = 10;

struct Figures {
    double firstPaintMs = -1;
    double residentMiB = 0;
    double cpuMsPerMinute = 0;
};

// Whether any pixel of `area` of the screen is lit; an empty area means the
// whole screen.
bool HasPaint(const QRect& area = {})
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage shot = area.isEmpty()
                            ? screen->grabWindow(0).toImage()
                            : screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    for (int y = 0; y < shot.height(); y += 2) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); x += 2) {
            if (qGray(line[x]) > 8)
                return true;
        }
    }
    return false;
}

// The lit part of the screen, as a rectangle.
QRect PaintedArea()
{
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    QRect area;
    for (int y = 0; y < shot.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x) {
            if (qGray(line[x]) > 8)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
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

double ResidentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// Milliseconds from `clock`'s start to the first lit pixel of `probe`; -1 if
// none.
double WaitForPaint(const QProcess& process, const QElapsedTimer& clock, const QRect& probe)
{
    while (clock.elapsed() < 20000 && process.state() == QProcess::Running) {
        if (HasPaint(probe))
            return static_cast<double>(clock.nsecsElapsed()) / 1e6;
        QThread::msleep(1);
    }
    return -1;
}

// A program to start and the arguments to start it with.
struct Command {
    QString executable;
    QStringList arguments;
};

void Start(QProcess& process, const Command& command, const QProcessEnvironment& environment)
{
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(command.executable, command.arguments);
    if (!process.waitForStarted(10000))
        std::fprintf(stderr, "cannot start %s\n", qPrintable(command.executable));
}

// Ends the process and waits until its window has left the screen.
void Stop(QProcess& process)
{
    process.terminate();
    if (!process.waitForFinished(20000))
        process.kill();
    QElapsedTimer clock;
    clock.start();
    while (HasPaint() && clock.elapsed() < 5000)
        QThread::msleep(10);
}

// Where the window shows: a band across the middle of what a first start
// paints. Watching that band instead of the whole screen keeps each look
// short, so the X server is hardly held up by the watching.
QRect Probe(const Command& command, const QProcessEnvironment& environment)
{
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    Start(process, command, environment);
    WaitForPaint(process, clock, {});
    QThread::msleep(1000);
    const QRect area = PaintedArea();
    Stop(process);
    const int band = std::min(area.height(), 32);
    return QRect(area.left(), area.center().y() - band / 2, area.width(), band);
}

// One start: the first paint, then the settled program left idle.
Figures Run(const Command& command, const QProcessEnvironment& environment, const QRect& probe, int idleSeconds)
{
    Figures figures;
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    Start(process, command, environment);
    if (process.state() != QProcess::Running)
        return figures;
    figures.firstPaintMs = WaitForPaint(process, clock, probe);
    const qint64 pid = process.processId();
    while (clock.elapsed() < kSettleSeconds * 1000 && process.state() == QProcess::Running)
        QThread::msleep(50);
    const double cpuStart = CpuMs(pid);
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < idleSeconds * 1000 && process.state() == QProcess::Running)
        QThread::msleep(200);
    figures.cpuMsPerMinute = (CpuMs(pid) - cpuStart) * 60000.0 / static_cast<double>(idle.elapsed());
    figures.residentMiB = ResidentMiB(pid);
    if (process.state() != QProcess::Running)
        std::fprintf(stderr, "%s ended early\n", qPrintable(command.executable));
    Stop(process);
    return figures;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void PrintFigure(const char* what, const char* unit, const std::vector<Figures>& program,
                 const std::vector<Figures>& bare, double Figures::*field, double goal)
{
    std::vector<double> ours, theirs, ratios;
    for (size_t i = 0; i < program.size(); ++i) {
        ours.push_back(program[i].*field);
        theirs.push_back(bare[i].*field);
        ratios.push_back(bare[i].*field > 0 ? program[i].*field / bare[i].*field : 0);
    }
    const double median = Median(ratios);
    std::printf("%-12s %8.1f %-6s against %8.1f   ratio min %.2f  median %.2f  max %.2f", what, Median(ours), unit,
                Median(theirs), *std::min_element(ratios.begin(), ratios.end()), median,
                *std::max_element(ratios.begin(), ratios.end()));
    if (goal > 0)
        std::printf("   (goal at most %.2f)%s", goal, median <= goal ? "" : "  <-- over");
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : kDefaultRounds;
    const int idleSeconds = argc > 2 ? std::max(1, atoi(argv[2])) : kDefaultIdleSeconds;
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

    std::printf("%d rounds on %s; each run: first paint, %d s of start-up, then %d s idle\n", rounds,
                qPrintable(QGuiApplication::platformName()), kSettleSeconds, idleSeconds);
    const Command lumivane{programDir + QStringLiteral("/Lumivane.exe"), {}};
    const Command bareWindow{QStringLiteral(LUMIVANE_BENCH_BARE_WINDOW), {}};
    const Command alphaWindow{bareWindow.executable, {QStringLiteral("--alpha")}};
    const std::vector<Command> commands{lumivane, bareWindow, alphaWindow};
    // The first start of each also warms the caches for the rounds.
    std::vector<QRect> probes;
    for (const Command& command : commands)
        probes.push_back(Probe(command, environment));
    // Per command, its figures of each round.
    std::vector<std::vector<Figures>> figures(commands.size());
    for (int round = 0; round < rounds; ++round) {
        // Turn which starts first, so none always gets the warmer caches.
        for (size_t i = 0; i < commands.size(); ++i) {
            const size_t which = (i + static_cast<size_t>(round)) % commands.size();
            figures[which].push_back(Run(commands[which], environment, probes[which], idleSeconds));
        }
        const Figures& program = figures[0].back();
        const Figures& bare = figures[1].back();
        const Figures& alpha = figures[2].back();
        std::printf("round %d: first paint %.1f / %.1f / %.1f ms, RSS %.1f / %.1f / %.1f MiB, "
                    "CPU %.1f / %.1f / %.1f ms/min (program / bare / bare with alpha)\n",
                    round + 1, program.firstPaintMs, bare.firstPaintMs, alpha.firstPaintMs, program.residentMiB,
                    bare.residentMiB, alpha.residentMiB, program.cpuMsPerMinute, bare.cpuMsPerMinute,
                    alpha.cpuMsPerMinute);
        std::fflush(stdout);
    }
    // The simulated unit's driver runs inside the program and reads its state
    // files at every call; without a unit the poll costs one failed open.
    if (!unitctl({"unplug"}))
        return 1;
    const Figures alone = Run(lumivane, environment, probes[0], idleSeconds);

    std::printf("\nLumivane.exe against the bare shaped window (medians; ratios of the rounds):\n");
    PrintFigure("first paint", "ms", figures[0], figures[1], &Figures::firstPaintMs, 2.0);
    PrintFigure("idle RSS", "MiB", figures[0], figures[1], &Figures::residentMiB, 1.25);
    PrintFigure("idle CPU", "ms/min", figures[0], figures[1], &Figures::cpuMsPerMinute, 1.5);
    std::printf("\nThe bare window with a visual with alpha against the same without:\n");
    PrintFigure("first paint", "ms", figures[2], figures[1], &Figures::firstPaintMs, 0);
    PrintFigure("idle RSS", "MiB", figures[2], figures[1], &Figures::residentMiB, 0);
    PrintFigure("idle CPU", "ms/min", figures[2], figures[1], &Figures::cpuMsPerMinute, 0);
    std::printf("\nLumivane.exe without a unit: first paint %.1f ms, RSS %.1f MiB, CPU %.1f ms/min\n",
                alone.firstPaintMs, alone.residentMiB, alone.cpuMsPerMinute);
    return 0;
}
