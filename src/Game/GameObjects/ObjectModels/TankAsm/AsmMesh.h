#pragma once
// AsmMesh: a mesh node of an assembled tank part. It binds one named node of the part's model to up to six
// model meshes, three levels of detail each in an intact and a damaged look, and draws variants[lod][damage].
// Kinds: an invisible node (AsmMeshDummy, the logic wheels the physics probes the ground at), the gun's
// muzzle flash (AsmMeshGunfire), a swaying node such as an antenna (AsmMeshMov) and a track belt
// (AsmMeshTrack).
#include "Game/GameObjects/ObjectModels/TankAsm/AsmNode.h"
#include "SDK/DataStructures/Array.h"
#include "SDK/Strings/String.h"

#include <cstdint>

class Model;
class MeshIndexer;
class Texture2D;
class AsmTexBuilder;
struct Mesh;

class AsmMeshDummy;
class AsmMeshGunfire;
class AsmMeshMov;
class AsmMeshTrack;

constexpr int kAsmLodCount = 3;
constexpr int kAsmLookCount = 2;

// Mesh name classes: true when one of the entry's suffixes is empty or occurs anywhere in name (level 0:
// "" and "_lod0"; 1: "_lod001", "_lod1"; 2: "_lod002", "_lod2"; look 0: ""; look 1: "_dmg"). Levels or looks
// outside the tables match nothing. The name is taken as given (callers lower-case it).
bool MatchesLodSuffix(const char* name, int lod);
bool MatchesDamageSuffix(const char* name, int look);

class AsmMesh : public AsmNode
{
public:
    // An empty node under parent.
    explicit AsmMesh(AsmNode* parent = nullptr);
    // The node every part builds: the meshes of model that name matches, its texture handed to texBuilder.
    AsmMesh(Model* model, const char* name, AsmTexBuilder* texBuilder, AsmNode* parent, bool fillMissing);

    void SetDamageLevel(int look) override;
    // Clears the table, the textures and both state bytes; shown, visible and fillMissing become true.
    virtual void Reset();
    // Stores visible; unless localOnly, the indexer entry follows (drawn while both visible and shown).
    virtual void SetVisible(bool on, bool localOnly);
    // The draw gate the part's own logic works (a flash between shots); the indexer entry follows at once,
    // so a batched node hides exactly as one drawing itself.
    void SetShown(bool on);
    virtual AsmMeshDummy* AsDummy() { return nullptr; }
    virtual AsmMeshGunfire* AsGunfire() { return nullptr; }
    virtual AsmMeshMov* AsMov() { return nullptr; }
    virtual AsmMeshTrack* AsTrack() { return nullptr; }

    // Draws the current mesh at world x nodeMatrix: pass 1 textured, pass 7 position only. Nodes drawn by a
    // mesh indexer, hidden nodes and other passes draw nothing.
    virtual void Render(int pass, const Matrix& world);
    // The main mesh's box moved by nodeMatrix, as centre and half extents; false without a main mesh.
    bool GetBounds(Vector3& centre, Vector3& halfExtents) const;
    // Hands this node and its main mesh's texture file (the material's, else the model's name with "_D.tga")
    // to the builder; nothing without a main mesh.
    void RegisterTexture(Model* model, AsmTexBuilder* texBuilder);
    // Becomes an entry of indexer (in indexerGroup) holding the six variants, with the node's visibility
    // and look; from then on the indexer draws it. A node registers once.
    void RegisterWithIndexer(MeshIndexer* meshIndexer);
    // Fills variants, mainMesh, localMatrix and collisionMesh from the model meshes that name matches.
    void LoadMeshes(Model* model, const char* name);
    // The mesh drawn now: variants[lod][damageLevel], null when the state bytes are out of range.
    Mesh* GetCurrentMesh() const;
    // Each level draws the meshes of level min(level + bias, 2); the finer ones shifted out are gone.
    void SetLodBias(int bias);
    void SetTextures(Texture2D* diffuse, Texture2D* normal)
    {
        texD = diffuse;
        texN = normal;
    }
    bool ContainsModelMesh(const Mesh* mesh) const;
    bool IsEmpty() const;
    void SetExcludePatterns(const Array<String>& list);

    // Keeps the finest intact meshes: drops helpers (a lower-cased name containing "_mov" or "collision"),
    // then unnamed meshes, levels of detail 1 and 2 and the damaged look. The order of the rest is kept.
    static void FilterBaseMeshes(Array<Mesh*>& meshes);

    Mesh* variants[kAsmLodCount][kAsmLookCount] = {};
    Mesh* collisionMesh = nullptr;
    Mesh* mainMesh = nullptr;
    Texture2D* texD = nullptr;
    Texture2D* texN = nullptr;
    bool fillMissing = true;
    bool shown = true;
    bool visible = true;
    bool hasDamageVariant = false;
    uint8_t indexerGroup = 0;
    uint8_t lodBias = 0;
    MeshIndexer* indexer = nullptr;
    int indexerEntry = -1;
    Array<String> excludePatterns;
};

// An invisible node: it loads its meshes for their place and draws nothing.
class AsmMeshDummy : public AsmMesh
{
public:
    AsmMeshDummy(Model* model, const char* name, AsmNode* parent);
    AsmMeshDummy* AsDummy() override { return this; }
    void Render(int, const Matrix&) override {}
};

// The gun's muzzle flash: the "fire1" mesh of the shared flash model, placed at the gun model's first mesh
// whose name begins with the node name. Drawn by itself in pass 0 while shown (the gun shows it on a shot).
class AsmMeshGunfire : public AsmMesh
{
public:
    static constexpr const char* kFlashModel = "data/models/weapons/gunfire.POD";
    AsmMeshGunfire(Model* model, const char* name, AsmNode* parent);
    AsmMeshGunfire* AsGunfire() override { return this; }
    void Render(int pass, const Matrix& world) override;
    Mesh* flashMesh = nullptr;
};

// A node that sways with the tank's speed about its x axis (antennas, "_mov" companions).
class AsmMeshMov : public AsmMesh
{
public:
    // The one model mesh named exactly name, classified into its level and look.
    AsmMeshMov(Model* model, const char* name, AsmTexBuilder* texBuilder, AsmNode* parent);
    AsmMeshMov* AsMov() override { return this; }
    // Sways at the scene time.
    void Update() override;
    // Sway at the given scene time (seconds).
    void UpdateAt(float seconds);
    // Speed (event 9) sets the amplitude: |speed| / 10 within 0..1; a non-finite speed changes nothing.
    void SetSpeed(float speed);

    float minAngle = -10.0f;
    float maxAngle = 10.0f;
    float amplitude = 0.0f;
    int32_t nameSum = 0;
};

// A track belt: its texture scroll is written by the tracks part.
class AsmMeshTrack : public AsmMesh
{
public:
    AsmMeshTrack(Model* model, const char* name);
    AsmMeshTrack* AsTrack() override { return this; }
    // scroll + delta brought into [0, 1) by fmod; a non-finite delta (or scroll) leaves the scroll as it was.
    static float WrapScroll(float scroll, float delta);
    float scroll = 0.0f;
};
