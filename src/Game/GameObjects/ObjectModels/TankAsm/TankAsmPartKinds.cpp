/*
 * Builds the mesh nodes of the body, turret, accessory, antenna and pivoting parts, and moves
 * those that have a motion of their own. Each constructor lets the base class set the part up,
 * takes nodes from the model by mesh name, hands them to the part and asks for sway nodes last,
 * because those hang below nodes that must already exist. In Update, the clip-driven accessory
 * poses its nodes before the base step, while the antenna and the spinner run the base step first
 * and then turn one node through its extraMatrix. The CollectCollisionMeshes overrides narrow the
 * collision hull to chosen nodes.
 */
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPartKinds.h"

#include "Game/Configs/ComponentCfg.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Physics/Verlet.h"

#include <cmath>

namespace tank_asm_kinds
{
constexpr float kPi = 3.14159265f;
// The pivots of engines and radars turn this much per update, whatever the frame rate.
constexpr float kPivotStep = 0.025f;
// An antenna further than this from its chain in one step was moved, not driven: its chain snaps.
constexpr float kAntennaSnapDistance = 25.0f;

// The first child configuration whose component has the type, or null.
PartCfg* FirstChildOfType(PartCfg* cfg, int type)
{
    if (!cfg)
        return nullptr;
    for (int i = 0; i < cfg->parts.Length(); ++i)
    {
        PartCfg* child = cfg->parts.items[i];
        // A child may not have its component resolved yet, so it is then looked up through its
        // config; a child with neither is passed over.
        ComponentCfg* component = child->component ? child->component
                                                   : (child->config ? FindComponentCfg(child->config) : nullptr);
        if (component && component->type == type)
            return child;
    }
    return nullptr;
}

void AddCollisionOnce(const AsmMesh* node, Array<Mesh*>& out)
{
    // Nodes can share a collision mesh, and callers may pass a list that already has entries, so a
    // mesh found in it is not added again. Null nodes are accepted, which lets callers pass
    // optional pieces unchecked.
    if (node && node->collisionMesh && out.IndexOf(node->collisionMesh) < 0)
        out.Add(node->collisionMesh);
}
} // namespace tank_asm_kinds

// ---- body and turret -----------------------------------------------------------------------------------

TankAsmPartBody::TankAsmPartBody(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* texBuilder)
    : TankAsmPart(cfg, parent, texBuilder)
{
    // The five pieces are optional: with the last argument true, a piece the model lacks comes
    // back null, and AddMesh ignores null.
    centre = AddNode("base_c", texBuilder, nullptr, true);
    right = AddNode("base_r", texBuilder, nullptr, true);
    left = AddNode("base_l", texBuilder, nullptr, true);
    front = AddNode("base_f", texBuilder, nullptr, true);
    back = AddNode("base_b", texBuilder, nullptr, true);
    // The undivided "base" is tried only when there is no "base_c". It then takes the place of
    // centre, so the collision code below needs to know one node only.
    AsmMesh* plain = centre ? nullptr : AddNode("base", texBuilder, nullptr, true);
    for (AsmMesh* node : {centre, right, left, front, back, plain})
        AddMesh(node);
    if (plain)
        centre = plain;
    // The skirt depends on the build, not on the model: the mesh is taken only when a child
    // configuration is a track skirt. The node is kept even if empty, and the flag is set either
    // way.
    if (tank_asm_kinds::FirstChildOfType(cfg, TRACK_SKIRT))
    {
        skirt = AddNode("skirt", texBuilder, nullptr, false);
        AddMesh(skirt);
        SetHasSkirtMesh(true);
    }
    CreateMovMeshes(texBuilder);
}

void TankAsmPartBody::CollectCollisionMeshes(Array<Mesh*>& out) const
{
    // Only the centre piece collides; the side, front and back pieces and the skirt add nothing to
    // the hull.
    tank_asm_kinds::AddCollisionOnce(centre, out);
}

TankAsmPartTurret::TankAsmPartTurret(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* texBuilder)
    : TankAsmPart(cfg, parent, texBuilder)
{
    // A rocket turret is drawn from its launcher's model.
    if (PartCfg* rocket = tank_asm_kinds::FirstChildOfType(cfg, PRIWPN_ROCKET))
        LoadPartModel(rocket, 1.0f);
    // Nodes are made from the model the part holds at this moment, so this must stay after the
    // launcher's model has been loaded.
    centre = AddNode("base_c", texBuilder, nullptr, true);
    right = AddNode("base_r", texBuilder, nullptr, true);
    left = AddNode("base_l", texBuilder, nullptr, true);
    front = AddNode("base_f", texBuilder, nullptr, true);
    back = AddNode("base_b", texBuilder, nullptr, true);
    AsmMesh* plain = centre ? nullptr : AddNode("base", texBuilder, nullptr, true);
    pivot = AddNode("pivot", texBuilder, nullptr, true);
    for (AsmMesh* node : {centre, right, left, front, back, plain, pivot})
        AddMesh(node);
    if (plain)
        centre = plain;
    CreateMovMeshes(texBuilder);
}

