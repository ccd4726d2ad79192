/*
 * Runs the fixed cannon and the field gun as game objects. The model holds the angles: the AI or a
 * player sets them, Pose turns them into a muzzle position and direction, and the weapon mount
 * reads those back. CreateModel has to come before the physics, weapons and AI, which take their
 * shape, mount and limits from it. The field gun reuses the cannon's aiming through virtual yaw
 * and pitch accessors, arms itself from a card stack it owns, and times its own death in Update.
 */
#include "Game/GameObjects/GroundCanonObject.h"

#include "Game/Configs/ProjectileParams.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/WeaponParams.h"
#include "Game/GameMap/Script/defs/GroundCanonDef.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/CombatStealth.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "Game/GameObjects/GameAI/NavigatorAI.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/GameEffectsCollection.h"
#include "Game/GameObjects/GroundCanonModel.h"
#include "Game/GameObjects/GroundUnitArming.h"
#include "Game/GameObjects/WreckSpawn.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObjectStealth.h"
#include "SDK/GameObjects/Weapon/ProjectileWeaponAI.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/math/Vector4.h"
#include "SDK/math/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ground_canon_object_detail
{
constexpr float kCanonDyingTime = 1.0f;
constexpr int kCanonMapIcon = 168;
} // namespace ground_canon_object_detail

using namespace ground_canon_object_detail;

float CanonAimShare(float turnRate, float dt, float skill)
{
    // At a turn rate of 1.5708 and dt 0.02, skill 0 gives 0.0157 and skill 1 twice that, 0.0314.
    const float share = turnRate * dt * (std::clamp(skill, 0.0f, 1.0f) + 1.0f) * 0.5f;
    // The upper bound keeps a long step from turning past the correction asked for: dt 1 at skill
    // 1 would give 1.57. A NaN gives 0, so the gun stays where it is.
    return std::isfinite(share) ? std::clamp(share, 0.0f, 1.0f) : 0.0f;
}

GroundCanonObject::GroundCanonObject(GroundCanonDef* def) : GroundObject(def), m_canonDef(def) {}

GroundCanonObject::~GroundCanonObject()
{
    delete m_canonModel;
    m_canonModel = nullptr;
}

void GroundCanonObject::Init()
{
    // The ground object's set-up: the gun takes hit damage and is always marked.
    GroundObject::Init();
    m_deathDelay = m_deathDelayDefault = kCanonDyingTime;
    // Whatever weapon was noted before is dropped, so CreateWeapons has to run after this for
    // UpdateAI to have a gun.
    m_weapon = nullptr;
    m_iconFrame = kCanonMapIcon;
}

void GroundCanonObject::CreateModel()
{
    m_model = m_canonDef ? m_canonDef->model : nullptr;
    // The old models go before the new one is made, so a second call replaces the gun. Without a
    // definition or model the pointer stays null, which the methods below allow for.
    DeleteObjectModel();
    delete m_canonModel;
    m_canonModel = nullptr;
    if (!m_model)
        return;
    m_canonModel = new GroundCanonModel(this);
    m_canonModel->Load(m_model);
}

void GroundCanonObject::CreatePhysics()
{
    GameObject::CreatePhysics();
    if (!m_model)
        return;
    // The hull stands where the model has it: the shape itself is the body's.
    Matrix at;
    PhysicsShape* shape = ground_unit::HullOrBoundsShape(m_model, "body_collision", at);
    if (!shape)
        return;
    // The body takes the transform as it is at this moment, with zero mass as a static body. The
    // cannon is both its collision object and its listener.
    auto* body = new PhysicsBody(0.0f, m_transform, shape, kBodyGroup, kBodyMask, false);
    body->SetCollisionObject(this);
    body->SetCollisionListener(this);
    m_shape = shape;
    m_body = body;
}

void GroundCanonObject::CreateWeapons()
{
    GameObject::CreateWeapons();
    m_weapon = ground_unit::AddKnownWeapon(this, m_canonDef ? m_canonDef->weaponId : 0);
}

