// The frame that shows the player's builds as tanks on the hangar's stands, on the generated hangar with the
// generated cards: one tank per build three units above its stand, the camera turned to "glook" and given back,
// and a hangar that lacks the look point or a stand.
#include "Menus/MenuTestKit.h"

#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameMap/Script/defs/SimpleTankDef.h"
#include "Game/GameModes/GameModeMenu.h"
#include "Game/GameObjects/SimpleTankObject.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/TankMenuFrame.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMode/GameSetupSettings.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameMap/Script/defs/BaseDef.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "support/GameScriptActionsOnce.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Brings up the menu game mode on the generated hangar with three builds in the inventory, then
// shows the tank frame over a probe page and checks what it puts on the map and takes away again.
// SetUp fills the config tables before it makes the inventory and the mode, and TearDown drops the
// mode before it empties them. The tests enter and leave the frame through the menu manager and
// compare its lists of tanks and definitions with the map, the inventory and the menu camera.
class TankStandsFrameTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // The skip returns from SetUp at once and the test body does not run, but TearDown still
        // does, with mode and manager left null.
        if (!folders.UseGeneratedPakAlone())
            GTEST_SKIP() << "no generated data (KORVANE_BUILD_DIR)";
        ClearObjectIds();
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        WeaponMgr::GetInstance().LoadAll();
        UseGameScriptActions();
        KelvoInventory::Destroy();
        GetSettings().options.selectedTankUniqueID = -1;
        GetSettings().SelectStack(nullptr);
        KelvoInventory& inventory = KelvoInventory::Get();
        ASSERT_EQ(inventory.GetStackCount(), 2) << "the sample builds of a fresh inventory";
        // A third build: a copy of the first under an id of its own.
        StackCfg* third = new StackCfg();
        third->Assign(inventory.GetStack(0));
        // Set after Assign, so that the id is 9003 whatever Assign copies.
        third->uniqueID = 9003;
        inventory.AddStack(third);
        ASSERT_EQ(inventory.GetStackCount(), 3);
        mode = new GameModeMenu();
        SetCurrentGameMode(mode);
        GameMapEntry entry;
        std::snprintf(entry.fileName, sizeof(entry.fileName), "hangar");
        mode->SetMapConfig(entry);
        mode->Reset();
        // A load that never reports 1 ends the loop after 20 passes instead of hanging the test.
        for (int steps = 0; mode->LoadStep() < 1.0f && steps < 20; ++steps)
        {
        }
        ASSERT_NE(mode->GetMapEditor(), nullptr);
        ASSERT_NE(mode->GetMenuCamera(), nullptr);
        manager = MenuManager::GetInstance();
        // Gives GoBack a page to return to when the tank frame is left.
        manager->ShowFrame(new ProbeFrame("Under", nullptr), false);
    }
    void TearDown() override
    {
        MenuTest::TearDown();
        // The mode goes before the inventory and the config tables it was built on. After the last
        // test it is null already.
        SetCurrentGameMode(nullptr);
        KelvoInventory::Destroy();
        GetSettings().SetDefaults();
        WeaponMgr::GetInstance().Clear();
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
        ClearObjectIds();
    }
    // Looks the name up afresh at each call, so a definition removed from the map comes back as
    // null. It needs a live mode.
    const BaseDef* Def(const char* name) const { return mode->GetMapEditor()->FindDef(name); }
    static bool Same(const Vector3& a, const Vector3& b)
    {
        return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f && std::abs(a.z - b.z) < 1e-4f;
    }
    // Counts on the map itself rather than in the frame's lists, so a tank the frame forgot to
    // remove still shows up. Other tanks are left out by their definition's name.
    int CountTankDummies() const
    {
        int n = 0;
        for (GameObject* object : mode->GetObjects())
            if (SimpleTankObject* tank = dynamic_cast<SimpleTankObject*>(object))
                n += std::strcmp(tank->GetSimpleTankDef()->GetName(), TankMenuFrame::kTankDefName) == 0 ? 1 : 0;
        return n;
    }
    // The frame entered, then left for the probe page.
    TankMenuFrame* Enter()
    {
        // The frame is a single instance that outlives Leave, which is why the tests can still
        // read its lists afterwards.
        TankMenuFrame* frame = TankMenuFrame::GetInstance();
        manager->ShowFrame(frame, true);
        Steps(1.0f);
        return frame;
    }
    void Leave()
    {
        manager->GoBack();
        Steps(1.0f);
    }
    GameModeMenu* mode = nullptr;
    MenuManager* manager = nullptr;
};
} // namespace

TEST(TankStandNames, TheFirstNineTakeTwoZerosTheTenthOne)
{
    const struct
    {
        int number;
        const char* name;
    } rows[] = {{1, "mapPoint_001"}, {9, "mapPoint_009"}, {10, "mapPoint_010"}};
    for (const auto& r : rows)
    {
        char name[32] = {};
        TankMenuFrame::StandName(r.number, name, sizeof(name));
        EXPECT_STREQ(name, r.name);
    }
}

