/*
 * Builds the program's version from the build-time major, minor and patch macros.
 */
#include "ui/window/ProgramVersion.h"

namespace ui {

Version OwnVersion()
{
    return {LUMIVANE_VERSION_MAJOR, LUMIVANE_VERSION_MINOR, LUMIVANE_VERSION_PATCH};
}

} // namespace ui
