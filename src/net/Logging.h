#pragma once
// The HTTP client's logging category. Only warnings are printed unless the
// rules (QT_LOGGING_RULES) ask for more, so a run without failures prints
// nothing.

#include <QLoggingCategory>

namespace net {

Q_DECLARE_LOGGING_CATEGORY(lcNet) // lumivane.net

} // namespace net
