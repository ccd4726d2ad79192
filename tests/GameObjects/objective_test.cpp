// Mission objectives: the objective mark of target objects, the HUD markers told of it, the definitions'
// objective lists, the snapshot and the game mode's list.
#include "CurrentModeFixture.h"

#include "GameObjects/PlainObjects.h"
#include "SDK/GameHUD/HEViewerList.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjective.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/Debug.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Counts objects that carry the mark. The objects must still exist, as each pointer is
// dereferenced.
int MarkedCount(const std::vector<GameObject*>& objects)
{
    int n = 0;
    for (GameObject* o : objects)
        n += o->IsObjectiveTarget() ? 1 : 0;
    return n;
}
} // namespace

// Builds a small world for objectives: four definitions in a registry, a HUD with one viewer, and
// objects spawned on demand. An objective names definitions, the mark lands on the objects spawned
// from them, and the viewer's entities show whether the HUD was told.
class ObjectiveTest : public CurrentModeTest
{
protected:
    void SetUp() override
    {
        CurrentModeTest::SetUp();
        mode->SetMapEditor(&registry);
        auto* hud = new GameHUD();
        hud->viewers = new HEViewerList();
        hud->viewers->AddViewer(&viewer);
        mode->SetHud(hud);
        for (int i = 0; i < 4; ++i)
        {
            defs[i] = new PlainDef();
            // Added in order, so a definition's index in the registry equals its place in defs.
            // The hand-written stream relies on this: 2 is defs[2], and 4 is the first index that
            // does not exist.
            registry.AddDef(defs[i]);
        }
    }
    void TearDown() override
    {
        // Objects go before the definitions they came from. For a definition that spawned nothing
        // this deletes null, which does nothing.
        for (ObjectDef* def : defs)
            delete def->GetObject();
        CurrentModeTest::TearDown(); // deletes the objectives before the registry's definitions
    }
    GameObject* Spawn(int i)
    {
        GameObject* object = defs[i]->SpawnObject();
        // Without an entity in the viewer there would be no marker for FindEntity to return.
        viewer.AddEntity(object);
        return object;
    }
    GameObjective* NewObjective(std::initializer_list<int> targets)
    {
        auto* objective = new GameObjective();
        Array<BaseDef*> list;
        for (int i : targets)
            list.Add(defs[i]);
        // The targets are set before the mode knows the objective, which starts out inactive here;
        // tests call SetState when they want marks.
        objective->SetTargets(list);
        mode->AddObjective(objective);
        return objective;
    }

    MapEditor registry;
    HEViewer viewer{nullptr, nullptr};
    ObjectDef* defs[4] = {};
};

TEST_F(ObjectiveTest, MarksFollowWhetherAnyObjectiveNamingTheTargetIsActive)
{
    GameObject* target = Spawn(0);
    GameObjective* first = NewObjective({0});
    GameObjective* second = NewObjective({0});
    HudEntity* marker = viewer.FindEntity(target);
    // Only the second objective uses stealth, which lets markA tell which of the two last reached
    // the marker.
    second->SetUseStealth(true);
    struct Step
    {
        GameObjective* objective;
        int32_t state;
        bool marked;
    };
    // The mark is an "any of them" rule. After step three second is still active, so the target
    // stays marked; step four ends that one too and the mark goes.
    const Step steps[] = {
        {first, OBJECTIVE_ACTIVE, true},   {second, OBJECTIVE_ACTIVE, true},
        {first, OBJECTIVE_COMPLETED, true}, // the other still names it
        {second, OBJECTIVE_FAILED, false},  {first, OBJECTIVE_ACTIVE, true},
        {first, OBJECTIVE_COMPLETED, false},
    };
    for (const Step& s : steps)
    {
        s.objective->SetState(s.state);
        EXPECT_EQ(target->IsObjectiveTarget(), s.marked) << s.state;
        EXPECT_EQ(marker->IsObjective(), s.marked) << s.state;
        // Follows the objective whose state was just set, not the one still active: in step three
        // first completes and markA drops to 0 although second goes on.
        EXPECT_EQ(marker->markA, s.objective == second ? 1 : 0);
        EXPECT_EQ(marker->markB, 1);
    }
}

