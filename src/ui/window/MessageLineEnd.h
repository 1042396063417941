#pragma once
// The line end between the lines and paragraphs of the message boxes' texts.

#include <QString>

namespace ui {

inline const QString kLineEnd = QStringLiteral("\r\n");

} // namespace ui
