// The terrain effect map: its grid from a real file (or the PATH default for a missing or bad one), the
// patches over it, painting, the kinds a contact reports and the flipped preview image.
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/FxMap.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The packed file: cell count, word count, words.
std::string PackedFile(uint32_t cells, uint32_t words, const std::vector<uint32_t>& data)
{
    std::string bytes;
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(char((v >> (8 * i)) & 0xFF));
    };
    put(cells);
    put(words);
    for (uint32_t w : data)
        put(w);
    return bytes;
}

// A 16 x 16 grid whose cell i holds kind (i mod 12) is a file of 32 words.
std::vector<uint32_t> CountingWords()
{
    std::vector<uint32_t> words(32, 0);
    for (uint32_t i = 0; i < 256; ++i)
        words[i / 8] |= (i % 12) << (4 * (i % 8));
    return words;
}
}

TEST(FxMap, FilesThatCannotBeReadGiveTheDefaultPathGrid)
{
    struct Case
    {
        const char* what;
        std::string bytes; // empty: no file at all
    };
    const Case cases[] = {
        {"no file", ""},
        {"three bytes", std::string("\x10\x00\x00", 3)},
        {"header only", PackedFile(256, 32, {})},
        {"too few words for the cells", PackedFile(256, 31, std::vector<uint32_t>(31, 0x22222222u))},
        {"words past the file", PackedFile(256, 32, std::vector<uint32_t>(20, 0x22222222u))},
        {"no cells", PackedFile(0, 0, {})},
        {"huge count", PackedFile(0xFFFFFFFFu, 2, {0, 0})},
    };
    for (const Case& c : cases)
    {
        ScopedDataFolders folders;
        if (!c.bytes.empty())
            folders.root.Write("data/terrain/t/fx_map.bit", c.bytes);
        std::unique_ptr<FxMap> map(FxMap::Load("terrain/t/fx_map.bit", 2048.0f));
        ASSERT_NE(map, nullptr) << c.what;
        EXPECT_EQ(map->GetSide(), 1024) << c.what;
        EXPECT_EQ(map->GetScale(), 0.5f) << c.what;
        for (Vector3 p : {Vector3(0, 0, 0), Vector3(-1023, 5, 1023), Vector3(1023, 0, -1023), Vector3(300, 0, 77)})
            EXPECT_EQ(map->GetSurfaceAtPoint(p), FX_SURFACE_PATH) << c.what;
    }
}

TEST(FxMap, GridFromAFileAndItsBorders)
{
    ScopedDataFolders folders;
    folders.root.Write("data/fx.bit", PackedFile(256, 32, CountingWords()));
    std::unique_ptr<FxMap> map(FxMap::Load("fx.bit", 16.0f));
    ASSERT_EQ(map->GetSide(), 16);
    EXPECT_EQ(map->GetScale(), 1.0f);
    EXPECT_EQ(map->GetCell(3, 2), (2 * 16 + 3) % 12);
    // The grid is centred: the point (0, 0) is cell (8, 8).
    EXPECT_EQ(map->GetSurfaceAtPoint(Vector3(0.5f, 0.0f, 0.5f)), (8 * 16 + 8) % 12);
    // A point exactly on the upper border converts to cell 16, outside the grid.
    EXPECT_EQ(map->GetSurfaceAtPoint(Vector3(8.0f, 0.0f, 0.0f)), -1);
    EXPECT_EQ(map->GetSurfaceAtPoint(Vector3(0.0f, 0.0f, 8.0f)), -1);
    EXPECT_EQ(map->GetSurfaceAtPoint(Vector3(7.9f, 0.0f, 0.0f)), (8 * 16 + 15) % 12);
    EXPECT_EQ(map->GetCell(-1, 0), -1);

    // A world without a size takes one cell per unit instead of dividing by zero.
    std::unique_ptr<FxMap> flat(FxMap::Load("fx.bit", 0.0f));
    EXPECT_EQ(flat->GetScale(), 1.0f);
    std::unique_ptr<FxMap> negative(FxMap::Load("fx.bit", -5.0f));
    EXPECT_EQ(negative->GetScale(), 1.0f);
}

