#pragma once
// The window layer's logging category, for the update workflows' failures
// that the user sees only as their outcome. It lives in the layer's lowest
// library, so every part of the layer above reaches it. Only warnings are
// printed unless the rules (QT_LOGGING_RULES) ask for more, so a run without
// failures prints nothing.

#include <QLoggingCategory>

namespace ui {

Q_DECLARE_LOGGING_CATEGORY(lcUi) // lumivane.ui

} // namespace ui
