/*
 * Moves a skinned model along a map path, keeps it on the terrain and gives it a box body and a
 * sensor sphere. Init resets the motion and builds the path, CreateModel makes the model instance,
 * and CreatePhysics needs the bounds of that model. Each Update poses the clip, samples the path
 * and rebuilds m_transform, which FinishWorldMatrix completes along with the inverse used for
 * weapon aiming.
 */
#include "SDK/GameObjects/AnimatedObject.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/AnimatedObjectDef.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsVehicle.h"

#include <algorithm>

AnimatedObject::AnimatedObject(AnimatedObjectDef* def) : GameObject(def), m_animDef(def) {}

AnimatedObject::~AnimatedObject()
{
    SetObjectModel(nullptr);
    delete m_animModel;
    m_animModel = nullptr;
}

MapPathDef* AnimatedObject::GetPath() const { return m_animDef ? m_animDef->path : nullptr; }

GeoTerrain* AnimatedObject::GetSceneTerrain()
{
    Scene* scene = GetScene();
    return scene ? scene->world.terrain : nullptr;
}

float AnimatedObject::GetTerrainHeight(float x, float z)
{
    GeoTerrain* terrain = GetSceneTerrain();
    return terrain ? terrain->GetHeight(x, z) : 0.0f;
}

// Negates the x and z axes, which is a half turn about the object's own y axis. It works in place,
// so call it once per freshly built m_transform; a second call would undo the turn.
void AnimatedObject::FinishWorldMatrix(float pitch)
{
    for (int i : {0, 1, 2, 8, 9, 10})
        m_transform.m[i] = -m_transform.m[i];
    if (pitch != 0.0f)
        m_transform = Matrix::Multiply(m_transform, Matrix::MakeRotationX(pitch));
    // A matrix that cannot be inverted, such as one with a zero scale, leaves the identity as the
    // inverse.
    if (!Matrix::GetInverse(m_transform, m_inverseTransform))
        m_inverseTransform = Matrix();
}

void AnimatedObject::Init()
{
    GameObject::Init();
    m_lightOn = 0;
    m_inPhysicsWorld = 0;
    // Without a definition the limit is 0, which holds the speed at 0 in Update.
    m_maxSpeed = m_animDef ? m_animDef->maxSpeed : 0.0f;
    m_speed = 0.0f;
    m_acceleration = kStartAcceleration;
    m_pathParameter = 0.0f;
    m_animationTime = 0.0f;
    // A second Init (a restart) makes a new model in CreateModel: the old one goes now.
    SetObjectModel(nullptr);
    delete m_animModel;
    m_animModel = nullptr;
    if (MapPathDef* path = GetPath())
        path->BuildFromPoints();
}

void AnimatedObject::CreateModel()
{
    // The model belongs to the definition and is not deleted here; m_animModel is this object's
    // own.
    m_model = m_animDef ? m_animDef->model : nullptr;
    if (!m_model)
        return;
    m_model->LoadTextures(FilterDeviceMip, WrapRepeat);
    m_model->LinkClipTracks();
    m_animModel = new GameObjectModel();
    m_animModel->Load(m_model);
    SetObjectModel(m_animModel);
}

