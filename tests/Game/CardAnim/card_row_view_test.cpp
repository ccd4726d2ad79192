// The card row's group animations (tables of steps to states) and the model view's hover, spin and framing,
// without a device.
#include "Game/GameObjects/ObjectModels/CardAnim/CardAnim.h"
#include "Game/GameObjects/ObjectModels/CardAnim/CardAnimRow.h"
#include "Game/GameObjects/ObjectModels/CardAnim/ModelViewState.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Cards without a model: never busy, so each state moves on as soon as its rule allows.
void AddBareCards(CardAnimRow& row, int n)
{
    for (int i = 0; i < n; ++i)
        row.cards.Add(new CardAnim());
}

float CardXOf(const CardAnimRow& row, int i)
{
    return row.cards[i]->GetTransform().m[12];
}

struct FrameTimeScope
{
    explicit FrameTimeScope(float dt) : saved(FrameTime) { FrameTime = dt; }
    ~FrameTimeScope() { FrameTime = saved; }
    float saved;
};
} // namespace

TEST(CardAnimRowTest, LayoutCentresTheRowFifteenApart)
{
    struct Row
    {
        int n;
        std::vector<float> xs;
    };
    const Row rows[] = {{1, {0.0f}}, {2, {-7.5f, 7.5f}}, {3, {-15.0f, 0.0f, 15.0f}}, {4, {-22.5f, -7.5f, 7.5f, 22.5f}}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.n);
        CardAnimRow row;
        AddBareCards(row, r.n);
        row.Layout();
        for (int i = 0; i < r.n; ++i)
            EXPECT_FLOAT_EQ(CardXOf(row, i), r.xs[size_t(i)]);
    }
    CardAnimRow fresh;
    EXPECT_EQ(fresh.state, 0);
    EXPECT_FALSE(fresh.enabled);
    EXPECT_EQ(fresh.cards.Length(), 0);
}

TEST(CardAnimRowTest, AShuffleIsSixQuarterSecondPhases)
{
    FrameTimeScope dt(0.1f);
    CardAnimRow row;
    AddBareCards(row, 3);
    row.Layout();
    row.enabled = true;
    row.Shuffle();
    // With 0.1 s steps each phase lasts three steps (the timer passes 0.25 at the third).
    struct Step
    {
        int step;
        int state;
        int repeats;
        float x0; // card 0 after the step (placed before the timer moves on)
    };
    const Step steps[] = {{1, 3, 0, -15.0f}, {2, 3, 0, -9.0f},   {3, 4, 0, -3.0f},   {4, 4, 0, 0.0f},
                          {6, 3, 1, -12.0f}, {9, 4, 1, -3.0f},   {12, 3, 2, -12.0f}, {15, 4, 2, -3.0f},
                          {17, 4, 2, -6.0f}, {18, 0, 2, -12.0f}, {19, 0, 2, -12.0f}};
    int done = 0;
    for (const Step& s : steps)
    {
        for (; done < s.step; ++done)
            row.Update();
        SCOPED_TRACE(s.step);
        EXPECT_EQ(row.state, s.state);
        EXPECT_EQ(row.repeats, s.repeats);
        EXPECT_NEAR(CardXOf(row, 0), s.x0, 1e-4f);
        // The middle card never moves; the outer ones mirror each other.
        EXPECT_NEAR(CardXOf(row, 1), 0.0f, 1e-6f);
        EXPECT_NEAR(CardXOf(row, 2), -CardXOf(row, 0), 1e-5f);
    }
}

