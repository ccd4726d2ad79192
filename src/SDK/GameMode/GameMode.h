#pragma once
// The engine's owner of one match. One mode at a time is current; the frame step reads its debugger's
// time scale and the activation handler pauses it. The mode owns its controls: a ControlsManager fed by
// its input dispatcher (made by CreateInputDispatcher) and its HUD, delivering to the camera, the mode
// itself, the mode debugger and the player's actor, in that order.
#include "SDK/DataStructures/Array.h"
#include "SDK/Input/ControlsListener.h"
#include "SDK/Reflection/MessageSystem/Implementation/MessageSystemManager.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameMode/GameSetupSettings.h"
#include "SDK/GameMode/TunnelEntrances.h"
#include "SDK/math/Vector3.h"
#include "SDK/utils/CameraDistanceCache.h"

#include <cstdint>

class ControlsDispatcher;
class DataBuffer;
class EnvObject;
class GeoTerrain;
class PhysicsBody;
class PhysicsShape;
class PhysicsWorld;
class ControlsManager;
class GameActor;
class GameCamera;
class GameHUD;
class GameModeDebugger;
class GameNavigation;
class RespawnZones;
class IGameListener;
class PhysicsCollisionInfo;
class GameTeamList;
class GameMode;
class GameObjectSighting;
class GameObject;
class GameObjective;
class MapEditor;
class ObjectDef;
class ObjectRecorderSet;
class TriggerDef;
class Weapon;
class Projectile;
class GameTeam;
class GameTeamData;
class EnvObjects;
class Frustum;
struct DamageRecord;
struct ImpactRecord;
class ProceduralForest;
class Grass;
class NatureEffect;
class Scene;
class FxMap;
class MapDocument;
class MapFactory;
class DataBuffer;
class ObjectDef;
class TunnelStaticObject;
struct Quaternion;

// A seed set here (not 0) is every new match's seed; 0 draws one from the clock.
extern uint32_t g_PresetMatchSeed;
// Appended once to the next map file's name ("_snipe" loads "<map>_snipe.edt"), then emptied.
extern char MissionMapSuffix[64];
// Sets the suffix (cut to fit; null empties it).
void SetMissionMapSuffix(const char* suffix);
// The map file a new match opens (the entry's file name and the suffix) and the string table of a map.
const char* MapStringTableName(const char* mapFileName);

// The distance cache's view of the current mode: its object list, the player's object and the camera.
class GameModeDistanceWorld : public CameraDistanceWorld
{
public:
    explicit GameModeDistanceWorld(const GameMode* mode) : m_mode(mode) {}
    int GetObjectId(const GameObject* object) const override;
    Vector3 GetObjectPosition(const GameObject* object) const override;
    uint8_t GetObjectTeam(const GameObject* object) const override;
    float GetObjectRadius(const GameObject* object) const override;
    int GetObjectCount() const override;
    GameObject* GetObjectAt(int index) const override;
    GameObject* GetPlayerObject() const override;
    Vector3 GetCameraPosition() const override;

private:
    const GameMode* m_mode;
};

enum MatchState : uint8_t
{
    MATCH_STATE_WAITING = 0,
    MATCH_STATE_COUNTDOWN = 1,
    MATCH_STATE_RUNNING = 2,
    MATCH_STATE_OVER = 3,
};

// The action that toggles the pause on its release.
constexpr int ACTION_PAUSE_TOGGLE = 30;

class GameMode : public ControlsListener
{
public:
    // Draws the match seed (see g_PresetMatchSeed).
    GameMode();
    // Unloads what is still loaded.
    ~GameMode() override;
    GameMode(const GameMode&) = delete;
    GameMode& operator=(const GameMode&) = delete;

