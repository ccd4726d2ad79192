/*
 * Adds the game layer's part of a match to GameMode: tank players, navigation and respawn data,
 * HUD, camera, air strikes, pause requests and control actions. The Create functions build an
 * object and hand it to the mode through setters such as SetNavigation and SetHud; the respawn map
 * is built on m_navigation, so navigation has to be loaded before it. Reset prepares the air
 * strikes and clears the pause state, Update advances them after the base step, and Unload takes
 * them down. OnControl turns input into HUD changes, pause requests and developer commands, then
 * passes the action to the base.
 */
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameModes/GameModeKelvoHud.h"
#include "Game/GameObjects/Weapons/LiveProjectiles.h"

#include "Game/GameHUD/HudDominationBar.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameObjects/AirStrikeGroups.h"
#include "Game/GameObjects/TankCamera.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/TankPlayer.h"
#include "Game/Input/KelvoInputManagerDispatcher.h"
#include "Game/Network/NetworkGameHandler.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/GameLoadingScreen.h"
#include "SDK/GameHUD/HEViewerList.h"
#include "SDK/GameHUD/HudButton.h"
#include "SDK/GameHUD/HudEntity.h"
#include "SDK/GameHUD/HudMessageQueue.h"
#include "SDK/GameHUD/HudObject.h"
#include "SDK/GameMode/GameModeDebugger.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameNavigation/RespawnMap.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectSighting.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Input/ControlsManager.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/RequestQueue.h"
#include "SDK/utils/SoundServices.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace kelvomode_detail
{
// Action ids that IsControlAllowed lets through while the matching HUD mask bit is set. List C is
// list B plus 64, and both lie wholly within the first list.
const int kRestrictedActions[] = {9, 12, 30, 33, 39, 41, 42, 61, 63, 64, 65, 66, 67, 68, 69, 70, 78};
const int kListBActions[] = {30, 33, 39, 41, 42, 63, 66, 78};
const int kListCActions[] = {30, 33, 39, 41, 42, 63, 64, 66, 78};

constexpr float kAirStrikeInterval = 120.0f; // seconds between air strikes

// The array length is deduced from the argument, so a list can grow without a count to keep in
// step.
template <int N>
bool ActionListed(const int (&list)[N], int action)
{
    for (int a : list)
        if (a == action)
            return true;
    return false;
}

// Names taken from data that become paths: no way out of the data folder.
bool IsSafeDataName(const char* name)
{
    // Two dots are refused anywhere, even inside a name such as "a..b". Null is refused but an
    // empty name passes, which is why the callers test name[0] themselves.
    return name && name[0] != '/' && std::strstr(name, "..") == nullptr;
}
} // namespace kelvomode_detail

void KelvoMapFactory::SetupActor(GameActor* actor, float /*value*/)
{
    if (GameObject* object = actor ? actor->GetObject() : nullptr)
        object->SetupAI();
}

// The base decides what kind of actor a definition gives; only a local player whose definition is
// a tank is swapped for a TankPlayer. Other actors, and a null result, are returned as the base
// made them.
GameActor* KelvoMapFactory::CreateActor(ObjectDef& definition)
{
    GameActor* actor = MapFactory::CreateActor(definition);
    if (!actor || actor->GetKind() != ACTOR_KIND_LOCAL_PLAYER || !dynamic_cast<TankDef*>(&definition))
        return actor;
    // Nothing is carried over from the deleted actor, so the new player has to be filled from the
    // definition again.
    delete actor;
    auto* player = new TankPlayer();
    player->ApplyDefinition(*definition.AsActorDef());
    return player;
}

// The guns' live projectiles fly and draw with the mode base's weapon step and draw.
GameModeKelvo::GameModeKelvo() { InstallLiveProjectileHooks(); }

GameModeKelvo::~GameModeKelvo()
{
    // Unload does this as well, so DestroyAirStrikes can run twice for the same mode and has to
    // cope with that.
    DestroyAirStrikes();
}

