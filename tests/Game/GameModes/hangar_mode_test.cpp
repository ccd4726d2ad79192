// The hangar behind the menus: its rules as tables (spots, targets, levels, limits, the camera's views), the
// display-only tank, and the hangar loaded from the generated map "hangar" with the generated cards and a
// fresh inventory of the sample builds: the shown build, its selection and preview, the inventory's changes
// and the test drive.
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/TankAsmConfig.h"
#include "Game/GameMap/Script/defs/SimpleTankDef.h"
#include "Game/GameModes/GameModeMenu.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/SimpleTankObject.h"
#include "Game/GameObjects/TankCamera.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "Game/GameObjects/AirStrikeGroups.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/Statistics.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GpuProgram/ShaderCache.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/GraphicsOGL.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/RenderBuffer.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Input/GameAction.h"
#include "SDK/utils/Debug.h"
#include "support/GLDeviceStage.h"
#include "support/GLTestContext.h"
#include "support/GameScriptActionsOnce.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

namespace
{
constexpr float kHangarStep = 1.0f / 24.0f;
int g_hangarReports = 0;
// Counts the reports of a tank without an assembly record.
int HangarReport(const char* text, const char*)
{
    if (text && std::strstr(text, "assemblyCfg"))
        ++g_hangarReports;
    return ASSERT_ANSWER_CONTINUE;
}

TEST(HangarRules, SpotsMatchExactlyTargetsAndTheSpawnBaseBySubstring)
{
    const struct
    {
        const char* name;
        int spot;
        bool target;
        bool spawnBase;
    } rows[] = {
        {"menu_tank_spot_0", 0, false, false},  {"menu_tank_spot_5", 5, false, false},
        {"menu_tank_spot_6", -1, false, false}, {"menu_tank_spot_12", -1, false, false},
        {"xmenu_tank_spot_1", -1, false, false}, {"menu_assemble_target_tank_3", -1, true, false},
        {"a_menu_assemble_target_tank_x", -1, true, false}, {"models/hangar/spawn_base.POD", -1, false, true},
        {"spawn_bas", -1, false, false},
    };
    for (const auto& r : rows)
    {
        EXPECT_EQ(GameModeMenu::TankSpotIndex(r.name), r.spot) << r.name;
        EXPECT_EQ(GameModeMenu::IsTargetSpotName(r.name), r.target) << r.name;
        EXPECT_EQ(GameModeMenu::IsSpawnBaseModel(r.name), r.spawnBase) << r.name;
    }
    EXPECT_EQ(GameModeMenu::TankSpotIndex(nullptr), -1);
}

TEST(HangarRules, TheSpawnBaseDrawsItsShownEmissivePartsInItsOwnAlphaPass)
{
    const struct
    {
        int kind;
        bool visible;
        int expected;
    } rows[] = {{PART_KIND_EMISSIVE, true, PART_KIND_ALPHA},
                {PART_KIND_EMISSIVE, false, PART_KIND_EMISSIVE},
                {PART_KIND_OPAQUE, true, PART_KIND_OPAQUE},
                {PART_KIND_ALPHA, true, PART_KIND_ALPHA}};
    GameObjectModel model;
    for (const auto& r : rows)
    {
        ModelPart* part = new ModelPart(nullptr, nullptr, nullptr, nullptr);
        part->kind = r.kind;
        part->visible = r.visible;
        model.parts.Add(part);
    }
    ASSERT_NE(model.alphaBlendState, BlendSpawnBase) << "a fresh model blends otherwise";
    DepthState* const opaqueDepth = model.opaqueDepthState;
    GameModeMenu::PrepareSpawnBase(&model, false);
    for (int i = 0; i < int(std::size(rows)); ++i)
        EXPECT_EQ(model.parts[i]->kind, rows[i].expected) << i;
    EXPECT_EQ(static_cast<BlendState*>(model.alphaBlendState), BlendSpawnBase);
    EXPECT_EQ(model.alphaDepthState, DepthSpawnBase);
    EXPECT_EQ(model.opaqueDepthState, opaqueDepth);
    GameModeMenu::PrepareSpawnBase(nullptr, true);
}

TEST(HangarRules, FlyoversTargetsLevelsAndLimits)
{
    for (float u : {0.0f, 0.25f, 0.4999f, 0.5f, 0.9999f})
        EXPECT_EQ(GameModeMenu::DrawFlyoverCount(u), u < 0.5f ? 3 : 4) << u;
    const char* classes[] = {"Scout", "Light", "Medium", "Heavy", "Scout", "Light"};
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(GameModeMenu::TargetClassName(i), classes[i]) << i;
    const struct
    {
        float average;
        int level;
    } levels[] = {{0.0f, 1}, {1.0f, 1}, {1.9f, 1}, {37.6f, 37}, {100.0f, 100}, {250.0f, 100}, {-3.0f, 1}};
    for (const auto& l : levels)
        EXPECT_EQ(GameModeMenu::TargetLevel(l.average), l.level) << l.average;
    const struct
    {
        int testStacks, tier, limit;
    } limits[] = {{0, 0, 5}, {5, 0, 5}, {6, 0, 6}, {7, 0, 7}, {9, -2, 9}, {10, 0, 10}, {12, 0, 10}, {7, 1, 3}, {0, 2, 3}};
    for (const auto& l : limits)
        EXPECT_EQ(GameModeMenu::RebuildTargetLimit(l.testStacks, l.tier), l.limit) << l.testStacks << " " << l.tier;
}

TEST(HangarRules, GarageDistanceShrinksBelowOneGrowsAboveOneTwoAndStaysInRange)
{
    const struct
    {
        float extra, size, expected;
    } rows[] = {{5.0f, 0.5f, 4.0f}, {5.0f, 1.1f, 5.0f}, {5.0f, 1.5f, 6.0f}, {3.2f, 0.2f, 3.0f}, {14.5f, 3.0f, 15.0f}};
    for (const auto& r : rows)
        EXPECT_FLOAT_EQ(GameModeMenu::AdaptDistance(r.extra, r.size, 0.5f), r.expected) << r.extra << " " << r.size;
}

class MenuCameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedW = ScreenWidth;
        savedH = ScreenHeight;
        ScreenWidth = 960;
        ScreenHeight = 640;
        FrameTime = kHangarStep;
    }
    void TearDown() override
    {
        ScreenWidth = savedW;
        ScreenHeight = savedH;
    }
    int savedW = 0, savedH = 0;
};

