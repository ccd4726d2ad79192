#pragma once
// TankAsmPart: one part of an assembled tank (body, turret, tracks, a weapon, an accessory). Each part loads
// the model of its component, keeps mesh nodes (AsmMesh) for the named nodes of that model, carries particle
// effects and an optional death, and owns its children: the tree's root is the body. CreateTankAsmPart builds
// the tree from a build's part configurations; the kinds (TankAsmPartKinds.h, TankAsmPartTracks.h,
// TankAsmPartWeapons.h) add their own nodes and motions.
//
// A part can also be put together by hand from a model and two matrices (tools, tests, stand-in tanks): its
// kind says which of the four main parts it is and its collision shape is the model's box.
#include "Game/GameObjects/ObjectModels/TankAsm/AsmMesh.h"
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class AsmDeath;
class AsmEffect;
class AsmTexBuilder;
class MeshIndexer;
class Model;
class PartCfg;
class PhysicsShape;
class TankAsmPartAnim;
class TankAsmPartAntenna;
class TankAsmPartArtillery;
class TankAsmPartBody;
class TankAsmPartDeco;
class TankAsmPartEngine;
class TankAsmPartGun;
class TankAsmPartMGun;
class TankAsmPartMine;
class TankAsmPartRadar;
class TankAsmPartRocket;
class TankAsmPartStatic;
class TankAsmPartTracks;
class TankAsmPartTurret;

// Which of the four main parts a hand-made part is (parts of a build answer by category).
enum class TankAsmPartKind : uint8_t
{
    Body,
    Turret,
    Gun,
    Tracks,
    Other,
};

// Events the owner sends down the tree (SendEvent) or to one part (HandleEvent).
constexpr int kTankAsmEventSpeed = 9;
// Asks the tracks part for its wheel probes (argument: Array<AsmMesh*>*).
constexpr int kTankAsmEventRoadWheels = 17;

class TankAsmPart
{
public:
    // Bounds record: centre, then half extents.
    struct Bounds
    {
        Vector3 centre;
        Vector3 halfExtents;
    };

    // A hand-made part. placement: where the part sits in the tank's model space (kind 2); bind:
    // where it sits in its parent (kind 3). The model is the shared cache's, held while the part lives.
    TankAsmPart(TankAsmPartKind kind, Model* model, const Matrix& placement, const Matrix& bind, bool hasConfig);
    // A part of a build: its component's model, scaled by the configuration (and the parent's scale), placed
    // at the parent model's node that bears the configuration's name.
    TankAsmPart(PartCfg* cfg, TankAsmPart* parent, AsmTexBuilder* texBuilder);
    // A static accessory: it shares the parent's model and sits at the parent model's node of that name.
    TankAsmPart(const char* nodeName, TankAsmPart* parent);
    virtual ~TankAsmPart();
    TankAsmPart(const TankAsmPart&) = delete;
    TankAsmPart& operator=(const TankAsmPart&) = delete;

    // ---- matrices ----
    // Kind 1 world, 2 placement in the tank, 3 bind in the parent, 4 local animation; null for other kinds.
    Matrix* GetMatrixPtr(int kind);
    // Sets the matrix of that kind; false, and nothing changed, for a kind outside 1..4.
    bool SetMatrix(int kind, const Matrix& matrix);
    bool GetMatrix(int kind, Matrix& out);
    Matrix* GetWorldMatrix() { return &m_matrices[0]; }
    Matrix* GetSecondMatrix() { return &m_matrices[1]; }

    // ---- tree ----
    // The part takes ownership of child (none is ignored, as is a part that has a parent already).
    void AddChild(TankAsmPart* child);
    TankAsmPart* GetParent() const { return m_parent; }
    const Array<TankAsmPart*>& GetChildren() const { return m_children; }
    // The component family (upper 16 bits of its type) of a part of a build; the four hand-made kinds answer
    // tracks 0, body 1, turret 2 and primary weapon 3; -1 otherwise (static accessories).
    int GetCategory() const;
    int GetComponentType() const;
    // The body carries a skirt that hides the tracks under it.
    void SetHasSkirtMesh(bool on) { m_hasSkirtMesh = on; }
    bool HasSkirtMesh() const { return m_hasSkirtMesh; }
    // Every descendant (never this part) of that category that has a configuration, in tree order; parts
    // without a configuration are neither collected nor searched. out is not cleared.
    void CollectChildrenOfKind(int category, Array<TankAsmPart*>& out) const;
    // Each distinct model of the subtree once.
    void CollectModels(Array<Model*>& out) const;
    void SetOwnerTank(void* tank, bool recursive);
    void* GetOwnerTank() const { return m_ownerTank; }
    void SetMeshIndexer(MeshIndexer* indexer, bool recursive);
    MeshIndexer* GetMeshIndexer() const { return m_indexer; }

