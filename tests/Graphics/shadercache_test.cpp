#include "GpuTestDevice.h"
#include "SDK/Graphics/ProgramRecipes.h"

#include <fstream>
#include <vector>

namespace
{
struct TierCount
{
    int32_t tier;
    int32_t rendererPrograms;
};
// Renderer creations per tier after the 26 built-in ones; the composite block is 48 + 24 + 24 + 4, and the
// packed-light terrain of each material set comes last.
const TierCount kTierCounts[] = {{-3, 232}, {-2, 232}, {-1, 232}, {0, 74}, {1, 66}, {2, 66}, {3, 66}};

std::vector<ProgramRecipe> RendererRecipes(int32_t tier)
{
    std::vector<ProgramRecipe> out;
    VisitRendererPrograms(tier, nullptr, [&out](GpuProgram**, const ProgramRecipe& r) { out.push_back(r); });
    return out;
}

std::vector<ProgramRecipe> BuiltinRecipes(int32_t tier)
{
    std::vector<ProgramRecipe> out;
    VisitBuiltinPrograms(tier, nullptr, [&out](GpuProgram**, const ProgramRecipe& r) { out.push_back(r); });
    return out;
}

bool AnyDefineHas(const ProgramRecipe& r, const char* word)
{
    for (const std::string& d : r.defines)
        if (d.find(word) != std::string::npos)
            return true;
    return false;
}

std::string CacheRecord(const std::string& text)
{
    std::string out;
    const uint32_t n = static_cast<uint32_t>(text.size());
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((n >> (8 * i)) & 0xFF);
    return out + text;
}

std::string LengthOnly(uint32_t n)
{
    std::string out;
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((n >> (8 * i)) & 0xFF);
    return out;
}

// The two texts of a small working program, composed as the cache generator does.
std::string GoodProgramRecords()
{
    const char* defines[4] = {nullptr, nullptr, nullptr, nullptr};
    return CacheRecord(ComposeShaderText(SHADER_STAGE_VERTEX, 4, 128, defines, GetShaderBody())) +
           CacheRecord(ComposeShaderText(SHADER_STAGE_FRAGMENT, 4, 128, defines, GetShaderBody()));
}
}

TEST(ProgramRecipes, CreationCountsFollowTheTier)
{
    for (const TierCount& c : kTierCounts)
    {
        SCOPED_TRACE(c.tier);
        EXPECT_EQ(BuiltinRecipes(c.tier).size(), 26u);
        EXPECT_EQ(RendererRecipes(c.tier).size(), static_cast<size_t>(c.rendererPrograms));
    }
}

