// The match's fixed step and physics step, in their fixed order.
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/Weapon/BulletsDrawer.h"
#include "SDK/GameNavigation/RespawnZones.h"
#include "SDK/GameObjects/GameObjectStealth.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponAI.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameMode/GameModeDebugger.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectSighting.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/ObjectRecorder.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Network/IGameListener.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/GameObjects/Weapon/LiveProjectileHooks.h"

#include <algorithm>
#include <cmath>

namespace
{
// The load fade (1.5 s from the end of loading) must have fallen this far before controls act.
constexpr float kControlsFade = 0.75f;
}

void GameMode::Update()
{
    // The one list of the fixed step, in its order. Rows marked as match rows run only while the match is
    // not over (decided once, when the first of them is reached); between the two time rows they see the
    // step time scaled by the debugger (slow motion reaches objects, actors and rules only: the rows after
    // keep the real step).
    struct Step
    {
        const char* name;
        void (*run)(GameMode&);
        bool matchRow;
    };
    static constexpr Step kSteps[] = {
        {"clear layer-1 rays", [](GameMode&) { DebugGraphicUtils::Instance()->ClearRays(1); }, false},
        {"debugger", [](GameMode& m) { if (m.m_debugger) m.m_debugger->Update(FrameTime); }, false},
        {"distance caches", [](GameMode&) { CameraDistanceCache::GetInstance()->Clear(); }, false},
        {"field of view", [](GameMode& m) { m.UpdateFieldOfView(); }, false},
        {"weather blend", [](GameMode& m) { m.UpdateWeatherBlend(); }, false},
        {"listener phase 0", [](GameMode& m) { if (m.m_gameListener) m.m_gameListener->Update(0); }, false},
        {"recorder playback", [](GameMode& m) { if (m.m_recorder) m.m_recorder->UpdatePlayback(); }, true},
        {"controls",
         [](GameMode& m) {
             // The fade-in gate belongs to a loaded match; a mode that never loaded (the hangar) has none.
             Scene* scene = GetScene();
             if (m.m_loadStep < kLoadSteps || !scene || scene->fadeTimer <= kControlsFade)
                 m.UpdateControls();
         },
         true},
        {"scale step time",
         [](GameMode& m) {
             m.m_unscaledStep = FrameTime;
             FrameTime *= m.m_debugger ? m.m_debugger->timeScale : 1.0f;
         },
         true},
        {"game time", [](GameMode&) { GameTime += FrameTime; }, true},
        {"pre-update", [](GameMode& m) { m.PreUpdate(); }, true},
        {"respawn map", [](GameMode& m) { if (m.m_respawnMap) m.m_respawnMap->Update(); }, true},
        {"teams", [](GameMode& m) { if (m.m_teams) m.m_teams->UpdateNextTeam(); }, true},
        {"sighting", [](GameMode& m) { if (m.m_sighting) m.m_sighting->Update(); }, true},
        {"actors", [](GameMode& m) { m.UpdateActors(); }, true},
        {"clear step flags",
         [](GameMode& m) {
             // The hit marks then show only this step's hits to the scripts' hit condition.
             for (GameObject* object : m.m_activeObjects)
             {
                 object->SetStepFlag(false);
                 object->SetHitMark(false);
             }
         },
         true},
        {"auto-aimer", [](GameMode&) { GetGameLayer().UpdateAutoAimer(); }, true},
        {"objects", [](GameMode& m) { m.UpdateObjects(); }, true},
        {"weapons",
         [](GameMode& m) {
             // The weapons write their shots into the bullets batch while it is mapped.
             BulletsDrawer::Instance().BeginFrame();
             m.UpdateWeapons();
             BulletsDrawer::Instance().EndFrame();
         },
         true},
        {"respawns", [](GameMode& m) { m.UpdateRespawns(); }, true},
        {"object effects", [](GameMode& m) { m.UpdateObjectEffects(); }, true},
        {"game rules", [](GameMode& m) { m.UpdateGameRules(); }, true},
        {"mode rules", [](GameMode& m) { m.UpdateModeRules(); }, true},
        {"reposition cooldown",
         [](GameMode& m) {
             if (m.m_repositionCooldown > 0.0f)
                 m.m_repositionCooldown -= FrameTime;
         },
         true},
        {"recording", [](GameMode& m) { if (m.m_recorder) m.m_recorder->UpdateRecording(); }, true},
        {"restore step time", [](GameMode& m) { FrameTime = m.m_unscaledStep; }, true},
        {"ambient sound", [](GameMode& m) { m.UpdateAmbientSound(); }, false},
        {"map script", [](GameMode& m) { m.UpdateMapScript(); }, false},
        {"match timer", [](GameMode& m) { m.UpdateMatchTimer(); }, false},
        {"match state", [](GameMode& m) { m.UpdateMatchState(); }, false},
        // One stealth component's detection sweep per step.
        {"stealth turn", [](GameMode&) { GameObjectStealth::AdvanceSweepTurn(); }, false},
        {"listener phase 1", [](GameMode& m) { if (m.m_gameListener) m.m_gameListener->Update(1); }, false},
    };
    int matchRows = -1; // not decided yet
    for (const Step& step : kSteps)
    {
        if (step.matchRow)
        {
            if (matchRows < 0)
                matchRows = m_matchState != MATCH_STATE_OVER ? 1 : 0;
            if (!matchRows)
                continue;
        }
        step.run(*this);
    }
}

