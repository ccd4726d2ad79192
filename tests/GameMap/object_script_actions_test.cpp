// The object and team actions of mission scripts against a current game mode with its teams: alliances,
// teams of objects and definitions, invulnerability, positions, display flags and the player's change of
// vehicle.
#include "Game/GameMap/Script/actions/GameScriptActions.h"
#include "Game/GameMap/Script/actions/ScriptActionTables.h"
#include "Game/GameMap/Script/defs/GroundVehicleDef.h"
#include "GameObjects/CurrentModeFixture.h"
#include "utils/LogCapture.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/Script.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptReader.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GroundAssets/MapFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Give sets the protected object link directly, so a test can pair a definition with an object
// without spawning it. It passes no ownership: the fixture's objects list keeps that.
struct PlainDef : ObjectDef
{
    void Give(GameObject* object) { m_object = object; }
};

// The same access for a ground vehicle definition. The speed action tells vehicles from other
// objects by their definition, so that test needs this class.
struct VehicleDef : GroundVehicleDef
{
    void Give(GameObject* object) { m_object = object; }
};

// An object that starts at full life and enabled, with no definition or factory involved.
struct LifeObject : GameObject
{
    explicit LifeObject(float life)
    {
        m_maxLife = life;
        m_life = life;
        SetEnabled(true);
    }
};

class ObjectScriptActionsTest : public CurrentModeTest
{
protected:
    void SetUp() override
    {
        CurrentModeTest::SetUp();
        mode->CreateTeams();
        RegisterGameScriptActions();
        LinkPool::Reset();
        reader.reset(new ScriptReader());
    }
    void TearDown() override
    {
        // Definitions go first, while the objects they point to still exist; the objects follow,
        // and the mode they may have been added to is torn down last. A test that adds fixture
        // objects to the mode must take them out again before this point, or the mode would be
        // left with dangling pointers.
        registry.DeleteAll();
        objects.clear();
        LinkPool::Reset();
        ScriptAction::ResetPrototypes();
        CurrentModeTest::TearDown();
    }
    // A definition named name at the point; with life 0 or more it has an object of that life.
    PlainDef* AddDef(const char* name, const Vector3& at, float life)
    {
        auto* def = new PlainDef();
        def->SetName(name);
        def->SetPosition(at);
        registry.AddDef(def);
        // A life of 0 still makes an object; a negative one, such as the -1 used by the tests,
        // leaves the definition unspawned. Definition and object start at the same point, so a
        // test that needs to tell them apart moves one of them.
        if (life >= 0.0f)
        {
            objects.emplace_back(new LifeObject(life));
            objects.back()->SetPosition(at);
            def->Give(objects.back().get());
        }
        return def;
    }
    // Runs a script text to its end in a single trigger update. Each call adds another trigger
    // named "t" to the registry, all at (7, 8, 9), so a script that refers to "t" gets the same
    // position whichever of them the name finds.
    TriggerDef* Run(const char* text)
    {
        auto* trigger = new TriggerDef();
        trigger->SetName("t");
        trigger->SetPosition(Vector3(7.0f, 8.0f, 9.0f));
        registry.AddDef(trigger);
        reader->Reset();
        reader->SetText("t", text);
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. A failed
        // parse is therefore reported and the steps below still run.
        EXPECT_TRUE(trigger->GetScript()->Parse(*reader)) << text << ": " << reader->GetLastMessage();
        // Names in the script can be looked up only once the trigger and the other definitions are
        // registered, so links are resolved after parsing and before the script is reset and run.
        registry.ResolveLinks();
        trigger->GetScript()->ResolveLinks(&registry);
        trigger->ResetScript();
        trigger->Update();
        // The trigger switches itself off when its script has finished. An action still waiting
        // after one update would leave it enabled and fail here.
        EXPECT_FALSE(trigger->IsEnabled()) << "the script ran to its end: " << text;
        return trigger;
    }

    MapEditor registry;
    std::unique_ptr<ScriptReader> reader;
    std::vector<std::unique_ptr<GameObject>> objects;
};
} // namespace

