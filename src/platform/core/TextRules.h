#pragma once
// The two text rules the settings file and the update lists share.

#include <QString>

namespace platform {

// Upper case by the user locale's rules.
QString LocaleUpper(const QString& text);

// Removes leading and trailing blanks (spaces only: a tab or line feed stays).
QString TrimBlanks(const QString& text);

} // namespace platform
