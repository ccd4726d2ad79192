/*
 * Runs the hangar behind the menus: it reads the tank and target spots from the map, shows the
 * selected build on spot 0, and moves one MenuCamera between the garage, accessory and assembly
 * views. Build changes arrive through SelectStack, a pending id picked up in Update, or the
 * inventory callbacks, and all end in RefreshShownTank, which replaces the tank and its definition
 * together. CreateMapObjects must have run first, since the views and the shown tank use the spots
 * it stores. During a test drive the menu camera is set aside, and most of the hangar's own steps
 * are skipped.
 */
#include "Game/GameModes/GameModeMenu.h"

#include "Game/Configs/StackCfg.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameMap/Script/defs/SimpleTankDef.h"
#include "Game/GameObjects/SimpleTankObject.h"
#include "Game/GameObjects/TankCamera.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/GarageMenuFrames.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/Input/ControlsManager.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Menus/MenuFrame.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/math/Random.h"
#include "SDK/utils/SoundServices.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace hangar_detail
{
constexpr float kLookDrop = 3.0f;         // world units: the look point lies this far below a spot
constexpr float kAssemblyLookDrop = 5.0f; // world units
constexpr float kViewTransition = 0.6f;   // transition time units (0.8 s at the camera's rate)
constexpr float kWorkshopFade = 3.0f;     // seconds
constexpr float kDistanceRate = 2.0f;     // world units per second
constexpr const char* kSpotName = "menu_tank_spot_%d";
// Ends in an underscore because it is searched for as a part of a name, so whatever follows it in
// the map is accepted.
constexpr const char* kTargetSpotName = "menu_assemble_target_tank_";
constexpr const char* kCameraLookName = "menu_assemble_cam_look";
constexpr const char* kSpawnBaseName = "spawn_base";
constexpr const char* kWorkshopSound = "data/sounds/ambient/Menu.wav";

// The definition named "menu_assemble_cam_look": the object list, then the other list, then the triggers.
BaseDef* FindCameraLook(MapEditor* editor) { return editor ? editor->FindDef(kCameraLookName) : nullptr; }

// Compared with the frames made so far: asking must not build a frame that was never shown.
bool IsGarageFrame(MenuFrame* frame)
{
    // The leading test for null matters: a frame that was not made yet may answer null here, and
    // no current frame must not count as a match.
    return frame && (frame == TankAssembleMenuFrame::GetInstanceIfAny() || frame == GetAccessoriesMenuFrameIfAny() ||
                     frame == MenuFrameSingleton<TankPaintingMenuFrame>::GetIfAny());
}
} // namespace hangar_detail

// Sets the fields a menu needs before any map is loaded; the flyovers themselves are set up later,
// in Reset. From the last line on the profile can call this object back, so the destructor has to
// take it off the list again.
GameModeMenu::GameModeMenu()
{
    m_airStrikes = nullptr;
    m_noDamageLineCount = 0;
    m_playerRespawnCount = 0;
    m_incapacitatedRespawn = true;
    m_resetDone = false;
    SetMatchKind(GAME_MODE_KIND_MENU);
    GetProfile()->AddInvListener(this);
}

// Leaves the listener list first, so no inventory change can reach a mode that is half torn down.
// The shown definition is deleted only when no map registry took it; otherwise the map frees it
// and a delete here would be a second one.
GameModeMenu::~GameModeMenu()
{
    GetProfile()->RemoveInvListener(this);
    ReleaseTestDriveViews();
    if (m_shownDefOwned)
        delete m_shownDef;
    m_shownDef = nullptr;
    m_shownTank = nullptr;
    m_targetDefs.Free();
    m_targetTanks.Free();
    m_targetTankDefs.Free();
    ReleaseCardLightingTextures();
}

// Can be called repeatedly, as Unload and the destructor both do: each pointer is cleared after
// its test, so a second call finds nothing to free. Clearing m_menuCamera does not lose a camera
// that is still current, because m_camera keeps it.
void GameModeMenu::ReleaseTestDriveViews()
{
    // Whichever camera and HUD the mode holds now are the base's to free: the other one of each is ours.
    if (m_testCamera && m_testCamera != static_cast<GameCamera*>(m_camera))
        delete m_testCamera;
    m_testCamera = nullptr;
    if (m_menuCamera && m_menuCamera != static_cast<GameCamera*>(m_camera))
        delete m_menuCamera;
    m_menuCamera = nullptr;
    if (m_testHud && static_cast<GameHUD*>(m_testHud) != m_hud)
        delete m_testHud;
    m_testHud = nullptr;
}

