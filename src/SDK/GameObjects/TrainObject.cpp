/*
 * Runs a train along a path, with one object per car. In Update every car advances its own speed
 * and distance, but the engine alone places the cars, itself included, and records itself in them
 * as their engine. Through that link damage and derailing of a cart reach the whole train. While
 * on the path a car drives its kinematic body; once derailed, a new dynamic body drives the car.
 * Snapshots carry speed, distance, acceleration and the derailed flag, so a receiver can run the
 * same steps and switch bodies.
 */
#include "SDK/GameObjects/TrainObject.h"

#include "SDK/GameObjects/TrainModelBase.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/math/Random.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMap/Script/defs/TrainDef.h"
#include "SDK/GameMode/DamageRecord.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Network/IGameListener.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/utils/Clock.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/SoundServices.h"

#include <cmath>
#include <string>

TrainObject::TrainObject(TrainDef* def) : GameObject(def), m_train(def) {}

TrainObject::~TrainObject()
{
    StopSmoke();
    delete m_oldBody;
    m_oldBody = nullptr;
    // The base holds a model that belongs to one of the train models, so it is cleared before they
    // are deleted.
    SetObjectModel(nullptr);
    delete m_normal;
    delete m_damaged;
    m_normal = m_damaged = m_current = nullptr;
}

// Null for a missing definition, for one without an object and for one whose object is no train.
TrainObject* TrainObject::ObjectOf(TrainDef* def)
{
    GameObject* object = def ? def->GetObject() : nullptr;
    return object ? dynamic_cast<TrainObject*>(object) : nullptr;
}

void TrainObject::Init()
{
    GameObject::Init();
    m_engine = nullptr;
    m_derailed = false;
    m_lastFullState = 0.0f;
    // Starting from far away makes the first sound update treat a nearby camera as having just
    // come into range.
    m_prevCameraDistanceSq = kFarAway;
    m_farSoundOn = false;
    delete m_oldBody;
    m_oldBody = nullptr;
    if (m_train)
    {
        m_forward = m_train->forward;
        m_speed = m_train->startSpeed;
        m_maxSpeed = m_train->maxSpeed;
        m_acceleration = m_train->acc;
        m_distance = m_train->distance;
        if (m_train->path)
            m_train->path->BuildFromPoints();
    }
    ResetFactors();
}

// Builds the intact and the damaged look and the engine's smoke. It can run again: the earlier
// models are dropped first, and the smoke is stopped before new systems are made.
void TrainObject::CreateModel()
{
    GameObject::CreateModel();
    SetObjectModel(nullptr);
    delete m_normal;
    delete m_damaged;
    m_normal = m_damaged = m_current = nullptr;
    if (!m_model)
        return;
    Model* damaged = nullptr;
    if (m_model->fileName)
    {
        // The damaged model's file name comes from the intact one: "train.pod" loses its extension
        // and becomes "train_dmg.POD". If it does not load, m_damaged stays null and the car keeps
        // its intact look when wrecked.
        std::string name = m_model->fileName;
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos && dot > 0)
            name.resize(dot);
        name += "_dmg.POD";
        damaged = LoadModel(name.c_str(), false, FilterLinear, WrapClamp);
        if (damaged)
            damaged->LoadTextures(FilterTrilinear, WrapRepeat);
    }
    m_model->LoadTextures(FilterTrilinear, WrapRepeat);
    m_normal = CreateTrainModel();
    if (m_normal && !m_normal->Load(m_model))
    {
        delete m_normal;
        m_normal = nullptr;
    }
    if (damaged)
    {
        m_damaged = CreateTrainModel();
        if (m_damaged && !m_damaged->Load(damaged))
        {
            delete m_damaged;
            m_damaged = nullptr;
        }
    }
    SetCurrentModel(m_normal);

    StopSmoke();
    // Carts, and engines whose model has no smoke point, end here without smoke.
    Mesh* smoke = m_train && m_train->isEngine ? m_model->FindMesh("fx_smoke") : nullptr;
    if (!smoke)
        return;
    Matrix local;
    smoke->GetModelMatrix(local);
    Vector3 point = local.GetTranslation();
    point.y += 0.2f;
    if (PConfig* config = PCfgMgr::GetConfig("smoke_train_trail.psc"))
    {
        m_trailSmoke = new PSystem(config, Vector3(0.0f, 1.0f, 0.0f));
        m_trailSmoke->SetEmitter(this, point, Vector3(0.0f, 1.0f, 0.0f), false);
        AddEffect(m_trailSmoke);
    }
    if (PConfig* config = PCfgMgr::GetConfig("smoke_train.psc"))
    {
        m_standingSmoke = new PSystem(config, Vector3(0.0f, 0.5f, 1.0f));
        m_standingSmoke->SetEmitter(this, point, Vector3(0.0f, 0.5f, 1.0f), true);
        AddEffect(m_standingSmoke);
    }
}

