#pragma once
// GameModeCampaign (kind 2): one mission of the single-player campaign. The map's script drives it, every
// other object is an enemy, the mission is lost the moment the player's object is disabled or removed, and
// a won mission raises its stored medal, unlocks the missions after it, grants its end bonus and saves the
// settings. The mission's checkpoint (set by the script's "checkpoint" action) is stored at once, so that a
// new load starts the checkpoint-bound definitions and triggers from it.
#include "Game/GameModes/GameModeKelvo.h"

#include <string>
#include <vector>

class MapInfoCfg;
class TriggerDef;

// Medal points of the end bonus for medals 0..3.
constexpr int CAMPAIGN_MEDAL_POINTS[4] = {0, 100, 200, 500};
// The mission action that skips a running cinematic.
constexpr int CAMPAIGN_ACTION_SKIP_CINEMATIC = 89;

class GameModeCampaign : public GameModeKelvo
{
public:
    GameModeCampaign();

    // The mission entry of the match: the one set for tests, else the missions list's entry of the map
    // config's index. None when neither exists (then nothing is stored or cleared).
    MapInfoCfg* GetMission() const;
    void SetMission(MapInfoCfg* mission) { m_missionOverride = mission; }
    // The entry's campaign id when it lies in 0..127 (a slot of the stored mission values), else -1.
    int GetStoredMissionId() const;

    // --- the engine's hooks ---------------------------------------------------------------------------------
    // Cinematic skip (action 89), then the game layer's actions.
    bool OnControl(GameAction& action) override;
    // Each active object: its state rule and step; one now destroyed (state 2) is disabled and, unless it is
    // a tank (whose wreck stays), set to state 3. Then the disabled objects in state 3 are removed and
    // deleted, the last first.
    void UpdateObjects() override;
    // The loss rule, then the engine's disabling.
    void DisableObject(GameObject* object) override;
    // The loss rule, the engine's removal, then the object's actor leaves the match (a computer actor is
    // deleted; the player's actor stays with the match until it unloads, as the controls still hold it).
    void RemoveObject(GameObject* object) override;
    // The camera follows the player, every team the enemy of every other, the chat button hidden, and the
    // tutorial flag from the entry's map name.
    void SetupMatch() override;
    // The map's definitions and triggers step only while the match runs.
    void UpdateMapScript() override;
    // A cinematic's clock runs while the camera shows it.
    void Update() override;
    int GetModeMask() override { return 5; }
    uint8_t GetCheckpoint() override;
    // Stores the checkpoint at the mission's id and saves the settings.
    void SetCheckpoint(uint8_t checkpoint) override;
    // 0 unless won: value(new medal) - value(stored medal) when better, else a tenth of value(new medal).
    // Clears the mission's checkpoint.
    int GetEndBonus(GameActor* actor) override;
    // State 3 ends the mission at once: sounds stop, the HUD is off, OnMatchOver and OnMatchEnd run.
    void SetMatchState(uint8_t state) override;
    // A won mission's medal, scores, unlocks and checkpoint, the settings saved; achievements and statistics.
    void OnMatchOver(bool abandoned) override;
    // The campaign end frame (won or lost, with the result's value), the pause screen and the result music.
    void OnMatchEnd() override;
    bool IsCampaign() const override { return true; }
    bool ReducesDamageScore() override { return m_tutorialMission; }
    bool IsTutorialMission() const { return m_tutorialMission; }
    // Achievement event 5 for a win, else 6.
    void ReportModeAchievement(int resultCode) override;

    // --- cinematics -------------------------------------------------------------------------------------------
    // The trigger a skip of the cinematic on screen goes to (not owned; null: none) and the time (seconds) the
    // cinematic must have run before it may be skipped. The clock starts again.
    void SetCinematicSkip(TriggerDef* trigger, float minimumSeconds) override;
    TriggerDef* GetCinematicTrigger() const { return m_cinematicTrigger; }
    float GetCinematicTime() const { return m_cinematicTime; }
    // The clock runs (seconds) while a cinematic trigger is set and the camera shows the play view.
    void UpdateCinematicClock(float dt);
    // A cinematic trigger is set and its clock has reached the minimum.
    bool IsCameraTimerDone() const;

    // The lost result (code 1, medal -1, value -1) and the end, when the object is the player's. Disabling and
    // removal apply it; the tutorial has its own.
    virtual void ApplyLossRule(GameObject* object);

private:
    void SkipCinematic();

    MapInfoCfg* m_missionOverride = nullptr; // not owned
    TriggerDef* m_cinematicTrigger = nullptr; // not owned
    float m_cinematicTime = 0.0f;        // seconds
    float m_cinematicMinimum = 0.0f;     // seconds
    bool m_tutorialMission = false;
};

// Clears the current mission's checkpoint, saves the settings and starts the same entry of the missions
// list again. False when no campaign mission is running.
bool RestartMission();
// The console's "restart_map": RestartMission in a campaign match, else the answer
// "Ceva e pierdut pe aici!" and nothing changes.
const char* RestartMapCommand(std::vector<std::string>* args);
