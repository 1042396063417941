#pragma once
// The program's own version (the project's version), shown on the LCD as
// "EXE v..." and compared with the program update list.

#include "app/Version.h"

namespace ui {

Version OwnVersion();

} // namespace ui