// --- the mode's hooks ---------------------------------------------------------------------------------------

void GameModeMenu::Reset()
{
    // Named on GameMode directly, so a version in GameModeKelvo would be passed over; the air
    // strikes and the map factory are therefore set up here.
    GameMode::Reset();
    InitAirStrikes(0);
    CreateMapFactory();
    m_menuCamera = nullptr;
    // Selected and pending id are set together. If they differed, the next Update would take it
    // for a request and select again.
    if (StackCfg* stack = GetSettings().GetSelectedStack())
        m_selectedStackId = m_pendingStackId = stack->GetUniqueID();
}

// Replaces the factory of an earlier call, so Reset can run any number of times without piling
// them up.
MapFactory* GameModeMenu::CreateMapFactory()
{
    delete m_mapFactory;
    m_mapFactory = new KelvoMapFactory();
    return m_mapFactory;
}

void GameModeMenu::CreateCamera()
{
    m_menuCamera = new MenuCamera();
    SetCamera(m_menuCamera);
}

void GameModeMenu::CreateHud() { SetHud(nullptr); }

// The order counts: the engine makes the map's objects, the spots are read from the definitions,
// and only then are the camera and the shown tank placed, as both use spot 0.
void GameModeMenu::CreateMapObjects()
{
    using namespace hangar_detail;
    GameMode::CreateMapObjects();
    // Clears what the last map left behind; a spot that this map does not name stays at the origin
    // with no rotation.
    for (int j = 0; j < kTankSpots; ++j)
        m_spotPositions[j] = m_spotRotations[j] = Vector3();
    m_targetDefs.Clear();
    if (m_mapEditor)
        for (ObjectDef* def : m_mapEditor->GetObjectDefs())
        {
            const char* name = def ? def->GetName() : nullptr;
            if (!name)
                continue;
            if (IsTargetSpotName(name))
                m_targetDefs.Add(def);
            const int j = TankSpotIndex(name);
            if (j >= 0)
            {
                m_spotPositions[j] = def->GetPosition();
                m_spotRotations[j] = def->GetRotation();
            }
        }
    const bool topTier = g_GraphicsInfo.TierBelow0();
    for (const Array<GameObject*>* list : {&GetObjects(), &GetEnvironmentObjects()})
        for (GameObject* object : *list)
            if (object && object->GetModel() && IsSpawnBaseModel(object->GetModel()->fileName))
                PrepareSpawnBase(object->GetObjectModel(), topTier);
    // A camera kept from before is put back in place rather than made anew, so there is one
    // MenuCamera at a time.
    if (!m_menuCamera)
        CreateCamera();
    else if (m_camera != m_menuCamera)
        SwapCamera(m_menuCamera);
    // The look point is derived from the spot: a spot at height 10 gives a look point at height 7.
    Vector3 look = m_spotPositions[0];
    look.y -= kLookDrop;
    m_menuCamera->SetGarageLook(look, m_spotRotations[0]);
    m_menuCamera->UpdateTarget();
    RefreshShownTank(false);
}

// Builds each spot's name and compares it whole, so "menu_tank_spot_3" gives 3, while
// "menu_tank_spot_30" and a null name give -1.
int GameModeMenu::TankSpotIndex(const char* name)
{
    for (int j = 0; name && j < kTankSpots; ++j)
    {
        char spot[32];
        std::snprintf(spot, sizeof(spot), hangar_detail::kSpotName, j);
        if (std::strcmp(name, spot) == 0)
            return j;
    }
    return -1;
}

bool GameModeMenu::IsTargetSpotName(const char* name)
{
    return name && std::strstr(name, hangar_detail::kTargetSpotName);
}

// A search rather than a comparison, since the file name may carry a folder and an extension
// around the base name.
bool GameModeMenu::IsSpawnBaseModel(const char* fileName)
{
    return fileName && std::strstr(fileName, hangar_detail::kSpawnBaseName);
}

