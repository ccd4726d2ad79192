#pragma once
// The weapon kinds of assembled tank parts: what the tank's weapons need from the model. The gun gives muzzle
// points ("ph_flame0" … "ph_flame5") and a visible recoil of its barrel; the machine gun a flash node; the
// rocket launcher rockets ("rocket_00" … "rocket_31", or "rocket00" …) that vanish when fired and come back one
// by one while it reloads; the mine layer the drop point of its "mine" node.
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"

// The muzzle (or rocket) a shot uses among n: shot mod n, then 0 below 1, else at most n - 1; 0 when n < 1.
int TankAsmShotIndex(int shot, int n);

class TankAsmPartGun : public TankAsmPart
{
public:
    TankAsmPartGun(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* texBuilder);
    TankAsmPartGun* AsGun() override { return this; }
    // Base step, then the barrel's recoil slide.
    void Update() override;
    // Starts the recoil; speed scales its time (a non-finite or negative speed is taken as 0: no slide).
    void OnShot(float speed, int shot) override;
    // The second matrix with its translation moved to the muzzle point of index; a gun without muzzle points
    // answers the second matrix itself.
    const Matrix* GetMuzzleTransform(int index) override;
    // The barrel's offset along z for a recoil time (seconds at speed 1), as a share of the slide: up to 1
    // over the first 0.05 s, back to 0 over the next 0.1 s; -1 once the recoil is over.
    static float RecoilShare(float time);

    AsmMesh* base = nullptr;
    AsmMesh* barrel = nullptr;
    AsmMeshGunfire* flame = nullptr;
    Array<Vector3> muzzlePoints;
    Matrix muzzle;
    float recoilLength = 0.0f;
    float recoilTime = 0.0f;
    float recoilSpeed = 0.0f;
    bool recoilActive = false;
};

class TankAsmPartMGun : public TankAsmPart
{
public:
    TankAsmPartMGun(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* texBuilder);
    TankAsmPartMGun* AsMGun() override { return this; }
    // Base step; the flash node follows the flash flag, which stays off.
    void Update() override;

    AsmMesh* base = nullptr;
    AsmMesh* pivot = nullptr;
    AsmMesh* shock = nullptr;
    AsmMesh* barrel = nullptr;
    AsmMeshGunfire* flame = nullptr;
    bool flash = false;
};

class TankAsmPartRocket : public TankAsmPart
{
public:
    TankAsmPartRocket(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* texBuilder);
    TankAsmPartRocket* AsRocket() override { return this; }
    void Update() override;
    void ResetDamage(bool recursive) override;
    // Hides the shot's rocket (and its batch entry).
    void OnShot(float speed, int shot) override;
    // The rocket's node matrix; the identity without rockets.
    const Matrix* GetMuzzleTransform(int index) override;
    void StartReload(float seconds) override;
    void FinishReload() override;
    // While reloading: at most one rocket comes back per step, each time the remaining time passes the next
    // threshold (one step of 2 s / rockets apart).
    void UpdateReload();
    Mesh* GetFirstRocketMesh() const { return firstRocketMesh; }

    Array<AsmMesh*> rockets; // also in the node list, which owns them
    AsmMesh* base = nullptr;
    AsmMesh* pivot = nullptr;
    AsmMesh* shock = nullptr;
    bool reloading = false;
    float reloadDuration = 2.0f;
    float remaining = 0.0f;
    float step = 0.0f;
    float nextThreshold = 0.0f;
    bool mounted = false;
    Mesh* firstRocketMesh = nullptr;
};

// A second launcher kind with the rocket launcher's behaviour; no component type builds it.
class TankAsmPartArtillery : public TankAsmPartRocket
{
public:
    using TankAsmPartRocket::TankAsmPartRocket;
    TankAsmPartRocket* AsRocket() override { return nullptr; }
    TankAsmPartArtillery* AsArtillery() override { return this; }
};

class TankAsmPartMine : public TankAsmPart
{
public:
    TankAsmPartMine(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* texBuilder);
    TankAsmPartMine* AsMine() override { return this; }
    // The "mine" node's matrix in the part's space.
    const Matrix* GetMuzzleTransform(int index) override;

    AsmMesh* base = nullptr;
    AsmMesh* mine = nullptr;
};
