#pragma once
// What the core subsystems need of the user interface, so they run and test
// without a window: the program's message box, the platform's plain message
// box, and a progress display. The window layer registers the real ones at
// start-up; until then the message boxes answer 0 and show nothing.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// The program's one message box object: a prompt, a title and a row of
// buttons; returns the 1-based button clicked, or 0 when the window was closed.
class CustomMessageBox {
public:
    virtual ~CustomMessageBox() = default;
    // No title: the executable's name without extension. No buttons: one "Ok"
    // button (Msg::Ok).
    virtual int32_t ShowMsg(const QString& prompt, const std::optional<QString>& title,
                            const QStringList& buttonNames) = 0;
};

// The program-wide message box, created by the registered factory at first use.
CustomMessageBox& CustomMessage();
void SetCustomMessageFactory(std::function<std::unique_ptr<CustomMessageBox>()> factory);
// Releases the object (the main window does this when it unloads).
void ReleaseCustomMessage();

// The platform's plain message box with one OK button.
enum class PlainMessageIcon { Critical, Exclamation };
void ShowPlainMessage(const QString& text, PlainMessageIcon icon, const QString& title);
void SetPlainMessageHandler(std::function<void(const QString&, PlainMessageIcon, const QString&)> handler);

// A progress display showing a percentage (the image progress bar).
class ProgressBar {
public:
    virtual ~ProgressBar() = default;
    virtual void SetValue(int32_t percent) = 0;
};
