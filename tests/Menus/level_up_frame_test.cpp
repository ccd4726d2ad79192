// The level-up frame and its effects, and the result frame's parts that need no match: the reward amounts'
// format, the covers and when OK shows, the particles of the sparks and the reward burst on a seeded
// generator and a driven clock, the result rows' places and the category table.
#include "Menus/MenuTestKit.h"

#include "Menus/CustomControls/SpriteFXEffects.h"
#include "Menus/CustomControls/TankButton.h"
#include "Menus/LevelUpMenuFrame.h"
#include "Menus/ResultMenuFrame.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Clock.h"

#include <string>

namespace
{
// Checks reward formatting, cover reveals, particle behaviour and row layout by setting up small
// states and reading the frames' and particles' fields directly. The fixture pins the two sources
// of variation before a test body runs: the clock stands at one second and the global generator
// gets a fixed seed. Time then moves when a test advances the clock or sets FrameTime, so
// lifetimes and emissions can be stepped exactly. Particle systems are counted globally, which is
// why teardown clears them before the base fixture's own teardown.
class LevelUpTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        SetTestClockNanos(1'000'000'000);
        SeedGlobalRandom(85);
    }
    void TearDown() override
    {
        // A system left alive here would add to GetCount in the next test, where the effects test
        // expects exactly 4 after OnEnter and 0 after OnLeave.
        SpriteFXPSystem::DeleteAll();
        ResetClocks();
        MenuTest::TearDown();
    }
    // Formats into a local buffer of 64 units and returns a string copy, so the result outlives
    // the buffer and compares by content.
    static std::u16string Currency(int amount)
    {
        char16_t text[64];
        LevelUpMenuFrame::FormatCurrency(amount, text, 64);
        return text;
    }
};

TEST_F(LevelUpTest, CurrencyAmountsUseOneThousandsSeparatorFromAThousandOn)
{
    // The amount splits once at a thousand: 1234567 gives 1234 and 567, shown as +1234,567$ with
    // no second separator. The 1000 row checks that the remainder is padded to three digits, and
    // 999 is the last amount without a separator.
    const struct
    {
        int amount;
        const char16_t* shown;
    } cases[] = {{999, u"+999$"}, {1000, u"+1,000$"}, {1500, u"+1,500$"}, {1234567, u"+1234,567$"}};
    for (const auto& c : cases)
        EXPECT_EQ(Currency(c.amount), c.shown) << c.amount;
}

TEST_F(LevelUpTest, QualitiesOutsideTheTableReadAsZero)
{
    // 4 is the highest quality kept and 5 the first one refused, so the two loops pin the upper
    // edge; -1 does the same below zero.
    for (int q : {0, 1, 4})
        EXPECT_EQ(LevelUpMenuFrame::ClampQuality(q), q);
    for (int q : {-1, 5, 7})
        EXPECT_EQ(LevelUpMenuFrame::ClampQuality(q), 0) << q;
}

TEST_F(LevelUpTest, CurrencyAloneShowsOneCoverAndItsRevealBringsOk)
{
    LevelUpMenuFrame* frame = GetLevelUpMenuFrame();
    LevelUpReward reward;
    reward.level = 12;
    reward.currency = 1500;
    reward.cardId = 987654; // no such card
    frame->SetReward(reward);
    EXPECT_EQ(std::u16string(frame->levelLabel->GetText()), u"12");
    EXPECT_FALSE(frame->cardCover->visible) << "an unknown card has no cover";
    EXPECT_EQ(frame->cardReward, nullptr);
    EXPECT_FALSE(frame->buildCover->visible);
    EXPECT_TRUE(frame->currencyCover->visible);
    EXPECT_FALSE(frame->currencyLabel->visible);
    EXPECT_FALSE(frame->okButton->visible);
    EXPECT_EQ(std::u16string(frame->currencyLabel->GetText()), u"+1,500$");

    // The count is taken just before the click and compared as a difference, so systems that
    // already exist don't matter.
    const int systems = SpriteFXPSystem::GetCount();
    // Calls the cover's callback directly with its own user data, so the wiring is tested without
    // pointer input or layout.
    frame->currencyCover->onClick(frame->currencyCover->userData);
    EXPECT_FALSE(frame->currencyCover->visible);
    EXPECT_TRUE(frame->currencyLabel->visible);
    EXPECT_TRUE(frame->okButton->visible);
    EXPECT_EQ(SpriteFXPSystem::GetCount(), systems + 1) << "the cover bursts open";
    // A hidden cover does nothing.
    frame->RevealCurrency();
    EXPECT_EQ(SpriteFXPSystem::GetCount(), systems + 1);
}