void AnimatedObject::CreatePhysics()
{
    GameObject::CreatePhysics();
    // Both bodies are sized from the model; an object without one moves without bodies.
    if (!m_model)
        return;
    const Vector3 scale = m_def ? m_def->scl : Vector3(1.0f, 1.0f, 1.0f);
    const Vector3 half = (m_model->boundsMax - m_model->boundsMin) * 0.5f;
    // The definition's scale goes into the shape itself: half extents (1, 2, 1) at scale 2 give
    // (2, 4, 2).
    const Vector3 extents(half.x * scale.x, half.y * scale.y, half.z * scale.z);
    Matrix placed;
    NormalizeTransform(m_transform, placed);

    PhysicsShape* box = PhysicsShape::CreateBox(extents);
    PhysicsBody* body = new PhysicsBody(kBodyMass, placed, box, kBodyGroup, kBodyMask, true);
    // With this Bullet flag contacts are still detected, but they push neither side.
    body->SetCollisionFlags(body->GetCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    body->GetRigidBody()->setContactProcessingThreshold(0.0f);
    body->SetCollisionListener(this);
    body->SetCollisionObject(this);
    m_shape = box;
    m_body = body;

    PhysicsShape* sphere = PhysicsShape::CreateSphere(kSensorRadius);
    PhysicsBody* sensor = new PhysicsBody(0.0f, placed, sphere, kSensorGroup, kSensorMask, true);
    sensor->SetCollisionFlags(sensor->GetCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    sensor->SetCollisionListener(this);
    sensor->SetCollisionObject(this);
    m_secondBody = sensor;
}

void AnimatedObject::Update()
{
    GameObject::Update();
    const float dt = FrameTime;
    if (m_animModel)
    {
        // The clip time runs at twice real time and jumps back to the clip's start after its end.
        m_animationTime += 2.0f * dt;
        if (m_animationTime > m_animModel->GetAnimationEnd(0))
            m_animationTime = m_animModel->GetAnimationStart(0);
        m_animModel->PoseAnimation(m_animationTime, 0);
        m_animModel->UpdateSkeletonWorld();
    }
    MapPathDef* path = GetPath();
    if (!path)
        return;
    // The speed is raised and capped before it is spent: at 9.9 with an acceleration of 10, a
    // limit of 10 and dt = 0.02, it becomes 10, not 10.1.
    m_speed = std::min(m_speed + m_acceleration * dt, m_maxSpeed);
    m_pathParameter += m_speed * dt;
    Vector3 position;
    Vector3 angles;
    // A path that cannot be built leaves the object where it is.
    if (!SamplePathPose(path, m_pathParameter, kPathSampleSpacing, true, position, angles))
        return;
    m_transform.SetEulerRotation(angles.y, angles.x, angles.z);
    m_orientation.SetEuler(angles.y, angles.x, angles.z);
    // Ground below 0 counts as 0, so the object crosses water at surface height.
    position.y = std::max(0.0f, GetTerrainHeight(position.x, position.z));
    m_position = position;
    m_transform.SetTranslation(position);
    if (m_body)
    {
        Matrix placed;
        NormalizeTransform(m_transform, placed);
        // The body takes its transform before FinishWorldMatrix turns the axes, so it keeps the
        // path's heading while the drawn model faces the other way.
        m_body->SetMotionStateTransform(placed);
    }
    FinishWorldMatrix();
}

void AnimatedObject::Render(int pass)
{
    if (Graphics* device = Graphics::GetInstance())
    {
        device->blendState = BlendOpaque;
        device->rasterizerState = RasterCullBack;
        device->depthState = DepthDefault;
    }
    if (m_animModel)
        m_animModel->RenderSkinned(m_transform, pass);
}

Vector3 AnimatedObject::GetWeaponMountDirection(Weapon* weapon)
{
    GameObject* target = weapon ? weapon->target : nullptr;
    if (m_actor && m_actor->GetAI() && target)
    {
        // The inverse transform brings the target into the object's own space, so the result is a
        // local direction. Without an AI actor or a target, or with the target exactly at the
        // origin, the mount points along local -z.
        Vector3 local = m_inverseTransform.TransformPoint(target->GetPosition());
        if (local.LengthSquared() > 0.0f)
            return local.Normalized();
    }
    return Vector3(0.0f, 0.0f, -1.0f);
}

Matrix AnimatedObject::GetWeaponBaseTransform(Weapon* /*weapon*/)
{
    // These objects make no vehicle: the object's own transform stands in.
    if (!m_vehicle)
        return m_transform;
    Matrix out;
    m_vehicle->GetBodyTransform(out);
    return out;
}