TEST_F(MenuCameraTest, DraggingNeverTiltsAboveTheHorizonNorPastStraightDown)
{
    MenuCamera camera;
    EXPECT_FLOAT_EQ(camera.viewPitchTarget, MenuCamera::kDefaultViewPitch);
    camera.RotateByPointer(0, -10000); // dragging up
    EXPECT_FLOAT_EQ(camera.viewPitchTarget, 0.0f);
    camera.RotateByPointer(0, 100000);
    EXPECT_FLOAT_EQ(camera.viewPitchTarget, -1.5707964f);
    camera.RotateByPointer(96, 0);
    EXPECT_NEAR(camera.viewYawTarget, -0.1f, 1e-6f);

    // A window without size turns nothing.
    ScreenWidth = ScreenHeight = 0;
    const float yaw = camera.viewYawTarget, free = camera.freeYaw;
    camera.RotateByPointer(50, 50);
    EXPECT_EQ(camera.viewYawTarget, yaw);
    EXPECT_EQ(camera.freeYaw, free);
}

TEST_F(MenuCameraTest, TheViewsOrbitTheirLookPointsAtTheirDistances)
{
    MenuCamera camera;
    const Vector3 garage(10.0f, 1.0f, -4.0f), accessory(-6.0f, 2.0f, 3.0f);
    camera.SetGarageLook(garage, Vector3(0.0f, 0.7f, 0.0f));
    camera.SetAccessoryLook(accessory, Vector3(0.0f, -0.3f, 0.0f));
    const struct
    {
        int mode;
        Vector3 look;
        float distance;
    } views[] = {{CAMERA_MODE_GARAGE, garage, 15.0f}, {CAMERA_MODE_ASSEMBLY, garage, 15.0f},
                 {CAMERA_MODE_ACCESSORY, accessory, 12.0f}};
    for (const auto& v : views)
    {
        camera.SetMode(v.mode);
        camera.transitionTime = camera.transitionDuration = 0.0f;
        for (int i = 0; i < 48; ++i)
            camera.UpdateTarget();
        EXPECT_NEAR((camera.position - v.look).Length(), v.distance, 1e-3f) << v.mode;
        // Looking at the point, pitched down by the default view offset.
        Vector3 towards = v.look - camera.position;
        towards.Normalize();
        EXPECT_GT(Vector3::Dot(towards, camera.forward), 0.999f) << v.mode;
        EXPECT_LT(camera.forward.y, 0.0f) << v.mode;
    }
    camera.AddDistance(100.0f);
    EXPECT_FLOAT_EQ(camera.extraDistance, 15.0f);
    camera.AddDistance(-100.0f);
    EXPECT_FLOAT_EQ(camera.extraDistance, 3.0f);
}

TEST_F(MenuCameraTest, ASixTenthsTransitionTakesFourFifthsOfASecond)
{
    MenuCamera camera;
    camera.transitionTime = 0.0f;
    camera.transitionDuration = 0.6f;
    int steps = 0;
    while (camera.transitionTime < camera.transitionDuration && steps < 1000)
    {
        camera.UpdateTarget();
        ++steps;
    }
    EXPECT_NEAR(steps * kHangarStep, 0.8f, kHangarStep);
}