MapFactory* GameModeKelvo::CreateMapFactory()
{
    // Called again on every Reset, so a factory pointer kept from before a Reset is no longer
    // valid.
    delete m_mapFactory;
    m_mapFactory = new KelvoMapFactory();
    return m_mapFactory;
}

void GameModeKelvo::CreateSighting() { SetSighting(new GameObjectSighting()); }

void GameModeKelvo::CreateNavigation() { LoadNavigation(m_mapDocument ? m_mapDocument->navigationFile : nullptr); }

void GameModeKelvo::CreateRespawnMap() { LoadRespawnMap(m_mapConfig.fileName, m_matchKind); }

void GameModeKelvo::LoadNavigation(const char* navigationFile)
{
    // The old navigation goes first, so each early return below leaves nothing of the previous map
    // behind.
    SetNavigation(nullptr);
    if (!navigationFile || !navigationFile[0])
        return;
    // A name that climbs out of the map folder is refused: no navigation at all.
    if (!kelvomode_detail::IsSafeDataName(navigationFile))
        return;
    GameNavigation* navigation = new GameNavigation();
    // Installed before the file is read: from here on a failure leaves an empty navigation object,
    // while a missing or refused name leaves a null one. Users of m_navigation meet both cases.
    SetNavigation(navigation);
    char path[512];
    const int written = std::snprintf(path, sizeof(path), "data/maps/edt/%s", navigationFile);
    // snprintf returns the length it needed, so a result of 512 or more means the path was cut off
    // and must not be opened.
    if (written <= 0 || written >= static_cast<int>(sizeof(path)))
        return;
    std::unique_ptr<File> file(FileSystem::Open(path));
    if (!file)
        return;
    // The read never goes past what the file holds.
    const int size = file->GetSize();
    if (size <= 0)
        return;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
    // A damaged file leaves the navigation unloaded: the match runs as without a file.
    if (file->Read(bytes.get(), size) != size || !navigation->Load(size, bytes.get()))
        DebugLog("\nNavigation file %s could not be read: the map has no navigation", path);
}

void GameModeKelvo::LoadRespawnMap(const char* mapName, int kind)
{
    SetRespawnMap(nullptr);
    // These two kinds run without a respawn map, and the previous one has already been dropped
    // above.
    if (kind == KELVO_KIND_MENU || kind == KELVO_KIND_TUTORIAL)
        return;
    // Takes the navigation as it is now, which may be null; loading another navigation later calls
    // for a new respawn map too.
    RespawnMap* respawnMap = new RespawnMap(m_navigation);
    respawnMap->LoadFromFile(mapName);
    SetRespawnMap(respawnMap);
}

void GameModeKelvo::UpdateActors()
{
    GameMode::UpdateActors();
    RequestQueue::UpdateAll();
}

void GameModeKelvo::Reset()
{
    GameMode::Reset();
    InitAirStrikes(1);
    m_resetDone = true;
    CreateMapFactory();
    GetSoundServices().StopFadingSound();
    // These pointers are only forgotten, not deleted, so that none of them reaches into the match
    // that was reset.
    m_playerBoat = m_playerPlane = m_savedTank = m_currentVehicle = nullptr;
    m_pauseFrameShown = false;
    m_pauseRequested = false;
}

void GameModeKelvo::Update()
{
    GameMode::Update();
    // Every mode of the game layer runs the pause frame from its step; the plain match is one of them.
    UpdatePauseMenu();
    // One or two aircraft, each with probability one half.
    int count = 1 + static_cast<int>(2.0f * GlobalRandom().Unit());
    if (count > 2)
        count = 2; // the draw may reach 1 itself
    // The count is drawn afresh on every step, whether or not a strike is due, so each Update
    // advances the global random sequence by one draw. A draw of 0.3 gives 1, 0.7 gives 2, and 1.0
    // would give 3 but for the clamp.
    UpdateAirStrikes(count, kelvomode_detail::kAirStrikeInterval);
    GetSoundServices().UpdateSoundManager();
}

