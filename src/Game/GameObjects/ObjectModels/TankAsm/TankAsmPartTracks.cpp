/*
 * Builds the tank's running gear from named model nodes and keeps its motion in two records, left
 * side first. The constructor hangs the belts, attaches side bases and wheels under them, and
 * measures the wheel radius and ground offset that later calls read. ScrollTracks only stores new
 * scrolls and wheel angles; Update turns them into belt and node state, so a movement shows after
 * the next Update. The skirt lives outside the part's node list, so drawing, batch matrices,
 * bounds and deletion handle it separately.
 */
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPartTracks.h"

#include "Game/Configs/ComponentCfg.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmDeath.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmEffect.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmRenderState.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TrackScroll.h"
#include "SDK/Graphics/MeshIndexer.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GroundAssets/FxMap.h"
#include "SDK/math/Random.h"

#include <cstring>

namespace tank_asm_tracks
{
constexpr float kTwoPi = 6.28318530718f;

bool IsRoadWheelName(const char* name)
{
    // The prefix test runs first, so name[6] is at worst the terminator. "wheel_3" passes, while
    // "wheel_logic" fails on its "l", so no name counts as both kinds.
    return name && std::strncmp(name, "wheel_", 6) == 0 && name[6] >= '0' && name[6] <= '9';
}

bool IsLogicWheelName(const char* name) { return name && std::strncmp(name, "wheel_l", 7) == 0; }
} // namespace tank_asm_tracks

TankAsmPartTracks::TankAsmPartTracks(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* texBuilder)
    : TankAsmPart(cfg, parent, texBuilder)
{
    m_sides[0].belt = new AsmMeshTrack(m_model, "track_left");
    m_sides[1].belt = new AsmMeshTrack(m_model, "track_right");
    if (parent)
    {
        // The belts hang at the parent's track slots, whatever node the configuration named.
        m_matrices[2] = Matrix();
        // The left belt takes "slot_tracks" and the right "h_slot_tracks"; a belt whose slot is
        // missing keeps the local matrix its constructor gave it.
        Model* parentModel = parent->GetModel();
        const char* slots[2] = {"slot_tracks", "h_slot_tracks"};
        for (int side = 0; side < 2; ++side)
            if (Mesh* slot = parentModel ? parentModel->FindMesh(slots[side]) : nullptr)
            {
                slot->GetModelMatrix(m_sides[side].belt->localMatrix);
                // The local matrix was just replaced, and the ground offset further down reads the
                // node matrix, so it has to be refreshed before that.
                m_sides[side].belt->UpdateMatrix();
            }
    }
    AddMesh(m_sides[0].belt);
    AddMesh(m_sides[1].belt);
    m_sides[0].sideBase = new AsmMesh(m_model, "base_left", texBuilder, m_sides[0].belt, true);
    m_sides[1].sideBase = new AsmMesh(m_model, "base_right", texBuilder, m_sides[1].belt, true);
    AddMesh(m_sides[0].sideBase);
    AddMesh(m_sides[1].sideBase);
    CollectWheels(0, "track_left", texBuilder);
    CollectWheels(1, "track_right", texBuilder);
    // The physics sizes its wheels by the first road wheel.
    for (const TTrack& track : m_sides)
        if (m_roadWheelRadius == 0.0f && track.roadWheels.Length() > 0 && track.roadWheels[0]->node->mainMesh)
        {
            const Mesh* wheel = track.roadWheels[0]->node->mainMesh;
            // Half the mesh height: y from -0.4 to 0.4 gives 0.4. The zero test above keeps the
            // right side from replacing a radius found on the left.
            m_roadWheelRadius = (wheel->boundsMax.y - wheel->boundsMin.y) * 0.5f;
        }
    // The skirt is never passed to AddMesh, so the base class's walk over the node list does not
    // reach it.
    if (GetComponentType() == TRACK_SKIRT)
        m_skirt = new AsmMesh(m_model, "skirt", texBuilder, nullptr, true);
    const Bounds b = GetModelBounds();
    // The height of the model box's bottom, raised by the left belt's mounting height: belt at
    // 0.5, box centre 0.3 and half height 0.7 give 0.5 + (0.3 - 0.7) = 0.1.
    m_groundOffset = m_sides[0].belt->nodeMatrix.GetTranslation().y + (b.centre.y - b.halfExtents.y);
    CreateMovMeshes(texBuilder);
}

