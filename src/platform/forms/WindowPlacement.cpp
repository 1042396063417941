/*
 * Ask starts a placement and clears what the last one left, Shown starts the settle clock once,
 * UserMoves ends the placement, and Placed compares each report with the asked place, asking again
 * at most kRequests times before keeping the offset.
 */
#include "platform/forms/WindowPlacement.h"

#include "platform/core/TickCount.h"

namespace platform {

void WindowPlacement::Ask(QPoint place)
{
    asked_ = place;
    shownAt_.reset();
    requests_ = 0;
    offset_ = QPoint();
}

void WindowPlacement::Shown(int32_t tick)
{
    if (asked_ && !shownAt_)
        shownAt_ = tick;
}

void WindowPlacement::UserMoves()
{
    asked_.reset();
}

std::optional<QPoint> WindowPlacement::Placed(QPoint place, int32_t tick)
{
    if (asked_ && shownAt_ && TickDifference(tick, *shownAt_) > kSettleMs)
        asked_.reset();
    if (!asked_)
        return std::nullopt;
    const QPoint offset = place - *asked_;
    // Example: asked (100,100) and reported (90,80) with both requests used gives an offset of
    // (-10,-20); a report at the asked place gives a zero offset.
    if (offset.isNull() || requests_ >= kRequests) {
        offset_ = offset;
        return std::nullopt;
    }
    ++requests_;
    // Where the manager keeps it there, no further report follows.
    offset_ = QPoint();
    return asked_;
}

} // namespace platform
