// Feeds arbitrary bytes to a stack's binary envelope reader and its binary form reader (both bounded), then
// writes the build back in both forms.
#include "FuzzSupport.h"

#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/StackCfg.h"
#include "SDK/utils/DataBuffer.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    static bool registered = false;
    if (!registered)
    {
        RegisterGamePrototypes();
        registered = true;
    }
    StackCfg enveloped;
    DataBuffer buffer(static_cast<const void*>(data), static_cast<int>(size));
    enveloped.ReadBinary(buffer);

    StackCfg plain;
    plain.FromBinary(data, static_cast<int>(size));
    std::vector<uint8_t> bytes(STACK_ENVELOPE_SIZE);
    plain.ToBinary(bytes.data(), static_cast<int>(bytes.size()));
    DataBuffer writer(bytes.data(), static_cast<int>(bytes.size()));
    plain.WriteBinary(writer);
    char text[STACK_TEXT_SIZE];
    plain.ToText(text, sizeof(text), true);
    return 0;
}
