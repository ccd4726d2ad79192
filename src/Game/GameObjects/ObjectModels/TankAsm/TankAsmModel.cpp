/*
 * Holds the whole drawable tank: it builds the part tree from a configuration record, remembers
 * the main parts, and updates, poses and draws them. Build creates the optional mesh indexer
 * first, then the texture builder that uses it, then the parts, and only then the atlases and
 * buffers. With an indexer, Render draws the tank in batches and handles paint, track scroll and
 * outline itself; without one, the parts draw themselves. The record and the model point at each
 * other, and Build and the destructor keep that link consistent.
 */
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"

#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/TankAsmConfig.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmDeath.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmMesh.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmTexBuilder.h"
#include "Game/GameObjects/ObjectModels/TankAsm/CreateTankAsmPart.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPartTracks.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TrackScroll.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/MeshIndexer.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelMaterial.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/Debug.h"

#include <cstring>
#include <string>

// Accepts either no wheels at all or exactly two on each side, so two left and three right is
// refused. A wheel at x = 0 counts as right. The list must hold no null entries.
bool TankRoadWheelsUsable(const Array<AsmMesh*>& wheels)
{
    int left = 0, right = 0;
    for (const AsmMesh* w : wheels)
        ++(w->nodeMatrix.GetTranslation().x < 0.0f ? left : right);
    return (left == 0 && right == 0) || (left == 2 && right == 2);
}

TankAsmModel::~TankAsmModel()
{
    // The record must not reach a model that is gone (it repaints through its back pointer).
    if (m_record && m_record->m_model == this)
        m_record->m_model = nullptr;
    Clear();
    delete m_texBuilder;
}

void TankAsmModel::Clear()
{
    // After Build the listed parts belong to the tree, so deleting both would free them twice.
    // After SetParts there is no root, and the list itself owns the parts.
    if (m_root)
        delete m_root; // the tree: the listed parts are its nodes
    else
        for (TankAsmPart* part : m_parts)
            delete part;
    m_root = nullptr;
    // The nodes are gone: the indexer that drew them and the builder's lists of them go too.
    delete m_indexer;
    m_indexer = nullptr;
    if (m_texBuilder)
        m_texBuilder->Clear();
    m_parts.Clear();
    m_accessories.Clear();
    m_body = m_turret = m_gun = m_tracks = m_secondary = nullptr;
}

namespace
{
TankAsmPart* FirstOfKind(TankAsmPart* under, int category)
{
    if (!under)
        return nullptr;
    Array<TankAsmPart*> found;
    under->CollectChildrenOfKind(category, found);
    return found.Length() > 0 ? found[0] : nullptr;
}
} // namespace

namespace
{
// The belts keep their own textures (the indexer's second group), not the atlas.
void RegisterBelts(TankAsmPart* tracksPart, MeshIndexer* indexer)
{
    TankAsmPartTracks* tracks = tracksPart ? tracksPart->AsTracks() : nullptr;
    if (!tracks)
        return;
    // Both belts join the indexer, but the textures come from side 0 alone: the indexer holds one
    // texture pair for group 1, which serves both sides.
    for (int side = 0; side < 2; ++side)
    {
        AsmMeshTrack* belt = tracks->GetSide(side).belt;
        if (!belt || !belt->mainMesh)
            continue;
        belt->RegisterWithIndexer(indexer);
        const ModelMaterial* material = belt->mainMesh->GetMaterial();
        if (side != 0 || !material || !material->texturePath)
            continue;
        char name[AsmTexBuilder::kMaxTextureNameBuffer];
        Texture2D* diffuse = LoadTexture(material->texturePath, FilterState::Trilinear, WrapState::Repeat, false);
        Texture2D* normal = AsmTexBuilder::MakeTextureFileName(material->texturePath, "_N.tga", name, sizeof(name))
                                ? LoadTexture(name, FilterState::Trilinear, WrapState::Repeat, false)
                                : nullptr;
        if (!normal)
            normal = LoadTexture(AsmTexBuilder::kFallbackNormal, FilterState::Trilinear, WrapState::Repeat, false);
        belt->SetTextures(diffuse, normal);
        indexer->SetTextures(1, diffuse, normal);
    }
}
} // namespace

