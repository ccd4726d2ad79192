// The HUD message queue's history reader: a count and that many zero-terminated UTF-16 texts, read from a
// save's bytes. Whatever the count claims, reading must stay inside the buffer.
#include "FuzzSupport.h"
#include "SDK/GameHUD/HudMessageQueue.h"
#include "SDK/utils/DataBuffer.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    std::vector<uint8_t> bytes(data, data + size);
    HudMessageQueue mirror(nullptr, nullptr);
    HudMessageQueue queue(nullptr, nullptr);
    queue.SetMirror(&mirror);
    DataBuffer buffer(static_cast<const void*>(bytes.data()), static_cast<int>(bytes.size()));
    queue.ReadHistory(buffer);
    for (int i = 0; i < queue.GetHistoryCount(); ++i)
        if (!queue.GetHistoryText(i))
            __builtin_trap();
    return 0;
}
