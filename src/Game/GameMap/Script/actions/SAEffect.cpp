/*
 * Spawns one particle effect for the script. Execute checks the file name, gets the particle
 * configuration, picks a frame, turns the position into a world position and hands the new system
 * to AddEffect. The early returns all come before the system is created, so none of them has
 * anything to free.
 */
#include "Game/GameMap/Script/actions/SAEffect.h"

#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PSystem.h"

void SAEffect::Reset()
{
    delete[] file;
    // Reset also runs from the destructor; the null keeps a second run from freeing the name
    // twice.
    file = nullptr;
    aroundPlayer = false;
    object.Clear();
    position = Vector3(0.0f, 0.0f, 0.0f);
    scale = 1.0f;
    onGround = false;
}

void SAEffect::DeclareProperties()
{
    AddProperty(SVT_STRING, &file, "file");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &aroundPlayer, "aroundPlayer"))
        v->SetHelp(
            "Trigger around the active actor. Overwrites all other parameters and uses the position as an offset.");
    AddProperty(SVT_DEFLINKLIST, &object.links, "object");
    if (ScriptValue* v = AddProperty(SVT_VECTOR3, &position, "position"))
        v->SetHelp("Location of the spawned effect. If unset uses the trigger position.");
    AddProperty(SVT_FLOAT, &scale, "scale");
    AddProperty(SVT_BOOL, &onGround, "onGround");
}

ActionResult SAEffect::Execute(TriggerDef* trigger)
{
    if (!IsScriptFileNameSafe(file, GetKeyword()))
        return ActionResult::CONTINUE;
    PConfig* config = PCfgMgr::GetConfig(file);
    if (!config)
        return ActionResult::CONTINUE;
    const Vector3 local = FiniteScriptVector(position, Vector3::Zero, GetKeyword(), "position");
    // Identity remains when there is no player, no trigger or no object definition in the first
    // entry; the position then counts as a world position.
    Matrix frame = Matrix::Identity;
    if (aroundPlayer)
    {
        GameMode* mode = GetCurrentGameMode();
        GameObject* player = mode ? mode->GetPlayerObject() : nullptr;
        if (player)
            frame = player->GetTransform();
    }
    else if (object.Count() == 0)
    {
        if (trigger)
            frame = trigger->GetMatrix();
    }
    else if (ObjectDef* def = object.GetObjectDef(0))
    {
        GameObject* spawned = def->GetObject();
        frame = spawned ? spawned->GetTransform() : def->GetMatrix();
    }
    // In an unrotated frame at (100, 0, 50), a position of (0, 2, 0) becomes (100, 2, 50).
    Vector3 place = frame.TransformPoint(local);
    PSystem* system = new PSystem(config, Vector3(0.0f, 1.0f, 0.0f));
    if (onGround)
    {
        Scene* scene = GetScene();
        GeoTerrain* terrain = scene ? scene->world.terrain : nullptr;
        const float height = terrain ? terrain->GetHeight(place.x, place.z) : 0.0f;
        // Replaces the height from the position altogether: ground at 12.5 gives 12.5, ground at
        // -3 gives 0.
        place.y = height >= 0.0f ? height : 0.0f;
    }
    system->SetPosition(place.x, place.y, place.z);
    AddEffect(system);
    return ActionResult::CONTINUE;
}
