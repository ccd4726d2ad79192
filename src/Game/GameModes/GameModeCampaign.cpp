/*
 * Runs one campaign mission from set-up to its end and writes the outcome into the stored unlocks.
 * Each step updates the active objects and retires wrecks; disabling or removing the player's
 * object records a loss and moves the match to its over state. Entering that state runs the whole
 * end at once: sounds and HUD stop, OnMatchOver settles medal, scores and unlocks, and OnMatchEnd
 * shows the end frame. Both read the shared result, so it has to be set before the state changes.
 * A cinematic skip depends on a trigger, a clock and the camera's mode together.
 */
#include "Game/GameModes/GameModeCampaign.h"

#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameModes/KelvoCustomScoring.h"
#include "Game/GameObjects/TankCamera.h"
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/Unlocks.h"
#include "Game/Screens/MissionLauncher.h"
#include "Menus/MatchMenuFrames.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/utils/CVar.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/SoundServices.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
bool CampaignSlotValid(int id) { return id >= 0 && id < UNLOCK_MISSION_COUNT; }

int CampaignMedalPoints(int medal)
{
    if (medal < 0)
        medal = 0;
    if (medal > 3)
        medal = 3;
    return CAMPAIGN_MEDAL_POINTS[medal];
}

// The missions named in an "unlocks" text (separated by blanks) that are still locked become available.
void CampaignOpenNamedMissions(const char* text, Unlocks& unlocks)
{
    MissionList& missions = MissionList::GetInstance();
    const char* p = text;
    while (*p)
    {
        while (*p == ' ')
            ++p;
        const char* end = p;
        while (*end && *end != ' ')
            ++end;
        const size_t length = size_t(end - p);
        // A name of 127 characters is the longest that fits with its terminator. Longer ones are
        // passed over without a message, and trailing blanks yield length 0.
        if (length > 0 && length < 128)
        {
            char name[128];
            std::memcpy(name, p, length);
            name[length] = 0;
            // A name that forms a path out of the missions' folder is no mission.
            if (IsSafeRelativeName(name))
            {
                int k = missions.FindIndex(name);
                if (k < 0 && missions.Load(name))
                    k = missions.FindIndex(name);
                // Only a value below 1 is raised, so a medal already earned on that mission is
                // kept.
                if (CampaignSlotValid(k) && unlocks.missionUnlocks[k] < 1)
                    unlocks.missionUnlocks[k] = 1;
            }
            else
                DebugLog("\nUnlocked mission name %s refused", name);
        }
        p = end;
    }
}
} // namespace

GameModeCampaign::GameModeCampaign() { SetMatchKind(KELVO_KIND_CAMPAIGN); }

MapInfoCfg* GameModeCampaign::GetMission() const
{
    if (m_missionOverride)
        return m_missionOverride;
    return MissionList::GetInstance().Get(GetMapConfig().index);
}

int GameModeCampaign::GetStoredMissionId() const
{
    const MapInfoCfg* mission = GetMission();
    return mission && CampaignSlotValid(mission->campaignId) ? mission->campaignId : -1;
}

// --- objects and the loss rule ----------------------------------------------------------------------------

void GameModeCampaign::ApplyLossRule(GameObject* object)
{
    if (!object || object != GetPlayerObject())
        return;
    // The result goes in before the state, because entering the over state runs OnMatchOver and
    // OnMatchEnd at once and both read it.
    SetResult(KELVO_RESULT_LOST, -1, -1);
    SetMatchState(MATCH_STATE_OVER);
}

void GameModeCampaign::DisableObject(GameObject* object)
{
    // Here the engine disables first and the loss rule follows, so the end of the match runs with
    // the object already disabled; RemoveObject takes the opposite order.
    GameMode::DisableObject(object);
    ApplyLossRule(object);
}

void GameModeCampaign::RemoveObject(GameObject* object)
{
    if (!object)
        return;
    ApplyLossRule(object);
    // Fetched before the engine's removal and used after it. The object itself is not deleted
    // here; UpdateObjects does that after this call.
    GameActor* actor = object->GetActor();
    GameMode::RemoveObject(object);
    if (!actor)
        return;
    if (actor == m_playerActor)
    {
        // The controls and the end frame still speak to the player's actor: it leaves with the match.
        return;
    }
    RemoveActor(actor);
    delete actor;
}

void GameModeCampaign::UpdateObjects()
{
    for (int i = 0; i < m_activeObjects.Length(); ++i)
    {
        GameObject* object = m_activeObjects[i];
        UpdateObjectState(object);
        object->Update();
        if (object->GetState() != GAMEOBJECT_WRECK)
            continue;
        // With A, B, C active and B wrecked at index 1, disabling B moves C to index 1. Stepping i
        // back to 0 lets the loop's increment reach C.
        DisableObject(object);
        // DisableObject took it out of the active list: the next object moved into this place.
        if (i < m_activeObjects.Length() && m_activeObjects[i] != object)
            --i;
        if (!object->AsTank())
            object->SetState(GAMEOBJECT_REMOVED);
    }
    // Collected first, so that removal does not disturb the walk over m_allObjects. A non-tank
    // wreck marked above is gathered in this same step; a tank's wreck waits until its state
    // becomes removed.
    Array<GameObject*> finished;
    for (int i = 0; i < m_allObjects.Length(); ++i)
    {
        GameObject* object = m_allObjects[i];
        if (!object->IsEnabled() && object->GetState() == GAMEOBJECT_REMOVED)
            finished.Add(object);
    }
    for (int i = finished.Length() - 1; i >= 0; --i)
    {
        GameObject* object = finished[i];
        RemoveObject(object);
        ReleaseObjectEverywhere(object);
        delete object;
    }
}

