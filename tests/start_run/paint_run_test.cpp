// The running game under Xvfb from a plain start (fresh user, no start-up match), driven with xdotool at the
// items' rectangles: Offline at the login choice, then the main menu's garage button, the new-tank entry and the
// test garage with its two test builds and the chosen one's card column (a tile of every type); Try starts the
// test drive and Escape ends it, back in the test garage; Details opens the vehicle page with its six actions;
// Paint shows the preview tank, the five colour slots and the material slot; Randomise repaints the preview;
// Apply offline shows alert 1624, whose OK goes back; Escape back to the main menu, where the hangar shows the
// selected build in the new paint. The game is quit and started again on the same user folder: the inventory
// cache holds the new paint and the hangar shows it. Frames go to build/test_screens/paint_run_*.png.
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/PaintScheme.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameMap/Script/defs/SimpleTankDef.h"
#include "Game/GameModes/GameModeMenu.h"
#include "Game/GameObjects/SimpleTankObject.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/CustomControls/ColorSlot.h"
#include "Menus/CustomControls/TankButton.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/TankPaintingMenuFrame.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/MenuAlert.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
constexpr int kPaintRunWidth = 1280;
constexpr int kPaintRunHeight = 720;
constexpr int kPaintRunMaxPasses = 5000;

enum PaintRunStep
{
    PR_MENU,
    PR_GARAGE,
    PR_TEST_GARAGE,
    PR_DRIVE,
    PR_DRIVE_BACK,
    PR_VEHICLE,
    PR_PAINTING,
    PR_RANDOMISED,
    PR_ALERT,
    PR_BACK_VEHICLE,
    PR_BACK_TEST,
    PR_BACK_GARAGE,
    PR_HOME,
    PR_DONE,
};

struct PaintRun
{
    bool secondRun = false; // the restart: only the hangar's tank is looked at
    int passes = 0, step = PR_MENU, stepPasses = 0;
    GameRunPress press;
    std::vector<std::string> journal;
    int testButtons = -1, cardTiles = -1, actions = 0, slots = 0;
    std::set<int> tileTypes;               // the card column's tiles, by card type
    std::vector<std::set<int>> buildTypes; // each test build's cards that get a tile, by card type
    bool previewTank = false, randomised = false, driveTank = false, driveEnded = false;
    std::u16string alertText;
    PaintScheme applied;
    bool appliedTaken = false, hangarPainted = false, selectedPainted = false, backHome = false;
    std::vector<uint8_t>* captureInto = nullptr;
    std::vector<uint8_t> testShot, driveShot, vehicleShot, paintShot, randomShot, homeShot;
};
PaintRun g_paintRun;

void PaintRunNext(const char* what)
{
    g_paintRun.journal.push_back(what);
    ++g_paintRun.step;
    g_paintRun.stepPasses = 0;
}

void PaintRunClick(const MenuItem* item)
{
    if (item)
        g_paintRun.press.Click(item->x + item->width / 2, item->y + item->height / 2, g_paintRun.passes);
}

bool PaintRunShot(std::vector<uint8_t>& into)
{
    if (!into.empty())
        return true;
    g_paintRun.captureInto = &into;
    return false;
}

void PaintRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    PaintRun& s = g_paintRun;
    ++s.passes;
    ++s.stepPasses;
    s.press.Poll(s.passes);
    if (GameRunChooseOffline(s.press, s.passes))
        return;
    MenuManager* m = MenuManager::GetInstanceIfAny();
    // The pages are judged by their colours, the hangar's behind them among them: nothing is read while the
    // hangar still fades in from black (the home page after the restart was read under it).
    const bool settled = GameRunMenusSettled(s.stepPasses, s.press);
    MainMenuFrame* menu = MainMenuFrame::GetInstanceIfAny();
    GarageMenuFrame* garage = GarageMenuFrame::GetInstanceIfAny();
    TestGarageMenuFrame* tests = MenuFrameSingleton<TestGarageMenuFrame>::GetIfAny();
    VehicleMenuFrame* vehicle = VehicleMenuFrame::GetInstanceIfAny();
    TankPaintingMenuFrame* painting = TankPaintingMenuFrame::GetInstanceIfAny();
    GameModeMenu* hangar = dynamic_cast<GameModeMenu*>(GetCurrentGameMode());
    MenuFrame* current = m ? m->GetCurrentFrame() : nullptr;
    switch (s.step)
    {
    case PR_MENU:
        if (s.secondRun)
        {
            // After the restart: the hangar's tank, once shown, in the paint applied before the quit.
            if (!(settled && current == menu && hangar && hangar->GetShownTank() && s.stepPasses > 60))
                break;
            if (!PaintRunShot(s.homeShot))
                break;
            const StackCfg* shown = hangar->GetShownDef() ? hangar->GetShownDef()->GetStack() : nullptr;
            s.hangarPainted = shown && shown->GetPaint()->Equals(&s.applied);
            StackCfg* selected = GetSettings().GetSelectedStack();
            s.selectedPainted = selected && selected->GetPaint()->Equals(&s.applied);
            s.step = PR_DONE;
            s.journal.push_back("home after the restart");
            break;
        }
        if (settled && GetCurrentScreen() == MenuScreen::GetInstance() && menu && current == menu && hangar &&
            hangar->GetShownTank())
        {
            PaintRunClick(menu->garageButton);
            PaintRunNext("main menu");
        }
        break;
    case PR_GARAGE:
        if (settled && garage && current == garage && garage->GetNewTankEntry() && s.stepPasses > 40)
        {
            PaintRunClick(garage->GetNewTankEntry());
            PaintRunNext("garage");
        }
        break;
    case PR_TEST_GARAGE:
        if (!(settled && tests && current == tests && s.stepPasses > 60))
            break;
        if (!PaintRunShot(s.testShot))
            break;
        s.testButtons = tests->buttons.Length();
        s.cardTiles = tests->GetCardTileCount();
        for (MenuItem* child : tests->cardsPanel->children)
            if (const CardButton* tile = dynamic_cast<const CardButton*>(child))
                if (tile->GetCard() && tile->GetCard()->cardData)
                    s.tileTypes.insert(tile->GetCard()->cardData->type);
        for (int b = 0; b < KelvoInventory::Get().GetTestStackCount(); ++b)
        {
            std::set<int> types;
            StackCfg* build = KelvoInventory::Get().GetTestStack(b);
            for (int i = 0; i < build->GetCardCount(); ++i)
                if (TestGarageMenuFrame::CardGetsTile(build->GetCardAt(i)))
                    types.insert(build->GetCardAt(i)->cardData->type);
            s.buildTypes.push_back(types);
        }
        PaintRunClick(tests->tryButton);
        PaintRunNext("test garage");
        break;
    case PR_DRIVE:
        // The menus are not drawn while the drive runs: the test tank under the drive's camera.
        if (!(hangar && hangar->IsTestDriveOn() && hangar->GetTestTank() && s.stepPasses > 90 &&
              s.press.pendingRelease.empty()))
            break;
        if (!PaintRunShot(s.driveShot))
            break;
        s.driveTank = true;
        s.press.Key("Escape", s.passes);
        PaintRunNext("test drive");
        break;
    case PR_DRIVE_BACK:
        if (!(settled && hangar && !hangar->IsTestDriveOn() && current == tests && s.stepPasses > 40))
            break;
        s.driveEnded = true;
        PaintRunClick(tests->detailsButton);
        PaintRunNext("back from the test drive");
        break;
    case PR_VEHICLE:
        if (!(settled && vehicle && current == vehicle && s.stepPasses > 60))
            break;
        if (!PaintRunShot(s.vehicleShot))
            break;
        for (int i = 0; i < 6; ++i)
            s.actions += vehicle->GetAction(i) && vehicle->GetAction(i)->visible ? 1 : 0;
        PaintRunClick(vehicle->paintButton);
        PaintRunNext("vehicle page");
        break;
    case PR_PAINTING:
        if (!(settled && painting && current == painting && s.stepPasses > 60))
            break;
        if (!PaintRunShot(s.paintShot))
            break;
        s.previewTank = painting->previewTank != nullptr;
        for (int i = 0; i < TankPaintingMenuFrame::kSlotCount; ++i)
            s.slots += painting->GetSlot(i) && painting->GetSlot(i)->visible ? 1 : 0;
        PaintRunClick(painting->randomizeButton);
        PaintRunNext("painting");
        break;
    case PR_RANDOMISED:
        if (!(settled && painting->GetApplyButton()->visible && s.stepPasses > 40))
            break;
        if (!PaintRunShot(s.randomShot))
            break;
        s.randomised = painting->IsBackConfirmationArmed();
        PaintRunClick(painting->GetApplyButton());
        PaintRunNext("randomised");
        break;
    case PR_ALERT:
        if (settled && m->IsAlertOpen())
        {
            if (m->GetAlert()->message && m->GetAlert()->message->GetText())
            {
                // The message is word-wrapped: its line breaks stand for spaces.
                s.alertText = m->GetAlert()->message->GetText();
                std::replace(s.alertText.begin(), s.alertText.end(), u'\n', u' ');
            }
            s.applied.CopyFrom(painting->GetScheme());
            s.appliedTaken = true;
            PaintRunClick(m->GetAlert()->okButton);
            PaintRunNext("alert");
        }
        break;
    case PR_BACK_VEHICLE:
        if (settled && !m->IsAlertOpen() && current == vehicle)
        {
            s.press.Key("Escape", s.passes);
            PaintRunNext("back on the vehicle page");
        }
        break;
    case PR_BACK_TEST:
        if (settled && current == tests)
        {
            s.press.Key("Escape", s.passes);
            PaintRunNext("back in the test garage");
        }
        break;
    case PR_BACK_GARAGE:
        if (settled && current == garage)
        {
            s.press.Key("Escape", s.passes);
            PaintRunNext("back in the garage");
        }
        break;
    case PR_HOME:
        if (settled && current == menu && hangar && hangar->GetShownTank() && s.stepPasses > 60)
        {
            if (!PaintRunShot(s.homeShot))
                break;
            const StackCfg* shown = hangar->GetShownDef() ? hangar->GetShownDef()->GetStack() : nullptr;
            s.hangarPainted = shown && shown->GetPaint()->Equals(&s.applied);
            StackCfg* selected = GetSettings().GetSelectedStack();
            s.selectedPainted = selected && selected->GetPaint()->Equals(&s.applied);
            PaintRunNext("home");
        }
        break;
    default: break;
    }
    const bool done = s.step == PR_DONE;
    if (done || s.passes >= kPaintRunMaxPasses)
    {
        s.backHome = done;
        GameRunXdo("mousemove --window %1 " + std::to_string(kPaintRunWidth / 2) + " " +
                   std::to_string(kPaintRunHeight / 2));
        RequestQuit(params);
    }
}