void GroundCanonObject::SetupAI()
{
    NavigatorAIController* controller = nullptr;
    // Without a navigator no weapon AI is set up, and UpdateAI then finds nothing to aim by.
    if (!ground_unit::InstallNavigator(this, &controller))
        return;
    // Without a model both limits are a full turn, in radians, the same fallback as in UpdateAI.
    const float yawLimit = m_canonModel ? m_canonModel->yawLimit : 6.2831853f;
    const float pitchLimit = m_canonModel ? m_canonModel->pitchLimit : 6.2831853f;
    ground_unit::ArmWeaponAIs(this, yawLimit, pitchLimit);
    controller->SetPassive(false);
}

void GroundCanonObject::UpdateAI()
{
    if (!m_weapon)
        return;
    // Without a projectile weapon AI in mode 1 the gun is left alone, and its trigger stays as it
    // was.
    auto* weaponAI = dynamic_cast<ProjectileWeaponAI*>(m_weapon->GetWeaponAI());
    if (!weaponAI || weaponAI->GetMode() != 1)
        return;
    // Released on each step and pulled again below only if the AI still wants to fire, so a shot
    // order never outlasts the step that gave it.
    m_weapon->SetTrigger(false);
    float a = 0.0f, c = 0.0f;
    weaponAI->GetAimAngles(a, c);
    // A correction that is not finite counts as none, so the other axis can still be aimed.
    if (!std::isfinite(a))
        a = 0.0f;
    if (!std::isfinite(c))
        c = 0.0f;
    GameActor* actor = GetActor();
    GameAI* ai = actor ? actor->GetAI() : nullptr;
    // Without an actor or AI the skill is 0, which is half the turn rate.
    const float h = CanonAimShare(m_turnRate, FrameTime, ai ? ai->GetDifficulty() : 0.0f);
    const float yawLimit = m_canonModel ? m_canonModel->yawLimit : 6.2831853f;
    const float pitchLimit = m_canonModel ? m_canonModel->pitchLimit : 6.2831853f;
    // The share applies to the remaining correction, so the gun slows as it closes in: 0.5 rad at
    // a share of 0.0157 turns it 0.0079 rad. The accessors are virtual: for the field gun this
    // sets the wanted angles.
    SetYaw(std::clamp(GetYaw() + a * h, -yawLimit, yawLimit));
    SetPitch(std::clamp(GetPitch() + c * h, -pitchLimit, pitchLimit));
    if (weaponAI->GetFire())
    {
        // The target is set before the trigger, so the weapon already has it when it is told to
        // fire.
        m_weapon->SetTarget(weaponAI->GetTarget());
        m_weapon->SetTrigger(true);
    }
}

void GroundCanonObject::Update()
{
    GroundObject::Update();
    // Posing after the base update lets angles changed during it reach the parts and muzzle in the
    // same step.
    if (m_canonModel)
        m_canonModel->Pose();
}

void GroundCanonObject::Render(int pass)
{
    if (pass != 1 || !m_canonModel || !IsVisible())
        return;
    m_canonModel->DrawPass(m_transform, pass);
}

bool GroundCanonObject::HandleControlEvent(GameAction& action)
{
    if (action.id == 7 && m_weapon)
    {
        // Only the start and end of the press change the trigger; in between it keeps its state,
        // so holding the button keeps it pulled.
        if (action.state == GameActionState::Begin)
            m_weapon->SetTrigger(true);
        else if (action.state == GameActionState::End)
            m_weapon->SetTrigger(false);
    }
    else if (action.id == 8)
    {
        // An action that carries neither kind of vector leaves both at 0 and so turns the gun to
        // its zero angles. The third component of a 3D vector is not used.
        float x = 0.0f, y = 0.0f;
        if (const auto* v2 = dynamic_cast<const GameActionVector2*>(&action))
            x = v2->value.x, y = v2->value.y;
        else if (const auto* v3 = dynamic_cast<const GameActionVector*>(&action))
            x = v3->value.x, y = v3->value.y;
        SetYaw(x);
        SetPitch(y);
    }
    return true;
}

