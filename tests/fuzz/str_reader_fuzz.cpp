// The localization table reader over arbitrary bytes, as texts and as identifiers.
#include "SDK/Strings/StringTable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    for (int asIds = 0; asIds < 2; ++asIds)
    {
        StringTable::Part part;
        const bool ok = asIds ? StringTable::ParseIds(data, static_cast<int>(size), part, nullptr)
                              : StringTable::ParseTexts(data, static_cast<int>(size), part, nullptr);
        if (ok)
        {
            // Every accepted string must be terminated inside the block.
            for (int i = 0; i < part.count; ++i)
            {
                uint32_t at = part.offsets[i];
                if (asIds)
                    while (part.chars[at])
                        ++at;
                else
                    while (part.units[at])
                        ++at;
                if (at >= static_cast<uint32_t>(part.length))
                    __builtin_trap();
            }
        }
        part.Free();
    }
    return 0;
}
