// Particle configuration files and their cache: the text form, key-frame thinning, dropped groups and
// invalid data, the emit basis, the per-particle tracks and the cache's names and limits.
#include "effect/ParticleTestSupport.h"

#include <cmath>
#include <string>

#include "SDK/utils/DataBufferExpandable.h"
#include "support/ScopedDataFolders.h"

namespace
{
// Returns the text exactly as written. The length comes from the write position, since the buffer
// grows as needed and its contents need not end in a zero.
std::string WriteText(PConfig& c)
{
    DataBufferExpandable buffer(0);
    EXPECT_TRUE(c.Write(&buffer));
    return std::string(reinterpret_cast<char*>(buffer.GetData()), size_t(buffer.GetPos()));
}

// Keeps the keys in the order given, without sorting or thinning, so a test can build unsorted or
// repeated times on purpose.
PAnimComponent* Component(int type, std::initializer_list<PKeyFrame*> keys)
{
    PAnimComponent* c = new PAnimComponent();
    c->type = type;
    for (PKeyFrame* k : keys)
        c->keyFrames.PushItem(k);
    return c;
}
} // namespace

// Writes a group, reads it back and compares. Searching for the names shows that the file holds
// readable names instead of bare numbers: sound 3 appears as FXS_EXPL_WATER_BIG and the blend as
// ADDI.
TEST_F(EffectTest, TextFormRoundTripsWithNamedValues)
{
    RegisterParticleConfigClasses();
    PConfig c;
    c.soundID = 3;
    c.timeSkip = 0.4f;
    PGroup* g = new PGroup();
    g->blend = PBLEND_ADDI;
    g->type = PTYPE_ARROW;
    g->hazeType = PHAZE_FORCED;
    g->SetName("sparks");
    g->animComponents.PushItem(Component(TPK_COLOR, {Key(0, 0, 0), Key(1, 0, 0)}));
    c.groups.PushItem(g);
    const std::string text = WriteText(c);
    for (const char* name : {"FXS_EXPL_WATER_BIG", "ADDI", "ARROW", "FORCED", "sparks"})
        EXPECT_NE(text.find(name), std::string::npos) << name;
    PConfig back;
    ASSERT_TRUE(back.LoadFromText(text.data(), int(text.size())));
    ASSERT_EQ(back.GroupCount(), 1);
    EXPECT_EQ(back.soundID, 3);
    EXPECT_FLOAT_EQ(back.timeSkip, 0.4f);
    EXPECT_EQ(back.GetGroup(0)->blend, PBLEND_ADDI);
    EXPECT_STREQ(back.GetGroup(0)->name, "sparks");
    // The index by type is not part of the key list itself; loading has to fill it from the
    // components that were read.
    EXPECT_NE(back.GetGroup(0)->components[TPK_COLOR], nullptr);
    // A group read without a blend key blends by alpha.
    PGroup fresh;
    EXPECT_EQ(fresh.blend, PBLEND_BLND);
    PGroup copy;
    copy.CopyFrom(*back.GetGroup(0));
    EXPECT_STREQ(copy.name, "sparks");
    // Compares the two pointers, not the text: the copy must own its name, or changing or
    // destroying one group would affect the other.
    EXPECT_NE(copy.name, back.GetGroup(0)->name);
    EXPECT_EQ(copy.animComponents.items[0]->keyFrames.Length(), 2);
}

TEST_F(EffectTest, ThinningDropsKeysALineReproducesExceptColour)
{
    struct Case
    {
        int type;
        float t[3], v[3];
        int left;
    } cases[] = {
        {TPK_SIZE, {0, 0.5f, 1}, {1.0f, 1.02f, 1.0f}, 2},
        {TPK_COLOR, {0, 0.5f, 1}, {1.0f, 1.02f, 1.0f}, 3},
        {TPK_SIZE, {0, 0.5f, 1}, {1.0f, 1.5f, 1.0f}, 3},
        {TPK_SIZE, {0, 0.5f, 0.5f}, {1.0f, 9.0f, 2.0f}, 2}, // a repeated time goes
        {TPK_SIZE, {0.5f, 0.5f, 0.5f}, {1.0f, 1.0f, 1.0f}, 2},
        {TPK_COLOR, {0, 1, 1}, {0, 0, 0}, 2},
    };
    for (const Case& c : cases)
    {
        PAnimComponent* comp =
            Component(c.type, {Key(c.t[0], c.v[0], c.v[0]), Key(c.t[1], c.v[1], c.v[1]), Key(c.t[2], c.v[2], c.v[2])});
        comp->ThinKeyFrames();
        EXPECT_EQ(comp->keyFrames.Length(), c.left) << "type " << c.type << " middle " << c.v[1];
        // Equal times give a span of zero, and interpolating across it could divide zero by zero.
        // The check makes sure no such value reaches the first key.
        EXPECT_FALSE(std::isnan(comp->keyFrames.items[0]->floatValMin));
        delete comp;
    }
    PAnimComponent* comp = Component(TPK_SIZE, {Key(1, 1, 1), Key(0.5f, 2, 2), Key(0.5f, 3, 3), Key(0, 4, 4)});
    comp->SortKeyFrames();
    EXPECT_EQ(comp->keyFrames.items[0]->time, 0.0f);
    // The keys with values 2 and 3 share the time 0.5 and must keep their input order; dropping
    // the repeated time then leaves three of the four.
    EXPECT_EQ(comp->keyFrames.items[1]->floatValMin, 2.0f) << "stable";
    comp->DropDuplicateTimes();
    EXPECT_EQ(comp->keyFrames.Length(), 3);
    delete comp;
}

