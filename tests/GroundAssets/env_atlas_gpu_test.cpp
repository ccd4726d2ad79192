// The run-time atlas on the device: a database built from hand-made models, its TGA pages turned into DXT5
// pages as the content pipeline does, then loaded, marked and built into fresh pages. The texels a remapped
// coordinate points at in the new page are the texels the original coordinate pointed at in the source
// texture; the stand-alone texture comes from the texture cache; the geometry lands in the "EnvAtlas"
// buffers; release gives everything back.
#include "EnvAtlasTestKit.h"
#include "Texture/TextureTestKit.h"

#include "SDK/GroundAssets/EnvAtlas/EnvAtlas.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObjects/EnvModelPart.h"
#include "SDK/utils/FileBuffer.h"

#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <type_traits>

using namespace envatlas_test;
using namespace textest;

namespace
{

const Rgba kPalette[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};

// The colour of a source texel: one palette entry per 4 x 4 block, so block copies keep it exact.
Rgba SourceColour(int x, int y, int tag) { return kPalette[(x / 4 + 3 * (y / 4) + tag) % 4]; }

void WriteSourceTga(const std::string& path, int side, int tag)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = char(side & 0xFF);
    bytes[13] = char(side >> 8);
    bytes[14] = char(side & 0xFF);
    bytes[15] = char(side >> 8);
    bytes[16] = 32;
    bytes[17] = 8;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const Rgba c = SourceColour(x, y, tag);
            bytes += std::string{char(c.b), char(c.g), char(c.r), char(255)};
        }
    std::ofstream(path, std::ios::binary) << bytes;
}

uint16_t To565(uint8_t r, uint8_t g, uint8_t b) { return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)); }

// A TGA page as a full-chain DXT5 DDS of solid blocks (each block the colour of its first texel).
std::string PageAsDds(const std::vector<uint8_t>& tga)
{
    const uint32_t side = uint32_t(tga[12] | tga[13] << 8);
    uint32_t levels = 1;
    while ((side >> levels) > 0)
        ++levels;
    return MakeDds(side, side, levels, true, [&](uint32_t l, uint32_t bx, uint32_t by) {
        const uint32_t x = std::min(side - 1, (bx * 4) << l), y = std::min(side - 1, (by * 4) << l);
        const uint8_t* p = &tga[18 + 4 * (size_t(x) + size_t(y) * side)];
        return SolidBlock(To565(p[2], p[1], p[0]), true);
    });
}

class EnvAtlasGpu : public GLTextureTest
{
protected:
    struct Source
    {
        const char* name;
        int side;
        int tag;
    };
    // Builds the database (house: two parts over one atlased texture plus leaves; fence: wrapping, so
    // stand-alone) and makes the run-time files: DDS pages and the fence's texture.
    void MakeDatabase()
    {
        const Source sources[] = {{"props/house_d", 256, 0}, {"props/leaf_ah", 128, 1}, {"props/leaf_al", 64, 2},
                                  {"props/fence_d", 128, 3}};
        std::vector<std::unique_ptr<Texture2D>> textures;
        for (const Source& s : sources)
        {
            WriteSourceTga(data->Folder() + "src/" + s.name + ".tga", s.side, s.tag);
            textures.push_back(std::make_unique<Texture2D>());
            textures.back()->SetFileName(s.name);
            textures.back()->width = textures.back()->height = s.side;
        }
        EnvModelGeneric house, fence;
        house.name = "props/house";
        fence.name = "props/fence";
        auto* p0 = new EnvModelPart();
        p0->textureA = textures[0].get();
        p0->textureB = textures[1].get();
        p0->textureC = textures[2].get();
        FillQuad(p0->subMeshes.packed[0], {0.25f, 0.75f, 0.0f, 0.5f});
        FillQuad(p0->subMeshes.packed[1], {0.5f, 1.0f, 0.5f, 1.0f});
        FillQuad(p0->subMeshes.packed[4], {0.0f, 1.0f, 0.0f, 1.0f});
        FillQuad(p0->subMeshes.slot5, {0.0f, 0.5f, 0.5f, 1.0f});
        house.AddPart(p0);
        auto* p1 = new EnvModelPart();
        p1->textureA = textures[0].get();
        FillQuad(p1->subMeshes.packed[2], {0.0f, 0.25f, 0.75f, 1.0f});
        house.AddPart(p1);
        auto* f0 = new EnvModelPart();
        f0->textureA = textures[3].get();
        FillQuad(f0->subMeshes.packed[0], {1.2f, 2.6f, 0.0f, 1.0f});
        fence.AddPart(f0);
        EnvAtlas builder;
        builder.AddModel(&house);
        builder.AddModel(&fence);
        ASSERT_TRUE(builder.Build(kFolder, nullptr, (data->Folder() + "src/").c_str()));
        textures.clear();

        const std::filesystem::path out = std::filesystem::path(data->Folder()) / "user" / kFolder;
        for (int n = 0; n < 10; ++n)
        {
            const std::filesystem::path tga = out / (std::to_string(n) + ".tga");
            if (!std::filesystem::exists(tga))
                continue;
            std::ifstream in(tga, std::ios::binary);
            const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            std::ofstream(out / (std::to_string(n) + ".dds"), std::ios::binary) << PageAsDds(bytes);
        }
        WriteData("props/fence_d.dds", MakeDds(128, 128, 8, true, [](uint32_t, uint32_t, uint32_t) {
                      return SolidBlock(0xFFFF, true);
                  }));
    }

