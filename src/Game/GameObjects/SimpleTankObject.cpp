/*
 * Builds a tank model from a definition's stack, sets it on the ground and draws it. Init takes
 * the stack and its assembly record, CreateModel turns the record into a model, and CreatePhysics
 * finds the height; RefreshFromDef and SetStack run the same chain again later. The model pointer
 * and its ownership flag change together, so an own model is deleted once and a lent one is only
 * let go of. Update poses whatever model is held, and both render methods do nothing without one.
 */
#include "Game/GameObjects/SimpleTankObject.h"

#include "Game/Configs/StackCfg.h"
#include "Game/Configs/TankAsmConfig.h"
#include "Game/GameMap/Script/defs/DeathTankDef.h"
#include "Game/GameMap/Script/defs/SimpleTankDef.h"
#include "Game/GameObjects/DeathTankObject.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameModeDebugger.h"
#include "SDK/utils/Debug.h"

namespace
{
// Shared by all objects of this type, so a missing record is reported once and not at each
// rebuild.
bool g_simpleTankNoRecordReported = false;
constexpr int kSimpleTankCulledPass = 7;
constexpr int kSimpleTankSpeedEvent = 9;
} // namespace

SimpleTankObject::SimpleTankObject(SimpleTankDef* def) : GameObject(def), m_simpleTankDef(def) {}

SimpleTankObject::~SimpleTankObject()
{
    DropTankModel();
    m_simpleTankDef = nullptr;
}

void SimpleTankObject::DropTankModel()
{
    if (m_ownsTankModel)
        delete m_tankModel;
    m_tankModel = nullptr;
    // Back to owned, ready for the model that CreateModel makes next.
    m_ownsTankModel = true;
}

void SimpleTankObject::ShowModelOf(TankAsmModel* lent)
{
    // Dropped while the flag still describes the old model; changing the flag first would leak an
    // own model or delete a lent one.
    DropTankModel();
    m_tankModel = lent;
    m_ownsTankModel = lent == nullptr;
}

void SimpleTankObject::TakeStackFromDef()
{
    StackCfg* stack = m_simpleTankDef ? m_simpleTankDef->GetStack() : nullptr;
    SetStackCfg(stack);
    // Cleared first, so a definition without a stack does not keep the former stack's record.
    m_assembly = nullptr;
    if (stack)
    {
        m_assembly = stack->GetTankAsm();
        if (!m_assembly)
            m_assembly = stack->GenerateTankAsm();
    }
}

void SimpleTankObject::Init()
{
    GameObject::Init();
    TakeStackFromDef();
}

void SimpleTankObject::CreateModel()
{
    DropTankModel();
    GameObject::CreateModel();
    if (!m_assembly)
    {
        if (StackCfg* stack = GetStackCfg())
        {
            m_assembly = stack->GetTankAsm();
            if (!m_assembly)
                m_assembly = stack->GenerateTankAsm();
        }
    }
    if (!m_assembly)
    {
        // Nothing to assemble: the object stays without a tank model rather than building from no record.
        if (!g_simpleTankNoRecordReported)
            ReportAssert("ASSERT FAILED", "Expression: assemblyCfg", __FILE__, __LINE__, &g_simpleTankNoRecordReported);
        g_simpleTankNoRecordReported = true;
        return;
    }
    m_tankModel = new TankAsmModel();
    m_tankModel->Build(m_assembly, 0);
    m_tankModel->Update();
    if (TankAsmPart* root = m_tankModel->GetRoot())
    {
        // A root without a model leaves m_model as it was after the base call.
        if (root->GetModel())
            m_model = root->GetModel();
        root->SetOwnerTank(this, true);
    }
}

void SimpleTankObject::CreatePhysics()
{
    GameObject::CreatePhysics();
    m_position.y = GroundHeightUnder(m_position);
    // A lent model's mesh data is its owner's to keep or release.
    if (m_tankModel && m_ownsTankModel && m_tankModel->GetMeshIndexer())
        m_tankModel->ReleaseModelData();
}