// Without currency there is no currency cover: OK comes once the build is revealed (it would wait for good
// on a hidden label otherwise).
TEST_F(LevelUpTest, ARewardWithoutCurrencyShowsOkOnceTheOtherRewardsAreRevealed)
{
    LevelUpMenuFrame* frame = GetLevelUpMenuFrame();
    LevelUpReward first;
    first.level = 3;
    first.currency = 200;
    // Revealing this first reward leaves the amount label and OK visible, so the second SetReward
    // has old state it must clear on the same frame.
    frame->SetReward(first);
    frame->RevealCurrency();
    ASSERT_TRUE(frame->okButton->visible);

    LevelUpReward second;
    second.level = 4;
    second.currency = 0;
    second.build = "stack";
    frame->SetReward(second);
    EXPECT_FALSE(frame->okButton->visible);
    EXPECT_FALSE(frame->currencyCover->visible);
    EXPECT_FALSE(frame->currencyLabel->visible) << "the earlier amount is not shown again";
    // The checks below dereference buildReward, so the test has to end here if no build was made.
    ASSERT_NE(frame->buildReward, nullptr);
    EXPECT_TRUE(frame->buildCover->visible);
    EXPECT_FALSE(frame->buildReward->visible);
    frame->buildCover->onClick(frame->buildCover->userData);
    EXPECT_TRUE(frame->buildReward->visible);
    EXPECT_TRUE(frame->okButton->visible);
}

TEST_F(LevelUpTest, TheNumberZoomsInWithTheJingleAndTheEffectsLiveWhileShown)
{
    LevelUpMenuFrame* frame = GetLevelUpMenuFrame();
    frame->OnEnter();
    EXPECT_TRUE(frame->HasEffects());
    EXPECT_EQ(SpriteFXPSystem::GetCount(), 4);
    frame->Update();
    ASSERT_FALSE(sound.played.empty());
    EXPECT_EQ(sound.played.front(), MENU_SOUND_LEVEL_UP);
    // With the update before the loop this makes 25 updates, enough for the zoom to end at exactly
    // 1; the jingle must still have been played once.
    for (int i = 0; i < 24; ++i)
    {
        AdvanceTestClock(FrameTime);
        frame->Update();
    }
    EXPECT_FLOAT_EQ(frame->appear, 1.0f);
    EXPECT_FLOAT_EQ(frame->levelLabel->textScale, 1.0f);
    EXPECT_EQ(std::count(sound.played.begin(), sound.played.end(), MENU_SOUND_LEVEL_UP), 1);
    EXPECT_GT(frame->sparks[0]->particles.Length(), 0);
    frame->OnLeave();
    EXPECT_FALSE(frame->HasEffects());
    EXPECT_EQ(SpriteFXPSystem::GetCount(), 0);
}

TEST_F(LevelUpTest, ASparkStaysWhiteUntilHalfItsLifeThenFades)
{
    SpriteFXSparks* sparks = new SpriteFXSparks(100.0f, 100.0f, 1.0f, 0.0f);
    sparks->EmitParticle();
    ASSERT_EQ(sparks->particles.Length(), 1);
    SpriteSystemParticle* p = sparks->particles[0];
    EXPECT_GE(p->lifetime, 0.25f);
    EXPECT_LT(p->lifetime, 1.0f);
    const float life = p->lifetime;
    // A tenth of the particle's own life per step makes the checks independent of the random
    // lifetime. For a life of 0.5 the step is 0.05: steps 1 to 4 (up to 0.20) must be white, step
    // 5 falls on 0.25 and is left unchecked because rounding could put it on either side, and
    // steps 6 to 9 must have faded. Stopping at nine keeps the particle short of its end.
    FrameTime = life / 10.0f;
    for (int step = 1; step <= 9; ++step)
    {
        p->Update();
        const float age = FrameTime * float(step);
        if (age <= life / 2.0f - 1e-4f)
        {
            EXPECT_EQ(p->color[3], 255) << "step " << step;
        }
        else if (age > life / 2.0f + 1e-4f)
        {
            EXPECT_LT(p->color[3], 255) << "step " << step;
        }
    }
    // At nine tenths of the life, a straight fade from the halfway point would leave a fifth of
    // 255, about 51, so the limit of 64 leaves some slack.
    EXPECT_LT(p->color[3], 64) << "nearly gone at the end";
    delete sparks;
}

