// Reads the input as a tank's snapshot (the object's, then what it rides on and the offset there) into a
// living tank and resolves the links: a refused offset leaves the old one, the ride is none or an object of
// the table; no read passes the end of the input.
#include "TankFuzzSupport.h"

#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/utils/DataBuffer.h"

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    static fuzz::BareTank* bare = new fuzz::BareTank();
    ObjectLinker::Reset();
    ObjectLinker::SetObjectAt(1, &bare->tank);
    bare->tank.attachTarget = nullptr;
    bare->tank.attachOffset = Vector3();
    DataBuffer reader(static_cast<const void*>(data), static_cast<int>(size));
    bare->tank.ReadSnapshot(reader);
    ObjectLinker::ResolveLinks();
    const Vector3& o = bare->tank.attachOffset;
    if (!std::isfinite(o.x) || !std::isfinite(o.y) || !std::isfinite(o.z))
        abort();
    if (bare->tank.attachTarget && bare->tank.attachTarget != &bare->tank)
        abort();
    bare->tank.attachTarget = nullptr;
    if (reader.GetPos() > static_cast<int>(size))
        abort();
    return 0;
}
