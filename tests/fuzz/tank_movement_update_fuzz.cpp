// Reads the input as a run of movement updates into a living tank, stepping the correction blend after
// each: whatever arrives, the tank's inputs stay within -1..1, its blend times and drawn position finite,
// its gun's clip within bounds; no read passes the end of the input.
#include "TankFuzzSupport.h"

#include "SDK/utils/DataBuffer.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    static fuzz::BareTank* bare = new fuzz::BareTank();
    bare->tank.posBlend = bare->tank.rotBlend = false;
    bare->tank.renderPosition = Vector3();
    DataBuffer reader(static_cast<const void*>(data), static_cast<int>(size));
    for (int round = 0; round < 32 && !reader.Failed() && reader.GetPos() < static_cast<int>(size); ++round)
    {
        const int before = reader.GetPos();
        bare->tank.ReadMovementUpdate(reader);
        bare->tank.UpdateNetworkBlend(1.0f / 24.0f);
        bare->Check();
        if (reader.GetPos() == before)
            break;
    }
    if (reader.GetPos() > static_cast<int>(size))
        abort();
    return 0;
}
