/*
 * Runs a match whose rules come from a mission object: the mode loads, places and steps the tanks,
 * and asks the mission about spawns, respawns, removals and the result. The launcher starts the
 * game and then hands over the mission type, difficulty and parameters file, which must be set
 * before the loading steps create the mission. Set-up stocks a pool of disabled tanks and spawns
 * the player; each match step updates the objects and ends the match once the mission is finished.
 * Tanks taken out of play return to the pool, so freeing them depends on whether the object lists
 * still hold them. A win raises the drill's stored status, which is not lowered by a weaker later
 * result.
 */
#include "Game/GameModes/GameModeScripted.h"

#include "Game/Configs/MapInfoCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/Missions/GMScript.h"
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/Unlocks.h"
#include "Game/Screens/GameLoadingScreen.h"
#include "Game/Screens/GameScreen.h"
#include "Menus/MatchMenuFrames.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMode/GameModeMessages.h"
#include "SDK/GameNavigation/RespawnZones.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Reflection/MessageSystem/Message.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/PlatformServices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

// Static, so it is shared by all instances of the mode and outlives each of them.
int GameModeScripted::s_resultGrade = 0;

// Keeps the whole part of the result: 2.9 gives 2 and -2.9 gives -2. NaN gives 0.
void GameModeScripted::StoreResultGrade(float result)
{
    // A cast of NaN or of a value beyond the int range is undefined: such results give the nearest bound.
    constexpr float kMax = 2147483520.0f; // the largest float below 2^31
    // NaN has to be caught first: each comparison below is false for it, so it would otherwise
    // reach the cast.
    if (std::isnan(result))
        s_resultGrade = 0;
    else if (result >= kMax)
        s_resultGrade = std::numeric_limits<int>::max();
    else if (result <= -kMax)
        s_resultGrade = std::numeric_limits<int>::min();
    else
        s_resultGrade = static_cast<int>(result);
}

namespace
{
// The slot of a drill key in the status table, -1 outside 200 sets (from 1) of 10.
int ScriptedDrillSlot(int set, int number)
{
    // Sets count from 1 and numbers from 0, so set 0 is refused while number 0 is valid.
    if (set < 1 || set > UNLOCK_DRILL_SET_COUNT || number < 0 || number >= UNLOCK_DRILLS_PER_SET)
        return -1;
    // With ten drills to a set, set 3 and number 4 give (3 - 1) * 10 + 4 = 24.
    return (set - 1) * UNLOCK_DRILLS_PER_SET + number;
}

constexpr int kScriptedSkipAction = 89;
constexpr int kScriptedWonAchievementEvent = 27;
} // namespace

GameModeScripted::GameModeScripted()
{
    SetMatchKind(KELVO_KIND_SCRIPTED);
    m_setupSettings.gameType = KELVO_KIND_SCRIPTED;
}

GameModeScripted::~GameModeScripted()
{
    if (m_listening)
        m_messageSystem.RemoveListener(this);
    // The mission goes before the parameters because it holds a pointer to them. The pool is
    // released here, while the base class's object lists still exist to be searched.
    delete m_mission;
    ReleaseTankPool();
    if (m_paramsOwned)
        delete m_params;
}

void GameModeScripted::ReleaseTankPool()
{
    // Pooled tanks still in the object lists go with them; a removed one is the pool's alone.
    for (GameObject* tank : m_tankPool)
        if (!m_allObjects.Contains(tank))
            delete tank;
    m_tankPool.Clear();
}

void GameModeScripted::Unload()
{
    // Before the lists are emptied: afterwards every pooled tank would look removed and be deleted twice.
    ReleaseTankPool();
    GameModeCustom::Unload();
}

// With owned set, the mode takes over the record and frees it later. Passing the current pointer
// again does not free it and just changes who owns it.
void GameModeScripted::SetParams(MapInfoCfgParams* params, bool owned)
{
    if (params != m_params && m_paramsOwned)
        delete m_params;
    m_params = params;
    m_paramsOwned = owned;
}

// The old name is cleared first, so a refused name leaves no parameters file at all. A null name
// counts as success and means that no file is wanted.
bool GameModeScripted::SetParamsFile(const char* name)
{
    m_paramsFile.clear();
    if (!name)
        return true;
    // The name is built from a mission entry's name: it must stay below the data folder.
    if (!IsSafeRelativeName(name))
    {
        DebugLog("\nParameters file name %s refused", name);
        return false;
    }
    m_paramsFile = name;
    return true;
}