// The generated data: components, cards, the sample builds and the map "hangar", in a fresh user folder.
class HangarDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folders = std::make_unique<ScopedDataFolders>();
        if (!folders->UseGeneratedPakAlone())
            GTEST_SKIP() << "no generated data (KORVANE_BUILD_DIR)";
        g_hangarReports = 0;
        // The targets the test drive makes follow the quality tier: the one a fresh process holds, whatever
        // device an earlier test started.
        g_GraphicsInfo = GraphicsInfo{};
        SetAssertAnswerOverride(HangarReport);
        ClearObjectIds();
        FrameTime = kHangarStep;
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        WeaponMgr::GetInstance().LoadAll();
        UseGameScriptActions();
        KelvoInventory::Destroy();
        GetSettings().options.selectedTankUniqueID = -1;
        GetSettings().SelectStack(nullptr);
        // The player's data is in place before the hangar, as the menus' loading has it.
        KelvoInventory::Get();
    }
    void TearDown() override
    {
        SetCurrentGameMode(nullptr);
        KelvoInventory::Destroy();
        GetSettings().options.selectedTankUniqueID = -1;
        WeaponMgr::GetInstance().Clear();
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
        ClearObjectIds();
        SetAssertAnswerOverride(nullptr);
        folders.reset();
    }
    GameModeMenu* LoadHangar()
    {
        auto* mode = new GameModeMenu();
        SetCurrentGameMode(mode);
        GameMapEntry entry;
        std::snprintf(entry.fileName, sizeof(entry.fileName), "hangar");
        mode->SetMapConfig(entry);
        mode->Reset();
        int steps = 0;
        while (mode->LoadStep() < 1.0f && steps < 20)
            ++steps;
        return mode;
    }
    void Step(GameModeMenu* mode, float seconds)
    {
        // A frame of the running game: the mode's step, then the physics (which carries the shells).
        for (int i = 0; i < int(std::lround(seconds / kHangarStep)); ++i)
        {
            mode->Update();
            mode->StepPhysics(0);
        }
    }
    std::unique_ptr<ScopedDataFolders> folders;
};

TEST_F(HangarDataTest, TheHangarShowsTheSelectedBuildOnTheFirstSpot)
{
    KelvoInventory& inventory = KelvoInventory::Get();
    ASSERT_EQ(inventory.GetStackCount(), 2) << "the sample builds of a fresh inventory";
    ASSERT_EQ(inventory.GetTestStackCount(), 2);
    GameModeMenu* mode = LoadHangar();
    ASSERT_NE(mode->GetMapEditor(), nullptr);
    EXPECT_EQ(mode->GetRespawnMap(), nullptr); // the hangar respawns nothing
    StackCfg* selected = GetSettings().GetSelectedStack();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected, inventory.GetStack(0));
    EXPECT_EQ(mode->GetSelectedStackId(), selected->GetUniqueID());

    SimpleTankObject* shown = mode->GetShownTank();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->GetSimpleTankDef()->GetStack()->Equals(selected));
    ASSERT_NE(shown->GetTankModel(), nullptr);
    EXPECT_NE(shown->GetTankModel()->GetRoot(), nullptr);
    const Vector3 spot = mode->GetSpotPosition(0);
    EXPECT_GT(spot.y, 0.0f) << "the spot stands above the floor";
    EXPECT_FLOAT_EQ(shown->GetPosition().x, spot.x);
    EXPECT_FLOAT_EQ(shown->GetPosition().z, spot.z);
    EXPECT_LT(shown->GetPosition().y, spot.y) << "the tank stands on the floor below its spot";
    EXPECT_GT(shown->GetPosition().y, 1.0f) << "the floor stands above the sea's highest waves";
    EXPECT_NE(mode->GetSpotPosition(5).x, 0.0f);
    EXPECT_EQ(mode->GetTargetDefs().Length(), 5);

    MenuCamera* camera = mode->GetMenuCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(static_cast<GameCamera*>(camera), mode->GetCamera());
    EXPECT_EQ(camera->mode, CAMERA_MODE_GARAGE);
    EXPECT_FLOAT_EQ(camera->garageLook.y, spot.y - 3.0f);
    EXPECT_EQ(mode->GetHud(), nullptr);
    EXPECT_TRUE(mode->IsRestricted());
    // Nothing of the test drive is made before a drive starts: no targets, camera or HUD (and none of the
    // HUD's sheets or the targets' textures); the drive makes them (TheTestDriveDrivesTheBuild...).
    EXPECT_EQ(mode->GetTargetTanks().Length(), 0);
    EXPECT_EQ(mode->GetTestHud(), nullptr);
    EXPECT_EQ(mode->GetTestCamera(), nullptr);
    for (GameObject* object : mode->GetObjects())
        EXPECT_EQ(object->AsTank(), nullptr) << "only the shown tank, a simple tank, stands in the hangar";

    // The spawn base stands, textured, where the map put it.
    GameObject* base = nullptr;
    for (const Array<GameObject*>* list : {&mode->GetObjects(), &mode->GetEnvironmentObjects()})
        for (GameObject* object : *list)
            if (object->GetModel() && GameModeMenu::IsSpawnBaseModel(object->GetModel()->fileName))
                base = object;
    ASSERT_NE(base, nullptr);
    GameObjectModel* baseModel = base->GetObjectModel();
    ASSERT_NE(baseModel, nullptr);
    EXPECT_EQ(static_cast<BlendState*>(baseModel->alphaBlendState), BlendSpawnBase);
    EXPECT_EQ(baseModel->alphaDepthState, DepthSpawnBase);
    // The sample base's dressing stands beyond the garage camera's orbit of spot 0 (at most 15 units away).
    int dressing = 0;
    for (ModelPart* part : baseModel->parts)
        if (part->name && (std::strstr(part->name, "drum") || std::strstr(part->name, "crate")))
        {
            ++dressing;
            const Vector3 at = part->world.GetTranslation() - spot;
            EXPECT_GT(std::hypot(at.x, at.z), 18.0f) << part->name;
        }
    EXPECT_EQ(dressing, 2);
    // Normal maps are loaded again on the top tier only.
    for (ModelPart* part : baseModel->parts)
        part->normalMap = nullptr;
    GameModeMenu::PrepareSpawnBase(baseModel, false);
    for (ModelPart* part : baseModel->parts)
        EXPECT_EQ(part->normalMap, nullptr) << part->name;
    GameModeMenu::PrepareSpawnBase(baseModel, true);
    for (ModelPart* part : baseModel->parts)
        EXPECT_NE(part->normalMap, nullptr) << part->name;
    Step(mode, 3.0f);
    EXPECT_TRUE(base->IsEnabledAndAlive());
    EXPECT_NEAR(base->GetPosition().y, 0.0f, 1e-3f);

    // Re-entering the garage view changes nothing: no distance reset.
    camera->extraDistance = 9.0f;
    mode->SetGarageCamera();
    EXPECT_FLOAT_EQ(camera->extraDistance, 9.0f);
    // The assembly view and back.
    mode->SetAssemblyCamera();
    EXPECT_EQ(camera->mode, CAMERA_MODE_ASSEMBLY);
    mode->SetGarageCamera();
    EXPECT_EQ(camera->mode, CAMERA_MODE_GARAGE);
    EXPECT_FLOAT_EQ(camera->extraDistance, 5.0f);
}