void GroundCanonObject::SetYaw(float a)
{
    if (m_canonModel)
        m_canonModel->yaw = WrapCanonAngle(a);
}

void GroundCanonObject::SetPitch(float a)
{
    if (m_canonModel)
        m_canonModel->pitch = WrapCanonAngle(a);
}

// Wrapped again on reading, because the model's yaw is a public field that can be written without
// SetYaw.
float GroundCanonObject::GetYaw() const { return m_canonModel ? WrapCanonAngle(m_canonModel->yaw) : 0.0f; }

float GroundCanonObject::GetPitch() const { return m_canonModel ? WrapCanonAngle(m_canonModel->pitch) : 0.0f; }

// The muzzle as the last Pose left it, in model space; without a model it is the origin.
Vector3 GroundCanonObject::GetMuzzleOffset() const { return m_canonModel ? m_canonModel->muzzlePosition : Vector3(); }

Vector3 GroundCanonObject::GetWeaponMountOffset(Weapon* /*weapon*/, int /*index*/) { return GetMuzzleOffset(); }

Vector3 GroundCanonObject::GetWeaponMountDirection(Weapon* /*weapon*/)
{
    return m_canonModel ? m_canonModel->muzzleDirection : Vector3(0.0f, 0.0f, -1.0f);
}

void GroundCanonObject::GetPositionCopy(Vector3& out)
{
    const BoundingBox& bounds = GetLocalBounds();
    // Half the height is halved again below, so the point lies a quarter of the height up the
    // object's own axis: 0.5 above the position for a gun 2 high.
    const float half = (bounds.GetMax().y - bounds.GetMin().y) * 0.5f;
    out = m_position + m_transform.GetColumn3(1) * (half / 2.0f);
}

void GroundCanonObject::SetState(int32_t state)
{
    // The wreck is made before the state changes, and m_wreck keeps a repeated call from making a
    // second one.
    if (state == GAMEOBJECT_WRECK && m_state != GAMEOBJECT_WRECK && !m_wreck)
    {
        m_wreck = SpawnWreckFrom(this, false);
        // The wreck shows the base and the turret as they stood, the barrel gone.
        if (GameObjectModel* look = m_wreck ? m_wreck->GetObjectModel() : nullptr)
        {
            // All parts are hidden first and only the named ones shown again, so the barrel and
            // any part with another name or none stay away.
            for (ModelPart* part : look->parts)
                part->visible = false;
            const float yaw = GetYaw();
            for (ModelPart* part : look->parts)
            {
                if (!part->name)
                    continue;
                if (std::strncmp(part->name, "oh_fixed", 8) == 0)
                    part->visible = true;
                else if (std::strncmp(part->name, "oh_yaw_", 7) == 0)
                {
                    part->visible = true;
                    // The wreck has a model of its own, so the turret's yaw is carried over from
                    // the living gun.
                    part->rotation = Quaternion::FromAngleY(yaw);
                    part->rotationDirty = true;
                    part->worldChanged = true;
                    part->UpdateTransform();
                }
            }
        }
    }
    GameObject::SetState(state);
}

// --- artillery ------------------------------------------------------------------------------------------

ArtileryObject::ArtileryObject(ArtileryDef* def) : GroundCanonObject(def) {}

ArtileryObject::~ArtileryObject()
{
    // The gun borrows the stack's shell entries: it goes first.
    ClearWeapons();
    m_weapon = nullptr;
    delete m_stack;
    m_stack = nullptr;
    // The cannon's destructor deletes the one model both pointers name.
    m_artileryModel = nullptr;
}

void ArtileryObject::CreateModel()
{
    m_model = m_canonDef ? m_canonDef->model : nullptr;
    DeleteObjectModel();
    delete m_canonModel;
    m_canonModel = nullptr;
    m_artileryModel = nullptr;
    if (m_model)
    {
        m_artileryModel = new ArtileryModel(this);
        m_artileryModel->Load(m_model);
        // The cannon's code reaches the gun through this pointer and the field gun's through the
        // other; both must be set and cleared together.
        m_canonModel = m_artileryModel;
    }
    m_deathDelay = m_deathDelayDefault = kArtileryDeathTime;
}