// Clears the pointers as well, so a second call does nothing.
void TrainObject::StopSmoke()
{
    for (PSystem** system : {&m_trailSmoke, &m_standingSmoke})
        if (*system)
        {
            (*system)->Stop();
            *system = nullptr;
        }
}

void TrainObject::OnPSystemDeath(PSystem* system)
{
    if (system == m_trailSmoke)
        m_trailSmoke = nullptr;
    if (system == m_standingSmoke)
        m_standingSmoke = nullptr;
    GameObject::OnPSystemDeath(system);
}

// At most one of the two systems emits: the trail above a speed of 5, the standing smoke at 5 or
// below, and neither while the car is hidden. SetEmitting is called on a change only.
void TrainObject::UpdateSmoke()
{
    const bool hidden = m_lodLevel == LOD_HIDDEN;
    const bool fast = m_speed > 5.0f;
    // Every switch also lifts the emission time limit.
    if (m_trailSmoke && m_trailSmoke->emitting != (!hidden && fast))
        m_trailSmoke->SetEmitting(!hidden && fast);
    if (m_standingSmoke && m_standingSmoke->emitting != (!hidden && !fast))
        m_standingSmoke->SetEmitting(!hidden && !fast);
}

void TrainObject::SetCurrentModel(TrainModelBase* model)
{
    m_current = model;
    SetObjectModel(model ? model->GetObjectModel() : nullptr);
}

void TrainObject::Render(int pass)
{
    Graphics* device = Graphics::GetInstance();
    if (!m_current || !device)
        return;
    if (pass == 0)
        device->blendState = BlendAlpha;
    m_current->Render(m_transform, pass);
    // Puts back the blend state that this pass replaced, so that later drawing does not inherit
    // it.
    if (pass == 0)
        device->blendState = BlendPremultiplied;
}

void TrainObject::CreatePhysics()
{
    GameObject::CreatePhysics();
    // The upper corner of the bounds serves as the half size of the box, which is centred on the
    // car's origin. If a component is not positive, a half size of 1 on each axis is used instead.
    Vector3 half(1.0f, 1.0f, 1.0f);
    if (m_model && m_model->boundsMax.x > 0.0f && m_model->boundsMax.y > 0.0f && m_model->boundsMax.z > 0.0f)
        half = m_model->boundsMax;
    const Vector3 scale = m_train ? m_train->scl : Vector3(1.0f, 1.0f, 1.0f);
    m_shape = PhysicsShape::CreateBox(Vector3(half.x * scale.x, half.y * scale.y, half.z * scale.z));
    if (!m_shape)
        return;
    Matrix transform;
    NormalizeTransform(m_transform, transform);
    m_body = new PhysicsBody(10.0f, transform, m_shape, kRailGroup, kRailMask, true);
    // Kinematic and without contact response: the train's contacts do the pushing.
    m_body->SetCollisionFlags(m_body->GetCollisionFlags() | 4);
    m_body->SetCollisionObject(this);
    m_body->SetCollisionListener(this);
}

// Works on squared distances and compares the last one with the present one to find the moment a
// range is entered. The whistle range is 50 units, the loop range 330. Coming from 340 to 320
// starts the loop, further updates inside move it along, and going back beyond 330 pauses it.
void TrainObject::UpdateSounds(float distanceSq)
{
    // The distance is stored here too, so a later crossing is judged from the latest value.
    if (!m_train || !m_train->isEngine || m_state != GAMEOBJECT_ALIVE || distanceSq == m_prevCameraDistanceSq)
    {
        m_prevCameraDistanceSq = distanceSq;
        return;
    }
    constexpr float kNearSq = 50.0f * 50.0f, kFarSq = 330.0f * 330.0f;
    SoundServices& sound = GetSoundServices();
    const Vector3 at = m_transform.GetTranslation();
    if (distanceSq < kNearSq)
    {
        if (m_prevCameraDistanceSq > kNearSq && sound.HasTrainLoop())
            sound.PlayTrainWhistleAt(at);
        else
            sound.SetTrainWhistlePosition(at);
    }
    if (distanceSq < kFarSq)
    {
        if (m_prevCameraDistanceSq > kFarSq)
        {
            sound.PlayTrainLoopAt(at);
            m_farSoundOn = true;
        }
        else
            sound.SetTrainLoopPosition(at);
    }
    else if (m_farSoundOn && distanceSq > kFarSq)
    {
        sound.PauseTrainLoop();
        m_farSoundOn = false;
    }
    m_prevCameraDistanceSq = distanceSq;
}

