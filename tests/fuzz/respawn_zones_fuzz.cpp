// Feeds the bytes to the zone-block loader in both layouts (the first byte chooses); accepted zones are
// chosen from and written back.
#include "FuzzSupport.h"
#include "SDK/GameNavigation/RespawnZones.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    if (size < 1 || size > (1u << 20))
        return 0;
    RespawnZones zones(nullptr);
    if (zones.Load(data + 1, static_cast<int>(size - 1), data[0] & 1 ? 32 : 0))
    {
        Vector3 out;
        zones.FindNearestSpawn(Vector3(10, 0, 10), &out, false);
        int written = 0;
        delete[] zones.WriteBlock(&written);
    }
    return 0;
}
