// Actors and their brains: links between actor, object, AI and controller, the step, actions, messages,
// difficulty, kinds from definitions, and the controller's first think on a seeded generator.
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Input/GameAction.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"
#include "support/ContinueQuietly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_log;

struct Driven : GameObject
{
    Driven() : GameObject(nullptr) {}
    bool HandleControlEvent(GameAction& action) override
    {
        g_log.push_back("action " + std::to_string(action.id));
        return true;
    }
    void UpdateAI() override { g_log.push_back("object ai"); }
    void OnActorKindChanged(int32_t now, int32_t before) override
    {
        g_log.push_back("kind " + std::to_string(now) + " " + std::to_string(before));
    }
    // The answer has to be chosen before SetObject, since linking is the point at which the score
    // test expects a score to appear.
    bool KeepsActorScore() override { return keeps; }
    bool keeps = false;
};

struct CountingAI : GameAI
{
    CountingAI() : GameAI(7) {}
    // Logging from the destructor is how LinksStepAndBrains sees that the actor really deletes an
    // AI it lets go.
    ~CountingAI() override { g_log.push_back("ai deleted"); }
    void Update() override { g_log.push_back("ai update"); }
    void OnObjectRemoved(GameObject*) override { g_log.push_back("ai removed"); }
};

struct CountingController : AIController
{
    ~CountingController() override { g_log.push_back("controller deleted"); }
    void OnAttached() override { g_log.push_back("attached"); }
    void Update() override
    {
        g_log.push_back("controller update");
        // Passing on to the base keeps the real think timer running; with the log line alone,
        // Think would not be reached from a step.
        AIController::Update();
    }
    void Think() override { ++thinks; }
    void OnObjectRemoved(GameObject*) override { g_log.push_back("controller removed"); }
    int thinks = 0;
};

class GameActorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearObjectIds();
        SetAssertAnswerOverride(ContinueQuietly);
        mode = new GameMode();
        SetCurrentGameMode(mode);
        // A quarter second is exact in binary, so repeated steps add up without rounding error.
        FrameTime = 0.25f;
        g_log.clear();
        object.Create();
        mode->AddObject(&object);
    }
    void TearDown() override
    {
        // The object is a fixture member, so its entry leaves the mode while both still exist.
        mode->RemoveObjectEntry(&object);
        SetCurrentGameMode(nullptr);
        SetAssertAnswerOverride(nullptr);
        ClearObjectIds();
    }
    GameMode* mode = nullptr;
    Driven object;
};
} // namespace

TEST_F(GameActorTest, LinksStepAndBrains)
{
    GameActor actor;
    EXPECT_EQ(actor.GetKind(), ACTOR_KIND_AI);
    EXPECT_EQ(std::u16string(actor.GetName()), u"Actor");
    actor.SetObject(&object);
    EXPECT_EQ(object.GetActor(), &actor);
    auto* ai = new CountingAI();
    auto* controller = new CountingController();
    actor.SetAIAndController(ai, controller);
    EXPECT_EQ(ai->GetActor(), &actor);
    EXPECT_EQ(ai->GetObject(), &object);
    EXPECT_EQ(controller->GetActorAI(), ai);
    // Replacing an AI deletes the old one, so treating this call as a replacement would leave the
    // actor holding a freed pointer.
    actor.SetAI(ai); // the same AI: kept
    EXPECT_EQ(actor.GetAI(), ai);

    g_log.clear();
    object.SetEnabled(true);
    actor.Update();
    EXPECT_EQ(g_log, (std::vector<std::string>{"controller update", "ai update", "object ai"}));

    // Disabled or dead: idle.
    g_log.clear();
    // Two separate reasons to idle are tried before one check of the log: first alive but
    // disabled, then enabled but destroyed.
    object.SetEnabled(false);
    actor.Update();
    object.SetEnabled(true);
    object.SetState(GAMEOBJECT_DESTROYED);
    actor.Update();
    EXPECT_TRUE(g_log.empty());
    object.SetState(GAMEOBJECT_ALIVE);

    // The mode's disable message reaches the controller, then the AI.
    g_log.clear();
    mode->DisableObject(&object);
    EXPECT_EQ(g_log, (std::vector<std::string>{"controller removed", "ai removed"}));

    g_log.clear();
    actor.SetAI(nullptr);
    // A single entry also shows that the controller is not deleted along with the AI.
    EXPECT_EQ(g_log, std::vector<std::string>{"ai deleted"});

    g_log.clear();
    actor.SetKind(ACTOR_KIND_REMOTE);
    // The new kind comes first in the entry: 2 is remote, 1 the AI kind the actor started with.
    EXPECT_EQ(g_log, std::vector<std::string>{"kind 2 1"});
    EXPECT_FALSE(actor.IsUnassignedRemote());
    actor.SetNetworkByte(255);
    EXPECT_TRUE(actor.IsUnassignedRemote());
    EXPECT_EQ(actor.GetTeamId(), object.GetTeamId());
    GameActor idle;
    EXPECT_EQ(idle.GetTeamId(), -1);

    std::u16string longName(80, u'a');
    actor.SetName(longName.c_str());
    EXPECT_EQ(std::u16string(actor.GetName()).size(), 65u);
}

