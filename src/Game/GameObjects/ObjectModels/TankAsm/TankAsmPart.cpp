/*
 * Gives a tank part its life in a tree: loading and sharing a counted model, placing the part
 * under its parent, drawing it and passing state down to its children. A step runs from parent to
 * child, because a part's world matrix is built from the one its parent has just written. Damage,
 * detail and visibility go to the part's nodes and effects first, then to its children. A part
 * deletes its children, nodes, effects, death and collision shape, while its model may be shared
 * and is counted. Effects and deaths are made in separate calls after the nodes exist, and the
 * effects take over the owner tank set by then.
 */
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"

#include "Game/Configs/ComponentCfg.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmDeath.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmEffect.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmTexBuilder.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/MeshIndexer.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"

#include <cmath>
#include <cstring>
#include <string>

namespace tank_asm_part
{
// The longest node name a part forms or reads from a configuration.
constexpr int kMaxNodeName = 511;

// Plain range tests keep the answer independent of the locale, and a negative char value just
// fails them all.
bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
} // namespace tank_asm_part

// The hand-made form adds no reference to model, and the destructor releases one only for kind
// Other without hasConfig. The placement goes into the model-space matrix and bind into the matrix
// relative to the parent; the world matrix is not set here.
TankAsmPart::TankAsmPart(TankAsmPartKind kind, Model* model, const Matrix& placement, const Matrix& bind,
                         bool hasConfig)
    : m_kind(kind), m_model(model), m_legacyConfig(hasConfig)
{
    m_matrices[1] = placement;
    m_matrices[2] = bind;
}

// Sets the parent link but does not enter the part in the parent's child list; AddChild does that.
// When the parent has no node of the configured name, FindNodeTransform leaves the bind matrix
// untouched, so the part keeps its initial one.
TankAsmPart::TankAsmPart(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* texBuilder)
{
    KV_ASSERT_MSG(cfg, "Expression: pcfg");
    KV_ASSERT_MSG(texBuilder, "Expression: texBuilder");
    m_config = cfg;
    m_parent = parent;
    if (!cfg)
        return;
    // The parent link has to be set before this call, since the load multiplies in the parent's
    // scale.
    LoadPartModel(cfg, 1.0f);
    if (parent && cfg->name)
        parent->FindNodeTransform(cfg->name, m_matrices[2]);
}

// Makes a part from one node of the parent's own model, so no file is loaded and the parent's
// scale is taken as it is. The added reference lets this part and its parent release the shared
// model independently.
TankAsmPart::TankAsmPart(const char* nodeName, TankAsmPart* parent)
{
    m_parent = parent;
    SetName(nodeName);
    if (!parent || !parent->m_model)
        return;
    m_model = parent->m_model;
    m_model->AddRef();
    m_scale = parent->m_scale;
    if (Mesh* node = m_name ? m_model->FindMesh(m_name) : nullptr)
        node->GetLocalMatrix(m_matrices[2]);
}

TankAsmPart::~TankAsmPart()
{
    // The shape's destruction takes it out of any compound it still sits in.
    delete m_shape;
    for (int i = m_effects.Length() - 1; i >= 0; --i)
        delete m_effects[i];
    m_effects.Clear();
    delete m_death;
    m_death = nullptr;
    // Parts with the hasConfig flag or a specific kind leave their model's reference alone here.
    if (!m_legacyConfig && m_kind == TankAsmPartKind::Other)
        ReleaseModel();
    for (TankAsmPart* child : m_children)
        delete child;
    m_children.Clear();
    delete[] m_name;
    // The extra nodes are in this list as well, so this loop frees them too; m_extraNodes must
    // never be deleted from on its own.
    for (int i = m_meshes.Length() - 1; i >= 0; --i)
        delete m_meshes[i];
}

void TankAsmPart::ReleaseModel()
{
    Model* model = m_model;
    m_model = nullptr;
    if (!model)
        return;
    model->Release();
    // Deleting the model also takes it out of the model cache, so a later load reads the file again.
    if (model->refCount < 1)
        delete model;
}