    // ---- per step ----
    // Nodes, the matrices from the parent, effects and death, then the batch matrices; nothing while disabled.
    virtual void Update();
    // Update, then every child's UpdateRecursive.
    void UpdateRecursive();
    // Only the matrix step of Update.
    void UpdateFromParent();
    // The matrices from the parent and the batch matrices, of this part (unless disabled) and of every child:
    // the drawn pose between two steps, with no animation, effect or death advancing.
    void UpdatePoseRecursive();
    // Every indexer-registered node's batch matrix: the part's world times the node's matrix.
    virtual void WriteBatchMatrices();
    // Nothing unless enabled and visible; with a mesh indexer the whole batch, else every node at the world.
    virtual void Render(int pass);
    void RenderRecursive(int pass);
    // The extra (accessory) nodes' matrices again, after their parent node moved.
    void UpdateExtraNodes();

    // ---- events ----
    // 9 (speed) sets every sway node's amplitude; then every effect and child gets the event. Answers false.
    bool SendEvent(int id, float value);
    // The tracks answer 17 (their wheel probes); every other part and event: false.
    virtual bool HandleEvent(int id, void* argument);
    bool NotifyEffects(int a, int b);

    // ---- looks, detail, visibility ----
    void SetDamageLevel(int level, bool recursive);
    void SetDamageByName(int level, const char* pattern, bool recursive);
    void SetMeshDamageLevel(int level, AsmMesh* node);
    void SetMeshDamageByIndex(int level, int index);
    virtual void ResetDamage(bool recursive);
    int GetDamageLevel() const { return m_damageLevel; }
    // Nothing when unchanged; else every node, effect and child (always the whole subtree).
    void SetLod(int lod);
    int GetLod() const { return m_lod; }
    void SetLodBias(int bias, bool recursive);
    int GetLodBias() const { return m_lodBias; }
    // A disabled part with skip set ignores the call (and its children too).
    void SetVisible(bool visible, bool skip, bool recursive);
    void SetEnabled(bool enabled, bool recursive);
    bool IsVisible() const { return m_visible; }
    bool IsEnabled() const { return m_enabled; }
    void SetName(const char* text);
    const char* GetName() const { return m_name; }

    // ---- nodes ----
    const Array<AsmMesh*>& GetMeshes() const { return m_meshes; }
    const Array<AsmMesh*>& GetExtraNodes() const { return m_extraNodes; }
    // The node at index, null when out of range.
    AsmMesh* GetMesh(int index) const;
    // Appends a node the part owns from then on.
    void AddMesh(AsmMesh* node) { if (node) m_meshes.Add(node); }
    // Sway nodes for every "<variant name>_mov" mesh of the model below the part's nodes.
    void CreateMovMeshes(AsmTexBuilder* texBuilder);
    // The part's selected accessory names (letters, digits, '_', split at blanks and commas) as nodes below
    // parentNode, also kept as extra nodes.
    void AddAccessoryMeshes(AsmTexBuilder* texBuilder, AsmNode* parentNode);
    void FindFlaggedMesh();
    bool HasDamageMeshes() const { return m_hasDamageMeshes; }
    // The model-space transform of the named node, or, when it hangs from a variant of one of this part's
    // nodes, that node's local matrix times its local transform. False (out untouched) without such a node.
    bool FindNodeTransform(const char* name, Matrix& out) const;
    // The nodes' bounds in the part's space (with the subtree when recursive); false when nothing merged.
    virtual bool GetBounds(Bounds& out, bool recursive);

    // ---- effects and deaths ----
    void AddEffect(AsmEffect* effect);
    void RemoveEffect(AsmEffect* effect);
    const Array<AsmEffect*>& GetEffects() const { return m_effects; }
    virtual void CreateDamageEffects(bool recursive);
    void UpdateEffects();
    void ResetEffects(bool recursive);
    void ClearEffects(bool recursive);
    void DeleteEffects(bool recursive);
    void CreateDeath(bool recursive);
    void PrepareDeath(bool recursive);
    void ResetDeath(bool recursive);
    void DeleteDeath(bool recursive);
    void UpdateDeath();
    AsmDeath* GetDeath() const { return m_death; }
    void SetFollowParent(bool on) { m_followParent = on; }