float SimpleTankObject::GroundHeightUnder(const Vector3& position)
{
    if (!m_tankModel || !m_tankModel->GetRoot())
        return position.y;
    GameMode* mode = GetCurrentGameMode();
    if (!mode)
        return position.y;
    // Ground at 10 and a ground offset of -1.5 give a height of 11.5.
    return mode->GetGroundHeight(position, nullptr, 100.0f, 2.0f) - m_tankModel->GetGroundOffset();
}

void SimpleTankObject::UpdateGroundHeight() { m_position.y = GroundHeightUnder(m_position); }

void SimpleTankObject::RefreshFromDef()
{
    // The order matters: the model is built from this record, and the ground height needs the new
    // model's offset.
    TakeStackFromDef();
    CreateModel();
    UpdateGroundHeight();
}

void SimpleTankObject::SetStack(const StackCfg* stack)
{
    DropTankModel();
    // With a null stack the definition keeps its own, and the steps below rebuild from that.
    if (m_simpleTankDef && stack)
    {
        // The definition refuses its own stack: a copy first, so the same stack still rebuilds.
        if (stack == m_simpleTankDef->GetStack())
        {
            StackCfg copy;
            copy.Assign(stack);
            m_simpleTankDef->SetStack(&copy);
        }
        else
            m_simpleTankDef->SetStack(stack);
    }
    TakeStackFromDef();
    CreateModel();
    UpdateGroundHeight();
    // Poses the new model at once, without waiting for the next frame.
    Update();
}

void SimpleTankObject::ApplyPaint()
{
    if (m_tankModel && m_assembly)
        m_tankModel->Repaint(*m_assembly);
}

void SimpleTankObject::Update()
{
    GameObject::Update();
    if (!m_tankModel)
        return;
    TankAsmPart* root = m_tankModel->GetRoot();
    if (GetLodLevel() == LOD_HIDDEN)
    {
        // A hidden model still gets its pose below, so it is in place when shown again.
        m_tankModel->visible = false;
        if (root)
            root->SetVisible(false, false, true);
    }
    else
    {
        m_tankModel->visible = true;
        if (root)
            root->SetVisible(true, false, true);
        int lod = GetLodIndex();
        if (lod < 0)
            lod = 255;
        GameMode* mode = GetCurrentGameMode();
        GameModeDebugger* debugger = mode ? mode->GetDebugger() : nullptr;
        if (debugger && debugger->forcedDetail >= 0 && IsPlayerControlled())
            lod = debugger->forcedDetail;
        m_tankModel->SetLod(lod);
    }
    if (!root)
        return;
    // The world matrix from the position the object stands at.
    Matrix world = GetTransform();
    // The ground steps write m_position alone, so the transform supplies the rotation and
    // m_position the place.
    world.SetTranslation(m_position);
    root->SetMatrix(1, world);
    m_tankModel->ApplyTurretRotation(0.0f, 0.0f);
    m_tankModel->ScrollTracks(Vector2(0.0f, 0.0f));
    root->SendEvent(kSimpleTankSpeedEvent, m_speed);
    // Runs last, after the matrix, turret, tracks and speed of this frame are set.
    m_tankModel->Update();
}

void SimpleTankObject::Render(int pass)
{
    if (m_tankModel)
        m_tankModel->Render(pass);
}

void SimpleTankObject::RenderCulled()
{
    if (!m_model || !m_tankModel)
        return;
    GameObjectView view;
    if (!GetVisibilityView(view))
        return;
    Vector3 centre;
    GetBoundsCenter(centre);
    // The centre is taken relative to the object, hence the added position.
    if (view.frustum.IntersectsSphere(centre + m_position, GetRadius()))
        m_tankModel->Render(kSimpleTankCulledPass);
}