TEST(FxMap, PatchesCoverTheirCircleAndExpire)
{
    ScopedDataFolders folders;
    std::unique_ptr<FxMap> map(FxMap::Load("none.bit", 2048.0f));
    const int flat = map->AddPatch(Vector3(10.0f, 100.0f, 10.0f), 5.0f, 8, true, 0.0f);
    EXPECT_EQ(map->GetPatch(0).centre.y, 0.0f);
    EXPECT_EQ(map->GetSurfaceAtPoint(Vector3(12.0f, 0.0f, 12.0f)), 8);
    EXPECT_EQ(map->GetSurfaceAtPoint(Vector3(12.0f, 500.0f, 12.0f)), 8);
    map->RemovePatch(flat);
    const int raised = map->AddPatch(Vector3(10.0f, 100.0f, 10.0f), 5.0f, 8, false, 0.0f);
    EXPECT_GT(raised, flat);
    EXPECT_EQ(map->GetSurfaceAtPoint(Vector3(12.0f, 0.0f, 12.0f)), FX_SURFACE_PATH);
    EXPECT_EQ(map->GetSurfaceAtPoint(Vector3(12.0f, 99.0f, 12.0f)), 8);
    map->RemovePatch(raised);
    EXPECT_EQ(map->GetPatchCount(), 0);

    // Timed and lasting patches; the first patch in list order wins where they overlap.
    map->AddPatch(Vector3(0, 0, 0), 3.0f, 5, true, 2.0f);
    map->AddPatch(Vector3(0, 0, 0), 6.0f, 9, true, 0.0f);
    EXPECT_EQ(map->GetSurfaceAtPoint(Vector3(1, 0, 1)), 5);
    for (int step = 0; step < 3; ++step)
        map->Update(0.5f);
    EXPECT_EQ(map->GetPatchCount(), 2);
    map->Update(0.5f);
    ASSERT_EQ(map->GetPatchCount(), 1);
    EXPECT_EQ(map->GetSurfaceAtPoint(Vector3(1, 0, 1)), 9);
    for (int step = 0; step < 100; ++step)
        map->Update(1.0f);
    EXPECT_EQ(map->GetPatchCount(), 1);
}

TEST(FxMap, KindNamesAndColoursOutsideTheTable)
{
    FxMap map;
    struct Case
    {
        int index;
        const char* name;
        uint8_t r, g, b;
    };
    const Case cases[] = {{0, "TAR", 0, 0, 0},       {5, "MUD", 102, 51, 0},  {9, "ICE", 102, 255, 255},
                          {11, "UWATER", 0, 0, 153}, {12, "<NONE>", 0, 0, 0}, {-1, "<NONE>", 0, 0, 0}};
    for (const Case& c : cases)
    {
        EXPECT_STREQ(map.GetKindName(c.index), c.name);
        uint8_t colour[4];
        map.GetKindColour(c.index, colour);
        EXPECT_EQ(colour[0], c.r) << c.index;
        EXPECT_EQ(colour[1], c.g) << c.index;
        EXPECT_EQ(colour[2], c.b) << c.index;
        EXPECT_EQ(colour[3], 255) << c.index;
    }
    EXPECT_EQ(map.GetKind(12), nullptr);
    EXPECT_EQ(map.GetKind(5)->grip, 0.7f);
}

