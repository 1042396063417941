/*
 * Sets up the main window the benchmarks drive. BenchWindow's constructor points the unit and
 * driver folders at the build and readies and plugs the simulated unit through unitctl. It then
 * loads the window, runs its start-up tick, stops the battery timer, opens the firmware panel and
 * waits until the window is exposed. Bar, Poll and CountPaints all dereference that window, so
 * they need the constructor to have created it, which IsShown being true guarantees. PaintCounts
 * is an application-wide event filter that sorts each paint into the watched bar or the rest of
 * the window.
 */
#include "BenchWindow.h"

#include "NamedChild.h"
#include "WindowTestSupport.h"

#include "controls/QXProgress.h"
#include "platform/core/MessageLoop.h"
#include "platform/driver/DriverLibrary.h"
#include "platform/forms/Timer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QWindow>

namespace bench {
namespace {

constexpr int kShowTimeoutMs = 10000;

} // namespace

QString ProgramFolder()
{
    // An unset or empty LUMIVANE_PROGRAM_DIR falls back to the folder fixed when the benchmarks
    // were built.
    const QString folder = qEnvironmentVariable("LUMIVANE_PROGRAM_DIR");
    return folder.isEmpty() ? QStringLiteral(LUMIVANE_BENCH_PROGRAM_DIR) : folder;
}

bool UnitCtl(const QStringList& arguments)
{
    QProcess process;
    process.start(ProgramFolder() + QStringLiteral("/unitctl"), arguments);
    // Waits at most 30 s; a timeout, a crash or a non-zero exit all count as failure.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void PaintCounts::Watch(const QWidget* window, const QWidget* barWidget)
{
    window_ = window;
    bar_ = barWidget;
    // Installed on the whole application, so every widget's events pass through eventFilter, not
    // only this window's.
    qApp->installEventFilter(this);
}

bool PaintCounts::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint || !watched->isWidgetType())
        return false;
    const auto* widget = static_cast<const QWidget*>(watched);
    // The bar and any widget inside it count as the bar, other widgets of the same top-level
    // window as others, and paints of other windows count nowhere. Returning false lets every
    // paint reach its widget.
    if (widget == bar_ || bar_->isAncestorOf(widget))
        ++bar;
    else if (widget->window() == window_)
        ++others;
    return false;
}

BenchWindow::BenchWindow(const QString& programFolder, const QString& unitFolder)
{
    // Set before unitctl runs, since unitctl finds the unit folder through this variable and
    // inherits this process's environment.
    qputenv("LUMIVANE_UNIT_DIR", unitFolder.toLocal8Bit());
    platform::SetDriverFolder(ProgramFolder());
    // If either unitctl step fails, the constructor returns with no window and shown_ stays false.
    if (!UnitCtl({QStringLiteral("init"), QStringLiteral("--firmware"), QStringLiteral("2.0.0")})
        || !UnitCtl({QStringLiteral("plug")}))
        return;
    // Silent: the voice waits for nothing here.
    form_ = std::make_unique<ui::frmLumivane>(ui::ProgramLocation{programFolder, QStringLiteral("Lumivane")},
                                              [] { return std::unique_ptr<platform::Voice>(); });
    form_->Load();
    // The start-up tick: the first poll finds the unit; an update run then
    // stops the poll timer and opens the firmware panel.
    emit testsupport::Child<platform::Timer>(*form_, QStringLiteral("tmrMisc")).Tick();
    testsupport::Child<platform::Timer>(*form_, QStringLiteral("tmrBattery")).SetEnabled(false);
    ui::frmLumivaneTestAccess(*form_).OpenFirmwarePanel();
    QElapsedTimer waited;
    waited.start();
    // Pumps events until the window is exposed or 10 s pass; on a timeout the loop just ends and
    // shown_ comes out false.
    while (!(form_->windowHandle() && form_->windowHandle()->isExposed()) && waited.elapsed() < kShowTimeoutMs)
        platform::DoEvents();
    platform::Sleep(0);
    // Both rows' bars must be visible as well, since the download and flash benchmarks use row 0
    // and row 1.
    shown_ = form_->windowHandle() && form_->windowHandle()->isExposed() && Bar(0).isVisible() && Bar(1).isVisible();
}

BenchWindow::~BenchWindow() = default;

void BenchWindow::Poll()
{
    ui::frmLumivaneTestAccess(*form_).Poll();
}

controls::QXProgress& BenchWindow::Bar(int row) const
{
    // Looks the bar up by object name, so row 1 means the child named Progress_1.
    return testsupport::Child<controls::QXProgress>(*form_, QStringLiteral("Progress_%1").arg(row));
}

void BenchWindow::CountPaints(PaintCounts& counts, int row) const
{
    counts.Watch(form_.get(), &Bar(row));
}

} // namespace bench