TEST_F(ObjectiveTest, NewTargetsReleaseTheFormerOnes)
{
    std::vector<GameObject*> objects = {Spawn(0), Spawn(1), Spawn(2)};
    GameObjective* objective = NewObjective({0, 1});
    objective->SetState(OBJECTIVE_ACTIVE);
    EXPECT_EQ(MarkedCount(objects), 2);

    // An empty list clears the marks at once, without waiting for UpdateObjectives, and also takes
    // the objective out of the definitions' own lists.
    objective->SetTargets(Array<BaseDef*>());
    EXPECT_EQ(MarkedCount(objects), 0);
    EXPECT_EQ(defs[0]->objectives.Length(), 0);

    // Entries that are not object definitions are skipped.
    struct PlainBaseDef : BaseDef
    {
        bool IsTrigger() const override { return false; }
        const char* GetKeyword() const override { return "plain"; }
    } notAnObject;
    Array<BaseDef*> mixed;
    mixed.Add(&notAnObject);
    mixed.Add(defs[2]);
    objective->SetTargets(mixed);
    // Two entries went in and one came out, as only the object definition is kept.
    EXPECT_EQ(objective->GetTargets().Length(), 1);
    EXPECT_TRUE(objects[2]->IsObjectiveTarget());

    objective->SetTarget(defs[1]);
    EXPECT_FALSE(objects[2]->IsObjectiveTarget());
    EXPECT_TRUE(objects[1]->IsObjectiveTarget());
    // A single target that is not an object definition still replaces the old one, so the list
    // ends up empty instead of keeping defs[1].
    objective->SetTarget(&notAnObject);
    EXPECT_EQ(objective->GetTargets().Length(), 0);
    EXPECT_EQ(MarkedCount(objects), 0);
}

TEST_F(ObjectiveTest, ATargetMadeLaterIsMarkedAtTheNextUpdate)
{
    // The objective names a definition that has no object yet. Spawning does not look at
    // objectives, so the mark waits for UpdateObjectives.
    GameObjective* objective = NewObjective({3});
    objective->SetState(OBJECTIVE_ACTIVE);
    GameObject* late = Spawn(3);
    EXPECT_FALSE(late->IsObjectiveTarget());
    mode->UpdateObjectives();
    EXPECT_TRUE(late->IsObjectiveTarget());
    EXPECT_TRUE(viewer.FindEntity(late)->IsObjective());
}

TEST_F(ObjectiveTest, SnapshotRoundTripsAndRelinks)
{
    std::vector<GameObject*> objects = {Spawn(0), Spawn(1), Spawn(2), Spawn(3)};
    // Deliberately not in index order, so the checks after reading also prove that the order of
    // targets is kept.
    GameObjective* written = NewObjective({3, 0, 2});
    written->SetName("destroy_depots");
    written->SetText("Destroy the fuel depots", 42);
    written->SetPrimary(true);
    written->SetType(OBJECTIVE_KILL);
    written->SetVisible(true);
    written->SetState(OBJECTIVE_ACTIVE);
    DataBufferExpandable out(16);
    ASSERT_TRUE(written->WriteState(out));
    // 61 bytes: magic 4, the name's 14 characters and a terminator, the text's 23 and a
    // terminator, text id 4, primary 1, state 2, a count of 2 bytes with three 2-byte indices,
    // type 2 and visible 1.
    ASSERT_EQ(out.GetPos(), 4 + 15 + 24 + 4 + 1 + 2 + (2 + 3 * 2) + 2 + 1);

    // The writer goes away (leaving the lists), a fresh objective reads the state back.
    mode->ClearObjectives();
    EXPECT_EQ(MarkedCount(objects), 3) << "marks stay until the objectives update again";
    auto* read = new GameObjective();
    DataBuffer in(static_cast<const void*>(out.GetData()), out.GetPos());
    ASSERT_TRUE(read->ReadState(in));
    EXPECT_STREQ(read->GetName(), "destroy_depots");
    EXPECT_STREQ(read->GetText(), "Destroy the fuel depots");
    EXPECT_EQ(read->GetTextId(), 42);
    EXPECT_TRUE(read->IsPrimary());
    EXPECT_EQ(read->GetState(), OBJECTIVE_ACTIVE);
    EXPECT_EQ(read->GetType(), OBJECTIVE_KILL);
    EXPECT_TRUE(read->IsVisible());
    ASSERT_EQ(read->GetTargets().Length(), 3);
    EXPECT_EQ(read->GetTargets()[0], defs[3]);
    EXPECT_EQ(read->GetTargets()[1], defs[0]);
    EXPECT_EQ(read->GetTargets()[2], defs[2]);
    EXPECT_EQ(defs[3]->objectives.Length(), 0) << "the lists are rebuilt by the relink";

    ASSERT_TRUE(read->RelinkAfterRead());
    // Run twice on purpose: a relink must be repeatable, and the length of 1 below shows that the
    // second run adds no duplicate.
    ASSERT_TRUE(read->RelinkAfterRead());
    for (int i : {0, 2, 3})
    {
        EXPECT_EQ(defs[i]->objectives.Length(), 1) << i;
        EXPECT_TRUE(objects[i]->IsObjectiveTarget()) << i;
    }
    EXPECT_FALSE(objects[1]->IsObjectiveTarget());
    // Hands the objective to the mode, which deletes it in TearDown.
    mode->AddObjective(read);
}

