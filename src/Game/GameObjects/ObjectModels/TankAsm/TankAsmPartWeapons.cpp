/*
 * Gives the tank's weapons their launch transforms and visible firing motion. Each constructor
 * looks up named nodes and chains them parent to child, so moving a barrel or shock node carries
 * what hangs below it. OnShot only records or hides something; the gun's slide and the rockets'
 * return advance in Update, by FrameTime. Muzzle transforms are returned as pointers into the
 * part, so they last no longer than the part and can change with later calls.
 */
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPartWeapons.h"

#include "Game/Configs/ComponentCfg.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/utils/Debug.h"

#include <cmath>
#include <cstdio>

int TankAsmShotIndex(int shot, int n)
{
    // Also keeps the modulo below from dividing by zero.
    if (n < 1)
        return 0;
    // The remainder keeps the sign of shot: with n = 4, shot 6 gives 2, while shot -3 gives -3 and
    // so ends at 0.
    const int i = shot % n;
    if (i < 1)
        return 0;
    return i < n - 1 ? i : n - 1;
}

// ---- gun -----------------------------------------------------------------------------------------------

TankAsmPartGun::TankAsmPartGun(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* texBuilder)
    : TankAsmPart(cfg, parent, texBuilder)
{
    base = AddNode("base", texBuilder, nullptr, false);
    barrel = AddNode("barrel", texBuilder, base, false);
    flame = new AsmMeshGunfire(m_model, "ph_flame1", barrel);
    AddMesh(base);
    AddMesh(barrel);
    AddMesh(flame);
    const Bounds b = GetModelBounds();
    // The full z length of the model's box. Update slides the barrel by at most 0.3 of it, so a
    // length of 2 gives 0.6.
    recoilLength = 2.0f * b.halfExtents.z;
    char name[16];
    for (int i = 0; i < 6 && m_model; ++i)
    {
        std::snprintf(name, sizeof(name), "ph_flame%d", i);
        // Missing numbers are skipped and the list stays dense: with only "ph_flame1" and
        // "ph_flame2", shot 0 uses "ph_flame1".
        if (Mesh* point = m_model->FindMesh(name))
        {
            Matrix m;
            point->GetModelMatrix(m);
            muzzlePoints.Add(m.GetTranslation());
        }
    }
    AddAccessoryMeshes(texBuilder, barrel);
    CreateMovMeshes(texBuilder);
}

float TankAsmPartGun::RecoilShare(float time)
{
    // Rises, then falls: 0.025 gives 0.5, 0.05 gives 1, 0.1 gives 0.5, and from 0.15 on the answer
    // is -1.
    if (time < 0.05f)
        return time / 0.05f;
    if (time < 0.15f)
        return 1.0f - (time - 0.05f) / 0.1f;
    return -1.0f;
}

void TankAsmPartGun::Update()
{
    TankAsmPart::Update();
    // A disabled gun pauses its recoil and goes on from the same time once enabled.
    if (!recoilActive || !m_enabled)
        return;
    const float dt = recoilSpeed * FrameTime;
    // A non-finite step is dropped, since adding it would spoil recoilTime until the next shot.
    if (std::isfinite(dt))
        recoilTime += dt;
    float c = RecoilShare(recoilTime);
    if (c < 0.0f)
    {
        // The offset of 0 still goes through the lines below, which puts the barrel back at rest
        // before later updates return early.
        recoilActive = false;
        c = 0.0f;
    }
    barrel->extraMatrix.InitTranslation(0.0f, 0.0f, 0.3f * recoilLength * c);
    barrel->UpdateMatrix();
    // The flame hangs under the barrel, so it is updated after it.
    flame->UpdateMatrix();
    UpdateExtraNodes();
}

void TankAsmPartGun::OnShot(float speed, int)
{
    // A shot during a running recoil starts the slide again from the rest position.
    recoilTime = 0.0f;
    recoilSpeed = std::isfinite(speed) && speed > 0.0f ? speed : 0.0f;
    recoilActive = true;
}

const Matrix* TankAsmPartGun::GetMuzzleTransform(int index)
{
    const Matrix& s = m_matrices[1];
    muzzle = s;
    // Rotation comes from the part's matrix and only the position from the muzzle point. The
    // points were read at construction, so the recoil does not move them. The next call overwrites
    // the result.
    if (muzzlePoints.Length() > 0)
        muzzle.SetTranslation(s.TransformPoint(muzzlePoints[TankAsmShotIndex(index, muzzlePoints.Length())]));
    return &muzzle;
}

// ---- machine gun ---------------------------------------------------------------------------------------

TankAsmPartMGun::TankAsmPartMGun(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* texBuilder)
    : TankAsmPart(cfg, parent, texBuilder)
{
    base = AddNode("base", texBuilder, nullptr, false);
    pivot = AddNode("pivot", texBuilder, base, false);
    shock = AddNode("shock", texBuilder, pivot, false);
    barrel = AddNode("barrel", texBuilder, shock, false);
    flame = new AsmMeshGunfire(m_model, "ph_flame", barrel);
    for (AsmMesh* node : {base, pivot, shock, barrel, static_cast<AsmMesh*>(flame)})
        AddMesh(node);
    CreateMovMeshes(texBuilder);
}

void TankAsmPartMGun::Update()
{
    TankAsmPart::Update();
    flame->SetShown(flash);
}

// ---- rocket launcher -----------------------------------------------------------------------------------

