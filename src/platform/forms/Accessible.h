#pragma once
// How the program's own controls read to assistive technology: a screen
// reader, reached on Linux through Qt's AT-SPI bridge. A control is described
// once, when it is made. Without such a client a description costs a small
// record, and the control is never read. Every reading asks the control when
// it is read, so it never goes stale. A change of a text or a value is told
// to the client once the control has painted it, one telling for the paints
// of one pass of the event loop, so a control redrawn with the same content
// tells nothing.

#include <QString>

#include <functional>

class QWidget;

namespace platform {

// A push button: named, and pressed by its action as by a click. The press
// runs from the event loop once the client's call has returned, since a press
// may open a modal window.
struct ButtonReading {
    std::function<QString()> Name;
    std::function<void()> Press;
    // Whether Enter presses it now; none: never.
    std::function<bool()> IsDefault;
};
void ReadAsButton(QWidget& control, ButtonReading reading);

// Read-only text (a label, a display): the text is its name and its text.
void ReadAsText(QWidget& control, std::function<QString()> text);

// A progress bar: its value within its range, as it shows them now.
struct ProgressBarReading {
    std::function<int()> Value;
    std::function<int()> Minimum;
    std::function<int()> Maximum;
};
void ReadAsProgressBar(QWidget& control, ProgressBarReading reading);

// A top-level window, named by its title: the program's main window is a
// frame, a box that asks or tells is a dialog or an alert. `message`, when
// given, is read as the window's description.
enum class WindowRole { Frame, Dialog, Alert };
void ReadAsWindow(QWidget& window, WindowRole role, std::function<QString()> message = {});

} // namespace platform
