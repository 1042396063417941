#pragma once
// The device link's logging category. Only warnings are printed unless the
// rules (QT_LOGGING_RULES) ask for more, so a run without failures prints
// nothing.

#include <QLoggingCategory>

namespace usbMessageHandler {

Q_DECLARE_LOGGING_CATEGORY(lcDevice) // lumivane.device

} // namespace usbMessageHandler