TEST(ProgramRecipes, DefinesFollowTheTier)
{
    // The forward set's lit prefix carries the cascade split depths of 40 and 200 at tier -1.
    const auto deferred = RendererRecipes(-1);
    EXPECT_EQ(deferred[0].defines[0], "#USE_FORWARD#USE_CSM 2#CSM_DIST0 0.963154316#CSM_DISTN 0.993164361");
    EXPECT_EQ(deferred[0].defines[1], "#USE_TERRAIN#USE_NORMAL");
    EXPECT_EQ(deferred[0].extra, PROGRAM_EXTRA_TERRAIN_PARAMS);
    // The second set (created 33rd) is the deferred one: the cascade defines without the forward word.
    EXPECT_EQ(deferred[32].defines[0], "#USE_CSM 2#CSM_DIST0 0.963154316#CSM_DISTN 0.993164361");
    EXPECT_EQ(RendererRecipes(1)[0].defines[0], "#USE_FORWARD"); // no shadows below tier -1

    // The packed-light terrains come after every other program (a cache written before them still serves
    // the others), one a set, each with its set's terrain defines and the packed word.
    const std::vector<ProgramRecipe> forward = RendererRecipes(1);
    const struct { const ProgramRecipe& packed; const ProgramRecipe& terrain; } packs[] = {
        {deferred[deferred.size() - 2], deferred[0]}, {deferred.back(), deferred[32]}, {forward.back(), forward[0]}};
    for (const auto& p : packs)
    {
        EXPECT_EQ(p.packed.defines[0], p.terrain.defines[0]);
        EXPECT_EQ(p.packed.defines[1], "#USE_TERRAIN#USE_NORMAL#USE_TERRAIN_PACKED");
        EXPECT_EQ(p.packed.paramCount, p.terrain.paramCount);
        EXPECT_EQ(p.packed.extra, PROGRAM_EXTRA_TERRAIN_PARAMS);
    }
    EXPECT_EQ(forward[forward.size() - 2].source, std::string("weather"));

    const struct { int32_t tier; const char* water; } waters[] = {
        {-2, "#USE_WATER#USE_WATER_HI"}, {0, "#USE_WATER#USE_WATER_HI"}, {1, "#USE_WATER#USE_WATER_MED"},
        {2, "#USE_WATER"}, {5, "#USE_WATER"}};
    for (const auto& w : waters)
        EXPECT_EQ(RendererRecipes(w.tier)[2].defines[1], w.water) << w.tier;

    // SSAO only at the top tier; "#LOW_VER" only from tier 0 down.
    int ssaoAtMinus1 = 0, ssaoAtMinus2 = 0;
    for (const ProgramRecipe& r : deferred)
        ssaoAtMinus1 += AnyDefineHas(r, "#USE_SSAO") || AnyDefineHas(r, "#SSAO_SCALE");
    for (const ProgramRecipe& r : RendererRecipes(-2))
        ssaoAtMinus2 += AnyDefineHas(r, "#USE_SSAO");
    EXPECT_EQ(ssaoAtMinus1, 0);
    // 32 shadowed opaque + 16 shadowed vegetation composites, 7 debug maps, 2 depth views.
    EXPECT_EQ(ssaoAtMinus2, 32 + 16 + 7 + 2);
    for (const ProgramRecipe& r : BuiltinRecipes(-1))
        EXPECT_FALSE(AnyDefineHas(r, "#LOW_VER"));
    EXPECT_EQ(BuiltinRecipes(0)[0].defines[1], "#LOW_VER");
    EXPECT_EQ(BuiltinRecipes(0)[6].defines[1], "#USE_NMAP xzyw");
}

TEST(ShaderCacheFile, NameUsesTheClampedQualityIndex)
{
    EXPECT_EQ(ShaderCache::FileName(0, -5), "data/comsh/0_0.bsh");
    EXPECT_EQ(ShaderCache::FileName(0, -1), "data/comsh/0_1.bsh");
    EXPECT_EQ(ShaderCache::FileName(0, 0), "data/comsh/0_2.bsh");
    EXPECT_EQ(ShaderCache::FileName(0, 7), "data/comsh/0_4.bsh");
}

// A data root of our own holding one cache file.
class ShaderCacheReading : public ::testing::Test
{
protected:
    void TearDown() override
    {
        ShaderCache::Close();
        FileSystem::Reset();
        SetDataRoot("../");
    }
    void OpenCache(const std::string& bytes)
    {
        root.Write("data/comsh/0_3.bsh", bytes);
        SetDataRoot(root.Folder().c_str());
        FileSystem::Reset();
        ASSERT_TRUE(ShaderCache::Open("data/comsh/0_3.bsh"));
    }
    TempDir root;
};

TEST_F(ShaderCacheReading, RecordsAreReadInOrder)
{
    OpenCache(CacheRecord("vertex text") + CacheRecord("fragment text"));
    std::string text;
    EXPECT_TRUE(ShaderCache::ReadRecord(text));
    EXPECT_EQ(text, "vertex text");
    EXPECT_TRUE(ShaderCache::ReadRecord(text));
    EXPECT_EQ(text, "fragment text");
    EXPECT_FALSE(ShaderCache::ReadRecord(text)); // ended
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(ShaderCache::IsDamaged());
}