void ArtileryObject::CreatePhysics()
{
    GameObject::CreatePhysics();
    if (!m_model)
        return;
    PhysicsShape* compound = PhysicsShape::CreateCompound();
    if (!compound)
        return;
    m_model->RestoreSourceData();
    for (const char* name : {"gun2", "base", "pivot_pitch"})
    {
        Mesh* mesh = m_model->FindMesh(name);
        if (!mesh)
            continue;
        // Each mesh gets its own hull: one hull around all three would also fill the space between
        // barrel and base.
        Array<Mesh*> one;
        one.Add(mesh);
        PhysicsShape* hull = PhysicsShape::CreateConvexHullFromMeshes(one);
        if (!hull)
            continue;
        hull->SetUserPointer(mesh);
        // A hull the compound refuses is still owned here and has to be deleted.
        if (!compound->AddChild(hull, Matrix::Identity))
            delete hull;
    }
    // A model without those meshes stands as its bounds box.
    if (compound->GetChildCount() == 0)
    {
        // Bounds from (-1, 0, -2) to (1, 2, 2) give a centre of (0, 1, 0) and half extents of (1,
        // 1, 2).
        PhysicsShape::OffsetBox box;
        box.centre = (m_model->boundsMin + m_model->boundsMax) * 0.5f;
        box.halfExtents = (m_model->boundsMax - m_model->boundsMin) * 0.5f;
        delete compound;
        compound = PhysicsShape::CreateOffsetBox(box);
        if (!compound)
            return;
    }
    auto* body = new PhysicsBody(0.0f, m_transform, compound, kCollisionVehicles, kBodyMask, false);
    body->SetCollisionObject(this);
    body->SetCollisionListener(this);
    m_shape = compound;
    m_body = body;
}

void ArtileryObject::CreateWeapons()
{
    GameObject::CreateWeapons();
    // The stack is never shown: its seed and paint must not take numbers from the match's shared sequence,
    // or every later draw of a seeded match would shift with the count of field guns.
    const Random saved = GlobalRandom();
    m_weapon = nullptr;
    delete m_stack;
    m_stack = new StackCfg();
    // A card missing from the card list is reported by the lookup and left out; the completion below fills
    // what it can.
    for (const char* name : kStackCards)
        m_stack->AddCardByName(name, 1, 0);
    m_stack->AddDefaultCards();
    // The constructor takes only an ArtileryDef, so the cast holds.
    const int level = m_canonDef ? static_cast<ArtileryDef*>(m_canonDef)->weaponLevel : 1;
    m_stack->RandomizeLevels(level, level);
    // Restored before the weapon is made: random numbers drawn from here on count in the match's
    // sequence again.
    GlobalRandom() = saved;
    WeaponParams* params = m_stack->IsEmpty() ? nullptr : m_stack->GetPrimaryWeaponParams();
    if (!params)
        return;
    Weapon* weapon = GameModeKelvo::CreateWeaponFromConfig(&params->weaponCfg);
    if (!weapon)
        return;
    weapon->spare = 0;
    weapon->slot = 0;
    AddWeaponEntry(weapon);
    weapon->SetMountOffset(GetWeaponMountOffset(weapon, 0));
    weapon->SetMountDirection(GetWeaponMountDirection(weapon));
    if (GameMode* mode = GetCurrentGameMode())
        mode->AddWeapon(weapon);
    if (ProjectileGun* gun = weapon->AsProjectileGun())
    {
        // The gun's own ammo types are replaced by the stack's. It keeps using those entries,
        // which is why the stack has to outlive it.
        gun->ClearAmmoTypes();
        for (ProjectileParams* projectile : params->projectiles)
            if (projectile)
            {
                projectile->ResetAmmo();
                gun->AddAmmoType(projectile);
            }
        gun->SelectAmmoByIndex(0, false);
    }
    // It fires whether or not its own stealth has the target in sight.
    weapon->SetStealthHoldOff(true);
    // Set last, so each early return above leaves the piece without a weapon and UpdateAI does
    // nothing.
    m_weapon = weapon;
}

