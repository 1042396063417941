#pragma once
/* The driver library's calls as the program binds them: C linkage, 32-bit
 * results (0 is success where the program looks at one), arguments exactly as
 * the library takes them. Plain C so that whatever builds the library can
 * declare its functions from these types and the compiler checks they match. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Exported undecorated: an ELF symbol cannot carry the "@12" suffix. */
typedef int32_t LumivaneGetDllVersionFn(int32_t* major, int32_t* minor, int32_t* build);
typedef int32_t LumivaneBulkOpenFn(void);
typedef int32_t LumivaneBulkCloseFn(void);
typedef int32_t LumivaneVersionCmdFn(int16_t* major, int16_t* minor, int16_t* revision);
typedef int32_t LumivaneGetBatteryLevelFn(float* volts);
typedef int32_t LumivaneGetFlashCmdFn(int32_t page, int32_t count, unsigned char* buffer);
typedef int32_t LumivanePowerdownCmdFn(void);
typedef int32_t LumivaneKillGpsFn(void);
typedef int32_t LumivaneFlashCmdFn(int32_t block, const unsigned char* data, int32_t length);
typedef int32_t LumivaneBurnPageCmdFn(int32_t block, int32_t page, const unsigned char* data, int32_t length);

#ifdef __cplusplus
}
#endif
