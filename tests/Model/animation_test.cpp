/*
 * Checks keyframe animation from the sampling of one track up to the place of a skinned vertex,
 * then clip files and frame ranges. Models are built in code, some of them written to a file and
 * loaded back, and the results are compared with values worked out by hand. PoseLimbs sets the
 * limbs for a time and UpdateBonePalette then makes the matrices that move vertices, so the calls
 * go in that order. Clips reach a limb through its numbered track slots, which LinkClipTracks
 * fills.
 */
#include <cmath>

#include "ModelTestFixture.h"

namespace
{
const float kS45 = std::sqrt(0.5f);

// Scale is fixed at one and the rotation defaults to the identity, so expected positions depend
// only on the positions passed in.
AnimKey AnimTestKey(float t, Vector3 p, Quaternion q = Quaternion(0, 0, 0, 1))
{
    AnimKey k;
    k.time = t;
    k.position = p;
    k.scale = Vector3{1, 1, 1};
    k.rotation = q;
    return k;
}

// The palette matrix is stored row by row with its translation in elements 3, 7 and 11, unlike a
// limb's world matrix, whose y translation is read from element 13.
Vector3 AnimTestPalettePoint(const Matrix3x4& m, const Vector3& p)
{
    return Vector3{m.m[0] * p.x + m.m[1] * p.y + m.m[2] * p.z + m.m[3],
                   m.m[4] * p.x + m.m[5] * p.y + m.m[6] * p.z + m.m[7],
                   m.m[8] * p.x + m.m[9] * p.y + m.m[10] * p.z + m.m[11]};
}
} // namespace

using AnimationTest = ModelFixture;

TEST_F(AnimationTest, TrackSamplesInterpolateAndFallBack)
{
    AnimTrack track;
    track.keys = new AnimKey[3]{AnimTestKey(0, {0, 0, 0}), AnimTestKey(1, {2, 0, 0}), AnimTestKey(3, {2, 4, 0})};
    track.keyCount = 3;
    struct Case
    {
        float t;
        Vector3 p;
    };
    // The keys stand at 0, 1 and 3, so t = 2 is halfway through the second span and y becomes 0 +
    // 0.5 * 4 = 2. Past the last key its value holds; nothing is extrapolated.
    const Case cases[] = {
        {0.5f, {1, 0, 0}}, {1.0f, {2, 0, 0}}, {2.0f, {2, 2, 0}}, {3.0f, {2, 4, 0}},
        {-1.0f, {2, 4, 0}}, // before the first key: the last key
        {5.0f, {2, 4, 0}},
    };
    for (const Case& c : cases)
    {
        AnimSample s;
        track.Sample(c.t, s);
        EXPECT_FLOAT_EQ(s.time, c.t);
        EXPECT_NEAR(s.position.x, c.p.x, 1e-6f) << c.t;
        EXPECT_NEAR(s.position.y, c.p.y, 1e-6f) << c.t;
    }
    // With a single key Sample reports time -1 instead of the time asked for.
    track.keyCount = 1;
    AnimSample s;
    track.Sample(0.5f, s);
    EXPECT_EQ(s.time, -1.0f);
    // Equal key times use the later key.
    track.keyCount = 3;
    track.keys[1].time = 0.0f;
    track.Sample(0.0f, s);
    EXPECT_FLOAT_EQ(s.position.x, 2.0f);
}

