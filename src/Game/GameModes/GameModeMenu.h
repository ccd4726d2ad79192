#pragma once
// GameModeMenu: the mode behind every menu (match kind -2). It loads the map "hangar", shows the player's
// selected build as a display-only tank on the first tank spot, owns the MenuCamera with its garage,
// accessory and assembly views, keeps the shown tank in step with the inventory, lets the player test-drive
// a build against target tanks standing at the map's assembly target spots, and plays the hangar's
// ambience: flyovers, drifting soot and the workshop sound.
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameModes/MenuCamera.h"
#include "SDK/DataStructures/Array.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/math/Vector3.h"

#include <cstddef>
#include <cstdint>

class GameHUD;
class GameObjectModel;
class MenuFrame;
class ObjectDef;
class SimpleTankDef;
class SimpleTankObject;
class StackCfg;
class TankCamera;
class TankDef;
class TankHUD;
class TankObject;

constexpr int GAME_MODE_KIND_MENU = -2;

class GameModeMenu : public GameModeKelvo, public InvListener
{
public:
    static constexpr int kTankSpots = 6;
    static constexpr int kModeMask = 16385;
    static constexpr float kTargetRespawnDelay = 5.0f; // seconds
    static constexpr float kFlyoverInterval = 45.0f;   // seconds between flyovers
    static constexpr int kNoStack = -1;                // no unique id

    // Registers with the profile's inventory listeners.
    GameModeMenu();
    // Leaves the profile's listeners; the test drive's camera, HUD and definitions go.
    ~GameModeMenu() override;

    int GetKind() const { return GAME_MODE_KIND_MENU; }
    GameModeMenu* AsMenu() { return this; }

    // --- the mode's hooks -----------------------------------------------------------------------------------
    // The engine's reset; flyovers whose planes drop nothing; the selected build's id selected and pending.
    void Reset() override;
    MapFactory* CreateMapFactory() override;
    // The hangar's camera is a MenuCamera.
    void CreateCamera() override;
    // No HUD outside the test drive.
    void CreateHud() override;
    // The engine's objects; the tank spots and target spots; the spawn base's looks; the garage view; the
    // shown tank.
    void CreateMapObjects() override;
    // Prepares the test drive (its camera, HUD and disabled targets), then forgets the menu target.
    void SetupMatch() override;
    void Update() override;
    // Flyovers: past the player's tank during the test drive, else past the garage view's look point, so the
    // menus have them too.
    void UpdateAirStrikes(int count, float interval) override;
    // Every object's state and step; a destroyed object comes back where it stands after 5 s; removed ones go.
    void UpdateObjects() override;
    // The workshop sound in the accessory and assembly views, fading out over 3 s after them.
    void UpdateAmbientSound() override;
    // Action 30 released during the test drive ends it through the menu screen.
    bool OnControl(GameAction& action) override;
    // Frees the test drive's camera and HUD whichever camera is current, each once; then the base's unload.
    void Unload() override;
    // During the test drive: the menu screen's return request and the drive's end (unless it cannot drive).
    void Pause() override;
    void Resume() override {}
    // The full impact handling during the test drive, only the effect otherwise.
    void OnProjectileImpact(ImpactRecord& impact) override;
    int GetModeMask() override { return kModeMask; }
    void RepositionObject(GameObject* object, const Vector3* position) override;
    bool IsRestricted() override { return !m_testDrive; }
    bool AllowsGameInputOffGameScreen() override { return true; }
    MenuFrame* GetPauseMenuFrame() override { return nullptr; }
    // The mode base's layers, then the hangar's objects (the spawn base, the shown tank, the test drive's
    // tanks) in view, each for the layer.
    void RenderObjects(int layer) override;
    // The hangar measures its objects' levels in layer 1 and draws them all there.
    void RenderOpaqueObjectsFirst() override {}

    // True while the menu screen is current and shows the main menu or the login selection.
    static bool IsAtMainMenu();
    // The inventory changed (the game server's objects or items arrived).
    void OnObjects() override { OnInventoryChanged(); }
    void OnInventory() override { OnInventoryChanged(); }
    void OnInventoryChanged();

    // --- views ---------------------------------------------------------------------------------------------
    void SetGarageCamera();
    bool SetAccessoryCamera(bool animate);
    void SetAssemblyCamera();
    MenuCamera* GetMenuCamera() const { return m_menuCamera; }

    // --- the shown tank -------------------------------------------------------------------------------------
    // -1 selects the build after the selected one. Ignored during a cinematic.
    void SelectStack(int32_t uniqueId);
    void RefreshShownTank(bool force);
    void SyncShownTank();
    // A preview of an edited build that keeps the selected id.
    void UpdateShownStack(const StackCfg* stack);
    void RemoveShownTank();
    bool SetMenuTarget(GameObject* object);
    void RequestStack(int32_t uniqueId) { m_pendingStackId = uniqueId; }

