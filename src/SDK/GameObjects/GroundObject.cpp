/*
 * Gives a game object its drawn model, its collision body and its combat values from a ground
 * definition. Init reads the texture stream that CreateModel uses, and CreateModel sets the model
 * that CreatePhysics shapes the body from, so they run in that order. Update, Render and
 * RenderCulled do nothing of their own without an object model. SetPosition keeps position,
 * transform and body together.
 */
#include "SDK/GameObjects/GroundObject.h"

#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameMap/Script/defs/GroundObjectDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/math/Vector4.h"
#include "SDK/utils/Debug.h"

// Tries three sources in order: a hull from the mesh body_collision, a compound of the meshes
// matching oh_*, and the model's bounds box. A body_collision mesh that yields no hull goes
// straight to the box, without a look at oh_* parts. The caller receives the shape; null means no
// model or a failed creation.
PhysicsShape* CreateShapeFromModel(Model* model, bool reportBadMeshes)
{
    if (!model)
        return nullptr;
    if (Mesh* hullMesh = model->FindMesh("body_collision"))
    {
        model->RestoreSourceData();
        // Our models keep each mesh's placement in its node: the hull is taken where the mesh stands.
        Array<Mesh*> one;
        one.Add(hullMesh);
        if (PhysicsShape* hull = PhysicsShape::CreateConvexHullFromMeshes(one))
        {
            hull->SetUserPointer(hullMesh);
            return hull;
        }
        // A collision mesh without vertices stands as the bounds box.
    }
    else
    {
        Array<Mesh*> parts = model->FindMeshes("oh_*");
        if (parts.Length() > 0)
        {
            model->RestoreSourceData();
            PhysicsShape* compound = PhysicsShape::CreateCompound();
            if (!compound)
                return nullptr;
            for (Mesh* mesh : parts)
            {
                PhysicsShape* child = PhysicsShape::CreateFromMesh(mesh);
                if (!child)
                {
                    if (reportBadMeshes)
                        DebugLog("\nBAD MESH FOR PHYSICS!");
                    continue;
                }
                // Each part stands where its node places it (the identity for meshes stored in model space).
                Matrix placement;
                mesh->GetModelMatrix(placement);
                // A refused child stays ours to delete; an accepted one is left to the compound.
                if (!compound->AddChild(child, placement))
                    delete child;
            }
            return compound;
        }
    }
    PhysicsShape::OffsetBox box;
    // For y from -1 to 3 the centre is 1 and the half extent 2.
    box.centre = (model->boundsMin + model->boundsMax) * 0.5f;
    box.halfExtents = (model->boundsMax - model->boundsMin) * 0.5f;
    return PhysicsShape::CreateOffsetBox(box);
}

GroundObject::GroundObject(GroundObjectDef* def) : GameObject(def), m_groundDef(def) {}

GroundObject::~GroundObject() { DeleteObjectModel(); }

void GroundObject::DeleteObjectModel()
{
    // The member is cleared first, so nothing reached during the delete can find the dying model
    // through it.
    GameObjectModel* model = m_objectModel;
    m_objectModel = nullptr;
    delete model;
}

void GroundObject::Init()
{
    GameObject::Init();
    // Ground units are shot at and destroyed: they take hit damage.
    m_hitDamage = 1;
    m_deathDelay = m_deathDelayDefault = kDyingTime;
    m_textureStream = m_groundDef ? m_groundDef->textureStream : -1;
    // Ground objects are always marked, whatever their definition says.
    m_showOnHud = 1;
    m_showOnMap = 1;
    m_markerFlag = 1;
}

void GroundObject::CreateModel()
{
    m_model = m_groundDef ? m_groundDef->model : nullptr;
    // Runs before the null test, so losing the model also drops the old object model. m_model
    // itself comes from the definition and is not deleted here.
    DeleteObjectModel();
    if (!m_model)
        return;
    // A streamed-texture object gets its model too: Update and Render need one, and its textures come
    // from the stream instead of the model's files.
    m_model->LoadTextures(FilterTrilinear, WrapRepeat);
    m_objectModel = new GameObjectModel();
    m_objectModel->Load(m_model);
    m_objectModel->LoadNormalMaps();
    if (m_textureStream >= 0)
        m_objectModel->UseStreamedTextures(m_textureStream, FilterTrilinear, WrapRepeat);
}

void GroundObject::CreateBodyFromModel(bool reportBadMeshes)
{
    GameObject::CreatePhysics();
    PhysicsShape* shape = CreateShapeFromModel(m_model, reportBadMeshes);
    // No model means no shape and no body, which is why SetPosition tests m_body.
    if (!shape)
        return;
    PhysicsBody* body = new PhysicsBody(0.0f, m_transform, shape, kBodyGroup, kBodyMask, false);
    body->SetCollisionObject(this);
    body->SetCollisionListener(this);
    m_shape = shape;
    m_body = body;
}

void GroundObject::CreatePhysics() { CreateBodyFromModel(true); }

void GroundObject::Update()
{
    GameObject::Update();
    if (!m_objectModel)
        return;
    m_objectModel->SetHighDetail(m_lodLevel <= LOD_MIDDLE);
    if (GetCurrentGameMode() && m_textureStream >= 0)
        m_objectModel->RequestStreamedLevel(0);
}

void GroundObject::Render(int pass)
{
    Graphics* device = Graphics::GetInstance();
    if ((pass != 0 && pass != 1 && pass != 3) || !m_objectModel || !device)
        return;
    device->blendState = BlendOpaque;
    device->rasterizerState = RasterCullBack;
    device->depthState = DepthDefault;
    m_objectModel->Render(m_transform, pass);
}

void GroundObject::RenderCulled()
{
    GameObjectView view;
    if (!m_objectModel || !m_model || !GetVisibilityView(view))
        return;
    if (view.frustum.IntersectsSphere(m_transform.GetTranslation(), m_model->boundsRadius))
        m_objectModel->RenderFlat(m_transform);
}

void GroundObject::OnDestroyed(int /*arg*/)
{
    // The explosion gets the world position plus a vector holding the centre in local space, with
    // the radius as w.
    const BoundingBox& bounds = GetLocalBounds();
    const Vector3& centre = bounds.GetCenter();
    GetGameLayer().SpawnBuildingExplosion(m_position, Vector4(centre.x, centre.y, centre.z, bounds.GetRadius()));
}

void GroundObject::SetPosition(const Vector3& position)
{
    m_position = position;
    m_transform.SetTranslation(position);
    if (m_body)
        m_body->SetWorldTransform(m_transform);
}

void GroundObject::GetPositionCopy(Vector3& out)
{
    const BoundingBox& bounds = GetLocalBounds();
    // This is min.y plus half of max.y: from 0 to 4 it gives 2, from -1 to 3 it gives 0.5. The
    // offset follows the object's own up axis, so it tilts with the object.
    const float h = (2.0f * bounds.GetMin().y + bounds.GetMax().y) * 0.5f;
    const Vector3 up(m_transform.m[4], m_transform.m[5], m_transform.m[6]);
    out = up * h + m_transform.GetTranslation();
}

// Without a definition the armor is 1, as is the damage factor below.
float GroundObject::GetArmor() { return m_groundDef ? m_groundDef->armor : 1.0f; }

float GroundObject::GetDamageFactor() { return m_groundDef ? m_groundDef->damage : 1.0f; }
