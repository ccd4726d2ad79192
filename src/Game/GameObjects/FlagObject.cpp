// Flags: the pick-up lock, riding on the carrier, the touches reported to the match's rules and the
// flip-book look.
#include "Game/GameObjects/FlagObject.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/GameObjects/ModelPart.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>

FlagObject::FlagObject(FlagDef* def) : GroundObject(def), m_flagDef(def) {}

void FlagObject::Init()
{
    GroundObject::Init();
    // A flag is no damage target: shells and splash aimed at its carrier (or at the flag itself, which the
    // computer tanks take for an enemy object) would destroy it, and a destroyed flag goes back to its base
    // and leaves its carrier empty-handed, so a carried flag never came home.
    m_hitDamage = 0;
    m_carrier = nullptr;
    m_touchCooldown = 0;
    m_clothTime = 0.0f;
    m_deathDelay = m_deathDelayDefault = 1.0f;
}

void FlagObject::CreatePhysics()
{
    GameObject::CreatePhysics();
    Model* model = m_flagDef && m_flagDef->model ? m_flagDef->model : m_model;
    const float radius = model && model->boundsRadius > 0.0f ? model->boundsRadius : kFallbackTriggerRadius;
    m_shape = PhysicsShape::CreateSphere(radius);
    if (!m_shape)
        return;
    Matrix transform;
    NormalizeTransform(m_transform, transform);
    // The ground object's solid body, moved onto a carrier every step, pushed the carrier about and down
    // through the ground: a trigger answers contacts without a push.
    m_body = new PhysicsBody(0.0f, transform, m_shape, kTriggerGroup, kTriggerMask, true);
    m_body->SetCollisionFlags(m_body->GetCollisionFlags() | 4);
    m_body->SetCollisionObject(this);
    m_body->SetCollisionListener(this);
}

int FlagObject::ClothMeshAt(float t, float period)
{
    if (!(period > 0.0f) || !std::isfinite(t))
        return kFirstClothMesh;
    const int k = int(std::trunc(9.0f * t / period)) + 1;
    return std::clamp(k, kFirstClothMesh, kLastClothMesh);
}

Vector3 FlagObject::CarriedPoint(GameObject* carrier)
{
    if (!carrier)
        return Vector3();
    const BoundingBox& bounds = carrier->GetLocalBounds();
    const Vector3 c = bounds.GetCenter();
    const Vector3 h = bounds.GetSize() * 0.5f;
    const Vector3 local = carrier->AsTank() ? Vector3(c.x + h.x * 0.75f, c.y + h.y * 0.6f, c.z - h.z * 0.9f)
                                            : c + h; // the corner of any other carrier's bounds
    return carrier->GetTransform().TransformPoint(local);
}

void FlagObject::Update()
{
    GroundObject::Update();
    if (m_body)
    {
        Matrix normal;
        NormalizeTransform(m_transform, normal);
        m_body->SetMotionStateTransform(normal);
    }
    m_clothTime = std::fmod(m_clothTime + FrameTime, kClothPeriod);
    if (!(m_clothTime >= 0.0f))
        m_clothTime = 0.0f;
    // A lock that went negative somehow is 0 again.
    m_touchCooldown = m_touchCooldown > 1 ? m_touchCooldown - 1 : 0;
    if (m_carrier)
    {
        if (!m_carrier->IsEnabledAndAlive())
        {
            if (m_rules)
                m_rules->DropFlag(this);
            else
                m_carrier = nullptr;
            return;
        }
        SetPosition(CarriedPoint(m_carrier));
        return;
    }
    GameMode* mode = GetCurrentGameMode();
    if (!m_rules || !mode || m_touchCooldown > 0)
        return;
    const Vector3 at = GetPosition();
    Array<GameObject*> touching;
    for (GameObject* object : mode->GetActiveObjects())
    {
        if (object == this || !object->AsTank() || !object->IsEnabledAndAlive())
            continue;
        const Vector3 d = object->GetPosition() - at;
        if (d.x * d.x + d.z * d.z <= kTouchRadius * kTouchRadius)
            touching.Add(object);
    }
    // A touch may hand the flag over: the rest wait for the lock.
    for (GameObject* object : touching)
    {
        if (m_touchCooldown > 0 || m_carrier)
            break;
        m_rules->OnFlagTouched(this, object);
    }
}

