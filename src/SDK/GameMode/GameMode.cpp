/*
 * Manages the replaceable parts of one match, such as its scoring, navigation, HUD, camera and
 * controls, and tracks which match is current. Setters that take ownership delete the old part,
 * while the Exchange methods hand it back to the caller. While a controls manager exists, a new
 * HUD, camera, debugger or player actor also replaces the old one there; CreateControls registers
 * whatever was set earlier. PollControls gathers input and UpdateControls delivers it, both held
 * back by a pause or an overlay. The distance cache has to change together with the current mode
 * pointer.
 */
#include "SDK/GameMode/GameMode.h"

#include <cstring>
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectSighting.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponAI.h"
#include "SDK/Graphics/DebugGraphicUtils.h"

#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMode/GameModeDebugger.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameNavigation/RespawnZones.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObjectStealth.h"
#include "SDK/GameObjects/GameObjective.h"
#include "SDK/GameObjects/ObjectRecorder.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Input/ControlsManager.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Input/InputManagerDispatcher.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"

namespace
{
// Owning in practice: SetCurrentGameMode deletes the mode held here, whereas
// ExchangeCurrentGameMode passes that duty to its caller.
GameMode* g_currentGameMode = nullptr;
}

GameMode::~GameMode()
{
    // The derived part of the object is already destroyed here, so the qualified call names the
    // version that runs: this class's own.
    GameMode::Unload();
    SetScoringManager(nullptr);
    // True only when the current mode is deleted directly. SetCurrentGameMode installs the
    // successor before deleting the old mode, so this test then fails and the successor's cache
    // world stays in place.
    if (g_currentGameMode == this)
    {
        g_currentGameMode = nullptr;
        CameraDistanceCache::GetInstance()->SetWorld(nullptr);
    }
}

void GameMode::SetScoringManager(GameScoringManager* manager)
{
    // Setting the same manager again must do nothing, or the code below would delete it and then
    // store the dead pointer. The other owning setters here start with the same test.
    if (manager == m_customScoring)
        return;
    if (m_customScoring)
    {
        // Actors must not keep scores of a manager that is gone.
        m_customScoring->Clear();
        delete m_customScoring;
    }
    m_customScoring = manager;
}

void GameMode::SetNavigation(GameNavigation* navigation)
{
    if (navigation == m_navigation)
        return;
    // The respawn map points at the old navigation: it goes with it.
    SetRespawnMap(nullptr);
    delete m_navigation;
    m_navigation = navigation;
}

void GameMode::SetRespawnMap(RespawnZones* respawnMap)
{
    if (respawnMap == m_respawnMap)
        return;
    delete m_respawnMap;
    m_respawnMap = respawnMap;
}

// Unlike SetNavigation(nullptr), this leaves the respawn map alone, and that map holds a pointer
// to the navigation.
void GameMode::DestroyNavigation()
{
    delete m_navigation;
    m_navigation = nullptr;
}

void GameMode::DestroyRespawnMap()
{
    // Its registration with the message system goes with it.
    delete m_respawnMap;
    m_respawnMap = nullptr;
}

void GameMode::DebugDraw(bool flag)
{
    // The map's triggers draw in both views, the flag being their pass.
    if (m_mapEditor)
        m_mapEditor->RenderTriggers(flag ? 1 : 0);
    // A true flag is the triggers' pass only; everything below belongs to the other view.
    if (flag)
        return;
    if (m_navigation)
        m_navigation->DebugDraw();
    if (m_debugger)
        m_debugger->DebugDraw();
    if (m_teams)
        m_teams->DebugDrawTeams();
    if (m_respawnMap)
        m_respawnMap->DebugDraw();
    if (m_sighting)
        m_sighting->DebugDraw();
    // Every armed weapon's aiming AI: its lead, firing and velocity lines on the "ai" layer.
    if (DebugGraphicUtils::Instance()->IsLayerEnabled(DebugGraphicUtils::kLayerAi))
        for (GameObject* object : m_allObjects)
            if (object)
                for (Weapon* weapon : object->GetWeapons())
                    if (WeaponAI* ai = weapon ? weapon->GetWeaponAI() : nullptr)
                        ai->DebugDraw();
    // The actors' AIs (a navigator draws its path on the AI layer) and their controllers.
    for (GameActor* actor : m_actors)
    {
        if (GameAI* ai = actor ? actor->GetAI() : nullptr)
            ai->DebugDraw();
        // The controllers' goal lines.
        if (AIController* controller = actor ? actor->GetController() : nullptr)
            controller->DebugDraw();
    }
}

