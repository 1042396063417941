#pragma once
// The program's own version (the project's version), shown on the LCD as
// "EXE v..." and compared with the program update list.

#include <cstdint>

namespace ui {

struct ProgramVersion {
    int32_t Major;
    int32_t Minor;
    int32_t Revision;
};

ProgramVersion OwnVersion();

} // namespace ui