void TankAsmPartTurret::CollectCollisionMeshes(Array<Mesh*>& out) const
{
    tank_asm_kinds::AddCollisionOnce(centre, out);
}

// ---- decorations and static accessories ----------------------------------------------------------------

TankAsmPartDeco::TankAsmPartDeco(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* texBuilder)
    : TankAsmPart(cfg, parent, texBuilder)
{
    node = AddNode("base", texBuilder, nullptr, false);
    AddMesh(node);
    CreateMovMeshes(texBuilder);
}

TankAsmPartStatic::TankAsmPartStatic(const char* nodeName, TankAsmPart* parent, AsmTexBuilder* texBuilder)
    : TankAsmPart(nodeName, parent)
{
    node = AddNode(GetName(), texBuilder, nullptr, false);
    AddMesh(node);
    CreateMovMeshes(texBuilder);
}

// ---- animated accessory --------------------------------------------------------------------------------

TankAsmPartAnim::TankAsmPartAnim(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* texBuilder)
    : TankAsmPart(cfg, parent, texBuilder)
{
    // Empty meshes keep their node, because Update pairs node i with the model's mesh i and a
    // dropped one would shift every later pair. Sway nodes are made after this loop so that they
    // do not disturb the pairing.
    if (m_model)
        for (uint32_t i = 0; i < m_model->meshCount; ++i)
            AddMesh(AddNode(m_model->meshes[i].name, texBuilder, nullptr, false));
    CreateMovMeshes(texBuilder);
}

float TankAsmPartAnim::FrameAt(float t) const
{
    const AnimInfo* clip = m_model && m_model->animations.Length() > 0 ? m_model->animations[0] : nullptr;
    // A result of -1 means there is no frame to show. Writing the test as !(duration > 0) also
    // catches a NaN duration.
    if (!clip || !(clip->duration > 0.0f) || !std::isfinite(clip->duration) || !std::isfinite(t))
        return -1.0f;
    if (t < 0.0f)
        t = 0.0f;
    t = std::fmod(t, clip->duration);
    float f = clip->fps * t + clip->startFrame;
    // The last frame shown is endFrame - 1; anything past it goes back to the start. With 30 fps,
    // frames 10 to 40 and a duration of 1, t = 2.5 wraps to 0.5 and gives frame 25, while t = 0.98
    // gives 39.4, which is above 39, and so frame 10.
    if (f > clip->endFrame - 1.0f)
        f = clip->startFrame;
    return std::floor(f);
}

void TankAsmPartAnim::Update()
{
    if (!m_enabled)
        return;
    const AnimInfo* clip = m_model && m_model->animations.Length() > 0 ? m_model->animations[0] : nullptr;
    // Without a clip that lasts some time the accessory stays as modelled (stepping would never end).
    if (clip && clip->duration > 0.0f && std::isfinite(clip->duration) && std::isfinite(FrameTime))
    {
        time += FrameTime;
        // One subtraction is enough even after a long step, since FrameAt wraps again: with a
        // duration of 1, 0.9 plus a step of 2.5 leaves 2.4, which is shown as 0.4.
        if (time >= clip->duration)
            time -= clip->duration;
        const float frame = FrameAt(time);
        if (frame >= 0.0f)
        {
            // The frame is set on the model itself, which other parts may share, so the local
            // matrices are copied into this part's own nodes straight away.
            m_model->SetPodFrame(frame);
            // Sway nodes can make m_meshes longer than the model's mesh list, so the smaller count
            // bounds both arrays.
            const int n = static_cast<int>(m_model->meshCount) < m_meshes.Length() ? static_cast<int>(m_model->meshCount)
                                                                                    : m_meshes.Length();
            for (int i = 0; i < n; ++i)
            {
                m_model->meshes[i].GetLocalMatrix(m_meshes[i]->localMatrix);
                m_meshes[i]->UpdateMatrix();
            }
        }
    }
    TankAsmPart::Update();
}

// ---- antenna -------------------------------------------------------------------------------------------