void GameMode::SetSighting(GameObjectSighting* sighting)
{
    if (sighting == m_sighting)
        return;
    delete m_sighting;
    m_sighting = sighting;
}

void GameMode::CreateRecorder()
{
    DestroyRecorder();
    m_recorder = new ObjectRecorderSet();
}

void GameMode::DestroyRecorder()
{
    delete m_recorder;
    m_recorder = nullptr;
}

void GameMode::AddObjective(GameObjective* objective)
{
    // The list owns its entries and ClearObjectives deletes each one, so a duplicate would be
    // deleted twice. A null objective is skipped without a report, provided the list holds no
    // null.
    const bool present = m_objectives.Contains(objective);
    KV_ERROR_MSG(!present, "Game Objective already in objective list.");
    if (objective && !present)
        m_objectives.Add(objective);
}

GameObjective* GameMode::FindObjective(const char* name) const
{
    if (!name)
        return nullptr;
    // Objectives without a name are passed over, since strcmp needs two valid strings.
    for (GameObjective* objective : m_objectives)
        if (objective->GetName() && std::strcmp(objective->GetName(), name) == 0)
            return objective;
    return nullptr;
}

void GameMode::ClearObjectives()
{
    for (int i = m_objectives.Length() - 1; i >= 0; --i)
        delete m_objectives[i];
    m_objectives.Clear();
}

void GameMode::UpdateObjectives()
{
    for (GameObjective* objective : m_objectives)
        objective->UpdateTargetMarks();
}

void GameMode::CreateTeams()
{
    delete m_teams;
    m_teams = new GameTeamList();
    m_teams->Reset();
    m_teams->SetAllRelations(TEAM_RELATION_ENEMY);
}

void GameMode::SetDebugger(GameModeDebugger* debugger)
{
    if (debugger == m_debugger)
        return;
    if (m_controls)
    {
        // The old debugger leaves the listener list before it is deleted below, so the manager is
        // not left with a dangling listener.
        m_controls->RemoveListener(m_debugger);
        if (debugger)
            m_controls->AddListener(debugger);
    }
    delete m_debugger;
    m_debugger = debugger;
}

void GameMode::SetHud(GameHUD* hud)
{
    if (hud != m_hud)
        delete ExchangeHud(hud);
}

GameHUD* GameMode::ExchangeHud(GameHUD* hud)
{
    GameHUD* old = m_hud;
    // Null is returned both when no HUD was set and when this one is already in place. A caller
    // that deletes the result, as SetHud does, therefore cannot delete the HUD in use.
    if (hud == old)
        return nullptr;
    if (m_controls)
    {
        m_controls->RemoveDispatcher(old);
        if (hud)
            m_controls->AddDispatcher(hud);
    }
    m_hud = hud;
    return old;
}

void GameMode::UpdateHud()
{
    if (m_hud)
        m_hud->Update();
}

void GameMode::RenderHud()
{
    if (!m_hud)
        return;
    if (m_hud->AsDerivedHud())
        m_hud->PreRender();
    m_hud->Render();
}

void GameMode::SetCamera(GameCamera* camera)
{
    if (camera != m_camera)
        delete ExchangeCamera(camera);
}

// Works like ExchangeHud, but the camera is a listener rather than a dispatcher. A scene that
// draws through some third camera, neither the old one nor none, keeps it.
GameCamera* GameMode::ExchangeCamera(GameCamera* camera)
{
    GameCamera* old = m_camera;
    if (camera == old)
        return nullptr;
    if (m_controls)
    {
        m_controls->RemoveListener(old);
        if (camera)
            m_controls->AddListener(camera);
    }
    // The scene draws through the mode's camera: it follows the change and never keeps one that is gone.
    if (Scene* scene = GetScene(); scene && (scene->camera == old || !scene->camera))
        scene->camera = camera;
    m_camera = camera;
    return old;
}