void FlagObject::TouchedBy(PhysicsCollisionInfo& contact)
{
    CollisionBody* other = contact.GetBodyB();
    if (GameObject* object = other ? other->AsGameObject() : nullptr)
        Touch(object);
}

void FlagObject::Touch(GameObject* toucher)
{
    if (!toucher || toucher == this || !m_rules || m_touchCooldown != 0 || m_carrier)
        return;
    m_rules->OnFlagTouched(this, toucher);
}

void FlagObject::GetPositionCopy(Vector3& out)
{
    const Model* model = m_shownModel ? m_shownModel : m_flagDef && m_flagDef->model ? m_flagDef->model : m_model;
    const float c = model ? model->boundsCentre.y : 0.0f;
    out = m_transform.TransformPoint(Vector3(0.0f, c, 0.0f));
}

void FlagObject::ForgetObject(GameObject* object)
{
    GameObject::ForgetObject(object);
    GameMode* mode = GetCurrentGameMode();
    if (!object || object != m_carrier || !mode || !mode->IsLoaded())
        return;
    if (m_rules)
        m_rules->DropFlag(this);
    m_carrier = nullptr;
}

void FlagObject::ChooseModel()
{
    if (!m_flagDef)
        return;
    Model* wanted = m_carrier ? m_flagDef->smallModel : m_flagDef->largeModel;
    if (!wanted)
        wanted = m_model;
    if (!wanted || wanted == m_shownModel)
        return;
    m_shownModel = wanted;
    m_model = wanted;
    if (!m_objectModel)
        m_objectModel = new GameObjectModel();
    m_objectModel->Load(wanted);
}

void FlagObject::PlaceForDrawing()
{
    if (m_carrier)
    {
        // The carrier's matrix at drawing time, moved to its flag point: the update ran before the carrier
        // moved in the same step, and its placement trails a moving carrier by that step.
        Matrix world = m_carrier->GetTransform();
        world.SetTranslation(CarriedPoint(m_carrier));
        m_transform = world;
        m_position = world.GetTranslation();
        return;
    }
    // On the ground: never below height 0 (0 without a terrain).
    GameMode* mode = GetCurrentGameMode();
    Vector3 at = m_transform.GetTranslation();
    at.y = std::max(0.0f, mode ? mode->GetTerrainHeight(at) : 0.0f);
    m_transform.m[13] = at.y;
    m_position = at;
}

void FlagObject::Render(int pass)
{
    if (pass != 1)
        return;
    PlaceForDrawing();
    Graphics* device = Graphics::GetInstance();
    if (!device)
        return;
    if (m_flagDef && !m_flagDef->PrepareRender())
        KV_ERROR_MSG(false, "Probleme cu flag def.");
    ChooseModel();
    if (!m_objectModel)
        return;
    const int cloth = ClothMeshAt(m_clothTime, kClothPeriod);
    // A model of fewer meshes draws the ones it has. The parts shown take the model's detail level here: the
    // model's change of level passes over hidden parts, and the flip-book hides them in turn, so a part hidden
    // when the level last changed would keep the other level's mesh. The flag's meshes have no low-detail
    // variant: without this, a flag drawn once from afar leaves every part without a mesh and hidden, and it
    // would not show again up close.
    const bool high = m_objectModel->highDetail;
    for (ModelPart* part : m_objectModel->parts)
    {
        const bool shown = part->index == kStaffMesh || part->index == cloth;
        if (shown && part->highDetail != high)
        {
            part->SetHighDetail(high);
            if (part->currentMesh)
            {
                part->world = part->currentMesh->transform;
                part->rest = part->currentMesh->localTransform;
            }
        }
        part->visible = shown && part->currentMesh && !part->currentMesh->hidden;
    }
    device->blendState = BlendOpaque;
    device->rasterizerState = RasterNoCull;
    device->depthState = DepthDefault;
    m_objectModel->Render(m_transform, pass);
    device->rasterizerState = RasterCullBack;
}