// Changes the model in place. Running it twice does no harm to the parts, because a part already
// moved to the alpha kind no longer matches; hidden emissive parts keep their kind.
void GameModeMenu::PrepareSpawnBase(GameObjectModel* model, bool topTier)
{
    if (!model)
        return;
    if (topTier)
        model->LoadNormalMaps();
    model->alphaBlendState = static_cast<BlendStateSeparate*>(BlendSpawnBase);
    model->alphaDepthState = DepthSpawnBase;
    for (ModelPart* part : model->parts)
        if (part->visible && part->kind == PART_KIND_EMISSIVE)
            part->kind = PART_KIND_ALPHA;
}

void GameModeMenu::SetupMatch()
{
    // The test drive's camera, HUD and target tanks are made when a drive starts (SetTestDrive), not here:
    // the hangar never shows them, the drive makes its targets again anyway, and the HUD's sheets and the
    // targets' camouflage held some 30 MB and took a tenth of a second of every hangar load.
    SetMenuTarget(nullptr);
}

// Between 1 and 1.2 the distance is left alone, which keeps the camera from swinging in and out
// around a single limit. With a size of 0.8 and a step of 0.05 s the extra distance falls by 0.1,
// then the clamp holds it in the camera's range.
float GameModeMenu::AdaptDistance(float extra, float screenSize, float dt)
{
    if (screenSize < 1.0f)
        extra -= hangar_detail::kDistanceRate * dt;
    else if (screenSize > 1.2f)
        extra += hangar_detail::kDistanceRate * dt;
    return std::clamp(extra, MenuCamera::kMinExtraDistance, MenuCamera::kMaxExtraDistance);
}

// Order of a step: the engine's update, a received profile, the flyovers, and then either the test
// drive's short path or the hangar's work. Without a shown tank the step ends early, so a pending
// build id waits until there is one.
void GameModeMenu::Update()
{
    GameMode::Update();
    Profile& profile = *GetProfile();
    if (profile.IsUserProfileReceived())
    {
        ProfileMenuFrame::GetInstance()->Refresh();
        // Cleared once the frame has been refreshed, so one received profile causes one refresh
        // and not one in every step.
        profile.SetUserProfileReceived(false);
    }
    // The count is drawn anew in each step: a draw of 0.3 gives 3 planes, 0.7 gives 4.
    UpdateAirStrikes(DrawFlyoverCount(GlobalRandom().Unit()), kFlyoverInterval);
    if (m_testDrive)
    {
        // Switches the drive's HUD back on whenever something has turned its drawing off.
        if (m_hud && !m_hud->renderEnabled)
            m_hud->renderEnabled = true;
        return;
    }
    if (!m_shownTank)
        return;
    // Waits until the camera has arrived, as sizes measured during a move would change the
    // distance for a view that is not reached yet.
    if (m_menuCamera && m_menuCamera->transitionTime >= m_menuCamera->transitionDuration)
    {
        MenuManager* menus = MenuManager::GetInstanceIfAny();
        MenuFrame* frame = menus ? menus->GetCurrentFrame() : nullptr;
        float size = m_shownTank->GetScreenSize();
        bool adapt = true;
        if (hangar_detail::IsGarageFrame(frame))
        {
            // In the garage frames the part in hand is measured instead of the tank. A size of 0
            // has to be refused, since AdaptDistance would read it as too small and keep moving
            // the camera closer.
            adapt = m_menuTargetSet && m_menuTarget && m_menuTarget->IsVisible() && m_menuTarget->GetScreenSize() != 0.0f;
            size = adapt ? m_menuTarget->GetScreenSize() : 0.0f;
        }
        if (adapt)
            m_menuCamera->extraDistance = AdaptDistance(m_menuCamera->extraDistance, size, FrameTime);
    }
    // Requests made with RequestStack take effect here. While SelectStack refuses, in the play
    // view, the two ids stay different and the request is tried again in the next step.
    if (m_pendingStackId != m_selectedStackId)
        SelectStack(m_pendingStackId);
    // The limit lies between 0.25 and 0.5 s and is drawn anew in each step, so the puffs come at
    // uneven intervals.
    if (m_ambienceTimer > 0.25f + GlobalRandom().Unit() * 0.25f)
        SpawnAmbientPuff();
    m_ambienceTimer += FrameTime;
}

