#pragma once
// The platform's own message box and beep.

#include <QString>

namespace platform {

enum class MessageIcon { Critical, Exclamation };

// A modal message box with one OK button; returns when it is closed.
void ShowPlainMessageBox(const QString& text, MessageIcon icon, const QString& title);

// The platform's default beep.
void Beep();

} // namespace platform
