// Risk: a borderless window lands off its place by a manager's frame each start, or is dragged back there after the
// user moved it through the window manager.
#include "platform/forms/WindowPlacement.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using platform::WindowPlacement;

namespace {

constexpr QPoint kAsked(300, 200);
// A manager that floats the window off by the frame it would have had.
constexpr QPoint kFrame(2, 18);
constexpr int32_t kShownAt = 5000;

// One report of the display server, and what the placement answers.
struct Report {
    QPoint place;
    int32_t tick;
    std::optional<QPoint> askAgain;
};

struct Case {
    const char* name;
    std::vector<Report> reports;
    QPoint offset;
    bool userDragsFirst = false;
};

TEST(WindowPlacement, AsksAgainWhileTheManagerPlacesTheWindowAndThenTakesWhatItKeeps)
{
    const int32_t late = kShownAt + WindowPlacement::kSettleMs + 1;
    const Case cases[] = {
        {"the manager keeps the asked place", {{kAsked, kShownAt, std::nullopt}}, {}},
        {"asked once more, the manager keeps it (i3)", {{kAsked + kFrame, kShownAt + 5, kAsked}}, {}},
        {"the manager insists on its frame",
         {{kAsked + kFrame, kShownAt, kAsked},
          {kAsked + kFrame, kShownAt, kAsked},
          {kAsked + kFrame, kShownAt, std::nullopt}},
         kFrame},
        {"asked once more, then the manager keeps it",
         {{kAsked + kFrame, kShownAt + 10, kAsked}, {kAsked, kShownAt + 20, std::nullopt}},
         {}},
        {"long after it showed, the user moves it", {{kAsked + QPoint(40, 60), late, std::nullopt}}, {}},
        {"the user drags it", {{kAsked + QPoint(40, 60), kShownAt, std::nullopt}}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowPlacement placement;
        placement.Ask(kAsked);
        placement.Shown(kShownAt);
        if (c.userDragsFirst)
            placement.UserMoves();
        for (const Report& report : c.reports)
            EXPECT_EQ(placement.Placed(report.place, report.tick), report.askAgain);
        EXPECT_EQ(placement.Offset(), c.offset);
    }
}

TEST(WindowPlacement, AManagerMoveBeforeTheWindowShowsIsPlacingWhateverTheTime)
{
    WindowPlacement placement;
    placement.Ask(kAsked);
    EXPECT_EQ(placement.Placed(kAsked + kFrame, kShownAt + 10 * WindowPlacement::kSettleMs), kAsked);
    // Only the first show starts the settling time.
    placement.Shown(kShownAt);
    placement.Shown(kShownAt + WindowPlacement::kSettleMs);
    EXPECT_EQ(placement.Placed(kAsked + kFrame, kShownAt + WindowPlacement::kSettleMs + 1), std::nullopt);
}

TEST(WindowPlacement, WithNothingAskedEveryMoveIsTheUsers)
{
    WindowPlacement placement;
    placement.Shown(kShownAt);
    EXPECT_EQ(placement.Placed(kAsked, kShownAt), std::nullopt);
    EXPECT_EQ(placement.Offset(), QPoint());
}

} // namespace