// Without a player actor there is no tank to fly past, so the garage look point is handed over as
// the target. It is copied first because StepAirStrikes takes its address.
void GameModeMenu::UpdateAirStrikes(int count, float interval)
{
    if (m_playerActor || !m_menuCamera)
    {
        GameModeKelvo::UpdateAirStrikes(count, interval);
        return;
    }
    const Vector3 look = m_menuCamera->garageLook;
    StepAirStrikes(count, interval, &look);
}

// Each early return leaves the timer running, so a map without an effect, or a scene without a
// camera, is asked again in every step until a puff can be made.
void GameModeMenu::SpawnAmbientPuff()
{
    Scene* scene = GetScene();
    const char* effect = m_mapDocument ? m_mapDocument->sootEffect : nullptr;
    if (!scene || !scene->camera || !effect || !effect[0])
        return;
    PConfig* config = PCfgMgr::GetConfig(effect);
    if (!config)
        return;
    const Camera* camera = scene->camera;
    Random& random = GlobalRandom();
    // The puff starts 30 units ahead of the camera and up to 15 to either side: a draw of 0.75
    // puts it 7.5 to the right. The next line lifts it by 2.5 to 5 units.
    Vector3 at = camera->position + camera->forward * 30.0f + camera->right * (random.Unit() * 30.0f - 15.0f);
    at.y += 2.5f + random.Unit() * 2.5f;
    PSystem* puff = new PSystem(config, Vector3(0.0f, 1.0f, 0.0f));
    puff->SetPosition(at.x, at.y, at.z);
    AddEffect(puff);
    // Only a puff that was made restarts the wait.
    m_ambienceTimer = 0.0f;
}

void GameModeMenu::UpdateObjects()
{
    Array<GameObject*> removed;
    // Objects may join or leave while stepping (a respawn): walk a copy.
    Array<GameObject*> objects;
    for (GameObject* object : m_allObjects)
        objects.Add(object);
    for (GameObject* object : objects)
    {
        // An object stepped earlier may have taken this one out of the mode, and the pointer in
        // the copy may then be stale, so it is looked up before it is touched.
        if (!m_allObjects.Contains(object))
            continue;
        UpdateObjectState(object);
        object->Update();
        if (object->GetState() == GAMEOBJECT_WRECK)
            RespawnAtDef(object, kTargetRespawnDelay);
        if (object->GetState() == GAMEOBJECT_REMOVED)
            removed.Add(object);
    }
    // Deleting waits until the walk is over, because the copied list still holds these pointers.
    // The shown tank's pointer is cleared here, while its definition stays for RemoveShownTank to
    // free.
    for (int i = removed.Length() - 1; i >= 0; --i)
    {
        GameObject* object = removed[i];
        if (object == m_shownTank)
            m_shownTank = nullptr;
        RemoveObject(object);
        delete object;
    }
}

void GameModeMenu::RenderObjects(int layer)
{
    // The hangar draws its own objects; only the weapons and air strikes, after them, come from the match's
    // drawing. Layer 1 comes first in a frame: the objects' detail levels are measured there, once a frame.
    // Every object draws itself: the spawn base through its model's parts, each at its own place with its own
    // textures.
    for (const Array<GameObject*>* list : {&m_environmentObjects, &m_allObjects})
        for (GameObject* object : *list)
        {
            if (!object || !object->IsEnabledAndAlive())
                continue;
            if (layer == 1)
                object->UpdateVisibility();
            if (object->IsVisible())
                object->Render(layer);
        }
    RenderWeaponsAndAirStrikes(layer);
}

// A wreck is seen again in each step until it returns; the queue test keeps it from being entered
// twice. It comes back at its definition's place, not where it was destroyed, and an object
// without a definition goes to the origin.
void GameModeMenu::RespawnAtDef(GameObject* object, float delay)
{
    if (!object || m_respawnQueue.Contains(object))
        return;
    ObjectDef* def = object->GetDefinition();
    const Vector3 position = def ? def->GetPosition() : Vector3();
    const Quaternion orientation = def ? def->GetOrientation() : Quaternion::Identity;
    RespawnObject(object, delay, &position, &orientation);
}

