#pragma once
// GameModeTutorial (kind 15): the in-match tutorial on the "tutorial" map. The player's side is four fixed,
// invulnerable tanks (the player's and three allies) and up to twelve enemies stand at named map points. The
// control widgets start hidden and a fixed nine-phase script (GameModeTutorialScript.cpp) reveals them one by
// one with messages, tips, way points, targets, hints and orders to the computer tanks. The tutorial is lost
// the moment the player's tank is disabled or removed, and completed at the end of its closing phase (medal 3,
// unlock value 4, achievement event 23). It ends a mission as the campaign does (the same result, medal and
// unlock rules), but it plays none of the campaign's rules over its tanks: their builds stay as it makes them,
// it keeps no checkpoints, and nothing is ever moved back onto the map.
#include "Game/GameModes/GameModeCampaign.h"

class GameObjective;
class HudHighlight;
class NavigatorAIController;
class ObjectDef;
class PSystem;
class StackCfg;
class TankDef;
class TankHUD;
class TankObject;

constexpr int TUTORIAL_MODE_MASK = 32769;
constexpr int TUTORIAL_PLAYER_TANKS = 4;
constexpr int TUTORIAL_ENEMY_TANKS = 12;
// The game actions the tutorial gates: fire, the next ammunition, the mortar toggle, the cinematic skip.
constexpr int TUTORIAL_ACTION_FIRE = 7;
constexpr int TUTORIAL_ACTION_NEXT_AMMO = 57;
constexpr int TUTORIAL_ACTION_MORTAR = 84;
// The pad input type the tutorial writes into the current pad block when it starts (a type other than 1 and 2
// keeps the default pad tables; the next frame's roll of the pad blocks replaces it).
constexpr int TUTORIAL_BINDING_SET = 5;
// The slow motion the world runs at while the player first lines up a shot.
constexpr float TUTORIAL_SLOW_MOTION = 0.0001f;

class GameModeTutorial : public GameModeCampaign
{
public:
    GameModeTutorial();
    ~GameModeTutorial() override;

    // --- the engine's hooks -----------------------------------------------------------------------------
    // Locks of fire and mortar, the open tip, the ammunition gate, then the campaign's cinematic skip and the
    // game layer's actions.
    bool OnControl(GameAction& action) override;
    // Action 57 (next ammunition) is refused below phase 4.
    bool IsControlAllowed(int action) override;
    // Both sides, the hidden widgets, phase 0.
    void SetupMatch() override;
    // The tips, hints and highlight; the phase machine while no tip is open.
    void Update() override;
    // The HUD, the highlight during the damage-indicator hint, the tip panel.
    void RenderHud() override;
    // A touch while a tip has been open for more than a second asks to close it.
    void OnTouchDown(int pointerId, int x, int y) override;
    int GetModeMask() override { return TUTORIAL_MODE_MASK; }
    // No checkpoints in the tutorial.
    uint8_t GetCheckpoint() override { return 0; }
    void SetCheckpoint(uint8_t) override {}
    // The tutorial never moves a stuck or requested object.
    void RepositionObject(GameObject*, const Vector3*) override {}
    // The tutorial's tanks keep the builds it gives them.
    bool IsCampaign() const override { return false; }
    bool ReducesDamageScore() override { return true; }
    // In phase 3 a shot of the player's tank brings the world back to full speed and stops the fire buttons'
    // pulse.
    void OnTutorialEvent(GameObject* object, int value) override;

    // --- the result ---------------------------------------------------------------------------------------
    // Won with medal 3; the mission's list slot raised to unlock value 4; achievement event 23.
    void CompleteTutorial();
    // The loss (code 1, medal -1, value -1) and the end, when the object is the player's tank, with the time
    // back at its normal pace; the campaign's disabling and removal apply it.
    void ApplyLossRule(GameObject* object) override;
    void Unload() override;