// Replaces the part's model with the one its component names. If the component is not found, the
// old model and scale stay as they were; past that point the old model is released, even if the
// new one then fails to load.
void TankAsmPart::LoadPartModel(PartCfg* cfg, float factor)
{
    ComponentCfg* component = cfg && cfg->config ? FindComponentCfg(cfg->config) : nullptr;
    KV_ASSERT_MSG(component, "Expression: ccfg");
    if (!component)
        return;
    // The stored scale already includes the parent's, so it builds up down the tree: a part at 0.5
    // under a parent at 1.2 gets 0.6, and its own child at 1.0 also gets 0.6. A result within 0.01
    // of 1, such as 1.005, becomes exactly 1.
    float s = cfg->scale;
    if (m_parent)
        s *= m_parent->m_scale;
    s *= factor;
    if (!std::isfinite(s) || s <= 0.0f)
        s = 1.0f; // a broken scale would make a degenerate model
    if (std::fabs(s - 1.0f) < 0.01f)
        s = 1.0f;
    m_scale = s;
    ReleaseModel();
    // A helper card's component (a bonus) names no model file: its part has nothing to draw, and that is not
    // the fault a file that fails to load is.
    if (!component->model || !component->model[0])
        return;
    // The load scale is a global setting that LoadModel works under, so the previous value is put
    // back straight after the call, whether or not the load succeeded. Otherwise later loads
    // elsewhere would inherit this part's scale.
    const float previous = GetModelLoadScale();
    SetModelLoadScale(s);
    m_model = LoadModel(component->model);
    SetModelLoadScale(previous);
    KV_ASSERT_MSG(m_model, "Expression: m_model");
    if (m_model)
    {
        m_model->locked = 0;
        m_model->AddRef();
    }
}

// ---- matrices ------------------------------------------------------------------------------------------

Matrix* TankAsmPart::GetMatrixPtr(int kind)
{
    // Callers count matrices from 1: kind 1 is the world matrix, 2 the model-space one, 3 the bind
    // into the parent and 4 the local animation. Kinds 0 and 5 therefore give null, which makes
    // SetMatrix and GetMatrix return false.
    if (kind < 1 || kind > 4)
        return nullptr;
    return &m_matrices[kind - 1];
}

bool TankAsmPart::SetMatrix(int kind, const Matrix& matrix)
{
    Matrix* target = GetMatrixPtr(kind);
    if (!target)
        return false;
    *target = matrix;
    return true;
}

bool TankAsmPart::GetMatrix(int kind, Matrix& out)
{
    Matrix* source = GetMatrixPtr(kind);
    if (!source)
        return false;
    out = *source;
    return true;
}

// ---- tree ----------------------------------------------------------------------------------------------

void TankAsmPart::AddChild(TankAsmPart* child)
{
    // A child without a parent is adopted, and one constructed with this part as its parent is
    // accepted; a child of another part is refused. Listing a child twice would step it twice and
    // delete it twice in the destructor, hence the search below.
    if (!child || child == this || (child->m_parent && child->m_parent != this))
        return;
    for (TankAsmPart* existing : m_children)
        if (existing == child)
            return;
    child->m_parent = this;
    m_children.Add(child);
}

int TankAsmPart::GetComponentType() const
{
    return m_config && m_config->component ? m_config->component->type : -1;
}

int TankAsmPart::GetCategory() const
{
    // A configured component decides the category; the kind is the fallback for parts without one,
    // and gives -1 for kind Other.
    if (m_config && m_config->component)
        return ComponentFamilyOf(m_config->component->type);
    switch (m_kind)
    {
    case TankAsmPartKind::Tracks: return FAMILY_TRACK;
    case TankAsmPartKind::Body: return FAMILY_BODY;
    case TankAsmPartKind::Turret: return FAMILY_TURRET;
    case TankAsmPartKind::Gun: return FAMILY_PRIWPN;
    default: return -1;
    }
}

// Appends matches from below this part, never the part itself, and does not empty out first. A
// child without a configuration is passed over together with its whole subtree.
void TankAsmPart::CollectChildrenOfKind(int category, Array<TankAsmPart*>& out) const
{
    for (TankAsmPart* child : m_children)
    {
        if (!child->HasConfig())
            continue;
        if (child->GetCategory() == category)
            out.Add(child);
        child->CollectChildrenOfKind(category, out);
    }
}