// A drill key outside the table reads as status 0, the same as a drill with nothing stored.
int GameModeScripted::GetStoredDrillStatus() const
{
    const int slot = ScriptedDrillSlot(m_drillSet, m_drillNumber);
    return slot < 0 ? 0 : GetSettings().unlocks.drillsStatus[slot];
}

// The status can only rise: with 2 stored, a medal of 1 changes nothing and 3 replaces it. A key
// outside the table stores nothing.
void GameModeScripted::StoreDrillStatusAtLeast(int medal)
{
    if (ScriptedDrillSlot(m_drillSet, m_drillNumber) < 0)
        return;
    if (GetStoredDrillStatus() < medal)
    {
        GetSettings().unlocks.SetDrillStatus(m_drillSet, m_drillNumber, medal);
        // Saved at once: the win's status is stored after the match-over save, and a player who quits from the
        // end frame would otherwise lose it.
        GetSettings().Save();
    }
}

// --- the mission ---------------------------------------------------------------------------------------------

void GameModeScripted::CreateMission(int type)
{
    // Both loading steps call this; once the mission exists, the later call does nothing, and
    // after a failed creation it tries again.
    if (m_mission)
        return;
    m_mission = GMScript::Create(type);
    if (!m_mission)
    {
        DebugLog("\nMission type %d is none of 0..6: the drill runs without a mission", type);
        return;
    }
    // A record given through SetParams takes precedence, and the parameters file is then not
    // opened.
    if (m_params)
    {
        m_mission->SetMapInfo(m_params);
        // The mission keeps the pointer; the mode still frees the record with itself.
    }
    else if (!m_paramsFile.empty())
    {
        auto* params = new MapInfoCfgParams();
        File* file = FileSystem::Open(m_paramsFile.c_str());
        const bool read = file && params->Load(file);
        if (file)
        {
            file->Close();
            delete file;
        }
        if (read)
        {
            // The mode takes ownership before the mission gets the pointer, so the record lives
            // until the mode replaces it or is destroyed.
            SetParams(params, true);
            m_mission->SetMapInfo(params);
        }
        else
        {
            // After a failed read the player sees an alert, but the mission is kept and goes on
            // without map info.
            delete params;
            char message[1024];
            std::snprintf(message, sizeof(message), "\nFailed to load params file %s", m_paramsFile.c_str());
            message[sizeof(message) - 1] = 0;
            ShowAlertBox("Alert", message);
        }
    }
    m_mission->SetDifficulty(m_difficulty);
}

// The mode owns the mission and deletes the previous one, unless the same pointer is set again.
void GameModeScripted::SetMission(GMScript* mission)
{
    if (mission != m_mission)
        delete m_mission;
    m_mission = mission;
}

// Hands out the tank pooled last, or null when the pool is empty. Once taken, the tank is no
// longer freed by ReleaseTankPool, so it has to go back into the object lists or the pool.
GameObject* GameModeScripted::TakePooledTank()
{
    if (m_tankPool.Length() == 0)
        return nullptr;
    GameObject* tank = m_tankPool[m_tankPool.Length() - 1];
    m_tankPool.Remove(tank);
    return tank;
}

void GameModeScripted::PlaceObject(GameObject* object, const Vector3& position, const Vector3& direction)
{
    if (!object)
        return;
    Quaternion rotation;
    // The heading comes from x and z alone, so a slope in the direction is ignored. Forward is -z:
    // (0, 0, -1) gives heading 0, and (1, 0, 0) gives minus a quarter turn.
    rotation.SetEuler(std::atan2(-direction.x, -direction.z), 0.0f, 0.0f);
    object->SetPosition(position);
    object->SetOrientation(rotation);
}

// --- loading and set-up ------------------------------------------------------------------------------------

void GameModeScripted::OnLoadStep5()
{
    GameModeCustom::OnLoadStep5();
    // Comes after the base class's step and before the mission's own step, which needs the mission
    // to exist.
    CreateMission(m_missionType);
    if (m_mission)
        m_mission->OnLoadStep5(m_mapEditor);
}

void GameModeScripted::OnLoadStep8()
{
    GameModeCustom::OnLoadStep8();
    CreateMission(m_missionType);
    if (m_mission)
        m_mission->OnLoadStep8();
}

