#pragma once
// GameModeCustom: the shared base of every custom match (skirmish against computer tanks, or a host and its
// guests). It runs the four-state match (waiting, countdown, running, over) against a time limit with
// spoken and written warnings, decides the player's result and end bonus, shows the end frame, watches a
// guest's connection, closes the room near the end and synchronises teams on the host. It also owns the
// slots through which the concrete modes pick teams and spawn places, build the tanks of guests, computer
// opponents and substitutes, and run the timed weather of a match. Never created itself: the concrete
// modes (free-for-all, free roam, last man standing, ...) derive from it and set their match kind.
//
// Files: GameModeCustom.cpp (flow, clock, states, results, frames), GameModeCustomSpawns.cpp (spawn points,
// team balance), GameModeCustomBots.cpp (bot names, computer-tank recipe, brawl builds),
// GameModeCustomWeather.cpp (timed weather) and GameModeCustomPlayers.cpp (guests and substitutes over the
// network).
#include "Game/GameModes/GameModeKelvo.h"
#include "SDK/Strings/String.h"
#include "SDK/math/Quaternion.h"

#include <cstdint>

class DataBuffer;
class GameTeamScore;
class KelvoCustomScoringManager;
class MenuFrame;
class ObjectDef;
class PaintScheme;
class SpawnPointDef;
class StackCfg;
class TankDef;

// The match kinds of the custom modes (the lobby's game type uses the same numbers).
constexpr int CUSTOM_KIND_FFA = 3;
constexpr int CUSTOM_KIND_TDM = 4;
constexpr int CUSTOM_KIND_KOH = 5;
constexpr int CUSTOM_KIND_CTB = 6;
constexpr int CUSTOM_KIND_CTF = 7;
constexpr int CUSTOM_KIND_FREE = 8;
constexpr int CUSTOM_KIND_LMS = 9;
constexpr int CUSTOM_KIND_TEAM_LMS = 10;
constexpr int CUSTOM_KIND_SCRIPTED = 11;

// Result code of a quit match (1 lost, 2 won, 3 draw are GameModeKelvo's).
constexpr int CUSTOM_RESULT_QUIT = 4;

// The shared spawn area of the free-for-all modes.
constexpr int CUSTOM_FFA_TEAM = 126;

// "Never" in match seconds for the weather plan.
constexpr float CUSTOM_WEATHER_NEVER = 6000.0f;

// The bot first names and their device suffixes.
constexpr int CUSTOM_BOT_NAME_COUNT = 40;
constexpr int CUSTOM_BOT_SUFFIX_COUNT = 4;

// Brawl build types ("onlineType").
enum CustomBrawlType : int
{
    BRAWL_ROCKETS = 2,
    BRAWL_MACHINE_GUN = 3,
    BRAWL_SPEED = 4,
    BRAWL_ARTILLERY = 5,
    BRAWL_STEALTH = 6,
    BRAWL_SNIPER = 7,
};

class GameModeCustom : public GameModeKelvo
{
public:
    // The game's text of a string index.
    virtual const char16_t* GetText(int index);
    // Queues a formatted HUD text for the given seconds. (Public with the two beside it: bases announce
    // their owners through them.)
    virtual void ShowTimedText(const char16_t* text, float seconds);
    // Plays a voice line (volume 1, priority 0, the extra hold time).
    virtual void PlayVoiceLine(int line, float extraHold);
    GameModeCustom();
    ~GameModeCustom() override;