// The generated spawn base's emissive beacon after the map's objects are made: drawn in the base's own blended
// pass (kind 0), while its other parts keep the kinds their names gave; hidden, the beacon would stay kind 3.
TEST_F(HangarDataTest, TheGeneratedSpawnBasesEmissivePartDrawsInItsBlendedPass)
{
    GameModeMenu* mode = LoadHangar();
    GameObjectModel* base = nullptr;
    for (const Array<GameObject*>* list : {&mode->GetObjects(), &mode->GetEnvironmentObjects()})
        for (GameObject* object : *list)
            if (object && object->GetModel() && GameModeMenu::IsSpawnBaseModel(object->GetModel()->fileName))
                base = object->GetObjectModel();
    ASSERT_NE(base, nullptr) << "the hangar's spawn base";
    ModelPart* beacon = nullptr;
    int others = 0;
    for (ModelPart* part : base->parts)
    {
        ASSERT_NE(part->name, nullptr);
        if (std::strcmp(part->name, "oh_em_spawn_base_beacon") == 0)
        {
            beacon = part;
            continue;
        }
        ++others;
        EXPECT_EQ(part->kind, PART_KIND_OPAQUE) << part->name;
    }
    ASSERT_NE(beacon, nullptr);
    EXPECT_TRUE(beacon->visible);
    EXPECT_EQ(beacon->kind, PART_KIND_ALPHA);
    EXPECT_GE(others, 6) << "the floor, the walls, the pad, the drum and the crate";
    EXPECT_EQ(static_cast<BlendState*>(base->alphaBlendState), BlendSpawnBase);

    // The same step on the model with the beacon emissive again but hidden leaves it alone.
    beacon->kind = PART_KIND_EMISSIVE;
    beacon->visible = false;
    GameModeMenu::PrepareSpawnBase(base, false);
    EXPECT_EQ(beacon->kind, PART_KIND_EMISSIVE);
    for (ModelPart* part : base->parts)
        EXPECT_EQ(part->kind, part == beacon ? int(PART_KIND_EMISSIVE) : int(PART_KIND_OPAQUE)) << part->name;
}