// --- set-up and the match step ------------------------------------------------------------------------------

void GameModeCampaign::SetupMatch()
{
    if (m_playerActor && m_camera)
        if (GameObject* player = GetPlayerObject())
            m_camera->SetTargetObject(player);
    if (m_teams)
        m_teams->SetAllRelations(2);
    HideChatButton();
    const MapInfoCfg* mission = GetMission();
    if (mission && mission->edt && std::strcmp(mission->edt, "tutorial") == 0)
        m_tutorialMission = true;
}

void GameModeCampaign::UpdateMapScript()
{
    // SetMatchState clears m_matchRunning when the mission ends, which stops the map script from
    // then on.
    if (m_matchRunning)
        GameMode::UpdateMapScript();
}

void GameModeCampaign::Update()
{
    GameModeKelvo::Update();
    UpdateCinematicClock(FrameTime);
}

void GameModeCampaign::UpdateCinematicClock(float dt)
{
    if (m_cinematicTrigger && m_camera && m_camera->mode == CAMERA_MODE_PLAY_VIEW)
        m_cinematicTime += dt;
}

// --- checkpoints --------------------------------------------------------------------------------------------

uint8_t GameModeCampaign::GetCheckpoint()
{
    const int id = GetStoredMissionId();
    // Only the low byte counts: a stored 259 reads as 3. A mission without a slot reports
    // checkpoint 0.
    return id < 0 ? 0 : uint8_t(GetSettings().unlocks.missionCheckPoint[id] & 0xFF);
}

void GameModeCampaign::SetCheckpoint(uint8_t checkpoint)
{
    const int id = GetStoredMissionId();
    if (id < 0)
        return;
    GetSettings().unlocks.missionCheckPoint[id] = checkpoint;
    GetSettings().Save();
}

// --- the end of a mission -------------------------------------------------------------------------------------

int GameModeCampaign::GetEndBonus(GameActor* /*actor*/)
{
    if (!m_result || m_result->kind != KELVO_RESULT_WON)
        return 0;
    int medal = 1;
    GameScore* score = m_playerActor ? m_playerActor->GetScore() : nullptr;
    if (GameScore* custom = score ? score->AsCustomScore() : nullptr)
        medal = static_cast<KelvoScore*>(custom)->summary.medal;
    if (medal > 3)
        medal = 3;
    Unlocks& unlocks = GetSettings().unlocks;
    const int id = GetStoredMissionId();
    int previous = 0;
    if (id >= 0)
    {
        unlocks.missionCheckPoint[id] = 0;
        // The slot holds medal + 1, with 1 for merely available, so a stored 3 means medal 2. It
        // must be read before OnMatchOver stores the new medal, or a better medal would be paid as
        // a repeat.
        if (unlocks.missionUnlocks[id] >= 1)
            previous = unlocks.missionUnlocks[id] - 1;
    }
    // Medal 3 over a stored medal 2 pays 500 - 200 = 300; winning medal 2 again pays a tenth of
    // 200, which is 20.
    if (previous < medal)
        return CampaignMedalPoints(medal) - CampaignMedalPoints(previous);
    return int(float(CampaignMedalPoints(medal)) * 0.1f);
}

void GameModeCampaign::SetMatchState(uint8_t state)
{
    // Makes the end run once: the over state is stored before the handlers run, so a nested or
    // repeated call returns here.
    if (state == m_matchState)
        return;
    if (state != MATCH_STATE_OVER)
    {
        GameModeKelvo::SetMatchState(state);
        return;
    }
    m_matchState = state;
    GetScoringManager()->SetEnabled(false);
    GetSoundServices().StopAllSounds();
    if (m_hud)
        m_hud->SetEnabled(false);
    OnMatchStopped();
    m_matchRunning = false;
    // Has to precede OnMatchEnd, because it creates the result when none was set and the end frame
    // shows that result's values.
    OnMatchOver(false);
    // The end is handled here, once: the engine's state step must not handle it again.
    m_matchOverHandled = true;
    OnMatchEnd();
}

