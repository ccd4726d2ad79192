// The running game under Xvfb signed in against our game server (a new account registered through the login
// choice, holding one medium tank's parts, a purse set on the server), driven with xdotool at the items'
// rectangles: the main menu's garage, its new-tank action, the class list; the medium class chosen opens the
// body list by itself; body, engine, tracks, turret and gun each chosen from their lists grow the preview tank
// in the hangar while the statistics panel shows the changes in green and red; the build button, at the build's
// price, leads back to the garage with the new tank first and selected, and the server answered one
// "build_object". Frames go to build/test_screens/assembly_signed_run_*.png.
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameModes/GameModeMenu.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/SimpleTankObject.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/CustomControls/TankButton.h"
#include "Menus/CustomControls/TankDescriptionPanel.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/TankAssembleMenuFrame.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"
#include "support/GameRunSignIn.h"


#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kAssemblyRunWidth = 1280;
constexpr int kAssemblyRunHeight = 720;
constexpr int kAssemblyRunMaxPasses = 7000;
constexpr int kAssemblyRunMaxClicksAgain = 6; // a list that stays after this many OKs is a failure
constexpr int kAssemblyRunPurse = 8000;
constexpr int kAssemblyRunStuckPasses = 1500; // passes one step may wait
constexpr int kBuildObjectCommand = 35;
using Assembly = TankAssembleMenuFrame;

enum AssemblyRunStep
{
    AR_MENU,
    AR_GARAGE,
    AR_CLASS_LIST,
    AR_CLASS_OK,
    AR_SLOTS,
    AR_BUILD,
    AR_GARAGE_AGAIN,
    AR_DONE,
};

struct AssemblyRun : GameRunSteps
{
    int classCardId = 0;
    // The garage before.
    std::vector<int32_t> tanksBefore;
    // The class list.
    int classTiles = 0;
    bool classPicked = false;
    // The slots.
    int slot = Assembly::kBodySlot;
    int slotPhase = 0; // 0 open the list, 1 pick the tile, 2 OK
    bool bodyListOpenedByItself = false;
    int partsAfter[Assembly::kMainSlotCount] = {};
    int greens = 0, reds = 0;
    int listsOpenedByClick = 0;
    int clicksAgain = 0;
    int filledByItself = 0;
    // The build.
    int price = -1, moneyBefore = -1, moneyAfter = -1;
    bool priceOnButton = false;
    // The garage after.
    int32_t firstTank = -1, selectedTank = -1, hangarTank = -1;
    int tanksAfter = 0;
    std::vector<uint8_t> classShot, previewShot, garageShot, stuckShot;
};
AssemblyRun g_assembly;

int32_t StackIdOf(const TankButton* button)
{
    return button && button->GetStack() ? const_cast<StackCfg*>(button->GetStack())->GetUniqueID() : -1;
}

int PreviewParts(const Assembly* assembly)
{
    const TankAsmModel* model = assembly->previewTank ? assembly->previewTank->GetTankModel() : nullptr;
    return model ? model->GetAllParts().Length() : 0;
}

// The statistics panel's comparison labels shown in green and in red.
void CountChanges(const Assembly* assembly, int& greens, int& reds)
{
    greens = reds = 0;
    const TankDescriptionPanel* panel = assembly->descriptionPanel;
    if (!panel || !panel->visible)
        return;
    for (int r = 0; r < TankDescriptionPanel::kRowCount; ++r)
    {
        const SpriteLabel* label = panel->ComparisonLabel(r);
        if (!label || !label->visible || !label->GetText() || !label->GetText()[0])
            continue;
        greens += std::memcmp(label->textColor, TankDescriptionPanel::kGreen, 3) == 0 ? 1 : 0;
        reds += std::memcmp(label->textColor, TankDescriptionPanel::kRed, 3) == 0 ? 1 : 0;
    }
}

// The open card list of the assembly, settled (not sliding in or out).
SelectionMenuFrame* OpenList(Assembly* assembly)
{
    SelectionMenuFrame* list = assembly ? assembly->GetSelectionPanel() : nullptr;
    return list && list->visible && !list->IsClosing() && list->GetTileCount() > 0 ? list : nullptr;
}

void AssemblyRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    AssemblyRun& s = g_assembly;
    if (!s.BeginPass(params, kAssemblyRunMaxPasses))
        return;
    MenuManager* m = MenuManager::GetInstanceIfAny();
    if (s.stepPasses > kAssemblyRunStuckPasses || s.clicksAgain > kAssemblyRunMaxClicksAgain)
    {
        // What the assembly showed, for the failure's message.
        Assembly* a = Assembly::GetInstanceIfAny();
        SelectionMenuFrame* list = a ? a->GetSelection() : nullptr;
        char detail[160];
        std::snprintf(detail, sizeof(detail),
                      "list %d (closing %d, tiles %d, selected %d), active slot %d, slot card %d", list ? 1 : 0,
                      list ? int(list->IsClosing()) : -1, list ? list->GetTileCount() : -1,
                      list && list->GetSelectedTile() ? list->IndexOfTile(list->GetSelectedTile()) : -1,
                      a && a->activeHolder ? a->activeHolder->slot : -1, a && a->GetSlotCard(s.slot) ? 1 : 0);
        s.QuitStuck(params, s.stuckShot, detail);
        return;
    }
    const bool idle = s.stepPasses > 30 && m && !m->IsTransitionRunning() && s.press.pendingRelease.empty() &&
                      !m->IsAlertOpen();
    MainMenuFrame* menu = MainMenuFrame::GetInstanceIfAny();
    GarageMenuFrame* garage = GarageMenuFrame::GetInstanceIfAny();
    Assembly* assembly = Assembly::GetInstanceIfAny();
    GameModeMenu* hangar = dynamic_cast<GameModeMenu*>(GetCurrentGameMode());
    switch (s.step)
    {
    case AR_MENU:
        if (GameRunSettled(menu, s.press, s.stepPasses) && hangar && hangar->GetShownTank())
        {
            g_assembly.Click(menu->garageButton);
            g_assembly.Next("main menu");
        }
        break;
    case AR_GARAGE:
        if (GameRunSettled(garage, s.press, s.stepPasses, 40))
        {
            for (int i = 0; i < garage->buttons.Length(); ++i)
                if (garage->buttons[i] && garage->buttons[i]->GetStack())
                    s.tanksBefore.push_back(StackIdOf(garage->buttons[i]));
            g_assembly.Click(garage->actions[0]);
            g_assembly.Next("garage");
        }
        break;
    case AR_CLASS_LIST:
    {
        SelectionMenuFrame* list = OpenList(assembly);
        if (!(idle && list && m->GetCurrentFrame() == assembly))
            break;
        if (!g_assembly.Shot(s.classShot))
            break;
        s.classTiles = list->GetTileCount();
        for (int i = 0; i < list->GetTileCount(); ++i)
            if (list->GetTile(i)->GetCard() && list->GetTile(i)->GetCard()->cardId == s.classCardId)
            {
                g_assembly.Click(list->GetTile(i));
                g_assembly.Next("class list");
            }
        break;
    }
    case AR_CLASS_OK:
    {
        SelectionMenuFrame* list = OpenList(assembly);
        if (!(idle && list))
            break;
        const CardButton* chosen = list->GetSelectedTile();
        if (chosen && chosen->GetCard() && chosen->GetCard()->cardId == s.classCardId)
        {
            s.classPicked = true;
            g_assembly.Click(list->GetOkButton());
            g_assembly.Next("class picked");
        }
        break;
    }
    case AR_SLOTS:
    {
        if (!idle || !assembly)
            break;
        SelectionMenuFrame* list = OpenList(assembly);
        CardButtonHolder* holder = assembly->GetSlotHolder(s.slot);
        const bool listOfSlot = list && assembly->activeHolder == holder;
        if (s.slotPhase == 0)
        {
            if (listOfSlot)
            {
                if (s.slot == Assembly::kBodySlot)
                    s.bodyListOpenedByItself = s.listsOpenedByClick == 0;
                s.slotPhase = 1;
            }
            else if (!list && assembly->GetSlotCard(s.slot) == nullptr && assembly->IsSlotSelectable(s.slot) &&
                     s.stepPasses > 60)
            {
                ++s.listsOpenedByClick;
                g_assembly.Click(holder->GetCardButton());
            }
            else if (!list && assembly->GetSlotCard(s.slot) && s.stepPasses > 60)
            {
                // Filled without a list (a sole candidate is mounted by itself).
                ++s.filledByItself;
                s.partsAfter[s.slot] = PreviewParts(assembly);
                if (++s.slot == Assembly::kMainSlotCount)
                    g_assembly.Next("slots");
            }
        }
        else if (s.slotPhase == 1 && listOfSlot)
        {
            g_assembly.Click(list->GetTile(0));
            s.slotPhase = 2;
        }
        else if (s.slotPhase == 2 && listOfSlot)
        {
            // The tile previewed: on the last slot the frame is kept, the tank whole and the changes shown.
            if (s.slot == Assembly::kGunSlot)
            {
                if (!g_assembly.Shot(s.previewShot))
                    break;
                CountChanges(assembly, s.greens, s.reds);
            }
            g_assembly.Click(list->GetOkButton());
            s.slotPhase = 3;
        }
        else if (s.slotPhase == 3 && listOfSlot && s.stepPasses > 150)
        {
            // The list stayed: the OK click went unseen, the tile is picked and confirmed again.
            const SpriteButton* ok = list->GetOkButton();
            if (s.clicksAgain < 4)
                std::printf("slot %d: the list stayed (tiles %d, selected %d, OK %s at %d,%d %dx%d)\n", s.slot,
                            list->GetTileCount(),
                            list->GetSelectedTile() ? list->IndexOfTile(list->GetSelectedTile()) : -1,
                            ok ? (ok->visible ? (ok->enabled ? "shown" : "disabled") : "hidden") : "none",
                            ok ? ok->x : -1, ok ? ok->y : -1, ok ? ok->width : -1, ok ? ok->height : -1);
            if (s.clicksAgain == 0 && !g_assembly.Shot(s.stuckShot))
                break;
            ++s.clicksAgain;
            s.slotPhase = 1;
        }
        else if (s.slotPhase == 3 && !listOfSlot && assembly->GetSlotCard(s.slot))
        {
            s.partsAfter[s.slot] = PreviewParts(assembly);
            s.slotPhase = 0;
            if (++s.slot == Assembly::kMainSlotCount)
                g_assembly.Next("slots");
        }
        break;
    }
    case AR_BUILD:
    {
        ResizableButton* button = assembly->GetBuildButton();
        if (idle && button && button->visible && s.stepPasses > 60 && !OpenList(assembly))
        {
            s.price = int(assembly->InstallSum());
            const std::string digits = std::to_string(s.price);
            const char16_t* caption = button->GetShownText();
            s.priceOnButton = caption && std::u16string(caption).find(std::u16string(digits.begin(), digits.end())) !=
                                             std::u16string::npos;
            s.moneyBefore = GetSettings().statistics.techPoints;
            g_assembly.Click(button);
            g_assembly.Next("build pressed");
        }
        break;
    }
    case AR_GARAGE_AGAIN:
        if (GameRunSettled(garage, s.press, s.stepPasses, 60) && hangar && hangar->GetShownTank() &&
            !assembly->buildPending)
        {
            if (!g_assembly.Shot(s.garageShot))
                break;
            s.firstTank = garage->buttons.Length() > 0 ? StackIdOf(garage->buttons[0]) : -1;
            s.selectedTank = GetSettings().options.selectedTankUniqueID;
            s.hangarTank = hangar->GetSelectedStackId();
            for (int i = 0; i < garage->buttons.Length(); ++i)
                s.tanksAfter += garage->buttons[i] && garage->buttons[i]->GetStack() ? 1 : 0;
            s.moneyAfter = GetSettings().statistics.techPoints;
            g_assembly.Next("garage again");
        }
        break;
    default:
        break;
    }
    if (s.step == AR_DONE && !s.captureInto)
        std::printf("The assembly run is done after %d passes\n", s.passes);
    s.QuitWhenDone(params, s.step == AR_DONE, kAssemblyRunWidth, kAssemblyRunHeight);
}

