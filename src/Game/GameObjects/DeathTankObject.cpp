#include "Game/GameObjects/DeathTankObject.h"

#include "Game/GameMap/Script/defs/DeathTankDef.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/SoundServices.h"

#include <cmath>

namespace death_tank_detail
{
constexpr float kNearCamera = 150.0f;
constexpr float kCloseUpRange = 50.0f;

void PlayWreckSound(const char* near, const char* far, const Vector3& at, float distance)
{
    GetSoundServices().PlaySoundFileAt(distance < kNearCamera ? near : far, at, 1.0f, 1.0f);
}

// The effect at the point, scaled; made only where it is drawn (its particles, and the choice between two
// looks, draw from the shared random numbers, which a headless match must not see).
void SpawnWreckEffect(const char* name, const Vector3& at, float size)
{
    if (!Graphics::GetInstance())
        return;
    PConfig* config = PCfgMgr::GetConfig(name);
    if (!config)
        return;
    auto* system = new PSystem(config, Vector3(0.0f, 1.0f, 0.0f));
    system->SetPosition(at.x, at.y, at.z);
    system->SetSizeScale(size);
    AddEffect(system);
}

float CameraDistance(GameObject* object)
{
    const float d2 = object->GetDistanceSqToCamera();
    return d2 > 0.0f && std::isfinite(d2) ? std::sqrt(d2) : 0.0f;
}
} // namespace death_tank_detail

float DeathTankEffectSize(float size, float distance, bool closeUp)
{
    if (!closeUp || !(distance <= death_tank_detail::kCloseUpRange))
        return size;
    const float f = distance / death_tank_detail::kCloseUpRange;
    return size * (f * f * 0.75f + 0.25f);
}

DeathTankObject::DeathTankObject(DeathTankDef* def)
    : SimpleTankObject(def), m_deathTankDef(def), m_deathKind(def ? def->deathKind : 0)
{
    if (def && def->dyingTank)
    {
        m_source = def->dyingTank;
        m_hadSource = true;
    }
}

DeathTankObject::~DeathTankObject()
{
    ReturnTankModel();
    if (!m_ownsDef)
        return;
    // The definition's destructor unlinks this object, so the base destructor no longer reaches it.
    DeathTankDef* def = m_deathTankDef;
    m_deathTankDef = nullptr;
    delete def;
    // A definition the match had already unlinked (RemoveObject) cannot unlink this object: the base
    // destructor must not read it.
    ForgetDefinition();
}

void DeathTankObject::CreateModel()
{
    if (!GetAssembly())
    {
        // Nothing to show (no assembly record): reported, and the hull goes at once.
        KV_ASSERT_MSG(false, "Expression: assemblyCfg");
        GameObject::CreateModel();
        m_vanished = true;
        m_state = GAMEOBJECT_REMOVED;
        return;
    }
    // The model is only for drawing, and building it draws from the shared random numbers (the road wheels'
    // angles): made only where it is drawn, so that a headless match runs the same with or without wrecks.
    if (!Graphics::GetInstance())
    {
        GameObject::CreateModel();
        return;
    }
    TankObject* tank = m_source ? m_source->AsTank() : nullptr;
    if (tank && tank->model && tank->model->GetRoot())
    {
        // The dying tank's own model: the tank owns it, and its root part stays bound to the tank.
        GameObject::CreateModel();
        ShowModelOf(tank->model);
        m_lender = tank;
        tank->LendModelTo(this);
        if (Model* mesh = tank->model->GetRoot()->GetModel())
            m_model = mesh;
        tank->model->Update();
    }
    else
        SimpleTankObject::CreateModel();
    TankAsmModel* model = GetTankModel();
    if (TankAsmPart* root = model ? model->GetRoot() : nullptr)
    {
        root->SetDamageLevel(1, true);
        model->visible = true;
        // A hull shows burnt out, black under its soot rather than in its paint, and never outlined: the
        // damaged meshes alone leave a wreck looking like a tank that still fights.
        model->burntLook = true;
        model->outlined = false;
    }
}

void DeathTankObject::CreatePhysics()
{
    using namespace death_tank_detail;
    SimpleTankObject::CreatePhysics();
    if (m_vanished)
        return;
    const float distance = CameraDistance(this);
    const float size = DeathTankEffectSize(m_effectSize, distance, false);
    if (m_deathKind == 1)
    {
        SpawnWreckEffect("tank_drown.psc", Vector3(m_position.x, 0.05f, m_position.z), 3.0f * size);
        GetSoundServices().PlaySoundFileAt("data/sounds/events/tank_drown.wav", m_position, 1.0f, 1.0f);
    }
    else if (m_deathKind == 0)
    {
        if (TankAsmPart* root = GetTankModel() ? GetTankModel()->GetRoot() : nullptr)
            root->PrepareDeath(true);
        if (Graphics::GetInstance())
            SpawnWreckEffect(GlobalRandom().NextU32() % 2 ? "vehicle_death1.psc" : "death_vehicle2.psc", m_position,
                             size);
        PlayWreckSound("data/sounds/events/tank_death.wav", "data/sounds/events/tank_death_dist.wav", m_position,
                       distance);
    }
}