    // --- the custom match's own slots ------------------------------------------------------------------------
    // Makes sure the spawn points the mode needs exist (creating missing ones); always true. None in the base.
    virtual bool HasRequiredSpawnPoints() { return true; }
    // Whether the host sends its teams periodically, and how often (seconds): on, every 1 s.
    virtual void GetTeamSyncPeriod(bool& enabled, float& seconds);
    // 0 and 1 swap; any other team comes back as it is.
    virtual int GetOpposingTeam(int team);
    // The team of a player joining a networked match: a valid room team (0..126) stands; in a team mode the
    // teams are balanced by size, squad, group and level. Free-for-all modes hand out their own ids.
    virtual int GetTeamIdForPlayer(int roomTeam, uint64_t userId, uint64_t groupId, int32_t squadId,
                                   const StackCfg* stack);
    // Actors with a tank in the team (-1: all); AI-driven ones only with includeAI.
    virtual int CountTeamPlayers(int team, bool includeAI);
    // The first of the mode's spawn points with the team and spawn type; a missing one is made at the origin
    // with radius 5 (and kept), so the answer is never null.
    virtual SpawnPointDef* GetSpawnPointDef(int team, int spawnType);
    // The spawn point (team of the actor's object, type 0): its centre and radius.
    virtual void GetTeamSpawnPosition(GameActor* actor, Vector3& position, float& radius);
    // A free place inside the team's spawn circle (on the terrain when there is no navigation mesh).
    virtual void PickSpawnPosition(int team, Vector3& position);
    // Faces a new tank: the base turns the definition to rotation (0, 0, 0).
    virtual void ResetDefPosition(ObjectDef* definition);
    // Closes a loading screen and shows the disconnect frame over the pause screen.
    virtual void ShowDisconnectFrame();
    // Actors standing for a player (humans, guests, players' substitutes) in the team (-1: all); with
    // onlyReady the host skips actors that are not ready.
    virtual int CountActivePlayers(int team, bool onlyReady);
    virtual void OnCustomHook() {}
    // The string index of a kind's display name (kind 2: 89, 3: 91, 4: 99, 5: 93, 6: 95, 7: 97, 10: 1365,
    // other kinds 101).
    virtual int GetModeNameStringId(int kind);
    // The 60 s and 30 s warnings of the step that passes them.
    virtual void AnnounceTimeLeft();
    // Copies team 0's or 1's paint; other teams copy nothing.
    virtual void GetTeamPaint(int team, PaintScheme& out);
    // Runs the weather plan against the match clock (not on a guest).
    virtual void UpdateTimedWeather();
    // Draws the weather plan of the match (not on a guest).
    virtual void InitMapWeather();
    // Blends the sky value between the two ends over the match time while on.
    virtual void BlendTimedEnvValue();
    // Switches the blend off (both ends -1).
    virtual void ResetTimedEnvValue();

    // --- overrides of the game layer and the engine ----------------------------------------------------------
    // Each object's rules, then its own step; the dead respawn after "respawn_timer", the removed go.
    void UpdateObjects() override;
    // Guest watchdog, the game layer's step, the weather, then (running) the pause frame, the room closing
    // near the end and the host's team synchronisation.
    void Update() override;
    // A tank left by a guest gets a computer substitute (host only); its actor, or null.
    virtual GameActor* ReplacePlayerWithAI(GameActor* actor);
    // A returning guest takes over its substitute's place, life and score (host only); 0.
    virtual int RestorePlayerFromAI(GameActor* actor);
    // The host's tank for a joining guest from its join record; the guest's new actor, or null.
    virtual GameActor* CreateClientTank(DataBuffer& message);
    // A guest's copy of a tank the host announces.
    virtual void ApplyRemoteObject(DataBuffer& message, bool isLocalPlayer, int networkId, int classId);
    // Takes an actor and its tank out of the match.
    virtual void RemovePlayerActor(GameActor* actor);
    // The definition's place; a respawning tank picks a new place in its team's spawn circle.
    void GetStartTransform(GameObject* object, Vector3& position, Quaternion& orientation) override;
    // The HUD when nothing covers the match, then the requested in-match frame.
    void RenderHud() override;
    // Weather plan, blend off, every team the enemy of every other.
    void SetupMatch() override;
    MenuFrame* GetPauseMenuFrame() override;
    // Fills "difficulty" and "sessionID" of a match about to be created (not on a guest).
    virtual void PrepareSetupSettings(GameSetupSettings& settings);
    int GetModeMask() override { return 3; }
    // 300 won, 100 draw, else 0.
    virtual int GetEndBonus();
    // The end frame by kind, the pause screen and the result music.
    void OnMatchEnd() override;
    // "sessionTime" always; while running with a limit: the end past it (not on a guest), the clock, the
    // warnings and the HUD's timer.
    void UpdateMatchTimer() override;
    // Ends the match now with the result "quit".
    void ForceQuit() override;
    void SetMatchState(uint8_t state) override;
    void UpdateMatchState() override;
    // The player's result (draw, won, lost; 4 when abandoned), the voice line, statistics and achievement.
    void OnMatchOver(bool abandoned) override;
    virtual void UpdateGameplayTips();
    virtual void ResetGameplayTips();
    GameModeCustom* AsCustom() { return this; }

    // The host's part of the step: no new players once under 5% of the time limit is left, and the teams
    // sent every sync period.
    void UpdateHostDuties();

