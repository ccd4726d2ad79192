#pragma once
// TankAsmModel: the render model of one assembled tank. Built from a build's assembly record (Build: the
// part tree of CreateTankAsmPart, its texture builder, the turret, gun, tracks, secondary weapon and
// accessories found in the tree), or from four parts put together by hand (SetParts).
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmEffect.h"
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Color.h"
#include "SDK/math/Vector2.h"

class AsmTexBuilder;
class MeshIndexer;
class TankAsmConfig;

class TankAsmModel
{
public:
    TankAsmModel() = default;
    ~TankAsmModel();
    TankAsmModel(const TankAsmModel&) = delete;
    TankAsmModel& operator=(const TankAsmModel&) = delete;

    // The one entry point for a build: the part tree of record's root configuration (record keeps a pointer
    // back to this model), its paint, the special parts. A lodBias above 0 lowers every part's detail. False,
    // with a model that draws and updates nothing, when the root cannot be built.
    bool Build(TankAsmConfig* record, int lodBias, bool batched = true);
    // The record this model was built from is going (its stack rebuilt or cleared): the model keeps no link.
    void ForgetRecord(const TankAsmConfig* record)
    {
        if (m_record == record)
            m_record = nullptr;
    }
    // A named build's part tree ("data/configs/samples/<name>.cfg", a PartCfg in text form) into record's
    // root, its components found. False, with the root emptied, when the file is missing or does not parse.
    static bool LoadBuildRecord(const char* buildName, TankAsmConfig& record);
    // A changed paint: the record's scheme into the texture builder, and the combined textures made again.
    void Repaint(const TankAsmConfig& record);
    // The tree's root (the body) of a built model; null for hand-made models and failed builds.
    TankAsmPart* GetRoot() const { return m_root; }
    TankAsmPart* GetSecondaryWeapon() const { return m_secondary; }
    const Array<TankAsmPart*>& GetAccessories() const { return m_accessories; }
    AsmTexBuilder* GetTexBuilder() const { return m_texBuilder; }

    // The root's step and its children's trees; nothing without a root.
    void Update();
    // The part matrices only (TankAsmPart::UpdatePoseRecursive), for a pose set between two steps.
    void UpdatePose();
    // Nothing while hidden or without a root. Batched: pass 7 the shadow casters, pass 1 the parts and pass 2
    // the belts (with the camouflage, or black for the burnt look, on unit 3; marking the stencil while
    // outlined), pass 0 the outline rim outside the marked pixels. Unbatched: passes 1, 2 and 7 part by part.
    void Render(int pass);
    // Layer 1 draws the batch alone, opaque, without touching the stencil (an outlined tank marks it).
    bool DrawsOpaqueBatch() const { return visible && m_root && m_indexer && !outlined; }
    MeshIndexer* GetMeshIndexer() const { return m_indexer; }
    // The turret's local matrix turns by yaw about y and the gun's by pitch about x; only with both.
    void ApplyTurretRotation(float gunPitch, float turretYaw);
    // The tracks part's belts and wheels, then the batch scroll (ScrollTracks(dx, dy)).
    void ScrollTracks(const Vector2& delta);
    // After a respawn: damage, effects and deaths reset, detail 0, everything shown, no outline.
    void Restore();
    // Shows or hides the enabled parts of the tree; nothing when `visible` already says so.
    void SetVisible(bool on);
    void SetLod(int lod);
    // The tracks' ground offset, or minus half the body model's height without tracks.
    float GetGroundOffset() const;
    // True when the tracks part is the skirted kind (its belts hidden under a skirt).
    bool HasSkirtTracks() const;
    // The root's node at index; null for a negative index, one past the nodes, or without a root.
    AsmMesh* GetRootMesh(int index) const;
    // The body's local bounds (its hull's when it has one, else its model's box), refreshed by each call and
    // valid until the next; null without a root. The turret's are GetTurret()->GetLocalBounds().
    const TankAsmPart::Bounds* GetLocalBounds();

    // GPU buffers for every part model of the tree (nothing without a device).
    void PrepareModels();
    // Frees every part model's loaded source data once it is on the GPU; a model reads its file again when
    // something asks for its vertices later.
    void ReleaseModelData();
    void ReleaseModelData2() { ReleaseModelData(); }
    // With camouflage set, the camouflage texture's GPU side goes too (Repaint draws it again); then the
    // part models' source data as ReleaseModelData.
    void ReleaseTextures(bool camouflage);
    // Spreads a budget of damage markers over the tree's damage effects: body at most 6, turret at most 4.
    static void DistributeDamageEffects(TankAsmPart* part, int& budget, bool recursive);

    // The texture unit the colour programs read the paint from.
    static constexpr int kCamouflageUnit = 3;

    bool visible = true;
    bool burntLook = false;
    // Read by Build: a batched model then draws its camouflage on its first colour pass rather than in the
    // build (a match's tanks: most are out of view in its first seconds, and each render is a full texture).
    bool deferCamouflage = false;

    // Takes ownership of the parts (any may be null except body, turret and gun). Part bytes are numbered in
    // the order body, turret, gun, tracks.
    void SetParts(TankAsmPart* body, TankAsmPart* turret, TankAsmPart* gun, TankAsmPart* tracks);

    TankAsmPart* GetBody() const { return m_body; }
    TankAsmPart* GetTurret() const { return m_turret; }
    TankAsmPart* GetGun() const { return m_gun; }
    TankAsmPart* GetTracks() const { return m_tracks; }
    const Array<TankAsmPart*>& GetAllParts() const { return m_parts; }

    // The batched belts' texture scroll: a quarter of each delta (x drives u, y drives v), wrapped into [0, 1).
    void ScrollTracks(float dx, float dy);
    float GetTrackScrollU() const { return m_trackScrollU; }
    float GetTrackScrollV() const { return m_trackScrollV; }

    // The outline pass's scale for the camera's field of view (radians) and the tank's distance from the
    // view plane: grows with distance so the rim stays visible, kept in [1.01, 1.25].
    static float OutlineScale(float outlineWidth, float fieldOfView, float viewDistance);
    // The uniform scale by s about p.
    static Matrix OutlineMatrix(const Vector3& p, float s);
    // Trims one part's damage effects to its share of the tank's marker budget: at most 6 markers for a body
    // (category 1), 4 for a turret (2), what is left for the rest. Lowers budget by the markers kept.
    static void LimitDamageEffects(int category, int& budget, const Array<AsmEffect*>& effects);

    // The outline the model draws around the tank, written by the tank's outline module.
    bool outlined = false;
    Color outlineColor;
    float outlineWidth = 0.0f;

private:
    void Clear();

    TankAsmPart* m_root = nullptr; // owned (the tree), built models only
    TankAsmConfig* m_record = nullptr; // the record pointing back at this model, not owned
    AsmTexBuilder* m_texBuilder = nullptr; // owned
    MeshIndexer* m_indexer = nullptr;      // owned, batched models only
    TankAsmPart* m_secondary = nullptr;
    Array<TankAsmPart*> m_accessories;
    TankAsmPart* m_body = nullptr;
    TankAsmPart* m_turret = nullptr;
    TankAsmPart* m_gun = nullptr;
    TankAsmPart* m_tracks = nullptr;
    Array<TankAsmPart*> m_parts;
    float m_trackScrollU = 0.0f;
    float m_trackScrollV = 0.0f;
    TankAsmPart::Bounds m_localBounds;
};

// True when the road-wheel nodes make exactly two on each side (x below 0 left), or there are none.
bool TankRoadWheelsUsable(const Array<AsmMesh*>& wheels);
