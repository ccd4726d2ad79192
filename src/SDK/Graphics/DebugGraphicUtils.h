#pragma once
// DebugGraphicUtils: the one collector of debug geometry, so far reduced to its layer switches. Ten switch
// bytes, all off at start; a layer is on while its switch byte is non-zero. Layers 4 and 5 are always off;
// layers above 8 are invalid (reported, answered off). The geometry lists and their drawing grow here.
#include <cstdint>

class DebugGraphicUtils
{
public:
    static constexpr int kSwitchCount = 10;
    // Layer numbers of the callers that exist so far.
    static constexpr int kLayerPhysics = 7;

    // Made on first use.
    static DebugGraphicUtils* Instance();
    // Tests call this to start from all switches off.
    static void ResetInstance();

    bool IsLayerEnabled(int layer) const;
    // Turns a layer's switch byte on or off (nothing for layers without a switch).
    void SetLayerEnabled(int layer, bool on);
    uint8_t switches[kSwitchCount] = {};

private:
    // Switch byte of each layer 0..8, -1 for none.
    static int SwitchOf(int layer);
};
