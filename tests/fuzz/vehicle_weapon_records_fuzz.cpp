// Feeds arbitrary bytes to the record readers of airplanes, weapons, boats, tanks and cars with the
// game's prototypes registered, as a record file of each family would be read.
#include "FuzzSupport.h"

#include "Game/Configs/BoatCfg.h"
#include "Game/Configs/CarCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/PlaneCfg.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/utils/FileBuffer.h"

#include <cstdint>

namespace
{
template <typename T> void LoadAs(const uint8_t* data, size_t size)
{
    T record;
    FileBuffer file("fuzz.cfg", data, static_cast<int>(size));
    record.LoadFrom(&file);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    static bool registered = false;
    if (!registered)
    {
        RegisterGamePrototypes();
        registered = true;
    }
    LoadAs<PlaneCfg>(data, size);
    LoadAs<WeaponCfg>(data, size);
    LoadAs<BoatCfg>(data, size);
    LoadAs<TankCfg>(data, size);
    LoadAs<CarCfg>(data, size);
    return 0;
}