    // --- what the script and tests read -----------------------------------------------------------------------
    TankObject* GetPlayerTank() const { return m_playerTank; }
    // The player-side tank (0 the player's at start, 1..3 the allies); null outside or when not made.
    TankObject* GetAlly(int index) const;
    // The enemy of that number 0..11; null when its map point was missing.
    TankObject* GetEnemy(int index) const;
    int GetPhase() const { return m_phase; }
    int GetStep() const { return m_step; }
    float GetPhaseTimer() const { return m_timer; }
    bool IsTipOpen() const { return m_tipOpen; }
    bool IsFireLocked() const { return !m_fireUnlocked; }
    bool IsMortarLocked() const { return !m_mortarUnlocked; }
    float GetTimeMultiplier() const;
    void SetTimeMultiplier(float value);
    GameObjective* GetWaypoint() const { return m_waypoint; }
    HudHighlight* GetHighlight() const { return m_highlight; }
    // Tests and tools put the script where they need it.
    void SetPhase(int phase, int step, float timer);
    // The text of a "strings" index, "DUMMY" when the table has none.
    static const char16_t* TutorialText(int index);
    // Logs the phase changes with their match time (the walkthrough reads them).
    void SetPhaseLog(bool on) { m_logPhases = on; }

    // --- the script's operations (GameModeTutorialScript.cpp) ----------------------------------------------------
    void ShowTutorialMessage(int textIndex, float seconds);
    // The way-point text with the point's distance in metres (ground plane, rounded).
    void ShowWaypointHint(const char* pointName);
    void ClearTutorialMessage();
    void ShowTip(int id);
    void CloseTip();
    void PlaceWaypoint(const char* pointName);
    void RemoveWaypoint();
    void MarkTarget(GameObject* object);
    void HideControlWidgets();
    // The tank's controls on again; drive keys the player holds then drive it.
    void GiveControlsBack(TankObject* tank);
    // One frame of the phase machine.
    void RunPhase();

private:
    // Builds player-side tank i (0..3) at its map point; returns it or null.
    TankObject* BuildPlayerTank(int index);
    // Builds enemy n (0..11) at its map point; null when the point is missing.
    TankObject* BuildEnemyTank(int index);
    // The stack of the card names, then the shared names (level 1, quality 1; unknown names add nothing),
    // then the first class card of the tank class.
    StackCfg* MakeCardStack(const char* const* names, int count, const char* const* shared, int sharedCount,
                            int tankClass);
    // The definition at the named point (position and rotation), added to the map's definitions.
    TankDef* NewTankDefAt(const char* pointName, bool& pointFound);
    TankObject* SpawnTutorialTank(TankDef* definition);
    NavigatorAIController* NavigatorOf(GameObject* object) const;
    bool PointPosition(const char* name, Vector3& out) const;
    float DistanceToPoint(const char* name) const;
    bool IsDestroyed(int enemy) const;
    void SetPhaseNow(int phase);
    void HintShown();
    TankHUD* Hud() const;
    // The per-phase rules (GameModeTutorialScript.cpp).
    void RunPhase0();
    void RunPhase1();
    void RunPhase2();
    void RunPhase3();
    void RunPhase4();
    void RunPhase5();
    void RunPhase6();
    void RunPhase7();
    void RunPhase8();
    void UpdateHint(float interval);

    Array<TankDef*> m_playerDefs;
    Array<TankObject*> m_playerTanks; // index 0 the player's at start, 1..3 the allies
    Array<TankDef*> m_enemyDefs;      // by enemy number; null where the point is missing
    Array<TankObject*> m_enemyTanks;  // by enemy number; null where the point is missing
    TankObject* m_playerTank = nullptr; // the tank the player drives (ally 3 after the take-over)
    HudHighlight* m_highlight = nullptr; // owned
    int32_t m_phase = 0;
    int32_t m_step = 0;
    float m_timer = 0.0f; // seconds
    GameObjective* m_waypoint = nullptr; // owned by the mode's objectives
    ObjectDef* m_waypointDef = nullptr;  // the way point's definition, kept by the map
    PSystem* m_waypointEffect = nullptr; // owned by the effect manager
    bool m_tipOpen = false;
    bool m_tipPending = false;
    bool m_tipClosed = false;
    bool m_closeRequest = false;
    float m_tipTime = 0.0f; // seconds
    bool m_hintRunning = false;
    float m_hintTime = 0.0f; // seconds
    bool m_hintDue = false;
    bool m_fireUnlocked = false;
    bool m_mortarUnlocked = false;
    bool m_logPhases = false;
    float m_runTime = 0.0f; // seconds the script has run (the phase log)
};
