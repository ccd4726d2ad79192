// The per-object hit record: damage numbers and their lifetime, criticals and their end notices, critical
// displays, and calls with indices outside the record's counts.
#include "CurrentModeFixture.h"

#include "SDK/GameMode/GameModeMessages.h"
#include "SDK/GameObjects/ObjectHitsInformation.h"
#include "SDK/Reflection/MessageSystem/Implementation/MessageSystemManager.h"
#include "SDK/Reflection/MessageSystem/MessageSystemListener.h"

#include <cmath>
#include <vector>

namespace
{
// A record with criticals and displays, as a vehicle's record sets its counts.
struct CountedHits : ObjectHitsInformation
{
    // A virtual call made while the base is being constructed cannot reach the override below, so
    // it is called here, once the base is complete. InitCounts sets the flag again.
    CountedHits()
    {
        m_initialised = false;
        InitCounts();
    }
    void InitCounts() override
    {
        m_initialised = true;
        // Valid criticals are 0 to 3 and valid displays 0 and 1. The out-of-range test depends on
        // 4 and 2 being the first indices outside.
        m_criticalCount = 4;
        m_displayCount = 2;
    }
};

struct CriticalLog : MessageSystemListener
{
    void OnMessage(Message* message) override
    {
        // The cast is unchecked, so this listener may be registered only for the critical-hit
        // message. The fields are copied, which keeps the entries independent of the message's
        // lifetime.
        const auto* hit = static_cast<const Message_CriticalHit*>(message);
        seen.push_back({hit->object, hit->kind, hit->value, hit->duration, hit->ended});
    }
    struct Entry
    {
        GameObject* object;
        int kind;
        float value;
        float duration;
        bool ended;
    };
    std::vector<Entry> seen;
};

struct Target : GameObject
{
    Target() : GameObject(nullptr) {}
};

void SendCritical(GameMode* mode, GameObject* object, int kind, float value, float duration, bool ended)
{
    Message_CriticalHit* message = Message_CriticalHit::Create();
    message->object = object;
    message->kind = kind;
    message->value = value;
    message->duration = duration;
    message->ended = ended;
    // The manager is set before sending so that the message goes through the mode's own system,
    // from which the record under test receives it.
    message->SetManager(&mode->GetMessageSystem());
    message->Send();
}
} // namespace

class ObjectHitsTest : public CurrentModeTest
{
  protected:
    void SetUp() override
    {
        CurrentModeTest::SetUp();
        // Update takes no time argument, so the tests measure time in steps of this length: 7
        // updates are 3.5 s. Another value would invalidate their step counts.
        FrameTime = 0.5f; // exact in binary, so times land on their boundaries
        owner = new Target();
        other = new Target();
    }
    void TearDown() override
    {
        // The records are locals of the test bodies, so they are already gone when the objects
        // they point to are deleted.
        delete owner;
        delete other;
        CurrentModeTest::TearDown();
    }
    Target* owner = nullptr;
    Target* other = nullptr;
};

// The amount counts the whole numbers crossed, not the rounded damage: 10.2 to 9.8 crosses 10 and
// gives 1, while 10.6 to 10.2 crosses none and gives 0.
TEST_F(ObjectHitsTest, AmountIsTheDropInWholeLifePoints)
{
    struct Case
    {
        float damage, lifeAfter;
        int amount;
    } cases[] = {{0.4f, 9.8f, 1}, {0.4f, 10.2f, 0}, {25.0f, 0.0f, 25}, {3.0f, 7.5f, 3}};
    for (const Case& c : cases)
    {
        ObjectHitsInformation hits;
        hits.AddDamageInfo(c.damage, other, c.lifeAfter);
        float x = 0, y = 0, ratio = 0;
        int amount = -1;
        const GameObject* source = nullptr;
        ASSERT_TRUE(hits.GetDamageDrawInfo(0, x, y, amount, ratio, source));
        EXPECT_EQ(amount, c.amount) << c.damage << " off " << c.lifeAfter + c.damage;
        EXPECT_EQ(source, other);
        EXPECT_FLOAT_EQ(ratio, 1.0f);
        // The number rises to the lower right: a = spread x 0.1 + 0.5 with spread in [0.2, 5].
        EXPECT_GT(x, 0.0f);
        EXPECT_LT(y, 0.0f);
        // Since a can lie anywhere from 0.52 to 1.0, the test checks only what holds over that
        // range: the signs and the unit length.
        EXPECT_NEAR(x * x + y * y, 1.0f, 1e-5f);
    }
}

