#pragma once
// The unit's identity page: page 1536 of its flash, 512 bytes, holding a
// marker, the serial number and the unit's language word.

#include <QByteArray>

#include <cstdint>

struct UnitIdentityPage {
    static constexpr int32_t Page = 1536;
    static constexpr int32_t Size = 512;
    static constexpr uint32_t ValidMagic = 0xDECAFBAD;

    uint32_t Magic = 0;        // bytes 0-3, little-endian
    int32_t SerialNumber = 0;  // bytes 4-7, little-endian
    uint16_t LanguageWord = 0; // bytes 268-269, little-endian: two ASCII letters, the first in the high byte

    bool IsValid() const { return Magic == ValidMagic; }

    // `page` holds at least Size bytes.
    static UnitIdentityPage Decode(const QByteArray& page);
};