void TrainObject::Update()
{
    UpdateLight();
    // A body replaced by derailing is kept until the next update, so code that was still working
    // with it during the derailing does not lose it.
    delete m_oldBody;
    m_oldBody = nullptr;
    const float distanceSq = GetDistanceSqToCamera();
    UpdateSounds(distanceSq);
    if (m_current)
    {
        // Far cars draw their low-detail parts.
        const bool high = distanceSq <= 10000.0f;
        if (m_current->IsHighDetail() != high)
            m_current->SetHighDetail(high);
        m_current->SetSpeed(m_speed);
        m_current->UpdatePose(FrameTime);
    }
    // After derailing the physics world moves the car and the object copies the pose; before that,
    // Step sets the pose and hands it to the body.
    if (m_derailed && m_body)
        m_body->GetTransform(m_transform);
    else if (m_state == GAMEOBJECT_ALIVE)
    {
        if (!m_train || !m_train->path)
            return;
        Step(FrameTime);
        UpdateSmoke();
    }
    m_position = m_transform.GetTranslation();
    // Elements 8 to 10 are the matrix's Z axis, the car's forward direction; the velocity is that
    // axis times the speed.
    m_direction = Vector3(m_transform.m[8], m_transform.m[9], m_transform.m[10]);
    m_velocity = Vector3(m_direction.x * m_speed, m_direction.y * m_speed, m_direction.z * m_speed);
    GameObject::Update();
}

void TrainObject::Step(float dt)
{
    if (m_derailed || !m_train)
        return;
    m_speed += m_acceleration * dt;
    // The sign of the acceleration tells which side of the maximum is out of bounds. Speeding up
    // at 2 from 19.9 for 0.1 seconds gives 20.1, cut to a maximum of 20; braking at -2 from 5.1
    // gives 4.9, raised to a maximum of 5.
    if (m_acceleration >= 0.0f ? m_speed > m_maxSpeed : m_speed < m_maxSpeed)
        m_speed = m_maxSpeed;
    m_distance += m_speed * dt;
    MapPathDef* path = m_train->path;
    if (!path)
        return;
    const float pathLength = path->GetPathLength();
    // The path is run as a loop: at length 200, distance 205 becomes 5. One length is taken off
    // per step.
    if (pathLength > 0.0f && m_distance > pathLength)
        m_distance -= pathLength;
    if (!m_train->isEngine)
        return;

    // Walks from the engine back through its carts, index -1 being the engine. With length 10 and
    // spacing 2 per car and the engine at 100, a forward train puts its carts at 88 and 76;
    // otherwise they stand at 112 and 124.
    float s = m_distance;
    for (int i = -1; i < m_train->GetCartCount(); ++i)
    {
        TrainDef* def = i < 0 ? m_train : m_train->GetCart(i);
        // A cart listing the engine (or an engine listing itself) is placed once only.
        if (i >= 0 && def == m_train)
            continue;
        TrainObject* car = i < 0 ? this : ObjectOf(def);
        // A car that is absent or not alive takes up no room, since the gap below is skipped and
        // the cars after it move up.
        if (!car || car->m_state != GAMEOBJECT_ALIVE)
            continue;
        // This link is what later lets ApplyDamage and Derail on a cart find the engine.
        car->m_engine = this;
        Vector3 position;
        Vector3 angles;
        if (SamplePathPose(path, s, def->length, m_forward, position, angles))
        {
            position.y += 0.5f;
            car->m_transform = Matrix::MakeTransform(angles, position, def->scl);
            car->m_position = position;
            if (car->m_body)
            {
                Matrix normal;
                car->NormalizeTransform(car->m_transform, normal);
                // Bullet reads a kinematic body's pose from its motion state, so the car is moved
                // through that.
                car->m_body->SetMotionStateTransform(normal);
            }
        }
        const float gap = def->length + def->spacing;
        s = m_forward ? s - gap : s + gap;
    }
}