// Parts made from a parent's node share its model, so the search in out keeps a shared model from
// being listed twice.
void TankAsmPart::CollectModels(Array<Model*>& out) const
{
    if (m_model && out.IndexOf(m_model) < 0)
        out.Add(m_model);
    for (TankAsmPart* child : m_children)
        child->CollectModels(out);
}

void TankAsmPart::SetOwnerTank(void* tank, bool recursive)
{
    m_ownerTank = tank;
    if (recursive)
        for (TankAsmPart* child : m_children)
            child->SetOwnerTank(tank, true);
}

void TankAsmPart::SetMeshIndexer(MeshIndexer* indexer, bool recursive)
{
    m_indexer = indexer;
    if (recursive)
        for (TankAsmPart* child : m_children)
            child->SetMeshIndexer(indexer, true);
}

// ---- per step ------------------------------------------------------------------------------------------

void TankAsmPart::UpdateFromParent()
{
    // A root, or a part told not to follow, keeps the matrices it was last given.
    if (!m_parent || !m_followParent)
        return;
    // The local animation first, then the bind into the parent, then the parent's world (and model space).
    const Matrix local = Matrix::Multiply(m_matrices[2], m_matrices[3]);
    m_matrices[0] = Matrix::Multiply(m_parent->m_matrices[0], local);
    m_matrices[1] = Matrix::Multiply(m_parent->m_matrices[1], local);
}

void TankAsmPart::Update()
{
    if (!m_enabled)
        return;
    // Nodes step first so that their matrices are current. The batch write comes last, so it sends
    // the world matrix as the effects and the death leave it in this step.
    for (AsmMesh* node : m_meshes)
        node->Update();
    UpdateFromParent();
    UpdateEffects();
    UpdateDeath();
    if (m_indexer)
        WriteBatchMatrices();
}

void TankAsmPart::WriteBatchMatrices()
{
    // Each batched node has its own slot, filled with the part's world matrix times the node's
    // matrix. A negative entry means the node has no slot.
    for (AsmMesh* node : m_meshes)
        if (node->indexer && node->indexerEntry >= 0)
            node->indexer->SetBoneMatrixProduct(node->indexerEntry, m_matrices[0], node->nodeMatrix);
}

// A disabled part skips its own step, but the walk still goes on to its children, which then read
// its matrices as last written.
void TankAsmPart::UpdateRecursive()
{
    Update();
    for (TankAsmPart* child : m_children)
        child->UpdateRecursive();
}

// Leaves out the node, effect and death steps, so calling it any number of times between two steps
// does not advance them. Node matrices are used as the last Update left them.
void TankAsmPart::UpdatePoseRecursive()
{
    if (m_enabled)
    {
        UpdateFromParent();
        if (m_indexer)
            WriteBatchMatrices();
    }
    for (TankAsmPart* child : m_children)
        child->UpdatePoseRecursive();
}

void TankAsmPart::Render(int pass)
{
    if (!m_enabled || !m_visible)
        return;
    if (m_indexer)
    {
        // The call carries nothing that singles out this part, so what gets drawn is up to the
        // batch; this part's nodes are not drawn one by one as well.
        m_indexer->Render(pass, Vector4(1.0f, 1.0f, 1.0f, 1.0f));
        return;
    }
    if (m_meshes.Length() == 0)
    {
        // A hand-made part draws its whole model in the solid pass.
        if (pass == 0 && m_model)
            m_model->Render(m_matrices[0]);
        return;
    }
    for (AsmMesh* node : m_meshes)
        node->Render(pass, m_matrices[0]);
}

void TankAsmPart::RenderRecursive(int pass)
{
    Render(pass);
    for (TankAsmPart* child : m_children)
        child->RenderRecursive(pass);
}

void TankAsmPart::UpdateExtraNodes()
{
    for (AsmMesh* node : m_extraNodes)
        node->UpdateMatrix();
}

// ---- events --------------------------------------------------------------------------------------------

