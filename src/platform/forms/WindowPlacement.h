#pragma once
// Where a window manager puts a borderless window beside where the program
// asked, while it is being placed: from the program's move before the window
// shows until shortly after it first shows, or until the user drags it. i3,
// for one, puts a window it floats off by the frame it would have had, but
// keeps it where it is asked after that; weston keeps the asked place but
// wraps the window in a frame of shadow.

#include <QPoint>

#include <cstdint>
#include <optional>

namespace platform {

class WindowPlacement {
public:
    // How long after the window first shows a move may still be the
    // manager's; later ones may be the user's, made through the manager.
    static constexpr int32_t kSettleMs = 1000;
    // How often the place is asked for again.
    static constexpr int kRequests = 2;

    // The program asks for `place`, before the window shows.
    void Ask(QPoint place);
    // The window shows on the screen at `tick`.
    void Shown(int32_t tick);
    // The user starts moving the window.
    void UserMoves();
    // The display server reports the window at `place` at `tick`; the place to
    // ask for again when the manager put it elsewhere.
    std::optional<QPoint> Placed(QPoint place, int32_t tick);

    // How far from the asked place the manager keeps the window.
    QPoint Offset() const { return offset_; }

private:
    std::optional<QPoint> asked_;
    std::optional<int32_t> shownAt_;
    int requests_ = 0;
    QPoint offset_;
};

} // namespace platform
