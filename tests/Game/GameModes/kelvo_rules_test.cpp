// The game layer's object rules without a map: kill states and removal (and who lets go of a removed
// object), repositioning and its price, sinking, the rebuilt tank's respawn and the vehicle switch.
#include "Game/Configs/StackCfg.h"
#include "Game/GameMap/Script/defs/BoatDef.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/DamageRecord.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Network/IGameListener.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Stands in for the game's mode: an unlock is recorded instead of carried out, and the player's
// boat and plane are set straight into the inherited fields, since no map places them here.
class RulesKelvo : public GameModeKelvo
{
public:
    // Repeats are kept, so comparing the whole list also shows how often an id was unlocked.
    void UnlockModeAchievement(int id) override { unlocked.push_back(id); }
    void GiveVehicles(GameObject* boat, GameObject* plane)
    {
        m_playerBoat = boat;
        m_playerPlane = plane;
    }
    std::vector<int> unlocked;
};

// The vehicle-switch key: pressed (state 0) or released (state 2).
void VehicleKey(GameModeKelvo* mode, int state)
{
    GameAction action(static_cast<GameActionId>(40), state);
    mode->OnControl(action);
}

// Kept outside the spy, so the states can still be read once the object has been removed.
std::vector<int32_t> g_rulesStates;

// An object that records its states; a lingering one passes through state 1 first.
class StateSpy : public GameObject
{
public:
    explicit StateSpy(bool lingering = false, ObjectDef* def = nullptr) : GameObject(def), m_lingering(lingering) {}
    // The state is noted before the base class acts on it, so any change the base makes in turn
    // would be logged after it, in the order of the calls.
    void SetState(int32_t state) override
    {
        g_rulesStates.push_back(state);
        GameObject::SetState(state);
    }
    bool IsKindFlagA() override { return m_lingering; }
    bool IsGroundUnit() override { return true; }
    // Read from a plain flag, so a test can sink and surface a unit without any water.
    bool IsBelowZeroHeight() override { return underWater; }
    bool underWater = false;

private:
    bool m_lingering;
};

// Keeps just the latest call of each sort. The damage kind is copied out of the record, and it
// starts at -1 so that "no damage yet" differs from kind 0.
class DamageListener : public IGameListener
{
public:
    void OnObjectStateChanged(GameObject*, int32_t, const HitInfo*, bool) override {}
    void OnDamage(GameObject* object, const DamageRecord& record) override
    {
        damaged = object;
        kind = record.kind;
    }
    void OnObjectRepositioned(GameObject* object, const Vector3& at) override
    {
        moved = object;
        position = at;
    }
    GameObject* damaged = nullptr;
    int kind = -1;
    GameObject* moved = nullptr;
    Vector3 position;
};

class KelvoRulesTest : public ::testing::Test
{
protected:
    // The fixed frame time matters to the sinking test, which counts steps: 24 of them make one
    // second.
    void SetUp() override
    {
        mode = new RulesKelvo();
        SetCurrentGameMode(mode);
        FrameTime = 1.0f / 24.0f;
        g_rulesStates.clear();
    }
    void TearDown() override { SetCurrentGameMode(nullptr); }
    RulesKelvo* mode = nullptr;
};
} // namespace

TEST_F(KelvoRulesTest, ADeadObjectIsRemovedInOneStepAndNothingKeepsIt)
{
    mode->CreateCamera();
    GameCamera* camera = mode->GetCamera();
    ASSERT_NE(camera, nullptr);
    // On the host a plain object passes through both states in a single update. A lingering one
    // gets no further than the destroyed state in that update, and a network client changes no
    // state at all.
    const struct
    {
        bool lingering, guest;
        std::vector<int32_t> states;
        bool removed;
    } cases[] = {
        {false, false, {GAMEOBJECT_WRECK, GAMEOBJECT_REMOVED}, true},
        {true, false, {GAMEOBJECT_DESTROYED}, false},
        {false, true, {}, false},
    };
    for (const auto& c : cases)
    {
        g_rulesStates.clear();
        mode->SetNetworkClient(c.guest);
        // After the update this pointer is compared but not dereferenced, because the removal may
        // have ended the object.
        StateSpy* object = new StateSpy(c.lingering);
        mode->AddObject(object);
        object->SetLife(0.0f);
        // Three places hold the object: the camera's target, the camera's followed object and the
        // aimer's target. Removal must clear each of them.
        camera->SetTargetObject(object);
        camera->followed = object;
        AutoAimer::GetInstance()->target = object;
        mode->UpdateObjects();
        EXPECT_EQ(g_rulesStates, c.states) << c.lingering << c.guest;
        EXPECT_EQ(!mode->GetObjects().Contains(object), c.removed);
        if (c.removed)
        {
            EXPECT_EQ(camera->target, nullptr);
            EXPECT_EQ(camera->followed, nullptr);
            EXPECT_EQ(AutoAimer::GetInstance()->target, nullptr);
        }
        else
        {
            // An object that stays keeps its references, so they are dropped by hand. The aimer is
            // a shared instance and would carry the pointer into later tests.
            AutoAimer::GetInstance()->target = nullptr;
            camera->SetTargetObject(nullptr);
            camera->followed = nullptr;
        }
    }
}