void GameModeKelvo::Unload()
{
    // A pause frame still open goes with the match.
    m_pauseRequested = false;
    // Must follow the cleared request and come before the base unload, so that the pause frame is
    // closed while the match it belongs to still stands.
    UpdatePauseMenu();
    GameMode::Unload();
    GetSoundServices().StopFadingSound();
    DestroyAirStrikes();
}

ControlsDispatcher* GameModeKelvo::CreateInputDispatcher() { return new KelvoInputManagerDispatcher(); }

// Null both without a HUD and with a HUD of another class, so callers have to test the result.
TankHUD* GameModeKelvo::GetTankHud() const { return dynamic_cast<TankHUD*>(m_hud); }

void GameModeKelvo::CreateHud()
{
    // The owner has to be read before SetHud(nullptr) drops the old HUD; it is handed to the new
    // one at the end, so a rebuild keeps following the same object.
    GameObject* owner = m_hud ? m_hud->GetOwner() : nullptr;
    SetHud(nullptr);
    TankHUD* hud = new TankHUD();
    // The mode already points at the new HUD while Build runs, so code that asks the mode for its
    // HUD during the build finds this one.
    SetHud(hud);
    hud->Build();
    if (owner)
        hud->SetOwner(owner);
}

uint32_t GameModeKelvo::GetPlayerOptionBits() { return static_cast<uint32_t>(GetSettings().options.controlFlags); }

// Applies the flags to the player's tank and returns true only if there is a tank under player
// control; otherwise nothing changes and nothing is sent. A guest also sends the flags over the
// network, so that its own tank is not the only copy to have them.
bool GameModeKelvo::ApplyControlSettings(uint32_t controlFlags)
{
    GameObject* player = GetPlayerObject();
    TankObject* tank = player ? player->AsTank() : nullptr;
    if (!tank || !tank->IsPlayerControlled())
        return false;
    tank->SetOptions(controlFlags);
    if (auto* camera = dynamic_cast<TankCamera*>(GetCamera()))
        camera->ResetAngles();
    if (IsNetworkClient())
        NetworkGameHandler::GetInstance().GetClient().SendControlOptions(controlFlags);
    return true;
}

