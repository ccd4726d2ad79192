#pragma once
// TankAsmPartTracks: the running gear: two belts ("track_left", "track_right") whose texture scrolls as the
// tank drives, the road wheels ("wheel_<digit>…" children of the belt's model node) that turn with them, the
// invisible logic wheels ("wheel_l…", for example "wheel_logic") at which the tank's physics probes the ground
// and from which the track marks start, and for skirt tracks a skirt node.
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"

class TankAsmPartTracks : public TankAsmPart
{
public:
    struct TWheel
    {
        AsmMesh* node = nullptr; // owned by the part's node list
        float angle = 0.0f;      // radians in [0, 2 pi); logic wheels -2
        float spinFactor = 0.0f; // radians per unit of belt travel; logic wheels 0
    };
    struct TTrack
    {
        AsmMeshTrack* belt = nullptr;
        AsmMesh* sideBase = nullptr;
        Array<TWheel*> roadWheels; // owned
        Array<TWheel*> logicWheels; // owned
        float scroll = 0.0f;
    };

    TankAsmPartTracks(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* texBuilder);
    ~TankAsmPartTracks() override;
    TankAsmPartTracks* AsTracks() override { return this; }

    // Poses belts and road wheels from the scrolls and angles (unless a started death holds the wheels).
    void Update() override;
    // With a skirt and a shading path other than 0 only the skirt draws; else the base draw.
    void Render(int pass) override;
    // The nodes' batch matrices and the skirt's, which is outside the node list but joins the batch.
    void WriteBatchMatrices() override;
    // 17: appends the logic wheels (left side first) to *(Array<AsmMesh*>*)argument and answers true.
    bool HandleEvent(int id, void* argument) override;
    bool GetBounds(Bounds& out, bool recursive) override;
    // One track surface effect instead of the damage effects; children are not visited.
    void CreateDamageEffects(bool recursive) override;

    void CollectLogicWheels(Array<AsmMesh*>& out) const;
    // x drives the left side, y the right: scrolls by a quarter of the delta, wheels by 0.3 x delta x their
    // factor. Both wrap by fmod; a non-finite delta changes nothing.
    void ScrollTracks(float dx, float dy);
    // Twice the x half size of the left belt's main mesh (0 without one).
    float GetTrackWidth() const;
    // Where the side's track marks start, in the tank's model space: the first logic wheel's x and z at the
    // ground offset + 0.1. A side without logic wheels answers its belt's place at that height (or the
    // origin's, without a belt).
    Vector3 GetWheelContactPoint(int side);
    float GetGroundOffset() const { return m_groundOffset; }
    const TTrack& GetSide(int side) const { return m_sides[side == 0 ? 0 : 1]; }
    AsmMesh* GetSkirt() const { return m_skirt; }

private:
    void CollectWheels(int side, const char* trackNode, AsmTexBuilder* texBuilder);

    TTrack m_sides[2];
    AsmMesh* m_skirt = nullptr; // owned (not in the node list)
    float m_groundOffset = 0.0f;
};