    // --- match state, pause and settings --------------------------------------------------------------------
    // The match kind of the game layer's modes (0 a plain match, -2 the hangar, 2 the campaign, 15 the
    // tutorial, ...): the game screen sets it from the setup it starts, a subclass in its constructor.
    int GetMatchKind() const { return m_matchKind; }
    void SetMatchKind(int kind) { m_matchKind = kind; }
    // Nothing once the match is over or while a loading overlay or overlay screen is up; otherwise the HUD's
    // touches are dropped, an offline match sets the game screen's paused flag (a networked one runs on),
    // the pause screen is shown and the player's object drops its control input.
    virtual void Pause();
    // Closes a loading overlay, clears the paused flag and the scoring listener.
    virtual void Resume();
    // The game screen's paused flag, or the match is over.
    bool IsPaused() const;
    // Stores a new state (nothing for the same one) and acts on it: the countdown starts, scoring follows
    // the running state, and the end stops sounds, the HUD and new connections. The listener hears of it.
    virtual void SetMatchState(uint8_t state);
    // Waiting starts the match, a finished countdown runs it, the first step of an ended match handles
    // its end once (OnMatchOver, then OnMatchEnd).
    virtual void UpdateMatchState();
    // Ends the match without its end handling.
    virtual void ForceQuit();
    // Some network player is in a match that is not over.
    bool HasNetworkPlayersInPlay() const;
    bool IsNetworkMatch() const;
    // Closes a loading overlay and shows the pause screen; the game's modes add music and results.
    virtual void OnMatchEnd();
    virtual void OnMatchStopped() {}
    virtual void OnMatchOver(bool /*flag*/) {}
    bool IsMatchOverHandled() const { return m_matchOverHandled; }
    float GetCountdownTimer() const { return m_countdownTimer; }
    void SetCountdownLength(float seconds) { m_countdownLength = seconds; }
    // "time_limit" less "current_time", whole seconds, never negative.
    int GetRemainingTime() const;
    float GetSunZenith() const { return m_sunZenith; }
    void SetSunZenith(float value) { m_sunZenith = value; }
    // The weather changes to the kind over the duration (0: at once), from the scene weather's density.
    void SetWeatherBlend(float duration, int kind);
    // The weather set at once (the console): the kind and strength become the blend's target and start, and
    // the blend restarts, so the next step writes them to the scene's weather and a running blend stops.
    void SetWeatherState(int kind, float strength);
    // A map's or a match's weather at once: the kind, the amount (0 when the kind is 0) as current and target
    // amount, the blend's timer at 0. With a scene weather the blend starts from that weather's amount, which
    // takes the new amount and kind now.
    void ApplyWeather(int kind, float amount);
    float GetWeatherStart() const { return m_weatherStart; }
    int GetWeatherKind() const { return m_weatherKind; }
    float GetWeatherTarget() const { return m_weatherTarget; }
    void UpdateWeatherBlend();
    // Tunnel mouths: inside these volumes shots go through the terrain. The current mode answers the
    // shots' entrance question. A refused mesh (see TunnelEntrances) adds nothing and answers false.
    bool AddTunnelEntranceMesh(const Mesh* mesh, const Matrix& transform);
    bool IsInsideTunnelEntrance(const Vector3& point) const { return m_tunnelEntrances.IsInside(point); }
    void ClearTunnelEntrances() { m_tunnelEntrances.Clear(); }
    const TunnelEntrances& GetTunnelEntrances() const { return m_tunnelEntrances; }
    // Every tunnel piece's "nav1" and "nav2" meshes, placed by its definition's angles and position, become
    // entrances. Called once the physics world exists.
    void BuildTunnelEntrances();
    // The added objects whose definition is a tunnel piece (not owned; an object leaves with RemoveObject).
    const Array<TunnelStaticObject*>& GetTunnelStatics() const { return m_tunnelStatics; }
    // Draws the insides of the visible tunnels, then marks their mouths with stencil value 1 (colour writes
    // off, depth test less-or-equal without writes). False when no tunnel was visible: nothing was touched
    // but the interior states. True leaves colour writes off for the caller to restore.
    virtual bool RenderTunnelStencil();
    // 300 s before the next; an object that is not enabled and alive goes nowhere; a network client asks
    // the host.
    virtual void RequestReposition(GameObject* object);
    virtual void RepositionObject(GameObject* /*object*/, const Vector3* /*position*/) {}
    bool CanReposition() const { return m_repositionCooldown <= 0.0f; }
    float GetRepositionCooldown() const { return m_repositionCooldown; }
    void ResetViewLimits();
    // 1 lost, 2 won, 3 tie: the music stream loops the file; other kinds leave the music alone.
    void PlayMatchMusic(int kind);
    virtual void SetCheckpoint(uint8_t /*checkpoint*/) {}
    // The trigger the skip button runs during a cinematic (none: no skip) and the seconds the cinematic must
    // have run before the button shows; modes without cinematics ignore it.
    virtual void SetCinematicSkip(TriggerDef* /*trigger*/, float /*minimumSeconds*/) {}
    bool HasCheckpoint() { return int8_t(GetCheckpoint()) > 0; }
    // Two bytes, 4 and 0.
    bool WriteStateHeader(DataBuffer& buffer);
    bool ReadStateHeader(DataBuffer& buffer);
    // The match's result (kind 0, two values -1), made once and reset after.
    void CreateResultInfo();
    void SetResult(int kind, int valueA, int valueB);
    bool IsResultUndecided() const { return !m_result || m_result->kind == 4; }
    struct ResultInfo
    {
        int32_t kind = 0; // 1 lost, 2 won, 3 tie, 4 undecided
        int32_t valueA = -1;
        int32_t valueB = -1;
    };
    const ResultInfo* GetResultInfo() const { return m_result; }
    float viewLimitA = 60.0f;
    float viewLimitB = 60.0f;
    bool viewLimited = false;