TankAsmPartAntenna::TankAsmPartAntenna(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* texBuilder)
    : TankAsmPart(cfg, parent, texBuilder)
{
    base = AddNode("base", texBuilder, nullptr, false);
    wire = AddNode("wire1", texBuilder, base, false);
    AddMesh(base);
    AddMesh(wire);
    CreateMovMeshes(texBuilder);
    // Update relies on this order of points: 0 and 1 follow the part and give the foot its place
    // and direction, and 2 is the tip that swings. The link from 0 to 2 resists bending at point
    // 1; without it the tip could swing round that point freely.
    chain = new VerletSystem(1.0f);
    chain->AddPoint(Vector3(0.0f, -1.0f, 0.0f), 0.0f);
    chain->AddPoint(Vector3(0.0f, 0.0f, 0.0f), 0.0f);
    chain->AddPoint(Vector3(0.0f, 2.0f, 0.0f), 1.0f);
    chain->AddConstraint(0, 1, 1.0f);
    chain->AddConstraint(1, 2, 1.0f);
    chain->AddConstraint(0, 2, 1.0f);
}

TankAsmPartAntenna::~TankAsmPartAntenna() { delete chain; }

void TankAsmPartAntenna::Update()
{
    // The base step comes first because it brings the world matrix, read below, up to date.
    TankAsmPart::Update();
    if (!m_enabled || !chain || chain->points.Length() < 3)
        return;
    const Matrix& world = m_matrices[0];
    const Vector3 d = world.GetTranslation() - chain->points[0]->position;
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The negated comparison makes a NaN distance snap as well. A distance of 30 snaps the chain,
    // while exactly 25 still lets it swing.
    chain->PlacePinnedPoints(world, !(distance <= tank_asm_kinds::kAntennaSnapDistance));
    chain->StepBy(FrameTime);
    const Vector3 dir = chain->points[2]->position - chain->points[1]->position;
    // The up vector is the part's reversed Z axis. The wire rests along Y, so using Y would leave
    // the look-at with two nearly parallel vectors.
    const Vector3 up(-world.m[8], -world.m[9], -world.m[10]);
    if (wire)
    {
        wire->extraMatrix = Matrix::Multiply(Matrix::MakeRotationX(tank_asm_kinds::kPi * 0.5f),
                                             Matrix::MakeLookAt(Vector3(), dir, up));
        wire->UpdateMatrix();
    }
}

void TankAsmPartAntenna::CollectCollisionMeshes(Array<Mesh*>& out) const
{
    if (!base)
    {
        TankAsmPart::CollectCollisionMeshes(out);
        return;
    }
    // The wire is left out of the hull, so only the rigid foot collides.
    tank_asm_kinds::AddCollisionOnce(base, out);
}

// ---- engine and radar ----------------------------------------------------------------------------------

float TankAsmPartSpinner::NextPivotAngle(float angle)
{
    angle += tank_asm_kinds::kPivotStep;
    if (angle < -tank_asm_kinds::kPi)
        angle += 2.0f * tank_asm_kinds::kPi;
    // Keeps the angle within one turn around zero, so it never grows large enough to lose
    // precision: 3.13 becomes 3.155, which passes pi and wraps to about -3.128. A full turn takes
    // about 251 updates.
    if (angle > tank_asm_kinds::kPi)
        angle -= 2.0f * tank_asm_kinds::kPi;
    return angle;
}

TankAsmPartSpinner::TankAsmPartSpinner(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* texBuilder, Axis spinAxis,
                                       bool collides)
    : TankAsmPart(cfg, parent, texBuilder), axis(spinAxis), pivotCollides(collides)
{
    base = AddNode("base", texBuilder, nullptr, false);
    // The pivot hangs below base, so it follows that node and its own rotation comes on top.
    pivot = new AsmMesh(m_model, "pivot", texBuilder, base, false);
    AddMesh(base);
    AddMesh(pivot);
    m_idleAnimation = true;
    CreateMovMeshes(texBuilder);
}

void TankAsmPartSpinner::Update()
{
    TankAsmPart::Update();
    // The angle advances only while the part is enabled, so a part switched back on continues from
    // where it stopped.
    if (!m_idleAnimation || !m_enabled)
        return;
    angle = NextPivotAngle(angle);
    pivot->extraMatrix = axis == Axis::Z ? Matrix::MakeRotationZ(angle) : Matrix::MakeRotationY(angle);
    pivot->UpdateMatrix();
}

void TankAsmPartSpinner::CollectCollisionMeshes(Array<Mesh*>& out) const
{
    // Chosen at construction: either the base class's collection is used, or exactly the base and
    // pivot meshes.
    if (!pivotCollides)
    {
        TankAsmPart::CollectCollisionMeshes(out);
        return;
    }
    tank_asm_kinds::AddCollisionOnce(base, out);
    tank_asm_kinds::AddCollisionOnce(pivot, out);
}