TEST_F(HangarDataTest, SelectionPreviewAndInventoryChangesKeepTheShownBuildInStep)
{
    KelvoInventory& inventory = KelvoInventory::Get();
    GameModeMenu* mode = LoadHangar();
    SimpleTankObject* shown = mode->GetShownTank();
    ASSERT_NE(shown, nullptr);
    const int32_t first = inventory.GetStack(0)->GetUniqueID();
    const int32_t second = inventory.GetStack(1)->GetUniqueID();
    ASSERT_NE(first, second);

    // The unchanged shown build, selected again, keeps its object.
    mode->SelectStack(first);
    EXPECT_EQ(mode->GetShownTank(), shown);

    // The next build, then -1 on the last build wraps to the first.
    mode->SelectStack(-1);
    EXPECT_EQ(mode->GetSelectedStackId(), second);
    ASSERT_NE(mode->GetShownTank(), nullptr);
    EXPECT_TRUE(mode->GetShownDef()->GetStack()->Equals(inventory.GetStack(1)));
    mode->SelectStack(-1);
    EXPECT_EQ(mode->GetSelectedStackId(), first);

    // A preview of an edited build keeps the selected id.
    mode->UpdateShownStack(inventory.GetTestStack(0));
    EXPECT_EQ(mode->GetSelectedStackId(), first);
    EXPECT_EQ(mode->GetShownDef()->GetStack()->GetUniqueID(), first);
    EXPECT_TRUE(mode->GetShownDef()->GetStack()->Equals(inventory.GetTestStack(0)));

    // A pending id is applied by the next step.
    mode->RequestStack(second);
    Step(mode, kHangarStep);
    EXPECT_EQ(mode->GetSelectedStackId(), second);

    // The inventory changes: the settings select the first build, and the hangar follows.
    GetSettings().options.selectedTankUniqueID = first;
    mode->OnInventoryChanged();
    EXPECT_EQ(mode->GetSelectedStackId(), first);
    EXPECT_TRUE(mode->GetShownDef()->GetStack()->Equals(inventory.GetStack(0)));

    // The shown build vanishes from the inventory: the first build of the list is shown.
    mode->SelectStack(second);
    inventory.GetStack(1)->m_dbId = 77;
    inventory.RemoveStacksByDbId(77);
    ASSERT_EQ(inventory.GetStackCount(), 1);
    mode->SyncShownTank();
    EXPECT_EQ(mode->GetSelectedStackId(), first);
    ASSERT_NE(mode->GetShownTank(), nullptr);
    EXPECT_TRUE(mode->GetShownDef()->GetStack()->Equals(inventory.GetStack(0)));

    // An id no build carries leaves the hangar without a shown tank; the update then does nothing of its own.
    mode->SelectStack(12345);
    EXPECT_EQ(mode->GetShownTank(), nullptr);
    mode->RequestStack(first);
    Step(mode, kHangarStep);
    EXPECT_EQ(mode->GetShownTank(), nullptr);
    mode->SelectStack(first);
    EXPECT_NE(mode->GetShownTank(), nullptr);
}

TEST_F(HangarDataTest, TheDisplayTankHidesAtDetailFourAndRebuildsOnEverySetStack)
{
    KelvoInventory& inventory = KelvoInventory::Get();
    GameModeMenu* mode = LoadHangar();
    SimpleTankObject* shown = mode->GetShownTank();
    ASSERT_NE(shown, nullptr);
    TankAsmModel* model = shown->GetTankModel();
    ASSERT_NE(model, nullptr);

    shown->ForceVisibility(false);
    shown->UpdateVisibility();
    shown->Update();
    EXPECT_FALSE(model->visible);
    EXPECT_FALSE(model->GetRoot()->IsVisible());
    shown->Update();
    EXPECT_FALSE(model->GetRoot()->IsVisible()) << "the parts stay hidden";
    shown->ForceVisibility(true);
    shown->UpdateVisibility();
    shown->Update();
    EXPECT_TRUE(model->visible);
    EXPECT_TRUE(model->GetRoot()->IsVisible());

    // An existing record is used as it is.
    StackCfg* stack = shown->GetSimpleTankDef()->GetStack();
    TankAsmConfig* record = stack->GetTankAsm();
    ASSERT_NE(record, nullptr);
    shown->RefreshFromDef();
    EXPECT_EQ(shown->GetAssembly(), record);

    // The same stack again rebuilds the model anyway.
    shown->GetTankModel()->outlined = true;
    shown->SetStack(stack);
    ASSERT_NE(shown->GetTankModel(), nullptr);
    EXPECT_FALSE(shown->GetTankModel()->outlined);
    EXPECT_TRUE(shown->GetSimpleTankDef()->GetStack()->Equals(inventory.GetStack(0)));

    // A tank without a build is reported and gets no model rather than one built from no record.
    SimpleTankDef empty;
    SimpleTankObject bare(&empty);
    bare.Init();
    bare.CreateModel();
    EXPECT_EQ(bare.GetTankModel(), nullptr);
    EXPECT_EQ(g_hangarReports, 1);
    bare.Update();
    bare.ApplyPaint();
}

// The same on a real device, where the draws are counted.
class HangarOnDeviceTest : public HangarDataTest
{
protected:
    void SetUp() override
    {
        HangarDataTest::SetUp();
        if (IsSkipped())
            return;
        if (!stage.Start(64, 64))
            GTEST_SKIP() << "no OpenGL 3.3 context";
        // The started device has the renderer, through which the display tank draws.
        GetGraphicsQualityOptions().quality = 1;
        device->Init();
        if (!device->renderer)
            GTEST_SKIP() << "no renderer";
    }
    void TearDown() override
    {
        HangarDataTest::TearDown();
        stage.device.reset();
        ShaderCache::Close();
        ResetGraphicsQuality();
        stage.Stop();
    }
    GLDeviceStage stage;
    std::unique_ptr<GraphicsOGL>& device = stage.device;
};

