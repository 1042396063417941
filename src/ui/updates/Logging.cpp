/*
 * Defines the window layer's logging category; by default it prints warnings and above.
 */
#include "ui/updates/Logging.h"

namespace ui {

Q_LOGGING_CATEGORY(lcUi, "lumivane.ui", QtWarningMsg)

} // namespace ui