// Replaces the HUD in the middle of a match in three stages: copy the visible state out of the old
// HUD, let CreateHud swap in a new one, and write the state back. Whatever is not copied here
// falls back to the state of a fresh HUD; only the owner is carried over by CreateHud itself.
void RebuildMatchHud(GameModeKelvo& mode)
{
    TankHUD* old = mode.GetTankHud();
    if (!old || !old->GetRoot())
        return;
    const uint32_t mask = old->elementMask;
    const uint32_t savedMask = old->savedElementMask;
    const bool zoomed = old->zoomed;
    const uint8_t modeValue = old->modeByte;
    const bool scorePanel = old->scorePanelShown;
    const bool chatHidden = old->chatButton && old->chatButton->visibilityMask == 0;
    // -1 stands for no bar attached, so that mode 0 remains usable as a real value.
    const int domination = old->IsDominationBarAttached() ? old->dominationBar->GetMode() : -1;
    const int scores[2] = {old->GetScore(0), old->GetScore(1)};
    const bool scoresShown = old->AreScoresShown();
    // The messages queued and the history (the copies of the history are freed here).
    HudMessageQueue::Slot queued[HudMessageQueue::MAX_MESSAGES];
    int queuedCount = 0;
    Array<char16_t*> history;
    if (old->messageQueue)
    {
        queuedCount = old->messageQueue->CopySlotsOut(queued);
        old->messageQueue->CopyHistoryOut(history);
    }
    // The markers by viewer (the new HUD makes its viewers in the same order).
    struct Marker
    {
        // Borrowed pointer: the targets are not part of the HUD and have to survive the swap.
        IHudEntity* target;
        bool flag1, flag2, flag3, objective;
        uint8_t markA, markB;
    };
    std::vector<std::vector<Marker>> markers;
    if (old->viewers)
        for (int v = 0; v < old->viewers->GetViewerCount(); ++v)
        {
            // Added even when the viewer turns out to be null, so that index v means the same
            // viewer in both HUDs.
            markers.emplace_back();
            HEViewer* viewer = old->viewers->GetViewer(v);
            for (int i = 0; viewer && i < viewer->GetEntityCount(); ++i)
                if (const HudEntity* e = viewer->GetEntity(i); e && e->target)
                    markers.back().push_back({e->target, e->flag1 != 0, e->flag2 != 0, e->flag3 != 0,
                                              e->objective != 0, e->markA, e->markB});
        }

    // From here on the old pointer must not be used; everything needed from it is in the local
    // copies.
    mode.CreateHud();
    TankHUD* hud = mode.GetTankHud();
    if (hud && hud->messageQueue)
    {
        hud->messageQueue->CopySlotsIn(queued, queuedCount);
        hud->messageQueue->CopyHistoryIn(history);
        hud->messageQueue->UpdateLayout();
    }
    // Freed before the check below, so the strings do not leak when the new HUD has no root. The
    // new queue therefore has to hold copies of its own.
    for (char16_t* text : history)
        delete[] text;
    if (!hud || !hud->GetRoot())
        return;
    hud->ResetTouches();
    // Needs both the mask the fresh HUD has now and the saved one, so it has to run before the
    // next line overwrites elementMask.
    hud->GetRoot()->ApplyVisibilityMask(hud->elementMask, mask);
    hud->elementMask = mask;
    hud->savedElementMask = savedMask;
    hud->zoomed = zoomed;
    hud->SetMode(modeValue);
    hud->ShowScorePanel(scorePanel);
    if (chatHidden && hud->chatButton)
    {
        hud->chatButton->visibilityMask = 0;
        hud->chatButton->Hide();
    }
    if (domination >= 0)
        hud->AttachWidget(domination);
    hud->SetScores(scores[0], scores[1]);
    hud->ShowScores(scoresShown);
    for (size_t v = 0; hud->viewers && v < markers.size(); ++v)
    {
        HEViewer* viewer = hud->viewers->GetViewer(int(v));
        if (!viewer)
            break;
        for (const Marker& m : markers[v])
        {
            // The entity must be in the viewer first, because the flag setters below look it up by
            // its target.
            viewer->AddEntity(m.target);
            viewer->SetDisplayFlag1(m.target, m.flag1);
            viewer->SetDisplayFlag2(m.target, m.flag2);
            viewer->SetDisplayFlag3(m.target, m.flag3);
            if (m.objective)
                viewer->SetObjectiveMark(m.target, true, m.markA, m.markB);
        }
    }
}

void GameModeKelvo::CreateCamera() { SetCamera(new TankCamera()); }

void GameModeKelvo::CreateMapObjects()
{
    // The base creates the map's objects, so the player's tank can only be looked up after this
    // call.
    GameMode::CreateMapObjects();
    TankCamera* camera = m_camera ? m_camera->AsTankCamera() : nullptr;
    if (!camera)
        return;
    GameObject* player = GetPlayerObject();
    if (player && player->AsTank())
    {
        camera->SetTargetObject(player);
        return;
    }
    // Without a tank to follow the match keeps the free camera, which the end of loading puts at the start.
    camera->SetMode(CAMERA_MODE_FREE);
}

void GameModeKelvo::UpdateFieldOfView()
{
    // Copied before the base step, which then works with the camera's current value; without a
    // camera the last m_fov stays.
    if (m_camera)
        m_fov = m_camera->fov;
    GameMode::UpdateFieldOfView();
}

