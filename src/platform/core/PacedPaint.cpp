/*
 * Keeps one process-wide list of held PacedPaint requests, emptied by age in ReleasePaintsDue and
 * wholesale in ReleaseAllHeldPaints, which is also hooked to the dispatcher's aboutToBlock once a
 * request is first held. Release is the only path to askForPaint_; it stamps the tick and marks
 * the request pending until Painted clears it.
 */
#include "platform/core/PacedPaint.h"

#include "platform/core/TickCount.h"

#include <QAbstractEventDispatcher>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace platform {
namespace {

// Built on first use rather than at static initialisation.
std::vector<PacedPaint*>& Held()
{
    static std::vector<PacedPaint*> held;
    return held;
}

// The event loop about to wait for events lets every held request through,
// so nothing drawn stays off the screen while the program waits.
void ReleaseWhenTheLoopWaits()
{
    // Connects each dispatcher once; the QPointer turns null if that dispatcher is destroyed, so a
    // later one is connected anew.
    static QPointer<QAbstractEventDispatcher> connected;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || dispatcher == connected)
        return;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [] { ReleaseAllHeldPaints(); });
    connected = dispatcher;
}

} // namespace

PacedPaint::PacedPaint(std::function<void()> askForPaint) : askForPaint_(std::move(askForPaint)) {}

PacedPaint::~PacedPaint()
{
    // Takes a possibly held request off the list, so no release pass calls a destroyed object.
    std::erase(Held(), this);
}

void PacedPaint::Request(int frameMs)
{
    frameMs_ = frameMs;
    if (held_ || pending_)
        return;
    // With frameMs 16 and the last ask at tick 1000, a request at tick 1010 is held and one at
    // tick 1016 goes through.
    if (!asked_ || TickDifference(GetTickCount(), lastAsked_) >= frameMs_) {
        Release();
        return;
    }
    held_ = true;
    Held().push_back(this);
    ReleaseWhenTheLoopWaits();
}

void PacedPaint::Release()
{
    if (held_)
        std::erase(Held(), this);
    held_ = false;
    pending_ = true;
    asked_ = true;
    lastAsked_ = GetTickCount();
    askForPaint_();
}

void ReleasePaintsDue()
{
    if (Held().empty())
        return;
    const int32_t now = GetTickCount();
    // Each release takes its request off the list.
    const std::vector<PacedPaint*> held = Held();
    for (PacedPaint* paint : held) {
        if (TickDifference(now, paint->lastAsked_) >= paint->frameMs_)
            paint->Release();
    }
}

void ReleaseAllHeldPaints()
{
    const std::vector<PacedPaint*> held = Held();
    for (PacedPaint* paint : held)
        paint->Release();
}

} // namespace platform
