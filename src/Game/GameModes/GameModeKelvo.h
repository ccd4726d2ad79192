#pragma once
// The game layer's mode base: every match mode and the hangar derive from it. It makes the game's input
// dispatcher, restricts the actions while its HUD is in a restricted state and handles the mode actions
// (HUD panels, the pause request).
#include "SDK/GameMode/GameMode.h"
#include "SDK/GroundAssets/MapFactory.h"

class CollisionObject;

// Further element-mask bits with lists of their own.
constexpr uint32_t HUD_ELEMENT_LIST_B = 0x8000;
constexpr uint32_t HUD_ELEMENT_LIST_C = 0x200;

// The game's map factory: computer-controlled actors get their object's own AI.
class KelvoMapFactory : public MapFactory
{
public:
    void SetupActor(GameActor* actor, float value) override;
};

class GameModeKelvo : public GameMode
{
public:
    MapFactory* CreateMapFactory() override;
    int GetModeMask() override { return 1; }
    // The match's sighting of objects by teams.
    void CreateSighting() override;
    GameModeKelvo* AsKelvo() { return this; }
    // The weapon of the record with that id (the id 0 record without one), by the record's "weaponHash";
    // none without a record or for a kind not built yet.
    Weapon* CreateWeapon(int weaponId) override;
    // The engine's actors, then every request queue gets its grants.
    void UpdateActors() override;

    ControlsDispatcher* CreateInputDispatcher() override;
    // A new tank HUD, built, taking over the old HUD's owner.
    void CreateHud() override;
    // 41 released: toggles the HUD's chat keyboard (handled); 42: the pause request from press to
    // release; 64: the score panel from press to release; then the engine's mode actions.
    bool OnControl(GameAction& action) override;
    // With a HUD, the first of its element-mask bits 0x20, 0x8000, 0x200 that is set chooses the list of
    // allowed actions; otherwise all pass.
    bool IsControlAllowed(int action) override;
    // A HUD in its restricted state.
    bool IsRestricted() override;

    // Load hooks: the navigation named by the map document's navigation field, and the respawn map of the
    // map's file name.
    void CreateNavigation() override;
    void CreateRespawnMap() override;
    // Trains hurt what touches them as in every mode.
    void OnTrainContact(GameObject* object, PhysicsCollisionInfo& contact) override
    {
        GameMode::OnTrainContact(object, contact);
    }
    // The navigation read whole from "data/maps/edt/<file>". An empty name makes none; a file that does not
    // open leaves an empty (unloaded) navigation.
    void LoadNavigation(const char* navigationFile);
    // A respawn map over the navigation, loaded from the map's ".rsm"; kinds -2 and 15 keep none.
    void LoadRespawnMap(const char* mapName, int kind);

    // Shots into destructible props: a prop of destroy kind 7 is replaced by its holed stand-in and takes the
    // hole (debris on a cut, then dust), a holed stand-in takes further holes, a prop of kind 8 breaks apart.
    void OnProjectileHit(ImpactRecord& impact) override;
    // The hole strength of a weapon's hit: 3 for the machine gun, 4 for a shell that passes through,
    // else 8 (world units).
    static float PropHitStrength(Weapon* weapon, bool passesThrough);
    // The prop handling of one hit, for any caller that has the struck object; true when it was a prop.
    static bool HitDestructibleProp(CollisionObject* struck, float strength, const Vector3& point,
                                    const Vector3& normal, const Vector3& direction, EnvObjects* environment);

    bool pauseRequested = false;
};
