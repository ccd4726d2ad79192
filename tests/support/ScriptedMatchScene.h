#pragma once
// The generated sample match played headless on a driven clock (1/24 s steps): a game mode of the game's
// kind that runs the engine's map script, keeps the damage rules 6 and 7 as values and, as the game's modes
// do, credits the shooter of a projectile hit and records a kill with SetStateFromHit (1, scored). The
// player's object carries the sample machine gun (record 5); each step aims it at the first target still
// alive, firing while its budget lasts and released until the budget is whole again. Used by the scripted match test and its benchmark. Needs the build folder's generated data.
#include "Game/GameModes/GameModeKelvo.h"
#include "SDK/GameGeneric/GameLayer.h"

#include <memory>
#include <string>

class Machinegun;
class GameObject;
class Scene;

class ScriptedMatchMode : public GameModeKelvo
{
public:
    void CreateScoring() override;
    void UpdateMapScript() override { GameMode::UpdateMapScript(); }
    // The engine's object states: destroyed targets stay in the match for the checks that follow.
    void UpdateObjects() override { GameMode::UpdateObjects(); }
    void UpdateObjectState(GameObject* object) override { GameMode::UpdateObjectState(object); }
    void OnProjectileImpact(ImpactRecord& impact) override;
    void OnMatchEnd() override;

    int matchEnds = 0;
};

class ScriptedMatchScene
{
public:
    // Loads the sample match into a new current mode; Ready() tells whether it worked (why in `failure`).
    ScriptedMatchScene();
    ~ScriptedMatchScene();
    ScriptedMatchScene(const ScriptedMatchScene&) = delete;
    ScriptedMatchScene& operator=(const ScriptedMatchScene&) = delete;

    bool Ready() const { return failure.empty(); }
    // One fixed step: aim and fire at the first living target, step physics and the mode.
    void Step();
    GameObject* Target(int index) const; // "target_a", "target_b"

    ScriptedMatchMode* mode = nullptr; // owned through the current-mode slot
    GameObject* player = nullptr;
    Machinegun* gun = nullptr;
    std::string failure;
    int steps = 0;

private:
    std::unique_ptr<GameLayer> m_layer;
    std::unique_ptr<Scene> m_scene; // made when no scene exists: the match's terrain lives in it
};
