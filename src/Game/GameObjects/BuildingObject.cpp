/*
 * Runs a building from standing to destroyed, along one of three paths that CreateModel picks from
 * the definition. With a ruin model of its own, SetState swaps in a collision body built from the
 * ruin, and the building stays in the destroyed state. With a shared damage model it draws nothing
 * itself once it is no longer alive. With neither, Update counts down the death delay, sinks the
 * building and moves it on to the wreck state. ChooseShownModel makes the same three-way choice
 * for both render methods.
 */
#include "Game/GameObjects/BuildingObject.h"

#include "Game/GameMap/Script/defs/BuildingDef.h"
#include "Game/GameObjects/CombatStealth.h"
#include "Game/GameObjects/GameEffectsCollection.h"
#include "Game/GameObjects/WreckSpawn.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/BuildingModelDestroyed.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/utils/Debug.h"
#include "SDK/math/Vector4.h"

BuildingObject::BuildingObject(BuildingDef* def) : GroundObject(def), m_buildingDef(def) {}

BuildingObject::~BuildingObject() { delete m_destroyedModel; }

void BuildingObject::Init()
{
    GroundObject::Init();
    // Both destruction models are cleared after the base Init, so CreateModel has to run later for
    // either path to be available.
    delete m_destroyedModel;
    m_destroyedModel = nullptr;
    m_damageModel = nullptr;
    m_deathDelay = m_deathDelayDefault = kDeathTime;
    m_sunk = 0.0f;
}

void BuildingObject::CreateModel()
{
    GroundObject::CreateModel();
    delete m_destroyedModel;
    m_destroyedModel = nullptr;
    m_damageModel = nullptr;
    if (!m_buildingDef)
        return;
    // A ruin takes precedence: the shared damage model is looked at only without one. The wrapper
    // made here is owned and deleted by the building, while the damage model is only borrowed.
    if (Model* ruin = m_buildingDef->destroyedModel)
    {
        ruin->LoadTextures(FilterTrilinear, WrapRepeat);
        m_destroyedModel = new BuildingModelDestroyed();
        m_destroyedModel->Load(ruin);
        m_destroyedModel->SetPartsDamaged(true);
        m_destroyedModel->SetHighDetail(true);
    }
    else
        m_damageModel = m_buildingDef->booleanDamageModel;
}

void BuildingObject::CreateStealth()
{
    delete m_stealth;
    m_stealth = MakeCombatStealth(this, 1.0f, 1.0f);
    // Nothing counts its records down: what teammates left there would come back to them undiminished.
    m_stealth->SetUpdatedByOwner(false);
}

void BuildingObject::BuildPhysicsFromMesh()
{
    GameMode* mode = GetCurrentGameMode();
    // The old body leaves the world before it is deleted, and goes before the shape it was built
    // on. Without a ruin the method stops after this, leaving the building with no body.
    RemoveFromPhysicsWorld(mode ? mode->GetPhysicsWorld() : nullptr);
    delete m_body;
    m_body = nullptr;
    delete m_shape;
    m_shape = nullptr;
    Model* ruin = m_destroyedModel ? m_destroyedModel->model : nullptr;
    if (!ruin)
        return;
    m_shape = PhysicsShape::CreateCompound();
    if (!m_shape)
        return;
    int children = 0;
    for (Mesh* mesh : ruin->FindMeshes("dmg_off"))
    {
        PhysicsShape* child = PhysicsShape::CreateFromMesh(mesh);
        if (!child)
        {
            DebugLog("\nBAD MESH FOR PHYSICS!");
            continue;
        }
        // The compound keeps a child it accepts; a refused one still belongs to this method and
        // must be deleted.
        if (m_shape->AddChild(child, Matrix()))
            ++children;
        else
            delete child;
    }
    // No "dmg_off" mesh, or none that made a shape: the ruin collides as its bounds box.
    if (children == 0)
    {
        // The box is built from half extents about its own origin, so it is shifted to the bounds
        // centre. Bounds from (-4, 0, -3) to (4, 10, 3) give half extents (4, 5, 3).
        const Vector3 half = (ruin->boundsMax - ruin->boundsMin) * 0.5f;
        if (PhysicsShape* box = PhysicsShape::CreateBox(half))
            if (!m_shape->AddChild(box, Matrix::MakeScaleTranslation(Vector3(1.0f, 1.0f, 1.0f), ruin->boundsCentre)))
                delete box;
    }
    Matrix placement;
    NormalizeTransform(m_transform, placement);
    m_body = new PhysicsBody(0.0f, placement, m_shape, kRuinGroup, kRuinMask, false);
    m_body->SetCollisionObject(this);
    m_body->SetCollisionListener(this);
    AddToPhysicsWorld(mode ? mode->GetPhysicsWorld() : nullptr);
}