TEST(CardAnimRowTest, TurnsWalkTheCardsAndFlipAllExceptOneEndsAtOnceAlone)
{
    FrameTimeScope dt(0.1f);
    struct Case
    {
        const char* name;
        int cards;
        void (*start)(CardAnimRow&);
        std::vector<std::pair<int, int>> stateIndex; // after each step
    };
    const Case cases[] = {
        {"flip in turn", 3, [](CardAnimRow& r) { r.FlipAllInTurn(); }, {{2, 1}, {2, 2}, {0, 2}, {0, 2}}},
        {"reveal in turn", 3, [](CardAnimRow& r) { r.RevealAllInTurn(); }, {{6, 1}, {6, 2}, {0, 2}}},
        {"reveal one", 3, [](CardAnimRow& r) { r.RevealOne(2); }, {{0, 2}}},
        {"reset", 2, [](CardAnimRow& r) { r.ResetAll(); }, {{0, 0}}},
        {"flip all but one of one", 1, [](CardAnimRow& r) { r.FlipAllExcept(0); }, {{0, 0}}},
        {"flip all but one", 3, [](CardAnimRow& r) { r.FlipAllExcept(1); }, {{0, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CardAnimRow row;
        AddBareCards(row, c.cards);
        row.enabled = true;
        c.start(row);
        EXPECT_EQ(row.timer, 0.0f);
        for (size_t i = 0; i < c.stateIndex.size(); ++i)
        {
            row.Update();
            EXPECT_EQ(row.state, c.stateIndex[i].first) << "step " << i + 1;
            EXPECT_EQ(row.index, c.stateIndex[i].second) << "step " << i + 1;
        }
    }

    // A disabled row stands still.
    CardAnimRow row;
    AddBareCards(row, 3);
    row.Shuffle();
    row.Update();
    EXPECT_EQ(row.state, 3);
    EXPECT_EQ(row.timer, 0.0f);
}

TEST(CardAnimRowTest, LoadedCardsKeepTheRowWaitingWhileTheyTurn)
{
    TempDir user;
    const char* build = getenv("KORVANE_BUILD_DIR");
    const std::string root = build ? std::string(build) + "/" : std::string("./");
    SetDataRoot(root.c_str());
    SetUserFolder(user.Folder().c_str());
    FileSystem::Reset();
    {
        FrameTimeScope dt(0.05f);
        CardAnimRow row;
        for (int i = 0; i < 2; ++i)
            row.AddCard();
        if (row.cards.Length() != 2)
            GTEST_SKIP() << "the generated data is needed";
        row.enabled = true;
        row.Layout();
        // FLIP_DOWN lasts a third of a second: card 0 turns for seven steps, the row moves on at the eighth and
        // starts card 1 at the ninth.
        row.FlipAllInTurn();
        for (int i = 0; i < 4; ++i)
            row.Update();
        EXPECT_EQ(row.state, 2);
        EXPECT_EQ(row.index, 0);
        EXPECT_TRUE(row.cards[0]->IsPlaying());
        EXPECT_FALSE(row.cards[1]->IsPlaying());
        for (int i = 0; i < 5; ++i)
            row.Update();
        EXPECT_EQ(row.index, 1);
        EXPECT_FALSE(row.cards[0]->IsPlaying());
        EXPECT_TRUE(row.cards[1]->IsPlaying());
        int steps = 0;
        while (row.state != 0 && steps < 40)
            row.Update(), ++steps;
        EXPECT_EQ(row.state, 0);
        EXPECT_GE(steps, 6);
        EXPECT_LE(steps, 8);
        // Flipping all but card 0 watches card 1.
        row.FlipAllExcept(0);
        row.Update();
        EXPECT_EQ(row.state, 7);
        EXPECT_FALSE(row.cards[0]->IsPlaying());
        EXPECT_TRUE(row.cards[1]->IsPlaying());
        row.Clear();
        EXPECT_EQ(row.cards.Length(), 0);
    }
    FileSystem::Reset();
    SetDataRoot("../");
    SetUserFolder("");
}

TEST(ModelViewStateTest, HoverZoomsInAQuarterSecondAndSpinEasesBack)
{
    ModelViewState s;
    EXPECT_EQ(s.hover, 0.0f);
    EXPECT_EQ(s.spinPhase, 0.0f);
    const float rest[4] = {3.0f, 3.0f, 2.6f, 2.5f}, hovered[4] = {3.4f, 3.4f, 3.0f, 1.0f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(s.restLight[i], rest[i]);
        EXPECT_FLOAT_EQ(s.hoverLight[i], hovered[i]);
    }
    struct Step
    {
        bool hovered;
        float dt;
        float hover;
        float spin;
    };
    // Hovered: 0.25 s to full zoom, the spin a tenth of a turn a second; released: back in 0.25 s, the spin
    // easing toward 0 by dt of itself a step.
    const Step steps[] = {{true, 0.1f, 0.4f, 0.01f},       {true, 0.15f, 1.0f, 0.025f},
                          {true, 1.0f, 1.0f, 0.125f},      {false, 0.1f, 0.6f, 0.1125f},
                          {false, 0.15f, 0.0f, 0.095625f}, {false, 0.5f, 0.0f, 0.0478125f}};
    for (const Step& st : steps)
    {
        s.Step(st.hovered, st.dt);
        EXPECT_NEAR(s.hover, st.hover, 1e-5f);
        EXPECT_NEAR(s.spinPhase, st.spin, 1e-5f);
    }
    // The spin wraps after ten seconds of hovering.
    s.spinPhase = 0.95f;
    s.Step(true, 1.0f);
    EXPECT_NEAR(s.spinPhase, 0.05f, 1e-5f);

    // The light colour between rest and full hover.
    s.hover = 0.5f;
    float light[4];
    s.LightColour(light);
    EXPECT_NEAR(light[0], 3.2f, 1e-5f);
    EXPECT_NEAR(light[3], 1.75f, 1e-5f);
}

TEST(ModelViewStateTest, FramingAndOrbit)
{
    // Half sizes (2, 1, 3): radius 3, distance 6 at rest and 5.25 fully hovered, the eye lifted by -0.2.
    const ModelViewFraming rest = ComputeModelViewFraming(Vector3(2, 1, 3), 0.0f);
    EXPECT_FLOAT_EQ(rest.radius, 3.0f);
    EXPECT_FLOAT_EQ(rest.distance, 6.0f);
    EXPECT_FLOAT_EQ(rest.lift, -0.2f);
    EXPECT_FLOAT_EQ(ComputeModelViewFraming(Vector3(2, 1, 3), 1.0f).distance, 5.25f);
    EXPECT_FLOAT_EQ(ComputeModelViewFraming(Vector3(4, 1, 3), 0.0f).radius, 4.0f);

    const float pi = 3.14159265f;
    struct Orbit
    {
        int x, vw;
        float hover;
        float theta;
    };
    // x / vw x 10 pi + hover x pi, wrapped into (-pi, pi].
    const Orbit orbits[] = {{0, 1000, 0.0f, 0.0f},         {50, 1000, 0.0f, 0.5f * pi},   {30, 1000, 0.0f, 0.3f * pi},
                            {150, 1000, 0.0f, -0.5f * pi}, {25, 1000, 1.0f, -0.75f * pi}, {0, 0, 0.5f, 0.5f * pi}};
    for (const Orbit& o : orbits)
        EXPECT_NEAR(ModelViewOrbitAngle(o.x, o.vw, o.hover), o.theta, 1e-4f) << o.x << " " << o.hover;

    // A box turned a quarter about y swaps its x and z reach.
    const Vector3 turned = RotatedHalfSize(Matrix::MakeRotationY(pi / 2.0f), Vector3(2, 1, 3));
    EXPECT_NEAR(turned.x, 3.0f, 1e-4f);
    EXPECT_NEAR(turned.y, 1.0f, 1e-4f);
    EXPECT_NEAR(turned.z, 2.0f, 1e-4f);

    // Without a device nothing is drawn.
    ModelViewState s;
    EXPECT_FALSE(DrawModelInRect(s, static_cast<TankAsmPart*>(nullptr), false, 0, 0, 100, 100));
}