TEST_F(ObjectScriptActionsTest, AlliancesOneWayOrBoth)
{
    GameTeamList& teams = *mode->GetTeamList();
    // The opposite direction is remembered rather than assumed, so the one-way call can be shown
    // to leave it as it was.
    const int32_t before = teams.GetRelation(1, 0);
    Run("alliance(t1 = TEAM1; t2 = TEAM2; type = ENEMY; both = false)");
    EXPECT_EQ(teams.GetRelation(0, 1), 2);
    EXPECT_EQ(teams.GetRelation(1, 0), before);
    // Leaving out "both" means both directions: TEAM1 and TEAM2 are indices 0 and 1, and both
    // relations change from this one call.
    Run("alliance(t1 = TEAM1; t2 = TEAM2; type = ALLIED)");
    EXPECT_EQ(teams.GetRelation(0, 1), 1);
    EXPECT_EQ(teams.GetRelation(1, 0), 1);
    EXPECT_EQ(reports, 0);
    // Without teams: reported, nothing written.
    Run("alliance(type = ENEMY)");
    EXPECT_GE(reports, 1);
    EXPECT_EQ(teams.GetRelation(0, 1), 1);
}

TEST_F(ObjectScriptActionsTest, TeamsOfObjectsAndOfDefinitions)
{
    PlainDef* spawned = AddDef("spawned", Vector3(), 100.0f);
    PlainDef* later = AddDef("later", Vector3(), -1.0f);
    // Team names count from 1 and ids from 0, so TEAM3 is stored as 2. "later" has no object to
    // take the team, and without mapObj nothing is kept for it.
    Run("team(obj = spawned, later; team = TEAM3)");
    EXPECT_EQ(spawned->GetObject()->GetTeamId(), 2);
    EXPECT_EQ(spawned->team, 0) << "without mapObj the definition keeps its team";
    EXPECT_EQ(later->team, 0);
    // With mapObj a definition that has not spawned takes the team, and the map's factory makes its object in it.
    Run("team(obj = later; team = TEAM4; mapObj = true)");
    EXPECT_EQ(later->team, 3);
    EXPECT_EQ(later->GetObject(), nullptr);
    MapFactory factory;
    std::unique_ptr<GameObject> made(factory.CreateGameObject(*later));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetTeamId(), 3);
    // The definition must drop its link to the factory's object, so that the spawn below starts
    // from a definition without one.
    later->ForgetObject();
    // spawn makes the object through the mode.
    Run("spawn(obj = later)");
    ASSERT_NE(later->GetObject(), nullptr);
    // Ownership of the spawned object moves to this pointer, which also deletes the factory's
    // object. The new one is then taken out of the mode and forgotten by its definition, because
    // it is deleted at the end of this test body, before TearDown runs.
    made.reset(later->GetObject());
    mode->RemoveObject(made.get());
    later->ForgetObject();
}

TEST_F(ObjectScriptActionsTest, InvulnerabilityByGroup)
{
    PlainDef* weak = AddDef("weak", Vector3(), 50.0f);
    PlainDef* strong = AddDef("strong", Vector3(), 150.0f);
    // Cleared explicitly, so that the check after the SINGLE call does not depend on the value a
    // new object starts with.
    strong->GetObject()->SetInvulnerable(false);
    Run("invincible(obj = weak, strong; invincible = true; grouptype = SINGLE)");
    EXPECT_TRUE(weak->GetObject()->IsInvulnerable());
    EXPECT_FALSE(strong->GetObject()->IsInvulnerable()) << "150 life: left alone";
    // SINGLE reached its targets through the definitions named in the script. ALL names none and
    // works on the mode's objects, so they have to be in the mode first.
    for (auto& object : objects)
        mode->AddObject(object.get());
    Run("invincible(invincible = true; grouptype = ALL)");
    EXPECT_TRUE(strong->GetObject()->IsInvulnerable());
    // Without a player these two do nothing.
    Run("invincible(invincible = false; grouptype = ENEMY_TEAM) invincible(invincible = false; grouptype = MY_TEAM)");
    EXPECT_TRUE(strong->GetObject()->IsInvulnerable());
    // The fixture deletes these objects before the mode goes, so the mode must not keep them.
    for (auto& object : objects)
        mode->RemoveObject(object.get());
}

