/*
 * Runs one benchmark on two screens by starting this same program again. With no --screen,
 * RunOnScreens calls RunBothScreens, which starts a private X server and, through RunScreen, runs
 * a child per screen with --screen and the rounds, echoing each child's stdout line after the
 * screen's name. Inside a child, PrintFigure and PrintGoal print lines marked figure| or goal|,
 * with the name and value after further '|' separators. The parent gathers those lines per screen
 * and prints them in a two-column table. With --screen given, the Qt platform is set from it and
 * measure runs in this process.
 */
#include "ScreenRuns.h"

#include "Spread.h"
#include "XServer.h"

#include <QApplication>
#include <QFile>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace bench {
namespace {

// The order matters: runs[0] is the xcb run and runs[1] the offscreen one, as the table's column
// headings assume.
const QStringList kScreens = {QStringLiteral("xcb"), QStringLiteral("offscreen")};
// A figure or goal line of a screen's run starts with one of these, for the
// run on both screens to gather.
constexpr char kFigureMark[] = "figure|";
constexpr char kGoalMark[] = "goal|";

QString LoadAverage()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    // Prints "?" when /proc/loadavg cannot be read.
    return load.open(QIODevice::ReadOnly) ? QString::fromLatin1(load.readAll().trimmed()) : QStringLiteral("?");
}

struct ScreenRun {
    QMap<QString, QString> figures; // what -> "min / median / max"
    // Keeps the names in the order the child printed them, since QMap iterates sorted by key.
    QStringList order;
    QMap<QString, QString> goals; // goal -> "median met"
    QStringList goalOrder;
    bool ok = false;
};

// Runs this program on one screen, passing its lines on as they come.
ScreenRun RunScreen(const QString& screen, const QString& rounds, const QByteArray& display)
{
    std::printf("== %s (load average at the start: %s)\n", qPrintable(screen), qPrintable(LoadAverage()));
    std::fflush(stdout);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only the xcb run gets the private server's DISPLAY; the offscreen run keeps the inherited
    // environment.
    if (screen == QStringLiteral("xcb"))
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    child.setProcessEnvironment(environment);
    // The child's stderr goes straight to this process's stderr; only its stdout is parsed.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The child sees --screen, so its RunOnScreens runs the measurement instead of starting
    // children of its own.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--screen"), screen, rounds});
    ScreenRun run;
    QByteArray pending;
    // Output can arrive cut mid-line, so pending keeps the unfinished tail until its newline
    // comes. A line is recorded only when it has the mark and exactly three '|'-separated parts,
    // e.g. "figure|what|0.90x / 1.05x / 1.20x". A name or value holding a '|' is still echoed but
    // left out of the table.
    const auto takeLines = [&] {
        pending += child.readAllStandardOutput();
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            const QStringList parts = line.split(u'|');
            if (line.startsWith(QLatin1String(kFigureMark)) && parts.size() == 3) {
                run.order.append(parts[1]);
                run.figures.insert(parts[1], parts[2]);
            } else if (line.startsWith(QLatin1String(kGoalMark)) && parts.size() == 3) {
                run.goalOrder.append(parts[1]);
                run.goals.insert(parts[1], parts[2]);
            }
            std::printf("%-9s %s\n", qPrintable(screen), qPrintable(line));
        }
        std::fflush(stdout);
    };
    if (child.waitForStarted()) {
        // Reads every 200 ms so lines are passed on while the child runs; the final takeLines
        // picks up output that came after the last read.
        while (!child.waitForFinished(200))
            takeLines();
        takeLines();
    }
    run.ok = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    std::printf("== %s %s (load average at the end: %s)\n\n", qPrintable(screen), run.ok ? "done" : "FAILED",
                qPrintable(LoadAverage()));
    return run;
}

int RunBothScreens(char* program, const QString& rounds)
{
    // The application gets only the program's name, so the rounds argument never reaches Qt.
    int argc = 1;
    QCoreApplication app(argc, &program);
    testsupport::XServer server(QSize(1024, 768));
    if (!server.IsRunning()) {
        std::fprintf(stderr, "no private X server (Xvfb) started\n");
        return 1;
    }
    QList<ScreenRun> runs;
    for (const QString& screen : kScreens)
        runs.append(RunScreen(screen, rounds, server.DisplayName()));

    std::printf("figures over the rounds (min / median / max)\n  %-66s %-24s %s\n", "", "xcb (Xvfb)", "offscreen");
    // Rows follow the xcb run's names. A figure the offscreen run lacks prints an empty value in
    // its column, and one that only the offscreen run has is left out.
    for (const QString& what : runs[0].order)
        std::printf("  %-66s %-24s %s\n", qPrintable(what), qPrintable(runs[0].figures.value(what)),
                    qPrintable(runs[1].figures.value(what)));
    std::printf("goals (median)\n  %-66s %-24s %s\n", "", "xcb (Xvfb)", "offscreen");
    for (const QString& goal : runs[0].goalOrder)
        std::printf("  %-66s %-24s %s\n", qPrintable(goal), qPrintable(runs[0].goals.value(goal)),
                    qPrintable(runs[1].goals.value(goal)));
    // The table is printed even when a run failed; the exit status is 1 if either screen's run
    // failed.
    return runs[0].ok && runs[1].ok ? 0 : 1;
}

} // namespace

int RunOnScreens(int argc, char** argv, int defaultRounds, int (*measure)(int rounds))
{
    QString screen;
    int rounds = defaultRounds;
    // Any argument other than --screen and its value is taken as the rounds. Text that isn't a
    // number, or a number below 1, gives 1 round, e.g. "abc" reads as 0 and becomes 1. A trailing
    // --screen with nothing after it is read the same way.
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QStringLiteral("--screen") && i + 1 < argc)
            screen = QString::fromLocal8Bit(argv[++i]);
        else
            rounds = std::max(1, argument.toInt());
    }
    if (screen.isEmpty())
        return RunBothScreens(argv[0], QString::number(rounds));
    // Qt takes the screen from the environment, not from the arguments.
    qputenv("QT_QPA_PLATFORM", screen.toLocal8Bit());
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    return measure(rounds);
}

void PrintFigure(const char* what, const std::vector<double>& values, const char* unit)
{
    const Spread s = SpreadOf(values);
    // With min 0.9, median 1.05, max 1.2 and the default unit, it prints "figure|what|0.90x /
    // 1.05x / 1.20x".
    std::printf("%s%s|%.2f%s / %.2f%s / %.2f%s\n", kFigureMark, what, s.min, unit, s.median, unit, s.max, unit);
}

void PrintGoal(const char* goal, double median, bool met)
{
    // With a median of 1.08 that meets the goal, it prints "goal|<goal>|1.08 met".
    std::printf("%s%s|%.2f %s\n", kGoalMark, goal, median, met ? "met" : "MISSED");
}

} // namespace bench
