#pragma once
// The game layer's mode base: every match mode and the hangar derive from it, and a plain match (kind 0)
// is one of its own. Over the engine's GameMode it makes the game's objects of a match (tank HUD, tank
// camera, input dispatcher, map factory, sighting, navigation and respawn map), builds the tank weapons by
// their kind, handles the game's input actions and the in-match pause frame, plays the ambient loop,
// flies the air strikes and reports kills and results to the statistics and achievements.
#include "SDK/GameGeneric/CinematicsEngine.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GroundAssets/MapFactory.h"

class AirStrikeGroups;
class CollisionBody;
class CollisionObject;
class MenuFrame;
class TankHUD;
class WeaponCfg;
class IScoreListener;
class Statistics;
class StackCfg;
struct Quaternion;

// Further element-mask bits with lists of their own.
constexpr uint32_t HUD_ELEMENT_LIST_B = HUD_ELEMENT_CAMERA_VIEW;
constexpr uint32_t HUD_ELEMENT_LIST_C = 0x200;

// The match kinds the game layer's rules tell apart (the game screen's switch lists them all).
constexpr int KELVO_KIND_MENU = -2;
constexpr int KELVO_KIND_CAMPAIGN = 2;
constexpr int KELVO_KIND_FFA = 3;
constexpr int KELVO_KIND_KOH = 5;
constexpr int KELVO_KIND_CTB = 6;
constexpr int KELVO_KIND_FREE = 8;
constexpr int KELVO_KIND_SCRIPTED = 11;
constexpr int KELVO_KIND_TUTORIAL = 15;

// Match result codes of the result record.
constexpr int KELVO_RESULT_LOST = 1;
constexpr int KELVO_RESULT_WON = 2;
constexpr int KELVO_RESULT_TIE = 3;

// The game's map factory: computer-controlled actors get their object's own AI. Its five scale factors
// (the base's detail tilings) start at 1 until a terrain record sets them.
class KelvoMapFactory : public MapFactory
{
public:
    void SetupActor(GameActor* actor, float value) override;
    // The engine's actor, except that the local player's tank gets a TankPlayer (its controls reach the tank
    // in every camera view).
    GameActor* CreateActor(ObjectDef& definition) override;
};

// The medal of a result record: 3 for a last counter of 0, 2 for 1 or 2, 1 above; 1 without a record.
int GetMedalFromResult(const GameMode::ResultInfo* result);

// Also a cinematics listener, with the engine's empty answer to a cinematic's end.
class GameModeKelvo : public GameMode, public CinematicListener
{
public:
    GameModeKelvo();
    ~GameModeKelvo() override;

    // The two mission values the menus' starters hand over: the campaign's index of the mission and the
    // slot it was started from.
    int campaignIndex = -1;
    int missionSlot = 0;

    // --- the engine's hooks ---------------------------------------------------------------------------------
    MapFactory* CreateMapFactory() override;
    int GetModeMask() override { return 1; }
    // The match's sighting of objects by teams.
    void CreateSighting() override;
    GameModeKelvo* AsKelvo() { return this; }
    // The weapon of the record with that id (the id 0 record without one): CreateWeaponFromConfig.
    Weapon* CreateWeapon(int weaponId) override;
    // The engine's actors, then every request queue gets its grants.
    void UpdateActors() override;
    // The engine's reset; air strikes built (jets that bomb), the reset-done flag set, a new map factory,
    // the sound manager's fading sound stopped, the player's vehicles forgotten and both pause flags cleared.
    void Reset() override;
    // The engine's step, then the pause frame, then the air strikes (one or two aircraft, every 120 s), then
    // the sound manager's step.
    void Update() override;
    // The engine's unload, then the sound manager's fading sound stops and the air strikes go.
    void Unload() override;
    // Clears the pause request and closes a shown pause frame; then an open chat keyboard is only closed,
    // otherwise the engine's pause runs.
    void Pause() override;

