#pragma once
// The structural kinds of assembled tank parts: they differ by the named model nodes they look for and the
// small motions they play. Body and turret ("base_c" with its sides, or "base"; the turret's "pivot"), a
// decoration ("base"), a static accessory (a node of its parent's model), an animated accessory (every mesh,
// posed by the model's first clip), an antenna (a whip on a three-point chain), an engine and a radar (one
// spinning part: a pivot that turns 0.025 rad per update, about z for the engine and y for the radar).
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"

class VerletSystem;

class TankAsmPartBody : public TankAsmPart
{
public:
    TankAsmPartBody(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* texBuilder);
    TankAsmPartBody* AsBody() override { return this; }
    void CollectCollisionMeshes(Array<Mesh*>& out) const override;

    AsmMesh* centre = nullptr;
    AsmMesh* right = nullptr;
    AsmMesh* left = nullptr;
    AsmMesh* front = nullptr;
    AsmMesh* back = nullptr;
    AsmMesh* skirt = nullptr; // kept even when empty, for bodies over skirt tracks
};

class TankAsmPartTurret : public TankAsmPart
{
public:
    TankAsmPartTurret(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* texBuilder);
    TankAsmPartTurret* AsTurret() override { return this; }
    void CollectCollisionMeshes(Array<Mesh*>& out) const override;

    AsmMesh* centre = nullptr;
    AsmMesh* right = nullptr;
    AsmMesh* left = nullptr;
    AsmMesh* front = nullptr;
    AsmMesh* back = nullptr;
    AsmMesh* pivot = nullptr;
};

class TankAsmPartDeco : public TankAsmPart
{
public:
    TankAsmPartDeco(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* texBuilder);
    TankAsmPartDeco* AsDeco() override { return this; }
    AsmMesh* node = nullptr;
};

class TankAsmPartStatic : public TankAsmPart
{
public:
    TankAsmPartStatic(const char* nodeName, TankAsmPart* parent, AsmTexBuilder* texBuilder);
    TankAsmPartStatic* AsStatic() override { return this; }
    AsmMesh* node = nullptr;
};

class TankAsmPartAnim : public TankAsmPart
{
public:
    TankAsmPartAnim(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* texBuilder);
    TankAsmPartAnim* AsAnim() override { return this; }
    // Poses the nodes from the model's first clip, then the base step. A model without a clip, or with one
    // that lasts no time, leaves the nodes unposed.
    void Update() override;
    // The frame the clip shows at time t (seconds), or -1 when there is no usable clip.
    float FrameAt(float t) const;

    float time = 0.0f;
};

class TankAsmPartAntenna : public TankAsmPart
{
public:
    TankAsmPartAntenna(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* texBuilder);
    ~TankAsmPartAntenna() override;
    TankAsmPartAntenna* AsAntenna() override { return this; }
    void Update() override;
    void CollectCollisionMeshes(Array<Mesh*>& out) const override;

    AsmMesh* base = nullptr;
    AsmMesh* wire = nullptr;
    VerletSystem* chain = nullptr; // owned
};

// A part whose "pivot" node under its "base" turns 0.025 rad per update about one axis of the pivot.
class TankAsmPartSpinner : public TankAsmPart
{
public:
    enum class Axis
    {
        Y,
        Z
    };
    // pivotCollides: the base and pivot stand for the part's collision instead of its model's meshes.
    TankAsmPartSpinner(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* texBuilder, Axis axis, bool pivotCollides);
    void Update() override;
    void CollectCollisionMeshes(Array<Mesh*>& out) const override;
    // The pivot angle after one more turn step, kept in [-pi, pi].
    static float NextPivotAngle(float angle);

    AsmMesh* base = nullptr;
    AsmMesh* pivot = nullptr;
    float angle = 0.0f;
    const Axis axis;
    const bool pivotCollides;
};

// The engine's fan turns about z.
class TankAsmPartEngine : public TankAsmPartSpinner
{
public:
    TankAsmPartEngine(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* texBuilder)
        : TankAsmPartSpinner(cfg, parent, texBuilder, Axis::Z, false)
    {
    }
    TankAsmPartEngine* AsEngine() override { return this; }
};

// The radar's dish turns about y.
class TankAsmPartRadar : public TankAsmPartSpinner
{
public:
    TankAsmPartRadar(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* texBuilder)
        : TankAsmPartSpinner(cfg, parent, texBuilder, Axis::Y, true)
    {
    }
    TankAsmPartRadar* AsRadar() override { return this; }
};