void ArtileryObject::UpdateMovement() {}

void ArtileryObject::OnWeaponFired(Weapon* /*weapon*/)
{
    // The speed cancels one of the two dt factors in Pose, so the recoil runs at the clip's own
    // rate while the step length holds: 10 frames at 30 fps take about a third of a second. A step
    // of zero length has no such speed.
    if (m_artileryModel && FrameTime > 0.0f)
        m_artileryModel->PlayFireAnimation(1.0f / FrameTime);
}

void ArtileryObject::SetState(int32_t state)
{
    // Read before the base call changes it, so the timer and the puff follow only a real change of
    // state. The cannon's SetState is bypassed, so no wreck is spawned.
    const int32_t old = m_state;
    // The piece explodes as a building does (the ground object's OnDestroyed) and lies for its death time.
    GameObject::SetState(state);
    if (state == GAMEOBJECT_DESTROYED && old != GAMEOBJECT_DESTROYED)
    {
        m_dyingTimer = m_deathDelayDefault;
        m_deathDelay = m_dyingTimer + 1.0f;
    }
    // The puff draws from the shared random numbers: made only where it is drawn.
    if (state == GAMEOBJECT_WRECK && old == GAMEOBJECT_DESTROYED && Graphics::GetInstance())
        GameEffectsCollection::SpawnTankDisappear(2.0f, m_position);
}

void ArtileryObject::Update()
{
    if (m_state == GAMEOBJECT_DESTROYED)
    {
        // Its own count: the match's rules of some modes count no dying timer, others would count the
        // match's copy down as well (kept a second ahead, so it never ends the phase first).
        m_speed = 0.0f;
        m_dyingTimer -= FrameTime;
        m_deathDelay = m_dyingTimer + 1.0f;
        // The old state is still the destroyed one here, which is what lets SetState make the
        // puff. While dying the piece is neither aimed nor posed.
        if (m_dyingTimer <= 0.0f)
            SetState(GAMEOBJECT_WRECK);
        return;
    }
    GroundObject::Update();
    if (m_canonModel)
        m_canonModel->Pose();
    if (m_stealth)
        m_stealth->Update();
}

void ArtileryObject::CreateStealth()
{
    delete m_stealth;
    m_stealth = MakeCombatStealth(this, 1.0f, 1.0f);
}

Vector3 ArtileryObject::GetWeaponMountOffset(Weapon* /*weapon*/, int /*index*/) { return GetMuzzleOffset(); }

Vector3 ArtileryObject::GetWeaponMountDirection(Weapon* /*weapon*/)
{
    return m_canonModel ? Quaternion::RotateVector(m_canonModel->muzzleRotation, Vector3(0.0f, 0.0f, -1.0f))
                        : Vector3(0.0f, 0.0f, -1.0f);
}

void ArtileryObject::SetYaw(float a)
{
    // Goes to the wanted angle, which the field gun's Pose reads in place of the cannon's yaw.
    if (m_artileryModel)
        m_artileryModel->wantedYaw = WrapCanonAngle(a);
}

void ArtileryObject::SetPitch(float a)
{
    if (m_artileryModel)
        m_artileryModel->wantedPitch = WrapCanonAngle(a);
}

float ArtileryObject::GetYaw() const { return m_artileryModel ? WrapCanonAngle(m_artileryModel->wantedYaw) : 0.0f; }

float ArtileryObject::GetPitch() const
{
    // The wanted pitch is reached only after many clip steps, so the measured one is returned:
    // with 0.3 wanted and the barrel at 0.1, the AI adds its correction to 0.1. Yaw needs no
    // measuring, as Pose applies it at once.
    return m_artileryModel ? WrapCanonAngle(m_artileryModel->MeasureElevation()) : 0.0f;
}