    ControlsDispatcher* CreateInputDispatcher() override;
    // A new tank HUD, built, taking over the old HUD's owner.
    void CreateHud() override;
    // The match camera is a tank camera.
    void CreateCamera() override;
    // The engine's objects; then the tank camera follows the player's tank, or stays the free camera (placed at
    // the player's start) when the player has no tank.
    void CreateMapObjects() override;
    // The scene's view takes the match camera's field of view (the zoom narrows it).
    void UpdateFieldOfView() override;
    // The tank HUD the engine HUD is, or none.
    TankHUD* GetTankHud() const;
    // The player's changed control flags taken over by the running match: the player's own tank (one it
    // drives, not a computer's) takes them (bit 0: the turret held in world space), the tank camera turns back
    // behind it, and a guest tells its host. False with no such tank.
    bool ApplyControlSettings(uint32_t controlFlags);
    // The player's "control_flags" option: the tank the player takes over holds its turret in world space
    // unless the player has switched that off.
    uint32_t GetPlayerOptionBits() override;
    // The game's actions (score panel 64, HUD action 90, chat keyboard 41, reposition 43, pause request
    // 42, developer sub-commands 33, HUD visibility 39, vehicle switch 40), then the engine's. The hangar
    // (kind -2) hands 33 straight to the engine.
    bool OnControl(GameAction& action) override;
    // With a HUD, the first of its element-mask bits 0x20, 0x8000, 0x200 that is set chooses the list of
    // allowed actions; otherwise all pass.
    bool IsControlAllowed(int action) override;
    // A HUD in its restricted state.
    bool IsRestricted() override;
    // A kill: the player's kill and death achievement events (OnObjectKilled).
    void OnObjectHit(GameObject* victim, GameObject* killer) override { OnObjectKilled(victim, killer); }

    // Load hooks: the navigation named by the map document's navigation field, and the respawn map of the
    // map's file name.
    void CreateNavigation() override;
    void CreateRespawnMap() override;
    // Trains hurt what touches them as in every mode; any other contact is a collision (OnObjectCollision).
    void OnTrainContact(GameObject* object, PhysicsCollisionInfo& contact) override;
    // The navigation read whole from "data/maps/edt/<file>". An empty name makes none; a file that does not
    // open leaves an empty (unloaded) navigation; a name with ".." or a leading '/' is refused (none).
    void LoadNavigation(const char* navigationFile);
    // A respawn map over the navigation, loaded from the map's ".rsm"; kinds -2 and 15 keep none.
    void LoadRespawnMap(const char* mapName, int kind);
    // The ambient loop: the ocean over water, the map's own ambience elsewhere, switched after a 3 s fade,
    // quieter the higher the camera (silent at 150 over water, 50 over land).
    void UpdateAmbientSound() override;

    // Shots into destructible props (OnProjectileHitBody): a prop of destroy kind 7 is replaced by its holed
    // stand-in and takes the hole (debris on a cut, then dust), a holed stand-in takes further holes, a prop
    // of kind 8 breaks apart.
    // The hole strength of a weapon's hit: 3 for the machine gun, 4 for a shell that passes through,
    // else 8 (world units).
    static float PropHitStrength(Weapon* weapon, bool passesThrough);
    // The prop handling of one hit, for any caller that has the struck object; true when it was a prop.
    static bool HitDestructibleProp(CollisionObject* struck, float strength, const Vector3& point,
                                    const Vector3& normal, const Vector3& direction, EnvObjects* environment);

