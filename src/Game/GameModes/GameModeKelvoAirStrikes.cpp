// The match's air strikes: which group flies when, and the groups' place in the step and the draw.
#include "Game/GameHUD/HudDirectionHelper.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/AirStrikeGroups.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/math/Random.h"

namespace kelvoairstrike_detail
{
const char* const kJetSound = "data/sounds/events/jet_passby.wav";
const char* const kRotorSound = "data/sounds/objects/heli_engine.wav";
const Vector3 kSpacing(30.0f, 0.0f, 30.0f); // world units across and back
constexpr float kLaunchDistance = 1000.0f;  // world units ahead of the player
constexpr float kJetScale = 2.0f, kJetSpeed = 350.0f, kJetHeight = 175.0f;
constexpr float kHeliScale = 1.0f, kHeliSpeed = 80.0f, kHeliHeight = 150.0f;
} // namespace kelvoairstrike_detail

void GameModeKelvo::InitAirStrikes(int jetKind)
{
    using namespace kelvoairstrike_detail;
    DestroyAirStrikes();
    m_airStrikes = new AirStrikeGroups(this);
    m_airStrikes->AddGroup("das", "das_D", kSpacing, kJetSound, false, true, jetKind);
    m_airStrikes->AddGroup("helycopter_chinook_active", "helycopter_chinook", kSpacing, kRotorSound, true, false, 0);
}

void GameModeKelvo::DestroyAirStrikes()
{
    delete m_airStrikes;
    m_airStrikes = nullptr;
}

void GameModeKelvo::UpdateAirStrikes(int count, float interval) { StepAirStrikes(count, interval, nullptr); }

void GameModeKelvo::StepAirStrikes(int count, float interval, const Vector3* anchor)
{
    using namespace kelvoairstrike_detail;
    if (!m_airStrikes)
        return;
    m_airStrikeTimer += FrameTime;
    if (m_airStrikeTimer >= interval && (m_playerActor || anchor) && GlobalRandom().Unit() > 0.5f)
    {
        const bool jets = GlobalRandom().Unit() > 0.5f;
        const int kind = jets ? 1 : 0;
        for (int i = 0; i < m_airStrikes->Length(); ++i)
        {
            TGroup* group = (*m_airStrikes)[i];
            if (group->IsActive() || group->kind != kind)
                continue;
            if (jets)
                m_airStrikes->Launch(kLaunchDistance, group, count, kJetScale, kJetSpeed, kJetHeight, anchor);
            else
                m_airStrikes->Launch(kLaunchDistance, group, count, kHeliScale, kHeliSpeed, kHeliHeight, anchor);
            m_airStrikeTimer = 0.0f;
            break;
        }
    }
    m_airStrikes->Update();
}

void GameModeKelvo::RenderObjects(int layer)
{
    RenderVisibleObjects(layer);
    // The weapons draw in every pass but 2, as the engine's objects pass has them: the mortar's ring marker is
    // a pass-0 drawing. The air strikes come with pass 1 only.
    if (layer != 1 && layer != 2)
        RenderWeapons(layer);
    RenderWeaponsAndAirStrikes(layer);
    // The HUD's arrow toward an objective floats in the scene in front of the camera.
    if (layer == 0)
        if (TankHUD* hud = dynamic_cast<TankHUD*>(GetHud()); hud && hud->directionHelper)
            hud->directionHelper->Render();
}

void GameModeKelvo::RenderWeaponsAndAirStrikes(int layer)
{
    if (layer != 1)
        return;
    RenderWeapons(layer);
    if (m_airStrikes)
        m_airStrikes->DrawDepth(layer);
}

void GameModeKelvo::RenderObjectsFor(const Frustum& frustum)
{
    GameMode::RenderObjectsFor(frustum);
    // The aircraft cast their shadows too: the same groups in the light's caster pass.
    if (m_airStrikes)
        for (int i = 0; i < m_airStrikes->Length(); ++i)
            (*m_airStrikes)[i]->Draw(7, &frustum);
}
