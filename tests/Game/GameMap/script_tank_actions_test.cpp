// The script actions that reach into tanks: card changes of a tank's build (removing, adding, replacing, and
// rebuilding the spawned tank in place) and a tank riding on another object. The cards come from the build
// folder's generated data.
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameMap/Script/actions/GameScriptActions.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/Script.h"
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptReader.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/GeneratedMaps.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Runs one-line scripts against a registry of definitions and a game mode made anew for each test,
// then compares the tank's card stack or its attachment with what the script asked for. A script
// names its targets, so the definitions must be in the registry before links are resolved. AddTank
// and AddTrigger fill the registry, and a single trigger update has to carry the script to its
// end. The mode holds a pointer to the registry and must go first at teardown.
int g_alerts = 0;
// Answers every report with continue, so a row that provokes one on purpose, such as the unknown
// card name, runs on to its checks.
int CountAlert(const char*, const char*)
{
    ++g_alerts;
    return ASSERT_ANSWER_CONTINUE;
}

// A definition that is not a tank. The test sets its object directly, without spawning through the
// mode; Give stores the bare pointer, so whoever created the object still has to see to its
// lifetime.
struct CarrierDef : ActorDef
{
    void Give(GameObject* object) { m_object = object; }
};

// The card names of a build in order, with their levels and qualities.
struct CardRow
{
    std::string name;
    int level;
    int quality;
    // Compares name, level and quality. Two vectors of rows are therefore equal only when the
    // builds have the same cards in the same order.
    bool operator==(const CardRow&) const = default;
};
// Copies the values out of the stack, so a list taken before a change stays as it was.
std::vector<CardRow> Cards(const StackCfg* stack)
{
    std::vector<CardRow> rows;
    for (int i = 0; i < stack->GetCardCount(); ++i)
    {
        const CardCfg* card = stack->GetCardAt(i);
        rows.push_back({card->cardData && card->cardData->name ? card->cardData->name : "?", card->level,
                        card->quality});
    }
    return rows;
}
// Matches the whole name, unlike the script's removal, which takes any card whose name contains
// the text.
int CountNamed(const StackCfg* stack, const char* name)
{
    int n = 0;
    for (const CardRow& row : Cards(stack))
        n += row.name == name;
    return n;
}

class ScriptTankActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping here leaves SetUp at once: the test body does not run, but TearDown still does.
        if (UseBuildDataRoot().empty())
            GTEST_SKIP() << "KORVANE_BUILD_DIR with the generated data is needed";
        g_alerts = 0;
        SetAssertAnswerOverride(CountAlert);
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        // Drops card data that an earlier test may have left, so that loading starts from an empty
        // manager.
        CardDataMgr::GetInstance().Clear();
        CardDataMgr::GetInstance().LoadAll();
        ResetModels();
        ClearObjectIds();
        ObjectLinker::Reset();
        // The script actions have to be registered before a script naming them is parsed; TearDown
        // resets the prototypes again.
        RegisterGameScriptActions();
        LinkPool::Reset();
        reader.reset(new ScriptReader());
        mode = new GameModeKelvo();
        SetCurrentGameMode(mode);
        mode->CreateTeams();
        mode->CreateMapFactory();
        // The mode gets the address of the fixture's own registry and does not own it.
        mode->SetMapEditor(&registry);
    }
    void TearDown() override
    {
        // After a skip nothing below was set up, and mode is still null.
        if (IsSkipped())
            return;
        SetCurrentGameMode(nullptr); // the mode deletes its objects before the registry goes
        registry.DeleteAll();
        LinkPool::Reset();
        ScriptAction::ResetPrototypes();
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
        ResetModels();
        ClearObjectIds();
        ObjectLinker::Reset();
        FileSystem::Reset();
        SetDataRoot("../");
        SetAssertAnswerOverride(nullptr);
    }
    // A medium tank with two guns, every card at the level (quality 1), completed with its default cards.
    TankDef* AddTank(const char* name, int level)
    {
        auto* def = new TankDef();
        def->SetName(name);
        def->team = 1;
        // A reference to the definition's own stack: the cards go straight into the tank's build.
        StackCfg& stack = *def->GetStack();
        stack.Clear();
        for (const char* card : {"ClassMedium", "T10_Body", "T28_Turret", "Tracks_Basic", "Engine_Diesel",
                                 "Gun_Single", "Gun_Double", "AP"})
            EXPECT_NE(stack.AddCardByName(card, level, 1), nullptr) << card;
        stack.AddDefaultCards(); // complete, so the actions' own completion adds nothing more
        // From here the registry holds the definition, and the returned pointer is good until
        // DeleteAll.
        registry.AddDef(def);
        return def;
    }
    // Registers a trigger under the name and parses the text into its script. The reader is shared
    // by all calls, so it is reset before each text. A parse failure is reported with the reader's
    // message, but the trigger is still returned.
    TriggerDef* AddTrigger(const char* name, const char* text)
    {
        auto* trigger = new TriggerDef();
        trigger->SetName(name);
        registry.AddDef(trigger);
        reader->Reset();
        reader->SetText(name, text);
        EXPECT_TRUE(trigger->GetScript()->Parse(*reader)) << text << ": " << reader->GetLastMessage();
        return trigger;
    }
    // Links the registry's definitions first, then the script's names, and steps the trigger once.
    // A trigger still enabled afterwards means the script did not finish in that step. The trigger
    // stays in the registry as "t", so a test that calls this twice has to remove it in between.
    void Run(const char* text)
    {
        TriggerDef* trigger = AddTrigger("t", text);
        registry.ResolveLinks();
        trigger->GetScript()->ResolveLinks(&registry);
        trigger->ResetScript();
        trigger->Update();
        EXPECT_FALSE(trigger->IsEnabled()) << "the script ran to its end";
    }

    GameModeKelvo* mode = nullptr;
    MapEditor registry;
    std::unique_ptr<ScriptReader> reader;
};
} // namespace