// Loads four groups with one fault or more in each area. Group 0 does not animate and is dropped,
// so the old groups 1, 2 and 3 become 0, 1 and 2.
TEST_F(EffectTest, LoadDropsStillGroupsAndInvalidDataAndShiftsIndices)
{
    PConfig* c = PCfgMgr::Register("drops.psc");
    for (int i = 0; i < 4; ++i)
        c->groups.PushItem(new PGroup());
    c->groups.items[0]->animTime = 0.0f;
    c->groups.items[1]->childGrp = 2; // after the drop: index 2 is the old group 3
    // There is no group 7, so the load must reset this index to -1 instead of leaving it to be
    // used for a lookup.
    c->groups.items[1]->pairGrp = 7;
    // Types 11 and -1 lie outside the known track types, so the group must end up without any
    // component.
    c->groups.items[2]->animComponents.PushItem(Component(11, {}));
    c->groups.items[2]->animComponents.PushItem(Component(-1, {}));
    c->groups.items[3]->SetName("last");
    // The values alternate between 0 and 10, so no key lies on the line between its neighbours and
    // thinning cannot shorten the track. The limit on keys therefore has to do it.
    PAnimComponent* huge = Component(TPK_SPEED, {});
    for (int i = 0; i < 200; ++i)
        huge->keyFrames.PushItem(Key(float(i) / 200.0f, float(i % 2) * 10.0f, float(i % 2) * 10.0f));
    c->groups.items[3]->animComponents.PushItem(huge);
    c->FinishLoad();
    ASSERT_EQ(c->GroupCount(), 3);
    EXPECT_STREQ(c->GetGroup(2)->name, "last");
    EXPECT_EQ(c->GetGroup(0)->childGrp, 2);
    EXPECT_EQ(c->GetGroup(0)->pairGrp, -1);
    EXPECT_EQ(c->GetGroup(1)->animComponents.Length(), 0);
    EXPECT_GE(c->droppedItems, 4);
    // What is left fits one particle's store.
    Particle p;
    p.owner = nullptr;
    p.Init(c->GetGroup(2));
    EXPECT_LT(p.rate, 1e29f) << "the tracks were built";
    // Init must fit the tracks without raising the check whose text contains m_tpk; the set-up
    // records such reports instead of showing them.
    EXPECT_FALSE(Reported("m_tpk"));
}

