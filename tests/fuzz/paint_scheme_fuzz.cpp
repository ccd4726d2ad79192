// Feeds arbitrary bytes to the paint scheme's readers: the text form (as a zero-terminated text) and the
// binary form (through a bounded buffer), then writes the result back into a buffer of the usual size.
#include "FuzzSupport.h"

#include "Game/Configs/PaintScheme.h"
#include "SDK/utils/DataBuffer.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    const std::string text(reinterpret_cast<const char*>(data), size);
    PaintScheme fromText;
    fromText.FromText(text.c_str());
    char out[PAINT_TEXT_SIZE];
    fromText.ToText(out, sizeof(out));

    PaintScheme fromBinary;
    DataBuffer buffer(static_cast<const void*>(data), static_cast<int>(size));
    if (fromBinary.ReadBinary(buffer))
    {
        fromBinary.ToText(out, sizeof(out));
        char dump[512];
        fromBinary.Dump(dump, sizeof(dump));
    }
    return 0;
}