TEST_F(GameActorTest, DifficultyIsKeptInRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN fails every ordered comparison, so a clamp built only on "too small" and "too large"
    // tests could let it through; the last row wants 0 instead.
    const std::pair<float, float> cases[] = {{1.7f, 1.0f}, {-2.0f, 0.0f}, {0.0f, 0.0f}, {0.3f, 0.3f}, {nan, 0.0f}};
    CountingAI ai;
    EXPECT_EQ(ai.GetDifficulty(), 0.5f);
    EXPECT_EQ(ai.GetMode(), 7);
    for (auto [in, out] : cases)
    {
        ai.SetDifficulty(in);
        EXPECT_EQ(ai.GetDifficulty(), out) << in;
    }
}

TEST_F(GameActorTest, ActionsReachTheObjectOnlyWhenAllowed)
{
    GameActor actor;
    GameAction action(5, 0);
    EXPECT_FALSE(actor.OnAction(action));
    actor.SetObject(&object);
    EXPECT_TRUE(actor.OnAction(action));
    mode->SetCamera(new GameCamera());
    mode->GetCamera()->mode = CAMERA_MODE_PLAY_VIEW;
    g_log.clear();
    EXPECT_FALSE(actor.OnAction(action));
    EXPECT_TRUE(g_log.empty());

    // Pending actions run from the last to the first.
    actor.PushAction(new GameAction(1, 0));
    actor.QueueAction(new GameAction(2, 0));
    // The camera is still in play view, so flushing delivers pending actions to the object even
    // though OnAction has just refused one.
    actor.FlushActions();
    EXPECT_EQ(g_log, (std::vector<std::string>{"action 2", "action 1"}));
    EXPECT_EQ(actor.GetPendingActionCount(), 0);
}

TEST_F(GameActorTest, KindsAndValuesFromActorDefinitions)
{
    // The rows sit on the edges: 254 is still a local player and 255 is remote. Cutting the id
    // down to a byte first would turn 300 into 44, a local player, and -1 into 255, a remote one.
    const std::pair<int, int> cases[] = {{300, ACTOR_KIND_REMOTE}, {-1, ACTOR_KIND_AI}, {0, ACTOR_KIND_LOCAL_PLAYER},
                                         {254, ACTOR_KIND_LOCAL_PLAYER}, {255, ACTOR_KIND_REMOTE}};
    for (auto [id, kind] : cases)
    {
        ActorDef def;
        def.actorId = id;
        def.rank = 3;
        def.uid = 42;
        GameActor actor;
        actor.ApplyDefinition(def);
        EXPECT_EQ(actor.GetKind(), kind) << id;
        EXPECT_EQ(actor.GetRank(), 3);
        EXPECT_EQ(actor.GetUid(), 42);
    }
}

TEST_F(GameActorTest, ScoreIsRegisteredForObjectsThatKeepIt)
{
    GameActor actor;
    object.keeps = true;
    actor.SetObject(&object);
    ASSERT_NE(actor.GetScore(), nullptr);
    GameScore* score = actor.GetScore();
    actor.SetObject(&object); // same object: no new score
    EXPECT_EQ(actor.GetScore(), score);
    // The mode's score manager outlives this local actor, so the score is dropped while the actor
    // still exists.
    mode->GetScoringManager()->Clear();
}

TEST_F(GameActorTest, ControllerThinksFirstAfterThreeSecondsAndItsRandomExtra)
{
    SeedGlobalRandom(1234);
    const double extra = static_cast<double>(GlobalRandom().NextU64()) / 18446744073709551616.0;
    // Working out the expected value used up the first draw. Seeding again lets the controller
    // take the same draw, so nothing else may use the generator in between.
    SeedGlobalRandom(1234);
    GameActor actor;
    actor.SetObject(&object);
    auto* controller = new CountingController();
    actor.SetController(controller);
    EXPECT_FLOAT_EQ(controller->GetRandomExtra(), static_cast<float>(extra));
    // Steps of 0.25 s add up exactly: the first step at or past 3 s + extra.
    const int due = static_cast<int>(std::floor((3.0 + extra) / 0.25)) + 1;
    object.SetEnabled(true);
    // With an extra of 0.3, for example, 13 steps reach 3.25 s, short of 3.3, and the 14th reaches
    // 3.5, so due is 14. Checking after each step also catches a think that comes too early.
    for (int step = 1; step <= due; ++step)
    {
        actor.Update();
        EXPECT_EQ(controller->thinks, step == due ? 1 : 0) << step;
    }
    // The timer restarts from zero; the time by which the last step overshot is not carried over.
    EXPECT_EQ(controller->GetThinkTimer(), 0.0f);

    // Without an object a due controller waits.
    actor.SetObject(nullptr);
    controller->ThinkNow();
    EXPECT_EQ(controller->thinks, 1);
}