    // --- loading and unloading ---------------------------------------------------------------------------
    // Before loading: the components forgotten (not deleted), a new map factory, the match state 2, the
    // field of view, countdown and cooldown at their starting values, a new debugger.
    virtual void Reset();
    // The next of the ten loading steps; returns the progress, 0.1 .. 0.9, then 1.0 after the tenth.
    virtual float LoadStep();
    int GetLoadStepCounter() const { return m_loadStep; }
    // The tenth (last) loading step ran.
    bool IsLoaded() const { return m_loadStep >= 10; }
    // The screen that loads the match marks it once the mode's own steps are over (before its last wait).
    void MarkLoadingFinished() { m_loadingFinished = true; }
    bool IsLoadingFinished() const { return m_loadingFinished; }
    // Takes the match apart; safe on a half-loaded match and when called again.
    virtual void Unload();
    virtual MapFactory* CreateMapFactory();
    MapFactory* GetMapFactory() const { return m_mapFactory; }
    // The world with the terrain body (the scene's terrain) and the water body.
    virtual void CreatePhysicsWorld();
    // The scene's nature effects when the map names a nature texture that loads and the scene has none.
    void CreateNatureEffect(Scene* scene);
    void DeleteNatureEffect();
    // Takes the map's forest out of the scene and deletes it (its body leaves the physics world).
    void DeleteForest();
    // Takes the map's grass out of the scene and deletes it (its worker stops first).
    void DeleteGrass();
    virtual void CreateScoring() {}
    // With teams: the scoring manager's rules reset and one team score for each of the 127 teams.
    void InitTeamScores();
    // Creates the object of every registry definition that spawns at the start in this mode and checkpoint
    // (actor slots only with createAllDefinitions); a human player's actor becomes the player's.
    virtual void CreateMapObjects();
    virtual void CreateRespawnMap() {}
    virtual void CreateNavigation() {}
    virtual void CreateHud() {}
    virtual void CreateCamera();
    // Puts a free-flying camera at the player's start (the player's object, else the first player slot of the map)
    // above the ground there, looking along the start's direction. Without either it stays where it is.
    void PlaceCameraAtStart();
    virtual void SetupMatch() {}
    // The setup settings' weather (at once) and sun zenith ("sunZenith" -1 keeps the sky's).
    virtual void ApplyMapSettings();
    virtual void OnLoadStep2() {}
    virtual void OnLoadStep5() {}
    virtual void OnLoadStep6() {}
    virtual void OnLoadStep7() {}
    virtual void OnLoadStep8() {}
    // The tutorial's hook on what the player does: every shot of a gun calls it with the gun's owner and the
    // shot's sound index (ProjectileGun::FireProjectile). Nothing outside the tutorial mode.
    virtual void OnTutorialEvent(GameObject* /*object*/, int /*value*/) {}
    // After the tenth loading step, once the match is in place.
    virtual void OnLoadFinished() {}
    // The world extent from the scene's terrain (or 0 .. 1000), x and z of the maximum doubled, its y at
    // least 1250.
    void ComputeWorldBounds();
    // The scene's terrain top view from the map's minimap picture (under the data folder) and the terrain's
    // side as its world size; none without a picture or for a name that would leave the data folder.
    void LoadTerrainTopView();
    const Vector3& GetWorldMin() const { return m_worldMin; }
    const Vector3& GetWorldMax() const { return m_worldMax; }
    MapDocument* GetMapDocument() const { return m_mapDocument; }
    // The path of the map file the first step opened.
    const char* GetMapPath() const { return m_mapPath; }
    // The folder the match's data names are read under ("data").
    const char* GetDataFolder() const { return m_dataFolder; }
    // The map list's entry of the match; the map list's first entry when none is set.
    void SetMapConfig(const GameMapEntry& entry);
    const GameMapEntry& GetMapConfig() const { return m_mapConfig; }
    FxMap* GetFxMap() const { return m_fxMap; }
    // Replaces the match's effect map (owned from now on; the old one is deleted).
    void SetFxMap(FxMap* map);
    // The ground condition of the match: 1 and 2 make every surface slower (0 at start).
    int32_t GetGroundCondition() const { return m_groundCondition; }
    void SetGroundCondition(int32_t value) { m_groundCondition = value; }
    EnvObjects* GetEnvModel() const { return m_envModel; }
    // The map's procedural forest (owned), null when the map has none.
    ProceduralForest* GetForest() const { return m_forest; }
    // The map's grass field (owned), null when the map has none or the detail level leaves it out.
    Grass* GetGrass() const { return m_grass; }
    // Takes ownership; the old manager is deleted.
    void SetEnvModel(EnvObjects* model);
    uint32_t GetSeed() const { return m_seed; }
    GameSetupSettings& GetSetupSettings() { return m_setupSettings; }
    void SetSetupSettings(const GameSetupSettings& settings) { m_setupSettings = settings; }
    // Which modes' map definitions this mode creates (one bit per mode; none in the base).
    virtual int GetModeMask() { return 0; }
    bool IsMatchRunning() const { return m_matchRunning; }
    static constexpr int kLoadSteps = 10;