    SimpleTankObject* GetShownTank() const { return m_shownTank; }
    SimpleTankDef* GetShownDef() const { return m_shownDef; }
    int32_t GetSelectedStackId() const { return m_selectedStackId; }
    int32_t GetPendingStackId() const { return m_pendingStackId; }
    const Vector3& GetSpotPosition(int spot) const { return m_spotPositions[spot]; }
    const Vector3& GetSpotRotation(int spot) const { return m_spotRotations[spot]; }
    const Array<ObjectDef*>& GetTargetDefs() const { return m_targetDefs; }
    GameObject* GetMenuTarget() const { return m_menuTarget; }
    float GetAmbienceTimer() const { return m_ambienceTimer; }
    // The spot a definition name stands for ("menu_tank_spot_0" .. "_5", exactly), or -1.
    static int TankSpotIndex(const char* name);
    // Target spots and the spawn base's model are known by a part of their names.
    static bool IsTargetSpotName(const char* name);
    static bool IsSpawnBaseModel(const char* fileName);
    // The spawn base's looks: its normal maps on the top tier, its alpha pass drawn with the spawn base's
    // blend and depth presets, and its visible emissive parts moved into that pass.
    static void PrepareSpawnBase(GameObjectModel* model, bool topTier);
    // The flyover count of one step: 3 or 4.
    static int DrawFlyoverCount(float unit) { return 3 + int(unit * 2.0f); }
    // The garage distance's change for a projected screen size over dt: shrinks below 1, grows above 1.2.
    static float AdaptDistance(float extra, float screenSize, float dt);

    // --- the test drive -------------------------------------------------------------------------------------
    void SetTestDrive(bool on);
    bool CanTestDrive();
    bool IsTestDriveOn() const { return m_testDrive; }
    void PrepareTestDrive();
    void CreateTestTank();
    void RemoveTestTank();
    void CreateTargets();
    void RebuildTargets();
    void RespawnTargets();
    void DisableTargets();
    void RebuildTestDriveHud();
    // The target level for a build's average card level: whole, in [1, 100].
    static int TargetLevel(float averageLevel);
    // The class name of the target at that index: Scout, Light, Medium, Heavy, then again.
    static const char* TargetClassName(int index);
    // How many targets a rebuild makes before the count of target definitions: 3 on a tier of 1 or more,
    // else 5 below 6 test stacks, the count below 10, else 10.
    static int RebuildTargetLimit(int testStacks, int tier);
    // A target standing in for a test stack is named by its body card and tank class ("<body>_<class>");
    // false, leaving the name, when the stack has no body card or no class.
    static bool TestStackTargetName(StackCfg* stack, char* name, size_t size);
    const Array<TankObject*>& GetTargetTanks() const { return m_targetTanks; }
    TankObject* GetTestTank() const { return m_testTank; }
    TankCamera* GetTestCamera() const { return m_testCamera; }
    TankHUD* GetTestHud() const { return m_testHud; }
    bool testGarage = false; // set by the test garage frame: a test stack is to be driven

private:
    // The build the test drive would drive (none without one).
    StackCfg* TestDriveStack();
    // Puts a camera or HUD in place without deleting the one it replaces.
    void SwapCamera(GameCamera* camera);
    void SwapHud(GameHUD* hud);
    TankHUD* NewTestDriveHud();
    void MakeTargets(int limit, bool rebuild);
    void DeleteTargets();
    // Registers a definition with the map; false when there is no map, and the caller keeps it.
    bool RegisterDef(ObjectDef* def);
    void UnregisterDef(ObjectDef* def);
    void RespawnAtDef(GameObject* object, float delay);
    void CopyMapEnvironment();
    void SpawnAmbientPuff();
    void ReleaseTestDriveViews();

    int32_t m_selectedStackId = kNoStack;
    int32_t m_pendingStackId = kNoStack;
    MenuCamera* m_menuCamera = nullptr; // the mode's camera, or held aside during the test drive
    Vector3 m_spotPositions[kTankSpots];
    Vector3 m_spotRotations[kTankSpots];
    float m_ambienceTimer = 0.0f; // seconds since the last soot puff
    SimpleTankObject* m_shownTank = nullptr;
    SimpleTankDef* m_shownDef = nullptr;
    bool m_shownDefOwned = false; // no map registry holds it
    GameObject* m_menuTarget = nullptr;
    bool m_menuTargetSet = false;
    bool m_testDrive = false;
    TankDef* m_testDef = nullptr;
    bool m_testDefOwned = false;
    TankObject* m_testTank = nullptr;
    TankCamera* m_testCamera = nullptr;
    TankHUD* m_testHud = nullptr;
    Array<TankObject*> m_targetTanks;
    Array<TankDef*> m_targetTankDefs; // the definitions made for the target tanks
    Array<ObjectDef*> m_targetDefs;   // the map's target spots
    bool m_workshopSound = false;     // the workshop sound was started by a view
    float m_workshopFade = 3.0f;      // seconds
};