bool TankAsmPart::SendEvent(int id, float value)
{
    // The speed event also sets the part's moving nodes; any event, this one included, goes on to
    // the effects and the children. The result is always false, so it cannot tell whether
    // something reacted.
    if (id == kTankAsmEventSpeed)
        for (AsmMesh* node : m_meshes)
            if (AsmMeshMov* mov = node->AsMov())
                mov->SetSpeed(value);
    for (AsmEffect* effect : m_effects)
        effect->HandleEvent(id, value);
    for (TankAsmPart* child : m_children)
        child->SendEvent(id, value);
    return false;
}

bool TankAsmPart::HandleEvent(int, void*)
{
    // Only the tracks answer the wheel request (with their logic wheels); other parts have nothing to give.
    return false;
}

bool TankAsmPart::NotifyEffects(int a, int b)
{
    for (AsmEffect* effect : m_effects)
        effect->Notify(a, b);
    return false;
}

// ---- looks, detail, visibility -------------------------------------------------------------------------

void TankAsmPart::SetDamageLevel(int level, bool recursive)
{
    // Effects get a null node here, meaning the whole part, where SetMeshDamageLevel passes the
    // one node that changed and leaves the part's own level alone.
    m_damageLevel = static_cast<int8_t>(level);
    for (AsmMesh* node : m_meshes)
        node->SetDamageLevel(level);
    for (AsmEffect* effect : m_effects)
        effect->OnMeshDamage(static_cast<uint8_t>(level), nullptr);
    if (recursive)
        for (TankAsmPart* child : m_children)
            child->SetDamageLevel(level, true);
}

// The match is a case-sensitive substring test, so "box" finds both "box_1" and "toolbox". Once
// this part matches, its children take the level whatever their names; if it does not, they are
// not looked at.
void TankAsmPart::SetDamageByName(int level, const char* pattern, bool recursive)
{
    // Parts of a build have no name: only named (static accessory) parts can match.
    if (!m_name || !pattern || !std::strstr(m_name, pattern))
        return;
    SetDamageLevel(level, false);
    if (recursive)
        for (TankAsmPart* child : m_children)
            child->SetDamageLevel(level, true);
}

void TankAsmPart::SetMeshDamageLevel(int level, AsmMesh* node)
{
    if (!node)
        return;
    node->SetDamageLevel(level);
    for (AsmEffect* effect : m_effects)
        effect->OnMeshDamage(static_cast<uint8_t>(level), node);
}

void TankAsmPart::SetMeshDamageByIndex(int level, int index)
{
    if (AsmMesh* node = GetMesh(index))
        SetMeshDamageLevel(level, node);
}

void TankAsmPart::ResetDamage(bool recursive)
{
    m_damageLevel = 0;
    // Brings back a part that was disabled, but one that is enabled and merely hidden stays
    // hidden. The show call does not recurse because the walk below handles the children one at a
    // time.
    if (!m_enabled)
    {
        m_enabled = true;
        SetVisible(true, false, false);
    }
    for (AsmMesh* node : m_meshes)
        node->SetDamageLevel(0);
    if (recursive)
        for (TankAsmPart* child : m_children)
            child->ResetDamage(true);
}

void TankAsmPart::SetLod(int lod)
{
    // An unchanged level ends the walk for the whole subtree, so a child given a different level
    // directly keeps it until this part's level changes.
    if (m_lod == lod)
        return;
    m_lod = static_cast<int8_t>(lod);
    for (AsmMesh* node : m_meshes)
        node->SetLod(lod);
    for (AsmEffect* effect : m_effects)
        effect->SetLod(lod);
    for (TankAsmPart* child : m_children)
        child->SetLod(lod);
}

void TankAsmPart::SetLodBias(int bias, bool recursive)
{
    m_lodBias = static_cast<uint8_t>(bias);
    for (AsmMesh* node : m_meshes)
        node->SetLodBias(bias);
    for (AsmEffect* effect : m_effects)
        effect->SetLevel(static_cast<uint8_t>(bias));
    if (recursive)
        for (TankAsmPart* child : m_children)
            child->SetLodBias(bias, true);
}