TEST_F(KelvoRulesTest, RepositioningCostsHalfTheLifeOnlyOnline)
{
    DamageListener listener;
    mode->SetGameListener(&listener);
    const Vector3 point(10.0f, 2.0f, -4.0f);
    const struct
    {
        bool online;
        bool withPoint;
        float life;
        Vector3 at;
    } cases[] = {
        {false, true, 1.0f, point},
        {true, true, 0.5f, point},
        {false, false, 1.0f, Vector3()}, // no respawn map or navigation: the origin
    };
    for (const auto& c : cases)
    {
        // A new object for each case starts at full life, so the price of one case does not carry
        // over: online 1.0 becomes 0.5, offline it stays 1.0.
        StateSpy object;
        // Starts away from both the point and the origin, so either move can be seen.
        object.SetPosition(Vector3(50.0f, 0.0f, 50.0f));
        mode->SetNetworkClient(c.online);
        mode->RepositionObject(&object, c.withPoint ? &point : nullptr);
        EXPECT_FLOAT_EQ(object.GetLife(), c.life) << c.online;
        EXPECT_EQ(object.GetPosition(), c.at);
        EXPECT_EQ(listener.moved, &object);
        EXPECT_EQ(listener.position, c.at);
    }
    // The listener is a local, while the mode lives on until TearDown, so the mode has to let go
    // of it here.
    mode->SetGameListener(nullptr);
}

// The boat's request leaves it in place and still starts the cooldown, which stands above 299
// right afterwards. The refusal shows up in CanRequestReposition.
TEST_F(KelvoRulesTest, RepositionRequestsStartTheCooldownButSkipBoats)
{
    BoatDef boatDef;
    StateSpy boat(false, &boatDef);
    mode->AddObject(&boat);
    boat.SetPosition(Vector3(5.0f, 0.0f, 5.0f));
    mode->RequestReposition(&boat);
    EXPECT_EQ(boat.GetPosition(), Vector3(5.0f, 0.0f, 5.0f));
    EXPECT_GT(mode->GetRepositionCooldown(), 299.0f);
    EXPECT_FALSE(mode->CanRequestReposition());

    // This object has no definition and so does not count as a boat. It is moved although the
    // cooldown is running: RequestReposition does not check it, so a caller has to ask
    // CanRequestReposition first.
    StateSpy tank;
    mode->AddObject(&tank);
    tank.SetPosition(Vector3(5.0f, 0.0f, 5.0f));
    mode->RequestReposition(&tank);
    EXPECT_EQ(tank.GetPosition(), Vector3());
    // Both objects are locals and must leave the mode's list before they go out of scope.
    mode->RemoveObject(&boat);
    mode->RemoveObject(&tank);
}

TEST_F(KelvoRulesTest, AUnitSunkLongerThanItsLimitDiesOfSinking)
{
    DamageListener listener;
    mode->SetGameListener(&listener);
    StateSpy unit;
    mode->AddObject(&unit);
    unit.underWater = true;
    // Its limit is 3 s: 70 steps stay below it, three more pass it.
    for (int i = 0; i < 70; ++i)
        mode->UpdateSinkingObjects();
    // At 1/24 s a step, 70 steps make about 2.92 s and 73 make about 3.04 s. Step 72 would land on
    // the limit itself, where rounding decides, so nothing is checked there.
    EXPECT_FLOAT_EQ(unit.GetLife(), 1.0f);
    for (int i = 0; i < 3; ++i)
        mode->UpdateSinkingObjects();
    EXPECT_LE(unit.GetLife(), 0.0f);
    // The cause is left in two places: as the attacker mode on the unit, and as the kind in the
    // record the listener receives.
    EXPECT_EQ(unit.GetAttackerMode(), 9);
    EXPECT_EQ(listener.damaged, &unit);
    EXPECT_EQ(listener.kind, 9);
    // Surfacing starts the count again.
    unit.underWater = false;
    mode->UpdateSinkingObjects();
    // One update above water sets the timer to exactly zero, rather than counting it down.
    EXPECT_EQ(unit.GetSinkTimer(), 0.0f);
    mode->SetGameListener(nullptr);
    mode->RemoveObject(&unit);
}

