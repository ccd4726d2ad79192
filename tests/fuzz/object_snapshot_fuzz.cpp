// Reads the input as a game object's snapshot into an object set up with an actor (AI and controller), a
// light and a weapon with an aiming AI, then resolves the links and relinks; the rest of the input is read as
// hit records. A snapshot that reads back is written again and must read back the same way.
#include "FuzzSupport.h"

#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/HitInfo.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Graphics/EnvironmentFlags.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"

#include <cstdint>
#include <cstdlib>

namespace
{
struct FuzzScene
{
    FuzzScene()
    {
        mode = new GameMode();
        SetCurrentGameMode(mode);
        mode->CreateTeams();
        object.SetId(1);
        mode->AddObject(&object);
        other.SetId(2);
        mode->AddObject(&other);
    }
    GameMode* mode;
    GameObject object;
    GameObject other;
};

// The object as every input finds it: actor with both brains, light on, one weapon, enabled.
void SetUpObject(FuzzScene& scene, GameActor& actor)
{
    GameObject& o = scene.object;
    actor.SetObject(&o);
    actor.SetAIAndController(new GameAI(1), new AIController());
    EnvironmentNoLightFlag = false;
    o.SetLightEnabled(true);
    o.ClearWeapons();
    o.AddWeaponEntry(new Weapon());
    scene.mode->EnableObject(&o);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    static FuzzScene* scene = new FuzzScene();
    ObjectLinker::Reset();
    ObjectLinker::SetObjectAt(1, &scene->object);
    ObjectLinker::SetObjectAt(2, &scene->other);
    GameActor actor;
    SetUpObject(*scene, actor);

    DataBuffer reader(static_cast<const void*>(data), static_cast<int>(size));
    if (scene->object.ReadSnapshot(reader))
    {
        ObjectLinker::ResolveLinks();
        scene->object.RelinkAfterRead();
        DataBufferExpandable out(16);
        if (!scene->object.WriteSnapshot(out))
            abort();
        DataBuffer again(static_cast<const void*>(out.GetData()), out.GetPos());
        if (!scene->object.ReadSnapshot(again) || again.Remaining() != 0)
            abort();
    }
    for (int i = 0; i < 16 && reader.Remaining() >= 4; ++i)
    {
        HitInfo hit;
        hit.Read(reader);
        if (hit.attacker && hit.attacker != &scene->object && hit.attacker != &scene->other)
            abort();
    }
    scene->object.SetActor(nullptr);
    ObjectLinker::Reset();
    return 0;
}
