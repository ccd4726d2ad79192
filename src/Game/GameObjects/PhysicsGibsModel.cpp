// Breakable structures: the intact look, then a ruin, a broken-off piece and thrown debris with bodies.
#include "Game/GameObjects/PhysicsGibsModel.h"

#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/ModelPart.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"

#include <cstring>

// Runs before the base destructor, while the parts that hold the bodies are still there.
PhysicsGibsModel::~PhysicsGibsModel() { DeleteBodies(); }

// Each body leaves the world before it is deleted, and its shape goes after it because the body
// refers to the shape. The pointers end up null, so Load and the destructor can both call this.
void PhysicsGibsModel::DeleteBodies()
{
    GameMode* mode = GetCurrentGameMode();
    PhysicsWorld* world = mode ? mode->GetPhysicsWorld() : nullptr;
    for (ModelPart* part : parts)
    {
        if (part->body && world && part->body->GetWorld() == world)
            world->RemoveBody(part->body);
        delete part->body;
        part->body = nullptr;
        delete part->bodyShape;
        part->bodyShape = nullptr;
    }
}

// Grows parts and m_roles together, which keeps an index valid for both. A part is added even when
// its mesh was not found, so the ruin stays at index 1, the broken-off piece at 2, and debris
// starts at 3.
ModelPart* PhysicsGibsModel::AddRolePart(Mesh* high, Mesh* low, Mesh* damaged, int role)
{
    ModelPart* part = new ModelPart(high, low, damaged, damaged);
    part->name = high ? high->name : damaged ? damaged->name : nullptr;
    if (damaged && !high)
        part->currentMesh = nullptr; // a damaged-only part shows nothing before the break
    parts.Add(part);
    m_roles.Add(role);
    return part;
}

void PhysicsGibsModel::Load(Model* newModel)
{
    if (!newModel)
        return;
    // Comes before either branch below replaces the parts, since they hold the only pointers used
    // to free the bodies.
    DeleteBodies();
    m_roles.Clear();
    m_broken = false;
    // A model without the intact look is no breakable one: it keeps the plain model's parts (an animated
    // building's own meshes and node animation).
    if (!newModel->FindMesh("oh_0_intact"))
    {
        GameObjectModel::Load(newModel);
        // The base class has filled the parts itself, so the roles are matched to them afterwards.
        for (int i = 0; i < parts.Length(); ++i)
            m_roles.Add(ROLE_INTACT);
        return;
    }
    DeleteParts();
    ClearTextures();
    m_roles.Clear();
    m_broken = false;
    model = newModel;
    ModelPart* root = AddRolePart(model->FindMesh("oh_0_intact"), model->FindMesh("ol_0"), nullptr, ROLE_INTACT);
    root->index = 0;
    rootPart = root;
    AddRolePart(nullptr, nullptr, model->FindMesh("oh_0"), ROLE_RUIN);
    AddRolePart(nullptr, nullptr, model->FindMesh("dmg_off"), ROLE_BROKEN_OFF);
    for (Mesh* mesh : model->FindMeshes("gibs"))
        AddRolePart(nullptr, nullptr, mesh, ROLE_DEBRIS);
    // No part follows another: each stands at its mesh's own place in the model.
    for (ModelPart* part : parts)
    {
        part->parent = nullptr;
        roots.Add(part);
        // Parts that exist only damaged take texture and place from the damaged mesh; a part with
        // neither mesh is left without both.
        if (Mesh* mesh = part->highMesh ? part->highMesh : part->highDamagedMesh)
        {
            part->diffuse = mesh->GetTexture();
            part->SetRestTransform(mesh->localTransform);
        }
    }
    SetHighDetail(true);
}

void PhysicsGibsModel::Update(const Matrix& worldMatrix)
{
    world = worldMatrix;
    // The high mesh is checked too because the break leaves the root without a current mesh, and
    // the other parts must still follow their bodies.
    if (!rootPart || !(rootPart->currentMesh || rootPart->highMesh))
        return;
    for (ModelPart* part : parts)
        if (part->visible && part->currentMesh && part->body)
            part->body->GetTransform(part->world);
}

void PhysicsGibsModel::Render(const Matrix& worldMatrix, int kind)
{
    if (kind != 0 && kind != 1)
        return;
    Graphics* device = Graphics::GetInstance();
    if (!device)
        return;
    // The three states are put back after drawing, so that what is drawn next does not inherit
    // changes made by the base class.
    BlendState* blend = device->blendState;
    DepthState* depth = device->depthState;
    RasterizerState* rasterizer = device->rasterizerState;
    // Broken, the bodies carry the parts in world space.
    GameObjectModel::Render(m_broken ? Matrix() : worldMatrix, kind);
    device->blendState = blend;
    device->depthState = depth;
    device->rasterizerState = rasterizer;
}

void PhysicsGibsModel::CreatePartBodies(const Matrix& worldMatrix, const Vector3& direction, float impulse)
{
    // A plain model is handed to the base class and m_broken stays false, so Render goes on using
    // the object's matrix for it.
    if (!model || !model->FindMesh("oh_0_intact"))
    {
        GameObjectModel::CreatePartBodies(worldMatrix, direction, impulse);
        return;
    }
    m_broken = true;
    bodiesCreated = true;
    GameMode* mode = GetCurrentGameMode();
    PhysicsWorld* physicsWorld = mode ? mode->GetPhysicsWorld() : nullptr;
    const float length = direction.Length();
    // A direction too short to normalise throws the debris straight up.
    const Vector3 unit = length > 1e-6f ? direction * (1.0f / length) : Vector3(0.0f, 1.0f, 0.0f);
    for (int i = 0; i < parts.Length(); ++i)
    {
        ModelPart* part = parts[i];
        part->SetDamaged(true);
        part->currentMesh = highDetail || !part->lowDamagedMesh ? part->highDamagedMesh : part->lowDamagedMesh;
        const int role = m_roles[i];
        Mesh* mesh = part->currentMesh;
        // The intact part has no damaged mesh and gets no body: it disappears at the break.
        if (role == ROLE_INTACT || !mesh)
            continue;
        PhysicsShape* shape = PhysicsShape::CreateFromMesh(mesh);
        if (!shape)
            continue; // no shape, no body
        const bool debris = role == ROLE_DEBRIS;
        // The rest transform is applied first, then the object's matrix, which gives the part's
        // place in the world.
        const Matrix at = Matrix::Multiply(worldMatrix, part->rest);
        // In Bullet a mass of 0 makes the body static, which holds the ruin and the broken-off
        // piece in place.
        auto* body = new PhysicsBody(debris ? kDebrisMass : 0.0f, at, shape, kGibsGroup, kGibsMask, false);
        part->body = body;
        part->bodyShape = shape;
        // Set here so that the part is drawn in place even before the next Update reads its body.
        part->world = at;
        if (physicsWorld)
            physicsWorld->AddBody(body);
        if (debris)
        {
            // An impulse of 500 on the mass of 100 starts the piece at 5 m/s.
            body->ApplyCentralImpulse(unit * impulse);
            if (part != rootPart)
                body->ApplyTorqueImpulse(Vector3(kDebrisSpin, kDebrisSpin, kDebrisSpin));
            // Bullet's damping is the share of velocity lost per second, so 0.8 leaves about a
            // fifth of the linear speed after one second.
            body->SetDamping(kLinearDamping, kAngularDamping);
        }
    }
}
