#include "platform/core/MessageLoop.h"

#include "platform/core/PacedPaint.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <utility>

namespace platform {
namespace {

// A paint-only pass left input queued since the last yield.
bool inputHeld = false;

} // namespace

void DoEvents()
{
    ReleasePaintsDue();
    if (!QCoreApplication::instance())
        return;
    // Qt's X11 platform looks at the input a paint-only pass left queued only
    // when its loop is woken, as a posted event or the X server's next event
    // does: the yield wakes it, so that input is taken here.
    if (std::exchange(inputHeld, false)) {
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->wakeUp();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void DoPaintEvents()
{
    ReleasePaintsDue();
    if (!QCoreApplication::instance())
        return;
    // Input and timers stay queued for the operation's next yield.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers
                                    | QEventLoop::X11ExcludeTimers);
    inputHeld = true;
}

void PaintNow()
{
    ReleaseAllHeldPaints();
    // A window's paints wait for it as update requests.
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

void Sleep(int milliseconds)
{
    PaintNow();
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

} // namespace platform