TankAsmPartRocket::TankAsmPartRocket(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* texBuilder)
    : TankAsmPart(cfg, parent, texBuilder)
{
    // A mounted launcher leaves base and pivot null and hangs its shock node directly in the part.
    mounted = parent && parent->GetCategory() == FAMILY_TURRET;
    if (mounted)
    {
        // The launcher sits at the turret's shock node; the turret draws the launcher's model itself.
        parent->FindNodeTransform("shock", m_matrices[2]);
    }
    else
    {
        base = AddNode("base", texBuilder, nullptr, false);
        pivot = AddNode("pivot", texBuilder, base, false);
        if (!pivot->mainMesh)
        {
            // The first pivot was not yet added to the node list, so it can be deleted here
            // without leaving a stale entry.
            delete pivot;
            pivot = AddNode("pivot001", texBuilder, base, false);
        }
    }
    shock = AddNode("shock", texBuilder, mounted ? nullptr : pivot, false);
    if (mounted)
    {
        // The turret's shock node already gives the place through m_matrices[2]; the launcher's
        // own offset must not be added to it.
        shock->localMatrix = Matrix();
        shock->UpdateMatrix();
    }
    AddMesh(base);
    AddMesh(pivot);
    AddMesh(shock);
    const char* namings[2] = {"rocket_%02d", "rocket%02d"};
    char name[16];
    // The second naming is tried only if the first finds no rocket. Gaps are allowed, so an index
    // in rockets is a position in the list, not the number in the name.
    for (int form = 0; form < 2 && rockets.Length() == 0 && m_model; ++form)
        for (int i = 0; i < 32; ++i)
        {
            std::snprintf(name, sizeof(name), namings[form], i);
            if (!m_model->FindMesh(name))
                continue;
            AsmMesh* rocket = AddNode(name, texBuilder, shock, false);
            rockets.Add(rocket);
            AddMesh(rocket);
        }
    CreateMovMeshes(texBuilder);
    KV_ASSERT_MSG(rockets.Length() > 0, "Expression: m_rockets.Length()");
    // Without rockets there is nothing to bring back: the step stays 0 and reloads do nothing.
    step = rockets.Length() > 0 ? 2.0f / static_cast<float>(rockets.Length()) : 0.0f;
    firstRocketMesh = rockets.Length() > 0 ? rockets[0]->mainMesh : nullptr;
}

void TankAsmPartRocket::Update()
{
    TankAsmPart::Update();
    UpdateReload();
}

void TankAsmPartRocket::ResetDamage(bool recursive)
{
    TankAsmPart::ResetDamage(recursive);
    reloading = false;
    reloadDuration = 2.0f;
    remaining = 0.0f;
    for (AsmMesh* rocket : rockets)
        rocket->SetVisible(true, false);
}

void TankAsmPartRocket::OnShot(float, int shot)
{
    if (rockets.Length() > 0)
        rockets[TankAsmShotIndex(shot, rockets.Length())]->SetVisible(false, false);
}

const Matrix* TankAsmPartRocket::GetMuzzleTransform(int index)
{
    if (rockets.Length() == 0)
        return TankAsmPart::GetMuzzleTransform(index);
    // A hidden rocket keeps its node, so its transform is available after the shot.
    return &rockets[TankAsmShotIndex(index, rockets.Length())]->nodeMatrix;
}

void TankAsmPartRocket::StartReload(float seconds)
{
    if (!std::isfinite(seconds))
        return;
    reloadDuration = seconds;
    remaining = seconds;
    reloading = true;
    // With 8 rockets step is 0.25, so a reload of 2 s first brings one back when less than 1.75 s
    // remain.
    nextThreshold = seconds - step;
}

void TankAsmPartRocket::UpdateReload()
{
    // A positive step also means there is at least one rocket, which the division and the index
    // below need.
    if (!reloading || !(step > 0.0f) || !std::isfinite(FrameTime))
        return;
    const float old = remaining;
    remaining = old - FrameTime;
    if (nextThreshold > remaining)
    {
        // Rockets return from last to first: with 8 of them, old = 1.76 gives 1.76 / 0.25 = 7, the
        // next threshold 6, down to 0. Reloads longer than 2 s start above the list and are held
        // at the last rocket.
        const int k = static_cast<int>(old / step);
        nextThreshold -= step;
        const int n = rockets.Length();
        rockets[k < 1 ? 0 : (k < n - 1 ? k : n - 1)]->SetVisible(true, false);
    }
}

void TankAsmPartRocket::FinishReload()
{
    // Shows whatever long frames left hidden, since UpdateReload brings back at most one rocket
    // per call and never ends the reload itself.
    reloading = false;
    for (AsmMesh* rocket : rockets)
        rocket->SetVisible(true, false);
}

// ---- mine layer ----------------------------------------------------------------------------------------

TankAsmPartMine::TankAsmPartMine(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* texBuilder)
    : TankAsmPart(cfg, parent, texBuilder)
{
    base = AddNode("base", texBuilder, nullptr, false);
    mine = AddNode("mine", texBuilder, base, false);
    AddMesh(base);
    AddMesh(mine);
    CreateMovMeshes(texBuilder);
}

const Matrix* TankAsmPartMine::GetMuzzleTransform(int index)
{
    // A model without a "mine" node launches from the part's own frame.
    if (!mine)
        return TankAsmPart::GetMuzzleTransform(index);
    return &mine->nodeMatrix;
}
