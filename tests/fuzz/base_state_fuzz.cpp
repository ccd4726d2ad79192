// Reads the input as a capture base's update (owner byte, influence) and, from its start again, as its full
// state (influence), into a base and into a hill of maximum 30: whatever arrives, the owner stays 0, 1 or
// nobody (126) and the influence finite and within the base's range.
#include "FuzzSupport.h"

#include "Game/GameMap/Script/defs/GameBaseDef.h"
#include "Game/GameObjects/CaptureBaseObjects.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/utils/DataBuffer.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
struct BaseScene
{
    BaseScene()
    {
        mode = new GameMode();
        SetCurrentGameMode(mode);
        mode->SetNetworkClient(true);
        hillDef.spawnMask = GameBaseObject::kHillMaskBit;
        base = new GameBaseObject(&baseDef);
        hill = new GameBaseObject(&hillDef);
    }
    GameMode* mode;
    GameBaseDef baseDef, hillDef;
    GameBaseObject* base = nullptr;
    GameBaseObject* hill = nullptr;
};

void Check(GameBaseObject& object)
{
    const int owner = object.GetBaseTeam();
    const float value = object.GetInfluence();
    const float max = object.GetMaxInfluence();
    if (owner < 0 || owner > BASE_NEUTRAL_TEAM || !std::isfinite(value) || value > max ||
        value < (object.IsHill() ? -max : 0.0f))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    static BaseScene* scene = new BaseScene();
    for (GameBaseObject* object : {scene->base, scene->hill})
    {
        object->SetBaseTeam(BASE_NEUTRAL_TEAM);
        object->SetInfluence(0.0f);
        DataBuffer update(data, int(size));
        object->ReadUpdate(update, 0);
        Check(*object);
        DataBuffer full(data, int(size));
        object->ReadFullState(full);
        Check(*object);
    }
    return 0;
}