void TankAsmPart::SetVisible(bool visible, bool skip, bool recursive)
{
    // With skip set, a disabled part is left alone and so is everything below it, since the return
    // comes before the recursion.
    if (!m_enabled && skip)
        return;
    m_visible = visible;
    for (AsmMesh* node : m_meshes)
        node->SetVisible(visible, skip);
    for (AsmEffect* effect : m_effects)
        effect->SetActive(visible);
    if (m_death)
        m_death->SetActive(visible);
    if (recursive)
        for (TankAsmPart* child : m_children)
            child->SetVisible(visible, skip, true);
}

void TankAsmPart::SetEnabled(bool enabled, bool recursive)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // The skip argument must be false: m_enabled has just changed, and when disabling, a skipping
    // call would return at once and leave the part showing.
    SetVisible(enabled, false, recursive);
    if (recursive)
        for (TankAsmPart* child : m_children)
            child->SetEnabled(enabled, true);
}

// Keeps its own copy, cut to 511 characters; null clears the name. The old buffer is freed before
// the copy, so text must not point into the part's current name.
void TankAsmPart::SetName(const char* text)
{
    delete[] m_name;
    m_name = nullptr;
    if (!text)
        return;
    size_t n = std::strlen(text);
    if (n > static_cast<size_t>(tank_asm_part::kMaxNodeName))
        n = tank_asm_part::kMaxNodeName;
    m_name = new char[n + 1];
    std::memcpy(m_name, text, n);
    m_name[n] = '\0';
}

// ---- nodes ---------------------------------------------------------------------------------------------

AsmMesh* TankAsmPart::GetMesh(int index) const
{
    return index >= 0 && index < m_meshes.Length() ? m_meshes[index] : nullptr;
}

// Despite its name this does not put the node in the part's list: the caller receives it, owns it
// and has to add it. Null comes back only when dropEmpty is set and the node turned out empty.
AsmMesh* TankAsmPart::AddNode(const char* name, AsmTexBuilder* texBuilder, AsmNode* parentNode, bool dropEmpty)
{
    AsmMesh* node = new AsmMesh(m_model, name, texBuilder, parentNode, true);
    if (dropEmpty && node->IsEmpty())
    {
        delete node;
        return nullptr;
    }
    return node;
}

void TankAsmPart::CreateMovMeshes(AsmTexBuilder* texBuilder)
{
    if (!m_model)
        return;
    // New nodes are gathered apart and appended at the end, because adding to m_meshes while
    // looping over it could move its storage, and the new nodes would be searched for moving parts
    // themselves.
    Array<AsmMesh*> added;
    // The longest accepted name takes 511 characters, "_mov" four and the terminator one: 516,
    // which fits the 519 bytes.
    char pattern[tank_asm_part::kMaxNodeName + 8];
    for (AsmMesh* node : m_meshes)
        for (int i = 0; i < kAsmLodCount * kAsmLookCount; ++i)
        {
            // The flat index covers both looks of each detail level in turn: i = 5 is level 2,
            // look 1. This depends on there being two looks.
            const Mesh* variant = node->variants[i / 2][i % 2];
            if (!variant || !variant->name)
                continue;
            // Names past the bound are not formed at all rather than cut into another node's name.
            if (std::strlen(variant->name) > static_cast<size_t>(tank_asm_part::kMaxNodeName))
                continue;
            std::snprintf(pattern, sizeof(pattern), "%s_mov", variant->name);
            for (Mesh* mesh : m_model->FindMeshes(pattern))
            {
                // One moving node can hold several variants of a mesh, so a mesh already inside a
                // node made here must not get a second node.
                bool known = false;
                for (AsmMesh* made : added)
                    known = known || made->ContainsModelMesh(mesh);
                if (!known)
                    added.Add(new AsmMeshMov(m_model, mesh->name, texBuilder, node));
            }
        }
    for (AsmMesh* node : added)
        m_meshes.Add(node);
}

void TankAsmPart::AddAccessoryMeshes(AsmTexBuilder* texBuilder, AsmNode* parentNode)
{
    const char* text = m_config ? m_config->extraMeshes : nullptr;
    if (!text)
        return;
    std::string name;
    // The loop also handles the terminator, which ends the last name. For example, "rack_a,rack-b"
    // gives rack_a, rack and b. Unlike AddNode with dropEmpty, nodes are kept here even if they
    // are empty.
    for (const char* c = text;; ++c)
    {
        if (*c && tank_asm_part::IsNameChar(*c))
        {
            name += *c;
            continue;
        }
        // Blanks and commas separate names; any other character is not part of a name either.
        if (!name.empty() && name.size() <= static_cast<size_t>(tank_asm_part::kMaxNodeName))
        {
            AsmMesh* node = new AsmMesh(m_model, name.c_str(), texBuilder, parentNode, true);
            m_meshes.Add(node);
            m_extraNodes.Add(node);
        }
        name.clear();
        if (!*c)
            break;
    }
}

