/*
 * Maps OLE colours to RGB through the platform, giving -1 where that fails.
 */
#include "controls/OleColor.h"

#include "platform/forms/Colors.h"

namespace controls {

int32_t TranslateColor(uint32_t oleColor)
{
    return platform::OleTranslateColor(oleColor).value_or(-1);
}

} // namespace controls