TEST_F(AnimationTest, SkinnedColumnPosesToHandComputedTransforms)
{
    Model* built = CreateSkinnedColumnModel();
    WriteBytes("data/models/anims/column.glm", ModelTestGlmBytes(*built));
    delete built;
    Model* m = LoadModel("data/models/anims/column.glm");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->limbs.Length(), 2);
    ASSERT_NE(m->FindClip("bend"), nullptr);
    Limb* tip = m->FindLimb("bone_tip");
    ASSERT_NE(tip, nullptr);
    ASSERT_NE(tip->tracks[0], nullptr);
    EXPECT_EQ(tip->parent, m->limbs[0]);

    struct Case
    {
        float t;
        float angle; // of bone_tip about +z
    };
    // The tip makes a quarter turn in one second, so halfway through it must stand at 45 degrees.
    const Case cases[] = {{0.0f, 0.0f}, {0.5f, 0.25f * 3.14159265f}, {1.0f, 0.5f * 3.14159265f}};
    for (const Case& c : cases)
    {
        m->PoseLimbs(c.t, 0);
        m->UpdateBonePalette();
        const float cs = std::cos(c.angle), sn = std::sin(c.angle);
        // world(tip) = T(0,1,0) * Rz(angle)
        EXPECT_NEAR(tip->world.m[0], cs, 1e-5f) << c.t;
        EXPECT_NEAR(tip->world.m[1], sn, 1e-5f) << c.t;
        EXPECT_NEAR(tip->world.m[4], -sn, 1e-5f) << c.t;
        EXPECT_NEAR(tip->world.m[13], 1.0f, 1e-6f) << c.t;
        // The column's top (0, 2, 0) turns about (0, 1, 0).
        const Vector3 top = AnimTestPalettePoint(m->bonePalette[tip->index], Vector3{0, 2, 0});
        // Seen from the pivot the top is (0, 1, 0), which turns into (-sin, cos, 0). Adding the
        // pivot back gives (-sin, 1 + cos, 0), so at t = 1 the top lies at (-1, 1, 0).
        EXPECT_NEAR(top.x, -sn, 1e-5f) << c.t;
        EXPECT_NEAR(top.y, 1.0f + cs, 1e-5f) << c.t;
        EXPECT_NEAR(top.z, 0.0f, 1e-6f) << c.t;
        // The root limb does not move in this clip, so its palette matrix has to leave a point
        // where it was.
        const Vector3 foot = AnimTestPalettePoint(m->bonePalette[0], Vector3{0.1f, 0.5f, 0});
        EXPECT_NEAR(foot.x, 0.1f, 1e-6f);
        EXPECT_NEAR(foot.y, 0.5f, 1e-6f);
    }
    // The skin stream: one influence per vertex, lower ring on limb 0, upper on limb 1.
    const SkinStream* stream = m->skins[0]->stream;
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->boneCount, 2);
    // Record 15 is a vertex of the upper ring. A record begins with four limb index bytes, and
    // four float weights follow at byte 4.
    const uint8_t* top = stream->data + 15 * SKIN_STREAM_STRIDE;
    float w[4];
    std::memcpy(w, top + 4, 16);
    EXPECT_EQ(top[0], 1);
    EXPECT_EQ(top[1], 0);
    EXPECT_FLOAT_EQ(w[0], 1.0f);
    EXPECT_FLOAT_EQ(w[1], 0.0f);
}

TEST_F(AnimationTest, TwoInfluencesFillTwoSlotsOfTheStream)
{
    Model* m = CreateSkinnedColumnModel();
    Skin* skin = m->skins[0];
    // The array and its count are replaced together, because the count says how many entries the
    // array holds.
    delete[] skin->influences[2];
    skin->influences[2] = new SkinInfluence[2];
    skin->influenceCounts[2] = 2;
    skin->influences[2][0] = SkinInfluence{0.75f, 0, m->limbs[1], 1};
    skin->influences[2][1] = SkinInfluence{0.25f, 0, m->limbs[0], 0};
    // The stream is derived from the influences, so it has to be built after they change.
    m->BuildSkinStreams();
    const uint8_t* rec = skin->stream->data + 2 * SKIN_STREAM_STRIDE;
    float w[4];
    std::memcpy(w, rec + 4, 16);
    EXPECT_EQ(rec[0], 1);
    EXPECT_EQ(rec[1], 0);
    // Slots without an influence hold index 0 with weight 0 and so add nothing to the vertex.
    EXPECT_EQ(rec[2], 0);
    EXPECT_EQ(rec[3], 0);
    EXPECT_FLOAT_EQ(w[0], 0.75f);
    EXPECT_FLOAT_EQ(w[1], 0.25f);
    EXPECT_FLOAT_EQ(w[2], 0.0f);
    EXPECT_FLOAT_EQ(w[3], 0.0f);
    delete m;
}

