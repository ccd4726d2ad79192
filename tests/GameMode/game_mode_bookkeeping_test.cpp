// The match's fixed step and its bookkeeping of objects, actors and weapons, seen through a recording mode,
// respawn map, actor, object and weapon that log their calls: the order of one step per match state, the
// respawn map's release at unload, the followed object, the HUD owner on disable, the weapons' hooks and
// actors leaving the match.
#include "tests/GameObjects/CurrentModeFixture.h"

#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMode/GameModeDebugger.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameNavigation/RespawnZones.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Network/IGameListener.h"

#include <string>
#include <vector>

namespace
{
// Recording doubles replace the virtual hooks that a match step, or the adding and removing of
// weapons, calls, and each override appends one line to this shared log. Tests compare the whole
// vector, so a call that is missing, repeated or out of place fails the same check. The log
// outlives every test, so it has to be emptied after the setup and just before the calls under
// test. Listeners, actors and most objects are locals of a test, while the mode belongs to the
// fixture; whatever was registered has to be taken out before the test returns.
std::vector<std::string> g_log;

struct RecordingMode : GameMode
{
    void PreUpdate() override { g_log.push_back("pre-update"); }
    // Unlike the hooks around it, this one goes on to the base, so the real respawn work still
    // runs inside the recorded step.
    void UpdateRespawns() override
    {
        g_log.push_back("respawns");
        GameMode::UpdateRespawns();
    }
    void UpdateObjectEffects() override { g_log.push_back("object effects"); }
    void UpdateGameRules() override { g_log.push_back("game rules"); }
    void UpdateModeRules() override { g_log.push_back("mode rules"); }
    void UpdateAmbientSound() override { g_log.push_back("ambient sound"); }
    void UpdateMapScript() override { g_log.push_back("map script"); }
    void UpdateMatchTimer() override { g_log.push_back("match timer"); }
    // The state under test stays as it is set.
    void UpdateMatchState() override { g_log.push_back("match state"); }
};

struct RecordingListener : IGameListener
{
    // The phase is part of the text, which tells the call that opens the step (0) from the one
    // that closes it (1).
    void Update(int phase) override { g_log.push_back("listener " + std::to_string(phase)); }
    void OnObjectStateChanged(GameObject*, int32_t, const HitInfo*, bool) override {}
};

struct RecordingRespawnMap : RespawnZones
{
    // The counter belongs to the test and must outlive the map, because the destructor writes to
    // it. Null means that nobody counts, as in the step order test.
    explicit RecordingRespawnMap(GameNavigation* navigation, int* deleted = nullptr)
        : RespawnZones(navigation), deletedCount(deleted)
    {
    }
    ~RecordingRespawnMap() override
    {
        if (deletedCount)
            ++*deletedCount;
    }
    void Update() override { g_log.push_back("respawn map"); }
    int* deletedCount;
};

struct RecordingObject : GameObject
{
    void Update() override
    {
        // The flag is read before the base update runs, so the log shows the state in which the
        // step reached the object.
        g_log.push_back(std::string("object flag ") + (GetStepFlag() ? "set" : "clear"));
        GameObject::Update();
    }
};

struct RecordingActor : GameActor
{
    // The actor looks at its object's flag, not at one of its own, and an actor without an object
    // logs "clear". The base update is left out, so no actor behaviour disturbs the step.
    void Update() override
    {
        GameObject* object = GetObject();
        g_log.push_back(std::string("actor flag ") + (object && object->GetStepFlag() ? "set" : "clear"));
    }
};

struct RecordingWeapon : Weapon
{
    void UpdateShots() override { g_log.push_back("weapon"); }
    void OnAddedToGameMode() override { g_log.push_back("added"); }
    void ResetState() override
    {
        // Logging before the base call keeps the log in call order: a target cleared from inside
        // the reset would appear after "reset", while the expected log has it before.
        g_log.push_back("reset");
        Weapon::ResetState();
    }
    void ClearTarget() override
    {
        g_log.push_back("clear target");
        Weapon::ClearTarget();
    }
    void OnRemovedFromGameMode() override { g_log.push_back("removed"); }
};

class BookkeepingTest : public CurrentModeTest
{
protected:
    GameMode* MakeMode() override { return new RecordingMode(); }
    void SetUp() override
    {
        CurrentModeTest::SetUp();
        // This comes after the base setup, so that anything logged while the mode was being set up
        // does not count.
        g_log.clear();
    }
};
} // namespace