// The train's body gives no contact response, so the push is applied here by hand. It points from
// the contact to the other object, with at least 0.1 upwards. An offset of (3, 0, 4) becomes (0.6,
// 0.1, 0.8); with a factor of 2 the push is 30 and the impulse (18, 3, 24).
void TrainObject::OnCollisionBegin(PhysicsCollisionInfo& info)
{
    CollisionBody* otherBody = info.GetBodyB();
    GameObject* other = otherBody ? otherBody->AsGameObject() : nullptr;
    if (m_derailed || !other || other == this)
        return;
    GameMode* mode = GetCurrentGameMode();
    if (other->GetDefinition())
    {
        Vector3 v(other->GetPosition().x - info.pointA.x, other->GetPosition().y - info.pointA.y,
                  other->GetPosition().z - info.pointA.z);
        const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        v = len > 0.0f ? Vector3(v.x / len, v.y / len, v.z / len) : Vector3(0.0f, 1.0f, 0.0f);
        if (v.y < 0.1f)
            v.y = 0.1f;
        const float push = other->GetDefFactor() * 15.0f;
        PhysicsBody* body = other->GetPhysicsBody();
        if (body && !body->IsKinematic())
            body->ApplyCentralImpulse(Vector3(v.x * push, v.y * push, v.z * push));

        const bool spared = mode && mode->IsCampaign();
        if (m_train && m_train->isEngine && !spared && other->IsEnabledAndAlive() &&
            (other->AsTank() || other->IsLandVehicle()))
        {
            // The attacker is recorded before the damage, so it is already known if the damage
            // destroys the object.
            other->SetAttacker(this);
            other->SetAttackerMode(10);
            other->SetHitMark(true);
            // A network client does not apply the damage itself, yet it still marks the hit and
            // tells the listener.
            if (!mode || !mode->IsNetworkClient())
                other->ApplyDamage(kRunDownDamage);
            if (IGameListener* listener = mode ? mode->GetGameListener() : nullptr)
            {
                DamageRecord record;
                record.attacker = this;
                record.amount = kRunDownDamage;
                record.kind = 10;
                listener->OnDamage(other, record);
            }
        }
    }
    if (mode)
        mode->OnTrainContact(other, info);
}

// Sets the distance alone; the cars move at the next Step. A fraction of 0.25 on a spline of
// length 400 gives 100.
void TrainObject::SetPathFraction(float fraction)
{
    if (m_train && m_train->path)
        m_distance = m_train->path->GetSpline().GetLength() * fraction;
}

void TrainObject::Derail()
{
    if (m_derailed)
        return;
    if (m_train && m_train->isEngine)
    {
        // Set before the carts are told, so that they see a derailed engine and do not call back
        // into it.
        m_derailed = true;
        for (int i = 0; i < m_train->GetCartCount(); ++i)
        {
            TrainObject* cart = ObjectOf(m_train->GetCart(i));
            if (cart && cart != this)
                cart->Derail();
        }
    }
    else if (m_engine && m_engine != this && !m_engine->m_derailed)
    {
        // The engine takes this cart along with the rest of the train.
        m_engine->Derail();
        // True when the engine's list held this cart, which has then been derailed already. A cart
        // not in that list carries on by itself.
        if (m_derailed)
            return;
    }
    BuildDerailedBody();
    if (m_damaged)
        SetCurrentModel(m_damaged);
    if (m_body)
    {
        // The engine gets a fixed kick, an impulse of (800, 240, -240). Carts get a random one,
        // with the vertical part made positive so that it never pushes them into the ground.
        Vector3 kick(1.0f, 0.3f, -0.3f);
        if (!m_train || !m_train->isEngine)
        {
            RandomPointInBox(kick, Vector3(-0.3f, -0.4f, -0.3f), Vector3(0.3f, 0.4f, 0.3f));
            kick.y = std::fabs(kick.y);
        }
        m_body->ApplyCentralImpulse(Vector3(kick.x * 800.0f, kick.y * 800.0f, kick.z * 800.0f));
        m_body->ApplyTorqueImpulse(Vector3(kick.x * 400.0f, kick.y * 400.0f, kick.z * 400.0f));
    }
    m_derailed = true;
    SpawnGroundExplosion(RandomInt(2) ? "eplosion4_gnd.psc" : "big_ground_explosion.psc");
}