// Moves the player's role from one actor to another. The old actor stops listening before the
// pointer changes, and the new one has its options, view, AI, kind and score set in that order.
void GameMode::SetPlayerActor(GameActor* actor)
{
    if (actor == m_playerActor)
        return;
    if (m_controls)
        m_controls->RemoveListener(m_playerActor);
    // A player actor that an idle AI can take over goes back to the computer.
    if (m_playerActor && m_playerActor->GetAI() && !m_playerActor->GetAI()->IsEnabled())
        m_playerActor->SetKind(ACTOR_KIND_AI);
    m_playerActor = actor;
    if (!actor)
    {
        // Without an actor the camera target and the HUD owner are cleared too, so neither stays
        // on the former player's object.
        SetFollowedObject(nullptr);
        return;
    }
    if (m_controls)
        m_controls->AddListener(actor);
    // The object takes the player's option bits before the camera follows it: a camera that measures its
    // angles in the world for an object holding its aim there (a tank's stabilised turret) sets them up from
    // the frame the object is in when it starts following, so the first frame already looks where it aims.
    SetObjectOptions(actor->GetObject(), 0, GetPlayerOptionBits());
    SetFollowedObject(actor->GetObject());
    // The computer stops steering what the player now controls. The disabled AI is also the sign
    // by which a later call hands this actor back to the computer.
    if (GameAI* ai = actor->GetAI())
        ai->SetEnabled(false);
    actor->SetKind(ACTOR_KIND_LOCAL_PLAYER);
    // An actor that already has a score keeps it. Otherwise the actor registers itself first, and
    // only if that leaves it without a score does the manager in use add one.
    if (!actor->GetScore())
        actor->RegisterScore();
    if (!actor->GetScore())
        GetScoringManager()->AddScore(actor);
}

GameObject* GameMode::GetPlayerObject() const { return m_playerActor ? m_playerActor->GetObject() : nullptr; }

// The camera and HUD present now get the object, null included. ExchangeCamera and ExchangeHud do
// not pass it on, so a part installed later needs its target set separately.
void GameMode::SetFollowedObject(GameObject* object)
{
    m_followedObject = object;
    if (m_camera)
        m_camera->SetTargetObject(object);
    if (m_hud)
        m_hud->SetOwner(object);
}

ControlsDispatcher* GameMode::CreateInputDispatcher() { return new InputManagerDispatcher(); }

void GameMode::CreateControls()
{
    // A second call must not replace the manager, which would lose the existing registrations.
    if (m_controls)
        return;
    m_controls = new ControlsManager();
    m_inputDispatcher = CreateInputDispatcher();
    // A subclass may return no dispatcher; the HUD can still feed the manager then.
    if (m_inputDispatcher)
        m_controls->AddDispatcher(m_inputDispatcher);
    if (m_hud)
        m_controls->AddDispatcher(m_hud);
    if (m_camera)
        m_controls->AddListener(m_camera);
    m_controls->AddListener(this);
    if (m_debugger)
        m_controls->AddListener(m_debugger);
    if (m_playerActor)
        m_controls->AddListener(m_playerActor);
}

void GameMode::DestroyControls()
{
    if (!m_controls)
        return;
    // Both dispatchers are taken out before the manager goes. The HUD lives on as the mode's own
    // part, while the input dispatcher is deleted last, after the manager that used it.
    m_controls->RemoveDispatcher(m_inputDispatcher);
    m_controls->RemoveDispatcher(m_hud);
    // Pending actions are still delivered by the manager's destructor: the listeners are alive here.
    delete m_controls;
    m_controls = nullptr;
    delete m_inputDispatcher;
    m_inputDispatcher = nullptr;
}

void GameMode::UpdateControls()
{
    // IsPaused also holds once the match is over, so this one test covers both cases. A queued
    // overlay blocks input even before it is shown.
    if (!m_controls || IsPaused() || GetOverlayScreen() || !IsOverlayQueueEmpty())
        return;
    m_controls->Update();
}

void GameMode::PollControls()
{
    if (!m_controls || IsPaused() || GetOverlayScreen() || !IsOverlayQueueEmpty())
        return;
    // Set on every call, so a manager newly made by CreateControls gets the flag with its first
    // poll.
    m_controls->pollPerFrame = true;
    m_controls->PollDispatchers();
}