TEST_F(AnimationTest, AnimationFilesAddClipsAndLinkOnlyWithinTheSlots)
{
    Model* built = CreateSkinnedColumnModel();
    WriteBytes("data/models/anims/column.glm", ModelTestGlmBytes(*built));
    delete built;
    Model* m = LoadModel("data/models/anims/column.glm");
    ASSERT_NE(m, nullptr);

    // Two clips; the second has no tracks: nothing is returned, the first stays with its stored name.
    std::vector<uint8_t> gla;
    auto put = [&](const void* d, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(d);
        gla.insert(gla.end(), b, b + n);
    };
    const uint32_t head[2] = {GLM_MAGIC_V3, 2};
    put(head, 8);
    // The times are a start and an end: 2.5 - 1.5 gives the length of 1 expected below.
    const float se[2] = {1.5f, 2.5f};
    const uint32_t abn[3] = {0, 0, 1};
    put(se, 8);
    put(abn, 12);
    const uint32_t track[2] = {1, 2};
    put(track, 8);
    const AnimKey keys[2] = {AnimTestKey(1.5f, {0, 1, 0}), AnimTestKey(2.5f, {0, 2, 0})};
    put(keys, sizeof(keys));
    put("wave", 5);
    while (gla.size() % 4)
        gla.push_back(0);
    const uint32_t empty[5] = {0, 0, 0, 0, 0};
    put(empty, 20);
    put("nothing", 8);
    WriteBytes("data/models/anims/extra.gla", gla);
    EXPECT_EQ(m->LoadClip("data/models/anims/extra.gla"), nullptr);
    ASSERT_EQ(m->clips.Length(), 2);
    AnimClip* wave = m->FindClip("wave");
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->index, 1);
    EXPECT_FLOAT_EQ(wave->length, 1.0f);
    EXPECT_FLOAT_EQ(wave->tracks[0]->keys[0].time, 0.0f); // the start 1.5 moved to 0
    // A clip's track goes into its limb's slot numbered by the clip's index, here 1 because "bend"
    // holds 0.
    EXPECT_TRUE(m->LinkClipTracks());
    EXPECT_EQ(m->limbs[1]->tracks[1], wave->tracks[0]);

    // A file with another magic gives nothing; one clip alone takes the file name.
    ModelTestPut<uint32_t>(gla, 0, GLM_MAGIC_V2);
    WriteBytes("data/models/anims/v2.gla", gla);
    EXPECT_EQ(m->LoadClip("data/models/anims/v2.gla"), nullptr);
    ModelTestPut<uint32_t>(gla, 0, GLM_MAGIC_V3);
    // Byte 4 holds the clip count. With 1 there, reading stops after the first clip, although the
    // bytes of the second still follow.
    ModelTestPut<uint32_t>(gla, 4, 1);
    WriteBytes("data/models/anims/one.gla", gla);
    AnimClip* one = m->LoadClip("data/models/anims/one.gla");
    ASSERT_NE(one, nullptr);
    EXPECT_STREQ(one->name, "one.gla");
    // A track naming a limb the model lacks ends the read.
    ModelTestPut<uint32_t>(gla, 28, 9);
    WriteBytes("data/models/anims/bad.gla", gla);
    EXPECT_EQ(m->LoadClip("data/models/anims/bad.gla"), nullptr);

    // Clips past the 32 track slots of a limb are not linked (and nothing is written past the slots).
    while (m->clips.Length() <= LIMB_MAX_CLIP_SLOTS)
    {
        AnimClip* c = new AnimClip();
        // The index is taken before Add, so it equals the clip's position. The loop ends with one
        // clip more than a limb has slots.
        c->index = m->clips.Length();
        AnimTrack* t = new AnimTrack();
        t->limb = m->limbs[0];
        c->tracks[c->trackCount++] = t;
        m->clips.Add(c);
    }
    EXPECT_FALSE(m->LinkClipTracks());
    EXPECT_EQ(m->limbs[0]->tracks[LIMB_MAX_CLIP_SLOTS - 1], m->clips[LIMB_MAX_CLIP_SLOTS - 1]->tracks[0]);
}

TEST_F(AnimationTest, FrameRangesLoopOrStopAtTheEnd)
{
    Model m;
    m.AddAnimation("walk", 10.0f, 40.0f, 30.0f); // duration 1 s
    EXPECT_FLOAT_EQ(m.animations[0]->duration, 1.0f);
    // 2.5 s wraps to 0.5 s of the one-second range: 10 + 0.5 * 30 = 25.
    EXPECT_NEAR(m.GetAnimationFrame(2.5f, 0, true), 25.0f, 1e-4f);
    EXPECT_FLOAT_EQ(m.GetAnimationFrame(0.5f, 0, false), 25.0f);
    // Without looping the frame stops at end - 1, so the range's end of 40 is not reached.
    EXPECT_FLOAT_EQ(m.GetAnimationFrame(5.0f, 0, false), 39.0f);
    EXPECT_FLOAT_EQ(m.GetAnimationFrame(0.99f, 0, true), 10.0f); // past end - 1: back to the start
    // No animation has index 3, and the answer is frame 0.
    EXPECT_FLOAT_EQ(m.GetAnimationFrame(0.5f, 3, true), 0.0f);
}
