// Reads the input as a tank's weapon-state record (the take-over counter, the weapon count, each weapon's
// state) into a tank with one gun: a record for another weapon count changes nothing; the gun stays within
// its clip and its entries; no read passes the end of the input.
#include "TankFuzzSupport.h"

#include "SDK/utils/DataBuffer.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    static fuzz::BareTank* bare = new fuzz::BareTank();
    bare->actor.SetTakeOverCounter(0);
    DataBuffer reader(static_cast<const void*>(data), static_cast<int>(size));
    const bool read = bare->tank.ReadWeaponState(reader);
    if (!read && bare->actor.GetTakeOverCounter() != 0)
        abort();
    if (size >= 2 && data[1] != 1 && read)
        abort();
    if (bare->gun->selectedAmmo && !bare->gun->ammoTypes.Contains(bare->gun->selectedAmmo))
        abort();
    bare->Check();
    if (reader.GetPos() > static_cast<int>(size))
        abort();
    return 0;
}