TEST_F(HangarOnDeviceTest, TheDisplayTankMakesNoDrawAtDetailFour)
{
    GameModeMenu* mode = LoadHangar();
    SimpleTankObject* shown = mode->GetShownTank();
    ASSERT_NE(shown, nullptr);
    const auto drawsOfEveryPass = [shown] {
        const uint32_t before = g_DrawStats.drawCalls;
        for (int pass : {1, 3, 2, 0, 7})
            shown->Render(pass);
        return g_DrawStats.drawCalls - before;
    };
    const struct
    {
        bool visible;
        bool draws;
    } rows[] = {{true, true}, {false, false}, {true, true}};
    for (const auto& r : rows)
    {
        shown->ForceVisibility(r.visible);
        shown->UpdateVisibility();
        shown->Update();
        EXPECT_EQ(drawsOfEveryPass() > 0u, r.draws) << r.visible;
    }
}

TEST_F(HangarDataTest, TheTestDriveDrivesTheBuildAgainstTargetsThatComeBack)
{
    GameModeMenu* mode = LoadHangar();
    ASSERT_NE(mode->GetShownTank(), nullptr);
    ASSERT_TRUE(mode->CanTestDrive());
    GameCamera* menuCamera = mode->GetCamera();

    mode->SetTestDrive(true);
    EXPECT_TRUE(mode->IsTestDriveOn());
    EXPECT_FALSE(mode->IsRestricted());
    EXPECT_EQ(mode->GetShownTank(), nullptr);
    TankObject* tank = mode->GetTestTank();
    ASSERT_NE(tank, nullptr);
    EXPECT_TRUE(tank->IsInvulnerable());
    EXPECT_EQ(mode->GetPlayerObject(), tank);
    EXPECT_EQ(mode->GetCamera(), static_cast<GameCamera*>(mode->GetTestCamera()));
    EXPECT_NE(mode->GetHud(), nullptr);
    // The rebuild's limit with two test builds is 5; the map has 5 target spots.
    ASSERT_EQ(mode->GetTargetTanks().Length(), 5);
    for (TankObject* target : mode->GetTargetTanks())
        EXPECT_TRUE(target->IsEnabledAndAlive());
    // The targets are computer tanks whose AI is switched off.
    for (TankObject* target : mode->GetTargetTanks())
    {
        GameActor* actor = target->GetActor();
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(actor->GetKind(), ACTOR_KIND_AI);
        ASSERT_NE(actor->GetAI(), nullptr);
        EXPECT_FALSE(actor->GetAI()->IsEnabled());
    }

    // Switching on again changes nothing.
    mode->SetTestDrive(true);
    EXPECT_EQ(mode->GetTestTank(), tank);

    // The targets: the two test builds named by body card and class, then generated builds by class; none
    // is sent back for leaving the map.
    KelvoInventory& inventory = KelvoInventory::Get();
    for (int i = 0; i < mode->GetTargetTanks().Length(); ++i)
    {
        TankObject* t = mode->GetTargetTanks()[i];
        EXPECT_FALSE(t->offMapCheck) << i;
        const std::string name = t->GetDefinition()->GetName();
        if (i < inventory.GetTestStackCount())
        {
            StackCfg* test = inventory.GetTestStack(i);
            const std::string expected = std::string(test->GetFirstBodyCard()->cardData->name) + "_" +
                                         GetTankClassName(test->GetTankClass());
            EXPECT_EQ(name, expected) << i;
        }
        else
            EXPECT_EQ(name, std::string(GameModeMenu::TargetClassName(i)) + "_" + std::to_string(i)) << i;
    }

    // The test tank's gun destroys the first target (a test build) with real shells at its turret's flank,
    // from close by so no other target is in the way; it comes back 5 s after it turned into a wreck, where it
    // stood.
    TankObject* target = mode->GetTargetTanks()[0];
    const Vector3 stood = target->GetPosition();
    ProjectileGun* gun = tank->mainGun ? tank->mainGun->AsProjectileGun() : nullptr;
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(gun->GetConfig(), nullptr);
    const float speed = gun->GetConfig()->bulletSpeed_mpers;
    Step(mode, 1.0f);
    // Tanks stand on the hangar's floor (its top 1.5 up), not on top of the spawn base's bounds nor fallen
    // through.
    EXPECT_NEAR(tank->GetPosition().y, 2.0f, 0.5f);
    EXPECT_NEAR(target->GetPosition().y, 2.0f, 0.5f);
    // Every shell pierces the turret's flank (its side factor 1.1): the target goes within its life over that.
    const int needed = int(std::ceil(target->GetMaxLife() / (1.1f * gun->GetConfig()->damage_hp)));
    int shots = 0;
    for (; shots < 2 * needed && target->GetState() == GAMEOBJECT_ALIVE; ++shots)
    {
        TankAsmPart* turret = target->model ? target->model->GetTurret() : nullptr;
        ASSERT_NE(turret, nullptr);
        const Matrix world = Matrix::Multiply(target->GetTransform(), *turret->GetSecondMatrix());
        const Vector3 at = world.TransformPoint(turret->GetLocalBounds().centre);
        const Vector3 from = at + target->GetTransform().GetColumn3(0).Normalized() * 5.0f;
        ASSERT_TRUE(gun->FireAt(from, (at - from).Normalized() * speed));
        Step(mode, 0.5f);
    }
    ASSERT_NE(target->GetState(), GAMEOBJECT_ALIVE) << 2 * needed << " shells did not destroy the target";
    EXPECT_LE(shots, needed);
    int steps = 0;
    while (target->GetState() != GAMEOBJECT_WRECK && steps++ < 240)
        Step(mode, kHangarStep);
    ASSERT_EQ(target->GetState(), GAMEOBJECT_WRECK);
    ASSERT_TRUE(mode->GetTargetTanks().Contains(target));
    Step(mode, 4.5f);
    EXPECT_NE(target->GetState(), GAMEOBJECT_ALIVE);
    Step(mode, 1.0f);
    EXPECT_EQ(target->GetState(), GAMEOBJECT_ALIVE);
    EXPECT_TRUE(target->IsEnabledAndAlive());
    EXPECT_GT(target->GetLife(), 0.0f);
    EXPECT_LT((target->GetPosition() - stood).Length(), 1.0f);

    // With their AI off the targets, the one that came back too, neither drive off their spots nor fire, however
    // long the player takes.
    for (int steps = 0; steps < 96; ++steps)
    {
        Step(mode, kHangarStep);
        for (TankObject* t : mode->GetTargetTanks())
            for (Weapon* weapon : t->GetWeapons())
                EXPECT_EQ(weapon ? weapon->GetLiveShotCount() : 0, 0) << t->GetDefinition()->GetName();
    }
    for (TankObject* t : mode->GetTargetTanks())
    {
        Vector3 off = t->GetPosition() - t->GetDefinition()->GetPosition();
        off.y = 0.0f;
        EXPECT_LT(off.Length(), 1.0f) << t->GetDefinition()->GetName();
        ASSERT_NE(t->GetActor(), nullptr);
        EXPECT_FALSE(t->GetActor()->GetAI()->IsEnabled());
    }

    // Action 30 released ends the drive: the shown tank is rebuilt and the menu camera is back.
    GameAction release(ACTION_PAUSE_TOGGLE, GameActionState::End);
    EXPECT_TRUE(mode->OnControl(release));
    EXPECT_FALSE(mode->IsTestDriveOn());
    EXPECT_EQ(mode->GetTestTank(), nullptr);
    ASSERT_NE(mode->GetShownTank(), nullptr);
    EXPECT_EQ(mode->GetCamera(), menuCamera);
    EXPECT_EQ(mode->GetHud(), nullptr);
    EXPECT_EQ(mode->GetPlayerActor(), nullptr);
    for (TankObject* t : mode->GetTargetTanks())
        EXPECT_FALSE(t->IsEnabledAndAlive());
}

