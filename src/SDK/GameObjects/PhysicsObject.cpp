/*
 * Gives a map object a model and a physics body from its definition, and draws it where the
 * simulation puts it. CreateModel has to run before CreatePhysics, which shapes the body from the
 * model and makes none without it. While the body is dynamic it leads: Update copies its transform
 * into the object's, and both render methods draw with that.
 */
#include "SDK/GameObjects/PhysicsObject.h"

#include "SDK/GameMap/Script/defs/PhysicsObjectDef.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/GameObjects/GroundObject.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"

PhysicsObject::PhysicsObject(PhysicsObjectDef* def) : GameObject(def), m_physicsDef(def) {}

PhysicsObject::~PhysicsObject()
{
    GameObjectModel* model = m_objectModel;
    // Cleared before the delete, so code reached during it finds no model.
    m_objectModel = nullptr;
    delete model;
}

void PhysicsObject::CreateModel()
{
    m_model = m_physicsDef ? m_physicsDef->model : nullptr;
    // A repeated call replaces the old model. If the definition has none, the pointer stays null
    // and both render methods draw nothing.
    delete m_objectModel;
    m_objectModel = nullptr;
    if (!m_model)
        return;
    m_objectModel = new GameObjectModel();
    m_objectModel->Load(m_model);
    m_objectModel->SetHighDetail(true);
    m_objectModel->lit = false;
}

void PhysicsObject::CreatePhysics()
{
    GameObject::CreatePhysics();
    if (!m_model || !m_physicsDef)
        return;
    PhysicsShape* shape = nullptr;
    if (m_physicsDef->shape == PhysicsObjectDef::SHAPE_BOX)
    {
        PhysicsShape::OffsetBox box;
        // The bounds need not be centred on the model's origin: from (-1, 0, -1) to (1, 4, 1) the
        // centre is (0, 2, 0) and the half extents are (1, 2, 1).
        box.centre = (m_model->boundsMin + m_model->boundsMax) * 0.5f;
        box.halfExtents = (m_model->boundsMax - m_model->boundsMin) * 0.5f;
        shape = PhysicsShape::CreateOffsetBox(box);
    }
    else
        shape = CreateShapeFromModel(m_model, false);
    if (!shape)
        return;
    const float mass = m_physicsDef->mass;
    PhysicsBody* body =
        new PhysicsBody(mass, m_transform, shape, kBodyGroup, mass != 0.0f ? kDynamicMask : kStaticMask, false);
    body->SetCollisionObject(this);
    body->SetCollisionListener(this);
    m_shape = shape;
    m_body = body;
}

void PhysicsObject::Update()
{
    GameObject::Update();
    if (!m_body || !m_body->IsDynamic())
        return;
    Matrix drawn;
    PhysicsBody::RenderUtils(m_body).GetTransform(drawn);
    // The body carries no scale: the definition's goes back onto the axes.
    for (int axis = 0; axis < 3; ++axis)
    {
        // Only m[0..2], m[4..6] and m[8..10] are scaled: a y scale of 2 doubles m[4], m[5] and
        // m[6].
        const float s = axis == 0 ? m_scale.x : axis == 1 ? m_scale.y : m_scale.z;
        for (int k = 0; k < 3; ++k)
            drawn.m[4 * axis + k] *= s;
    }
    SetTransform(drawn);
    // A scale of 0 on an axis leaves no inverse; a default matrix then takes its place.
    if (!Matrix::GetInverse(m_transform, m_inverseTransform))
        m_inverseTransform = Matrix();
}

void PhysicsObject::Render(int pass)
{
    Graphics* device = Graphics::GetInstance();
    if (pass != 1 || !m_objectModel || !device)
        return;
    // Both states belong to the shared device, so they are set before the draw instead of relying
    // on what an earlier one left.
    device->blendState = BlendOpaque;
    device->rasterizerState = RasterCullBack;
    m_objectModel->Render(m_transform, 1);
}

void PhysicsObject::RenderCulled()
{
    GameObjectView view;
    if (!m_objectModel || !m_model || !GetVisibilityView(view))
        return;
    if (view.frustum.IntersectsSphere(m_transform.GetTranslation(), m_model->boundsRadius))
        m_objectModel->RenderFlat(m_transform);
}