void DeathTankObject::SetDeathOwner(GameObject* tank)
{
    // Another tank's model is not shown for this one.
    if (m_lender && tank != m_lender)
        ReturnTankModel();
    m_source = tank;
    m_hadSource = m_hadSource || tank;
    if (!tank)
        Disappear();
}

void DeathTankObject::SetLifetime(float seconds)
{
    m_lifetime = m_remaining = std::isfinite(seconds) ? seconds : 0.0f;
    m_previousRemaining = m_remaining;
}

void DeathTankObject::SetTurretAngles(float yaw, float pitch)
{
    m_turretYaw = std::isfinite(yaw) ? yaw : 0.0f;
    m_turretPitch = std::isfinite(pitch) ? pitch : 0.0f;
}

void DeathTankObject::ForgetObject(GameObject* other)
{
    SimpleTankObject::ForgetObject(other);
    // Every object forgets a tank disabled at its death; the hull keeps its tank until the tank leaves the
    // match, so that it still goes when the tank lives again.
    if (!other || other != m_source || other->GetState() != GAMEOBJECT_REMOVED)
        return;
    if (m_lender == other)
        ReturnTankModel();
    m_source = nullptr;
}

void DeathTankObject::LenderDeleted(TankObject* tank)
{
    if (!tank || tank != m_lender)
        return;
    ReturnTankModel();
    if (m_source == tank)
        m_source = nullptr;
}

void DeathTankObject::ReturnTankModel()
{
    TankObject* lender = m_lender;
    m_lender = nullptr;
    if (!ShowsLentModel())
        return;
    // The fires the wreck kept burning on the model end with it: the tank, alive again or gone, starts its
    // own.
    if (TankAsmPart* root = GetTankModel() ? GetTankModel()->GetRoot() : nullptr)
        root->ClearEffects(true);
    DropTankModel();
    m_model = nullptr;
    if (lender)
        lender->ModelReturnedBy(this);
}

void DeathTankObject::Update()
{
    if (m_vanished)
        return;
    if (m_source && m_source->IsEnabledAndAlive())
    {
        Disappear();
        return;
    }
    // A hull drawn by a device needs its model; a headless one lies without. A hull whose tank left the
    // match lies on.
    if (!m_hadSource || (Graphics::GetInstance() && (!GetTankModel() || !GetTankModel()->GetRoot())))
    {
        Disappear();
        return;
    }
    if (m_remaining <= 0.0f && m_previousRemaining >= 0.0f && m_lifetime > 0.0f)
    {
        Disappear();
        return;
    }
    SimpleTankObject::Update();
    if (TankAsmModel* model = GetTankModel())
    {
        model->ApplyTurretRotation(m_turretPitch, m_turretYaw);
        model->Update();
    }
    m_previousRemaining = m_remaining;
    m_remaining -= FrameTime;
}

void DeathTankObject::Render(int pass)
{
    if (!m_vanished)
        SimpleTankObject::Render(pass);
}

void DeathTankObject::RenderCulled()
{
    if (!m_vanished)
        SimpleTankObject::RenderCulled();
}

void DeathTankObject::Disappear()
{
    using namespace death_tank_detail;
    if (m_vanished)
        return;
    m_vanished = true;
    // A drowned hull sinks away without a burst.
    if (m_deathKind == 0)
    {
        const float distance = CameraDistance(this);
        PlayWreckSound("data/sounds/events/tank_disappear.wav", "data/sounds/events/tank_disappear_dist.wav",
                       m_position, distance);
        if (Graphics::GetInstance())
            SpawnWreckEffect(GlobalRandom().NextU32() % 2 ? "tank_disappear.psc" : "tank_disappear2.psc", m_position,
                             DeathTankEffectSize(m_effectSize, distance, false));
        m_burst = true;
    }
    TankAsmModel* model = GetTankModel();
    // A tank alive again draws its model itself (it restored it when it came back).
    if (model && !(ShowsLentModel() && m_lender && m_lender->IsEnabledAndAlive()))
    {
        // Let go of: a model that is shown again afterwards wears its paint.
        model->visible = false;
        model->burntLook = false;
    }
    ReturnTankModel();
    // State 3 would have the match delete the hull (see the header): it keeps its state.
    // In the campaign a computer tank whose wreck went goes too.
    GameMode* mode = GetCurrentGameMode();
    GameActor* actor = m_source ? m_source->GetActor() : nullptr;
    if (mode && mode->GetMatchKind() == 2 && m_source && !(actor && actor->GetKind() == ACTOR_KIND_LOCAL_PLAYER))
        m_source->SetState(GAMEOBJECT_REMOVED);
}
