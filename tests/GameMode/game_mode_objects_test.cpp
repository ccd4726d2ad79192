// Objects join, are enabled and disabled with their messages, and respawn at once or from the queue.
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameModeMessages.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Network/IGameListener.h"
#include "SDK/Reflection/MessageSystem/MessageSystemListener.h"
#include "SDK/utils/Debug.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Answering "continue" lets a test run on past a reported misuse, such as adding the same object
// twice. The text is dropped, so these tests judge a misuse only by the state it leaves behind.
int QuietReport(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

// Tallies by message id: the tests see 10001 go out when an object is enabled and 10002 when it is
// disabled. Other ids pass uncounted.
struct MessageCounter : MessageSystemListener
{
    void OnMessage(Message* message) override
    {
        if (message->GetUniqueId() == 10001)
            ++enabled;
        if (message->GetUniqueId() == 10002)
            ++disabled;
    }
    int enabled = 0;
    int disabled = 0;
};

struct RespawnListener : IGameListener
{
    void OnObjectStateChanged(GameObject*, int32_t, const HitInfo*, bool) override {}
    void OnObjectRespawned(GameObject* object) override { respawned.push_back(object); }
    // Kept in call order, with repeats, so a test can check both who respawned first and that
    // nobody did so twice.
    std::vector<GameObject*> respawned;
};

// Each test gets its own mode, made current before the objects join it. The two listeners are
// members of the fixture, so TearDown detaches them from the mode before they are destroyed.
class GameModeObjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetAssertAnswerOverride(&QuietReport);
        mode = new GameMode();
        SetCurrentGameMode(mode);
        mode->GetMessageSystem().AddListener(&counter);
        mode->SetGameListener(&listener);
        // One step is 1/24 s. The expected step counts below rest on this value: a delay of 2.5 s
        // is 2.5 x 24 = 60 steps.
        FrameTime = 1.0f / 24.0f;
    }
    void TearDown() override
    {
        mode->SetGameListener(nullptr);
        mode->GetMessageSystem().RemoveListener(&counter);
        SetCurrentGameMode(nullptr);
        SetAssertAnswerOverride(nullptr);
    }
    // Steps until the object is enabled again; returns the step count (or -1 after 200).
    int StepsUntilEnabled(GameObject& object)
    {
        // 200 steps are about 8.3 s, well past the delay used here. An object that never comes
        // back ends the loop with -1, which then fails the caller's lower bound instead of hanging
        // the test.
        for (int step = 1; step <= 200; ++step)
        {
            mode->UpdateRespawns();
            if (object.IsEnabled())
                return step;
        }
        return -1;
    }
    GameMode* mode = nullptr;
    MessageCounter counter;
    RespawnListener listener;
};
} // namespace

TEST_F(GameModeObjects, EnablingTwiceSendsTwoMessagesAndListensOnce)
{
    GameObject object;
    mode->AddObject(&object);
    // Taken after AddObject, which has already enabled the object and sent the first message. The
    // baseline therefore includes the object's own entry: a second enable must not add another,
    // and a disable must bring the count to one less.
    const int entries = mode->GetMessageSystem().GetLiveEntryCount();
    mode->EnableObject(&object);
    EXPECT_EQ(counter.enabled, 2);
    EXPECT_EQ(mode->GetMessageSystem().GetLiveEntryCount(), entries);
    EXPECT_EQ(mode->GetActiveObjects().Length(), 1);

    // Added again: reported, listed once.
    mode->AddObject(&object);
    EXPECT_EQ(mode->GetObjects().Length(), 1);

    mode->DisableObject(&object);
    EXPECT_EQ(counter.disabled, 1);
    EXPECT_EQ(mode->GetMessageSystem().GetLiveEntryCount(), entries - 1);
    // Disabled again: the message goes out, nothing else changes.
    object.SetRespawnTimer(5.0f);
    // The timer is set only after the first disable, so a repeat that ran the full disable again
    // would show up as a changed timer.
    mode->DisableObject(&object);
    EXPECT_EQ(counter.disabled, 2);
    EXPECT_FLOAT_EQ(object.GetRespawnTimer(), 5.0f);
    EXPECT_EQ(mode->GetActiveObjects().Length(), 0);
    EXPECT_EQ(mode->GetObjects().Length(), 1);
}