TEST_F(TankStandsFrameTest, ThreeBuildsStandOnTheFirstThreeStandsAndGoAgainOnLeaving)
{
    for (const char* name : {"glook", "mapPoint_001", "mapPoint_009", "mapPoint_010"})
        ASSERT_NE(Def(name), nullptr) << name << " in the generated hangar";
    MenuCamera* camera = mode->GetMenuCamera();
    const Vector3 before = camera->GetLookAtPoint();
    const int objectsBefore = mode->GetObjects().Length();
    // If the camera already looked at this point, the check after Enter would pass without the
    // camera having turned.
    ASSERT_FALSE(Same(before, Def("glook")->GetPosition()));

    TankMenuFrame* frame = Enter();
    ASSERT_EQ(frame->GetSpawnedTanks().Length(), 3);
    ASSERT_EQ(frame->GetSpawnedDefs().Length(), 3);
    EXPECT_EQ(CountTankDummies(), 3);
    KelvoInventory& inventory = KelvoInventory::Get();
    for (int i = 0; i < 3; ++i)
    {
        char stand[32];
        // Stands count from 1 and builds from 0: build 0 belongs on mapPoint_001 and build 2 on
        // mapPoint_003.
        TankMenuFrame::StandName(i + 1, stand, sizeof(stand));
        const Vector3 expected = Def(stand)->GetPosition() + Vector3(0.0f, 3.0f, 0.0f);
        SimpleTankDef* def = frame->GetSpawnedDefs()[i];
        EXPECT_TRUE(Same(def->GetPosition(), expected)) << stand;
        EXPECT_EQ(def->index, i);
        // The two lists run in parallel, and a tank points to the very definition in the same
        // slot.
        EXPECT_EQ(frame->GetSpawnedTanks()[i]->GetSimpleTankDef(), def);
        ASSERT_NE(def->GetStack(), nullptr);
        EXPECT_TRUE(def->GetStack()->Equals(inventory.GetStack(i))) << "build " << i;
    }
    EXPECT_TRUE(Same(camera->GetLookAtPoint(), Def("glook")->GetPosition()));
    EXPECT_EQ(camera->mode, CAMERA_MODE_FREE);

    Leave();
    EXPECT_TRUE(frame->GetSpawnedTanks().IsEmpty());
    EXPECT_TRUE(frame->GetSpawnedDefs().IsEmpty());
    EXPECT_EQ(CountTankDummies(), 0);
    // Covers objects of every kind, not only the tanks counted above.
    EXPECT_EQ(mode->GetObjects().Length(), objectsBefore);
    EXPECT_EQ(Def(TankMenuFrame::kTankDefName), nullptr) << "the definitions left the map";
    EXPECT_TRUE(Same(camera->GetLookAtPoint(), before));
    EXPECT_EQ(camera->mode, CAMERA_MODE_GARAGE);
}

TEST_F(TankStandsFrameTest, WithoutTheLookPointOrAStandTheCameraStaysAndThatBuildGetsNoTank)
{
    MapEditor* map = mode->GetMapEditor();
    BaseDef* look = map->FindDef("glook");
    BaseDef* second = map->FindDef("mapPoint_002");
    ASSERT_NE(look, nullptr);
    ASSERT_NE(second, nullptr);
    // RemoveDef takes a definition off the map without deleting it, so the test owns both from
    // here and deletes them once the frame has been left.
    map->RemoveDef(look);
    map->RemoveDef(second);
    MenuCamera* camera = mode->GetMenuCamera();
    const Vector3 before = camera->GetLookAtPoint();
    const int cameraMode = camera->mode;

    TankMenuFrame* frame = Enter();
    ASSERT_EQ(frame->GetSpawnedTanks().Length(), 2) << "builds 1 and 3";
    // The lists have no gap for the build without a stand: slot 1 holds the third build, which
    // keeps index 2 and its own stand, mapPoint_003, rather than moving up to the free place.
    EXPECT_TRUE(Same(frame->GetSpawnedDefs()[1]->GetPosition(),
                     map->FindDef("mapPoint_003")->GetPosition() + Vector3(0.0f, 3.0f, 0.0f)));
    EXPECT_EQ(frame->GetSpawnedDefs()[1]->index, 2);
    EXPECT_TRUE(Same(camera->GetLookAtPoint(), before));
    EXPECT_EQ(camera->mode, cameraMode);
    Leave();
    EXPECT_EQ(CountTankDummies(), 0);
    EXPECT_TRUE(Same(camera->GetLookAtPoint(), before));
    EXPECT_EQ(camera->mode, cameraMode);
    delete look;
    delete second;

    // The hangar goes while the frame shows (a match starts): its tanks, definitions and camera went with it.
    Enter();
    // Still two, because mapPoint_002 was not put back on the map.
    ASSERT_EQ(frame->GetSpawnedTanks().Length(), 2);
    SetCurrentGameMode(nullptr);
    // The old pointer must not be used any more, so from here on the test calls neither Def nor
    // CountTankDummies.
    mode = nullptr;
    // With no mode left, leaving can only empty the lists; there is no map to take anything from
    // and no camera to restore.
    Leave();
    EXPECT_TRUE(frame->GetSpawnedTanks().IsEmpty());
    EXPECT_TRUE(frame->GetSpawnedDefs().IsEmpty());
}