bool GameModeKelvo::OnControl(GameAction& action)
{
    // In the menu, action 33 skips the switch below, so developer commands cannot be run there.
    if (m_matchKind == KELVO_KIND_MENU && action.id == 33)
        return GameMode::OnControl(action);
    TankHUD* hud = GetTankHud();
    const int state = action.state;
    switch (action.id)
    {
    case 64:
        // The panel follows the key: Begin shows it and any other state hides it.
        if (hud)
            hud->ShowScorePanel(state == GameActionState::Begin);
        break;
    case 90:
        if (state == GameActionState::End && hud)
            hud->ToggleZoomButtons();
        break;
    case 41:
        // The keyboard opens on release, and only for a guest whose chat is on, in a match that is
        // not over. The action is marked handled even when these conditions fail.
        if (m_matchKind != KELVO_KIND_CAMPAIGN && m_matchKind != KELVO_KIND_MENU && m_matchState != MATCH_STATE_OVER &&
            IsNetworkClient() && !IsChatSwitchedOff() && state == GameActionState::End && hud)
            hud->ToggleKeyboard();
        action.handled = true;
        break;
    case 43:
        if (state == GameActionState::End)
            RequestReposition(GetPlayerObject());
        break;
    case 42:
        // The request lasts as long as the action is held: Begin sets it and End clears it. Only
        // the flag changes here; the frame itself is run by UpdatePauseMenu from Update.
        if (m_matchKind != KELVO_KIND_CAMPAIGN && m_matchKind != KELVO_KIND_FREE && m_matchKind != KELVO_KIND_SCRIPTED &&
            m_matchKind != KELVO_KIND_MENU && m_matchState != MATCH_STATE_OVER)
        {
            if (state == GameActionState::End)
                m_pauseRequested = false;
            else if (state == GameActionState::Begin)
                m_pauseRequested = true;
        }
        action.handled = true;
        break;
    case 33:
        // The command number travels in the extra field of a GameActionFloat; a plain action with
        // id 33 is ignored here and stays unhandled.
        if (GameActionFloat* sub = dynamic_cast<GameActionFloat*>(&action))
        {
            RunDeveloperCommand(sub->extra, state);
            action.handled = true;
        }
        break;
    case 39:
        if (m_hud)
            m_hud->renderEnabled = !m_hud->renderEnabled;
        break;
    case 40:
        if (state == GameActionState::End)
            UpdateVehicleSwitch();
        break;
    default:
        break;
    }
    // The base sees the action in every case, also when it has been marked as handled above.
    return GameMode::OnControl(action);
}

void GameModeKelvo::ToggleRootDamageLevel(GameObject* object)
{
    TankObject* tank = object ? object->AsTank() : nullptr;
    TankAsmModel* model = tank ? tank->model : nullptr;
    if (!model)
        return;
    // A built model's tree hangs from its root; a folder model's from its body.
    TankAsmPart* root = model->GetRoot() ? model->GetRoot() : model->GetBody();
    // Any level other than 0 goes back to 0, so the toggle has just two results even for a part
    // with more levels.
    if (root)
        root->SetDamageLevel(root->GetDamageLevel() == 0 ? 1 : 0, true);
}