bool GameMode::OnControl(GameAction& action)
{
    // Reacting to the End state alone gives one toggle per press. The match state is tested
    // separately because IsPaused is also true after the end, which would otherwise lead to Resume
    // on a finished match.
    if (action.id == ACTION_PAUSE_TOGGLE && action.state == GameActionState::End && m_matchState != MATCH_STATE_OVER)
    {
        if (IsPaused())
            Resume();
        else
            Pause();
    }
    return false;
}

namespace
{
InputManagerDispatcher* PointerDispatcherOf(ControlsDispatcher* dispatcher)
{
    // Gives null for no dispatcher and for one of another type, which a CreateInputDispatcher
    // override may return. The pointer handlers below then drop the event.
    return dynamic_cast<InputManagerDispatcher*>(dispatcher);
}
}

void GameMode::OnTouchDown(int pointerId, int x, int y)
{
    if (InputManagerDispatcher* d = PointerDispatcherOf(m_inputDispatcher))
        d->OnPointerDown(pointerId, x, y);
}

void GameMode::OnTouchUp(int pointerId, int x, int y)
{
    if (InputManagerDispatcher* d = PointerDispatcherOf(m_inputDispatcher))
        d->OnPointerUp(pointerId, x, y);
}

void GameMode::OnTouchMove(int pointerId, int x, int y)
{
    if (InputManagerDispatcher* d = PointerDispatcherOf(m_inputDispatcher))
        d->OnPointerMove(pointerId, x, y);
}

void GameMode::OnInputCancel(int pointerId)
{
    if (InputManagerDispatcher* d = PointerDispatcherOf(m_inputDispatcher))
        d->OnPointerCancel(pointerId);
}

void GameMode::OnInput6(int pointerId, float a, float b)
{
    if (InputManagerDispatcher* d = PointerDispatcherOf(m_inputDispatcher))
        d->OnPointerEvent(pointerId, a, b);
}

void GameMode::OnTap(int pointerId, float a, float b)
{
    if (InputManagerDispatcher* d = PointerDispatcherOf(m_inputDispatcher))
        d->OnTap(pointerId, a, b, 0.0f);
}

GameMode* GetCurrentGameMode() { return g_currentGameMode; }

void SetCurrentGameMode(GameMode* mode)
{
    // Without this test, setting the current mode again would delete it while it stays current.
    if (mode == g_currentGameMode)
        return;
    GameMode* old = g_currentGameMode;
    // The switch comes before the delete, so code run by the old mode's destructor already sees
    // the new mode as current.
    g_currentGameMode = mode;
    // The distance cache answers from the current mode's lists only.
    CameraDistanceCache::GetInstance()->SetWorld(mode ? &mode->GetDistanceWorld() : nullptr);
    // Distances cached for the old mode's objects must not answer for the new one.
    CameraDistanceCache::GetInstance()->Clear();
    delete old;
}

// There is no test for the same mode: passing the current one clears the cache and returns that
// same pointer, which is then still current and must not be deleted.
GameMode* ExchangeCurrentGameMode(GameMode* mode)
{
    GameMode* old = g_currentGameMode;
    g_currentGameMode = mode;
    CameraDistanceCache::GetInstance()->SetWorld(mode ? &mode->GetDistanceWorld() : nullptr);
    CameraDistanceCache::GetInstance()->Clear();
    return old;
}

// The tests run in order and the first that applies decides. For example, an unrestricted mode
// that allows input off the game screen gets false here even under an overlay, but an open chat
// keyboard still blocks it.
bool IsGameInputBlocked()
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode || mode->IsRestricted())
        return true;
    if (mode->GetHud() && mode->GetHud()->IsChatKeyboardOpen())
        return true;
    if (mode->AllowsGameInputOffGameScreen())
        return false;
    IGameScreen* gameScreen = GetGameLayer().GetGameScreen();
    // With no game screen registered this is false, so input counts as blocked.
    bool onGameScreen = gameScreen && GetCurrentScreen() == gameScreen;
    bool covered = QuitGameOverlay::GetInstance()->IsVisible() || GetOverlayScreen() || !IsOverlayQueueEmpty();
    return !onGameScreen || covered;
}