// Replaces whatever the model held. With a null record or a root that cannot be built it returns
// false and leaves the model without parts, though a texture builder exists in both cases.
bool TankAsmModel::Build(TankAsmConfig* record, int lodBias, bool batched)
{
    Clear();
    delete m_texBuilder;
    m_texBuilder = nullptr;
    if (batched && Graphics::GetInstance())
        m_indexer = new MeshIndexer();
    m_texBuilder = new AsmTexBuilder(m_indexer);
    if (!record)
        return false;
    m_root = CreateTankAsmPart(&record->m_root, nullptr, m_texBuilder);
    m_texBuilder->GetPaint().CopyFrom(record->m_paint);
    // Deferring needs the indexer because only the batched branch of Render asks for a pending
    // camouflage. A model whose parts draw themselves must have it now.
    if (deferCamouflage && m_indexer)
        m_texBuilder->DeferCamouflage();
    else
        m_texBuilder->GenerateCamouflage();
    // The old record is released only if it still points here, since another model may have taken
    // it over in the meantime.
    if (m_record && m_record != record && m_record->m_model == this)
        m_record->m_model = nullptr;
    m_record = record;
    record->m_model = this;
    // The record is already linked at this point, so the model can still be repainted through it
    // even though there is nothing to draw.
    if (!m_root)
    {
        delete m_indexer;
        m_indexer = nullptr;
        return false;
    }
    if (lodBias > 0)
        m_root->SetLodBias(lodBias, true);
    if (m_indexer)
    {
        // The tree learns of the indexer, then the part meshes and belts register with it, all
        // before its Build below makes the buffers. A mesh registered later would miss them.
        m_root->SetMeshIndexer(m_indexer, true);
        m_texBuilder->BuildAtlas();
        RegisterBelts(FirstOfKind(m_root, FAMILY_TRACK), m_indexer);
    }
    else
        m_texBuilder->Build(false);
    m_root->SetVisible(true, false, true);
    if (m_indexer && !m_indexer->Build())
    {
        // No buffers (no device after all): the parts draw themselves.
        m_root->SetMeshIndexer(nullptr, true);
        delete m_indexer;
        m_indexer = nullptr;
        // This also draws a camouflage that was deferred above, because it is still null here and
        // the unbatched drawing would not request it.
        m_texBuilder->Build(false);
    }
    visible = true;
    burntLook = false;
    outlined = false;
    outlineWidth = 0.0f;
    m_turret = FirstOfKind(m_root, FAMILY_TURRET);
    // A gun on the turret is preferred over one elsewhere on the tank. Without a turret the first
    // search returns null and the whole tree is searched. The secondary weapon below follows the
    // same rule.
    m_gun = FirstOfKind(m_turret, FAMILY_PRIWPN);
    if (!m_gun)
        m_gun = FirstOfKind(m_root, FAMILY_PRIWPN);
    m_tracks = FirstOfKind(m_root, FAMILY_TRACK);
    m_root->CollectChildrenOfKind(FAMILY_ACC, m_accessories);
    m_root->CollectChildrenOfKind(FAMILY_DECO, m_accessories);
    m_secondary = FirstOfKind(m_turret, FAMILY_SECWPN);
    if (!m_secondary)
        m_secondary = FirstOfKind(m_root, FAMILY_SECWPN);
    m_body = m_root;
    // Missing parts are skipped, so an index is the part's position in m_parts and not a fixed
    // role: without a turret, body, gun and tracks get 0, 1 and 2.
    for (TankAsmPart* part : {m_body, m_turret, m_gun, m_tracks})
        if (part)
        {
            part->SetPartIndex(static_cast<uint8_t>(m_parts.Length()));
            m_parts.Add(part);
        }
    // One step at the origin places every part in the tank's model space (the second matrices).
    m_root->UpdateRecursive();
    m_trackScrollU = m_trackScrollV = 0.0f;
    return true;
}

namespace
{
void ResolveComponents(PartCfg& part)
{
    part.component = part.config ? FindComponentCfg(part.config) : nullptr;
    for (int i = 0; i < part.parts.Length(); ++i)
        ResolveComponents(*part.parts.items[i]);
}
} // namespace

