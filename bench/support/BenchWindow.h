#pragma once
// The main window as the user has it while a firmware update runs: loaded in
// a program folder of its own with a simulated unit plugged in, its poll
// timer stopped as a run stops it, opened onto the firmware panel and shown.
// The benchmarks move the panel's bars as the run does and count the paints
// that reach the window.

#include "ui/window/frmLumivane.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace controls {
class QXProgress;
}

namespace bench {

// The built program folder (Lumivane.dll, unitctl).
QString ProgramFolder();

// Runs unitctl on the unit folder named by LUMIVANE_UNIT_DIR; true when it succeeded.
bool UnitCtl(const QStringList& arguments);

// Paint events of the panel's bar and of every other widget of the window.
class PaintCounts : public QObject {
public:
    int bar = 0;
    int others = 0;

    void Watch(const QWidget* window, const QWidget* barWidget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const QWidget* window_ = nullptr;
    const QWidget* bar_ = nullptr;
};

class BenchWindow {
public:
    // `programFolder` takes the window's settings; the unit's state goes
    // into `unitFolder`, which is set up with firmware 2.0.0 and plugged in.
    BenchWindow(const QString& programFolder, const QString& unitFolder);
    ~BenchWindow();

    bool IsShown() const { return shown_; }
    // Row 0's bar follows downloads, row 1's the flash.
    controls::QXProgress& Bar(int row) const;
    // The window's poll, as the flasher runs it between pieces.
    void Poll();
    // Counts the paints of `row`'s bar and of the rest of the window.
    void CountPaints(PaintCounts& counts, int row) const;

private:
    std::unique_ptr<ui::frmLumivane> form_;
    bool shown_ = false;
};

} // namespace bench
