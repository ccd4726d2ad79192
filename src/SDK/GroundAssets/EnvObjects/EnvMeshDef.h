#pragma once
// Environment mesh definitions: while a prop model is assembled, each of its meshes is filed by the tags in
// its name and its texture's name (detail level, opacity, animation, damage, lamps, emissive, metal,
// billboard) into a definition of the meshes sharing one texture set; each definition then builds one
// EnvModelPart, choosing its slots, textures and variation bytes. Also the animation-mask cache and the
// small helpers kept with the definitions.
#include "SDK/DataStructures/Array.h"

#include <cstdint>
#include <string>

struct Mesh;
class Model;
class EnvModelPart;
class Texture2D;

class EnvMeshDef
{
public:
    static constexpr int kGroupMax = 16;
    static constexpr int kExtraMax = 64;
    enum Group
    {
        OpaqueHigh,
        AnimatedHigh,
        AlphaHigh,
        OpaqueLow,
        AnimatedLow,
        AlphaLow,
        GroupCount
    };

    // Slots filled from the groups (slot 4 with the sway mask named after texture B); textures loaded
    // through EnvLoadTexture. The caller owns the part.
    EnvModelPart* CreatePart();
    // A part whose slot 0 holds the extra ('$') meshes, built without a mask; null without any.
    EnvModelPart* CreateExtraPart();
    // Adds a mesh to a group unless it is full; false when not added.
    bool AddToGroup(int group, Mesh* mesh);

    std::string mainTexture;
    std::string alphaHighTexture;
    std::string alphaLowTexture;
    Mesh* groups[GroupCount][kGroupMax] = {};
    int counts[GroupCount] = {};
    Mesh* extra[kExtraMax] = {};
    int extraCount = 0;
    int rotationAxis = 3; // 3: no rotation
    int slideAxis = 0;
    int slideDistance = 0;
    int lamps = -1;
    int damageKind = 0; // 0 none, 1 soft, 2 hard
    Model* ownerModel = nullptr;
    bool emissive = false;
    bool metal = false;
    bool randomBillboard = false;
    bool special = false;
    bool iceSheet = false;
};

// The scratch list of definitions of one assembly.
class EnvMeshDefList : public Array<EnvMeshDef*>
{
public:
    ~EnvMeshDefList() override { DeleteAll(); }
    // Files the mesh into the definition its name and texture select; null when the mesh is not filed.
    EnvMeshDef* AddMesh(Mesh* mesh);
    EnvMeshDef* FindForTextures(const char* texture, const char* meshName);
    EnvMeshDef* FindDamageDef(const char* texture, int damageKind);
    void DeleteAll();
};

// The process's scratch list (one assembly at a time, on the main thread).
EnvMeshDefList& GetEnvMeshDefs();

// The texture name and the material name a mesh is filed by (its material's name; empty without one).
const char* EnvMeshTextureName(const Mesh* mesh);

// The graphics detail level the environment last set its caps from (0 until then).
int GetEnvDetailLevel();
void EnvRememberDetailLevel(int level);

// True only when the detail level is below -1, the second setting is not 1 and one of the three feature
// switches is on.
bool IsEnvTopDetail(int detailLevel, int secondSetting, bool featureA, bool featureB, bool featureC);

struct IntRect
{
    int x = 0, y = 0, width = 0, height = 0;
    void Set(int x_, int y_, int w, int h)
    {
        x = x_;
        y = y_;
        width = w;
        height = h;
    }
    static IntRect Union(const IntRect& a, const IntRect& b);
    // Wholly inside (edges may touch).
    bool Contains(const IntRect& other) const;
};

// An animation mask: side x side bytes. A file that is not a whole square of at least 2 x 2 bytes stays
// unloaded (no data, weight 0 everywhere).
struct AnimMaskTex
{
    std::string name;
    uint8_t* data = nullptr;
    int side = 0;
    bool loaded = false;
    ~AnimMaskTex() { delete[] data; }

    static Array<AnimMaskTex*>& GetCache();
    // The cached mask of that name, loaded on first request.
    static AnimMaskTex* Get(const char* name);
    // Deletes every cached mask.
    static void Clear();
};

// The sway-mask name of an alpha texture: cut at its last '.', one more character off, then "n.raw"
// ("leaf_d.png" -> "leaf_n.raw"). Empty when fewer than two characters stand before the '.'.
std::string EnvMaskNameFor(const char* texture);

// Textures the environment loaded itself (not found already loaded): released with EnvReleaseTextures when
// the map's environment goes, so a match leaves the texture table as it found it.
Texture2D* EnvLoadTexture(const char* name, bool anisotropic);
// Without a graphics device EnvLoadTexture loads nothing. A tool that assembles models offline (the
// environment database build) still needs to know which texture each part takes: while a maker is set, a
// load without a device asks it for a stand-in (the name as the material gives it), which the tool owns.
using EnvOfflineTextureMaker = Texture2D* (*)(const char* name);
void SetEnvOfflineTextureMaker(EnvOfflineTextureMaker maker);
// Hands the textures loaded since the last call to their new owner (the map's environment), which deletes
// them when it goes.
void EnvTakeLoadedTextures(Array<Texture2D*>& owner);
void EnvReleaseTextures();
int EnvLoadedTextureCount();