bool TankAsmModel::LoadBuildRecord(const char* buildName, TankAsmConfig& record)
{
    // The record is emptied before the name is checked, so a refused name leaves no parts of an
    // earlier build behind. The paint is not touched.
    TankAsmConfig::ClearParts(record.m_root);
    record.m_root.SetName(nullptr);
    record.m_root.SetConfig(nullptr);
    record.m_root.SetAccList(nullptr);
    // Build names are plain file names: no folders, no way out of the samples folder.
    if (!buildName || !buildName[0] || std::strpbrk(buildName, "/\\") || std::strstr(buildName, ".."))
        return false;
    const std::string file = std::string("data/configs/samples/") + buildName + ".cfg";
    // A file that fails partway may have filled some of the tree, so the parts and the root's
    // configuration name are dropped again.
    if (!LoadSerializableTextFile(&record.m_root, file.c_str()))
    {
        TankAsmConfig::ClearParts(record.m_root);
        record.m_root.SetConfig(nullptr);
        return false;
    }
    // The lookup covers the whole tree, so the record's components can be read before a model is
    // built from it.
    ResolveComponents(record.m_root);
    return true;
}

void TankAsmModel::Repaint(const TankAsmConfig& record)
{
    if (!m_texBuilder)
        return;
    // The paint is copied first because the camouflage is drawn from the builder's copy, not from
    // the record. The new texture is made at once, which also settles a deferred one.
    m_texBuilder->GetPaint().CopyFrom(record.m_paint);
    m_texBuilder->GenerateCamouflage();
}

void TankAsmModel::Update()
{
    if (m_root)
        m_root->UpdateRecursive();
}

void TankAsmModel::UpdatePose()
{
    if (m_root)
        m_root->UpdatePoseRecursive();
}

void TankAsmModel::Render(int pass)
{
    if (!visible || !m_root)
        return;
    Graphics* device = Graphics::GetInstance();
    // Without the indexer only passes 1, 2 and 7 draw, so the outline of pass 0 exists for batched
    // models only.
    if (!m_indexer || !device)
    {
        if (pass == 1 || pass == 2 || pass == 7)
            m_root->RenderRecursive(pass);
        return;
    }
    if (pass == 7)
    {
        device->blendState = BlendOpaque;
        device->depthState = DepthDefault;
        device->rasterizerState = RasterCullBack;
        m_indexer->Render(7, Vector4(0.0f, 0.0f, 0.0f, 0.0f));
        return;
    }
    if (pass == 1 || pass == 2)
    {
        // Before this pass's states: the render sets its own. A burnt tank shows no paint.
        if (!burntLook && m_texBuilder)
            m_texBuilder->MakePendingCamouflage();
        device->shadingMode = 2;
        device->blendState = BlendOpaque;
        device->depthState = DepthDefault;
        device->rasterizerState = pass == 1 ? RasterNoCull : RasterCullFront;
        Texture2D* paint = burntLook ? LoadTexture("data/black.tga", FilterState::Linear, WrapState::Repeat, false)
                                     : (m_texBuilder ? m_texBuilder->GetCamouflage() : nullptr);
        device->BindTexture(paint, kCamouflageUnit);
        Vector4 parameters;
        // The same four values mean different things by pass: pass 2 receives the track scroll,
        // pass 1 the paint's four metalness values, or a fixed set when there is no builder.
        if (pass == 2)
            parameters = Vector4(m_trackScrollU, m_trackScrollV, 2.0f, 1.0f);
        else
        {
            const float* shading = m_texBuilder ? m_texBuilder->GetPaint().m_metalness : nullptr;
            parameters = shading ? Vector4(shading[0], shading[1], shading[2], shading[3]) : Vector4(0, 0, 2, 1);
        }
        // The outline draw of pass 0 works against the stencil bit set here, so the tank has to be
        // drawn before its outline.
        if (outlined)
            device->stencilState = StencilSetBit1;
        m_indexer->Render(pass, parameters);
        if (outlined)
            device->stencilState = StencilOff;
        // The paint unit and shading mode are shared device state, so they are reset to keep later
        // draws from inheriting the tank's setup.
        device->BindTexture(nullptr, kCamouflageUnit);
        device->shadingMode = 0;
        return;
    }
    if (pass != 0 || !outlined)
        return;
    const Vector3 p = m_root->GetWorldMatrix()->GetTranslation();
    // The default equals the constant OutlineScale divides by, so without a camera the field of
    // view has no effect on the outline.
    float viewDistance = 0.0f, fieldOfView = 1.0471976f;
    if (Scene* scene = GetScene())
    {
        const Vector4& plane = scene->frustum.GetPlane(5);
        // A signed distance from the frustum plane to the tank's position, used as its depth in
        // the view.
        viewDistance = plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
        if (scene->camera)
            fieldOfView = scene->camera->fov;
    }
    const float s = OutlineScale(outlineWidth, fieldOfView, viewDistance);
    device->stencilState = StencilSetBit1Outside;
    m_indexer->RenderFlat(OutlineMatrix(p, s), Vector4(outlineColor.r / 255.0f, outlineColor.g / 255.0f,
                                                       outlineColor.b / 255.0f, outlineColor.a / 255.0f));
    device->stencilState = StencilOff;
}