void GameModeKelvo::RunDeveloperCommand(int command, int state)
{
    // Commands act once, on release. Command 8 is the exception because it forwards the state
    // itself, so Begin and End must both get through.
    if (command != 8 && state != GameActionState::End)
        return;
    TankHUD* hud = GetTankHud();
    GameObject* player = GetPlayerObject();
    switch (command)
    {
    case 0:
        if (m_navigation)
            m_navigation->drawingEnabled = !m_navigation->drawingEnabled;
        break;
    case 1:
        if (player)
            player->Reset();
        break;
    case 6:
    {
        // A random tank of another actor. Each actor is tried once from a random start, so a match
        // without such a tank ends the search instead of drawing forever.
        const int count = m_actors.Length();
        if (count == 0)
            break;
        // The search walks on from a random index and wraps round: with 5 actors and a start of 3
        // it tries 3, 4, 0, 1, 2. The first match wins, so a tank behind a run of unsuitable
        // actors is picked more often.
        const int start = static_cast<int>(GlobalRandom().NextU32() % static_cast<uint32_t>(count));
        for (int i = 0; i < count; ++i)
        {
            GameActor* actor = m_actors[(start + i) % count];
            GameObject* object = actor ? actor->GetObject() : nullptr;
            if (actor == m_playerActor || !object || !dynamic_cast<TankDef*>(object->GetDefinition()))
                continue;
            // Camera and HUD owner move together so that the readings belong to the tank in view;
            // command 7 brings both back to the player.
            if (m_camera)
                m_camera->SetTargetObject(object);
            if (hud)
                hud->SetOwner(object);
            break;
        }
        break;
    }
    case 7:
        if (m_camera)
            m_camera->SetTargetObject(player);
        if (hud)
            hud->SetOwner(player);
        break;
    case 8:
        if (m_hud)
            m_hud->AddAction(new GameAction(57, state));
        break;
    case 9:
        if (m_camera)
            m_camera->SetMode(2);
        if (m_controls && m_playerActor)
            m_controls->AddListener(m_playerActor);
        break;
    case 36:
        if (m_debugger)
            m_debugger->CycleForcedDetail();
        break;
    case 37:
        ToggleRootDamageLevel(player);
        break;
    default:
        break; // 3, 4 and 5 do nothing
    }
}

// The first bit found decides and the lists are not combined: with both the restricted and the
// list B bit set, action 64 is allowed, with list B alone it is not. Without a HUD or any of the
// three bits every action is allowed.
bool GameModeKelvo::IsControlAllowed(int action)
{
    using namespace kelvomode_detail;
    if (!m_hud)
        return true;
    if (m_hud->elementMask & HUD_ELEMENT_RESTRICTED)
        return ActionListed(kRestrictedActions, action);
    if (m_hud->elementMask & HUD_ELEMENT_LIST_B)
        return ActionListed(kListBActions, action);
    if (m_hud->elementMask & HUD_ELEMENT_LIST_C)
        return ActionListed(kListCActions, action);
    return true;
}

bool GameModeKelvo::IsRestricted() { return m_hud && (m_hud->elementMask & HUD_ELEMENT_RESTRICTED) != 0; }

void GameModeKelvo::OnLoadFinished()
{
    if (IsLoadingOverlayShown())
        CloseLoadingOverlay();
    GameLoadingScreen* loading = GameLoadingScreen::GetInstance();
    // Only a loading still under way is brought back: a finished one would start its screen's loading over.
    // When it is the screen showing (it runs this very load), entering it again would reload its picture.
    if (GetCurrentScreen() != loading && loading->GetTarget() && loading->GetProgress() < 1.0f)
        SwitchScreen(loading);
}

void GameModeKelvo::OnLoadStep7()
{
    // A null name is passed on purpose when there is no document: it clears the ambience of the
    // map before.
    SetMapAmbience(m_mapDocument ? m_mapDocument->ambientSound : nullptr);
}

void GameModeKelvo::SetMapAmbience(const char* name)
{
    // Cleared before the name is checked, so a refused name cannot leave the previous map's
    // ambience in place.
    m_mapAmbience[0] = '\0';
    m_mapHasAmbience = false;
    // A name that would leave the ambience folder (or not fit) leaves the map with the ocean loop only.
    if (!name || !name[0] || !kelvomode_detail::IsSafeDataName(name) || std::strlen(name) >= sizeof(m_mapAmbience))
        return;
    // The length test above leaves room for the terminator, so the name is never cut short here.
    std::snprintf(m_mapAmbience, sizeof(m_mapAmbience), "%s", name);
    m_mapHasAmbience = true;
}