TEST_F(ObjectiveTest, ReadingForeignStreams)
{
    // A name longer than 511 characters is cut, unknown definition indices are skipped, and reading new
    // targets takes the objective out of the lists of its old ones.
    GameObjective* objective = NewObjective({1});
    const std::string longName(600, 'n');
    DataBufferExpandable out(16);
    // Written by hand in the order WriteState uses, so the stream can hold values a real objective
    // would not produce. A change to the format has to be repeated here.
    out.WriteMagic();
    out.WriteString(longName.c_str());
    out.WriteString(nullptr);
    out.WriteInt32(0);
    out.WriteUInt8(0);
    out.WriteUInt16(OBJECTIVE_ACTIVE);
    out.WriteUInt16(4);
    for (int16_t index : {int16_t{-1}, int16_t{2}, int16_t{4}, int16_t{30000}})
        out.WriteInt16(index);
    out.WriteUInt16(OBJECTIVE_GO);
    out.WriteUInt8(1);
    DataBuffer in(static_cast<const void*>(out.GetData()), out.GetPos());
    ASSERT_TRUE(objective->ReadState(in));
    EXPECT_EQ(std::string(objective->GetName()), std::string(OBJECTIVE_MAX_TEXT, 'n'));
    // The null string written above reads back as an empty text.
    EXPECT_STREQ(objective->GetText(), "");
    ASSERT_EQ(objective->GetTargets().Length(), 1);
    EXPECT_EQ(objective->GetTargets()[0], defs[2]);
    EXPECT_EQ(objective->GetType(), OBJECTIVE_GO);
    EXPECT_EQ(defs[1]->objectives.Length(), 0);

    // A stream cut short is a failed read.
    GameObjective other;
    // 20 bytes are the magic number and 16 characters of the name, so the stream ends before the
    // string does.
    DataBuffer shortIn(static_cast<const void*>(out.GetData()), 20);
    EXPECT_FALSE(other.ReadState(shortIn));
}

TEST_F(ObjectiveTest, ListsAndLifetimes)
{
    GameObjective* objective = NewObjective({0, 1});
    // NewObjective has already added it. The second call is reported and the list stays at one
    // entry.
    mode->AddObjective(objective);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(mode->GetObjectives().Length(), 1);

    // A definition that dies first leaves the objective's targets; an objective that dies first leaves the
    // definitions' lists.
    registry.RemoveDef(defs[0]);
    // Taken out of the registry first, so that it does not keep a pointer to the deleted
    // definition. The replacement gives TearDown a live definition in this place.
    delete defs[0];
    defs[0] = new PlainDef();
    registry.AddDef(defs[0]);
    ASSERT_EQ(objective->GetTargets().Length(), 1);
    EXPECT_EQ(objective->GetTargets()[0], defs[1]);
    mode->ClearObjectives();
    EXPECT_EQ(defs[1]->objectives.Length(), 0);
}