void PaintRunCapture()
{
    if (!g_paintRun.captureInto)
        return;
    GameRunReadFrame(*g_paintRun.captureInto, kPaintRunWidth, kPaintRunHeight);
    g_paintRun.captureInto = nullptr;
}

// The paint stored for build `uniqueId` in the inventory cache of a user folder; false when the file or the
// build is missing or the file does not read whole.
bool PaintRunStoredPaint(const std::filesystem::path& userFolder, int32_t uniqueId, PaintScheme& paint)
{
    std::ifstream file(userFolder / INVENTORY_CACHE_NAME, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return false;
    InventoryDiskSave save;
    TextReadReport report;
    if (!LoadSerializableTextBytes(&save, bytes.data(), int(bytes.size()), &report) || !report.Whole())
        return false;
    for (StackCfg* stack : save.m_tanks)
        if (stack && stack->GetUniqueID() == uniqueId)
        {
            paint.CopyFrom(*stack->GetPaint());
            return true;
        }
    return false;
}

constexpr const char* kPaintRunUser = "424319";
} // namespace

TEST(PaintRun, TheTestGarageTheVehiclePageAndAnOfflinePaint)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    // A fresh user whose folder stays for the restart.
    char exe[512] = {};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
    const std::filesystem::path userFolder =
        std::filesystem::path(exe).parent_path().parent_path() / "save" / kPaintRunUser;
    std::error_code ec;
    std::filesystem::remove_all(userFolder, ec);
    GetServerCommand()->SetOffline(false);
    const GameRunResult run =
        RunGameForTest(kPaintRunUser, kPaintRunWidth, kPaintRunHeight, &PaintRunProbe, &PaintRunCapture, true);
    std::string journal;
    for (const std::string& j : g_paintRun.journal)
        journal += j + "; ";
    EXPECT_EQ(run.exitCode, 0);
    GameRunSaveShot(run.buildDir, kPaintRunWidth, kPaintRunHeight, "paint_run_test_garage.png", g_paintRun.testShot);
    GameRunSaveShot(run.buildDir, kPaintRunWidth, kPaintRunHeight, "paint_run_drive.png", g_paintRun.driveShot);
    GameRunSaveShot(run.buildDir, kPaintRunWidth, kPaintRunHeight, "paint_run_vehicle.png", g_paintRun.vehicleShot);
    GameRunSaveShot(run.buildDir, kPaintRunWidth, kPaintRunHeight, "paint_run_painting.png", g_paintRun.paintShot);
    GameRunSaveShot(run.buildDir, kPaintRunWidth, kPaintRunHeight, "paint_run_randomised.png", g_paintRun.randomShot);
    GameRunSaveShot(run.buildDir, kPaintRunWidth, kPaintRunHeight, "paint_run_home.png", g_paintRun.homeShot);
    ASSERT_EQ(g_paintRun.step, PR_DONE) << "reached: " << journal << " passes " << g_paintRun.passes;
    const PaintRun& s = g_paintRun;
    EXPECT_EQ(s.testButtons, 2) << "the two test builds";
    EXPECT_GT(s.cardTiles, 0) << "the chosen test build's card column";
    // Each sample test build carries a card of every type a tile is made for (the bonus cards come with its
    // card sets), and the column shows them all.
    const std::set<int> everyType = {CARD_BODY, CARD_TURRET, CARD_TRACKS, CARD_ENGINE,
                                     CARD_GUN,  CARD_SECWPN, CARD_ACC,    CARD_HELPER};
    EXPECT_EQ(s.tileTypes, everyType) << "the card column shows each type";
    ASSERT_EQ(s.buildTypes.size(), 2u);
    for (const std::set<int>& types : s.buildTypes)
        EXPECT_EQ(types, everyType);
    EXPECT_TRUE(s.driveTank) << "Try starts the test drive with its tank";
    EXPECT_TRUE(s.driveEnded) << "Escape ends the drive, back in the test garage";
    EXPECT_EQ(s.actions, 6) << "the vehicle page's six actions";
    EXPECT_TRUE(s.previewTank) << "the painting frame's preview tank";
    EXPECT_EQ(s.slots, 6) << "five colour slots and the material slot";
    EXPECT_TRUE(s.randomised);
    EXPECT_EQ(s.alertText, std::u16string(MenuManager::TextOfId(TankPaintingMenuFrame::kTextStoredOffline)));
    EXPECT_TRUE(s.hangarPainted) << "the hangar shows the build in the new paint";
    EXPECT_TRUE(s.selectedPainted);
    for (const std::vector<uint8_t>* shot :
         {&s.testShot, &s.driveShot, &s.vehicleShot, &s.paintShot, &s.randomShot, &s.homeShot})
        EXPECT_GT(GameRunCountColours(*shot), 200);

    // Quit and start again on the same folder: the paint was written to the inventory cache and the hangar
    // shows it. The inventory in memory goes first, as with a new process, so the build is read from the file.
    PaintScheme applied;
    applied.CopyFrom(s.applied);
    const int32_t selectedId = GetSettings().options.selectedTankUniqueID;
    PaintScheme stored;
    EXPECT_TRUE(PaintRunStoredPaint(userFolder, selectedId, stored)) << "build " << selectedId << " in the cache";
    EXPECT_TRUE(stored.Equals(&applied)) << "the cache holds the new paint";
    GetSettings().SelectStack(nullptr);
    KelvoInventory::Destroy();
    GetServerCommand()->SetOffline(false);
    g_paintRun = PaintRun();
    g_paintRun.secondRun = true;
    g_paintRun.applied.CopyFrom(applied);
    const GameRunResult again =
        RunGameForTest(kPaintRunUser, kPaintRunWidth, kPaintRunHeight, &PaintRunProbe, &PaintRunCapture, true);
    EXPECT_EQ(again.exitCode, 0);
    GameRunSaveShot(run.buildDir, kPaintRunWidth, kPaintRunHeight, "paint_run_home_restart.png",
                    g_paintRun.homeShot);
    EXPECT_EQ(g_paintRun.step, PR_DONE) << "passes " << g_paintRun.passes;
    EXPECT_TRUE(g_paintRun.hangarPainted) << "after the restart the hangar shows the build in the new paint";
    EXPECT_TRUE(g_paintRun.selectedPainted);
    EXPECT_GT(GameRunCountColours(g_paintRun.homeShot), 200);
    std::filesystem::remove_all(userFolder, ec);
}