void TankAsmModel::ApplyTurretRotation(float gunPitch, float turretYaw)
{
    // Both parts are required: a tank without a gun does not get its turret turned either. The
    // angles are absolute, as each call builds new rotations.
    if (!m_turret || !m_gun)
        return;
    m_turret->SetMatrix(4, Matrix::MakeRotationY(turretYaw));
    m_gun->SetMatrix(4, Matrix::MakeRotationX(gunPitch));
}

void TankAsmModel::ScrollTracks(const Vector2& delta)
{
    TankAsmPartTracks* tracks = m_tracks ? m_tracks->AsTracks() : nullptr;
    if (!tracks)
        return;
    // The belts keep their own offsets for drawing themselves, while the model's pair feeds pass 2
    // of the batched drawing. Both are advanced so either path shows the same movement.
    tracks->ScrollTracks(delta.x, delta.y);
    ScrollTracks(delta.x, delta.y);
}

void TankAsmModel::Restore()
{
    outlined = false;
    if (m_root)
    {
        m_root->ResetDamage(true);
        m_root->ResetEffects(true);
        m_root->ResetDeath(true);
        m_root->SetLod(0);
        // Goes to the tree directly, because the model's own SetVisible returns early when the
        // tank is already visible and would leave single hidden parts hidden.
        m_root->SetVisible(true, true, true);
    }
    visible = true;
    burntLook = false;
    outlined = false;
}

void TankAsmModel::SetVisible(bool on)
{
    // The tank asks every step: the tree is walked only when the answer changes. A part shown or hidden on
    // its own in between (a rocket fired, a part destroyed) keeps its state until then.
    if (visible == on)
        return;
    visible = on;
    if (m_root)
        m_root->SetVisible(on, true, true);
}

void TankAsmModel::SetLod(int lod)
{
    // The parts and the batched buffers each keep a level, so both are told; setting one alone
    // would let them disagree.
    if (m_root)
        m_root->SetLod(lod);
    if (m_indexer)
        m_indexer->SetLevel(lod);
}

bool TankAsmModel::HasSkirtTracks() const { return m_tracks && m_tracks->GetComponentType() == TRACK_SKIRT; }

AsmMesh* TankAsmModel::GetRootMesh(int index) const { return m_root ? m_root->GetMesh(index) : nullptr; }

const TankAsmPart::Bounds* TankAsmModel::GetLocalBounds()
{
    if (!m_root)
        return nullptr;
    // The result is copied into a member, so the returned pointer lives as long as the model but
    // its contents change with the next call.
    m_localBounds = m_root->GetLocalBounds();
    return &m_localBounds;
}

void TankAsmModel::PrepareModels()
{
    if (m_root)
        m_root->PrepareModel(true);
}

void TankAsmModel::ReleaseModelData()
{
    if (m_root)
        m_root->ReleaseModelData(true);
}

