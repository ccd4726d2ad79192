// Reads the input as a tank's creation record twice: into a new definition and into a living tank. A
// record is taken whole or not at all: a refused one leaves the tank as it was, a taken one leaves a valid
// team id (or none), a name of at most 63 units and finite values; no read passes the end of the input.
#include "TankFuzzSupport.h"

#include "Game/GameMap/Script/defs/TankDef.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/utils/DataBuffer.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    static fuzz::BareTank* bare = new fuzz::BareTank();
    DataBuffer reader(static_cast<const void*>(data), static_cast<int>(size));
    if (TankDef* def = TankObject::ReadTankDefinition(reader))
    {
        const uint8_t team = static_cast<uint8_t>(def->team);
        if ((team > TEAM_NEUTRAL && team != TEAM_NONE) || def->actorId != 255 || !std::isfinite(def->startLife))
            abort();
        if (def->GetName() && std::strlen(def->GetName()) > TANK_NAME_UNITS)
            abort();
        delete def;
    }
    if (reader.GetPos() > static_cast<int>(size))
        abort();
    bare->tank.SetLife(1.0f);
    DataBuffer again(static_cast<const void*>(data), static_cast<int>(size));
    if (!bare->tank.ReadCreationRecord(again) && bare->tank.GetLife() != 1.0f)
        abort();
    bare->Check();
    return 0;
}