    // --- hits, impacts and collisions (GameModeKelvoHits.cpp, GameModeKelvoImpacts.cpp) ---------------------
    // A critical hit the damage computation reports: a Message_CriticalHit (not ended) through the match's
    // message system, then the match listener. A kind outside 0..6 or a non-finite value or duration (a
    // peer's packet may carry anything) is logged and goes nowhere: false.
    virtual bool OnCriticalHit(GameObject* object, int kind, float value, float duration, const Vector3& position);
    static bool IsCriticalKind(int kind);
    static constexpr int kKelvoLastCriticalKind = 6;
    // The impact sequence of a shot of the weapon of the record. Not a replay: effects, props, the ground
    // mark (a guest stops there). Then the weapon's hit result cleared, direct and splash damage, voices, the
    // weapon-hit message and the listener's copy. A replay (a guest's copy of a host's hit) skips the effects.
    void OnProjectileImpact(ImpactRecord& impact) override { OnProjectileImpact(impact, false); }
    virtual void OnProjectileImpact(ImpactRecord& impact, bool replay);
    // Particle effect and sound of the impact, scaled by the shooter's tank class and the camera's distance.
    void SpawnImpactEffect(ImpactRecord& impact) override;
    // Props, destructibles and buildings struck by the shot.
    virtual void OnProjectileHitBody(Weapon* weapon, CollisionBody* body, const Vector3& point, const Vector3& normal,
                                     const Vector3& direction);
    // The mark in the map's effect grid (nothing without a grid or with a cell size of 0).
    virtual void MarkTerrainImpact(Weapon* weapon, CollisionBody* body, const Vector3& point, const Vector3& normal,
                                   const Vector3& direction);
    // Direct damage to the enemy whose body was hit (no friendly fire), the player's hit statistic, and the
    // sighting's explosion record.
    virtual void OnProjectileHitObject(Weapon* weapon, CollisionBody* body, const Vector3& point,
                                       const Vector3& normal, const Vector3& direction);
    // Splash damage to every enemy damage target in reach (splash radius > 0); each reveals the shooter.
    virtual void ApplySplashDamage(Weapon* weapon, CollisionBody* body, const Vector3& point, const Vector3& normal,
                                   const Vector3& direction);
    // Voice lines of a hit or a miss and the impact sound of a hit tank.
    void OnProjectileHit(ImpactRecord& impact) override;
    // Whether an enemy of the weapon's owner was in line of the shot (close) or near it.
    using GameMode::CheckLineOfFire;
    virtual void CheckLineOfFire(Weapon* weapon, const Vector3& point, bool& close, bool& near);
    // Collision damage of an object that ran into another object, a prop, a destructible or the ground.
    virtual void OnObjectCollision(GameObject* object, CollisionObject* other, const Vector3& point,
                                   PhysicsCollisionInfo* contact);
    // The common tail of direct and splash damage (point null for splash): debug switches, a target that
    // takes no damage or a match not running, flight-time falloff, HUD indicators, camera shake, the
    // target's spread, its last-damage record, the weapon's damage total, the damage itself (not on a guest),
    // its AI told, the hit reaction, replication and the entity screen's hit mark.
    void ApplyHitDamage(GameObject* target, Weapon* weapon, const Vector3* point, float damage);
    // The share of damage a shot loses to its flight time (0 for a bias of 100 or more; 0.1..0.6 otherwise,
    // the most for a bias of 0 or less).
    static float FlightTimeFalloff(float ttlBias, float flightTime);
    // The impact effect's base scale of a shooter's tank class (0 outside 1..7) and its scale seen from the
    // camera's distance (world units), in zoom view or not, for a machine-gun-like gun or not.
    static float ImpactEffectBaseScale(int tankClass);
    static float ImpactEffectScale(float base, float cameraDistance, bool zoomView, bool machineGunLike);
    // The share of collision damage of an object at that speed (and maximum) running along the direction into a
    // surface of that normal, k the surface's hardness; 0 for a maximum speed of 0 or a zero vector.
    static float CollisionDamageShare(float speed, float maxSpeed, const Vector3& normal, const Vector3& direction,
                                      float k);
    // The no-damage line of a hit on an enemy tank: 4, or 38 every third time with the first ammunition kind.
    int NoDamageVoiceCategory(int ammoKindIndex);
    int GetNoDamageLineCount() const { return m_noDamageLineCount; }

    // --- the weapon factory ----------------------------------------------------------------------------------
    static constexpr int kWeaponFactoryKinds = 5;
    // The record's "weaponHash" against the sums of "Machinegun", "ProjectileGun", "MortarGun",
    // "RocketLauncher" and "MineLayer" (made once at start-up), in that order: the first match builds that
    // class from the record; none matches (or no record): null, and the slot stays empty.
    static Weapon* CreateWeaponFromConfig(WeaponCfg* config);
    // The sum of the factory's kind at that index (0..4), -1 outside.
    static int GetWeaponFactorySum(int index);

