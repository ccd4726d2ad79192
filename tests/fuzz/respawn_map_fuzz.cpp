// Feeds the bytes to the spawn grid's loader; an accepted grid is searched and dilated.
#include "FuzzSupport.h"
#include "SDK/GameNavigation/RespawnMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    if (size > (1u << 22))
        return 0;
    RespawnMap map(nullptr);
    if (map.Load(data, static_cast<int>(size), 0) && map.GetSide() <= 256)
    {
        Vector3 out;
        map.FindNearestSpawn(Vector3(3, 0, -7), &out, false);
        map.DilateBlocked(2, false);
        Array<uint8_t> again;
        map.WriteFile(again);
    }
    return 0;
}
