#include "SDK/Graphics/DebugGraphicUtils.h"

#include "SDK/utils/Debug.h"

#include <memory>

namespace
{
std::unique_ptr<DebugGraphicUtils> g_instance;
// Layer -> switch byte: 0 default, 1 nav, 2 sight, 3 ai (byte 4), 4 and 5 none, 6 helpers (byte 8),
// 7 physics, 8 stealth (byte 3).
constexpr int kLayerSwitch[9] = {0, 1, 2, 4, -1, -1, 8, 7, 3};
}

DebugGraphicUtils* DebugGraphicUtils::Instance()
{
    if (!g_instance)
        g_instance = std::make_unique<DebugGraphicUtils>();
    return g_instance.get();
}

void DebugGraphicUtils::ResetInstance() { g_instance.reset(); }

int DebugGraphicUtils::SwitchOf(int layer)
{
    return layer >= 0 && layer <= 8 ? kLayerSwitch[layer] : -1;
}

bool DebugGraphicUtils::IsLayerEnabled(int layer) const
{
    if (layer < 0 || layer > 8)
    {
        DebugPrint(DEBUG_PRINT_WARNING, "debug layer %d is not a layer", layer);
        return false;
    }
    const int byte = SwitchOf(layer);
    return byte >= 0 && switches[byte] != 0;
}

void DebugGraphicUtils::SetLayerEnabled(int layer, bool on)
{
    const int byte = SwitchOf(layer);
    if (byte >= 0)
        switches[byte] = on ? 1 : 0;
}