// Each row gets a new tank and a copy of its build from before the script. The checks are lambdas
// without captures, which convert to the plain function pointer type, so everything they compare
// must come through the two parameters.
TEST_F(ScriptTankActionsTest, ModifyStackRemovesAddsAndReplacesCardsOfTheBuild)
{
    using Check = void (*)(const StackCfg& before, const StackCfg& after);
    const struct
    {
        const char* text;
        Check check;
    } rows[] = {
        // The last gun collected goes, the first stays.
        {"modify_stack(tanks = tank; removeCount = 1; removeType = GUN)",
         [](const StackCfg& before, const StackCfg& after) {
             // AddTank adds Gun_Single before Gun_Double, so removing one gun from the end takes
             // Gun_Double.
             EXPECT_EQ(CountNamed(&after, "Gun_Single"), 1);
             EXPECT_EQ(CountNamed(&after, "Gun_Double"), 0);
             EXPECT_EQ(after.GetCardCount(), before.GetCardCount() - 1);
         }},
        // Removing with a card name only removes (cards whose name holds the text).
        {"modify_stack(tanks = tank; removeCount = 2; card = \"Double\")",
         [](const StackCfg& before, const StackCfg& after) {
             // Up to two cards may go, but only one name contains "Double", so the count falls by
             // one.
             EXPECT_EQ(CountNamed(&after, "Gun_Double"), 0);
             EXPECT_EQ(CountNamed(&after, "Gun_Single"), 1);
             EXPECT_EQ(after.GetCardCount(), before.GetCardCount() - 1);
         }},
        {"modify_stack(tanks = tank; removeCount = 5; removeType = TRACKS; card = \"Gun\")",
         [](const StackCfg& before, const StackCfg& after) { EXPECT_EQ(Cards(&after), Cards(&before)); }},
        // Level -1: the build's average level (all cards at 3).
        {"modify_stack(tanks = tank; card = \"AP\"; quality = 2)",
         [](const StackCfg&, const StackCfg& after) {
             // AddTank already put one AP in the build, so the added card makes two.
             EXPECT_EQ(CountNamed(&after, "AP"), 2);
             const CardRow last = Cards(&after).back();
             EXPECT_EQ(last.name, "AP");
             EXPECT_EQ(last.level, 3);
             EXPECT_EQ(last.quality, 2);
         }},
        {"modify_stack(tanks = tank; card = \"AP\"; level = 7)",
         [](const StackCfg&, const StackCfg& after) { EXPECT_EQ(Cards(&after).back().level, 7); }},
        // Replacing with level -1: the replaced card's level and quality.
        {"modify_stack(tanks = tank; card = \"Engine_Diesel\"; replace = true; quality = 4)",
         [](const StackCfg& before, const StackCfg& after) {
             EXPECT_EQ(CountNamed(&after, "Engine_Diesel"), 1);
             EXPECT_EQ(after.GetCardCount(), before.GetCardCount());
             // The replacement goes to the end of the list instead of taking the old card's index,
             // while the total stays the same.
             const CardRow last = Cards(&after).back();
             EXPECT_EQ(last.name, "Engine_Diesel");
             EXPECT_EQ(last.level, 3);
             // The script's quality 4 is not used: without a level, both values come from the
             // replaced card, which had level 3 and quality 1.
             EXPECT_EQ(last.quality, 1);
         }},
        {"modify_stack(tanks = tank; card = \"Engine_Diesel\"; replace = true; level = 9; quality = 4)",
         [](const StackCfg&, const StackCfg& after) {
             const CardRow last = Cards(&after).back();
             // With a level given, neither value is inherited: the card gets 9 and 4 from the
             // script.
             EXPECT_EQ(last.level, 9);
             EXPECT_EQ(last.quality, 4);
         }},
        // A name no card has adds nothing (the card factory reports it).
        {"modify_stack(tanks = tank; card = \"NoSuchCard\")",
         [](const StackCfg& before, const StackCfg& after) { EXPECT_EQ(Cards(&after), Cards(&before)); }},
        {"modify_stack(tanks = other; card = \"AP\")",
         [](const StackCfg& before, const StackCfg& after) { EXPECT_EQ(Cards(&after), Cards(&before)); }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        g_alerts = 0;
        TankDef* def = AddTank("tank", 3);
        // The row that names "other" needs a definition that exists but is no tank; the tank's
        // build must then stay untouched.
        auto* other = new CarrierDef();
        other->SetName("other");
        registry.AddDef(other);
        StackCfg before;
        // Copied before the script runs, because the definition's own stack is changed in place.
        before.Assign(def->GetStack());
        Run(row.text);
        row.check(before, *def->GetStack());
        // The next row uses the names "tank", "other" and "t" again, so this row's definitions
        // have to go first. The def pointer is dead after this.
        registry.DeleteAll();
    }
}

// The first script changes the build without respawn and must leave the object alone; the second
// asks for respawn and must put a new tank where the old one stood.
TEST_F(ScriptTankActionsTest, ASpawnedTankKeepsItsObjectOrIsRebuiltInPlaceWithRespawn)
{
    TankDef* def = AddTank("tank", 3);
    def->SetPosition(Vector3(12.0f, 3.0f, -4.0f));
    GameObject* spawned = mode->CreateObject(def, nullptr);
    ASSERT_NE(spawned, nullptr);
    ASSERT_EQ(def->GetObject(), spawned);
    Run("modify_stack(tanks = tank; removeCount = 1; removeType = GUN)");
    EXPECT_EQ(def->GetObject(), spawned) << "without respawn the tank object stays";
    EXPECT_EQ(CountNamed(def->GetStack(), "Gun_Double"), 0);
    // One gun is left after the removal, so the build must still yield primary weapon parameters.
    ASSERT_NE(def->GetStack()->GetPrimaryWeaponParams(), nullptr);

    // Moves the object away from its definition's position, x 12 and z -4, to x 20 and z 6. The
    // checks below can then tell the object's last place from its original spawn point.
    Matrix at = spawned->GetTransform();
    at.SetTranslation(Vector3(20.0f, 4.0f, 6.0f));
    spawned->SetTransform(at);
    // The first Run left its trigger registered as "t", the name the second Run uses. RemoveDef
    // only takes it off the registry, so it is deleted separately.
    TriggerDef* first = registry.FindTriggerDef("t");
    ASSERT_NE(first, nullptr);
    registry.RemoveDef(first);
    delete first;
    Run("modify_stack(tanks = tank; card = \"Gun_Double\"; respawn = true)");
    // The object is asked for again because the respawn replaces it; the old spawned pointer must
    // not be used from here on.
    GameObject* rebuilt = def->GetObject();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt->AsTank(), nullptr);
    EXPECT_FLOAT_EQ(rebuilt->GetPosition().x, 20.0f) << "in the old tank's place";
    EXPECT_FLOAT_EQ(rebuilt->GetPosition().z, 6.0f);
    EXPECT_EQ(CountNamed(def->GetStack(), "Gun_Double"), 1);
    int tanks = 0;
    for (GameObject* o : mode->GetObjects())
        tanks += o->AsTank() != nullptr;
    EXPECT_EQ(tanks, 1) << "the old tank left the match";
}

