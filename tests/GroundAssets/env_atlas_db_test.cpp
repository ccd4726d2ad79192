// The environment database: adding built models (coordinates relative to their used rectangles, wrapping
// ones shifted), compacting rectangles, the white list, the build's files in a temp user folder read back
// by the loader (tables, rectangles that hold the source texels in the pages, the lists), and the loader's
// refusal of malformed files.
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/GroundAssets/EnvAtlas/EnvAtlas.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileBuffer.h"
#include "EnvAtlasTestKit.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <type_traits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace envatlas_test;

namespace
{
// Textures and models built by hand, deleted with the fixture.
struct HandMadeAssets
{
    // The parts keep raw pointers to these textures, so each is held through its own allocation:
    // growing the vector moves the owners, not the textures. Declared before the models, the
    // vector is destroyed after them, so a part's texture pointers stay valid for as long as the
    // part does.
    std::vector<std::unique_ptr<Texture2D>> textures;
    std::vector<std::unique_ptr<EnvModelGeneric>> models;

    // Sets only a name and a size, with no pixels and no device. The name matters twice: it is the
    // key in the database's texture table, and with ".tga" after the source folder it is the image
    // from which the tests let Build read the texels.
    Texture2D* Texture(const char* name, int w, int h)
    {
        textures.push_back(std::make_unique<Texture2D>());
        textures.back()->SetFileName(name);
        textures.back()->width = w;
        textures.back()->height = h;
        return textures.back().get();
    }
    EnvModelGeneric* Model(const char* name)
    {
        models.push_back(std::make_unique<EnvModelGeneric>());
        models.back()->name = name;
        return models.back().get();
    }
    // The part is handed to the model at once and returned so that the caller can fill its slots.
    // Fill them before EnvAtlas::AddModel, which takes the geometry as it stands at the call. The
    // texture pointers are borrowed from the fixture and may be null.
    static EnvModelPart* Part(EnvModelGeneric* model, Texture2D* a, Texture2D* b = nullptr, Texture2D* c = nullptr)
    {
        auto* part = new EnvModelPart();
        part->textureA = a;
        part->textureB = b;
        part->textureC = c;
        model->AddPart(part);
        return part;
    }
};

// One model "m" whose one part has a quad over the whole 64 x 64 texture "t_d", added to a database.
struct OneQuadDatabase
{
    // Declared before the atlas, so the hand-made models and textures are destroyed after the
    // database they were added to.
    HandMadeAssets scene;
    EnvAtlas atlas;
    OneQuadDatabase()
    {
        EnvModelGeneric* m = scene.Model("m");
        // UV lists u0, u1, v0, v1, not corner pairs, so {0, 1, 0, 1} spans the full texture and
        // the slot's rectangle is (0, 0, 64, 64).
        FillQuad(HandMadeAssets::Part(m, scene.Texture("t_d", 64, 64))->subMeshes.packed[0], {0, 1, 0, 1});
        atlas.AddModel(m);
    }
};

// A 32-bit TGA whose pixel (x, y) is blue x, green y, red `tag`, alpha 255 (low bytes).
void WriteSourceTga(const std::string& path, int w, int h, uint8_t tag)
{
    // Texture names such as "props/house_d" hold a folder, which opening an output stream would
    // not create.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The vector starts zeroed, so only the header fields that differ from zero are set below. A
    // 256 x 256 image takes 18 + 262,144 = 262,162 bytes.
    std::vector<uint8_t> bytes(18 + size_t(w) * h * 4);
    // Image type 2 is uncompressed true colour, so the pixels follow the 18-byte header directly;
    // there is no id text and no colour map.
    bytes[2] = 2;
    // Sizes are 16-bit with the low byte first: a width of 256 is stored as the bytes 0, 1.
    bytes[12] = uint8_t(w);
    bytes[13] = uint8_t(w >> 8);
    bytes[14] = uint8_t(h);
    bytes[15] = uint8_t(h >> 8);
    bytes[16] = 32;
    // Eight alpha bits, with the origin bits clear. The tests index the written pages by the same
    // offset formula as the loop below, so they compare stored rows with stored rows, whichever
    // way up a viewer shows them.
    bytes[17] = 8;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Pixels are stored blue, green, red, alpha. Since a texel carries its own position, a
            // copied rectangle can be checked for its place as well as its source. A byte tells
            // 256 positions apart, so sides up to 256 give each texel its own value; a larger
            // source would repeat.
            uint8_t* p = &bytes[18 + 4 * (size_t(x) + size_t(y) * w)];
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = tag;
            p[3] = 255;
        }
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete before a build opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes exact. A file that can't be opened gives an empty vector, which
    // the callers' checks of the size turn into a failure.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::filesystem::path& path)
{
    std::vector<std::string> out;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    // Splits at the line feed only: a carriage return would stay at the end of the name and show
    // in the comparisons. A line feed at the end of the file adds no empty entry, and a missing
    // file gives no lines, just as an empty one does.
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

std::unique_ptr<EnvAtlas> FromBytes(const std::vector<uint8_t>& bytes)
{
    // The caller owns the result, and null means the bytes were refused. Some tests pass a
    // temporary vector and load models from the atlas afterwards, so the atlas must not keep
    // pointers into these bytes.
    return std::unique_ptr<EnvAtlas>(EnvAtlas::LoadFromBytes(bytes.data(), bytes.size(), "db/"));
}
} // namespace

TEST(EnvAtlasAdd, CoordinatesRelativeToTheirRectangleOrShiftedWhenTheyWrap)
{
    struct Case
    {
        const char* name;
        UV uv;
        int side;
        bool wraps;
        float storedU0, storedU1;
        IntRect rect;
    };
    // First case: 0.25 x 256 = 64 and 0.75 x 256 = 192 give x 64 and width 128, and the used range
    // is stretched to 0 to 1. Second: subtracting two whole repeats gives -0.8 to 0.6, which
    // samples the same texels; -204.8 rounds down to -205 and 153.6 up to 154, so the width is
    // 359. Third: equal coordinates give width 0 and must store 0 instead of dividing by that
    // width.
    const Case cases[] = {
        {"a quarter to three quarters", {0.25f, 0.75f, 0.0f, 1.0f}, 256, false, 0.0f, 1.0f, {64, 0, 128, 256}},
        {"1.2 to 2.6 wraps", {1.2f, 2.6f, 0.0f, 0.5f}, 256, true, -0.8f, 0.6f, {-205, 0, 359, 128}},
        {"all u equal", {0.5f, 0.5f, 0.25f, 0.5f}, 64, false, 0.0f, 0.0f, {32, 16, 0, 16}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HandMadeAssets scene;
        Texture2D* t = scene.Texture("props/t_d", c.side, c.side);
        EnvModelGeneric* model = scene.Model("props/m");
        FillQuad(HandMadeAssets::Part(model, t)->subMeshes.packed[0], c.uv);
        EnvAtlas atlas;
        atlas.AddModel(model);
        ASSERT_EQ(atlas.models.size(), 1u);
        const EnvAtlasPackedSubMesh& sub = atlas.models[0]->parts[0]->packed[0];
        ASSERT_TRUE(sub.IsLoaded());
        EXPECT_EQ(sub.wraps, c.wraps);
        // FillQuad gives corner 0 the coordinate u0 and corner 1 the coordinate u1, so these two
        // vertices show both ends of the range.
        EXPECT_NEAR(sub.vertices[0].u, c.storedU0, 1e-5f);
        EXPECT_NEAR(sub.vertices[1].u, c.storedU1, 1e-5f);
        EXPECT_EQ(sub.rect.x, c.rect.x);
        EXPECT_EQ(sub.rect.y, c.rect.y);
        EXPECT_EQ(sub.rect.width, c.rect.width);
        EXPECT_EQ(sub.rect.height, c.rect.height);
        ASSERT_EQ(atlas.textures.size(), 1u);
        // A wrapping slot needs the full texture with its repeat, so the texture is flagged whole
        // and no rectangle is listed for it.
        EXPECT_EQ(atlas.textures[0]->whole, c.wraps);
        EXPECT_EQ(atlas.textures[0]->usedRects.size(), c.wraps ? 0u : 1u);
        // The quad is 1 x 1, two triangles of area 0.5 each, whatever its texture coordinates are.
        EXPECT_NEAR(atlas.models[0]->totalArea, 1.0f, 1e-4f);
        // The database's part must point into the database's own texture table, not at the
        // hand-made Texture2D.
        EXPECT_EQ(atlas.models[0]->parts[0]->textureA, atlas.textures[0].get());
    }
}

TEST(EnvAtlasAdd, SameNameKeepsTheFirstAndMissingTexturesAreReported)
{
    HandMadeAssets scene;
    Texture2D* t = scene.Texture("props/t_d", 64, 64);
    EnvModelGeneric* a = scene.Model("props/m");
    FillQuad(HandMadeAssets::Part(a, t)->subMeshes.packed[0], {0, 1, 0, 1});
    EnvModelGeneric* again = scene.Model("props/m");
    FillQuad(HandMadeAssets::Part(again, t)->subMeshes.packed[0], {0, 1, 0, 1});
    // The second part makes the duplicate distinguishable: if it replaced the first model or was
    // merged into it, the part count checked below would not be 1.
    FillQuad(HandMadeAssets::Part(again, t)->subMeshes.packed[0], {0, 1, 0, 1});
    EnvModelGeneric* untextured = scene.Model("props/bare");
    FillQuad(HandMadeAssets::Part(untextured, nullptr)->subMeshes.packed[0], {0, 1, 0, 1});
    EnvAtlas atlas;
    ReportCounter reports;
    atlas.AddModel(a);
    atlas.AddModel(again);
    // A repeated name is ordinary input and is skipped without a report; only the missing texture
    // below makes one.
    EXPECT_EQ(ReportCounter::count, 0);
    atlas.AddModel(untextured);
    EXPECT_EQ(ReportCounter::count, 1);
    ASSERT_EQ(atlas.models.size(), 2u);
    EXPECT_EQ(atlas.models[0]->parts.size(), 1u);
    // The model without a texture is still entered, but its quad is dropped, so the slot counts as
    // empty.
    EXPECT_FALSE(atlas.models[1]->parts[0]->SlotHasGeometry(0));
}

TEST(EnvAtlasTextureRects, AddAndCompact)
{
    auto rect = [](int x, int y, int w, int h) {
        IntRect r;
        r.Set(x, y, w, h);
        return r;
    };
    struct Case
    {
        const char* name;
        std::vector<IntRect> added;
        std::vector<IntRect> compacted;
    };
    // Compaction grows a rectangle outward to multiples of 64, then clips it to the texture. (70,
    // 10, 5, 5) ends at 75 and 15, so it becomes 64 to 128 by 0 to 64. (200, 230, 50, 20) grows to
    // 192 to 256 both ways and is cut at 240, leaving 48 x 48. A rectangle inside another
    // disappears, while two that only touch remain two.
    const Case cases[] = {
        {"64 square inside 128 x 64 merges", {rect(0, 0, 64, 64), rect(0, 0, 128, 64)}, {rect(0, 0, 128, 64)}},
        {"adjacent 64 squares stay apart", {rect(0, 0, 64, 64), rect(64, 0, 64, 64)}, {rect(0, 0, 64, 64), rect(64, 0, 64, 64)}},
        {"snapped outward to 64 within the texture", {rect(70, 10, 5, 5)}, {rect(64, 0, 64, 64)}},
        {"clipped at the texture's edge", {rect(200, 230, 50, 20)}, {rect(192, 192, 48, 48)}},
        {"far apart stay apart", {rect(0, 0, 64, 64), rect(192, 192, 48, 48)}, {rect(0, 0, 64, 64), rect(192, 192, 48, 48)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EnvAtlasTexture t;
        // 240 is not a multiple of 64, so the last grid cell is cut short (192 to 240) and the
        // clipping can be seen.
        t.width = 240;
        t.height = 240;
        t.usedRects = c.added; // as marking collects them, unmerged
        t.CompactRects(0);
        ASSERT_EQ(t.usedRects.size(), c.compacted.size());
        // The order after compaction is not part of the rule. The expected rectangles within a
        // case differ from one another, so equal counts and finding each of them mean the two sets
        // are equal.
        for (const IntRect& expected : c.compacted)
        {
            bool found = false;
            for (const IntRect& r : t.usedRects)
                found = found || (r.x == expected.x && r.y == expected.y && r.width == expected.width &&
                                  r.height == expected.height);
            EXPECT_TRUE(found) << expected.x << "," << expected.y << " " << expected.width << "x" << expected.height;
        }
    }

    EnvAtlasTexture t;
    t.width = t.height = 256;
    t.AddUsedRect(rect(0, 0, 32, 32), false);
    t.AddUsedRect(rect(8, 8, 8, 8), false); // inside: dropped
    EXPECT_EQ(t.usedRects.size(), 1u);
    t.AddUsedRect(rect(0, 0, 64, 64), false); // contains: replaces
    ASSERT_EQ(t.usedRects.size(), 1u);
    EXPECT_EQ(t.usedRects[0].width, 64);
    t.AddUsedRect(rect(100, 0, 8, 8), true); // wraps: the texture becomes whole
    EXPECT_TRUE(t.whole);
    // Once the texture is whole, a further rectangle must not lengthen the list.
    t.AddUsedRect(rect(200, 0, 8, 8), false);
    EXPECT_EQ(t.usedRects.size(), 1u);
}

TEST(EnvAtlasWhiteList, LineSyntax)
{
    const std::string longName(1000, 'a');
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<std::string> names;
    };
    // A run of separators yields no empty names. The zero-byte case passes its length, 8, because
    // the string would otherwise stop at the zero. In the long line the name is cut at 1,000
    // characters, the next character (X) goes with the cut, and reading resumes at Y, hence "YZ".
    const Case cases[] = {
        {"line ends of any kind", "one\r\ntwo\n\n\rthree", {"one", "two", "three"}},
        {"a zero byte ends a name", std::string("one\0two\n", 8), {"one", "two"}},
        {"over 1,000 characters", longName + "XYZ\nnext", {longName, "YZ", "next"}},
        {"empty", "", {}},
        {"only separators", "\r\n\r\n", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FileBuffer file("white.txt", c.text.data(), int(c.text.size()));
        EXPECT_EQ(ReadEnvAtlasWhiteList(&file), c.names);
    }
    // No list at all is allowed and reads as an empty one; Build is called that way below.
    EXPECT_TRUE(ReadEnvAtlasWhiteList(nullptr).empty());
}

namespace
{
// The sample database of the build tests: a house with an atlased texture over two parts (the second
// part has only slot 2), leaves in slots 4 and 5 and a collision part; a fence whose coordinates wrap; a
// sign named in the white list.
struct SampleBuild
{
    // Declared first, so the folders are set up before the constructor writes sources into them
    // and are destroyed after the atlas and the scene.
    ScopedDataFolders folders;
    HandMadeAssets scene;
    std::string sources;
    EnvAtlas atlas;

    SampleBuild()
    {
        // Sources are under the root folder and the build writes under the user folder, so a test
        // can't take an input for an output.
        sources = folders.root.Folder() + "src/";
        Texture2D* house = scene.Texture("props/house_d", 256, 256);
        Texture2D* leafHigh = scene.Texture("props/leaf_ah", 128, 128);
        Texture2D* leafLow = scene.Texture("props/leaf_al", 64, 64);
        Texture2D* fence = scene.Texture("props/fence_d", 128, 128);
        Texture2D* sign = scene.Texture("props/sign_d", 64, 64);
        // Only the textures that end up in pages get an image, each with its own red tag. The
        // fence (wraps) and the sign (white-listed) stay stand-alone, so no page takes their
        // texels.
        WriteSourceTga(sources + "props/house_d.tga", 256, 256, 1);
        WriteSourceTga(sources + "props/leaf_ah.tga", 128, 128, 2);
        WriteSourceTga(sources + "props/leaf_al.tga", 64, 64, 3);
        EnvModelGeneric* m = scene.Model("props/house");
        EnvModelPart* p0 = HandMadeAssets::Part(m, house, leafHigh, leafLow);
        // On the 256-texel house this is the rectangle (64, 0, 128, 128), and slot 1 below is
        // (128, 128, 128, 128). Neither covers the texture, so a slot that lost its offset would
        // show the wrong texels in the page.
        FillQuad(p0->subMeshes.packed[0], {0.25f, 0.75f, 0.0f, 0.5f});
        FillQuad(p0->subMeshes.packed[1], {0.5f, 1.0f, 0.5f, 1.0f}, 3.0f);
        FillQuad(p0->subMeshes.packed[4], {0.0f, 1.0f, 0.0f, 1.0f});
        FillQuad(p0->subMeshes.slot5, {0.0f, 0.5f, 0.5f, 1.0f});
        // These fields are given values other than zero so that one skipped or read from the wrong
        // place shows up after loading.
        p0->lampCount = 2;
        p0->kind = 3;
        p0->commercialSlot = 1;
        p0->slot2Translation = Vector3(1, 2, 3);
        EnvModelPart* p1 = HandMadeAssets::Part(m, house);
        FillQuad(p1->subMeshes.packed[2], {0.0f, 0.25f, 0.75f, 1.0f});
        // The collision part has no texture. It goes in through AddExtraPart, so it must appear in
        // the model's collision counts and not as a third drawn part.
        auto* extra = new EnvModelPart();
        FillQuad(extra->subMeshes.packed[0], {0, 1, 0, 1});
        m->AddExtraPart(extra);
        EnvModelGeneric* f = scene.Model("props/fence");
        FillQuad(HandMadeAssets::Part(f, fence)->subMeshes.packed[0], {1.2f, 2.6f, 0.0f, 1.0f});
        EnvModelGeneric* s = scene.Model("props/sign");
        // A quarter of the texture without wrapping could go into a page; the white list alone
        // keeps the sign stand-alone.
        FillQuad(HandMadeAssets::Part(s, sign)->subMeshes.packed[0], {0.0f, 0.5f, 0.0f, 0.5f});
        // Done last, once every slot is filled, because AddModel works out coordinates, rectangles
        // and areas from the geometry present at that moment.
        for (const auto& model : scene.models)
            atlas.AddModel(model.get());
    }
    std::filesystem::path Out() const { return folders.user.Path() / "data/models/envatlas"; }
    bool Run()
    {
        // The two line ends differ on purpose, and the second name matches no texture, which must
        // not make the build fail.
        const std::string white = "props/sign_d\r\nnot/a_texture\n";
        FileBuffer list("white.txt", white.data(), int(white.size()));
        return atlas.Build(kFolder, &list, sources.c_str());
    }
};
} // namespace

TEST(EnvAtlasBuild, BuildThenLoadGivesTheSameTables)
{
    SampleBuild b;
    ASSERT_TRUE(b.Run());
    std::unique_ptr<EnvAtlas> loaded(EnvAtlas::Load(kFolder));
    ASSERT_TRUE(loaded != nullptr);

    // Textures: the stand-alone ones in name-sum order, then the pages.
    std::vector<const EnvAtlasTexture*> standAlone;
    // Taken from the built atlas in its own order; the loaded table has to begin with these same
    // textures in this order.
    for (const auto& t : b.atlas.textures)
        if (t->IsStandAlone())
            standAlone.push_back(t.get());
    ASSERT_EQ(standAlone.size(), 2u); // the fence wraps, the sign is listed
    ASSERT_GT(loaded->textures.size(), 2u);
    for (size_t i = 0; i < loaded->textures.size(); ++i)
    {
        const EnvAtlasTexture& t = *loaded->textures[i];
        EXPECT_EQ(t.index, int32_t(i));
        if (i < standAlone.size())
        {
            EXPECT_EQ(t.name, standAlone[i]->name);
            EXPECT_EQ(t.width, standAlone[i]->width);
            EXPECT_EQ(t.listed, standAlone[i]->listed);
            EXPECT_EQ(t.nameSum, EnvAtlasNameSum(t.name.c_str()));
        }
        else
        {
            EXPECT_TRUE(t.name.empty());
            // Pages have no name. The sum -1 marks them, both here and in the slot checks below.
            EXPECT_EQ(t.nameSum, -1);
            EXPECT_EQ(t.width, t.height);
            // A power of two shares no bit with the number below it: 256 & 255 is 0, while 240 &
            // 239 is 224.
            EXPECT_EQ(t.width & (t.width - 1), 0) << "a page side is a power of two";
            EXPECT_TRUE(std::filesystem::exists(b.Out() / (std::to_string(i) + ".tga")));
        }
    }
    EXPECT_EQ(loaded->FindTexture("props/sign_d", EnvAtlasNameSum("props/sign_d"))->listed, 1);
    // The house's texels now live in pages, so its own name has left the table.
    EXPECT_EQ(loaded->FindTexture("props/house_d", EnvAtlasNameSum("props/house_d")), nullptr);

    // Models in the same order with the same parts, counts, rectangles and flags.
    ASSERT_EQ(loaded->models.size(), b.atlas.models.size());
    for (size_t i = 0; i < b.atlas.models.size(); ++i)
    {
        const EnvAtlasModel& built = *b.atlas.models[i];
        EnvAtlasModel* m = loaded->LoadModel(built.name.c_str());
        // LoadModel returns the table's own entry, not a copy.
        ASSERT_EQ(m, loaded->models[i].get());
        EXPECT_EQ(loaded->FindModel(built.name.c_str(), built.nameSum), m);
        EXPECT_FLOAT_EQ(m->totalArea, built.totalArea);
        EXPECT_EQ(m->collision.vertexCount, built.collision.vertexCount);
        EXPECT_EQ(m->collision.indexCount, built.collision.indexCount);
        ASSERT_EQ(m->parts.size(), built.parts.size());
        for (size_t k = 0; k < built.parts.size(); ++k)
        {
            const EnvAtlasPart& bp = *built.parts[k];
            const EnvAtlasPart& lp = *m->parts[k];
            EXPECT_EQ(lp.lampCount, bp.lampCount);
            EXPECT_EQ(lp.kind, bp.kind);
            EXPECT_EQ(lp.commercialSlot, bp.commercialSlot);
            EXPECT_FLOAT_EQ(lp.slot2Translation.y, bp.slot2Translation.y);
            for (int s = 0; s < EnvAtlasPart::kSlots; ++s)
            {
                SCOPED_TRACE(s);
                // Fatal, since the lines below read the texture and rectangle of a slot that both
                // sides must have.
                ASSERT_EQ(lp.SlotHasGeometry(s), bp.SlotHasGeometry(s));
                if (!bp.SlotHasGeometry(s))
                    continue;
                EXPECT_EQ(lp.SlotWraps(s), bp.SlotWraps(s));
                const EnvAtlasTexture* lt = const_cast<EnvAtlasPart&>(lp).TextureOf(s);
                const EnvAtlasTexture* bt = const_cast<EnvAtlasPart&>(bp).TextureOf(s);
                ASSERT_NE(lt, nullptr);
                const IntRect& lr = lp.SlotRect(s);
                const IntRect& br = bp.SlotRect(s);
                // Moving a rectangle into a page must not scale it, so the size is compared for
                // both sorts of texture, and the position only for a stand-alone one.
                EXPECT_EQ(lr.width, br.width);
                EXPECT_EQ(lr.height, br.height);
                if (bt->IsStandAlone())
                {
                    EXPECT_EQ(lt->name, bt->name);
                    EXPECT_EQ(lr.x, br.x);
                    EXPECT_EQ(lr.y, br.y);
                    continue;
                }
                // An atlased slot's rectangle now names texels of a page that hold its source's texels.
                EXPECT_EQ(lt->nameSum, -1);
                // A page's number in the texture table is also its file name.
                const std::vector<uint8_t> page = ReadAll(b.Out() / (std::to_string(lt->index) + ".tga"));
                ASSERT_EQ(page.size(), 18 + size_t(lt->width) * lt->width * 4);
                // Stand-alone textures were dealt with above, so the last branch can only be the
                // low leaf texture.
                const uint8_t tag = bt->name == "props/house_d" ? 1 : bt->name == "props/leaf_ah" ? 2 : 3;
                for (int y = 0; y < lr.height; y += 7)
                    for (int x = 0; x < lr.width; x += 5)
                    {
                        // Steps of 5 and 7 sample the rectangle instead of reading each texel. For
                        // the house's slot 1, whose source rectangle starts at (128, 128), the
                        // page texel at x 5, y 7 must hold blue 133, green 135 and red 1.
                        const uint8_t* px = &page[18 + 4 * (size_t(lr.x + x) + size_t(lr.y + y) * lt->width)];
                        ASSERT_EQ(px[0], uint8_t(br.x + x));
                        ASSERT_EQ(px[1], uint8_t(br.y + y));
                        ASSERT_EQ(px[2], tag);
                    }
            }
        }
    }
    // The part with only slot 2 keeps the house's texture as texture A.
    const EnvAtlasModel* house = loaded->FindModel("props/house", EnvAtlasNameSum("props/house"));
    ASSERT_NE(house, nullptr);
    ASSERT_NE(house->parts[1]->textureA, nullptr);
    // Both parts must reach the same table entry, so the house's pieces share one page and the
    // second part needs no other texture.
    EXPECT_EQ(house->parts[1]->textureA, house->parts[0]->textureA);
    EXPECT_EQ(house->parts[1]->textureB, nullptr);

    // The lists: every texture in exactly one of white and black.
    const auto all = Lines(b.Out() / "textures.txt");
    const auto white = Lines(b.Out() / "textures_white.txt");
    const auto black = Lines(b.Out() / "textures_black.txt");
    EXPECT_EQ(all.size(), 5u);
    EXPECT_EQ(white, (std::vector<std::string>{"props/sign_d", "props/fence_d"}));
    for (const std::string& name : all)
        EXPECT_EQ(std::count(white.begin(), white.end(), name) + std::count(black.begin(), black.end(), name), 1) << name;
    EXPECT_EQ(Lines(b.Out() / "models.txt").size(), 3u);
}

TEST(EnvAtlasBuild, WithoutStandAloneTexturesTheFirstPageIsZero)
{
    ScopedDataFolders folders;
    const std::string sources = folders.root.Folder() + "src/";
    WriteSourceTga(sources + "t_d.tga", 64, 64, 9);
    OneQuadDatabase one;
    EnvAtlas& atlas = one.atlas;
    // Outputs of an older, larger build: its pages go, and the run-time pages past the new count too.
    const std::filesystem::path out = folders.user.Path() / "data/models/envatlas";
    std::filesystem::create_directories(out);
    // Only 3.tga shows that an earlier build made page 3, so 3.dds and 3.pvr go with it. Numbers 0
    // and 4 have a .dds but no .tga beforehand, so those files are left alone.
    for (const char* name : {"0.dds", "3.tga", "3.dds", "3.pvr", "4.dds"})
        std::ofstream(out / name) << "old";
    ASSERT_TRUE(atlas.Build(kFolder, nullptr, sources.c_str()));
    EXPECT_TRUE(std::filesystem::exists(out / "0.tga"));
    EXPECT_TRUE(std::filesystem::exists(out / "0.dds"));
    EXPECT_FALSE(std::filesystem::exists(out / "3.tga"));
    EXPECT_FALSE(std::filesystem::exists(out / "3.dds"));
    EXPECT_FALSE(std::filesystem::exists(out / "3.pvr"));
    EXPECT_TRUE(std::filesystem::exists(out / "4.dds")) << "only numbers with an old page image are cleaned";
    std::unique_ptr<EnvAtlas> loaded(EnvAtlas::Load(kFolder));
    ASSERT_TRUE(loaded != nullptr);
    // With no stand-alone texture ahead of it, the page takes index 0, which is why its image is
    // 0.tga. The one 64 x 64 rectangle fills a page of side 64.
    ASSERT_EQ(loaded->textures.size(), 1u);
    EXPECT_EQ(loaded->textures[0]->nameSum, -1);
    EXPECT_EQ(loaded->textures[0]->width, 64);
    EXPECT_EQ(Lines(out / "textures_white.txt").size(), 0u);
}

TEST(EnvAtlasBuild, EmptySubMeshEntriesAreEightBytes)
{
    ScopedDataFolders folders;
    OneQuadDatabase one;
    EnvAtlas& atlas = one.atlas;
    // Listing "t_d" keeps it stand-alone, so there is no page entry in the table and no source
    // image is needed.
    FileBuffer list("white.txt", "t_d", 3);
    ASSERT_TRUE(atlas.Build(kFolder, &list, folders.root.Folder().c_str()));
    // The count, then one entry: width, height, name length, three name bytes and the listed flag,
    // 20 bytes in all.
    const size_t textureTable = 4 + (4 + 4 + 4 + 3 + 1);
    // Two counts, four 24-byte vertices, six 16-bit indices, bounds, area, wrap flag and
    // rectangle: 8 + 96 + 12 + 24 + 4 + 1 + 16 = 161 bytes.
    const size_t slot0 = 8 + 4 * 24 + 6 * 2 + 24 + 4 + 1 + 16;
    // The five empty slots take two zero counts each, 40 bytes together, and the last 12 are the
    // three texture indices. The part comes to 278 bytes, the model table to 327 and the file to
    // 347.
    const size_t part = 24 + 24 + 5 + 4 + 4 + 4 + slot0 + 5 * 8 + 12;
    const size_t modelTable = 4 + (4 + 1 + 24 + 4 + 8 + 4 + part);
    const std::vector<uint8_t> bytes = ReadAll(folders.user.Path() / "data/models/envatlas/envdb.edb");
    EXPECT_EQ(bytes.size(), textureTable + modelTable);
    // Texture A is the stand-alone texture 0; B and C are absent.
    ASSERT_GE(bytes.size(), 12u);
    // Copied out: the file's integers sit at any byte offset, where an int32_t may not be read in place.
    int32_t last[3];
    std::memcpy(last, bytes.data() + bytes.size() - 12, sizeof(last));
    EXPECT_EQ(last[0], 0);
    EXPECT_EQ(last[1], -1);
    EXPECT_EQ(last[2], -1);
}

TEST(EnvAtlasBuild, FoldersOutsideTheUserFolderAreRefused)
{
    ScopedDataFolders folders;
    OneQuadDatabase one;
    EnvAtlas& atlas = one.atlas;
    // Three of these lead out by their text: climbing at the start, an absolute path, and climbing
    // from the middle. Two are malformed: no closing slash, and empty. "linked/" looks harmless as
    // text and can only be refused by resolving the link.
    for (const char* folder : {"../escape/", "/tmp/escape/", "a/../../escape/", "no_slash", "", "linked/"})
    {
        SCOPED_TRACE(folder);
        // The link is made only for its own case and points at the root folder, so a build that
        // followed it would leave envdb.edb there, which is checked after the loop.
        if (std::string(folder) == "linked/")
            std::filesystem::create_directory_symlink(folders.root.Path(), folders.user.Path() / "linked");
        EXPECT_FALSE(atlas.Build(folder, nullptr, folders.root.Folder().c_str()));
    }
    EXPECT_FALSE(std::filesystem::exists(folders.user.Path().parent_path() / "escape"));
    EXPECT_FALSE(std::filesystem::exists(folders.root.Path() / "envdb.edb"));
    EXPECT_FALSE(atlas.Build(nullptr, nullptr, nullptr));
}

TEST(EnvAtlasBuild, MissingSourceImageIsReportedAndLeavesBlack)
{
    ScopedDataFolders folders;
    OneQuadDatabase one;
    EnvAtlas& atlas = one.atlas;
    // A source shorter than its texture's size.
    WriteSourceTga(folders.root.Folder() + "t_d.tga", 64, 32, 5);
    ReportCounter reports;
    ASSERT_TRUE(atlas.Build(kFolder, nullptr, folders.root.Folder().c_str()));
    EXPECT_EQ(ReportCounter::count, 1);
    const std::vector<uint8_t> page = ReadAll(folders.user.Path() / "data/models/envatlas/0.tga");
    ASSERT_EQ(page.size(), 18u + 64 * 64 * 4);
    for (size_t i = 18; i < page.size(); i += 4)
        ASSERT_TRUE(page[i] == 0 && page[i + 1] == 0 && page[i + 2] == 0 && page[i + 3] == 255);
}

TEST(EnvAtlasLoad, MarkingRecordsRectanglesOnce)
{
    SampleBuild b;
    ASSERT_TRUE(b.Run());
    std::unique_ptr<EnvAtlas> loaded(EnvAtlas::Load(kFolder));
    ASSERT_TRUE(loaded != nullptr);
    EXPECT_TRUE(loaded->HasModel("props/house"));
    EXPECT_FALSE(loaded->HasModel("props/none"));
    ASSERT_TRUE(loaded->MarkModel("props/house"));
    // Summed over the whole table, because which page holds which rectangle depends on the
    // packing.
    size_t rects = 0;
    for (const auto& t : loaded->textures)
        rects += t->usedRects.size();
    // Slots 0 and 1 of the first part as one (they share texture A), its slots 4 and 5, and slot 2 of the
    // second part.
    EXPECT_EQ(rects, 4u);
    ASSERT_TRUE(loaded->MarkModel("props/house"));
    size_t again = 0;
    for (const auto& t : loaded->textures)
        again += t->usedRects.size();
    EXPECT_EQ(again, rects);
    ASSERT_TRUE(loaded->MarkModel("props/fence"));
    const EnvAtlasTexture* fence = loaded->FindTexture("props/fence_d", EnvAtlasNameSum("props/fence_d"));
    ASSERT_NE(fence, nullptr);
    EXPECT_TRUE(fence->used && fence->whole && fence->usedRects.empty());

    // Started only here, which sets the count to 0, so the single report counted is the one for
    // the unknown name.
    ReportCounter reports;
    EXPECT_FALSE(loaded->MarkModel("props/none"));
    EXPECT_EQ(ReportCounter::count, 1);
}

namespace
{
// A small database written field by field: one 64 x 64 texture "t", one model "m" with one part whose
// slot 0 is a triangle. Each hook may change the bytes of its field.
struct HandFile
{
    // The defaults make a file the loader accepts, so a case that changes one field is refused for
    // that field alone.
    int32_t textureCount = 1;
    int32_t nameLength = 1;
    int32_t modelCount = 1;
    int32_t partCount = 1;
    // Changes only the count that is written; the data stays three vertices long. With 4, the
    // reader would take 24 bytes that belong to the indices and the fields after them.
    int32_t vertexCount = 3;
    int32_t index2 = 2;
    IntRect rect{0, 0, 64, 64};
    int32_t textureA = 0;
    int32_t textureB = -1;
    uint8_t wraps = 0;
    bool trailing = false;

    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> b;
        // Written low byte first whatever the host's order. The cast to unsigned keeps the shifts
        // plain for negative values: -1 becomes four bytes of 255.
        auto i32 = [&](int32_t v) {
            for (int k = 0; k < 4; ++k)
                b.push_back(uint8_t(uint32_t(v) >> (8 * k)));
        };
        auto f32 = [&](float f) {
            int32_t v;
            memcpy(&v, &f, 4);
            i32(v);
        };
        i32(textureCount);
        i32(64);
        i32(64);
        i32(nameLength);
        // The name has no closing zero, its length comes before it; the byte after it is the
        // listed flag.
        b.push_back('t');
        b.push_back(0);
        i32(modelCount);
        i32(1);
        b.push_back('m');
        for (int k = 0; k < 7; ++k)
            f32(1.0f);
        i32(0);
        i32(0);
        i32(partCount);
        for (int k = 0; k < 12; ++k)
            f32(0.0f);
        for (uint8_t v : {0, 0, 255, 255, 0})
            b.push_back(v);
        f32(0.0f);
        f32(0.0f);
        i32(1);
        i32(vertexCount);
        i32(3);
        // Field k of vertex v holds v + k, so vertex 2 has x = 2, which the test reads back to
        // show that the vertices are found at the right offset.
        for (int v = 0; v < 3; ++v)
            for (int k = 0; k < 6; ++k)
                f32(float(v + k));
        for (int v : {0, 1})
        {
            b.push_back(uint8_t(v));
            b.push_back(0);
        }
        b.push_back(uint8_t(index2));
        b.push_back(uint8_t(index2 >> 8));
        for (int k = 0; k < 7; ++k)
            f32(0.5f);
        b.push_back(wraps);
        i32(rect.x);
        i32(rect.y);
        i32(rect.width);
        i32(rect.height);
        for (int k = 0; k < 5; ++k)
        {
            i32(0);
            i32(0);
        }
        i32(textureA);
        i32(textureB);
        i32(-1);
        if (trailing)
            b.push_back(0);
        return b;
    }
};
} // namespace

TEST(EnvAtlasLoad, MalformedFilesAreRefused)
{
    // The unchanged file has to load first; otherwise the refusals below would prove nothing about
    // the changes.
    const std::vector<uint8_t> good = HandFile().Bytes();
    {
        std::unique_ptr<EnvAtlas> atlas = FromBytes(good);
        ASSERT_TRUE(atlas != nullptr);
        EnvAtlasModel* m = atlas->LoadModel("m");
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(m->parts[0]->packed[0].IsLoaded());
        EXPECT_FLOAT_EQ(m->parts[0]->packed[0].vertices[2].x, 2.0f);
        EXPECT_EQ(m->parts[0]->packed[0].indices[2], 2);
    }
    // Every truncation is refused.
    for (size_t n = 0; n < good.size(); ++n)
    {
        std::vector<uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(n));
        EXPECT_TRUE(FromBytes(cut) == nullptr) << n << " bytes";
    }
    struct Case
    {
        const char* name;
        std::function<void(HandFile&)> change;
    };
    // The limits are tried just past their edge: with one texture, index 0 is valid, 1 is not, and
    // -1 means none, which is an error here only because slot 0 has geometry. A width of 65 leaves
    // the 64-texel texture by one. 16-bit indices reach 65,536 vertices, so 65,537 is refused.
    const Case cases[] = {
        {"texture count past the file", [](HandFile& f) { f.textureCount = 0x7FFFFFFF; }},
        {"negative texture count", [](HandFile& f) { f.textureCount = -1; }},
        {"name length past the file", [](HandFile& f) { f.nameLength = 1 << 30; }},
        {"model count past the file", [](HandFile& f) { f.modelCount = 1000; }},
        {"part count past the file", [](HandFile& f) { f.partCount = 0x10000000; }},
        {"texture index past the table", [](HandFile& f) { f.textureA = 1; }},
        {"texture index below -1", [](HandFile& f) { f.textureB = -2; }},
        {"geometry without its texture", [](HandFile& f) { f.textureA = -1; }},
        {"rectangle past its texture", [](HandFile& f) { f.rect.width = 65; }},
        {"rectangle of negative width", [](HandFile& f) { f.rect.width = -1; }},
        {"vertex count over 65,536", [](HandFile& f) { f.vertexCount = 65537; }},
        {"vertex count past the file", [](HandFile& f) { f.vertexCount = 4; }},
        {"bytes after the tables", [](HandFile& f) { f.trailing = true; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh file, so changes don't add up.
        HandFile f;
        c.change(f);
        EXPECT_TRUE(FromBytes(f.Bytes()) == nullptr);
    }
    // An index past the triangle's vertices refuses the model, not the database.
    HandFile bad;
    bad.index2 = 3;
    std::unique_ptr<EnvAtlas> atlas = FromBytes(bad.Bytes());
    ASSERT_TRUE(atlas != nullptr);
    // Indices are checked when the model is loaded, not when the tables are read, so one bad model
    // leaves the rest of the database usable.
    EXPECT_EQ(atlas->LoadModel("m"), nullptr);
    EXPECT_FALSE(atlas->models[0]->parts[0]->packed[0].IsLoaded());
    ReportCounter reports;
    EXPECT_FALSE(atlas->MarkModel("m"));
    // Marking must fail before it touches a texture, or the build of the run-time pages would
    // include texels no model draws.
    EXPECT_EQ(atlas->textures[0]->used, 0);

    // A wrapping slot keeps any rectangle (its texture is stand-alone).
    HandFile wraps;
    wraps.wraps = 1;
    // Spans -300 to 200 across a texture 64 wide. Repeating coordinates may reach outside, so the
    // bounds rule applies only to slots that don't wrap.
    wraps.rect = IntRect{-300, 10, 500, 64};
    EXPECT_TRUE(FromBytes(wraps.Bytes()) != nullptr);
    EXPECT_EQ(EnvAtlas::Load("../outside/"), static_cast<EnvAtlas*>(nullptr));
}

TEST(EnvAtlasSearch, HalvesOverUnsignedSumsWithPagesLast)
{
    EnvAtlas atlas;
    const char* names[] = {"b", "a", "ab", "ba", "zz", "c"};
    for (const char* name : names)
    {
        atlas.textures.push_back(std::make_unique<EnvAtlasTexture>());
        atlas.textures.back()->name = name;
        atlas.textures.back()->nameSum = EnvAtlasNameSum(name);
    }
    // Sorted by unsigned sum, two nameless pages last.
    std::sort(atlas.textures.begin(), atlas.textures.end(),
              [](const auto& x, const auto& y) { return x->nameSum < y->nameSum; });
    for (int i = 0; i < 2; ++i)
    {
        atlas.textures.push_back(std::make_unique<EnvAtlasTexture>());
        // As an unsigned number -1 is the largest sum, so adding the pages after the sort keeps
        // the table in the order the halving search depends on.
        atlas.textures.back()->nameSum = -1;
    }
    for (const char* name : names)
    {
        EnvAtlasTexture* t = atlas.FindTexture(name, EnvAtlasNameSum(name));
        ASSERT_NE(t, nullptr) << name;
        // Comparing the name shows that the search ended on the right entry and not just on one
        // with an equal or neighbouring sum.
        EXPECT_EQ(t->name, name);
    }
    EXPECT_EQ(atlas.FindTexture("bb", EnvAtlasNameSum("bb")), nullptr);
    // Both pages match an empty name with the sum -1. The result must be the first of them, index
    // 6, right after the six named textures.
    EXPECT_EQ(atlas.FindTexture("", -1), atlas.textures[6].get());
}

TEST(EnvAtlasRemap, BorderZeroAndFour)
{
    struct Case
    {
        const char* name;
        IntRect rect;
        int32_t x, y, border, W, H;
        float u, v;         // stored
        float expectU, expectV;
    };
    // Second case: 1.0 x 128 + 320 = 448 of 512 and 0.5 x 64 + 64 = 96. The rectangle's own x of
    // 64 plays no part; only its size counts. With border 4 the 128 texels shrink to 120, so u
    // runs from 128 + 4 = 132 to 252, staying four texels inside the rectangle on each side.
    const Case cases[] = {
        // u = (w / W) u' + x / W
        {"border 0, whole texture", {0, 0, 256, 256}, 0, 0, 0, 256, 256, 0.5f, 0.25f, 0.5f, 0.25f},
        {"border 0, inside a page", {64, 0, 128, 64}, 320, 64, 0, 512, 512, 1.0f, 0.5f, 448.0f / 512, 96.0f / 512},
        // u = ((w - 8) / W) u' + (4 + x) / W
        {"border 4, low corner", {0, 0, 128, 128}, 128, 0, 4, 256, 256, 0.0f, 0.0f, 132.0f / 256, 4.0f / 256},
        {"border 4, high corner", {0, 0, 128, 128}, 128, 0, 4, 256, 256, 1.0f, 1.0f, 252.0f / 256, 124.0f / 256},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VertexPosTex v;
        v.u = c.u;
        v.v = c.v;
        EnvAtlasRemapCoordinates(&v, 1, c.rect, c.x, c.y, c.border, c.W, c.H);
        EXPECT_NEAR(v.u, c.expectU, 1e-6f);
        EXPECT_NEAR(v.v, c.expectV, 1e-6f);
    }
}

// Bytes of a real build changed at random: whatever the loader accepts keeps its promises (indices inside
// their vertices, texture references into the table, rectangles inside non-wrapping slots' textures).
TEST(EnvAtlasLoad, CorruptedBuildsKeepTheLoadersPromises)
{
    SampleBuild b;
    ASSERT_TRUE(b.Run());
    const std::vector<uint8_t> good = ReadAll(b.Out() / "envdb.edb");
    ASSERT_FALSE(good.empty());
    // A fixed seed makes a failing round repeatable.
    Random random(107);
    ReportCounter quiet;
    int accepted = 0;
    for (int round = 0; round < 3000; ++round)
    {
        std::vector<uint8_t> bytes = good;
        const int changes = 1 + int(random.NextU32() % 4u);
        for (int k = 0; k < changes; ++k)
        {
            const size_t at = random.NextU32() % bytes.size();
            // Flipping the top bit always changes the byte, and in the last byte of a stored
            // integer it turns the sign: a count of 3 becomes negative. The random byte may happen
            // to equal the old one.
            bytes[at] = (random.NextU32() & 1) ? uint8_t(random.NextU32()) : uint8_t(bytes[at] ^ 0x80);
        }
        std::unique_ptr<EnvAtlas> atlas = FromBytes(bytes);
        if (!atlas)
            continue;
        ++accepted;
        for (size_t m = 0; m < atlas->models.size(); ++m)
        {
            const std::string name = atlas->models[m]->name;
            EnvAtlasModel* model = atlas->LoadModel(name.c_str());
            // Not a failure: damaged indices or names may make a model unloadable. Only what is
            // handed out has to keep the promises.
            if (!model)
                continue;
            // The result is ignored; the call is here so that marking also runs over damaged but
            // accepted data.
            atlas->MarkModel(name.c_str());
            for (const auto& p : model->parts)
                for (int s = 0; s < EnvAtlasPart::kSlots; ++s)
                {
                    if (!p->SlotHasGeometry(s))
                        continue;
                    const EnvAtlasTexture* t = p->TextureOf(s);
                    ASSERT_NE(t, nullptr);
                    // Compares addresses: the slot's texture has to be one of the table's own
                    // entries, not merely a pointer that isn't null.
                    ASSERT_TRUE(std::any_of(atlas->textures.begin(), atlas->textures.end(),
                                            [t](const auto& e) { return e.get() == t; }));
                    // Slots 0 to 4 are in the packed array and slot 5 is a separate member, so
                    // counts and indices are picked by slot number.
                    const int32_t vertices = s < 5 ? p->packed[s].vertexCount : p->slot5.vertexCount;
                    const int32_t indices = s < 5 ? p->packed[s].indexCount : p->slot5.indexCount;
                    const uint16_t* list = s < 5 ? p->packed[s].indices : p->slot5.indices;
                    ASSERT_LE(vertices, 65536);
                    ASSERT_NE(list, nullptr);
                    for (int32_t i = 0; i < indices; ++i)
                        ASSERT_LT(list[i], vertices);
                    const IntRect& r = p->SlotRect(s);
                    if (!p->SlotWraps(s))
                    {
                        ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= t->width && r.y + r.height <= t->height);
                    }
                }
        }
    }
    // Changes to vertex data, bounds and areas are not detectable: some variants load.
    EXPECT_GT(accepted, 0);
}