void GameMode::StepPhysics(int value)
{
    if (m_matchState == MATCH_STATE_OVER)
        return;
    if (value != 0)
    {
        InterpolateObjects();
        return;
    }
    PrePhysicsObjects(FrameTime);
    StepPhysicsWorld(FrameTime);
    PostPhysicsObjects(FrameTime);
}

void GameMode::InterpolateObjects()
{
    GameObject* followed = m_camera ? m_camera->target : nullptr;
    const Vector3 before = followed ? followed->GetTransform().GetTranslation() : Vector3();
    for (int i = 0; i < m_allObjects.Length(); ++i)
        m_allObjects[i]->InterpolateMovement();
    if (!followed)
        return;
    // The camera was placed at the fixed step from its target's transform at the step's end; shifting its
    // view matrix by the target's drawn offset keeps the followed object steady on screen between steps.
    // The camera's position and easing state stay as the step left them: the next step places it afresh.
    const Vector3 shift = followed->GetTransform().GetTranslation() - before;
    if (!std::isfinite(shift.x) || !std::isfinite(shift.y) || !std::isfinite(shift.z))
        return;
    Matrix& view = m_camera->view;
    for (int c = 0; c < 3; ++c)
        view[12 + c] -= view[c] * shift.x + view[4 + c] * shift.y + view[8 + c] * shift.z;
    if (Scene* scene = GetScene(); scene && scene->camera == m_camera)
        scene->frustum.Update(scene->projection, m_camera->view);
}

void GameMode::PrePhysicsObjects(float dt)
{
    for (int i = 0; i < m_allObjects.Length(); ++i)
        m_allObjects[i]->PrePhysicsUpdate(dt);
}

void GameMode::PostPhysicsObjects(float dt)
{
    for (int i = 0; i < m_allObjects.Length(); ++i)
        m_allObjects[i]->PostPhysicsUpdate(dt);
}

void GameMode::StepPhysicsWorld(float /*dt*/)
{
    if (m_physicsWorld)
        m_physicsWorld->Step(false); // the world steps by FrameTime, which is dt here
}

void GameMode::UpdateActors()
{
    for (int i = 0; i < m_actors.Length(); ++i)
    {
        GameActor* actor = m_actors[i];
        GameObject* object = actor->GetObject();
        if (!object || !object->IsEnabled() || object->GetState() != GAMEOBJECT_ALIVE)
            continue;
        actor->Update();
        // The object's guns aim after its actor decided where to go.
        for (Weapon* weapon : object->GetWeapons())
            if (weapon && weapon->GetWeaponAI())
                weapon->GetWeaponAI()->Update();
    }
}

void GameMode::UpdateWeapons()
{
    for (int i = 0; i < m_weapons.Length(); ++i)
    {
        Weapon* weapon = m_weapons[i];
        GameObject* owner = weapon->GetOwner();
        if (weapon->IsEnabled() && owner && owner->IsEnabled())
        {
            owner->UpdateWeaponAim(weapon);
            weapon->UpdateShots();
        }
    }
    if (LiveProjectileHooks& hooks = GetLiveProjectileHooks(); hooks.walk)
        hooks.walk(FrameTime);
}