TEST_F(ShaderCacheReading, MalformedRecordsAreRefused)
{
    const struct { const char* what; std::string bytes; bool damaged; } cases[] = {
        {"length beyond the end", CacheRecord("ok") + LengthOnly(1000) + "short", true},
        {"length of 2^32-1", CacheRecord("ok") + LengthOnly(0xFFFFFFFFu) + "x", true},
        {"file ends inside a length", CacheRecord("ok") + std::string("\x05\x00", 2), false},
        {"empty record", CacheRecord("ok") + LengthOnly(0) + CacheRecord("after"), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        OpenCache(c.bytes);
        std::string text;
        ASSERT_TRUE(ShaderCache::ReadRecord(text));
        EXPECT_EQ(text, "ok");
        EXPECT_FALSE(ShaderCache::ReadRecord(text));
        EXPECT_TRUE(text.empty());
        EXPECT_EQ(ShaderCache::IsDamaged(), c.damaged);
        if (c.damaged)
        {
            EXPECT_FALSE(ShaderCache::ReadRecord(text)); // nothing more is taken from a damaged file
        }
        ShaderCache::Close();
    }
}

TEST(DefineStrings, ExpandAndConcat)
{
    EXPECT_EQ(ExpandDefines(nullptr), "");
    EXPECT_EQ(ExpandDefines(""), "");
    EXPECT_EQ(ExpandDefines("#USE_INST#USE_TEX"), "#define USE_INST\n#define USE_TEX\n");
    EXPECT_EQ(ExpandDefines("junk#USE_NMAP xzyw"), "#define USE_NMAP xzyw\n");
    EXPECT_EQ(ExpandDefines("#SSAO_INC   1.0 / 256.0#A"), "#define SSAO_INC   1.0 / 256.0\n#define A\n");
    // Long define strings are not cut (the composite block's are several hundred characters).
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += "#D" + std::to_string(i);
    EXPECT_EQ(ExpandDefines(many.c_str()).size(), many.size() + 300 * 8 + 300 - 300);
    EXPECT_EQ(ConcatDefines("#A", nullptr, "#B", "", "#C"), "#A#B#C");
    EXPECT_EQ(ConcatDefines(nullptr), "");
}

class ShaderCacheDevice : public GpuDeviceTest
{
};

// Every program of every quality tier compiles and links on this driver from the generated caches,
// read the real way (file system, cache file of the tier, creation order).
TEST_F(ShaderCacheDevice, EveryProgramOfEveryTierCompilesFromTheCache)
{
    for (int32_t tier = -2; tier <= 2; ++tier)
    {
        SCOPED_TRACE(tier);
        device.reset();
        GetGpuProgramCounters() = GpuProgramCounters();
        device = std::make_unique<GraphicsOGL>();
        InitAtTier(tier);
        ASSERT_EQ(g_GraphicsInfo.qualityTier, tier);
        const int32_t expected = tier <= -1 ? 232 : (tier == 0 ? 74 : 66);
        const GpuProgramCounters& counters = GetGpuProgramCounters();
        EXPECT_EQ(counters.fromCache, 26 + expected);
        EXPECT_EQ(counters.composed, 0);
        EXPECT_EQ(counters.failed, 0);
        // The start-up compiles every program but links none: each links on its first use.
        EXPECT_EQ(counters.linkedLater, 0);
        EXPECT_EQ(GpuProgram::ManagedCount(), 26 + expected);
        GraphicsExtensions* r = device->renderer;
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->createdCount, expected);
        EXPECT_EQ(r->failedCount, 0);
        for (GpuProgram* p : device->programs)
            EXPECT_NE(p, nullptr);
        EXPECT_EQ(device->programs[19], device->programs[20]);
        EXPECT_EQ(device->programs[25], device->programs[26]);
        for (GpuProgram* p : r->forwardSet.slots)
            EXPECT_NE(p, nullptr);
        for (const auto& twin : kProgramSetTwins)
            EXPECT_EQ(r->forwardSet.slots[twin[0]], r->forwardSet.slots[twin[1]]);
        const bool deferred = tier <= -1;
        EXPECT_EQ(r->forwardSet.slots[0] == r->secondSet.slots[0], !deferred);
        EXPECT_EQ(r->blur[0] != nullptr, tier <= 0);
        EXPECT_EQ(r->glow[1] != nullptr, tier == 0);
        EXPECT_EQ(r->shadowCasters[8] != nullptr, deferred);
        EXPECT_EQ(r->meshVector != nullptr, tier < 0);
        for (GpuProgram* p : r->composites)
            EXPECT_EQ(p != nullptr, deferred);
        EXPECT_EQ(r->OpaqueComposite(47) != nullptr, deferred);
        EXPECT_EQ(r->DebugComposite(6) != nullptr, deferred);
        EXPECT_NE(r->bonesProgram, nullptr);
        EXPECT_EQ(r->currentSet, &r->forwardSet);
        // The skinned programs got their bone blocks; billboards share the renderer's instance matrices.
        EXPECT_NE(device->programs[9]->GetBones(), nullptr);
        EXPECT_EQ(r->forwardSet.slots[PS_BILLBOARD]->GetBones(), &r->uniforms.instanceMatrices);
        EXPECT_EQ(r->forwardSet.slots[PS_TERRAIN]->GetParams(), &r->uniforms.terrainParams);
        EXPECT_EQ(r->forwardSet.slots[PS_TERRAIN_PACKED]->GetParams(), &r->uniforms.terrainParams);
        EXPECT_EQ(r->forwardSet.slots[PS_TERRAIN_PACKED] == r->secondSet.slots[PS_TERRAIN_PACKED], !deferred);
        if (deferred)
        {
            EXPECT_EQ(r->VegetationComposite(0)->GetCsmBlock(), &r->uniforms.csmVegetation);
        }
        // And every one of them links.
        for (int i = 0; i < GpuProgram::ManagedCount(); ++i)
            EXPECT_TRUE(GpuProgram::ManagedAt(i)->GetOGL()->Linked()) << "program " << i;
        EXPECT_EQ(counters.linkedLater, 26 + expected);
        EXPECT_EQ(counters.failed, 0);
    }
}