    // --- the game layer's own operations ---------------------------------------------------------------------
    // Kill events of a tank victim (9, 11 rear hit, 10 guest, 12 light beats heavy, 29..33 by damage type;
    // 34 for a kill of what the player had spotted; 7 for the player's own death).
    virtual void OnObjectKilled(GameObject* victim, GameObject* killer);
    virtual void SetIncapacitatedRespawn(bool on) { m_incapacitatedRespawn = on; }
    bool GetIncapacitatedRespawn() const { return m_incapacitatedRespawn; }
    // The two air-strike groups (jets of the kind given, then the helicopter); an earlier list goes first.
    virtual void InitAirStrikes(int jetKind);
    // The launch decision of one step (count of aircraft, seconds between strikes), then the groups fly.
    virtual void UpdateAirStrikes(int count, float interval);
    // The position on the navigation mesh nearest to the point (when there is one), put on the terrain when
    // within 10 of it.
    virtual void SnapToGround(const Vector3& position, Vector3& out);
    // Deletes the groups; again is harmless.
    virtual void DestroyAirStrikes();
    // The guest's online games and wins of the player's build, the statistics saved, the score points of
    // hill and base matches.
    virtual void RecordMatchStatistics();
    // A result's achievement event: lost 19, won 18, tie 20.
    virtual void ReportModeAchievement(int resultCode);
    virtual void SetPauseMenuRequested(bool on) { m_pauseRequested = on; }
    // Opens the pause frame on the first step after the request, closes it on the first step after it is
    // withdrawn; an open frame gets its step.
    virtual void UpdatePauseMenu();
    // The score frames' tables and details page drop the object before it goes.
    void ForgetObjectInMatchFrames(GameObject* object);
    // Across a window resize, which throws every menu frame away: the frame the pause screen shows (by its
    // type, with the end frame's outcome) is noted before and shown again, new, after; a score frame held
    // over the game is shown again by the rebuild (its pause-frame hooks), or by the next step when another
    // frame was on top.
    static void NoteMatchFramesBeforeResize();
    static void RestoreMatchFramesAfterResize();
    // The rebuild's pause-frame hooks: the score key's frame is the mode's pause frame; shown when the window
    // was resized, the new one is shown at once and the scoring manager's listener follows it.
    static void InstallPauseFrameResizeHooks();
    // Hides the chat button (its display flags cleared, so no later mask brings it back) and applies the HUD's
    // element mask again.
    void HideChatButton();
    // The frame of campaign-like pauses.
    virtual MenuFrame* GetPauseMenuFrame();

    // The frame the pause request shows: kind 3 the skirmish frame, kind 8 free roam, others the team one.
    MenuFrame* GetMatchPauseFrame();
    // That frame's type, without making the frame.
    int GetMatchPauseFrameType() const;
    // Lists the frame over the match, points the scoring manager's listener at it and enters it.
    void ShowMatchPauseFrame();
    // The score listener that frame gives the scoring manager while shown.
    IScoreListener* GetMatchPauseScoreListener();
    bool IsPauseRequested() const { return m_pauseRequested; }
    bool IsPauseFrameShown() const { return m_pauseFrameShown; }
    bool IsResetDone() const { return m_resetDone; }
    AirStrikeGroups* GetAirStrikeGroups() const { return m_airStrikes; }
    float GetAirStrikeTimer() const { return m_airStrikeTimer; }
    void SetAirStrikeTimer(float seconds) { m_airStrikeTimer = seconds; }
    bool HasMapAmbience() const { return m_mapHasAmbience; }
    // The map's ambience name; a name with ".." or a leading '/' leaves the map without one.
    void SetMapAmbience(const char* name);
    // The match is loaded: a loading overlay closes, and a menu loading screen still bringing a screen in
    // becomes the current screen again (when it already is, it stays without entering twice).
    void OnLoadFinished() override;
    // Load step 7: whether the map names an ambient sound.
    void OnLoadStep7() override;
    // The engine's objects; with the opaque layer (1) the weapons and live projectiles, then the flying
    // air-strike groups.
    void RenderObjects(int layer) override;
    // The engine's casters, then the air-strike groups in the caster pass.
    void RenderObjectsFor(const Frustum& frustum) override;

    // The process-wide score points of hill and base matches (never negative).
    static int GetScoreEventPoints() { return s_scoreEventPoints; }
    static void ResetScoreEventPoints() { s_scoreEventPoints = 0; }
    // The ambient fade value kept across matches (seconds, 3 at start).
    static float GetAmbientFade() { return s_ambientFade; }
    static void ResetAmbientState();
    // The ambient loop's volume: fade share x user volume x (0.2 over water, 0.1 over land) x the height
    // share left below the limit (150 over water, 50 over land).
    static float AmbientVolume(float fade, float userVolume, bool overWater, float height);