void TankAsmModel::ReleaseTextures(bool camouflage)
{
    // The flag guards the camouflage alone; the parts' model data is released in either case.
    if (camouflage && m_texBuilder && m_texBuilder->GetCamouflage())
        m_texBuilder->GetCamouflage()->Release();
    ReleaseModelData();
}

float TankAsmModel::GetGroundOffset() const
{
    if (TankAsmPartTracks* tracks = m_tracks ? m_tracks->AsTracks() : nullptr)
        return tracks->GetGroundOffset();
    // Without tracks the body stands on its own underside: a half-height of 0.8 gives -0.8. With
    // neither part the offset is 0.
    return m_body ? -m_body->GetModelBounds().halfExtents.y : 0.0f;
}

void TankAsmModel::DistributeDamageEffects(TankAsmPart* part, int& budget, bool recursive)
{
    if (!part)
        return;
    // The budget is passed by reference and shared by the tree. A part spends before its children,
    // and earlier children before later ones, so parts reached late get what remains.
    LimitDamageEffects(part->GetCategory(), budget, part->GetEffects());
    if (recursive)
        for (TankAsmPart* child : part->GetChildren())
            DistributeDamageEffects(child, budget, true);
}

void TankAsmModel::SetParts(TankAsmPart* body, TankAsmPart* turret, TankAsmPart* gun, TankAsmPart* tracks)
{
    // Deletes the parts held so far, so the arguments must not be among them. They must also
    // differ from each other, because the model now owns each one and deletes it once per list
    // entry.
    Clear();
    m_body = body;
    m_turret = turret;
    m_gun = gun;
    m_tracks = tracks;
    for (TankAsmPart* part : {body, turret, gun, tracks})
        if (part)
        {
            part->SetPartIndex(static_cast<uint8_t>(m_parts.Length()));
            m_parts.Add(part);
        }
}

void TankAsmModel::ScrollTracks(float dx, float dy)
{
    // Only a quarter of the movement is added, so a delta of 0.4 shifts the offset by 0.1 before
    // wrapping.
    m_trackScrollU = AsmMeshTrack::WrapScroll(m_trackScrollU, 0.25f * dx);
    m_trackScrollV = AsmMeshTrack::WrapScroll(m_trackScrollV, 0.25f * dy);
}

float TankAsmModel::OutlineScale(float outlineWidth, float fieldOfView, float viewDistance)
{
    // At the reference field of view the distance counts in full: width 10 at distance 100 gives
    // 110 / 250 * 0.25 + 1 = 1.11. Sums up to 10 end at the lower limit of 1.01, and sums from 250
    // at the upper limit of 1.25.
    float s = (outlineWidth + (fieldOfView / 1.0471976f * 0.9f + 0.1f) * viewDistance) / 250.0f * 0.25f + 1.0f;
    if (!(s > 1.01f)) // also catches NaN
        return 1.01f;
    return s < 1.25f ? s : 1.25f;
}

Matrix TankAsmModel::OutlineMatrix(const Vector3& p, float s)
{
    Matrix m = Matrix::Identity;
    m.m[0] = m.m[5] = m.m[10] = s;
    // Moves the scaled copy back so that p stays where it was and the tank grows around it. With s
    // = 1.1 and p.x = 10 the shift is -1, and 10 * 1.1 - 1 is 10 again.
    m.SetTranslation(Vector3((1.0f - s) * p.x, (1.0f - s) * p.y, (1.0f - s) * p.z));
    return m;
}

void TankAsmModel::LimitDamageEffects(int category, int& budget, const Array<AsmEffect*>& effects)
{
    // The cap is fixed once per part, not per effect. With a budget of 10 and category 1 it is 6,
    // so two damage effects that each return 6 bring the budget to -2, and the next part gets a
    // cap of 0.
    int cap = budget;
    if (category == 1 && cap > 6)
        cap = 6;
    else if (category == 2 && cap > 4)
        cap = 4;
    if (cap < 0)
        cap = 0; // an overspent budget trims everything rather than keeping all
    for (int i = 0; i < effects.count; ++i)
        if (effects[i] && effects[i]->GetKind() == kAsmEffectDamage)
            budget -= effects[i]->LimitEmitterNodes(cap);
}