// A cache whose next record runs past the end of the file, or whose text does not compile, does not
// stop the start-up: that program is composed instead and the order of the others holds.
TEST_F(ShaderCacheDevice, DamagedOrBrokenCacheTextsFallBackToComposedPrograms)
{
    TempDir root;
    const std::string broken = CacheRecord("#version 140\nthis is not glsl") + CacheRecord("nor this");
    const struct { const char* what; std::string bytes; int32_t fromCache; int32_t composed; } cases[] = {
        {"broken text, then a good program", broken + GoodProgramRecords(), 1, 1},
        {"good program, then a length beyond the end", GoodProgramRecords() + LengthOnly(1u << 20) + "xx", 1, 1},
        {"file ends early", GoodProgramRecords(), 1, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        root.Write("data/comsh/0_3.bsh", c.bytes);
        SetDataRoot(root.Folder().c_str());
        FileSystem::Reset();
        GetGpuProgramCounters() = GpuProgramCounters();
        ASSERT_TRUE(ShaderCache::Open("data/comsh/0_3.bsh"));
        std::unique_ptr<GpuProgram> first(CreateGpuProgram(4, nullptr, nullptr));
        std::unique_ptr<GpuProgram> second(CreateGpuProgram(4, nullptr, nullptr, "#USE_TEX"));
        ShaderCache::Close();
        EXPECT_NE(first, nullptr);
        EXPECT_NE(second, nullptr);
        EXPECT_EQ(GetGpuProgramCounters().fromCache, c.fromCache);
        EXPECT_EQ(GetGpuProgramCounters().composed, c.composed);
    }
}

TEST_F(ShaderCacheDevice, AProgramThatDoesNotCompileIsNotCreated)
{
    SetShaderBody("void main() { this does not compile; }");
    EXPECT_EQ(CreateGpuProgram(4, nullptr, nullptr, "#USE_TEX"), nullptr);
    EXPECT_EQ(GetGpuProgramCounters().failed, 1);
    // A body that compiles but whose stages do not link (mismatched varyings).
    SetShaderBody("#ifdef VERT_SHADER\nout vec4 a;\nvoid main(){a=vec4(1.0);gl_Position=vec4(0.0);}\n#else\n"
                  "in vec3 a;\nout vec4 FragColor;\nvoid main(){FragColor=vec4(a,1.0);}\n#endif\n");
    EXPECT_EQ(CreateGpuProgram(0, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetGpuProgramCounters().failed, 2);
}