void TrainObject::SpawnGroundExplosion(const char* name)
{
    PConfig* config = PCfgMgr::GetConfig(name);
    if (!config)
        return;
    const Vector3 at = m_transform.GetTranslation();
    auto* system = new PSystem(config, Vector3(0.0f, 1.0f, 0.0f));
    system->SetPosition(at.x, at.y, at.z);
    system->distanceSq = GetDistanceSqToCamera();
    AddEffect(system);
}

// Swaps the path-driven body for a dynamic one with the same shape. The object leaves the physics
// world before m_body changes and returns afterwards only if it was in it. Without a shape there
// is no new body, and the car stays where it is because Step refuses derailed cars.
void TrainObject::BuildDerailedBody()
{
    const bool wasIn = IsInPhysicsWorld();
    RemoveFromPhysicsWorld(nullptr);
    delete m_oldBody;
    m_oldBody = m_body;
    m_body = nullptr;
    if (m_shape)
    {
        m_body = new PhysicsBody(20.0f, m_transform, m_shape, kDerailedGroup, kDerailedMask, false);
        m_body->SetFriction(600.0f);
        m_body->SetCollisionObject(this);
        m_body->SetCollisionListener(this);
    }
    m_derailed = true;
    if (wasIn)
        AddToPhysicsWorld(nullptr);
}

// Derail returns at once for a train already off the rails, so the explosion and the damaged look
// are also applied here.
void TrainObject::OnDestroyed(int /*arg*/)
{
    Derail();
    SpawnGroundExplosion("big_ground_explosion.psc");
    if (m_damaged)
        SetCurrentModel(m_damaged);
}

void TrainObject::Reset()
{
    SetState(GAMEOBJECT_ALIVE);
    GameObject::Reset();
}

void TrainObject::ApplyDamage(float amount)
{
    // Carts hand damage to the engine, so a linked train shares one life. The engine is linked to
    // itself, and the second test keeps it from calling itself without end.
    if (m_engine && m_engine != this)
    {
        m_engine->ApplyDamage(amount);
        return;
    }
    // The object's own rule: no number is no damage, an invulnerable train keeps its life.
    GameObject::ApplyDamage(amount);
}

// ReadSnapshot must read these fields in the same order.
bool TrainObject::WriteSnapshot(DataBuffer& buffer)
{
    if (!GameObject::WriteSnapshot(buffer))
        return false;
    buffer.WriteFloat(m_speed);
    buffer.WriteFloat(m_distance);
    buffer.WriteUInt8(m_derailed ? 1 : 0);
    buffer.WriteFloat(m_acceleration);
    return true;
}

bool TrainObject::ReadSnapshot(DataBuffer& buffer)
{
    if (!GameObject::ReadSnapshot(buffer))
        return false;
    const float speed = buffer.ReadFloat();
    const float distance = buffer.ReadFloat();
    const uint8_t derailed = buffer.ReadUInt8();
    const float acceleration = buffer.ReadFloat();
    // The values are checked before they are stored, so a short or malformed snapshot leaves
    // speed, distance and acceleration as they were. The base part has been read by then.
    if (buffer.Failed() || derailed > 1 || !std::isfinite(speed) || !std::isfinite(distance) ||
        !std::isfinite(acceleration))
        return false;
    m_speed = speed;
    m_distance = distance;
    m_acceleration = acceleration;
    // Only the start of derailing builds the falling body; later snapshots keep it.
    if (derailed && !m_derailed)
    {
        if (m_damaged)
            SetCurrentModel(m_damaged);
        // The body is swapped without Derail's kick and explosion, and for this car alone; other
        // cars do not follow from it.
        BuildDerailedBody();
    }
    return true;
}

void TrainObject::WriteUpdate(DataBuffer& buffer, int flags)
{
    if (!flags)
        WriteSnapshot(buffer);
}

void TrainObject::ReadUpdate(DataBuffer& buffer, int flags)
{
    if (!flags)
        ReadSnapshot(buffer);
}

void TrainObject::WriteFullState(DataBuffer& buffer, bool& written)
{
    WriteSnapshot(buffer);
    written = false;
    m_lastFullState = GetTimeSeconds();
}

bool TrainObject::NeedsFullState()
{
    // Engines ask for a full state when more than one second has passed since the last: after one
    // at 10.0, not yet at 11.0 but at 11.1.
    return m_train && m_train->isEngine && GetTimeSeconds() - m_lastFullState > 1.0f;
}
