#pragma once
// The platform layer's logging categories, one per service that can fail
// without the user seeing why. Only warnings are printed unless the rules
// (QT_LOGGING_RULES) ask for more, so a run without failures prints nothing.

#include <QLoggingCategory>

namespace platform {

Q_DECLARE_LOGGING_CATEGORY(lcCore)    // lumivane.platform.core
Q_DECLARE_LOGGING_CATEGORY(lcDriver)  // lumivane.platform.driver
Q_DECLARE_LOGGING_CATEGORY(lcHttp)    // lumivane.platform.http
Q_DECLARE_LOGGING_CATEGORY(lcDesktop) // lumivane.platform.desktop
Q_DECLARE_LOGGING_CATEGORY(lcSpeech)  // lumivane.platform.speech

} // namespace platform