void AssemblyRunCapture() { g_assembly.Capture(kAssemblyRunWidth, kAssemblyRunHeight); }
} // namespace

TEST(AssemblySignedRun, ANewTankIsBuiltSlotBySlotAndTheGarageShowsItFirstAndSelected)
{
    g_assembly = AssemblyRun{};
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    if (!build)
        GTEST_SKIP() << "needs the build folder";
    // The account's cards: two of each of a medium tank's five parts, so that each slot's list has a choice.
    std::string catalogue;
    int seed = 40;
    for (const char* name : {"T10_Body", "Engine_Diesel", "Tracks_Basic", "T28_Turret", "Gun_Single"})
        for (int copy = 0; copy < 2; ++copy)
        {
            const int id = GameRunCardId(build, name);
            ASSERT_GT(id, 0) << name;
            catalogue += "card " + std::to_string(id) + " 1 " + std::to_string(seed++) + " 0\n";
        }
    g_assembly.classCardId = GameRunCardId(build, "ClassMedium");
    ASSERT_GT(g_assembly.classCardId, 0);
    GameRunServer server;
    ASSERT_TRUE(server.Start(catalogue, &why)) << why;
    g_assembly.signIn.address = "builder.run@korvane.test";
    g_assembly.signIn.name = "Builder";
    g_assembly.signIn.purse = kAssemblyRunPurse;
    g_assembly.signIn.server = &server.server;

    const GameRunResult run =
        RunGameForTest("424378", kAssemblyRunWidth, kAssemblyRunHeight, &AssemblyRunProbe, &AssemblyRunCapture);
    const AssemblyRun& s = g_assembly;
    const std::string journal = s.Journal();
    EXPECT_EQ(run.exitCode, 0);
    GameRunSaveShot(run.buildDir, kAssemblyRunWidth, kAssemblyRunHeight, "assembly_signed_run_classes.png", s.classShot);
    GameRunSaveShot(run.buildDir, kAssemblyRunWidth, kAssemblyRunHeight, "assembly_signed_run_preview.png", s.previewShot);
    GameRunSaveShot(run.buildDir, kAssemblyRunWidth, kAssemblyRunHeight, "assembly_signed_run_garage.png", s.garageShot);
    GameRunSaveShot(run.buildDir, kAssemblyRunWidth, kAssemblyRunHeight, "assembly_signed_run_stuck.png", s.stuckShot);
    ASSERT_EQ(s.step, AR_DONE) << "reached: " << journal << " slot " << s.slot << " phase " << s.slotPhase
                               << " after " << s.passes << " passes\n"
                               << server.server.Log();
    std::printf("The assembly run took %d passes, %d sign-in clicks made again\n", s.passes, s.signIn.retries);

    EXPECT_GT(s.classTiles, 1) << "the class list";
    EXPECT_TRUE(s.classPicked);
    EXPECT_TRUE(s.bodyListOpenedByItself) << "the body list opens by itself";
    EXPECT_EQ(s.filledByItself, 0) << "every part chosen from its list";
    // The preview tank grows with the parts (it shows once the build can stand, the turret and the gun are
    // parts of their own) and never loses one on the way.
    for (int slot = Assembly::kEngineSlot; slot < Assembly::kMainSlotCount; ++slot)
        EXPECT_GE(s.partsAfter[slot], s.partsAfter[slot - 1]) << slot;
    EXPECT_GT(s.partsAfter[Assembly::kGunSlot], s.partsAfter[Assembly::kBodySlot]);
    EXPECT_GT(s.greens, 0) << "the gun's gains in green";
    EXPECT_GT(s.reds, 0) << "its costs in red";

    EXPECT_GT(s.price, 0);
    EXPECT_TRUE(s.priceOnButton) << "the build button shows the price";
    EXPECT_EQ(s.moneyBefore, kAssemblyRunPurse);
    EXPECT_EQ(s.moneyAfter, s.moneyBefore - s.price) << "the build's price paid";
    // A player without builds is shown a generated placeholder tank; the first build of the server's replaces it.
    EXPECT_EQ(s.tanksBefore.size(), 1u);
    EXPECT_EQ(s.tanksAfter, 1) << "the new tank in the placeholder's place";
    EXPECT_EQ(std::find(s.tanksBefore.begin(), s.tanksBefore.end(), s.firstTank), s.tanksBefore.end())
        << "the new tank first";
    EXPECT_EQ(s.selectedTank, s.firstTank) << "and selected";
    EXPECT_EQ(s.hangarTank, s.firstTank) << "the hangar shows it";
    EXPECT_EQ(server.CountCommand(kBuildObjectCommand), 1) << "one build_object";
    for (const std::vector<uint8_t>* shot : {&s.classShot, &s.previewShot, &s.garageShot})
        EXPECT_GT(GameRunCountColours(*shot), 200);
}
