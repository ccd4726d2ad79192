/*
 * Shows a building through its own gib model, stands it in the physics world as one box body, and
 * turns it into debris on request. Init makes the gib model, CreateModel picks the definition's
 * model, and CreatePhysics sizes the box from that, so CreateModel must come before CreatePhysics.
 * Update and Render pass m_transform on to the gib model.
 */
#include "SDK/GameObjects/AnimatedBuilding.h"

#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameMap/Script/defs/AnimatedBuildingDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"

AnimatedBuilding::AnimatedBuilding(AnimatedBuildingDef* def) : GameObject(def), m_buildingDef(def) {}

// The body and its compound shape go with the GameObject destructor.
AnimatedBuilding::~AnimatedBuilding()
{
    // Detached before the delete, so the base class is not left holding a dead pointer.
    SetObjectModel(nullptr);
    delete m_gibsModel;
    m_gibsModel = nullptr;
}

void AnimatedBuilding::Init()
{
    GameObject::Init();
    // Init may run again: the old model is detached and deleted before a new one is made.
    SetObjectModel(nullptr);
    delete m_gibsModel;
    m_gibsModel = GetGameLayer().CreateGibsModel();
    if (!m_gibsModel)
        m_gibsModel = new GameObjectModel();
    m_gibsModel->Load(m_buildingDef ? m_buildingDef->model : nullptr);
    m_gibsModel->SetHighDetail(true);
    SetObjectModel(m_gibsModel);
}

void AnimatedBuilding::CreateModel()
{
    m_model = m_buildingDef ? m_buildingDef->model : nullptr;
}

void AnimatedBuilding::CreatePhysics()
{
    GameObject::CreatePhysics();
    // The box is the model's: a building without one stands without a body.
    if (!m_model)
        return;
    const Vector3 half = (m_model->boundsMax - m_model->boundsMin) * 0.5f;
    // A box shape is centred on its origin, so the child is shifted by the bounds' centre. Bounds
    // from 0 to 10 in y give a half height of 5 and a shift of 5.
    const Vector3 centre = (m_model->boundsMax + m_model->boundsMin) * 0.5f;
    PhysicsShape* compound = PhysicsShape::CreateCompound();
    PhysicsShape* box = PhysicsShape::CreateBox(half);
    if (!compound || !box || !compound->AddChild(box, MakeTranslationMatrix(centre)))
    {
        delete box;
        delete compound;
        return;
    }
    PhysicsBody* body = new PhysicsBody(0.0f, m_transform, compound, kBodyGroup, kBodyMask, true);
    body->SetCollisionListener(this);
    body->SetCollisionObject(this);
    m_shape = compound;
    m_body = body;
}

void AnimatedBuilding::Update()
{
    GameObject::Update();
    if (m_gibsModel)
        m_gibsModel->Update(m_transform);
}

void AnimatedBuilding::Render(int pass)
{
    if (!m_gibsModel)
        return;
    Graphics* device = Graphics::GetInstance();
    if (pass == 0 && device)
    {
        device->blendState = BlendState::AlphaBlend;
        m_gibsModel->Render(m_transform, pass);
        // Pass 0 draws with alpha blending, then leaves premultiplied blending set for whatever
        // draws next.
        device->blendState = BlendState::Premultiplied;
        return;
    }
    m_gibsModel->Render(m_transform, pass);
}

void AnimatedBuilding::PlayAnimation()
{
    if (m_gibsModel)
        m_gibsModel->PlayNodeAnimation();
}

void AnimatedBuilding::Shatter(const Vector3& point)
{
    // From an origin at (0, 0, 0), a point at (3, 0, 4) gives the direction (0.6, 0, 0.8).
    Vector3 direction = point - m_transform.GetTranslation();
    // A point at the building's own origin gives no direction: the debris goes up.
    direction = direction.LengthSquared() > 0.0f ? direction.Normalized() : Vector3(0.0f, 1.0f, 0.0f);
    GameMode* mode = GetCurrentGameMode();
    // The body leaves first; otherwise the parts would start inside the building's own box.
    RemoveFromPhysicsWorld(mode ? mode->GetPhysicsWorld() : nullptr);
    if (m_gibsModel)
        m_gibsModel->CreatePartBodies(m_transform, direction, kShatterImpulse);
}