// Takes just the direct children of the belt's model node, in the model's mesh order. That order
// decides which wheels come first, and the radius and the contact point use the first one. Without
// a model or belt node both lists stay empty.
void TankAsmPartTracks::CollectWheels(int side, const char* trackNode, AsmTexBuilder* texBuilder)
{
    TTrack& track = m_sides[side];
    track.scroll = 0.0f;
    Mesh* owner = m_model ? m_model->FindMesh(trackNode) : nullptr;
    if (!owner)
        return;
    for (uint32_t i = 0; i < m_model->meshCount; ++i)
    {
        Mesh& mesh = m_model->meshes[i];
        if (mesh.parent != owner)
            continue;
        if (tank_asm_tracks::IsRoadWheelName(mesh.name))
        {
            TWheel* wheel = new TWheel();
            wheel->node = new AsmMesh(m_model, mesh.name, texBuilder, track.belt, true);
            // A random start angle puts the wheels out of phase with one another.
            wheel->angle = RandomUnit() * tank_asm_tracks::kTwoPi;
            const Mesh* main = wheel->node->mainMesh;
            // Half the z size serves as the wheel's radius: 0.4 gives a factor of -1 / 0.4 = -2.5.
            const float halfZ = main ? (main->boundsMax.z - main->boundsMin.z) * 0.5f : 0.0f;
            // A wheel without a mesh (or a flat one) turns at the fixed rate rather than dividing by zero.
            wheel->spinFactor = halfZ > 0.0f ? -1.0f / halfZ : -2.0f;
            AddMesh(wheel->node);
            track.roadWheels.Add(wheel);
        }
        else if (tank_asm_tracks::IsLogicWheelName(mesh.name))
        {
            TWheel* wheel = new TWheel();
            wheel->node = new AsmMeshDummy(m_model, mesh.name, track.belt);
            wheel->angle = -2.0f;
            AddMesh(wheel->node);
            track.logicWheels.Add(wheel);
        }
    }
}

TankAsmPartTracks::~TankAsmPartTracks()
{
    // Only the wheel records are freed here. Their nodes belong to the node list, and deleting
    // them too would free them twice.
    for (TTrack& track : m_sides)
    {
        for (TWheel* wheel : track.roadWheels)
            delete wheel;
        for (TWheel* wheel : track.logicWheels)
            delete wheel;
    }
    delete m_skirt;
}

void TankAsmPartTracks::Update()
{
    TankAsmPart::Update();
    // Disabled or dying tracks keep their last pose, though ScrollTracks can still change the
    // stored values.
    if (!m_enabled || (m_death && m_death->active))
        return;
    for (TTrack& track : m_sides)
    {
        track.belt->scroll = track.scroll;
        for (TWheel* wheel : track.roadWheels)
        {
            // The minus undoes the negative spin factor: a step of -0.75 in the angle becomes
            // +0.75 about x. The node matrix follows only through the UpdateMatrix call after it.
            wheel->node->extraMatrix = Matrix::MakeRotationX(-wheel->angle);
            wheel->node->UpdateMatrix();
        }
    }
}

void TankAsmPartTracks::WriteBatchMatrices()
{
    TankAsmPart::WriteBatchMatrices();
    // The skirt registered with the batch like every node that names a texture; left out here, its entry
    // kept the indexer's initial bone, a 1000-fold scale about the world's origin: a box kilometres wide
    // around the map, its inside painted with the tank's camouflage and shaded over the whole view.
    if (m_skirt && m_skirt->indexer && m_skirt->indexerEntry >= 0)
        m_skirt->indexer->SetBoneMatrixProduct(m_skirt->indexerEntry, m_matrices[0], m_skirt->nodeMatrix);
}