void GameModeMenu::UpdateAmbientSound()
{
    SoundServices& sound = GetSoundServices();
    if (!sound.HasAmbientStream())
        return;
    const float volume = GetSoundEffectsVolume();
    const int mode = m_camera ? m_camera->mode : 0;
    if (mode == CAMERA_MODE_ACCESSORY || mode == CAMERA_MODE_ASSEMBLY)
    {
        if (!sound.IsAmbientPlaying())
            sound.PlayAmbient(hangar_detail::kWorkshopSound);
        m_workshopSound = true;
        m_workshopFade = std::min(hangar_detail::kWorkshopFade, m_workshopFade + FrameTime);
    }
    else if (m_workshopSound)
    {
        m_workshopFade -= FrameTime;
        if (m_workshopFade <= 0.0f)
        {
            sound.StopAmbient();
            // Filled up again after the stop, so the next visit starts at full volume rather than
            // fading in.
            m_workshopFade = hangar_detail::kWorkshopFade;
            m_workshopSound = false;
            return;
        }
    }
    if (m_workshopSound)
        sound.SetAmbientVolume(volume * std::clamp(m_workshopFade / hangar_detail::kWorkshopFade, 0.0f, 1.0f));
}

// Takes only the release of the pause control, and only during a test drive; then the base does
// not see it. Everything else is passed on, and the answer is false whatever the base returned.
bool GameModeMenu::OnControl(GameAction& action)
{
    if (action.id == ACTION_PAUSE_TOGGLE && action.state == GameActionState::End && m_testDrive)
    {
        MenuScreen::GetInstance()->SetTankDisplay(false);
        action.handled = true;
        return true;
    }
    GameModeKelvo::OnControl(action);
    return false;
}

// The drive's views are exchanged for the menu's before they are freed, so the base's unload finds
// the menu camera in place and frees that. The pointers into the map and the object lists are
// dropped last, once what they point to is gone.
void GameModeMenu::Unload()
{
    // The drive's camera and HUD are the mode's own whichever of them is current: each is freed once.
    if (m_testCamera && m_camera == m_testCamera)
        SwapCamera(m_menuCamera);
    if (m_testHud && m_hud == m_testHud)
        SwapHud(nullptr);
    ReleaseTestDriveViews();
    GameModeKelvo::Unload();
    m_menuCamera = nullptr;
    // The map's registry deleted the definitions with the map; the objects went with the mode's lists.
    if (m_shownDefOwned)
        delete m_shownDef;
    m_shownDef = nullptr;
    m_shownTank = nullptr;
    m_testDef = nullptr;
    m_testTank = nullptr;
    m_targetTanks.Clear();
    m_targetTankDefs.Clear();
    m_targetDefs.Clear();
    m_testDrive = false;
}

// Objects that the player does not control keep their place; the call does nothing for them.
void GameModeMenu::RepositionObject(GameObject* object, const Vector3* position)
{
    if (object && object->IsPlayerControlled())
        GameModeKelvo::RepositionObject(object, position);
}

// The screen is tested first, since the menu manager may still hold a frame while another screen
// is showing.
bool GameModeMenu::IsAtMainMenu()
{
    if (GetCurrentScreen() != MenuScreen::GetInstance())
        return false;
    MenuManager* menus = MenuManager::GetInstanceIfAny();
    MenuFrame* frame = menus ? menus->GetCurrentFrame() : nullptr;
    return frame && (frame->frameType == MenuFrame::FRAME_TYPE_MAIN_MENU ||
                     frame == LoginSelection::GetInstanceIfAny());
}

bool GameModeMenu::SetMenuTarget(GameObject* object)
{
    m_menuTarget = object;
    m_menuTargetSet = object != nullptr;
    return m_menuTargetSet;
}

// --- views ---------------------------------------------------------------------------------------------------

void GameModeMenu::CopyMapEnvironment()
{
    // The map's sky and light were read into the scene with the map; nothing else changes them in the hangar.
}

