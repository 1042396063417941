/*
 * Defines the device logging category, which by default prints only warnings.
 */
#include "device/Logging.h"

namespace usbMessageHandler {

Q_LOGGING_CATEGORY(lcDevice, "lumivane.device", QtWarningMsg)

} // namespace usbMessageHandler
