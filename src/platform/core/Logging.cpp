/*
 * Defines the categories Logging.h declares; QtWarningMsg is the default threshold for each, so
 * qCDebug and qCInfo output stays off.
 */
#include "platform/core/Logging.h"

namespace platform {

Q_LOGGING_CATEGORY(lcCore, "lumivane.platform.core", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDriver, "lumivane.platform.driver", QtWarningMsg)
Q_LOGGING_CATEGORY(lcHttp, "lumivane.platform.http", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDesktop, "lumivane.platform.desktop", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSpeech, "lumivane.platform.speech", QtWarningMsg)

} // namespace platform