// A time of 1 against a duration of 0 counts as a finished move, so the view jumps there and
// Update may adapt the distance at once. When the garage view is already on, nothing is reset, the
// distance included.
void GameModeMenu::SetGarageCamera()
{
    if (m_testDrive || !m_menuCamera || m_menuCamera->mode == CAMERA_MODE_GARAGE)
        return;
    m_menuCamera->transitionTime = 1.0f;
    m_menuCamera->transitionDuration = 0.0f;
    Vector3 look = m_spotPositions[0];
    look.y -= hangar_detail::kLookDrop;
    m_menuCamera->SetGarageLook(look, m_spotRotations[0]);
    m_menuCamera->SetMode(CAMERA_MODE_GARAGE);
    m_menuCamera->UpdateTarget();
    m_menuCamera->SetDistance(5.0f);
    CopyMapEnvironment();
}

// False also means that the view was already on, that a test drive is running or that the map has
// no look definition, so it does not by itself signal an error.
bool GameModeMenu::SetAccessoryCamera(bool animate)
{
    if (m_testDrive || !m_menuCamera || m_menuCamera->mode == CAMERA_MODE_ACCESSORY)
        return false;
    BaseDef* look = hangar_detail::FindCameraLook(m_mapEditor);
    if (!look)
        return false;
    Vector3 at = look->GetPosition();
    at.y -= hangar_detail::kLookDrop;
    m_menuCamera->SetAccessoryLook(at, look->GetRotation());
    const int result = m_menuCamera->SetMode(CAMERA_MODE_ACCESSORY);
    if (animate)
    {
        m_menuCamera->transitionTime = 0.0f;
        m_menuCamera->transitionDuration = hangar_detail::kViewTransition;
    }
    else
    {
        // Without the animation the move counts as finished, and the target is updated now instead
        // of being reached over the transition.
        m_menuCamera->transitionTime = 1.0f;
        m_menuCamera->transitionDuration = 0.0f;
        m_menuCamera->UpdateTarget();
    }
    return result != 0;
}

// Uses the same map definition as the accessory view but looks 5 units below it instead of 3, and
// hands the point over through the garage look. The move is always animated.
void GameModeMenu::SetAssemblyCamera()
{
    if (m_testDrive || !m_menuCamera || m_menuCamera->mode == CAMERA_MODE_ASSEMBLY)
        return;
    BaseDef* look = hangar_detail::FindCameraLook(m_mapEditor);
    if (!look)
        return;
    Vector3 at = look->GetPosition();
    at.y -= hangar_detail::kAssemblyLookDrop;
    m_menuCamera->SetGarageLook(at, look->GetRotation());
    m_menuCamera->SetMode(CAMERA_MODE_ASSEMBLY);
    m_menuCamera->transitionTime = 0.0f;
    m_menuCamera->transitionDuration = hangar_detail::kViewTransition;
}

// --- the shown tank ------------------------------------------------------------------------------------------

bool GameModeMenu::RegisterDef(ObjectDef* def)
{
    // False leaves the definition with the caller, which RefreshShownTank records in
    // m_shownDefOwned so that it is freed exactly once.
    if (!m_mapEditor)
        return false;
    m_mapEditor->AddDef(def);
    return true;
}

void GameModeMenu::UnregisterDef(ObjectDef* def)
{
    if (m_mapEditor)
        m_mapEditor->RemoveDef(def);
}

void GameModeMenu::SelectStack(int32_t uniqueId)
{
    if (m_camera && m_camera->mode == CAMERA_MODE_PLAY_VIEW)
        return;
    // With no build after the selected one the id becomes kNoStack, and the refresh below then
    // clears the spot.
    if (uniqueId == -1)
    {
        StackCfg* next = KelvoInventory::Get().GetNextStack(m_selectedStackId);
        uniqueId = next ? next->GetUniqueID() : kNoStack;
    }
    m_selectedStackId = m_pendingStackId = uniqueId;
    RefreshShownTank(false);
}