// The axis u lies in elements 0, 4 and 8 of the matrix and the emit direction in 1, 5 and 9. The
// stored direction keeps its length, as (0, 5, 0) shows, while its column in the basis has length
// one. A zero direction becomes straight up.
TEST_F(EffectTest, EmitBasisKeepsTheDirectionAndPicksTheReferenceAxis)
{
    struct Case
    {
        Vector3 dir, kept, u;
    } cases[] = {
        {{0, 5, 0}, {0, 5, 0}, {0, 0, -1}},
        {{0, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {{2, 0, 0}, {2, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        PGroup g;
        g.emitDir = c.dir;
        g.ComputeEmitBasis();
        EXPECT_EQ(g.emitDir.y, c.kept.y);
        EXPECT_EQ(g.emitDir.x, c.kept.x);
        EXPECT_NEAR(g.emitBasis.m[0], c.u.x, 1e-6f);
        EXPECT_NEAR(g.emitBasis.m[4], c.u.y, 1e-6f);
        EXPECT_NEAR(g.emitBasis.m[8], c.u.z, 1e-6f);
        const Vector3 n{g.emitBasis.m[1], g.emitBasis.m[5], g.emitBasis.m[9]};
        EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-4f);
    }
}

TEST_F(EffectTest, TracksHoldTheirEndsAndInterpolateBetweenKeys)
{
    PConfig* c = MakeConfig("tracks.psc");
    PGroup* g = c->GetGroup(0);
    // Removes the size component that MakeConfig added, so that the size track is really absent
    // and reads as zero below.
    g->animComponents.Clear();
    g->animComponents.PushItem(Component(TPK_SPEED, {Key(0.3f, 2, 2), Key(0.6f, 8, 8)}));
    PAnimComponent* colour = Component(TPK_COLOR, {Key(0, 0, 0), Key(1, 0, 0)});
    // Equal minimum and maximum leave no range for a random choice, so the expected colours are
    // exact.
    colour->keyFrames.items[0]->colorMin = colour->keyFrames.items[0]->colorMax = Color(0, 0, 0, 0);
    colour->keyFrames.items[1]->colorMin = colour->keyFrames.items[1]->colorMax = Color(200, 100, 50, 255);
    g->animComponents.PushItem(colour);
    // MakeConfig has already finished the load, so the index by type is stale after the edits
    // above. It must be rebuilt before Init reads the group.
    g->IndexComponents();
    Particle p;
    p.Init(g);
    const float ages[] = {0.0f, 0.2f, 0.3f, 0.45f, 0.6f, 0.9f};
    // Ages before 0.3 hold the first value and ages after 0.6 the last. At 0.45, halfway, the
    // result is 2 + 0.5 * 6 = 5.
    const float speeds[] = {2, 2, 2, 5, 8, 8};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(p.EvaluateTrack(TPK_SPEED, ages[i]), speeds[i], 1e-4f) << ages[i];
    EXPECT_EQ(p.EvaluateTrack(TPK_SIZE, 0.5f), 0.0f) << "no component: zero";
    uint8_t rgba[4];
    p.EvaluateColor(0.5f, rgba);
    EXPECT_EQ(rgba[0], 100);
    EXPECT_EQ(rgba[1], 50);
    // Halfway between 0 and 255 is 127.5, and the fraction is cut off rather than rounded up.
    EXPECT_EQ(rgba[3], 127);
}

// Names are looked up below data/FX and compared with their case. A failed request must leave no
// entry, so the count stays at two after all the refusals.
TEST_F(EffectTest, CacheFindsByExactNameAndRefusesUnsafeOrMissingFiles)
{
    ScopedDataFolders folders;
    RegisterParticleConfigClasses();
    PConfig source;
    source.groups.PushItem(new PGroup());
    source.sizeScale = 3.0f;
    const std::string text = WriteText(source);
    folders.root.Write("data/FX/smoke.psc", text);
    // Has the same content as the lower-case file, so the result does not depend on whether the
    // file system tells the two names apart. The cache has to.
    folders.root.Write("data/FX/Smoke.psc", text);
    // This valid file lies one folder above data/FX, where ../broken.psc would lead. A null result
    // therefore means the path was refused, not that the file was absent.
    folders.root.Write("data/broken.psc", text);
    EXPECT_EQ(PCfgMgr::GetConfig(""), nullptr);
    EXPECT_EQ(PCfgMgr::GetConfig(nullptr), nullptr);
    EXPECT_EQ(PCfgMgr::GetCount(), 0);
    PConfig* smoke = PCfgMgr::GetConfig("smoke.psc");
    ASSERT_NE(smoke, nullptr);
    EXPECT_TRUE(smoke->loaded);
    EXPECT_EQ(smoke->sizeScale, 3.0f);
    EXPECT_EQ(PCfgMgr::GetConfig("smoke.psc"), smoke);
    PConfig* upper = PCfgMgr::GetConfig("Smoke.psc");
    EXPECT_NE(upper, nullptr);
    EXPECT_NE(upper, smoke);
    // The name is 134 characters long, to exceed the length the cache accepts.
    const std::string longName = std::string(130, 'a') + ".psc";
    for (const char* bad : {"../broken.psc", "a/../../broken.psc", "missing.psc", longName.c_str()})
        EXPECT_EQ(PCfgMgr::GetConfig(bad), nullptr) << bad;
    EXPECT_EQ(PCfgMgr::GetCount(), 2);
    folders.root.Write("data/FX/missing.psc", text);
    EXPECT_NE(PCfgMgr::GetConfig("missing.psc"), nullptr) << "a miss is tried again";
}

// Fills every slot with a distinct name. After that a known name must still be found, while a new
// one gets null and a recorded report; no existing entry is replaced to make room.
TEST_F(EffectTest, AFullCacheRefusesTheNextName)
{
    for (int i = 0; i < PCFG_TABLE_SIZE; ++i)
        ASSERT_NE(PCfgMgr::Register(("n" + std::to_string(i)).c_str()), nullptr);
    EXPECT_NE(PCfgMgr::GetConfig("n5"), nullptr) << "known names still answer";
    EXPECT_EQ(PCfgMgr::GetConfig("one_more.psc"), nullptr);
    EXPECT_TRUE(Reported("Expression: p>=0"));
}