TEST_F(ObjectScriptActionsTest, PositionsFromRawPointsTriggersAndObjects)
{
    PlainDef* mover = AddDef("mover", Vector3(1.0f, 1.0f, 1.0f), 100.0f);
    PlainDef* ghost = AddDef("ghost", Vector3(2.0f, 2.0f, 2.0f), -1.0f);
    PlainDef* anchor = AddDef("anchor", Vector3(-5.0f, 0.0f, 0.0f), 100.0f);
    anchor->GetObject()->SetPosition(Vector3(40.0f, 0.0f, 0.0f)); // its object went elsewhere
    // The offset is added to the raw point: (10, 0, 20) + (1, 2, 3) = (11, 2, 23). The same target
    // goes to the object of "mover" and, as "ghost" has none, to its definition.
    Run("objectposition(obj = mover, ghost; rawPos = (10, 0, 20); offset = (1, 2, 3))");
    EXPECT_FLOAT_EQ(mover->GetObject()->GetPosition().x, 11.0f);
    EXPECT_FLOAT_EQ(mover->GetObject()->GetPosition().z, 23.0f);
    EXPECT_FLOAT_EQ(ghost->GetPosition().y, 2.0f) << "the definition without an object moves";
    EXPECT_FLOAT_EQ(ghost->GetPosition().x, 11.0f);
    Run("objectposition(obj = mover; objPos = t)");
    EXPECT_FLOAT_EQ(mover->GetObject()->GetPosition().x, 7.0f) << "a trigger's position";
    EXPECT_FLOAT_EQ(mover->GetObject()->GetPosition().z, 9.0f);
    // The anchor's definition stays at x = -5 while its object stands at x = 40, so the result
    // shows which of the two was read.
    Run("objectposition(obj = mover; objPos = anchor)");
    EXPECT_FLOAT_EQ(mover->GetObject()->GetPosition().x, 40.0f) << "the object's position, not its definition's";
    // No position given: nothing moves.
    Run("objectposition(obj = mover; offset = (100, 0, 0))");
    EXPECT_FLOAT_EQ(mover->GetObject()->GetPosition().x, 40.0f);
    // A rotation alone turns the object where it stands.
    Run("objectposition(obj = mover; rotation = (0, 90, 0))");
    EXPECT_FLOAT_EQ(mover->GetObject()->GetPosition().x, 40.0f);
}

TEST_F(ObjectScriptActionsTest, DisplayFlags)
{
    PlainDef* marked = AddDef("marked", Vector3(), 100.0f);
    Run("hudinfo(obj = marked; showOnMap = false)");
    EXPECT_TRUE(marked->GetObject()->IsShownOnHudFlag());
    EXPECT_FALSE(marked->GetObject()->IsShownOnMap());
    // showOnMap is true again although this call does not mention it: the action writes both
    // flags, and one left out counts as true.
    Run("hudinfo(obj = marked; showOnHud = false)");
    EXPECT_FALSE(marked->GetObject()->IsShownOnHudFlag());
    EXPECT_TRUE(marked->GetObject()->IsShownOnMap());
}

TEST_F(ObjectScriptActionsTest, ChangeVehicleMakesEnablesAndEntersTheNewOne)
{
    for (bool disable : {true, false})
    {
        SCOPED_TRACE(disable);
        PlainDef* old = AddDef("old", Vector3(), 100.0f);
        PlainDef* parked = AddDef("parked", Vector3(20.0f, 0.0f, 0.0f), -1.0f);
        mode->AddObject(old->GetObject());
        auto* player = new GameActor();
        // Player and vehicle are linked in both directions, as the action has to find the old
        // vehicle through the player actor.
        player->SetObject(old->GetObject());
        old->GetObject()->SetActor(player);
        mode->AddActor(player);
        mode->SetPlayerActor(player);
        // The first round leaves "disable" out to show that it defaults to true; the second turns
        // it off, and the old vehicle stays enabled.
        Run(disable ? "changeVehicle(object = parked)" : "changeVehicle(object = parked; disable = false)");
        ASSERT_NE(parked->GetObject(), nullptr) << "made";
        EXPECT_TRUE(parked->GetObject()->IsEnabled());
        EXPECT_EQ(player->GetObject(), parked->GetObject());
        EXPECT_EQ(old->GetObject()->IsEnabled(), !disable);
        mode->SetPlayerActor(nullptr);
        mode->RemoveActor(player);
        delete player;
        // The pointer is read before the mode removes the object, since removal makes the
        // definition forget it.
        GameObject* made = parked->GetObject();
        mode->RemoveObject(made);
        mode->RemoveObject(old->GetObject());
        old->GetObject()->SetActor(nullptr);
        // The made object goes before the definitions: it still points at the one it was made from, which
        // forgot it when the mode let it go.
        delete made;
        // The next round adds definitions named "old" and "parked" again, so this round's must be
        // gone or the names would be ambiguous.
        registry.DeleteAll();
        objects.clear();
    }
}