void TankAsmPartTracks::Render(int pass)
{
    if (m_skirt && GetShadingPath() != 0)
    {
        // A hidden skirt still ends the call, so belts and wheels do not draw on this path.
        if (m_enabled && m_visible)
            m_skirt->Render(pass, m_matrices[0]);
        return;
    }
    TankAsmPart::Render(pass);
}

bool TankAsmPartTracks::HandleEvent(int id, void* argument)
{
    if (id != kTankAsmEventRoadWheels || !argument)
        return false;
    // The argument's type cannot be checked: a sender of this event must pass an Array<AsmMesh*>.
    CollectLogicWheels(*static_cast<Array<AsmMesh*>*>(argument));
    return true;
}

bool TankAsmPartTracks::GetBounds(Bounds& out, bool recursive)
{
    if (!m_skirt)
        return TankAsmPart::GetBounds(out, recursive);
    out = Bounds{};
    return m_skirt->GetBounds(out.centre, out.halfExtents);
}

void TankAsmPartTracks::CreateDamageEffects(bool)
{
    // The tracks raise dust and bow waves instead of smoke; they carry no damage or exhaust effects, and
    // their children none either.
    const char* effects[FX_SURFACE_KINDS] = {};
    // Without a game mode or an effect map the names stay null, but the track effect is still
    // created.
    GameMode* mode = GetCurrentGameMode();
    FxMap* fx = mode ? mode->GetFxMap() : nullptr;
    for (int i = 0; fx && i < FX_SURFACE_KINDS; ++i)
        if (const FxSurfaceKind* kind = fx->GetKind(i))
            effects[i] = kind->effect;
    AsmEffectTracks* dust = new AsmEffectTracks(this, effects, m_skirt != nullptr);
    for (int side = 0; side < 2; ++side)
        dust->beltPosition[side] = m_sides[side].belt->localMatrix.GetTranslation();
    dust->groundOffset = m_groundOffset;
    const Bounds b = GetModelBounds();
    dust->halfLength = b.halfExtents.z;
    AddEffect(dust);
}

void TankAsmPartTracks::CollectLogicWheels(Array<AsmMesh*>& out) const
{
    for (const TTrack& track : m_sides)
        for (const TWheel* wheel : track.logicWheels)
            out.Add(wheel->node);
}

void TankAsmPartTracks::ScrollTracks(float dx, float dy)
{
    const float delta[2] = {dx, dy};
    for (int side = 0; side < 2; ++side)
    {
        TTrack& track = m_sides[side];
        // For a delta of 2 the scroll advances by 0.5, and a wheel with factor -2.5 turns by 2 *
        // 0.3 * -2.5 = -1.5 radians, which is then wrapped.
        track.scroll = AsmMeshTrack::WrapScroll(track.scroll, 0.25f * delta[side]);
        for (TWheel* wheel : track.roadWheels)
            wheel->angle = AddWheelAngle(wheel->angle, delta[side] * 0.3f * wheel->spinFactor);
    }
}

float TankAsmPartTracks::GetTrackWidth() const
{
    const Mesh* main = m_sides[0].belt ? m_sides[0].belt->mainMesh : nullptr;
    return main ? main->boundsMax.x - main->boundsMin.x : 0.0f;
}

Vector3 TankAsmPartTracks::GetWheelContactPoint(int side)
{
    const TTrack& track = m_sides[side == 0 ? 0 : 1];
    AsmMesh* node = track.logicWheels.Length() > 0 ? track.logicWheels[0]->node : track.belt;
    Vector3 p;
    if (node)
    {
        // Refreshed first so that the point does not depend on Update having run. Only x and z of
        // the result are used; the height comes from the ground offset.
        node->UpdateMatrix();
        p = Matrix::Multiply(m_matrices[1], node->nodeMatrix).GetTranslation();
    }
    return Vector3(p.x, m_groundOffset + 0.1f, p.z);
}