    // ---- collision and bounds ----
    // The collision meshes of the nodes (sway nodes never collide), each once.
    virtual void CollectCollisionMeshes(Array<Mesh*>& out) const;
    bool HasConfig() const;
    bool LacksConfig() const { return !HasConfig(); }
    // A part of a build: a new copy of its hull (its own and its configuration-less children's collision
    // meshes), or a box of the model's size; the caller owns it. A hand-made part: a box of its model's size,
    // made once and owned by the part.
    PhysicsShape* CreateCollisionShape();
    // True when CreateCollisionShape hands out copies the caller owns.
    bool GivesShapeCopies() const;
    PhysicsShape* GetCollisionShape() const { return m_shape; }
    // The hull's local bounds when the part has one, else the model's box.
    Bounds GetLocalBounds();
    Bounds GetShapeTransform() { return GetLocalBounds(); }
    // The model's box (centre and half extents); zero without a model.
    Bounds GetModelBounds() const;
    void SetShapeIndex(int index) { m_shapeIndex = static_cast<int8_t>(index & 0xFF); }
    int8_t GetShapeIndex() const { return m_shapeIndex; }
    void SetPartIndex(uint8_t index) { m_partIndex = index; }
    uint8_t GetPartIndex() const { return m_partIndex; }

    // ---- models ----
    void PrepareModel(bool recursive);
    void ReleaseModelData(bool recursive);
    void RefreshModel(bool recursive);
    bool IsModelPrepared() const { return m_prepared; }
    Model* GetModel() const { return m_model; }
    PartCfg* GetConfig() const { return m_config; }
    float GetScale() const { return m_scale; }
    // Loads the component's model of cfg at the configuration's scale (times the parent's, times factor; a
    // scale within 0.01 of 1 is 1), releasing the model held before.
    void LoadPartModel(PartCfg* cfg, float factor);

    // ---- weapons ----
    virtual void OnShot(float speed, int shot);
    // The matrix of muzzle index (valid until the next call); the identity for parts without muzzles.
    virtual const Matrix* GetMuzzleTransform(int index);
    virtual void StartReload(float seconds);
    virtual void FinishReload();

    // ---- casts ----
    virtual TankAsmPartAnim* AsAnim() { return nullptr; }
    virtual TankAsmPartAntenna* AsAntenna() { return nullptr; }
    virtual TankAsmPartArtillery* AsArtillery() { return nullptr; }
    virtual TankAsmPartBody* AsBody() { return nullptr; }
    virtual TankAsmPartDeco* AsDeco() { return nullptr; }
    virtual TankAsmPartEngine* AsEngine() { return nullptr; }
    virtual TankAsmPartGun* AsGun() { return nullptr; }
    virtual TankAsmPartMGun* AsMGun() { return nullptr; }
    virtual TankAsmPartRadar* AsRadar() { return nullptr; }
    virtual TankAsmPartRocket* AsRocket() { return nullptr; }
    virtual TankAsmPartStatic* AsStatic() { return nullptr; }
    virtual TankAsmPartTracks* AsTracks() { return nullptr; }
    virtual TankAsmPartTurret* AsTurret() { return nullptr; }
    virtual TankAsmPartMine* AsMine() { return nullptr; }

    // ---- hand-made parts ----
    TankAsmPartKind GetKind() const { return m_kind; }
    // Tracks of a build: the radius of the road wheels (half the height of the first road-wheel mesh); 0
    // otherwise.
    float GetRoadWheelRadius() const { return m_roadWheelRadius; }

protected:
    // Lets go of the model: one holder fewer; at none its source data goes, and it leaves the cache.
    void ReleaseModel();
    // A node of the part's model (filled per the flag), appended unless it is empty and dropEmpty is set;
    // null when dropped.
    AsmMesh* AddNode(const char* name, AsmTexBuilder* texBuilder, AsmNode* parentNode, bool dropEmpty);

    TankAsmPartKind m_kind = TankAsmPartKind::Other;
    void* m_ownerTank = nullptr;
    Model* m_model = nullptr;
    MeshIndexer* m_indexer = nullptr;
    PartCfg* m_config = nullptr;
    TankAsmPart* m_parent = nullptr;
    Array<TankAsmPart*> m_children; // owned
    Array<AsmEffect*> m_effects;    // owned
    AsmDeath* m_death = nullptr;    // owned
    bool m_visible = true;
    bool m_enabled = true;
    bool m_hasDamageMeshes = false;
    bool m_followParent = true;
    Matrix m_matrices[4];
    float m_scale = 1.0f;
    bool m_idleAnimation = false;
    Array<AsmMesh*> m_meshes;     // owned
    Array<AsmMesh*> m_extraNodes; // also in m_meshes
    int8_t m_damageLevel = 0;
    int8_t m_lod = 0;
    uint8_t m_lodBias = 0;
    char* m_name = nullptr; // owned
    PhysicsShape* m_shape = nullptr;
    Matrix m_identity;

    bool m_legacyConfig = false;
    int8_t m_shapeIndex = -1;
    uint8_t m_partIndex = 255;
    float m_roadWheelRadius = 0.0f;
    bool m_hasSkirtMesh = false;
    bool m_prepared = false;
};