void GameModeScripted::PrepareSetupSettings(GameSetupSettings& settings)
{
    GameModeCustom::PrepareSetupSettings(settings);
    settings.timeLimit = 0;
    // The settings and the stored grade get the whole part, so 1.7 becomes 1, while m_difficulty
    // keeps the fraction and CreateMission passes it on in full.
    const float whole = std::trunc(m_difficulty);
    settings.difficulty = whole;
    StoreResultGrade(whole);
}

void GameModeScripted::SetupMatch()
{
    // The flag keeps the mode from being registered twice, as OnMatchOver may register it too.
    if (!m_listening)
        m_listening = m_messageSystem.AddListener(this);
    m_setupSettings.timeLimit = 0;
    InitSpawnPointSelection();
    if (m_mission)
    {
        // All sixteen are made before any enters the pool: a pooled tank would otherwise come back at once.
        Array<GameObject*> made;
        for (int i = 0; i < SCRIPTED_TANK_POOL_SIZE; ++i)
            if (GameObject* tank = m_mission->SpawnMissionTank(Vector3(), Vector3(0.0f, 0.0f, -1.0f), 0, nullptr, 1, ""))
                made.Add(tank);
        for (GameObject* tank : made)
        {
            // The mission is told that each tank is gone before it is disabled and pooled, so the
            // stock does not count as tanks in play.
            m_mission->OnObjectRemoved(tank);
            GameMode::DisableObject(tank);
            m_tankPool.Add(tank);
        }
    }
    if (m_mission)
        m_mission->Prepare();
    SetMatchState(MATCH_STATE_WAITING);
    TankDef* definition = m_mission ? m_mission->CreatePlayerTankDef() : CreatePlayerTankDef();
    if (definition)
    {
        definition->team = 0;
        if (m_mission)
        {
            Vector3 at = m_mission->GetPlayerSpawnPoint();
            // The mission's spawn point is both the search's start and its output, so the player
            // is placed at the point found nearest to it.
            if (m_respawnMap)
                m_respawnMap->FindNearestSpawn(at, &at, true);
            definition->SetPosition(at);
            definition->SetRotation(m_mission->GetPlayerStartRotation());
        }
        GameObject* player = SpawnTankFromDef(definition);
        GameActor* actor = player ? player->GetActor() : nullptr;
        if (actor && actor->GetKind() == ACTOR_KIND_LOCAL_PLAYER)
        {
            SetPlayerActor(actor);
            if (m_mission)
            {
                // The maximum is scaled first, then life is filled up to it: 1000 at a scale of
                // 1.5 gives 1500 of 1500.
                player->SetMaxLife(player->GetMaxLife() * m_mission->GetPlayerLifeScale());
                player->SetLife(player->GetMaxLife());
            }
        }
        if (m_mission && player)
        {
            m_mission->GetMissionKind();
            m_mission->OnGameReady(player);
        }
    }
    FollowPlayerTank(true);
    if (IsOffline())
    {
        // SetMatchState ignores a state that is already set, so the field is put back to waiting
        // to make sure that the change to running goes through.
        m_matchState = MATCH_STATE_WAITING;
        SetMatchState(MATCH_STATE_RUNNING);
    }
    if (m_mission)
        m_mission->AfterSpawn();
    HideChatButton();
}

// --- the match step ------------------------------------------------------------------------------------------

void GameModeScripted::UpdateModeRules()
{
    if (!m_mission)
        return;
    m_mission->Update();
    // The second test keeps a finished mission from ending the match again on later steps.
    if (!m_mission->IsFinished() || m_matchState == MATCH_STATE_OVER)
        return;
    const int result = m_mission->GetResult();
    if (!m_result)
        CreateResultInfo();
    // The result's kind is stored before the state change, so whatever the change sets off can
    // already read it.
    m_result->kind = result;
    SetMatchState(MATCH_STATE_OVER);
    if (result == MISSION_RESULT_WON)
    {
        ReportEvent(kScriptedWonAchievementEvent);
        // SetMatchState may have worked out a medal of 0, so a win is raised to at least 1 here.
        StoreDrillStatusAtLeast(1);
    }
}