// Leaves the tank alone when id and contents both match, so repeated calls cost no rebuild. An
// edited build with the same id fails the comparison and is made anew; force rebuilds in either
// case.
void GameModeMenu::RefreshShownTank(bool force)
{
    StackCfg* stack = KelvoInventory::Get().FindStack(m_selectedStackId, true);
    // FindStack answers -1 with the first stack: no selection shows nothing.
    if (m_selectedStackId == kNoStack)
        stack = nullptr;
    StackCfg* shown = m_shownDef ? m_shownDef->GetStack() : nullptr;
    if (shown && !force && stack && shown->GetUniqueID() == m_selectedStackId && shown->Equals(stack))
        return;
    RemoveShownTank();
    if (!stack)
        return;
    m_shownDef = new SimpleTankDef();
    // Registered before it is filled in, and the object is made last, when stack, place and name
    // are set.
    m_shownDefOwned = !RegisterDef(m_shownDef);
    m_shownDef->SetStack(stack);
    m_shownDef->SetPosition(m_spotPositions[0]);
    m_shownDef->SetRotation(m_spotRotations[0]);
    m_shownDef->SetName("dumptank");
    m_shownDef->actorValue = static_cast<int32_t>(GetPlayerOptionBits());
    m_shownDef->actorId = 0;
    m_shownTank = static_cast<SimpleTankObject*>(CreateObject(m_shownDef, nullptr));
}

// Looks for the shown build in the inventory by id. Unchanged, it stays as it is; edited, it is
// rebuilt; gone, the selection moves to the first build, or keeps its id when the list is empty.
void GameModeMenu::SyncShownTank()
{
    if (m_testDrive)
        return;
    KelvoInventory& inventory = KelvoInventory::Get();
    StackCfg* shown = m_shownDef ? m_shownDef->GetStack() : nullptr;
    if (shown && shown->GetUniqueID() == m_selectedStackId)
    {
        for (int i = 0; i < inventory.GetStackCount(); ++i)
        {
            StackCfg* stack = inventory.GetStack(i);
            if (stack->GetUniqueID() != shown->GetUniqueID())
                continue;
            if (!shown->Equals(stack))
                RefreshShownTank(false);
            return;
        }
        // The shown build is gone: the first build of the list.
        if (StackCfg* first = inventory.GetStack(0))
            m_selectedStackId = m_pendingStackId = first->GetUniqueID();
    }
    RefreshShownTank(false);
}

void GameModeMenu::OnInventoryChanged()
{
    KelvoInventory& inventory = KelvoInventory::Get();
    // While the inventory is busy or empty the selection is kept, so a list that is still being
    // filled cannot move it.
    if (inventory.GetStackCount() > 0 && !inventory.busy)
        if (StackCfg* selected = GetSettings().GetSelectedStack())
            m_selectedStackId = m_pendingStackId = selected->GetUniqueID();
    SyncShownTank();
}

// The id is put back after the new stack is set, because the other methods recognise the shown
// build by it. The preview lasts until the next refresh: if its contents differ from the
// inventory's build, the tank is rebuilt from that one.
void GameModeMenu::UpdateShownStack(const StackCfg* stack)
{
    StackCfg* shown = m_shownDef ? m_shownDef->GetStack() : nullptr;
    if (!shown || !stack)
        return;
    const int32_t id = shown->GetUniqueID();
    m_shownDef->SetStack(stack);
    if (StackCfg* copy = m_shownDef->GetStack())
        copy->uniqueID = id;
    if (m_shownTank)
        m_shownTank->RefreshFromDef();
}

// Takes the tank and its definition out of the mode and the map before deleting either, so neither
// list keeps a dead pointer. The tank goes before the definition it was made from.
void GameModeMenu::RemoveShownTank()
{
    if (!m_shownTank)
    {
        // A definition may be left from a map that made no object for it.
        if (m_shownDef)
        {
            UnregisterDef(m_shownDef);
            delete m_shownDef;
            m_shownDef = nullptr;
        }
        return;
    }
    RemoveObject(m_shownTank);
    UnregisterDef(m_shownDef);
    delete m_shownTank;
    delete m_shownDef;
    m_shownTank = nullptr;
    m_shownDef = nullptr;
    m_shownDefOwned = false;
}

// --- helpers of the test drive -------------------------------------------------------------------------------

void GameModeMenu::SwapCamera(GameCamera* camera) { ExchangeCamera(camera); }

// Null is allowed: Unload passes it to take the drive's HUD out of the mode before freeing it.
void GameModeMenu::SwapHud(GameHUD* hud) { ExchangeHud(hud); }