// Covers attaching with and without an offset, detaching, and targets the action has to ignore.
// The rows share one tank and one wagon, so each sets the attachment to a known state before its
// script runs.
TEST_F(ScriptTankActionsTest, ATankRidesOnTheGivenObjectOrIsDetached)
{
    TankDef* def = AddTank("tank", 3);
    auto* tank = dynamic_cast<TankObject*>(mode->CreateObject(def, nullptr));
    ASSERT_NE(tank, nullptr);
    auto* wagonDef = new CarrierDef();
    wagonDef->SetName("wagon");
    registry.AddDef(wagonDef);
    // The wagon lives on the test's stack and is never added to the mode, which therefore does not
    // delete it.
    GameObject wagon(wagonDef);
    wagonDef->Give(&wagon);
    auto* ghost = new CarrierDef();
    ghost->SetName("ghost"); // never spawned
    registry.AddDef(ghost);
    const struct
    {
        const char* text;
        bool riding;
        // The offset expected after the script. A detached tank ends at (0, 1, 0) as well, the
        // same as an attachment without a usable offset.
        Vector3 offset;
    } rows[] = {
        {"attachtanktotrain(tank = tank; object = wagon)", true, {0, 1, 0}},
        {"attachtanktotrain(tank = tank; object = wagon; offset = (1, 2, 3))", true, {1, 2, 3}},
        {"attachtanktotrain(tank = tank)", false, {0, 1, 0}},
        {"attachtanktotrain(tank = tank; object = ghost)", false, {0, 1, 0}},
        // A "tank" that is no tank definition does nothing: the tank keeps riding.
        {"attachtanktotrain(tank = wagon; object = tank)", true, {5, 5, 5}},
        // A tank never rides on itself.
        {"attachtanktotrain(tank = tank; object = tank)", true, {5, 5, 5}},
        // A not-finite offset counts as not given.
        {"attachtanktotrain(tank = tank; object = wagon; offset = (1e40, 0, 0))", true, {0, 1, 0}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        // Every row starts riding at (5, 5, 5), which no script asks for. An action that does
        // nothing leaves those numbers, while one that attaches or detaches replaces them.
        tank->AttachTo(&wagon, 5.0f, 5.0f, 5.0f);
        // The steps of Run are repeated here so that the trigger stays at hand and can be removed
        // before the next row registers another "t".
        TriggerDef* trigger = AddTrigger("t", row.text);
        registry.ResolveLinks();
        trigger->GetScript()->ResolveLinks(&registry);
        trigger->ResetScript();
        trigger->Update();
        EXPECT_FALSE(trigger->IsEnabled());
        EXPECT_EQ(tank->attachTarget, row.riding ? &wagon : nullptr);
        EXPECT_FLOAT_EQ(tank->attachOffset.x, row.offset.x);
        EXPECT_FLOAT_EQ(tank->attachOffset.y, row.offset.y);
        EXPECT_FLOAT_EQ(tank->attachOffset.z, row.offset.z);
        registry.RemoveDef(trigger);
        delete trigger;
    }
    // The wagon is destroyed when this test returns, but the tank lives until TearDown, so it has
    // to let go of the wagon first.
    tank->AttachTo(nullptr, 0.0f, 1.0f, 0.0f);
}

TEST_F(ScriptTankActionsTest, ATankRidingOnAnObjectThatLeavesTheMatchStandsOnItsOwn)
{
    TankDef* def = AddTank("tank", 3);
    auto* tank = dynamic_cast<TankObject*>(mode->CreateObject(def, nullptr));
    ASSERT_NE(tank, nullptr);
    auto* wagonDef = new CarrierDef();
    wagonDef->SetName("wagon");
    registry.AddDef(wagonDef);
    // Created on the heap because the mode takes it over and deletes it below.
    auto* wagon = new GameObject(wagonDef);
    wagonDef->Give(wagon);
    mode->AddObject(wagon);
    Run("attachtanktotrain(tank = tank; object = wagon)");
    ASSERT_EQ(tank->attachTarget, wagon);
    // Clears the definition's own pointer first, so that it does not keep the address of a deleted
    // object.
    wagonDef->Give(nullptr);
    // Leaving the match and being deleted are two steps; the attachment is checked after both,
    // when the wagon pointer may only be compared, not followed.
    mode->RemoveObject(wagon);
    mode->DeleteRemovedObject(wagon);
    EXPECT_EQ(tank->attachTarget, nullptr) << "no pointer to the deleted object is kept";
    tank->Update(); // and the tank's step does not reach for it
}
