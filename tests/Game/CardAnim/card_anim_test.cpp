// The 3D card without a device: its script lines, its frame-timed sound events, the tap test on its projected
// corners, and the generated card played through its clips (times to frames).
#include "Game/GameObjects/ObjectModels/CardAnim/CardAnim.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/math/Frustum.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
int g_cardAsserts = 0;
int CountAssert(const char*, const char*)
{
    ++g_cardAsserts;
    return ASSERT_ANSWER_CONTINUE;
}

std::string BuildRoot()
{
    const char* build = getenv("KORVANE_BUILD_DIR");
    return build ? std::string(build) + "/" : std::string("./");
}

// The file system over a data root, put back afterwards.
class CardDataTest : public ::testing::Test
{
  protected:
    void UseRoot(const std::string& root)
    {
        SetDataRoot(root.c_str());
        SetUserFolder(user.Folder().c_str());
        FileSystem::Reset();
    }
    void SetUp() override
    {
        SetAssertAnswerOverride(CountAssert);
        g_cardAsserts = 0;
        savedFrameTime = FrameTime;
    }
    void TearDown() override
    {
        FrameTime = savedFrameTime;
        SetAssertAnswerOverride(nullptr);
        FileSystem::Reset();
        SetDataRoot("../");
        SetUserFolder("");
    }
    TempDir user;
    float savedFrameTime = 0.0f;
};
} // namespace

TEST(CardAnimScriptTest, LinesAddEventsAndClipRanges)
{
    struct Row
    {
        const char* line;
        int events; // in the list afterwards
        int frame;  // of the last event
        int kind;   // of the last event
        const char* name;
    };
    const Row rows[] = {
        {"@12 PlayPSC sparks", 1, 12, 1, "sparks"},
        {"PlaySND data/sounds/cards/flip2.wav 30", 1, 30, 0, "data/sounds/cards/flip2.wav"},
        // Without the frame token a particle event is at frame 0.
        {"PlayPSC glow", 1, 0, 1, "glow"},
        // One token, other commands, a sound without its frame, a bad frame: nothing.
        {"PlaySND", 0, 0, 0, ""},
        {"Explode now", 0, 0, 0, ""},
        {"PlaySND file.wav", 0, 0, 0, ""},
        {"PlaySND file.wav 1x", 0, 0, 0, ""},
        // Commands are case-sensitive.
        {"playsnd file.wav 3", 0, 0, 0, ""},
        // Two spaces make an empty token: the command is then the empty string.
        {"@5  PlayPSC x", 0, 0, 0, ""},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.line);
        CardAnim anim;
        anim.ParseLine(r.line);
        ASSERT_EQ(anim.events.Length(), r.events);
        if (r.events)
        {
            const CardAnim::TEvent& e = anim.events[r.events - 1];
            EXPECT_EQ(e.frame, r.frame);
            EXPECT_EQ(e.kind, r.kind);
            EXPECT_STREQ(e.name, r.name);
            EXPECT_EQ(e.sound, nullptr);
        }
    }

    // A clip by name and by index set the same range; an index outside 0..4 or an unknown name is ignored.
    for (const char* clip : {"FLIP_UP", "2"})
    {
        SCOPED_TRACE(clip);
        CardAnim anim;
        anim.ParseLine((std::string("SetAnim ") + clip + " 10 40").c_str());
        EXPECT_EQ(anim.clipRanges[CardAnim::FLIP_UP][0], 10);
        EXPECT_EQ(anim.clipRanges[CardAnim::FLIP_UP][1], 40);
        for (int i = 0; i < CardAnim::CLIP_COUNT; ++i)
            if (i != CardAnim::FLIP_UP)
            {
                EXPECT_TRUE(anim.clipRanges[i][0] == 0 && anim.clipRanges[i][1] == 1) << i;
            }
    }
    for (const char* line : {"SetAnim 5 10 40", "SetAnim -1 10 40", "SetAnim flip_up 10 40", "SetAnim FLIP_UP 10"})
    {
        SCOPED_TRACE(line);
        CardAnim anim;
        anim.ParseLine(line);
        for (int i = 0; i < CardAnim::CLIP_COUNT; ++i)
            EXPECT_TRUE(anim.clipRanges[i][0] == 0 && anim.clipRanges[i][1] == 1) << i;
    }

    // Names longer than the field are cut to 63 characters.
    CardAnim anim;
    anim.ParseLine(("PlaySND " + std::string(100, 'a') + " 3").c_str());
    ASSERT_EQ(anim.events.Length(), 1);
    EXPECT_EQ(std::strlen(anim.events[0].name), 63u);
}

