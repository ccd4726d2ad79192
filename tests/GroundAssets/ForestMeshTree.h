#pragma once
// Tree kinds with real meshes for the forest's GPU tests: a box trunk and a box crown in solid-colour textures
// (needs a started device for the textures).
#include "tests/GroundAssets/ForestFixture.h"

#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/Texture2DOGL.h"
#include "SDK/GroundAssets/EnvObjects/EnvVertex.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace forest_fixture
{
struct Rgb
{
    uint8_t r, g, b;
};
inline constexpr Rgb kTrunk{140, 70, 20}, kLeaves{30, 210, 40}, kAtlas{40, 60, 230};

inline Texture2D* SolidTexture(Rgb c)
{
    Texture2D* t = CreateTexture(TextureFormat::RGBA8, 4, 4, FilterState::Nearest);
    if (!t)
        return nullptr;
    std::vector<uint8_t> px(4 * 4 * 4);
    for (size_t i = 0; i < px.size(); i += 4)
        px[i] = c.r, px[i + 1] = c.g, px[i + 2] = c.b, px[i + 3] = 255;
    t->UploadLevel(0, 0, 4, 4, uint32_t(px.size()), px.data());
    return t;
}

// A vertical box from y0 to y1, half width w, as 12 triangles in the environment vertex.
inline void AddBox(std::vector<VertexPosNormalTexPacked>& v, std::vector<uint16_t>& idx, float w, float y0, float y1)
{
    const uint16_t base = uint16_t(v.size());
    for (int i = 0; i < 8; ++i)
    {
        VertexPosNormalTexPacked p;
        p.x = i & 1 ? w : -w;
        p.y = i & 2 ? y1 : y0;
        p.z = i & 4 ? w : -w;
        p.nx = int8_t(i & 1 ? 90 : -90), p.ny = int8_t(i & 2 ? 90 : -90), p.nz = int8_t(i & 4 ? 90 : -90);
        p.u = 0.5f, p.v = 0.5f;
        v.push_back(p);
    }
    const uint16_t faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& f : faces)
        for (int k : {0, 1, 2, 0, 2, 3})
            idx.push_back(uint16_t(base + f[k]));
}

inline void SetSlot(EnvPackedSubMesh& mesh, const std::vector<VertexPosNormalTexPacked>& v, const std::vector<uint16_t>& idx)
{
    auto* vertices = new VertexPosNormalTexPacked[v.size()];
    std::copy(v.begin(), v.end(), vertices);
    auto* indices = static_cast<uint16_t*>(std::malloc(idx.size() * 2));
    std::copy(idx.begin(), idx.end(), indices);
    mesh.Adopt(vertices, int(v.size()), indices, int(idx.size()));
}

// A tree: a trunk 0.5 wide to 4 high, a crown 3 wide from 3 to 10.
inline EnvModelGeneric* MakeMeshTree(Texture2D* trunk, Texture2D* leaves)
{
    auto* model = forest_fixture::MakeTreeModel(10.0f);
    model->boundsHalf = Vector3(1.5f, 5.0f, 1.5f);
    auto* part = new EnvModelPart();
    std::vector<VertexPosNormalTexPacked> v;
    std::vector<uint16_t> idx;
    AddBox(v, idx, 0.5f, 0.0f, 4.0f);
    SetSlot(part->subMeshes.packed[0], v, idx);
    v.clear(), idx.clear();
    AddBox(v, idx, 1.5f, 3.0f, 10.0f);
    SetSlot(part->subMeshes.packed[4], v, idx);
    part->textureA = trunk;
    part->textureB = leaves;
    model->AddPart(part);
    return model;
}

// A 5 x 5 block of mesh trees in the cells about the world origin (cells 62 to 66 of the flat terrain, 8 units
// each), eight kinds alike: the terrain, the two solid textures and the built forest (null when anything
// failed); the forest goes before the textures it draws with.
struct MeshTreeBlock
{
    std::unique_ptr<GeoTerrain> terrain = MakeTerrain();
    Texture2D* trunk = SolidTexture(kTrunk);
    Texture2D* leaves = SolidTexture(kLeaves);
    std::unique_ptr<ProceduralForest> forest;

    explicit MeshTreeBlock(int tier)
    {
        if (!trunk || !leaves)
            return;
        forest = std::make_unique<ProceduralForest>(1.0f / 8.0f, terrain.get(), 3, 5, tier);
        for (int r = 62; r <= 66; ++r)
            for (int c = 62; c <= 66; ++c)
                forest->SetCellGroup(r, c, 1 + (r + c) % 3);
        for (int i = 0; i < 8; ++i)
            forest->AddTreeKind(MakeMeshTree(trunk, leaves), 1, true, true, true, 0.1f);
        if (!forest->Build())
            forest.reset();
    }
    ~MeshTreeBlock()
    {
        forest.reset();
        delete trunk;
        delete leaves;
    }
    MeshTreeBlock(const MeshTreeBlock&) = delete;
    MeshTreeBlock& operator=(const MeshTreeBlock&) = delete;
};

} // namespace forest_fixture
