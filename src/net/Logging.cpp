/*
 * Defines the HTTP client's category; only warnings and above print by default.
 */
#include "net/Logging.h"

namespace net {

Q_LOGGING_CATEGORY(lcNet, "lumivane.net", QtWarningMsg)

} // namespace net