TEST_F(ObjectHitsTest, RecordLivesItsDisplayTimePlusFifteenSeconds)
{
    ObjectHitsInformation hits;
    hits.AddDamageInfo(10.0f, other, 50.0f);
    // 3.5 s of display, 15 s more and a further 5. The value falls with age, so it still reads 5
    // when the record reaches 18.5 s.
    EXPECT_FLOAT_EQ(hits.GetDamageTimeFor(other), 23.5f);
    EXPECT_FLOAT_EQ(hits.GetLastDamageRatio(), 1.0f);
    // Drawn while the ratio is positive: 3.5 s.
    for (int step = 0; step < 7; ++step)
        hits.Update();
    EXPECT_FLOAT_EQ(hits.GetLastDamageRatio(), 0.0f);
    // Kept until 18.5 s (37 steps of 0.5 s), gone one step later.
    for (int step = 7; step < 37; ++step)
        hits.Update();
    // At exactly 18.5 s the record is still there; it goes only once its age is past the limit.
    ASSERT_EQ(hits.GetDamageInfoCount(), 1);
    EXPECT_FLOAT_EQ(hits.GetDamageTimeFor(other), 5.0f);
    EXPECT_TRUE(hits.HasDamageFrom(other));
    hits.Update();
    EXPECT_EQ(hits.GetDamageInfoCount(), 0);
    // -100 means that no record from this source exists.
    EXPECT_FLOAT_EQ(hits.GetDamageTimeFor(other), -100.0f);
    EXPECT_FALSE(hits.HasDamageFrom(other));
}

TEST_F(ObjectHitsTest, LaterRecordsMoveDownWhenOlderOnesEnd)
{
    ObjectHitsInformation hits;
    hits.AddDamageInfo(1.0f, owner, 5.0f);
    for (int step = 0; step < 10; ++step)
        hits.Update();
    hits.AddDamageInfo(2.0f, other, 3.0f);
    // By step 38 (19 s) the first record is past 18.5 s, while the second, added at 5 s, is 14 s
    // old and must have moved to index 0.
    for (int step = 10; step < 38; ++step)
        hits.Update();
    ASSERT_EQ(hits.GetDamageInfoCount(), 1);
    EXPECT_EQ(hits.GetDamageInfo(0).source, other);
    EXPECT_FLOAT_EQ(hits.GetDamageInfo(0).damage, 2.0f);
}

TEST_F(ObjectHitsTest, ZeroDisplayTimeDividesNothing)
{
    ObjectHitsInformation hits;
    hits.SetDamageDisplayTime(0.0f);
    hits.AddDamageInfo(4.0f, other, 10.0f);
    // Starts at 1 so that the 0 expected below must have been written by the call. A 0/0 would
    // give NaN, which fails the comparison too.
    float x = 0, y = 0, ratio = 1;
    int amount = 0;
    const GameObject* source = nullptr;
    ASSERT_TRUE(hits.GetDamageDrawInfo(0, x, y, amount, ratio, source));
    EXPECT_EQ(ratio, 0.0f);
    EXPECT_EQ(hits.GetLastDamageRatio(), 0.0f);
}

TEST_F(ObjectHitsTest, CriticalEndsOnceAndTellsTheMessageSystem)
{
    CriticalLog log;
    // Message 6 of this category is the one CriticalLog casts to.
    mode->GetMessageSystem().AddListenerFor(&log, MESSAGE_CATEGORY_GAMEMODE, 6);
    CountedHits hits;
    hits.SetOwner(owner);
    hits.SetCritical(2, 0.25f, 1.0f, Vector3(1, 2, 3));
    hits.SetCritical(3, 0.5f, 0.0f, Vector3()); // duration 0: never expires
    EXPECT_FLOAT_EQ(hits.GetCritical(2), 0.25f);
    for (int step = 0; step < 6; ++step)
        hits.Update();
    EXPECT_FLOAT_EQ(hits.GetCritical(2), 1.0f);
    EXPECT_FLOAT_EQ(hits.GetCritical(3), 0.5f);
    // Six steps are 3 s, well past the 1 s duration, so a single entry shows that the end is not
    // announced again. It also shows that SetCritical put nothing in the log.
    ASSERT_EQ(log.seen.size(), 1u);
    EXPECT_EQ(log.seen[0].object, owner);
    EXPECT_EQ(log.seen[0].kind, 2);
    EXPECT_FLOAT_EQ(log.seen[0].value, 1.0f);
    EXPECT_FLOAT_EQ(log.seen[0].duration, 0.0f);
    EXPECT_TRUE(log.seen[0].ended);
    hits.Reset();
    // Reset returns even a critical without an expiry to 1, the value of one that is not running.
    EXPECT_FLOAT_EQ(hits.GetCritical(3), 1.0f);
}