    // --- the fixed step ----------------------------------------------------------------------------------
    // One fixed step of the match, in the order of the one step list in GameModeUpdate.cpp: layer-1 debug
    // rays cleared, the debugger, distance caches, field of view, the weather blend, the listener's phase 0;
    // unless the match is over: recorder playback, the controls (once the load fade has fallen to 0.75),
    // then with the debugger's time scale applied to the step time: the mode's pre-update, the respawn map,
    // teams and sighting, actors, the objects' per-step flags cleared, the auto-aimer, objects, weapons,
    // respawns, effects, rules, the reposition cooldown and recording; then at the full step time the map
    // script, the match timer and state, the stealth turn and the listener's phase 1.
    virtual void Update();
    // value 0 (a fixed step): objects before and after the physics world's step; nothing once the match is
    // over. value 1 (the frame's interpolation pass, FrameTime holding the accumulator's remainder):
    // InterpolateObjects only; the world and the match stay where the last fixed step left them.
    virtual void StepPhysics(int value);
    // Every object's drawn state between the states before and after the last physics step
    // (GameObject::InterpolateMovement); the camera's view moves with its target's drawn offset.
    void InterpolateObjects();
    // Each object of the objects list before and after the world's step (PrePhysicsUpdate, PostPhysicsUpdate).
    virtual void PrePhysicsObjects(float dt);
    virtual void PostPhysicsObjects(float dt);
    virtual void StepPhysicsWorld(float dt);
    virtual void PreUpdate() {}
    virtual void UpdateActors();
    virtual void UpdateObjects();
    // Every enabled weapon of an enabled owner steps its shots (UpdateShots) into the mapped bullets batch;
    // then the game's live projectiles are walked (LiveProjectileHooks).
    virtual void UpdateWeapons();
    // Every enabled weapon of an enabled owner draws itself for the pass, then the game's live projectiles.
    void RenderWeapons(int pass);
    virtual void UpdateObjectEffects() {}
    virtual void UpdateGameRules() {}
    virtual void UpdateModeRules() {}
    virtual void UpdateAmbientSound() {}
    // The registry's definition updates, then its trigger updates.
    virtual void UpdateMapScript();
    // The session clock (the setup settings' "sessionTime") runs with every step of every mode; modes with a
    // time limit also count the match's own time.
    virtual void UpdateMatchTimer();
    virtual void UpdateFieldOfView();
    // Objects in state 1 count their death time down to state 2; live objects at no life go to state 1.
    virtual void UpdateObjectState(GameObject* object);
    // The mode's actors (not owned here: ClearActors deletes them at unload).
    void AddActor(GameActor* actor);
    // Out of the list and the controls; every object it controls loses it and it drops its object; the
    // player's actor leaves that place too. None does nothing.
    void RemoveActor(GameActor* actor);
    const Array<GameActor*>& GetActors() const { return m_actors; }
    void ClearObjects();
    void ClearActors();
    void ClearWeapons();
    // Listener update, then visibility update.
    virtual void RefreshView();
    // Every object and environment object measures its detail level (and so whether it is seen) against the
    // scene's camera as it stands after this step.
    void UpdateVisibility();
    // The HUD's Update when there is a HUD.
    virtual void UpdateHud();
    // The HUD's pre-render (a derived HUD only) and Render, in the frame's 2D pass, when there is a HUD.
    virtual void RenderHud();
    // Draws the visible objects of a render layer (1, 3, 2, 0 in the frame's order), then the weapons in
    // every layer but 2.
    virtual void RenderObjects(int layer);
    // Before the ground: the visible objects whose layer-1 drawing is opaque (GameObject::DrawsOpaqueLayerOne),
    // nearest to the camera first, so the ground, the sky and farther objects skip the pixels they cover.
    // Layer 1 then leaves them out for this frame. Modes whose layer 1 draws otherwise keep their own order.
    virtual void RenderOpaqueObjectsFirst();
    // Draws the visible objects' depth into the current shadow map: every visible object with a model whose
    // transformed bounds meet the light's frustum (GameModeShadows.cpp).
    virtual void RenderObjectsFor(const Frustum& frustum);
    virtual bool HasExtraLayer() { return false; }
    virtual void RenderExtraLayer() {}

    GameModeDebugger* GetDebugger() const { return m_debugger; }
    void SetDebugger(GameModeDebugger* debugger); // takes ownership, deletes the old one
    GameHUD* GetHud() const { return m_hud; }
    // A chat line from a sender to a team (-1: everyone): shown in the HUD's console unless it is for
    // another team than the player's, its sender is muted, or chat is switched off for others' lines;
    // then passed to the game listener. Texts are cut to fit their lines.
    virtual void ShowChatMessage(const char16_t* text, GameObject* sender, int team);
    // A text shown in the HUD's message panel for 10 s.
    virtual void ShowHudMessage(const char16_t* text);
    // The player's chat-off setting (the game layer reads it from its settings); off in the base.
    virtual bool IsChatSwitchedOff() const { return false; }
    // Takes ownership, deletes the old one; the manager's dispatcher entry follows.
    void SetHud(GameHUD* hud);
    // Puts the HUD in place without deleting the one it replaces, which is returned (the caller keeps it).
    GameHUD* ExchangeHud(GameHUD* hud);
    uint8_t GetMatchState() const { return m_matchState; }

    GameCamera* GetCamera() const { return m_camera; }
    // Takes ownership, deletes the old one; the manager's listener entry follows.
    void SetCamera(GameCamera* camera);
    // Puts the camera in place without deleting the one it replaces, which is returned (the caller keeps it).
    GameCamera* ExchangeCamera(GameCamera* camera);
    GameActor* GetPlayerActor() const { return m_playerActor; }
    // Not owned; the actor becomes the last listener and its object the followed one (none without an
    // actor).
    void SetPlayerActor(GameActor* actor);
    // The object the view is on: stored, the camera's target and the HUD's owner (not owned).
    void SetFollowedObject(GameObject* object);
    GameObject* GetFollowedObject() const { return m_followedObject; }
    GameObject* GetPlayerObject() const;

    // Controls set-up: the manager, the input dispatcher first, the HUD, then the listeners camera, mode,
    // debugger (and the player's actor when one is set).
    void CreateControls();
    void DestroyControls();
    // Once per fixed step, except while paused, after the match, or while an overlay screen is shown.
    void UpdateControls();
    // Once per rendered frame under the same conditions: the dispatchers are polled here and what they
    // produce is delivered by the next UpdateControls.
    void PollControls();
    ControlsManager* GetControlsManager() const { return m_controls; }
    ControlsDispatcher* GetInputDispatcher() const { return m_inputDispatcher; }
    virtual ControlsDispatcher* CreateInputDispatcher();

    // Action 30's release toggles the pause outside a finished match; consumes nothing.
    bool OnControl(GameAction& action) override;
    virtual bool IsControlAllowed(int /*action*/) { return true; }
    // True while gameplay may not own the pointer (the base mode always restricts).
    virtual bool IsRestricted() { return true; }
    // Only the campaign answers true: tank definitions take the player's build at the match start only there,
    // and trains spare what they run into.
    virtual bool IsCampaign() const { return false; }
    // Whether the mode lets gameplay own the pointer outside the game screen (the hangar does).
    virtual bool AllowsGameInputOffGameScreen() { return false; }