TEST_F(LevelUpTest, ABurstMakesAboutFortyFourParticlesAQuarterOfThemFlashes)
{
    SpriteFXRewardExplode* burst = new SpriteFXRewardExplode(50.0f, 50.0f);
    int emitted = 0, flashes = 0;
    FrameTime = 1.0f / 60.0f;
    // Counts each particle as it appears (they live longer than the burst).
    for (int i = 0; i < 30 && !burst->stopped; ++i)
    {
        AdvanceTestClock(FrameTime);
        const int before = burst->particles.Length();
        burst->Update();
        // New particles are taken to be those from the old length on, which holds as long as none
        // is removed during the burst.
        for (int k = before; k < burst->particles.Length(); ++k)
        {
            ++emitted;
            // A first keyframe with speed factor 0 marks a flash, a particle that starts without
            // moving.
            flashes += burst->particles[k]->keyframes[0]->speedFactor == 0.0f ? 1 : 0;
        }
    }
    EXPECT_TRUE(burst->stopped);
    EXPECT_NEAR(emitted, 44, 9);
    // With 44 particles, 9 to 13 flashes pass (0.205 to 0.295), while 8 or 14 fail.
    EXPECT_NEAR(float(flashes) / float(emitted), 0.25f, 0.05f);
    delete burst;
}

TEST_F(LevelUpTest, SeededEmissionsRepeat)
{
    // Seeds before the dust is constructed, so draws made by the constructor would repeat as well.
    // Five particles with five values give 25 floats to compare, and one difference is enough to
    // tell two seeds apart.
    const auto draw = [](uint64_t seed) {
        SeedGlobalRandom(seed);
        SpriteFXDust dust(0.0f, 0.0f, -1.0f, 0.0f);
        for (int i = 0; i < 5; ++i)
            dust.EmitParticle();
        std::vector<float> out;
        for (SpriteSystemParticle* p : dust.particles)
            out.insert(out.end(), {p->lifetime, p->rotation, p->velocity.x, p->velocity.y, float(p->module)});
        return out;
    };
    EXPECT_EQ(draw(7), draw(7));
    EXPECT_NE(draw(7), draw(8));
    SeedGlobalRandom(7);
    SpriteFXDust dust(0.0f, 0.0f, -1.0f, 0.0f);
    dust.EmitParticle();
    SpriteSystemParticle* p = dust.particles[0];
    EXPECT_GE(p->module, 8);
    EXPECT_LE(p->module, 11);
    EXPECT_LT(p->velocity.x, 0.0f) << "dust streams along its direction, within pi/16";
    // For a velocity of length 1 turned by at most pi/16, the sideways part is at most sin(pi/16),
    // about 0.195; the small addition absorbs rounding.
    EXPECT_LE(std::fabs(p->velocity.y), std::sin(3.14159265f / 16.0f) + 1e-4f);
}

TEST_F(LevelUpTest, ResultRowsSitEvenlyWithTheLastAtTheBottomAndLowerOnA480WideScreen)
{
    const int h = 400, n = 6;
    // Half of the height that six rows of 35 leave free: (400 - 210) / 2 = 95. The first row
    // starts at 95 and the second at 130. The last gets this margin twice, 190 + 175 = 365, and so
    // ends at 400.
    const float c = (400.0f - 35.0f * 6) / 2.0f;
    EXPECT_FLOAT_EQ(PointsPanel::RowOffset(0, n, h, 960), c);
    EXPECT_FLOAT_EQ(PointsPanel::RowOffset(1, n, h, 960), c + 35.0f);
    EXPECT_FLOAT_EQ(PointsPanel::RowOffset(n - 1, n, h, 960), 2.0f * c + 35.0f * (n - 1));
    EXPECT_FLOAT_EQ(PointsPanel::RowOffset(n - 1, n, h, 960) + 35.0f, float(h)) << "the last row ends at the bottom";
    EXPECT_FLOAT_EQ(PointsPanel::RowOffset(0, n, h, 480), c + 6.0f);
    // One pixel wider than 480 and the extra 6 is gone: the row is back at 95 instead of 101.
    EXPECT_FLOAT_EQ(PointsPanel::RowOffset(0, n, h, 481), c);
}

TEST_F(LevelUpTest, CategoryKindsHaveTheirCaptionsAndFormats)
{
    const struct
    {
        int kind, text;
        const char* format;
    } cases[] = {{1, 437, "%d XP"}, {9, 434, "%d XP"}, {3, 442, "%d XP"}, {10, 1358, "%d XP"},
                 {11, 1366, "%d XP"}, {12, 1367, "%d"},   {6, 1354, "%d"},   {13, 441, "%d"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(ResultMenuFrame::CategoryTextId(c.kind), c.text) << c.kind;
        EXPECT_STREQ(ResultMenuFrame::CategoryFormat(c.kind), c.format) << c.kind;
    }
    // A kind without a caption gives -1, so a caller must check the id before looking up a text.
    EXPECT_EQ(ResultMenuFrame::CategoryTextId(14), -1);
}
} // namespace
