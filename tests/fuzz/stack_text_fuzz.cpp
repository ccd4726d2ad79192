// Feeds arbitrary bytes to a stack's text reader (as a zero-terminated text) and to its text envelope
// reader (through a bounded buffer), then writes both forms of what was read.
#include "FuzzSupport.h"

#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/StackCfg.h"
#include "SDK/utils/DataBuffer.h"

#include <cstdint>
#include <string>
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
    const std::string text(reinterpret_cast<const char*>(data), size);
    StackCfg stack;
    stack.FromText(text.c_str());
    char out[STACK_TEXT_SIZE];
    stack.ToText(out, sizeof(out), true);
    stack.GetUniqueID();

    StackCfg enveloped;
    DataBuffer buffer(static_cast<const void*>(data), static_cast<int>(size));
    enveloped.ReadText(buffer);
    std::vector<uint8_t> bytes(STACK_ENVELOPE_SIZE);
    DataBuffer writer(bytes.data(), static_cast<int>(bytes.size()));
    enveloped.WriteText(writer);
    enveloped.WriteBinary(writer);
    return 0;
}