TEST_F(KelvoRulesTest, TheGuestsThirdRebuiltRespawnUnlocksItsAchievementOnce)
{
    mode->CreateCamera();
    TankDef* def = new TankDef();
    TankObject* tank = new TankObject(def);
    // The tank gets its own stack here, and each rebuilt tank gets one below, so every round of
    // the loop starts from the same setup.
    tank->ownStack = new StackCfg();
    mode->AddObject(tank);
    GameActor* actor = new GameActor();
    actor->SetObject(tank);
    mode->AddActor(actor);
    mode->SetPlayerActor(actor);
    mode->SetNetworkClient(true);
    GameObject* current = tank;
    for (int i = 0; i < 5; ++i)
    {
        // The pointer passed in must not be used after this call; the definition is asked for the
        // new tank instead.
        mode->RespawnObject(current, 0.0f);
        // The old tank is gone: a new object of the definition stands in its place.
        current = def->GetObject();
        ASSERT_NE(current, nullptr);
        ASSERT_NE(current->AsTank(), nullptr);
        current->AsTank()->ownStack = new StackCfg();
        EXPECT_EQ(mode->GetCamera()->target, current);
    }
    // The loop runs on past the unlock: five respawns are counted, yet id 27 is recorded a single
    // time.
    EXPECT_EQ(mode->unlocked, (std::vector<int>{27}));
    EXPECT_EQ(mode->GetPlayerRespawnCount(), 5);
    // The mode lets go of the actor and the tank before they are deleted. The definition goes
    // last, because the tank was built from it.
    mode->SetPlayerActor(nullptr);
    mode->RemoveActor(actor);
    mode->RemoveObject(current);
    delete current;
    delete actor;
    delete def;
}

TEST_F(KelvoRulesTest, TheVehicleSwitchGoesTankBoatPlaneTank)
{
    TankObject tank;
    StateSpy boat;
    StateSpy plane;
    GameActor actor;
    actor.SetObject(&tank);
    mode->SetPlayerActor(&actor);
    mode->AddObject(&tank);
    mode->AddObject(&boat);
    mode->AddObject(&plane);
    // Boat and plane start disabled, leaving the tank as the one enabled vehicle, which is the
    // state the loop below expects after each switch.
    mode->DisableObject(&boat);
    mode->DisableObject(&plane);
    VehicleKey(mode, GameActionState::Begin); // the switch acts on the release only
    EXPECT_EQ(mode->GetCurrentVehicle(), nullptr);
    VehicleKey(mode, GameActionState::End); // the first release only takes the tank as the current vehicle
    EXPECT_EQ(mode->GetCurrentVehicle(), &tank);
    // Without a boat nothing changes, even with a plane.
    mode->GiveVehicles(nullptr, &plane);
    VehicleKey(mode, GameActionState::End);
    EXPECT_EQ(mode->GetCurrentVehicle(), &tank);
    EXPECT_EQ(mode->GetPlayerObject(), &tank);
    mode->GiveVehicles(&boat, &plane);
    // The fourth entry repeats the boat to show that the cycle closes after the tank. Each press
    // and release together must move on by one vehicle, not two.
    GameObject* const order[] = {&boat, &plane, &tank, &boat};
    for (GameObject* expected : order)
    {
        VehicleKey(mode, GameActionState::Begin);
        VehicleKey(mode, GameActionState::End);
        EXPECT_EQ(mode->GetCurrentVehicle(), expected);
        EXPECT_EQ(mode->GetPlayerObject(), expected);
        EXPECT_TRUE(expected->IsEnabled());
        // Only the vehicle in use is enabled.
        for (GameObject* other : {static_cast<GameObject*>(&tank), static_cast<GameObject*>(&boat),
                                  static_cast<GameObject*>(&plane)})
        {
            if (other != expected)
            {
                EXPECT_FALSE(other->IsEnabled());
            }
        }
    }
    // The vehicles and the actor are locals, so the mode's fields, its player actor and its object
    // list are all emptied of them before the scope ends.
    mode->GiveVehicles(nullptr, nullptr);
    mode->SetPlayerActor(nullptr);
    for (GameObject* object : {static_cast<GameObject*>(&tank), static_cast<GameObject*>(&boat),
                               static_cast<GameObject*>(&plane)})
        mode->RemoveObject(object);
    actor.SetObject(nullptr);
}