TEST_F(HangarDataTest, FlyoversOfThreeOrFourPassTheGarageViewWithoutAPlayer)
{
    GameModeMenu* mode = LoadHangar();
    ASSERT_EQ(mode->GetPlayerActor(), nullptr);
    AirStrikeGroups* groups = mode->GetAirStrikeGroups();
    ASSERT_NE(groups, nullptr);
    ASSERT_EQ(groups->Length(), 2);
    // Not before the interval.
    Step(mode, 2.0f);
    for (int i = 0; i < groups->Length(); ++i)
        EXPECT_FALSE((*groups)[i]->IsActive());
    mode->SetAirStrikeTimer(GameModeMenu::kFlyoverInterval);
    TGroup* flying = nullptr;
    for (int steps = 0; !flying && steps < 64; ++steps)
    {
        mode->Update();
        for (int i = 0; i < groups->Length(); ++i)
            if ((*groups)[i]->IsActive())
                flying = (*groups)[i];
    }
    ASSERT_NE(flying, nullptr) << "a flyover launched in the menus";
    EXPECT_TRUE(flying->planeCount == 3 || flying->planeCount == 4) << flying->planeCount;
    EXPECT_LT(mode->GetAirStrikeTimer(), 1.0f);
    // Its line of flight crosses the garage camera's view 1000 ahead of the look point.
    const Vector3 look = mode->GetMenuCamera()->garageLook;
    Vector3 ahead = mode->GetMenuCamera()->forward;
    ahead.y = 0.0f;
    ahead.Normalize();
    const Vector3 crossing = look + ahead * 1000.0f;
    const Vector3 lead = flying->matrix.GetTranslation();
    Vector3 travel = flying->matrix.GetColumn3(2) * -1.0f;
    travel.y = 0.0f;
    travel.Normalize();
    Vector3 offset = lead - crossing;
    offset.y = 0.0f;
    EXPECT_LT((offset - travel * Vector3::Dot(offset, travel)).Length(), 30.0f);
    // Jets at 175, the helicopter at 150.
    const float height = lead.y - look.y;
    EXPECT_TRUE(std::fabs(height - 175.0f) < 1.0f || std::fabs(height - 150.0f) < 1.0f) << height;
}