    // The screen's pointer input: the input dispatcher first, then the HUD.
    virtual void OnTouchDown(int pointerId, int x, int y);
    virtual void OnTouchUp(int pointerId, int x, int y);
    virtual void OnTouchMove(int pointerId, int x, int y);
    virtual void OnInputCancel(int pointerId);
    virtual void OnInput6(int pointerId, float a, float b);
    virtual void OnTap(int pointerId, float a, float b);

    // --- physics -----------------------------------------------------------------------------------------
    // Makes the mode's world with a static ground plane (constant 0, kCollisionGroundPlane, kCollisionGroundPlaneMask)
    // and, with a terrain, its static height-field body (kCollisionTerrain, kCollisionTerrainMask) standing at the terrain's grid centre
    // and middle height, so that collision meets GetHeight. Destroys an earlier world first.
    void CreatePhysicsWorld(GeoTerrain* terrain);
    // Removes and deletes the two static bodies and their shapes, then the world. Bodies of objects must
    // have left the world before (their owners delete them).
    void DestroyPhysicsWorld();
    PhysicsWorld* GetPhysicsWorld() const { return m_physicsWorld; }
    PhysicsBody* GetTerrainBody() const { return m_terrainBody; }
    PhysicsBody* GetGroundPlaneBody() const { return m_groundPlaneBody; }

    // --- objects ----------------------------------------------------------------------------------------
    // Every object of the match; those still held when the match unloads are deleted with it. An object
    // goes to the environment list or the all-objects list (once: a second add is reported and changes
    // nothing), is enabled and aligned to the ground; the objectives refresh their marks.
    void AddObject(GameObject* object, bool flag = false);
    // Drops the object from every list of the mode (the object's destructor calls it too).
    void RemoveObjectEntry(GameObject* object);
    // The object of the all-objects list with that id.
    GameObject* FindEntryById(uint16_t id) const;
    const Array<GameObject*>& GetObjects() const { return m_allObjects; }
    const Array<GameObject*>& GetEnvironmentObjects() const { return m_environmentObjects; }
    // The enabled non-environment objects, in the order they were enabled.
    const Array<GameObject*>& GetActiveObjects() const { return m_activeObjects; }
    // Enabled with its weapons, listed (environment objects never), Message_ObjectEnabled sent, into the
    // physics world; an object that was disabled starts hearing every message of the mode.
    void EnableObject(GameObject* object);
    // Message_ObjectDisabled sent and the object's listener dropped; an object neither enabled nor listed
    // changes nothing more. Otherwise light, object and weapons off, out of the list, respawn timer 0.
    // Virtual: a mode may add its own rule (the campaign ends when the player's object goes).
    virtual void DisableObject(GameObject* object);
    // State 3, disabled (not replicated), weapons deleted, respawn cancelled, out of every list; its actor
    // lets go of it and gives up its AI and controller.
    virtual void RemoveObject(GameObject* object);
    // Placed at the position (none: its start transform) and disabled; a positive delay queues the respawn
    // (not for a no-respawn object), otherwise it comes back at once.
    // The game's modes add to it (a tank with its own build comes back rebuilt).
    virtual void RespawnObject(GameObject* object, float delay, const Vector3* position, const Quaternion* orientation);
    // A queued object gets the new delay; another joins the queue.
    void ScheduleRespawn(GameObject* object, float delay);
    void CancelRespawn(GameObject* object);
    // Each queued object's timer runs down by the step; at 0 it respawns where it stands (a network client
    // waits for the host).
    virtual void UpdateRespawns();
    // Without an argument every actor's object respawns at once.
    void RespawnAllActors(GameObject* object);
    // The definition's placement; without one a random point on a circle of 10000 around the origin.
    virtual void GetStartTransform(GameObject* object, Vector3& position, Quaternion& orientation);
    virtual float GetRespawnDelay() { return 3.0f; }
    const Array<GameObject*>& GetRespawnQueue() const { return m_respawnQueue; }
    // The map factory's object for the definition, with the given actor or one the factory makes.
    virtual GameObject* CreateObject(ObjectDef* definition, GameActor* actor);
    GameActor* CreateActorFor(GameObject* object, ObjectDef* definition);
    void AttachActor(GameActor* actor, GameObject* object);
    // The player's actor moves to the object (or the object's own actor becomes the player's).
    void SwitchPlayerTo(GameObject* object, bool keepCamera);
    // The bits go to the object's actor, its actor definition and the object.
    void SetObjectOptions(GameObject* object, int ignored, uint32_t bits);
    // The player's option bits from the settings (none in the base).
    virtual uint32_t GetPlayerOptionBits() { return 0; }
    MessageSystemManager& GetMessageSystem() { return m_messageSystem; }
    // Whether this process is a guest of a network match.
    virtual bool IsNetworkClient() const { return m_networkClient; }
    void SetNetworkClient(bool client) { m_networkClient = client; }
    // The mode's weapon list (not owned).
    void AddWeapon(Weapon* weapon);
    void RemoveWeapon(Weapon* weapon);
    const Array<Weapon*>& GetWeapons() const { return m_weapons; }
    // A new weapon of the id; none in the base mode (the game's modes make them).
    virtual Weapon* CreateWeapon(int /*weaponId*/) { return nullptr; }
    const GameModeDistanceWorld& GetDistanceWorld() const { return m_distanceWorld; }

    // --- sighting -------------------------------------------------------------------------------------------
    // Load step 7, before the teams and the map objects: the game's modes make the match's sighting; the
    // base only clears it.
    virtual void CreateSighting() { SetSighting(nullptr); }
    // Takes ownership; the old one is deleted.
    void SetSighting(GameObjectSighting* sighting);
    GameObjectSighting* GetSighting() const { return m_sighting; }