    // --- bots and builds ---------------------------------------------------------------------------------
    // The next bot first name (a new shuffle when the queue is empty).
    String PopBotName();
    // PopBotName followed by a random device suffix.
    String MakeBotName();
    // The brawl build of the current "onlineType" (the player's stack for type 4), or null; the caller owns it.
    StackCfg* BuildBrawlStack(const StackCfg* playerStack);
    // The computer tank recipe: a registered definition with a generated build of the class within the level
    // range (clamped to 1..100), a bot name, the AI action and difficulty, "actor_ID" -1 and the rank.
    TankDef* CreateComputerTankDef(int tankClass, int minLevel, int maxLevel, int aiAction, float aiDifficulty,
                                   int rank);
    // Adds a tank made from a definition with its actor to the mode (the free-for-all modes' factory step):
    // the actor named after the definition, a computer actor at skill 0.4; a human actor becomes the
    // player's. Returns the tank or null.
    virtual GameObject* SpawnTankFromDef(TankDef* definition);
    // The local player's definition from the settings, "actor_ID" 0, registered.
    TankDef* CreatePlayerTankDef();
    // The player's definition in a two-team match: its build's paint becomes the paint of its side.
    TankDef* CreateTeamPlayerTankDef(int side);
    // Puts a team's tank at a spawn position of its team, turned by ResetDefPosition, and adds it.
    void SpawnTeamTank(TankDef* definition, int team);
    // An empty tank definition kept by the map's editor, or by the mode when there is no map.
    TankDef* NewRegisteredTankDef();
    // Gives the definition a generated build of the class within the level range (clamped to 1..100).
    static void SetGeneratedStack(TankDef* definition, int minLevel, int maxLevel, int tankClass);
    // The tank class of a free-for-all computer tank by a draw 0..99.
    static int FreeForAllTankClass(int draw);
    // The tank classes of the computer tanks of a capture-the-base or hill match (count tanks, difficulty d);
    // classes 1 or 2 take coin (true: class 1) of the next value of coins per tank.
    static void CaptureBaseTankClasses(int count, float difficulty, Array<int>& classes);
    // The player's card level (the average of the selected stack, truncated to 1 ... 100); 1 without a
    // selected stack or when the stack has no weighted card.
    virtual int GetPlayerCardLevel();
    // The player's level.
    virtual int GetPlayerLevel();

    // --- spawn selection --------------------------------------------------------------------------------
    // The mode's spawn points of the current layout; the needed ones are made; the selection is ready.
    void InitSpawnPointSelection();
    bool IsSpawnSelectionReady() const { return m_spawnSelectionReady; }
    const Array<SpawnPointDef*>& GetSpawnPoints() const { return m_spawnPoints; }
    int GetCustomSpawnIndex() const { return m_customSpawnIndex; }
    void SetCustomSpawnIndex(int index) { m_customSpawnIndex = index; }