void TankAsmPart::FindFlaggedMesh()
{
    m_hasDamageMeshes = false;
    for (AsmMesh* node : m_meshes)
        if (node->hasDamageVariant)
        {
            m_hasDamageMeshes = true;
            return;
        }
}

// If the mesh hangs under one held by this part's nodes, the result is that node's local matrix
// times the mesh's own; otherwise it is the mesh's matrix within the model. On failure out is not
// written, which the constructor relies on.
bool TankAsmPart::FindNodeTransform(const char* name, Matrix& out) const
{
    Mesh* mesh = m_model && name ? m_model->FindMesh(name) : nullptr;
    if (!mesh)
        return false;
    if (Mesh* parentMesh = mesh->GetParent())
        for (AsmMesh* node : m_meshes)
            if (node->ContainsModelMesh(parentMesh))
            {
                Matrix local;
                mesh->GetLocalMatrix(local);
                out = Matrix::Multiply(node->localMatrix, local);
                return true;
            }
    mesh->GetModelMatrix(out);
    return true;
}

bool TankAsmPart::GetBounds(Bounds& out, bool recursive)
{
    // The inverted start values make the first box set both corners. Boxes at x = 0 and x = 3 with
    // half size 1 span -1 to 4, giving centre 1.5 and half size 2.5. Children's boxes are merged
    // without applying any matrix.
    Vector3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    bool merged = false;
    auto merge = [&](const Vector3& c, const Vector3& h) {
        lo = Vector3(std::fmin(lo.x, c.x - h.x), std::fmin(lo.y, c.y - h.y), std::fmin(lo.z, c.z - h.z));
        hi = Vector3(std::fmax(hi.x, c.x + h.x), std::fmax(hi.y, c.y + h.y), std::fmax(hi.z, c.z + h.z));
        merged = true;
    };
    for (AsmMesh* node : m_meshes)
    {
        Vector3 centre, half;
        if (node->GetBounds(centre, half))
            merge(centre, half);
    }
    if (recursive)
        for (TankAsmPart* child : m_children)
        {
            Bounds b;
            if (child->GetBounds(b, true))
                merge(b.centre, b.halfExtents);
        }
    out = merged ? Bounds{(hi + lo) * 0.5f, (hi - lo) * 0.5f} : Bounds{};
    return merged;
}

// ---- effects and deaths --------------------------------------------------------------------------------

void TankAsmPart::AddEffect(AsmEffect* effect)
{
    // The part owns the effect from here on and deletes it with itself. RemoveEffect takes it off
    // the list without deleting it, so ownership goes back to the caller.
    if (effect)
        m_effects.Add(effect);
}

void TankAsmPart::RemoveEffect(AsmEffect* effect)
{
    const int i = m_effects.IndexOf(effect);
    if (i >= 0)
        m_effects.RemoveAt(i);
}