    // --- queries ------------------------------------------------------------------------------------------
    // Emptied, then the enabled living objects of the object list whose definition is of the class, within
    // range of the origin (inclusive) and with cosine to the unit direction at least minCos, nearest first
    // (equal distances keep list order). With a team other than -1 only its enemies (enemies) or allies;
    // with lineOfSight only those no physics body hides from the origin (kCollisionOpenGroundMask).
    void CollectObjectsInVolume(Array<GameObject*>& out, const Vector3& origin, const Vector3& direction, int team,
                                float minCos, float range, int classId, bool lineOfSight, bool enemies);
    // Enemy and object searches over the object list (GameModeQueries.cpp). Enemies here are objects of
    // another team that are alive (state 0).
    // From a random start, the first enemy walking the list cyclically; none for an empty list.
    GameObject* FindRandomEnemy(GameObject* object);
    // The nearest enemy (the earlier one at equal distances); none without one.
    GameObject* FindNearestEnemy(GameObject* object);
    // Over every object: the enemy of the team (not team 126) that is nearest the aim line, tightening the
    // cone and range with each candidate.
    GameObject* FindEnemyInAim(int team, const Vector3& origin, const Vector3& direction, float minCos, float range);
    int CountAliveInTeam(int team);
    // The first object whose actor has the two-word id; (0, 0) gives none. With includePlayers false only
    // actors with an AI (computer units) answer.
    GameObject* FindObjectByActorId(uint32_t idLow, uint32_t idHigh, bool includePlayers);
    // The first object whose actor has the uid (a player's user id or a unit's id); none for 0.
    GameObject* FindObjectByUid(int64_t uid);
    // The first object whose definition has the name, ignoring case.
    GameObject* FindObjectByName(const char* name);
    // False without an object or a player object.
    bool IsEnemyOfPlayer(GameObject* object);
    // The player object's team; record 0 without a player object; none without teams.
    GameTeam* GetPlayerTeam();
    // The team (player team + 1) mod 2; record 1 without a player team.
    GameTeam* GetEnemyTeam();
    // Whether an enemy unit of the projectile's owner is in line (within 30 units of the shot's segment
    // from its launch position to the target, and 0.97 in cosine) or near it (within 100 units).
    virtual void CheckLineOfFire(Projectile* projectile, const Vector3& target, bool& inLine, bool& near);
    // Without navigation the position's own y; otherwise the nearest mesh point's height.
    float GetNavMeshHeight(const Vector3& position, float verticalExtent);
    // Where a target moving as it does meets a shot of that speed from `from` (two rounds; five for
    // objects). A speed of 0 gives the target's position.
    void PredictIntercept(Vector3& out, const Vector3& from, GameObject* target, float speed);
    void PredictObjectIntercept(Vector3& out, GameObject* shooter, GameObject* target, float speed);
    // The aim point of a shooter at `from` on the target: PredictIntercept.
    void GetAimPoint(Vector3& out, const Vector3& from, GameObject* target, float speed)
    {
        PredictIntercept(out, from, target, speed);
    }
    bool TestLineOfSight(const Vector3& from, const Vector3& direction, const Vector3& target, float minCos,
                         float range);
    // Terrain rays of `step` along the direction up to `length`; the first blocking body, or none.
    PhysicsBody* TestPathClear(const Vector3& start, const Vector3& direction, Vector3& hit, Vector3& normal,
                               float length, float step);
    PhysicsBody* TestPathClearTo(const Vector3& from, const Vector3& to, Vector3& hit, Vector3& normal, float step);
    bool TestTargetInSight(GameObject* shooter, GameObject* target, float range);
    // A definition's place by name (objects, then others, then triggers); (0, 0, 0) / untouched outputs
    // when not found.
    void FindMapDefPosition(Vector3& out, const char* name);
    bool FindMapDefTransform(const char* name, Vector3& position, Vector3& rotation);
    // Objects the mode keeps for its spawns (not owned); the base never fills the list.
    virtual Array<GameObject*>& GetSpawnObjects() { return m_spawnObjects; }

    // A new team list (the old one deleted): reset, then every team the enemy of every other.
    void CreateTeams();
    // The per-team object a team list's reset stores in each team (owned by the team); none in the base.
    virtual GameTeamData* CreateTeamData(GameTeam* /*team*/) { return nullptr; }
    GameTeamList* GetTeamList() const { return m_teams; }
    // Scores of the match (owned by the mode): the game's own manager once one is set, else the engine's.
    GameScoringManager* GetScoringManager() { return m_customScoring ? m_customScoring : &m_scoringManager; }
    // Takes ownership; an earlier game manager is deleted (its scores first). None goes back to the engine's.
    void SetScoringManager(GameScoringManager* manager);
    // Whether the match is fought by two teams; the game's team modes answer true.
    virtual bool IsTeamMode() { return false; }
    // The points an actor earns at the end of the match on top of its score; none in the base.
    virtual int GetEndBonus(GameActor* /*actor*/) { return 0; }
    // A match without network peers.
    bool IsOffline() const { return !IsNetworkMatch(); }
    // The match layer's listener (not owned); none outside a network match.
    IGameListener* GetGameListener() const { return m_gameListener; }
    void SetGameListener(IGameListener* listener) { m_gameListener = listener; }
    // A kill: the victim and its killer (or none). Empty in the base.
    virtual void OnObjectHit(GameObject* /*victim*/, GameObject* /*killer*/) {}
    // Whether damage scores count a tenth; false but in a tutorial mission.
    virtual bool ReducesDamageScore() { return false; }
    // Whether the actor takes part in the player's alliances.
    virtual bool AcceptsActor(GameActor* /*actor*/) { return true; }
    // The environment objects by their index (not owned); null outside the list.
    void AddEnvObject(EnvObject* object);
    EnvObject* GetEnvObject(int32_t index) const;
    int GetEnvObjectCount() const { return m_envObjects.Length(); }

