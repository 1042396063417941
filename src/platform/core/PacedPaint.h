#pragma once
// Paints held to the screen's pace. A drawing that changes faster than a
// screen shows it (a progress bar moved at every piece of a download) asks for
// its paint through a PacedPaint. A request goes through at once when the
// last one is a frame old; it is left out while the paint asked for has not
// happened yet (that paint shows the newer drawing); otherwise it is held. A
// held request goes through at the first pass of the message loop once its
// frame has passed (DoEvents, DoPaintEvents), and at once before a pause or a
// modal box (PaintNow) and when the event loop waits for events, so what was
// drawn last is on the screen before the program waits. On X each paint of
// the same area waits for the server to have taken the one before, so a
// paint at every step made every step wait for the server.
// GUI thread only; the program's tick count (so a test's clock) paces paints.

#include <cstdint>
#include <functional>

namespace platform {

class PacedPaint {
public:
    // `askForPaint` asks for the paint (a widget's update()).
    explicit PacedPaint(std::function<void()> askForPaint);
    ~PacedPaint();
    PacedPaint(const PacedPaint&) = delete;
    PacedPaint& operator=(const PacedPaint&) = delete;

    // Asks for the paint now when no request went through in the last
    // `frameMs` milliseconds of the tick count, otherwise holds it.
    void Request(int frameMs);
    // The drawing was painted (the widget's paint event).
    void Painted() { pending_ = false; }

private:
    friend void ReleasePaintsDue();
    friend void ReleaseAllHeldPaints();
    void Release();

    std::function<void()> askForPaint_;
    bool asked_ = false;    // a request went through
    int32_t lastAsked_ = 0; // the tick of the last one
    int frameMs_ = 0;
    bool pending_ = false; // asked for and not painted yet
    bool held_ = false;
};

// Lets the held requests whose frame has passed go through (a pass of the
// message loop).
void ReleasePaintsDue();
// Lets every held request go through (before a pause, a modal box or a wait
// for events).
void ReleaseAllHeldPaints();

} // namespace platform