// Needs the nodes to exist, as the emitters are placed from them. It adds to the list without
// looking for earlier effects, so a second call without DeleteEffects gives the part a second set.
void TankAsmPart::CreateDamageEffects(bool recursive)
{
    const Vector3 zero;
    const Vector3 up(0.0f, 1.0f, 0.0f);
    AsmEffectDamage* damage = new AsmEffectDamage(this);
    damage->AddEmittersAtNodes(m_model, m_meshes, "ph_effect", "damage_fire.psc", kAsmDamageFire, 1, zero, up);
    damage->AddEmittersAtNodes(m_model, m_meshes, "ph_effect", "damage_smoke.psc", kAsmDamageSmoke, 1, zero, up);
    if (DebugEffectsFlag)
        damage->AddEmittersAtNodes(m_model, m_meshes, "ph_effect", "damage_fire.psc", kAsmDamageSparks, 0, zero, up);
    else
        damage->AddEmittersAtNodes(m_model, m_meshes, "ph_effect", "damage_sparks.psc", kAsmDamageSparks, 1, zero,
                                   up);
    if (GetCategory() == FAMILY_BODY)
    {
        AsmEffectExhaust* exhaust = new AsmEffectExhaust(this);
        exhaust->AddEmittersAtNodes(m_model, m_meshes, "ph_smoke", "smoke_exhaust_tank.psc", -1, 0, zero, up);
        exhaust->QueueCurrent();
        exhaust->SortByNumber();
        AddEffect(exhaust);
    }
    AddEffect(damage);
    if (recursive)
        for (TankAsmPart* child : m_children)
            child->CreateDamageEffects(true);
    // The tank is copied into the effects here, so SetOwnerTank has to come first; a later owner
    // change does not reach them through that call.
    for (AsmEffect* effect : m_effects)
        effect->tank = m_ownerTank;
}

void TankAsmPart::UpdateEffects()
{
    for (AsmEffect* effect : m_effects)
        effect->Update();
}

void TankAsmPart::ResetEffects(bool recursive)
{
    for (AsmEffect* effect : m_effects)
        effect->ResetLook();
    if (recursive)
        for (TankAsmPart* child : m_children)
            child->ResetEffects(true);
}

void TankAsmPart::ClearEffects(bool recursive)
{
    for (AsmEffect* effect : m_effects)
        effect->Clear();
    if (recursive)
        for (TankAsmPart* child : m_children)
            child->ClearEffects(true);
}

// Frees the effects themselves, where ClearEffects keeps them on the list for further use.
void TankAsmPart::DeleteEffects(bool recursive)
{
    for (int i = m_effects.Length() - 1; i >= 0; --i)
        delete m_effects[i];
    m_effects.Clear();
    if (recursive)
        for (TankAsmPart* child : m_children)
            child->DeleteEffects(true);
}

// Replaces any earlier death. Bodies, guns and other categories not listed get none, so later
// death calls pass over them. The settings are written after Init so that Init cannot overwrite
// them.
void TankAsmPart::CreateDeath(bool recursive)
{
    delete m_death;
    m_death = nullptr;
    switch (GetCategory())
    {
    case FAMILY_ACC:
    case FAMILY_DECO:
        m_death = new AsmDeath();
        m_death->Init(this);
        m_death->physics = true;
        m_death->wideCollision = true;
        break;
    case FAMILY_TURRET:
        m_death = new AsmDeath();
        m_death->Init(this);
        m_death->physics = false;
        m_death->wideCollision = true;
        m_death->impulseScale = 0.75f;
        m_death->torqueScale = 2.5f;
        break;
    case FAMILY_TRACK:
        m_death = new AsmDeathTracks();
        m_death->Init(this);
        break;
    default:
        break;
    }
    if (recursive)
        for (TankAsmPart* child : m_children)
            child->CreateDeath(true);
}

void TankAsmPart::PrepareDeath(bool recursive)
{
    if (m_death && m_enabled)
    {
        const int type = GetComponentType();
        // A turret that is not fixed draws anew at each death whether physics takes it, and does
        // so when the draw is below 0.5. A fixed one keeps the false given by CreateDeath.
        if (GetCategory() == FAMILY_TURRET && type != TURRET_FIXED)
            m_death->physics = RandomUnit() < 0.5f;
        m_death->Start();
    }
    if (recursive)
        for (TankAsmPart* child : m_children)
            child->PrepareDeath(true);
}

void TankAsmPart::ResetDeath(bool recursive)
{
    if (m_death)
        m_death->Reset();
    if (recursive)
        for (TankAsmPart* child : m_children)
            child->ResetDeath(true);
}

void TankAsmPart::DeleteDeath(bool recursive)
{
    delete m_death;
    m_death = nullptr;
    if (recursive)
        for (TankAsmPart* child : m_children)
            child->DeleteDeath(true);
}

void TankAsmPart::UpdateDeath()
{
    if (m_death)
        m_death->Update(FrameTime);
}

// ---- collision and bounds ------------------------------------------------------------------------------