void BuildingObject::SetState(int32_t state)
{
    if (m_destroyedModel)
    {
        // A ruin stays a ruin: the first destruction builds its body, later ones change nothing.
        if (m_state != GAMEOBJECT_DESTROYED && state != GAMEOBJECT_ALIVE)
        {
            BuildPhysicsFromMesh();
            // Written directly, so a request for the wreck state also ends as destroyed and the
            // base SetState is not run.
            m_state = GAMEOBJECT_DESTROYED;
        }
        else if (state == GAMEOBJECT_ALIVE)
            GameObject::SetState(state);
        return;
    }
    // Tested before the base call below stores the new state, so a repeated wreck request spawns
    // nothing more.
    if (state == GAMEOBJECT_WRECK && m_state != GAMEOBJECT_WRECK)
    {
        if (m_buildingDef && m_buildingDef->disapearOnDeath)
            OnDestroyed(0);
        else
            SpawnWreckFrom(this, true);
    }
    GameObject::SetState(state);
}

void BuildingObject::Update()
{
    GroundObject::Update();
    if (m_state != GAMEOBJECT_DESTROYED || m_destroyedModel || m_damageModel)
        return;
    const float dt = FrameTime;
    m_speed = 0.0f;
    // The building stands still until the delay falls below kSinkTime, then drops 1 unit a second.
    // With a delay of 5 and a sink time of 2, it would stand for 3 seconds and sink about 2 units.
    if (m_deathDelay < kSinkTime)
    {
        m_transform.m[13] -= dt;
        m_sunk += dt;
    }
    m_deathDelay -= dt;
    if (m_deathDelay <= 0.0f)
        SetState(GAMEOBJECT_WRECK);
}

// Returns what to draw, or null for nothing, and sets meshModel to the mesh whose bounds serve for
// culling. A building that is sinking keeps its intact model.
GameObjectModel* BuildingObject::ChooseShownModel(Model*& meshModel)
{
    meshModel = m_model;
    if (IsEnabledAndAlive())
        return m_objectModel;
    if (m_destroyedModel)
    {
        meshModel = m_destroyedModel->model;
        return m_destroyedModel;
    }
    if (m_damageModel)
    {
        meshModel = nullptr;
        return nullptr; // the environment draws the shared damage
    }
    return m_objectModel;
}

void BuildingObject::Render(int pass)
{
    Graphics* device = Graphics::GetInstance();
    if (pass != 1 || !device)
        return;
    Model* meshModel = nullptr;
    GameObjectModel* shown = ChooseShownModel(meshModel);
    if (!shown)
        return;
    device->blendState = BlendOpaque;
    device->rasterizerState = RasterCullBack;
    device->depthState = DepthDefault;
    shown->Render(m_transform, pass);
}

void BuildingObject::RenderCulled()
{
    GameObjectView view;
    Model* meshModel = nullptr;
    GameObjectModel* shown = ChooseShownModel(meshModel);
    if (!shown || !meshModel || !GetVisibilityView(view))
        return;
    // The radius comes from the model being shown, so a ruin is culled by its own size.
    if (view.frustum.IntersectsSphere(m_transform.GetTranslation(), meshModel->boundsRadius))
        shown->RenderFlat(m_transform);
}

void BuildingObject::OnDestroyed(int /*arg*/)
{
    const BoundingBox& bounds = GetLocalBounds();
    // The vector packs the local bounds centre in x, y, z and the radius in w.
    GameEffectsCollection::SpawnBuildingExplosion(m_position, Vector4(bounds.GetCenter(), bounds.GetRadius()));
}

void BuildingObject::GetPositionCopy(Vector3& out)
{
    const BoundingBox& bounds = GetLocalBounds();
    out = m_position;
    // Raises the point to the top of the bounds: position height 2, centre 5 and size 10 give 2 +
    // 5 + 5 = 12.
    out.y += bounds.GetCenter().y + bounds.GetSize().y * 0.5f;
}
