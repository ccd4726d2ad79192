#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"

#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/TankAsmConfig.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmDeath.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmMesh.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmTexBuilder.h"
#include "Game/GameObjects/ObjectModels/TankAsm/CreateTankAsmPart.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPartTracks.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TrackScroll.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/Debug.h"

#include <cstring>
#include <string>

namespace
{
// The model-space matrix of the named node, or identity when the model has none.
Matrix NodeMatrix(Model* model, const char* name)
{
    Mesh* mesh = model ? model->FindMesh(name) : nullptr;
    return mesh ? mesh->transform : Matrix();
}
} // namespace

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
    if (m_root)
        delete m_root; // the tree: the listed parts are its nodes
    else
        for (TankAsmPart* part : m_parts)
            delete part;
    m_root = nullptr;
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

bool TankAsmModel::Build(TankAsmConfig* record, int lodBias)
{
    Clear();
    if (!m_texBuilder)
        m_texBuilder = new AsmTexBuilder();
    m_texBuilder->Clear();
    if (!record)
        return false;
    m_root = CreateTankAsmPart(&record->m_root, nullptr, m_texBuilder);
    m_texBuilder->GetPaint().CopyFrom(record->m_paint);
    m_texBuilder->Build(false);
    if (m_record && m_record != record && m_record->m_model == this)
        m_record->m_model = nullptr;
    m_record = record;
    record->m_model = this;
    if (!m_root)
        return false;
    if (lodBias > 0)
        m_root->SetLodBias(lodBias, true);
    m_root->SetVisible(true, false, true);
    visible = true;
    burntLook = false;
    outlined = false;
    outlineWidth = 0.0f;
    m_turret = FirstOfKind(m_root, FAMILY_TURRET);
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
    TankAsmConfig::ClearParts(record.m_root);
    record.m_root.SetName(nullptr);
    record.m_root.SetConfig(nullptr);
    record.m_root.SetAccList(nullptr);
    // Build names are plain file names: no folders, no way out of the samples folder.
    if (!buildName || !buildName[0] || std::strpbrk(buildName, "/\\") || std::strstr(buildName, ".."))
        return false;
    const std::string file = std::string("data/configs/samples/") + buildName + ".cfg";
    if (!LoadSerializableTextFile(&record.m_root, file.c_str()))
    {
        TankAsmConfig::ClearParts(record.m_root);
        record.m_root.SetConfig(nullptr);
        return false;
    }
    ResolveComponents(record.m_root);
    return true;
}

void TankAsmModel::Repaint(const TankAsmConfig& record)
{
    if (!m_texBuilder)
        return;
    m_texBuilder->GetPaint().CopyFrom(record.m_paint);
    m_texBuilder->Build(false);
}

void TankAsmModel::Update()
{
    if (m_root)
        m_root->UpdateRecursive();
}

void TankAsmModel::Render(int pass)
{
    if (!visible || !m_root || (pass != 1 && pass != 2 && pass != 7))
        return;
    m_root->RenderRecursive(pass);
}

void TankAsmModel::ApplyTurretRotation(float gunPitch, float turretYaw)
{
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
        m_root->SetVisible(true, true, true);
    }
    burntLook = false;
    outlined = false;
}

void TankAsmModel::SetVisible(bool on)
{
    visible = on;
    if (m_root)
        m_root->SetVisible(on, true, true);
}

void TankAsmModel::SetLod(int lod)
{
    if (m_root)
        m_root->SetLod(lod);
}

float TankAsmModel::GetGroundOffset() const
{
    if (TankAsmPartTracks* tracks = m_tracks ? m_tracks->AsTracks() : nullptr)
        return tracks->GetGroundOffset();
    return m_body ? -m_body->GetModelBounds().halfExtents.y : 0.0f;
}

void TankAsmModel::DistributeDamageEffects(TankAsmPart* part, int& budget, bool recursive)
{
    if (!part)
        return;
    LimitDamageEffects(part->GetCategory(), budget, part->GetEffects());
    if (recursive)
        for (TankAsmPart* child : part->GetChildren())
            DistributeDamageEffects(child, budget, true);
}

void TankAsmModel::SetParts(TankAsmPart* body, TankAsmPart* turret, TankAsmPart* gun, TankAsmPart* tracks)
{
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

bool TankAsmModel::Load(const char* folder)
{
    Clear();
    const std::string base = folder ? folder : "";
    Model* hull = LoadModel((base + "hull.POD").c_str());
    Model* turret = LoadModel((base + "turret.POD").c_str());
    Model* gun = LoadModel((base + "gun.POD").c_str());
    Model* tracks = LoadModel((base + "tracks.POD").c_str());
    if (!hull || !turret || !gun)
    {
        DebugLog("\ntank model %s: hull, turret or gun missing", base.c_str());
        return false;
    }
    const Matrix turretBind = NodeMatrix(hull, "h_turret");
    const Matrix gunBind = NodeMatrix(turret, "h_gun");
    TankAsmPart* tracksPart = nullptr;
    if (tracks)
    {
        tracksPart = new TankAsmPart(TankAsmPartKind::Tracks, tracks, Matrix(), Matrix(), true);
        if (!TankRoadWheelsUsable(tracksPart->GetRoadWheels()))
        {
            DebugLog("\ntank model %s: the tracks need two road wheels on each side", base.c_str());
            delete tracksPart;
            return false;
        }
    }
    // The gun's placement in the tank: its bind in the turret, then the turret's in the hull.
    SetParts(new TankAsmPart(TankAsmPartKind::Body, hull, Matrix(), Matrix(), true),
             new TankAsmPart(TankAsmPartKind::Turret, turret, turretBind, turretBind, true),
             new TankAsmPart(TankAsmPartKind::Gun, gun, Matrix::Multiply(turretBind, gunBind), gunBind, true), tracksPart);
    return true;
}

void TankAsmModel::ScrollTracks(float dx, float dy)
{
    m_trackScrollU = AsmMeshTrack::WrapScroll(m_trackScrollU, 0.25f * dx);
    m_trackScrollV = AsmMeshTrack::WrapScroll(m_trackScrollV, 0.25f * dy);
}

float TankAsmModel::OutlineScale(float outlineWidth, float fieldOfView, float viewDistance)
{
    float s = (outlineWidth + (fieldOfView / 1.0471976f * 0.9f + 0.1f) * viewDistance) / 250.0f * 0.25f + 1.0f;
    if (!(s > 1.01f)) // also catches NaN
        return 1.01f;
    return s < 1.25f ? s : 1.25f;
}

Matrix TankAsmModel::OutlineMatrix(const Vector3& p, float s)
{
    Matrix m = Matrix::Identity;
    m.m[0] = m.m[5] = m.m[10] = s;
    m.SetTranslation(Vector3((1.0f - s) * p.x, (1.0f - s) * p.y, (1.0f - s) * p.z));
    return m;
}

void TankAsmModel::LimitDamageEffects(int category, int& budget, const Array<AsmEffect*>& effects)
{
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