void TankAsmPart::CollectCollisionMeshes(Array<Mesh*>& out) const
{
    // Moving nodes are left out of the collision shape, and a mesh shared by several nodes is
    // taken once.
    for (AsmMesh* node : m_meshes)
        if (!node->AsMov() && node->collisionMesh && out.IndexOf(node->collisionMesh) < 0)
            out.Add(node->collisionMesh);
}

bool TankAsmPart::HasConfig() const
{
    return m_legacyConfig || (m_config && m_config->component);
}

// Tells the caller who owns what CreateCollisionShape returns: true means a new shape for the
// caller to delete, false means the part's own shape, which the part deletes.
bool TankAsmPart::GivesShapeCopies() const
{
    return m_kind == TankAsmPartKind::Other;
}

PhysicsShape* TankAsmPart::CreateCollisionShape()
{
    if (!GivesShapeCopies())
    {
        // These parts build a box once, and only if they are hand-made with a model; otherwise the
        // result can be null.
        if (!m_shape && m_legacyConfig && m_model)
        {
            const Bounds b = GetModelBounds();
            m_shape = PhysicsShape::CreateOffsetBox(b.halfExtents, b.centre);
        }
        return m_shape;
    }
    if (!m_shape)
    {
        Array<Mesh*> meshes;
        CollectCollisionMeshes(meshes);
        // Direct children without a configuration add their meshes to this part's hull. Deeper
        // descendants are not visited.
        for (TankAsmPart* child : m_children)
            if (child->LacksConfig())
                child->CollectCollisionMeshes(meshes);
        KV_ASSERT_MSG(meshes.Length() > 0, "no col meshes?\nmeshes.Length()");
        if (meshes.Length() > 0)
            m_shape = PhysicsShape::CreateConvexHullFromMeshes(meshes);
    }
    if (m_shape)
        return m_shape->CloneConvexHull();
    // The fallback box is made afresh for each call and not stored, so GetLocalBounds goes on
    // using the model's box.
    const Bounds b = GetModelBounds();
    return PhysicsShape::CreateOffsetBox(b.halfExtents, b.centre);
}

TankAsmPart::Bounds TankAsmPart::GetModelBounds() const
{
    if (!m_model)
        return {};
    return {(m_model->boundsMin + m_model->boundsMax) * 0.5f, (m_model->boundsMax - m_model->boundsMin) * 0.5f};
}

TankAsmPart::Bounds TankAsmPart::GetLocalBounds()
{
    // The answer can change once CreateCollisionShape has stored a shape: before that it is the
    // model's box, afterwards the shape's bounds.
    if (!m_shape)
        return GetModelBounds();
    const PhysicsShape::LocalBounds& b = m_shape->GetLocalBounds();
    return {b.centre, b.halfExtents};
}

// ---- models --------------------------------------------------------------------------------------------

void TankAsmPart::PrepareModel(bool recursive)
{
    // Prepared means that a model is there, not that its buffers were made, so it is true without
    // a device too.
    m_prepared = m_model != nullptr;
    // GPU buffers need a device; without one (tools, tests) the model stays as loaded.
    if (m_model && m_kind == TankAsmPartKind::Other && Graphics::GetInstance())
        m_model->CreateBuffers();
    if (recursive)
        for (TankAsmPart* child : m_children)
            child->PrepareModel(true);
}

void TankAsmPart::ReleaseModelData(bool recursive)
{
    if (m_model && m_kind == TankAsmPartKind::Other)
        m_model->ReleaseSourceData();
    if (recursive)
        for (TankAsmPart* child : m_children)
            child->ReleaseModelData(true);
}

void TankAsmPart::RefreshModel(bool recursive)
{
    if (recursive)
        for (TankAsmPart* child : m_children)
            child->RefreshModel(true);
}

// ---- weapons -------------------------------------------------------------------------------------------

void TankAsmPart::OnShot(float, int) {}

const Matrix* TankAsmPart::GetMuzzleTransform(int)
{
    // The pointer refers to a member, so it lasts as long as the part, and the reset undoes
    // anything written to that member before.
    m_identity = Matrix();
    return &m_identity;
}

void TankAsmPart::StartReload(float) {}

void TankAsmPart::FinishReload() {}