    // Slots 0 to 3 of the house: the page texels at points of each quad (away from its edges) are the
    // source texels at the same points as authored. With q top levels skipped, a page texel stands for a
    // (4 << q) block of source texels.
    void ExpectHouseTexels(EnvModelGeneric* house, int q)
    {
        struct Slot
        {
            int part, slot;
            float u0, u1, v0, v1; // as authored, on the 256-texel house texture
        };
        const Slot slots[] = {{0, 0, 0.25f, 0.75f, 0.0f, 0.5f}, {0, 1, 0.5f, 1.0f, 0.5f, 1.0f}, {1, 2, 0.0f, 0.25f, 0.75f, 1.0f}};
        const int block = 4 << q;
        for (const Slot& s : slots)
        {
            SCOPED_TRACE(s.slot);
            EnvModelPart& part = *house->allParts[s.part];
            ASSERT_NE(part.textureA, nullptr);
            const EnvPackedSubMesh& sub = part.subMeshes.packed[s.slot];
            ASSERT_NE(sub.vertices, nullptr);
            const int side = part.textureA->width;
            const std::vector<Rgba> level0 = ReadLevel(part.textureA, 0);
            ASSERT_EQ(level0.size(), size_t(side) * side);
            // Points along the quad's diagonal, corner 0 to corner 2.
            for (float t : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f})
            {
                const float u = sub.vertices[0].u + (sub.vertices[2].u - sub.vertices[0].u) * t;
                const float v = sub.vertices[0].v + (sub.vertices[2].v - sub.vertices[0].v) * t;
                const int x = int((s.u0 + (s.u1 - s.u0) * t) * 256), y = int((s.v0 + (s.v1 - s.v0) * t) * 256);
                EXPECT_EQ(PageColour(level0, side, u, v), SourceColour(x / block * block, y / block * block, 0)) << t;
            }
        }
        EXPECT_EQ(house->allParts[1]->textureA, house->allParts[0]->textureA) << "one page for the house's texture";
        // Slots 4 and 5 keep a border of 4 texels inside their rectangles (full-size texels).
        const EnvPackedSubMesh& leaves = house->allParts[0]->subMeshes.packed[4];
        ASSERT_NE(house->allParts[0]->textureB, nullptr);
        const float pageSide = float(house->allParts[0]->textureB->width << q);
        EXPECT_NEAR((leaves.vertices[1].u - leaves.vertices[0].u) * pageSide, 128.0f - 8.0f, 1e-3f);
    }

    // The colour of the page texel that a coordinate names.
    static Rgba PageColour(const std::vector<Rgba>& level0, int side, float u, float v)
    {
        const int x = std::clamp(int(u * float(side)), 0, side - 1), y = std::clamp(int(v * float(side)), 0, side - 1);
        return level0[size_t(y) * size_t(side) + size_t(x)];
    }
};
} // namespace