    // --- state seen by tests and the network layer --------------------------------------------------------
    bool IsNetworkHost() const;
    bool IsConnectionLost() const { return m_connectionLost; }
    float GetConnectionLossTimer() const { return m_connectionLossTimer; }
    float GetTeamSyncTimer() const { return m_teamSyncTimer; }
    float GetWeatherStartTime() const { return m_weatherStartTime; }
    float GetWeatherEndTime() const { return m_weatherEndTime; }
    float GetTimedEnvStart() const { return m_timedEnvStart; }
    float GetTimedEnvEnd() const { return m_timedEnvEnd; }
    bool IsTimedWeatherActive() const { return m_weatherKind != 0; }
    bool AreGameplayTipsEnabled() const { return m_tipsEnabled; }
    float GetGameplayTipTimer() const { return m_tipTimer; }
    const Array<String>& GetBotFirstNames() const { return m_botFirstNames; }
    const Array<String>& GetBotNameQueue() const { return m_botNameQueue; }
    const Array<String>& GetBotNameSuffixes() const { return m_botNameSuffixes; }
    const PaintScheme* GetBrawlPaint() const { return m_brawlPaint; }
    // The end or disconnect frame last shown; none before.
    MenuFrame* GetShownFrame() const { return m_shownFrame; }
    void SetShownFrame(MenuFrame* frame) { m_shownFrame = frame; }
    // The waiting text's lines of the current counts.
    void BuildWaitingText(char16_t* out, int capacity);
    // The team labels' texts as last written (index 0 the player's side).
    const char16_t* GetTeamLabelText(int index) const { return m_teamLabelTexts[index & 1]; }
    // The result code written by OnMatchOver (0 before).
    int GetResultCode() const { return m_result ? m_result->kind : 0; }
    // A draw value 0..100 to use instead of the random one at the next InitMapWeather (tests); <0 none.
    void SetWeatherDrawOverride(float draw) { m_weatherDrawOverride = draw; }

protected:
    // The in-match frame of the kind (skirmish for 3 and 9, free roam for 8, else the team frame); with
    // registerListener its score list follows the scoring manager.
    MenuFrame* GetMatchFrame(bool registerListener);
    // Whether the player's score says the tips are no longer needed (the hill and base scores set it).
    virtual bool HasPlayerLearnedTips() { return false; }
    // The HUD's match timer shows the seconds left.
    virtual void UpdateMatchTimerCounter(float secondsLeft);
    // The base's achievement by result; a quit earns none.
    void ReportModeAchievement(int resultCode) override;
    // Whether the match has a loaded navigation mesh (heights then come from it).
    bool HasNavigationMesh() const;
    // The definition's position and the orientation of its angles (degrees or radians).
    static void GetDefinitionTransform(ObjectDef* definition, Vector3& position, Quaternion& orientation,
                                       bool degrees);
    // Whether the actor stands for a player: a human, a guest, a player's slot or a guest's substitute.
    static bool StandsForPlayer(GameActor* actor);
    // The rounded average effective card level of a build (0 without one).
    static int StackEffectiveLevel(const StackCfg* stack);
    // Fills the first-name and suffix lists and shuffles the queue.
    void InitBotNames();
    // Team 1's paint when the flag is set, else team 0's.
    PaintScheme& GetTeamPaintRecord(bool team1);
    // Refills the name queue from the first-name list in a random order.
    void ShuffleBotNames();
    // Starts one of the two warning sounds unless it is playing (60 or 30).
    virtual void PlayTimeWarning(int seconds);
    // Whether the player's actor ended tied / winning: the game scoring's answer (none without it).
    virtual bool IsPlayerTie();
    virtual bool IsPlayerWinner();
    // The game's scoring with its result settled, or null when the mode scores with the engine's own.
    KelvoCustomScoringManager* GetMatchScoring();
    // The camera follows the player's tank (mode 2); the saved-tank and vehicle members take it.
    void FollowPlayerTank(bool keepVehicles);
    // The shared set-up of the two-team modes (team deathmatch, team last man standing): spawn points, one
    // team AI per team off a guest, the tanks with their class quotas, the camera and the start.
    void SetupTwoTeamMatch(bool lastManStanding);
    // Turns a definition to face the point along the ground (yaw only); one standing on the point keeps its
    // rotation.
    static void FaceTowards(ObjectDef* definition, const Vector3& point);
    // The tanks of the base and hill matches: 14 offline, the host's own, none on a guest; the player at a
    // random index 0 or 1 offline, team i & 1, its team's paint the player's; each placed in its team's spawn
    // circle and turned by ResetDefPosition. The camera then follows the player's tank.
    void SpawnCaptureTeams();
    // The team's score record, or null (no team or no score yet).
    GameTeamScore* GetTeamScoreRecord(int team);
    // Turns a new tank towards the enemy team's spawn point (one on the point keeps its rotation).
    void FaceEnemySpawn(ObjectDef* definition);
    // The object step of the modes without respawn: each object's rules and own step; a tank wrecked in this
    // step is taken out of play, and when it is the player's, the camera watches its destroyer and the HUD
    // shows the spectator set; removed objects are deleted. True when the player's tank was lost in this step.
    bool UpdateObjectsWithoutRespawn();
    // The end of a mode without respawn: the base's result, then won only when the player's tank is alive.
    void FinishEliminationMatch(bool abandoned);
    // The two team labels: the player's team's kills first.
    void UpdateTeamLabels();
    // The end of a free-for-all set-up: the camera follows the player; offline the match starts at once
    // and the chat button hides.
    void FinishSoloSetup();

    Array<SpawnPointDef*> m_spawnPoints; // not owned: the map's definitions
    Array<SpawnPointDef*> m_ownedSpawnPoints; // fallback points made without a map (owned)
    Array<TankDef*> m_ownedTankDefs;          // tank definitions made without a map (owned)
    bool m_spawnSelectionReady = false;
    int m_customSpawnIndex = 0;
    PaintScheme* m_teamPaints[2] = {nullptr, nullptr}; // owned
    PaintScheme* m_brawlPaint = nullptr;               // owned, none until a brawl build
    Array<String> m_botFirstNames;
    Array<String> m_botNameQueue;
    Array<String> m_botNameSuffixes;
    float m_weatherStartTime = CUSTOM_WEATHER_NEVER; // match seconds
    float m_weatherEndTime = CUSTOM_WEATHER_NEVER;   // match seconds
    float m_weatherThird = 0.0f;
    float m_timedEnvStart = -1.0f;
    float m_timedEnvEnd = -1.0f;
    float m_skyValue = 0.0f;
    float m_teamSyncTimer = 0.0f;       // seconds
    float m_connectionLossTimer = 0.0f; // seconds
    bool m_connectionLost = false;
    bool m_tipsEnabled = false;
    float m_tipTimer = 0.0f; // seconds
    float m_weatherDrawOverride = -1.0f;
    MenuFrame* m_shownFrame = nullptr; // the end or disconnect frame last shown (not owned)
    char16_t m_teamLabelTexts[2][16] = {};
};