void GameModeScripted::UpdateObjects()
{
    m_spawnObjects.Clear();
    for (int i = 0; i < m_activeObjects.Length(); ++i)
    {
        GameObject* object = m_activeObjects[i];
        UpdateObjectState(object);
        object->Update();
        const int32_t state = object->GetState();
        if (state == GAMEOBJECT_WRECK && m_mission)
        {
            // This runs on each step that finds the object a wreck, not once per kill. Respawning
            // is asked about before removal, so it wins when the mission would agree to both.
            m_mission->OnObjectKilled(object);
            if (m_mission->ShouldRespawn(object))
                RespawnObject(object, m_mission->GetRespawnDelay(object));
            else if (m_mission->ShouldRemove(object))
            {
                // A tank is disabled and stays available, while other objects are marked removed
                // and are freed further down in the same step.
                if (object->AsTank())
                    GameMode::DisableObject(object);
                else
                    object->SetState(GAMEOBJECT_REMOVED);
            }
        }
        // The state is read again because the update or the wreck handling may have changed it
        // since.
        if (object->GetState() == GAMEOBJECT_REMOVED)
        {
            DebugLog("\nREMOVING OBJECT %p", static_cast<void*>(object));
            if (m_mission)
                m_mission->OnObjectRemoved(object);
            const bool tank = object->AsTank() != nullptr;
            GameMode::RemoveObject(object);
            // A removed tank is kept in the pool for the mission to use again. Other objects are
            // first released wherever they are still referenced, then deleted.
            if (tank)
                m_tankPool.Add(object);
            else
            {
                ReleaseObjectEverywhere(object);
                delete object;
            }
        }
        // A respawn, a disabling or a removal took the object out of the active list.
        if (i < m_activeObjects.Length() && m_activeObjects[i] != object)
            --i;
        else if (i >= m_activeObjects.Length())
            break;
    }
    if (m_mission)
        m_mission->UpdateMarkedObjects(m_spawnObjects);
}

void GameModeScripted::RenderObjects(int pass)
{
    if (m_mission)
        m_mission->Render(pass);
    GameModeCustom::RenderObjects(pass);
}

void GameModeScripted::GetStartTransform(GameObject* object, Vector3& position, Quaternion& orientation)
{
    // The mission's start place replaces the base class's choice completely; the two are not
    // combined.
    if (m_mission)
        m_mission->GetStartTransform(object, position, orientation);
    else
        GameModeCustom::GetStartTransform(object, position, orientation);
}

void GameModeScripted::CreateHud()
{
    GameModeCustom::CreateHud();
    // The mission is called after the base class has made the HUD, so it can work on the new
    // elements.
    if (m_mission)
        m_mission->OnHudRebuilt();
}

void GameModeScripted::RenderHud()
{
    GameModeCustom::RenderHud();
    // The mission's own HUD is left out while the loading overlay or an overlay frame is showing.
    if (!m_mission || IsLoadingOverlayShown() || GetOverlayFrameCount() > 0)
        return;
    m_mission->RenderHud();
}

// The skip key is used up during a cinematic even without a mission. Other actions go straight to
// GameModeKelvo, passing over the custom mode's handling.
bool GameModeScripted::OnControl(GameAction& action)
{
    // The skip key once released (state 2) while the camera plays a cinematic.
    if (action.id == kScriptedSkipAction && action.state == GameActionState::End &&
        m_matchState == MATCH_STATE_RUNNING && m_camera && m_camera->mode == CAMERA_MODE_PLAY_VIEW)
    {
        if (m_mission)
            m_mission->OnSkip();
        return true;
    }
    return GameModeKelvo::OnControl(action);
}

void GameModeScripted::RepositionObject(GameObject* object, const Vector3* position)
{
    // When the mission returns true it has dealt with the object, and the usual repositioning is
    // skipped.
    if (m_mission && m_mission->OnObjectKilledAt(object, position))
        return;
    GameModeKelvo::RepositionObject(object, position);
}

bool GameModeScripted::IsControlAllowed(int action)
{
    if (m_mission)
        m_mission->GetMissionKind();
    return GameModeKelvo::IsControlAllowed(action);
}

MenuFrame* GameModeScripted::GetPauseMenuFrame() { return PauseCampaignMenuFrame::GetInstance(); }