TEST_F(GameModeObjects, EnvironmentObjectsAreEnabledButNeverUpdated)
{
    GameObject prop;
    // Set before AddObject, because the flag decides there which list takes the object: the
    // environment list instead of the ordinary one.
    prop.SetEnvironmentObject(true);
    mode->AddObject(&prop);
    EXPECT_TRUE(prop.IsEnabled());
    EXPECT_EQ(mode->GetEnvironmentObjects().Length(), 1);
    EXPECT_EQ(mode->GetObjects().Length(), 0);
    EXPECT_EQ(mode->GetActiveObjects().Length(), 0);
    mode->RemoveObject(&prop);
    EXPECT_EQ(mode->GetEnvironmentObjects().Length(), 0);
}

TEST_F(GameModeObjects, RespawnsComeAtOnceOrWhenTheirTimerRunsOut)
{
    GameObject object;
    mode->AddObject(&object);
    const Vector3 at(5.0f, 0.0f, 7.0f);

    // A delay of 0: back in the same call.
    mode->RespawnObject(&object, 0.0f, &at, nullptr);
    EXPECT_TRUE(object.IsEnabled());
    EXPECT_FLOAT_EQ(object.GetRespawnCounter(), 1.0f);
    EXPECT_EQ(listener.respawned.size(), 1u);
    EXPECT_NEAR(object.GetPosition().x, 5.0f, 1e-4f);

    // 2.5 s at 24 steps a second: the 60th step's countdown reaches 0 (within float rounding, one more).
    mode->RespawnObject(&object, 2.5f, &at, nullptr);
    EXPECT_FALSE(object.IsEnabled());
    const int steps = StepsUntilEnabled(object);
    EXPECT_GE(steps, 60);
    EXPECT_LE(steps, 61);
    EXPECT_EQ(mode->GetRespawnQueue().Length(), 0);

    // No-respawn: disabled and never queued.
    object.SetNoRespawn(true);
    // The object is enabled when this call is made, so the call itself has to disable it. The
    // delay of 3 s is not used.
    mode->RespawnObject(&object, 3.0f, &at, nullptr);
    EXPECT_FALSE(object.IsEnabled());
    EXPECT_EQ(mode->GetRespawnQueue().Length(), 0);
    mode->RemoveObject(&object);
}

TEST_F(GameModeObjects, TwoTimersEndingInOneStepRespawnOnceEach)
{
    GameObject a, b;
    mode->AddObject(&a);
    mode->AddObject(&b);
    mode->RespawnObject(&a, 0.1f, nullptr, nullptr);
    mode->RespawnObject(&b, 0.1f, nullptr, nullptr);
    mode->ScheduleRespawn(&b, 0.1f); // already queued: only the timer changes
    EXPECT_EQ(mode->GetRespawnQueue().Length(), 2);
    // 0.1 s is 2.4 steps: after two steps about 0.017 s is left, and the third ends both timers.
    // Both objects thus leave the queue during one pass, where removing the first must not skip
    // the second or handle it twice.
    for (int i = 0; i < 3; ++i)
        mode->UpdateRespawns();
    EXPECT_TRUE(a.IsEnabled());
    EXPECT_TRUE(b.IsEnabled());
    // Compares order and number together: a was queued before b, and b appears once although it
    // was scheduled twice.
    EXPECT_EQ(listener.respawned, (std::vector<GameObject*>{&a, &b}));
    // Without a definition the start is on the circle of 10000 around the origin.
    Vector3 p;
    Quaternion q;
    mode->GetStartTransform(&a, p, q);
    EXPECT_NEAR(std::sqrt(p.x * p.x + p.z * p.z), 10000.0f, 1.0f);
    mode->RemoveObject(&a);
    mode->RemoveObject(&b);
}
