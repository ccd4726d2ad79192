#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"

#include "Game/GameObjects/ObjectModels/TankAsm/AsmMesh.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TrackScroll.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/utils/Debug.h"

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

TankAsmModel::~TankAsmModel() { Clear(); }

void TankAsmModel::Clear()
{
    for (TankAsmPart* part : m_parts)
        delete part;
    m_parts.Clear();
    m_body = m_turret = m_gun = m_tracks = nullptr;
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