TEST_F(HangarDataTest, UnloadDuringTheDriveFreesItsCameraAndHudOnce)
{
    GameModeMenu* mode = LoadHangar();
    mode->SetTestDrive(true);
    ASSERT_NE(mode->GetTestCamera(), nullptr);
    mode->Unload();
    EXPECT_EQ(mode->GetTestCamera(), nullptr);
    EXPECT_EQ(mode->GetTestHud(), nullptr);
    EXPECT_EQ(mode->GetCamera(), nullptr);
    EXPECT_EQ(mode->GetShownTank(), nullptr);
    mode->Unload(); // again: nothing left to free
}

TEST(HangarWithoutMap, NoSpotZeroPutsTheLookPointAtTheOriginThreeBelow)
{
    ScopedDataFolders folders;
    KelvoInventory::Destroy();
    auto* mode = new GameModeMenu();
    SetCurrentGameMode(mode);
    mode->CreateCamera();
    mode->CreateMapObjects();
    EXPECT_EQ(mode->GetSpotPosition(0), Vector3());
    ASSERT_NE(mode->GetMenuCamera(), nullptr);
    EXPECT_EQ(mode->GetMenuCamera()->garageLook, Vector3(0.0f, -3.0f, 0.0f));
    EXPECT_EQ(mode->GetTargetDefs().Length(), 0);
    SetCurrentGameMode(nullptr);
    KelvoInventory::Destroy();
}

// A guest's match whose statistics the test holds.
class GuestStatsMode : public GameModeKelvo
{
public:
    Statistics* GetStatistics() override { return stats; }
    Statistics* stats = nullptr;
};

TEST_F(HangarDataTest, AGuestsOnlineGameIsNotCountedWhileTheHangarRunsATestDrive)
{
    GameModeMenu* hangar = LoadHangar();
    ASSERT_TRUE(hangar->CanTestDrive());
    GuestStatsMode guest;
    TankObject tank;
    GameActor actor;
    actor.SetObject(&tank);
    guest.SetPlayerActor(&actor);
    StackCfg stack;
    stack.m_dbId = 77;
    tank.SetStackCfg(&stack);
    Statistics stats;
    stats.ParseWeaponStats(nullptr, 0, 77);
    guest.stats = &stats;
    guest.SetNetworkClient(true);
    guest.CreateResultInfo();
    guest.SetResult(KELVO_RESULT_WON, 0, 0);
    for (bool driving : {true, false})
    {
        hangar->SetTestDrive(driving);
        guest.RecordMatchStatistics();
        EXPECT_EQ(stats.FindWeaponStats(77)->onlineGames, driving ? 0 : 1) << driving;
        EXPECT_EQ(stats.FindWeaponStats(77)->onlineWins, driving ? 0 : 1) << driving;
    }
    tank.SetStackCfg(nullptr);
    guest.SetPlayerActor(nullptr);
}
} // namespace
namespace
{
// Every target, a test build or a generated one of any class, takes damage from the sample gun's shells struck
// square on its hull's back and from behind and above on its turret.
TEST_F(HangarDataTest, EveryTargetClassTakesTheSampleGunsSquareHits)
{
    GameModeMenu* mode = LoadHangar();
    mode->SetTestDrive(true);
    TankObject* tank = mode->GetTestTank();
    ASSERT_NE(tank, nullptr);
    ProjectileGun* gun = tank->mainGun ? tank->mainGun->AsProjectileGun() : nullptr;
    ASSERT_NE(gun, nullptr);
    const float speed = gun->GetConfig()->bulletSpeed_mpers;
    Step(mode, 1.0f);
    ASSERT_EQ(mode->GetTargetTanks().Length(), 5);
    for (int t = 0; t < mode->GetTargetTanks().Length(); ++t)
    {
        TankObject* target = mode->GetTargetTanks()[t];
        TankAsmPart* parts[2] = {target->model ? target->model->GetBody() : nullptr,
                                 target->model ? target->model->GetTurret() : nullptr};
        const Vector3 back = target->GetTransform().GetColumn3(2).Normalized();
        struct
        {
            const char* what;
            Vector3 at;
            Vector3 from;
        } shots[2];
        for (int p = 0; p < 2; ++p)
        {
            ASSERT_NE(parts[p], nullptr) << t;
            const Matrix world = Matrix::Multiply(target->GetTransform(), *parts[p]->GetSecondMatrix());
            const Vector3 at = world.TransformPoint(parts[p]->GetLocalBounds().centre);
            // The turret from behind and a little above: a shell has no blast, and one flying level at the
            // middle of the launcher turret's bounds skims the hull's top (too flat to bite) beneath it.
            const Vector3 up = target->GetTransform().GetColumn3(1).Normalized();
            shots[p] = {p == 0 ? "hull" : "turret", at, at + back * 6.0f + (p == 0 ? Vector3() : up * 2.0f)};
        }
        for (const auto& shot : shots)
        {
            const float before = target->GetLife();
            ASSERT_TRUE(gun->FireAt(shot.from, (shot.at - shot.from).Normalized() * speed));
            Step(mode, 0.5f);
            EXPECT_LT(target->GetLife(), before - 1.0f)
                << t << " " << target->GetDefinition()->GetName() << " " << shot.what << ": " << before << " -> "
                << target->GetLife();
        }
    }
}
} // namespace
