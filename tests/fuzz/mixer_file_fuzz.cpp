// The variable mixer's file reader over arbitrary text: no read past the text, no crash on any piece.
#include "SDK/Graphics/DebugPanels.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    static Debug_VarMixer* mixer = [] {
        auto* m = new Debug_VarMixer();
        static float values[3];
        const char* names[3] = {"speed", "scale", "a"};
        for (int i = 0; i < 3; ++i)
        {
            m->AddVariable(&values[i], 0, 1, 0);
            m->SetVariableName(&values[i], names[i]);
        }
        return m;
    }();
    // A copy without a terminator, so reading past the end shows under the sanitizer.
    std::vector<char> text(data, data + size);
    mixer->ApplyText(text.data(), static_cast<int>(text.size()));
    return 0;
}