TEST(CardAnimScriptTest, SoundEventsFireOncePerPassAndOnlyWhenEnabled)
{
    CardAnim anim;
    anim.ParseLine("PlaySND a.wav 10");
    anim.ParseLine("PlaySND b.wav 20");
    anim.ParseLine("@15 PlayPSC sparks");
    // Sounds disabled: the frames pass by silently.
    EXPECT_EQ(anim.StepEvents(0), 0);
    EXPECT_EQ(anim.StepEvents(30), 0);
    EXPECT_EQ(anim.lastFrame, 30);

    anim.soundsEnabled = true;
    anim.lastFrame = -1;
    struct Step
    {
        int frame;
        int sounds;
    };
    // The first step after construction never fires; then each sound once when its frame is reached or
    // passed; the particle event is never fired here.
    const Step steps[] = {{12, 0}, {12, 0}, {14, 0}, {19, 0}, {20, 1}, {21, 0}, {5, 0}, {25, 2}, {25, 0}};
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.frame);
        EXPECT_EQ(anim.StepEvents(s.frame), s.sounds);
        EXPECT_EQ(anim.lastFrame, s.frame);
    }

    anim.SetRevealSound(3, nullptr);
    ASSERT_EQ(anim.events.Length(), 1);
    EXPECT_EQ(anim.events[0].frame, CardAnim::kRevealSoundFrame);
    anim.AddFlipSound();
    ASSERT_EQ(anim.events.Length(), 2);
    EXPECT_EQ(anim.events[1].frame, CardAnim::kFlipSoundFrame);
    EXPECT_STREQ(anim.events[1].name, "data/sounds/cards/flip2.wav");
    // The reveal has no sound source here and no file: it starts nothing; the flip's file does.
    anim.lastFrame = 0;
    EXPECT_EQ(anim.StepEvents(100), 1);
}

TEST(CardAnimScriptTest, TapsCountOnTheCentralHalfOnly)
{
    // A card from (100, 100) to (200, 300) on the screen.
    const Vector3 corners[4] = {Vector3(100, 100, 0), Vector3(200, 100, 0), Vector3(200, 300, 0), Vector3(100, 300, 0)};
    struct Tap
    {
        int x, y;
        bool hit;
    };
    const Tap taps[] = {{150, 200, true},
                        {126, 151, true},
                        {174, 249, true},
                        // The outer quarter each way, and the central half's own edges.
                        {110, 200, false},
                        {190, 200, false},
                        {150, 120, false},
                        {150, 290, false},
                        {125, 200, false},
                        {175, 200, false},
                        {150, 150, false},
                        {150, 250, false},
                        {50, 50, false}};
    for (const Tap& t : taps)
        EXPECT_EQ(CardAnim::HitTestCorners(corners, t.x, t.y), t.hit) << t.x << "," << t.y;
    // Without a model nothing is hit.
    CardAnim anim;
    EXPECT_FALSE(anim.HitTest(150, 200));
}

TEST(CardAnimScriptTest, QualityMeshNamesAndClipIndices)
{
    const char* names[] = {"q_common_oh", "q_uncommon_oh", "q_rare_oh", "q_epic_oh", "q_legendary_oh"};
    for (int q = 0; q < 5; ++q)
        EXPECT_STREQ(CardAnim::QualityMaterialName(q), names[q]);
    EXPECT_STREQ(CardAnim::QualityMaterialName(5), "");
    EXPECT_STREQ(CardAnim::QualityMaterialName(-1), "");
    EXPECT_EQ(CardAnim::ClipIndex("REVEAL_UP"), 4);
    EXPECT_EQ(CardAnim::ClipIndex("IDLE_DOWN"), 1);
    EXPECT_EQ(CardAnim::ClipIndex("7"), -1);
}

TEST_F(CardDataTest, ScriptsWithoutModelMissingOrClimbingOutGiveNoCard)
{
    TempDir data;
    UseRoot(data.Folder());
    // No script.
    EXPECT_EQ(CardAnim::Load(), nullptr);
    // A script without a model: reported, no card.
    data.Write("data/anims/cardflip_01.anm", "SetAnim FLIP_UP 10 40\r\n@3 PlayPSC x\n");
    FileSystem::Reset();
    EXPECT_EQ(CardAnim::Load(), nullptr);
    EXPECT_GE(g_cardAsserts, 1);
    // A model name that climbs out of the cards' folder is refused (and so gives no card).
    data.Write("data/models/secret.POD", "not a model");
    data.Write("data/anims/cardflip_01.anm", "LoadPOD ../secret.POD\n");
    FileSystem::Reset();
    EXPECT_EQ(CardAnim::Load(), nullptr);
}