TEST_F(BookkeepingTest, OneStepRunsInTheListedOrderForEachMatchState)
{
    // "actor flag set" followed by "object flag clear" fixes where the step flag is dropped: after
    // the actors have run and before the objects run. Moving the clearing to either side changes
    // one of these two lines.
    const std::vector<std::string> match = {
        "listener 0",  "pre-update",      "respawn map",    "actor flag set", "object flag clear",
        "weapon",      "respawns",        "object effects", "game rules",     "mode rules",
        "ambient sound", "map script",    "match timer",    "match state",    "listener 1",
    };
    // Of the fifteen lines above, six remain. The pre-update, the respawns, the object effects and
    // both kinds of rules drop out as well, while the sound, script, timer and state calls keep
    // their relative order.
    const std::vector<std::string> over = {"listener 0",  "ambient sound", "map script",
                                           "match timer", "match state",   "listener 1"};
    const struct
    {
        uint8_t state;
        const std::vector<std::string>& log;
    } cases[] = {
        {MATCH_STATE_WAITING, match},
        {MATCH_STATE_RUNNING, match},
        {MATCH_STATE_OVER, over}, // no respawn map, actors, objects or weapons
    };
    RecordingListener listener;
    mode->SetGameListener(&listener);
    mode->SetRespawnMap(new RecordingRespawnMap(nullptr));
    RecordingObject object;
    mode->AddObject(&object);
    RecordingActor actor;
    actor.SetObject(&object);
    mode->AddActor(&actor);
    auto* weapon = new RecordingWeapon();
    // The weapon is entered both with the object and with the mode, yet the expected log holds a
    // single "weapon" line per step, after the object's. Updating it by both routes would show up
    // as a second line.
    object.AddWeaponEntry(weapon);
    mode->AddWeapon(weapon);
    DebugGraphicUtils* debug = DebugGraphicUtils::Instance();
    debug->switches[DebugGraphicUtils::kSwitchHelpers] = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.state));
        mode->SetMatchState(c.state);
        // Both flags are set anew for each case, because the step of the case before may have
        // cleared them.
        object.SetStepFlag(true);
        object.SetHitMark(true);
        const Color white{255, 255, 255, 255};
        debug->AddRay(Vector3(), Vector3(0, 1, 0), &white, 1);
        debug->AddRay(Vector3(), Vector3(0, 1, 0), &white, 2);
        // Cleared after all the setters, so that only what the step itself calls is compared.
        g_log.clear();
        mode->Update();
        EXPECT_EQ(g_log, c.log);
        // The hit marks go with the step flags, so the map script sees only the hits of its own step.
        EXPECT_EQ(object.GetHitMark(), c.state == MATCH_STATE_OVER);
        // The layer-1 rays are cleared in every state; other layers stay.
        int layer1 = 0, layer2 = 0;
        for (const DebugGraphicUtils::Ray* ray : debug->GetRays())
        {
            layer1 += ray->layer == 1 ? 1 : 0;
            layer2 += ray->layer == 2 ? 1 : 0;
        }
        EXPECT_EQ(layer1, 0);
        // The bound is loose on purpose of the count: rays of layer 2 stay, so each case adds one
        // more to those of the cases before.
        EXPECT_GT(layer2, 0);
    }
    DebugGraphicUtils::ResetInstance();
    // The mode still points at the listener, the actor and the object, all of them locals, so they
    // are taken out before they go out of scope.
    mode->SetGameListener(nullptr);
    mode->RemoveActor(&actor);
    mode->RemoveObject(&object);
}