    // --- ground queries and the walking humans' hooks ------------------------------------------------------
    // The scene terrain's height under (x, z); 0 where it is negative or without a terrain.
    float GetTerrainHeight(const Vector3& position) const;
    // One ray from (x, y + up, z) down to (x, y - down, z), seeing environment objects, terrain and buildings
    // (kCollisionGroundRayMask): a hit on a body gives its height, a miss the terrain height (GetTerrainHeight). Without
    // a physics world, the position's own y. Bodies carry no material ids yet: *material (when given) is 0.
    virtual float GetGroundHeight(const Vector3& position, int32_t* material, float down, float up);
    // --- ground ray of the effect spawners -----------------------------------------------------------------
    // The ground height under position within range (the ray starting up above it), and in *normal (when
    // given) the ground's normal there, from the heights around the point.
    virtual float RayTestGround(const Vector3& position, Vector3* normal, int32_t unused, float range, float up);
    // Whether the player's own walking human is left undrawn (a first-person view); false in the base.
    virtual bool HidesPlayerModel() { return false; }
    // --- projectile impacts and tree hits (GameModeImpacts.cpp) --------------------------------------------
    // The impact's particle effect: none on the shooter's own body; "missile_explode_water.psc" on the water
    // body, else "smoke_light.psc"; handed to the effect manager. The game's modes replace it.
    virtual void SpawnImpactEffect(ImpactRecord& impact);
    // Effect, OnProjectileHit, environment objects within 10 units of the hit point, the weapon's damage to
    // an enemy object, then Message_WeaponHit. The game's modes replace it.
    virtual void OnProjectileImpact(ImpactRecord& impact);
    virtual void OnProjectileHit(ImpactRecord& /*impact*/) {}
    // A body ran into a tree of the forest: the body is slowed by its mass and size, a sound plays and the
    // tree falls along the contact.
    virtual void OnTreeHit(ProceduralForest* forest, PhysicsCollisionInfo& contact);
    // An environment prop was hit (EnvObject::ApplyHit) by the attacker (or the weapon's owner, or nobody):
    // the damage it takes. The engine's rule takes all its life, so every hit destroys.
    virtual void ApplyEnvObjectDamage(GameObject* attacker, EnvObject* object, Weapon* weapon);
    // The hit took the prop's life (called only when someone is to blame).
    virtual void OnEnvObjectDestroyed(GameObject* /*attacker*/, EnvObject* /*object*/, Weapon* /*weapon*/) {}
    // The weapon cannot hurt the prop's material (Weapon::CanHitMaterial).
    virtual void OnEnvObjectHitRefused(GameObject* /*owner*/, int /*material*/, Weapon* /*weapon*/) {}
    // The 12-byte wire form (DamageRecord.h). Write: false when the buffer refused a write. Read: false on a
    // short buffer (the record then holds what was read); a non-finite amount reads as 0.
    bool WriteDamageRecord(const DamageRecord& record, DataBuffer& buffer) const;
    bool ReadDamageRecord(DamageRecord& record, DataBuffer& buffer) const;
    // A contact of an object with a train (the contact's other body): an enemy train charges collision
    // damage (kind 8) for the relative speed, reported to the game listener.
    virtual void OnTrainContact(GameObject* object, PhysicsCollisionInfo& contact);
    // The damage of such a contact: none below a relative speed of 6, at most 0.4, none from a train of
    // factor 0.
    static float GetTrainContactDamage(GameObject* object, GameObject* train);

    // --- recorders, objectives and the map's definitions ------------------------------------------------------
    // A new empty recorder set (off, 0.25 s interval); an earlier one is destroyed first. Update plays it
    // back before the teams and objects and records after them, except once the match is over.
    void CreateRecorder();
    // Deletes the set with its recorders.
    void DestroyRecorder();
    ObjectRecorderSet* GetRecorder() const { return m_recorder; }
    // Appends (owned from here); an objective already in the list is reported and not added again.
    void AddObjective(GameObjective* objective);
    const Array<GameObjective*>& GetObjectives() const { return m_objectives; }
    // The first objective whose name equals name exactly; none for none or an unknown name.
    GameObjective* FindObjective(const char* name) const;
    // Deletes every objective and empties the list.
    void ClearObjectives();
    // Every objective updates its target marks: objects made or re-created since get their marks.
    void UpdateObjectives();
    // The map's definition registry (kept by the map, not owned); none without a map.
    MapEditor* GetMapEditor() const { return m_mapEditor; }
    // While a map is held, the console's "tlist" and "tstat" answer from its triggers.
    void SetMapEditor(MapEditor* editor);