void GameModeScripted::OnMessage(Message* message)
{
    // Message ids are read only within the game mode category, since the casts below depend on
    // category and id together.
    if (!m_mission || !message || message->GetCategoryId() != MESSAGE_CATEGORY_GAMEMODE)
        return;
    if (message->GetMessageId() == 1)
        m_mission->OnObjectEnabled(static_cast<Message_ObjectEnabled*>(message)->object);
    else if (message->GetMessageId() == 2)
        m_mission->OnObjectDisabled(static_cast<Message_ObjectDisabled*>(message)->object);
}

// --- the end -------------------------------------------------------------------------------------------------

void GameModeScripted::SetMatchState(uint8_t state)
{
    if (state == m_matchState)
        return;
    if (state != MATCH_STATE_OVER)
    {
        // The engine's state change only: the custom match's start banner ("Fight!" and the mode's name) and
        // its voice lines do not belong to a drill.
        GameMode::SetMatchState(state);
        return;
    }
    GameMode::SetMatchState(MATCH_STATE_OVER);
    if (m_mission && m_mission->GetResult() == MISSION_RESULT_WON)
    {
        // The medal is one above the result's valueA: 2 gives medal 3. Without a result record it
        // is -1 + 1 = 0, which does not raise a stored status of 0 or more.
        const int medal = (m_result ? m_result->valueA : -1) + 1;
        StoreDrillStatusAtLeast(medal);
        // A win is saved here even when the medal did not raise the status, in which case
        // StoreDrillStatusAtLeast saved nothing.
        GetSettings().Save();
    }
}

void GameModeScripted::OnMatchOver(bool abandoned)
{
    GameModeCustom::OnMatchOver(abandoned);
    if (!m_listening)
        m_listening = m_messageSystem.AddListener(this);
    if (!m_mission)
        return;
    const int result = m_mission->GetResult();
    m_result->kind = result;
    // Covers a win that reached the end of the match without a stored status; a higher medal is
    // left alone.
    if (result == MISSION_RESULT_WON && GetStoredDrillStatus() < 1)
        StoreDrillStatusAtLeast(1);
}

void GameModeScripted::OnMatchEnd()
{
    // Without a result record, the music and the end frame get kind 0 and the frame's value is 0.
    const int kind = m_result ? m_result->kind : 0;
    PlayMatchMusic(kind);
    if (m_hud)
        m_hud->SetEnabled(false);
    CampaignEndMenuFrame* frame = CampaignEndMenuFrame::GetInstance();
    frame->SetResult(kind == KELVO_RESULT_WON, m_result ? m_result->valueB : 0);
    m_shownFrame = frame;
    // Only an offline match is paused behind the end frame.
    if (IsOffline())
        GetGameLayer().SetGameScreenPaused(true);
    CloseLoadingOverlay();
    ShowOverlayFrame(frame);
    ShowPauseScreen();
}

// --- the drills launcher ---------------------------------------------------------------------------------------

bool StartScriptedMission(int, const char* mapName, int, int scriptKind, const char* paramsFile, int levelNumber,
                          int position)
{
    // The arguments are checked before the mission list is loaded or a game started, so a refused
    // call changes nothing. The kinds 0 to 6 are those CreateMission expects.
    if (!mapName || !mapName[0] || !IsSafeRelativeName(mapName) || !paramsFile || !IsSafeRelativeName(paramsFile) ||
        scriptKind < 0 || scriptKind > 6)
        return false;
    MissionList& missions = MissionList::GetInstance();
    missions.LoadAll();
    const MapInfoCfg* entry = missions.SetupStatic(KELVO_KIND_SCRIPTED, mapName, -1);
    if (!entry)
        return false;
    GameScreen* screen = GameScreen::GetInstance();
    // The map index has to be set before StartGame, which gets no map of its own.
    screen->mapIndex = entry->index;
    if (!screen->StartGame(KELVO_KIND_SCRIPTED, false, nullptr))
        return false;
    // Returns false if the running mode is of another class, although the game has already been
    // started by then.
    auto* mode = dynamic_cast<GameModeScripted*>(GetCurrentGameMode());
    if (!mode)
        return false;
    // The mode exists only after StartGame, so its settings follow here; CreateMission reads the
    // type, difficulty and file during the loading steps.
    mode->SetMissionType(scriptKind);
    mode->SetDifficulty(1.0f);
    mode->SetParamsFile(paramsFile);
    mode->SetDrillKey(levelNumber, position);
    // The loading screen names the mission's kind, known only now.
    GameLoadingScreen::GetInstance()->OnEnter();
    return true;
}