TEST_F(CardDataTest, TheGeneratedCardPlaysItsClipsInFrames)
{
    UseRoot(BuildRoot());
    std::unique_ptr<CardAnim> anim(CardAnim::Load());
    if (!anim && !FileSystem::Exists(CardAnim::kScriptFile))
        GTEST_SKIP() << "the generated data is needed";
    ASSERT_NE(anim, nullptr);
    ASSERT_NE(anim->model, nullptr);
    EXPECT_EQ(g_cardAsserts, 0);
    ASSERT_NE(anim->planeMesh, nullptr);
    ASSERT_NE(anim->shadowMesh, nullptr);
    EXPECT_FALSE(anim->planeMesh->visible);
    EXPECT_FALSE(anim->shadowMesh->visible);
    EXPECT_EQ(anim->clipRanges[CardAnim::FLIP_UP][0], 120);
    EXPECT_EQ(anim->clipRanges[CardAnim::FLIP_UP][1], 150);
    // The reveal passes the tiles' reveal and flip sound frames.
    EXPECT_LT(anim->clipRanges[CardAnim::REVEAL_UP][0], CardAnim::kRevealSoundFrame);
    EXPECT_GT(anim->clipRanges[CardAnim::REVEAL_UP][1], CardAnim::kFlipSoundFrame);
    const Model& model = *anim->model->model;
    ASSERT_EQ(model.animations.Length(), CardAnim::CLIP_COUNT);
    EXPECT_STREQ(model.animations[CardAnim::REVEAL_UP]->name, "REVEAL_UP");
    EXPECT_FLOAT_EQ(model.animations[CardAnim::FLIP_UP]->duration, 1.0f);
    EXPECT_FALSE(anim->IsPlaying());

    // FLIP_UP at 30 steps a second: the frame after each step, and when the clip has stopped.
    FrameTime = 1.0f / 30.0f;
    anim->PlayClip(CardAnim::FLIP_UP, 1.0f);
    EXPECT_TRUE(anim->IsPlaying());
    struct Row
    {
        int steps; // total steps so far
        int frame;
        bool playing;
    };
    const Row rows[] = {{1, 121, true}, {15, 135, true}, {29, 149, true}, {31, 149, false}, {40, 149, false}};
    int done = 0;
    for (const Row& r : rows)
    {
        for (; done < r.steps; ++done)
            anim->Update();
        SCOPED_TRACE(r.steps);
        EXPECT_NEAR(anim->GetFrame(), float(r.frame), 0.01f);
        EXPECT_EQ(anim->IsPlaying(), r.playing);
    }

    // Resting face down: the last pose of FLIP_DOWN after one step.
    anim->ShowFlipDownEnd();
    EXPECT_TRUE(anim->IsPlaying());
    anim->Update();
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_NEAR(anim->GetFrame(), 119.0f, 0.01f);
}

TEST_F(CardDataTest, AProjectedCardIsHitOnItsMiddleOnly)
{
    UseRoot(BuildRoot());
    std::unique_ptr<CardAnim> anim(CardAnim::Load());
    if (!anim)
        GTEST_SKIP() << "the generated data is needed";
    // The card stood up 50 units in front of the eye under a 45-degree camera over a 400 x 400 screen.
    Frustum frustum;
    frustum.Update(Matrix::MakePerspective(0.7853982f, 1.0f, 0.01f, 1000.0f), Matrix::Identity);
    Matrix placed = MakeTranslationMatrix(Vector3(0.0f, 0.0f, -50.0f));
    placed.RotateX(1.5707963f);
    anim->SetTransform(placed);
    EXPECT_TRUE(anim->HitTest(200, 200, frustum, 400, 400));
    anim->ComputeScreenCorners(frustum, 400, 400);
    const Vector3* c = anim->corners;
    // A rectangle round the centre, wider in y (the card's long side).
    EXPECT_LT(c[0].x, 200.0f);
    EXPECT_GT(c[1].x, 200.0f);
    EXPECT_LT(c[0].y, 200.0f);
    EXPECT_GT(c[2].y, 200.0f);
    EXPECT_GT(c[2].y - c[0].y, c[1].x - c[0].x);
    const int outerX = int(c[0].x + (c[1].x - c[0].x) * 0.1f);
    EXPECT_FALSE(anim->HitTest(outerX, 200, frustum, 400, 400));
    const int outerY = int(c[2].y - (c[2].y - c[0].y) * 0.1f);
    EXPECT_FALSE(anim->HitTest(200, outerY, frustum, 400, 400));
    EXPECT_FALSE(anim->HitTest(10, 10, frustum, 400, 400));
}