void GameMode::RenderWeapons(int pass)
{
    for (int i = 0; i < m_weapons.Length(); ++i)
    {
        Weapon* weapon = m_weapons[i];
        GameObject* owner = weapon->GetOwner();
        if (weapon->IsEnabled() && owner && owner->IsEnabled())
            weapon->Render(pass);
    }
    if (LiveProjectileHooks& hooks = GetLiveProjectileHooks(); hooks.draw)
        hooks.draw(pass);
}

void GameMode::RefreshView()
{
    UpdateFieldOfView();
    UpdateVisibility();
}

void GameMode::UpdateVisibility()
{
    // The camera's matrices were rebuilt for this step just before; the device's view is still last frame's.
    Scene* scene = GetScene();
    const bool ownView = scene && scene->camera;
    GameObjectView view;
    if (ownView)
    {
        view = GameObjectView::FromMatrices(scene->camera->view, scene->projection);
        GameObject::SetVisibilityView(&view);
    }
    for (const Array<GameObject*>* list : {&m_allObjects, &m_environmentObjects})
        for (int i = 0; i < list->Length(); ++i)
            if (GameObject* object = (*list)[i])
                object->UpdateVisibility();
    if (ownView)
        GameObject::SetVisibilityView(nullptr);
}

void GameMode::RenderVisibleObjects(int pass)
{
    for (const Array<GameObject*>* list : {&m_allObjects, &m_environmentObjects})
        for (int i = 0; i < list->Length(); ++i)
        {
            GameObject* object = (*list)[i];
            // A disabled object (one waiting to respawn) keeps whatever level it last measured: it is not drawn.
            if (object && object->IsEnabled() && object->IsVisible() && (pass != 1 || !m_drawnFirst.Contains(object)))
                object->Render(pass);
        }
    if (pass == 1)
        m_drawnFirst.Clear();
}

void GameMode::RenderOpaqueObjectsFirst()
{
    m_drawnFirst.Clear();
    for (const Array<GameObject*>* list : {&m_allObjects, &m_environmentObjects})
        for (int i = 0; i < list->Length(); ++i)
        {
            GameObject* object = (*list)[i];
            if (object && object->IsEnabled() && object->IsVisible() && object->DrawsOpaqueLayerOne())
                m_drawnFirst.Add(object);
        }
    // Nearest first: llvmpipe's depth test then skips the shading of a farther tank behind a nearer one.
    const Scene* scene = GetScene();
    if (scene && scene->camera)
    {
        const Vector3 eye = scene->camera->position;
        std::stable_sort(m_drawnFirst.begin(), m_drawnFirst.end(), [&eye](GameObject* a, GameObject* b) {
            return Vector3::DistanceSquared(eye, a->GetPosition()) < Vector3::DistanceSquared(eye, b->GetPosition());
        });
    }
    for (GameObject* object : m_drawnFirst)
        object->Render(1);
}

void GameMode::RenderObjects(int layer)
{
    RenderVisibleObjects(layer);
    if (layer != 2)
        RenderWeapons(layer);
}

void GameMode::UpdateObjects()
{
    for (int i = 0; i < m_activeObjects.Length(); ++i)
    {
        GameObject* object = m_activeObjects[i];
        UpdateObjectState(object);
        object->Update();
    }
}

void GameMode::UpdateObjectState(GameObject* object)
{
    if (object->GetState() == GAMEOBJECT_DESTROYED)
    {
        // A destroyed object becomes a wreck once its death timer has run out.
        object->SetDeathDelay(object->GetDeathDelay() - FrameTime);
        if (object->GetDeathDelay() < 0.0f)
            object->SetState(GAMEOBJECT_WRECK);
    }
    else if (object->GetState() == GAMEOBJECT_ALIVE && object->GetLife() <= 0.0f)
        object->SetState(GAMEOBJECT_DESTROYED);
}

void GameMode::UpdateFieldOfView()
{
    Scene* scene = GetScene();
    if (!scene || !m_camera || scene->camera != static_cast<Camera*>(m_camera))
        return;
    scene->UpdateProjection(GetPlayerObject() ? m_fov : SCENE_DEFAULT_FOV);
}
