#pragma once
// AsmTexBuilder: the textures of an assembled tank's parts and its paint. The mesh nodes register their
// diffuse texture name with it while CreateTankAsmPart builds them (AddMesh). Then either BuildAtlas packs
// every registered texture into one diffuse and one normal atlas of the tank's mesh indexer (the batched
// in-match draw), or Build loads each texture pair and hands it to its nodes (previews). It also owns the
// camouflage texture drawn from the paint (GenerateCamouflage).
//
// The texture-filter switch: while a shown tank's model is built, the part-texture loading reads it to
// choose between its two texture-filter presets. Outside a model build it is false.
#include "Game/Configs/PaintScheme.h"

#include "SDK/DataStructures/Array.h"

class AsmMesh;
class MeshIndexer;
class Random;
class Texture2D;

class AsmTexBuilder
{
public:
    // The longest texture file name the builder forms or keeps (longer names are refused, not cut).
    static constexpr int kMaxTextureName = 511;
    static constexpr int kMaxTextureNameBuffer = kMaxTextureName + 1;

    struct TTexData
    {
        char name[kMaxTextureNameBuffer] = {};
        Texture2D* texD = nullptr;
        Texture2D* texN = nullptr;
    };
    struct TMeshData
    {
        AsmMesh* mesh = nullptr;
        int texture = -1; // index into the texture list
        int blob = 0;     // its block in the atlas
    };

    // indexer: the tank model's batching indexer (BuildAtlas fills it), or null for previews.
    explicit AsmTexBuilder(MeshIndexer* indexer = nullptr) : m_indexer(indexer) {}
    ~AsmTexBuilder();
    AsmTexBuilder(const AsmTexBuilder&) = delete;
    AsmTexBuilder& operator=(const AsmTexBuilder&) = delete;

    // A mesh node and its diffuse texture's file name; nodes naming the same file share one texture entry.
    // Null arguments, or a name too long to keep, are refused.
    void AddMesh(AsmMesh* mesh, const char* texName);
    int FindTexture(const char* name) const;
    int FindOrAddTexture(const char* name);
    // Forgets the nodes and textures and drops the camouflage; the paint stays.
    void Clear();
    // The preview path: each texture pair loaded ("_D.tga", "_N.tga" beside the registered name, falling back
    // to the grey diffuse and the flat normal map) and handed to its nodes. With discardCamouflage the
    // camouflage is dropped, else made when missing.
    void Build(bool discardCamouflage);
    // The in-match path: every node joins the indexer, the "_N" and "_D" textures are packed into the
    // normal and diffuse atlases, each node's entry gets its place in them, and the indexer gets both. False
    // without an indexer or nodes, or when an atlas cannot be made (the nodes are still registered).
    bool BuildAtlas();
    // (Re)draws the camouflage from the paint on the device; nothing without a device or its program. It may
    // run in the middle of a frame's pass: the caller's render buffer is bound again with all it held.
    void GenerateCamouflage();
    // Leaves the camouflage to be drawn when it is first needed (MakePendingCamouflage) instead of now. The
    // texture is the same either way: it depends on the paint alone. Generate and Clear settle it.
    void DeferCamouflage() { m_camouflagePending = true; }
    bool IsCamouflagePending() const { return m_camouflagePending; }
    void MakePendingCamouflage()
    {
        if (m_camouflagePending)
            GenerateCamouflage();
    }

    PaintScheme& GetPaint() { return m_paint; }
    const PaintScheme& GetPaint() const { return m_paint; }
    MeshIndexer* GetIndexer() const { return m_indexer; }
    Texture2D* GetCamouflage() const { return m_camouflage; }
    bool IsBuilt() const { return m_built; }
    int GetPartTextureCount() const { return m_meshes.Length(); }
    const Array<TTexData>& GetTextures() const { return m_textures; }
    const Array<TMeshData>& GetMeshes() const { return m_meshes; }
    // The texture-size reduction the camouflage follows: 1024 halved per step (0 full size).
    static int& TextureReduction();

    static constexpr const char* kFallbackDiffuse = "data/models/textures/gray_large.tga";
    static constexpr const char* kFallbackNormal = "data/nmap.tga";

    // A node's texture name cut at its last '_' (whole when it has none) followed by suffix ("_D.tga",
    // "_N.tga"), into out. False, with out empty, when either is missing or the result would not fit.
    static bool MakeTextureFileName(const char* name, const char* suffix, char* out, int outSize);
    // The camouflage's edge: the current one's width when there is one, else 1024 halved per texture-size
    // reduction step; never below 1 (a large reduction would otherwise ask for an empty texture).
    static int CamouflageSize(int currentWidth, int reduction);
    // The camouflage program's eleven four-float constants (out[44]) from the five colours (rgb each) and the
    // paint's own generator: the colours, then the band thresholds, their soft edges and the noise scales.
    static void MakeCamouflageConstants(Random& random, const float colours[15], float out[44]);

private:
    PaintScheme m_paint;
    MeshIndexer* m_indexer = nullptr;
    Array<TTexData> m_textures;
    Array<TMeshData> m_meshes;
    Texture2D* m_camouflage = nullptr; // owned
    bool m_camouflagePending = false;
    bool m_built = false;
};

// The tank-assembly texture-filter switch (see above).
bool GetTankAsmTextureFilter();
void SetTankAsmTextureFilter(bool on);