void GameModeCampaign::OnMatchOver(bool /*abandoned*/)
{
    if (!m_result)
        CreateResultInfo();
    const bool won = m_result->kind == KELVO_RESULT_WON;
    int medal = 0;
    auto* scoring = dynamic_cast<KelvoCustomScoringManager*>(GetScoringManager());
    if (won)
    {
        // A negative valueA carries no medal, so one is derived from the result. Anything below 2
        // then becomes 1, so a win never counts for less than the lowest medal.
        medal = m_result->valueA;
        if (medal < 0)
            medal = GetMedalFromResult(m_result);
        if (medal < 2)
            medal = 1;
        // The medal reaches the score before FinalizeScores runs. The stored unlock is raised only
        // afterwards, which keeps the previous medal readable for GetEndBonus until then.
        if (scoring)
            SetScoreMedal(medal);
    }
    if (scoring)
        scoring->FinalizeScores();
    if (won)
    {
        Unlocks& unlocks = GetSettings().unlocks;
        const MapInfoCfg* mission = GetMission();
        const int m = mission ? mission->campaignId : -1;
        const int stored = CampaignSlotValid(m) ? unlocks.missionUnlocks[m] : 1;
        // The stored value only goes up: medal 2 writes 3 over a stored 2, while a stored 4 from
        // medal 3 is kept.
        if (stored < medal + 1)
            unlocks.SetMissionUnlock(m, medal + 1);
        // The following slot is opened only from locked, so a medal already earned there stays;
        // the last slot has no successor.
        if (CampaignSlotValid(m) && CampaignSlotValid(m + 1) && unlocks.missionUnlocks[m + 1] < 1)
            unlocks.SetMissionUnlock(m + 1, 1);
        if (mission && mission->unlocks && mission->unlocks[0])
        {
            CampaignOpenNamedMissions(mission->unlocks, unlocks);
            UnlocksMgr::GetInstance().FireMissionWinEvents(m, mission->spawnIndex);
        }
        // A won mission starts from its beginning next time.
        if (CampaignSlotValid(m))
            unlocks.missionCheckPoint[m] = 0;
        GetSettings().Save();
    }
    ReportModeAchievement(m_result->kind);
    RecordMatchStatistics();
}

void GameModeCampaign::ReportModeAchievement(int resultCode) { ReportEvent(resultCode == KELVO_RESULT_WON ? 5 : 6); }

void GameModeCampaign::OnMatchEnd()
{
    CampaignEndMenuFrame* frame = CampaignEndMenuFrame::GetInstance();
    const int kind = m_result ? m_result->kind : 0;
    frame->SetResult(kind == KELVO_RESULT_WON, m_result ? m_result->valueB : 0);
    CloseLoadingOverlay();
    ShowOverlayFrame(frame);
    ShowPauseScreen();
    PlayMatchMusic(kind);
}

// --- cinematics -----------------------------------------------------------------------------------------------

void GameModeCampaign::SetCinematicSkip(TriggerDef* trigger, float minimumSeconds)
{
    m_cinematicTrigger = trigger;
    m_cinematicMinimum = minimumSeconds;
    m_cinematicTime = 0.0f;
}

bool GameModeCampaign::IsCameraTimerDone() const
{
    return m_cinematicTrigger && m_cinematicTime >= m_cinematicMinimum;
}

void GameModeCampaign::SkipCinematic()
{
    // Needs a trigger to be set, which OnControl ensures through IsCameraTimerDone. The member is
    // cleared below, which stops the clock and makes a second skip press fall through.
    TriggerDef* trigger = m_cinematicTrigger;
    if (trigger->IsRunning())
        trigger->stopMark = true;
    else
    {
        // The skip trigger is what the button calls: it runs from its first action, even when the map left it
        // disabled until the skip (enabling starts the script over).
        trigger->skipMark = true;
        trigger->SetEnabled(true);
    }
    // The skipped cinematic hands the view back to the player's tank: through the camera's own exit, which
    // restores the HUD elements and the field of view the cinematic kept, then the driving view afresh.
    m_cinematicTrigger = nullptr;
    if (m_camera)
    {
        if (GameObject* player = GetPlayerObject())
            m_camera->SetTargetObject(player);
        m_camera->EndCinematic(false);
        m_camera->SetMode(CAMERA_MODE_DRIVING);
    }
}

bool GameModeCampaign::OnControl(GameAction& action)
{
    // A skip pressed too early, or outside the play view, is not swallowed but passed on to the
    // game layer like other actions.
    if (action.id == CAMPAIGN_ACTION_SKIP_CINEMATIC && m_matchState == MATCH_STATE_RUNNING && m_camera &&
        m_camera->mode == CAMERA_MODE_PLAY_VIEW && IsCameraTimerDone())
    {
        SkipCinematic();
        return true;
    }
    return GameModeKelvo::OnControl(action);
}

// --- restart --------------------------------------------------------------------------------------------------

bool RestartMission()
{
    auto* mode = dynamic_cast<GameModeCampaign*>(GetCurrentGameMode());
    if (!mode)
        return false;
    // Clearing the checkpoint makes the restart begin at the start of the mission, not where the
    // last checkpoint left it.
    const int id = mode->GetStoredMissionId();
    if (id >= 0)
        GetSettings().unlocks.missionCheckPoint[id] = 0;
    GetSettings().Save();
    StartMissionFromList(mode->GetMapConfig().index);
    return true;
}

const char* RestartMapCommand(std::vector<std::string>* /*args*/)
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode || !mode->IsCampaign())
        return "Ceva e pierdut pe aici!";
    RestartMission();
    return "";
}
