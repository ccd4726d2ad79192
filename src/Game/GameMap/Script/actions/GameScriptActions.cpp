/*
 * Fills the engine's action registry with one heap-allocated prototype per script action, in one
 * fixed sequence. The old table is dropped first, then each class is handed over by a call whose
 * position in the function decides its place in the table. The classes come from the included
 * headers, grouped there by subject, while the order here follows the table and mixes the subjects
 * freely.
 */
#include "Game/GameMap/Script/actions/GameScriptActions.h"

#include "Game/GameMap/Script/actions/CameraActions.h"
#include "Game/GameMap/Script/actions/ConditionActions.h"
#include "Game/GameMap/Script/actions/FlowActions.h"
#include "Game/GameMap/Script/actions/LightEffectActions.h"
#include "Game/GameMap/Script/actions/MissionActions.h"
#include "Game/GameMap/Script/actions/ObjectActions.h"
#include "Game/GameMap/Script/actions/TrainActions.h"

void RegisterGameScriptActions()
{
    // Emptying the registry first makes a second call rebuild the table instead of appending a
    // second copy of it.
    ScriptAction::ResetPrototypes();
    // The registration order is the game's action table; the classes not built yet join in their places.
    ScriptAction::RegisterPrototype(new SAElse());
    // The registry receives the bare pointer and nothing in this function deletes it.
    ScriptAction::RegisterPrototype(new SAEndif());
    ScriptAction::RegisterPrototype(new SAExit());
    ScriptAction::RegisterPrototype(new SARepeat());
    ScriptAction::RegisterPrototype(new SAIf_Alive());
    ScriptAction::RegisterPrototype(new SAIf_Dead());
    ScriptAction::RegisterPrototype(new SAIf_Difficulty());
    ScriptAction::RegisterPrototype(new SAIf_Inside());
    ScriptAction::RegisterPrototype(new SAIf_Outside());
    ScriptAction::RegisterPrototype(new SAIf_TeamCount());
    ScriptAction::RegisterPrototype(new SADelay());
    ScriptAction::RegisterPrototype(new SAEnable());
    ScriptAction::RegisterPrototype(new SAEndMission());
    ScriptAction::RegisterPrototype(new SAMessage());
    ScriptAction::RegisterPrototype(new SASetLife());
    ScriptAction::RegisterPrototype(new SACineCamStart());
    ScriptAction::RegisterPrototype(new SACineCamEnd());
    ScriptAction::RegisterPrototype(new SACineCamPosition());
    ScriptAction::RegisterPrototype(new SACineCamOrient());
    ScriptAction::RegisterPrototype(new SACineCamSpeed());
    ScriptAction::RegisterPrototype(new SACamShake());
    ScriptAction::RegisterPrototype(new SADestroy());
    ScriptAction::RegisterPrototype(new SACheckpoint());
    ScriptAction::RegisterPrototype(new SAEffectStart());
    // A second prototype of the same class: lookups always find the first.
    ScriptAction::RegisterPrototype(new SAIf_Outside());
    // The repeated entry above takes a place of its own, so dropping it would move this and the
    // later actions up by one: SAIncapRespawn is the 26th registration here and would become the
    // 25th.
    ScriptAction::RegisterPrototype(new SAIncapRespawn());
    ScriptAction::RegisterPrototype(new SATrainPosition());
    ScriptAction::RegisterPrototype(new SADerailTrain());
    ScriptAction::RegisterPrototype(new SALightRange());
    ScriptAction::RegisterPrototype(new SALightText());
}