TEST_F(BookkeepingTest, SlowMotionReachesTheMatchRowsOnly)
{
    // The debugger's time scale is applied between the two time rows and taken off again.
    auto* debugger = new GameModeDebugger();
    debugger->timeScale = 0.5f;
    mode->SetDebugger(debugger);
    RecordingObject object;
    mode->AddObject(&object);
    object.SetBlinkTimer(1.0f);
    // The state matters here: in a match that is over the objects are not updated, and the timer
    // would stay at 1.
    mode->SetMatchState(MATCH_STATE_RUNNING);
    const float step = 1.0f / 24.0f;
    FrameTime = step;
    mode->Update();
    EXPECT_FLOAT_EQ(FrameTime, step);
    // The blink timer shows which step time the object saw. At half speed it loses 0.5 / 24, about
    // 0.0208, and ends near 0.9792; an unscaled step would leave it near 0.9583.
    EXPECT_NEAR(object.GetBlinkTimer(), 1.0f - 0.5f * step, 1e-6f);
    mode->RemoveObject(&object);
}

TEST_F(BookkeepingTest, UnloadReleasesTheRespawnMapWithOrWithoutNavigation)
{
    // The pass with navigation comes first, so the second one also relies on the unload having set
    // the navigation back to null.
    for (const bool withNavigation : {true, false})
    {
        SCOPED_TRACE(withNavigation);
        // The count is taken before the map exists, so the checks are relative: a new map adds
        // exactly one entry and the unload has to take that one away again.
        const int entries = mode->GetMessageSystem().GetLiveEntryCount();
        if (withNavigation)
            mode->SetNavigation(new GameNavigation());
        int deleted = 0;
        mode->SetRespawnMap(new RecordingRespawnMap(mode->GetNavigation(), &deleted));
        EXPECT_EQ(mode->GetMessageSystem().GetLiveEntryCount(), entries + 1);
        mode->Unload();
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(mode->GetRespawnMap(), nullptr);
        EXPECT_EQ(mode->GetNavigation(), nullptr);
        EXPECT_EQ(mode->GetMessageSystem().GetLiveEntryCount(), entries);
        mode->Unload(); // again: nothing is deleted twice
        EXPECT_EQ(deleted, 1);
    }
}