    // --- map objects from the map's definitions ------------------------------------------------------------
    // The checkpoint the match resumes from: the game layer's (0 outside the campaign).
    virtual uint8_t GetCheckpoint();
    // The link table reset, the definitions' states, the player's object link, every linked object's
    // snapshot, then the objectives' states. False at the first part that fails.
    bool SaveMatchState(DataBuffer& buffer);
    bool createAllDefinitions = false;
    // 0 easy, 1 medium, 2 hard: read by the difficulty condition of map scripts.
    int32_t difficulty = 1;
    // --- navigation and respawn ------------------------------------------------------------------------------
    // The match's navigation and respawn map (both owned). The respawn map keeps a pointer to the
    // navigation: a new navigation takes the old respawn map away with the old navigation.
    GameNavigation* GetNavigation() const { return m_navigation; }
    void SetNavigation(GameNavigation* navigation);
    RespawnZones* GetRespawnMap() const { return m_respawnMap; }
    void SetRespawnMap(RespawnZones* respawnMap);
    // Each deletes its own component and clears the pointer, whether or not the other exists.
    void DestroyNavigation();
    void DestroyRespawnMap();
    // Debug views: with flag false the navigation mesh, the debugger and the respawn map draw.
    virtual void DebugDraw(bool flag);

protected:
    // The objects and environment objects that are enabled and seen, each drawn with the pass.
    void RenderVisibleObjects(int pass);
    // Drawn by RenderOpaqueObjectsFirst this frame; emptied when layer 1 has been drawn.
    Array<GameObject*> m_drawnFirst;
    // Points the shots' tunnel-entrance question at whichever mode is current.
    static void InstallTunnelShotQuery();
    TunnelEntrances m_tunnelEntrances;
    Array<TunnelStaticObject*> m_tunnelStatics;
    GameNavigation* m_navigation = nullptr;
    RespawnZones* m_respawnMap = nullptr;
    // The unloading steps of the scene's world.
    void UnloadTerrain();
    void DestroyStaticBodies() { DestroyPhysicsWorld(); }

    uint32_t m_seed = 0;
    int32_t m_matchKind = 0;
    int m_loadStep = 0;
    char m_dataFolder[8] = "data";
    char m_mapPath[600] = {};
    MapDocument* m_mapDocument = nullptr;
    MapFactory* m_mapFactory = nullptr;
    FxMap* m_fxMap = nullptr;
    int32_t m_groundCondition = 0;
    EnvObjects* m_envModel = nullptr;
    ProceduralForest* m_forest = nullptr;
    Grass* m_grass = nullptr;
    NatureEffect* m_nature = nullptr; // the scene's nature effects while this match shows them; owned
    GeoTerrain* m_loadedTerrain = nullptr; // the terrain this match made (shown by the scene)
    GameMapEntry m_mapConfig;
    bool m_hasMapConfig = false;
    GameSetupSettings m_setupSettings;
    Vector3 m_worldMin;
    Vector3 m_worldMax{1000.0f, 1000.0f, 1000.0f};
    float m_fov = 0.7853982f; // radians
    float m_countdownLength = 10.0f; // seconds
    float m_countdownTimer = 10.0f;  // seconds
    float m_repositionCooldown = 0.0f;
    bool m_matchRunning = false;
    bool m_loadStarted = true;
    bool m_loadingFinished = false;
    Array<GameActor*> m_actors;
    ObjectRecorderSet* m_recorder = nullptr;
    Array<GameObjective*> m_objectives;
    MapEditor* m_mapEditor = nullptr;
    PhysicsWorld* m_physicsWorld = nullptr;
    PhysicsBody* m_terrainBody = nullptr;
    PhysicsShape* m_terrainShape = nullptr;
    PhysicsBody* m_groundPlaneBody = nullptr;
    PhysicsShape* m_groundPlaneShape = nullptr;
    Array<GameObject*> m_allObjects;
    Array<GameObject*> m_environmentObjects;
    Array<GameObject*> m_respawnQueue;
    Array<GameObject*> m_activeObjects;
    Array<Weapon*> m_weapons;
    MessageSystemManager m_messageSystem;
    GameModeDistanceWorld m_distanceWorld{this};
    bool m_networkClient = false;
    Array<EnvObject*> m_envObjects;
    GameModeDebugger* m_debugger = nullptr;
    GameHUD* m_hud = nullptr;
    GameCamera* m_camera = nullptr;
    GameActor* m_playerActor = nullptr;
    GameObject* m_followedObject = nullptr;
    float m_unscaledStep = 0.0f; // the step time while the match part of Update runs scaled (seconds)
    GameScoringManager m_scoringManager;
    GameScoringManager* m_customScoring = nullptr; // owned
    IGameListener* m_gameListener = nullptr;
    GameTeamList* m_teams = nullptr;
    GameObjectSighting* m_sighting = nullptr;
    Array<GameObject*> m_spawnObjects;
    ControlsManager* m_controls = nullptr;
    ControlsDispatcher* m_inputDispatcher = nullptr;
    uint8_t m_matchState = MATCH_STATE_WAITING;
    bool m_matchOverHandled = false;
    float m_sunZenith = -1.0f;
    float m_weatherElapsed = 0.0f;
    float m_weatherDuration = 0.0f;
    int32_t m_weatherKind = 0;
    float m_weatherStart = 0.0f;
    float m_weatherTarget = 0.0f;
    ResultInfo* m_result = nullptr;
};

// The current game mode, or null outside a match and the hangar.
GameMode* GetCurrentGameMode();
// Deletes the mode that was current and makes this one current (null: none).
void SetCurrentGameMode(GameMode* mode);
// Makes the mode current without deleting the one before, which is returned to the caller (who keeps it):
// one process running two matches side by side (a host and its guest over loopback) switches between them.
GameMode* ExchangeCurrentGameMode(GameMode* mode);

// False (gameplay owns the pointer: captured, cursor hidden) only while a mode runs that is not restricted,
// its HUD's chat keyboard is closed, and the game screen is current and uncovered (no quit overlay, no
// overlay screen) or the mode allows gameplay input off the game screen.
bool IsGameInputBlocked();