TEST_F(ObjectHitsTest, LongestCriticalPrefersTheLowerIndexOnTies)
{
    CountedHits hits;
    EXPECT_EQ(hits.GetLongestCritical(), -1);
    hits.SetCritical(1, 0.5f, 2.0f, Vector3());
    hits.SetCritical(3, 0.5f, 2.0f, Vector3());
    // The lowest index but the shortest time: index decides only between equal times, so 1 wins
    // over both 0 and 3.
    hits.SetCritical(0, 0.5f, 1.0f, Vector3());
    Array<int> running;
    EXPECT_EQ(hits.GetLongestCritical(&running), 1);
    EXPECT_EQ(running.Length(), 3);
    hits.SetCritical(3, 0.5f, 2.5f, Vector3());
    EXPECT_EQ(hits.GetLongestCritical(), 3);
}

TEST_F(ObjectHitsTest, OnlyStartingCriticalsForTheOwnerApply)
{
    CountedHits hits;
    hits.SetOwner(owner);
    struct Case
    {
        bool toOwner;
        bool ended;
        int kind;
        float expected;
    } cases[] = {{false, false, 1, 1.0f}, {true, true, 1, 1.0f}, {true, false, 1, 0.3f}, {true, false, 257, 1.0f}};
    for (const Case& c : cases)
    {
        // Clears the 0.3 an earlier case may have set. The owner is set only once, before the
        // loop, so Reset must keep it for the third case to apply.
        hits.Reset();
        SendCritical(mode, c.toOwner ? owner : other, c.kind, 0.3f, 4.0f, c.ended);
        EXPECT_FLOAT_EQ(hits.GetCritical(1), c.expected) << c.toOwner << c.ended << c.kind;
    }
}

TEST_F(ObjectHitsTest, DisplaysSwitchOffWhenTheirTimeRunsOut)
{
    CountedHits hits;
    EXPECT_EQ(hits.ShowCriticalDisplay(1, 1.0f), 1);
    EXPECT_TRUE(hits.IsCriticalDisplayed(1));
    hits.Update();
    EXPECT_TRUE(hits.IsCriticalDisplayed(1));
    // The second half-second brings the remaining time to exactly 0, which already counts as run
    // out.
    hits.Update();
    EXPECT_FALSE(hits.IsCriticalDisplayed(1));
}

TEST_F(ObjectHitsTest, IndicesOutsideTheCountsAreReportedAndIgnored)
{
    CountedHits hits;
    hits.AddDamageInfo(1.0f, other, 1.0f);
    float x, y, ratio;
    // Has no initial value, so the check for 0 at the end requires the failing call to write it.
    int amount;
    const GameObject* source;
    const struct
    {
        const char* call;
        // Lambdas without captures convert to plain function pointers, which is why the record is
        // passed in as an argument.
        bool (*run)(CountedHits&);
    } cases[] = {
        {"SetCritical -1",
         [](CountedHits& h)
         {
             h.SetCritical(-1, 0.5f, 1.0f, Vector3());
             return h.GetLongestCritical() == -1;
         }},
        {"SetCritical 4",
         [](CountedHits& h)
         {
             h.SetCritical(4, 0.5f, 1.0f, Vector3());
             return h.GetLongestCritical() == -1;
         }},
        {"SetCritical 16",
         [](CountedHits& h)
         {
             h.SetCritical(16, 0.5f, 1.0f, Vector3());
             return h.GetLongestCritical() == -1;
         }},
        {"GetCritical 9", [](CountedHits& h) { return h.GetCritical(9) == 1.0f; }},
        {"ShowCriticalDisplay 2", [](CountedHits& h) { return h.ShowCriticalDisplay(2, 1.0f) == -1; }},
        {"IsCriticalDisplayed -3", [](CountedHits& h) { return !h.IsCriticalDisplayed(-3); }},
        {"GetDamageInfo 1", [](CountedHits& h) { return h.GetDamageInfo(1).source == nullptr; }},
    };
    for (const auto& c : cases)
    {
        const int before = reports;
        EXPECT_TRUE(c.run(hits)) << c.call;
        // Exactly one report per case, so the GetLongestCritical calls that confirm nothing was
        // set must not report anything themselves.
        EXPECT_EQ(reports, before + 1) << c.call;
    }
    const int before = reports;
    EXPECT_FALSE(hits.GetDamageDrawInfo(5, x, y, amount, ratio, source));
    EXPECT_EQ(reports, before + 1);
    EXPECT_EQ(amount, 0);
}

TEST_F(ObjectHitsTest, BaseRecordHasNoCriticals)
{
    ObjectHitsInformation hits;
    EXPECT_EQ(hits.GetCriticalCount(), 0);
    EXPECT_EQ(hits.GetDisplayCount(), 0);
    EXPECT_EQ(hits.GetCriticalIcon(0), -1);
    // The name is non-null even for an index outside the counts, whereas the icon gives -1.
    EXPECT_NE(hits.GetCriticalName(0), nullptr);
}