TEST_F(BookkeepingTest, ThePlayersObjectIsFollowedByTheCameraAndTheHud)
{
    auto* camera = new GameCamera();
    mode->SetCamera(camera);
    auto* hud = new GameHUD();
    mode->SetHud(hud);
    GameObject object;
    GameActor actor;
    // The object is never added to the mode; the camera and the HUD reach it through the actor's
    // link alone.
    actor.SetObject(&object);
    const struct
    {
        const char* what;
        GameActor* player;
        GameObject* followed;
    } cases[] = {
        {"an actor with an object", &actor, &object},
        {"no actor", nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        mode->SetPlayerActor(c.player);
        EXPECT_EQ(mode->GetFollowedObject(), c.followed);
        EXPECT_EQ(camera->target, c.followed);
        EXPECT_EQ(hud->GetOwner(), c.followed);
    }
}

TEST_F(BookkeepingTest, DisablingTheHudsOwnerHandsTheHudToThePlayersObject)
{
    auto* hud = new GameHUD();
    mode->SetHud(hud);
    GameObject driven, left, other;
    for (GameObject* o : {&driven, &left, &other})
        mode->AddObject(o);
    GameActor actor;
    actor.SetObject(&driven);
    mode->SetPlayerActor(&actor);
    // The HUD moves only if the disabled object is its owner, and then to the object of the
    // player's actor. In the second row that is the same object, so the owner stays although it is
    // disabled.
    const struct
    {
        const char* what;
        GameObject* owner;
        GameObject* disabled;
        GameObject* ownerAfter;
    } cases[] = {
        {"the owner the player left", &left, &left, &driven},
        {"the player's own object", &driven, &driven, &driven},
        {"another object", &left, &other, &left},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The case before disabled one of the objects, so all are enabled again. The owner is set
        // afterwards, so nothing that enabling does to the HUD can affect the case.
        for (GameObject* o : {&driven, &left, &other})
            mode->EnableObject(o);
        hud->SetOwner(c.owner);
        mode->DisableObject(c.disabled);
        EXPECT_EQ(hud->GetOwner(), c.ownerAfter);
    }
    mode->SetPlayerActor(nullptr);
    for (GameObject* o : {&driven, &left, &other})
        mode->RemoveObject(o);
}

TEST_F(BookkeepingTest, WeaponsHearWhenTheyJoinAndLeaveTheMatch)
{
    // An owner adds the two middle lines. The log is compared once, after both the adding and the
    // removing, so it fixes their order but not which of the two calls causes them.
    const struct
    {
        const char* what;
        bool owned;
        std::vector<std::string> log;
    } cases[] = {
        {"with an owner", true, {"added", "clear target", "reset", "removed"}},
        {"without an owner", false, {"added", "removed"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject owner;
        RecordingWeapon weapon;
        if (c.owned)
            weapon.SetOwner(&owner);
        g_log.clear();
        mode->AddWeapon(&weapon);
        mode->AddWeapon(&weapon); // listed once, told once
        mode->RemoveWeapon(&weapon);
        // Removing a weapon that is no longer listed does nothing; otherwise a second "removed"
        // would be logged.
        mode->RemoveWeapon(&weapon);
        EXPECT_EQ(g_log, c.log);
        EXPECT_EQ(mode->GetWeapons().Length(), 0);
    }
}

TEST_F(BookkeepingTest, ARemovedActorAndItsObjectsForgetEachOther)
{
    const struct
    {
        const char* what;
        bool environment;
        bool player;
    } cases[] = {
        {"an object", false, false},
        {"an environment object", true, false},
        {"the player's object", false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject object;
        object.SetEnvironmentObject(c.environment);
        mode->AddObject(&object);
        GameActor actor;
        actor.SetObject(&object);
        mode->AddActor(&actor);
        if (c.player)
            mode->SetPlayerActor(&actor);
        // Removing the actor has to cut the link on both sides, and for the player's actor also
        // clear the player and the followed object. The object itself stays listed until it is
        // removed below.
        mode->RemoveActor(&actor);
        EXPECT_EQ(object.GetActor(), nullptr);
        EXPECT_EQ(actor.GetObject(), nullptr);
        EXPECT_EQ(mode->GetActors().Length(), 0);
        EXPECT_EQ(mode->GetPlayerActor(), nullptr);
        EXPECT_EQ(mode->GetFollowedObject(), nullptr);
        mode->RemoveObject(&object);
    }
    mode->RemoveActor(nullptr); // nothing
}

TEST_F(BookkeepingTest, ObjectsAreFoundByTheirActorsUid)
{
    GameObject player, unit, anonymous;
    GameActor playerActor, unitActor, anonymousActor;
    // The low word is 7, the same as the other actor's uid, so a comparison of 32 bits would mix
    // the two up.
    playerActor.SetUid(0x100000007LL); // both words matter
    unitActor.SetUid(7);
    const std::pair<GameActor*, GameObject*> pairs[] = {
        {&playerActor, &player}, {&unitActor, &unit}, {&anonymousActor, &anonymous}};
    for (const auto& [actor, object] : pairs)
    {
        mode->AddObject(object);
        actor->SetObject(object);
        mode->AddActor(actor);
    }
    const struct
    {
        int64_t uid;
        GameObject* found;
    } cases[] = {
        {0x100000007LL, &player}, // a player without an AI is found too
        {7, &unit},
        {8, nullptr},
        {0, nullptr}, // no uid names no object
    };
    for (const auto& c : cases)
        EXPECT_EQ(mode->FindObjectByUid(c.uid), c.found) << c.uid;

    // The unit's actor is still listed at this point, so its uid alone is not enough: the object
    // must be in the match too.
    mode->RemoveObject(&unit);
    EXPECT_EQ(mode->FindObjectByUid(7), nullptr);
    for (const auto& [actor, object] : pairs)
    {
        mode->RemoveActor(actor);
        // The unit was already removed above.
        if (object != &unit)
            mode->RemoveObject(object);
    }
}