    // --- object rules, respawn and the player's vehicles (GameModeKelvoRules.cpp) ---------------------------
    // Each active object: its state rule, its step, then state 2 becomes 3; the objects at 3 are removed and
    // deleted after the walk (last first), once everything that held them has let go.
    void UpdateObjects() override;
    // Host and offline only: a living object at no life goes to state 2 (to 1 first for the kinds that
    // linger), crediting its last attacker; a lingering one that no longer lingers goes on to 2.
    void UpdateObjectState(GameObject* object) override;
    // Objects lost off the map for too long are put back (while the rule is on; not on a guest).
    void UpdateGameRules() override;
    // The sinking rule runs in the engine's object-effects step.
    void UpdateObjectEffects() override { UpdateSinkingObjects(); }
    // A ground unit under water longer than its limit takes its whole life as damage (type 9).
    virtual void UpdateSinkingObjects();
    // To the point, else a spawn place near the object, else the navigation point nearest the origin, else
    // the origin; a networked match charges half the maximum life.
    void RepositionObject(GameObject* object, const Vector3* position) override;
    // None: the player's object. Starts the 300 s cooldown in every case; moves only a living object that
    // is not a boat (a guest asks the host).
    void RequestReposition(GameObject* object) override;
    bool CanRequestReposition();
    // The engine's respawn; then at once (no delay) a tank with its own build comes back as a new object of
    // that build. The player's HUD shows the count-down while a delayed respawn waits.
    void RespawnObject(GameObject* object, float delay, const Vector3* position, const Quaternion* orientation) override;
    void RespawnObject(GameObject* object, float delay) { RespawnObject(object, delay, nullptr, nullptr); }
    // The player's tank made again from its definition, with that build when one is given (host/offline).
    virtual void RespawnPlayerWithStack(StackCfg* stack);
    // Every actor's object whose definition class id is listed respawns at once; without a list, tanks,
    // ground vehicles and planes.
    void RespawnAllActors(const Array<int>* classIds);
    // Tank, boat, plane, tank again (action 40).
    virtual void UpdateVehicleSwitch();
    // The player's plane and boat, made disabled until the switch takes them.
    virtual void CreatePlayerVehicles();
    int GetPlayerRespawnCount() const { return m_playerRespawnCount; }
    GameObject* GetPlayerBoat() const { return m_playerBoat; }
    GameObject* GetPlayerPlane() const { return m_playerPlane; }
    GameObject* GetCurrentVehicle() const { return m_currentVehicle; }
    GameObject* GetSavedTank() const { return m_savedTank; }
    // The game's scoring (KelvoCustomScoringManager) replaces the engine's.
    void CreateScoring() override;
    // Team deathmatch, hill, base, flag and team last-man matches.
    bool IsTeamMode() override;
    // An object already out of the match (RemoveObject) is forgotten by every holder and deleted: a script
    // rebuilding a tank from its changed build.
    void DeleteRemovedObject(GameObject* object);

protected:
    // With the opaque layer (1): the weapons and live projectiles, then the flying air-strike groups.
    void RenderWeaponsAndAirStrikes(int layer);
    // The launch decision and flight of one step; without a player actor a strike flies past `anchor` when
    // one is given, else none is launched.
    void StepAirStrikes(int count, float interval, const Vector3* anchor);
    // The camera, the HUD, the auto-aimer and the shots in flight forget the object (before it is deleted).
    void ReleaseObjectEverywhere(GameObject* object);
    // Unlocks one achievement (tests listen here).
    virtual void UnlockModeAchievement(int id);
    // Reports one achievement event (tests listen here).
    virtual void ReportEvent(int eventId);
    // The player's statistics: the achievements' (the player data fills them at start-up).
    virtual Statistics* GetStatistics();
    // Developer sub-command of action 33.
    void RunDeveloperCommand(int command, int state);
    // Flips the damage look of the tank model's root part between 0 and 1 (the whole tree follows); nothing
    // for an object that is not a tank or has no assembled model yet.
    static void ToggleRootDamageLevel(GameObject* object);
    // Whether the camera is over water for the ambience (false in the hangar).
    virtual bool IsCameraOverWater();
    // The screen-space explosion of the zoomed player's own hit.
    void SpawnZoomExplosion(Weapon* weapon, const Vector3& point);

    AirStrikeGroups* m_airStrikes = nullptr;
    int m_noDamageLineCount = 0;
    float m_airStrikeTimer = 0.0f; // seconds since the last air strike
    bool m_mapHasAmbience = false;
    bool m_incapacitatedRespawn = true;
    int m_playerRespawnCount = 0;
    GameObject* m_playerBoat = nullptr;
    GameObject* m_playerPlane = nullptr;
    GameObject* m_savedTank = nullptr;
    GameObject* m_currentVehicle = nullptr;
    bool m_resetDone = false;
    bool m_pauseRequested = false;
    bool m_pauseFrameShown = false;
    char m_mapAmbience[64] = {};

    static int s_scoreEventPoints;
    static float s_ambientFade;
    static int s_ambientOverWater; // -1 until an ambience was chosen
};