TEST_F(EnvAtlasGpu, RemappedCoordinatesNameTheSameTexelsInTheNewPages)
{
    MakeDatabase();
    std::unique_ptr<EnvAtlas> atlas(EnvAtlas::Load(kFolder));
    ASSERT_TRUE(atlas != nullptr);
    ASSERT_TRUE(atlas->MarkModel("props/house"));
    ASSERT_TRUE(atlas->MarkModel("props/fence"));
    ASSERT_TRUE(atlas->BuildAtlas());
    EXPECT_FALSE(atlas->BuildAtlas()) << "a second build waits for the release";
    ASSERT_GE(atlas->pageCount, 1);
    ASSERT_EQ(atlas->texturesInUse.size(), size_t(1 + atlas->pageCount)) << "the fence's texture, then the pages";
    Texture2D* fenceTexture = atlas->GetTexture("props/fence_d");
    ASSERT_NE(fenceTexture, nullptr);
    EXPECT_EQ(fenceTexture, atlas->texturesInUse[0]);
    EXPECT_EQ(atlas->GetTexture("props/none"), nullptr);
    ASSERT_NE(atlas->vertexBuffer, nullptr);
    ASSERT_NE(atlas->indexBuffer, nullptr);

    EnvModelGeneric* house = atlas->GetModel("props/house");
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(house->vertexBuffer, atlas->vertexBuffer);
    ASSERT_EQ(house->allParts.count, 2);
    ExpectHouseTexels(house, 0);

    EnvModelGeneric* fence = atlas->GetModel("props/fence");
    ASSERT_NE(fence, nullptr);
    EXPECT_EQ(fence->allParts[0]->textureA, fenceTexture);
    EXPECT_NEAR(fence->allParts[0]->subMeshes.packed[0].vertices[0].u, -0.8f, 1e-5f) << "wrapping coordinates stay";

    atlas->Release();
    EXPECT_TRUE(atlas->texturesInUse.empty());
    EXPECT_EQ(atlas->vertexBuffer, nullptr);
    for (const auto& m : atlas->models)
        EXPECT_FALSE(m->used || m->built);
    for (const auto& t : atlas->textures)
        EXPECT_FALSE(t->used || t->whole || !t->usedRects.empty());
    // Marked and built again after the release.
    ASSERT_TRUE(atlas->MarkModel("props/house"));
    ASSERT_TRUE(atlas->BuildAtlas());
    EXPECT_NE(atlas->GetModel("props/house"), nullptr);
    ReportCounter quiet;
    EXPECT_EQ(atlas->GetModel("props/fence"), nullptr) << "not marked this time";
}

TEST_F(EnvAtlasGpu, WithTopLevelsSkippedPagesStartSmallerAndCoordinatesStillMatch)
{
    MakeDatabase();
    std::unique_ptr<EnvAtlas> atlas(EnvAtlas::Load(kFolder));
    ASSERT_TRUE(atlas != nullptr);
    ASSERT_TRUE(atlas->MarkModel("props/house"));
    TextureSkipLevels = 1;
    const bool built = atlas->BuildAtlas();
    EnvModelGeneric* house = built ? atlas->GetModel("props/house") : nullptr;
    if (house)
        ExpectHouseTexels(house, 1);
    atlas.reset();
    TextureSkipLevels = 0;
    ASSERT_TRUE(built);
    ASSERT_NE(house, nullptr);
}

TEST_F(EnvAtlasGpu, EmptyDatabaseBuildsNothing)
{
    std::filesystem::create_directories(std::filesystem::path(data->Folder()) / "user" / kFolder);
    std::ofstream(std::filesystem::path(data->Folder()) / "user" / kFolder / "envdb.edb", std::ios::binary)
        << std::string(8, '\0');
    std::unique_ptr<EnvAtlas> atlas(EnvAtlas::Load(kFolder));
    ASSERT_TRUE(atlas != nullptr);
    EXPECT_TRUE(atlas->textures.empty());
    EXPECT_TRUE(atlas->models.empty());
    EXPECT_TRUE(atlas->BuildAtlas());
    EXPECT_EQ(atlas->pageCount, 0);
    EXPECT_TRUE(atlas->texturesInUse.empty());
}