TEST(FxMap, PaintingStaysOnTheGridAndKeepsThePreviewFlipped)
{
    ScopedDataFolders folders;
    folders.root.Write("data/fx.bit", PackedFile(256, 32, std::vector<uint32_t>(32, 0x11111111u)));
    std::unique_ptr<FxMap> map(FxMap::Load("fx.bit", 16.0f));
    const uint8_t* preview = nullptr;
    map->GetPreviewTexture(); // without a device only the image is made
    preview = map->GetPreviewImage();
    ASSERT_NE(preview, nullptr);
    // Row 0 of the image is grid row 15.
    map->SetCell(2, 15, 5);
    EXPECT_EQ(preview[(0 * 16 + 2) * 3 + 0], 102);
    EXPECT_EQ(preview[(0 * 16 + 2) * 3 + 1], 51);
    EXPECT_EQ(preview[(15 * 16 + 2) * 3 + 0], 153); // row 0 of the grid is still PATH

    // A circle of radius 2 around cell (8, 8).
    map->PaintCircle(Vector3(0.2f, 0.0f, 0.2f), 8, 2.0f);
    int painted = 0;
    for (int z = 0; z < 16; ++z)
        for (int x = 0; x < 16; ++x)
            painted += map->GetCell(x, z) == 8;
    EXPECT_EQ(painted, 13);
    EXPECT_EQ(map->GetCell(10, 8), 8);
    EXPECT_EQ(map->GetCell(10, 9), FX_SURFACE_PATH);

    // A radius far beyond the world paints the grid and nothing past it; kinds outside 0..11 paint nothing.
    map->PaintCircle(Vector3(0, 0, 0), 12, 1.0e6f);
    EXPECT_EQ(map->GetCell(0, 0), FX_SURFACE_PATH);
    map->PaintCircle(Vector3(0, 0, 0), 3, 1.0e30f);
    for (int z = 0; z < 16; ++z)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(map->GetCell(x, z), 3);
    map->SetCellAtPoint(Vector3(-8.0f, 0.0f, -8.0f), 10);
    EXPECT_EQ(map->GetCell(0, 0), 10);
    map->SetCellAtPoint(Vector3(-8.0f, 0.0f, -8.0f), 14);
    EXPECT_EQ(map->GetCell(0, 0), 10);

    float cx, cz;
    map->CellOfPoint(Vector3(-3.5f, 0.0f, 4.5f), cx, cz);
    EXPECT_EQ(cx, 5.0f);
    EXPECT_EQ(cz, 12.0f);
    const Vector3 corner = map->PointOfCell(12.0f, 3.0f);
    EXPECT_EQ(corner.x, 4.0f);
    EXPECT_EQ(corner.y, 0.0f);
    EXPECT_EQ(corner.z, -5.0f);
}

namespace
{
// A body whose owner is the given collision object (or none).
struct OwnedBody : CollisionBody
{
    explicit OwnedBody(CollisionObject* owner) { SetCollisionObject(owner); }
};
}

TEST(FxMap, ContactsReportThePropsKindOrTheGround)
{
    ScopedDataFolders folders;
    folders.root.Write("data/fx.bit", PackedFile(256, 32, CountingWords()));
    std::unique_ptr<FxMap> map(FxMap::Load("fx.bit", 16.0f));

    EnvModelGeneric iceModel, crateModel;
    iceModel.material = ENVTYPE_ICE;
    crateModel.material = ENVTYPE_WOOD;
    EnvObject ice, crate;
    ice.SetModel(&iceModel);
    crate.SetModel(&crateModel);
    GeoTerrain terrain(4, 1.0f, 1.0f, Vector3(), nullptr, 0);
    OwnedBody iceBody(&ice), crateBody(&crate), terrainBody(&terrain), ownerless(nullptr);

    const Vector3 point(-8.0f, 0.0f, -8.0f); // cell (0, 0): kind 0 (cells are found by truncation)
    const Vector3 other(0.5f, 0.0f, 0.5f);   // cell (8, 8)
    struct Case
    {
        const char* what;
        CollisionBody* body;
        Vector3 at;
        int expected;
    };
    const Case cases[] = {
        {"ice prop", &iceBody, other, 9},
        {"other prop", &crateBody, other, 2},
        {"terrain", &terrainBody, other, (8 * 16 + 8) % 12},
        {"terrain corner", &terrainBody, point, 0},
        {"body without owner", &ownerless, other, (8 * 16 + 8) % 12},
        {"no body", nullptr, other, (8 * 16 + 8) % 12},
    };
    for (const Case& c : cases)
    {
        PhysicsCollisionInfo contact;
        contact.bodyB = c.body;
        contact.pointB = c.at;
        EXPECT_EQ(map->GetSurfaceType(contact), c.expected) << c.what;
        EXPECT_EQ(map->GetSurfaceTypeAt(contact, 1), c.expected) << c.what;
        PhysicsCollisionInfo mirrored;
        mirrored.bodyA = c.body;
        mirrored.pointA = c.at;
        EXPECT_EQ(map->GetSurfaceTypeAt(mirrored, 0), c.expected) << c.what;
        // Only bodies 0 and 1 exist.
        EXPECT_EQ(map->GetSurfaceTypeAt(contact, 2), -1) << c.what;
        EXPECT_EQ(map->GetSurfaceTypeAt(contact, -1), -1) << c.what;
    }
    ice.SetModel(nullptr);
    crate.SetModel(nullptr);
}