TEST_F(ObjectScriptActionsTest, SpeedsTakeOnlyTheValuesGiven)
{
    LogCapture log;
    auto* def = new VehicleDef();
    def->SetName("car");
    registry.AddDef(def);
    objects.emplace_back(new LifeObject(100.0f));
    GameObject* car = objects.back().get();
    def->Give(car);
    car->SetSpeed(5.0f);
    car->SetMaxSpeed(10.0f);
    Run("speed(obj = car; maxSpd = 20)");
    EXPECT_FLOAT_EQ(car->GetSpeed(), 5.0f);
    EXPECT_FLOAT_EQ(car->GetMaxSpeed(), 20.0f);
    Run("speed(obj = car; newSpd = 7)");
    EXPECT_FLOAT_EQ(car->GetSpeed(), 7.0f);
    EXPECT_FLOAT_EQ(car->GetMaxSpeed(), 20.0f);
    // A value that is no number counts as not given, and the action says so once.
    Run("speed(obj = car; newSpd = 1e39; maxSpd = -1e39)");
    EXPECT_FLOAT_EQ(car->GetSpeed(), 7.0f);
    EXPECT_FLOAT_EQ(car->GetMaxSpeed(), 20.0f);
    const std::string text = log.Text();
    const size_t first = text.find("counts as not given");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.find("counts as not given", first + 1), std::string::npos) << text;
    // An object of another kind takes nothing.
    PlainDef* plain = AddDef("plain", Vector3(), 100.0f);
    plain->GetObject()->SetSpeed(3.0f);
    Run("speed(obj = plain; newSpd = 9; maxSpd = 9)");
    EXPECT_FLOAT_EQ(plain->GetObject()->GetSpeed(), 3.0f);
}

TEST_F(ObjectScriptActionsTest, ControlSwitchAndScriptDriving)
{
    PlainDef* driven = AddDef("driven", Vector3(), 100.0f);
    GameObject* object = driven->GetObject();
    object->SetSpeed(4.0f);
    Run("togglecontrol(obj = driven; enable = false)");
    EXPECT_FALSE(object->IsInputEnabled());
    EXPECT_FLOAT_EQ(object->GetSpeed(), 4.0f) << "moving on without stop";
    Run("togglecontrol(obj = driven; enable = true; stop = true)");
    EXPECT_TRUE(object->IsInputEnabled());
    EXPECT_FLOAT_EQ(object->GetSpeed(), 0.0f);
    // "override" is left out here and script control still starts, so it defaults to true. The
    // call at the end passes false to give control back.
    Run("setcontrol(obj = driven; control = (0.5, -1); fire = true)");
    EXPECT_TRUE(object->IsScriptControlled());
    EXPECT_FLOAT_EQ(object->GetScriptControl().x, 0.5f);
    EXPECT_FLOAT_EQ(object->GetScriptControl().y, -1.0f);
    EXPECT_TRUE(object->GetScriptFire());
    // A vector that is no number is not taken.
    Run("setcontrol(obj = driven; control = (1e39, 0))");
    EXPECT_FLOAT_EQ(object->GetScriptControl().x, 0.5f);
    Run("setcontrol(obj = driven; override = false)");
    EXPECT_FALSE(object->IsScriptControlled());
}

TEST_F(ObjectScriptActionsTest, ALifeThatIsNoNumberIsNotTaken)
{
    PlainDef* target = AddDef("target", Vector3(), 200.0f);
    Run("setlife(obj = target; life = 1e39; asPercent = false)");
    EXPECT_FLOAT_EQ(target->GetObject()->GetLife(), 200.0f);
    // Taken as a relative change, minus infinity would use up all the life, so the state is
    // checked along with the value.
    Run("setlife(obj = target; life = -1e39; relative = true)");
    EXPECT_FLOAT_EQ(target->GetObject()->GetLife(), 200.0f);
    EXPECT_EQ(target->GetObject()->GetState(), GAMEOBJECT_ALIVE);
}
