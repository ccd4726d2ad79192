// The running game under Xvfb signed in against our game server (a new account registered through the login
// choice, holding the medium sample build and a spare turbine engine, a purse set on the server), driven with
// xdotool at the items' rectangles: the main menu's garage, then a click on the button of the tank the hangar
// already shows (the second click on a selected tank) opens the assembly in edit mode with the build's cards on
// its slots; the engine slot's list, the turbine picked and OK send the change at once: the server answers one
// "replace_cards_obj" that takes one card out and puts one in (never the class card or the whole build), and the
// engine slot keeps the turbine. Frames go to build/test_screens/tank_change_signed_run_*.png.
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameModes/GameModeMenu.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/CustomControls/TankButton.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/TankAssembleMenuFrame.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"
#include "support/GameRunSignIn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kChangeRunWidth = 1280;
constexpr int kChangeRunHeight = 720;
constexpr int kChangeRunMaxPasses = 7000;
constexpr int kChangeRunPurse = 8000;
constexpr int kChangeRunStuckPasses = 1500; // passes one step may wait
constexpr int kReplaceCardsCommand = 61;    // "replace_cards_obj"
constexpr int kChangeRunMaxOkAgain = 4;      // a list that stays after this many OKs is a failure
using Assembly = TankAssembleMenuFrame;

enum ChangeRunStep
{
    CR_MENU,
    CR_GARAGE,
    CR_EDIT,
    CR_ENGINE_LIST,
    CR_ENGINE_OK,
    CR_SENT,
    CR_DONE,
};

struct ChangeRun : GameRunSteps
{
    int turbineId = 0, dieselId = 0;
    const GameRunServer* server = nullptr;
    // The garage.
    int32_t shownTank = -1;
    bool shownButtonFound = false;
    // The assembly in edit mode.
    bool editMode = false;
    int filledSlots = 0;
    int engineBefore = 0;
    int engineTiles = 0;
    bool turbinePicked = false;
    int okAgain = 0; // OK presses made again
    // After OK.
    int engineAfter = 0;
    bool changesApplied = false;
    std::vector<uint8_t> editShot, listShot, stuckShot;
};
ChangeRun g_change;

int SlotCardId(const Assembly* assembly, int slot)
{
    const CardCfg* card = assembly ? assembly->GetSlotCard(slot) : nullptr;
    return card ? card->cardId : 0;
}

// The open card list of the engine slot, settled.
SelectionMenuFrame* EngineList(Assembly* assembly)
{
    SelectionMenuFrame* list = assembly ? assembly->GetSelectionPanel() : nullptr;
    const bool open = list && list->visible && !list->IsClosing() && list->GetTileCount() > 0;
    return open && assembly->activeHolder == assembly->GetSlotHolder(Assembly::kEngineSlot) ? list : nullptr;
}

void ChangeRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ChangeRun& s = g_change;
    if (!s.BeginPass(params, kChangeRunMaxPasses))
        return;
    MenuManager* m = MenuManager::GetInstanceIfAny();
    if (s.stepPasses > kChangeRunStuckPasses)
    {
        s.QuitStuck(params, s.stuckShot);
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
    case CR_MENU:
        if (GameRunSettled(menu, s.press, s.stepPasses) && hangar && hangar->GetShownTank())
        {
            g_change.Click(menu->garageButton);
            g_change.Next("main menu");
        }
        break;
    case CR_GARAGE:
        if (GameRunSettled(garage, s.press, s.stepPasses, 40) && hangar && hangar->GetShownTank())
        {
            // The button of the tank the hangar shows: it is selected already, so this is its second click.
            s.shownTank = hangar->GetSelectedStackId();
            for (int i = 0; i < garage->buttons.Length(); ++i)
            {
                const TankButton* button = garage->buttons[i];
                if (button && button->GetStack() &&
                    const_cast<StackCfg*>(button->GetStack())->GetUniqueID() == s.shownTank)
                {
                    s.shownButtonFound = true;
                    g_change.Click(button);
                    g_change.Next("garage");
                    break;
                }
            }
        }
        break;
    case CR_EDIT:
        if (!(idle && assembly && m->GetCurrentFrame() == assembly && s.stepPasses > 60 &&
              !assembly->GetSelectionPanel()))
            break;
        if (!g_change.Shot(s.editShot))
            break;
        s.editMode = assembly->editMode;
        for (int slot = 0; slot < Assembly::kMainSlotCount; ++slot)
            s.filledSlots += assembly->GetSlotCard(slot) ? 1 : 0;
        s.engineBefore = SlotCardId(assembly, Assembly::kEngineSlot);
        g_change.Click(assembly->GetSlotHolder(Assembly::kEngineSlot)->GetCardButton());
        g_change.Next("assembly in edit mode");
        break;
    case CR_ENGINE_LIST:
    {
        SelectionMenuFrame* list = EngineList(assembly);
        if (!(idle && list))
            break;
        if (!g_change.Shot(s.listShot))
            break;
        s.engineTiles = list->GetTileCount();
        for (int i = 0; i < list->GetTileCount(); ++i)
            if (list->GetTile(i)->GetCard() && list->GetTile(i)->GetCard()->cardId == s.turbineId &&
                !SelectionMenuFrame::TileLocked(list->GetTile(i)))
            {
                g_change.Click(list->GetTile(i));
                g_change.Next("engine list");
                break;
            }
        break;
    }
    case CR_ENGINE_OK:
    {
        SelectionMenuFrame* list = EngineList(assembly);
        if (!(idle && list))
            break;
        const CardButton* chosen = list->GetSelectedTile();
        if (chosen && chosen->GetCard() && chosen->GetCard()->cardId == s.turbineId)
        {
            s.turbinePicked = true;
            g_change.Click(list->GetOkButton());
            g_change.Next("turbine picked");
        }
        break;
    }
    case CR_SENT:
        // The list stayed: the OK press went unseen (a loaded machine), the turbine is picked and confirmed again.
        if (EngineList(assembly) && s.stepPasses > 150 && s.okAgain < kChangeRunMaxOkAgain)
        {
            SelectionMenuFrame* list = EngineList(assembly);
            const SpriteButton* ok = list->GetOkButton();
            std::printf("the engine list stayed: list at %d,%d %dx%d, OK %s at %d,%d %dx%d alpha %u, selected %d\n",
                        list->x, list->y, list->width, list->height,
                        ok ? (ok->visible ? (ok->enabled ? "shown" : "disabled") : "hidden") : "none", ok ? ok->x : -1,
                        ok ? ok->y : -1, ok ? ok->width : -1, ok ? ok->height : -1, ok ? (ok->color >> 24) : 0u,
                        list->GetSelectedTile() ? list->IndexOfTile(list->GetSelectedTile()) : -1);
            ++s.okAgain;
            s.step = CR_ENGINE_LIST;
            s.stepPasses = 0;
            break;
        }
        // The change goes at once: the server's answer to it, and a while for the reply to come back.
        if (s.stepPasses % 10 == 0 && s.server && s.server->CountCommand(kReplaceCardsCommand) > 0 &&
            !EngineList(assembly) && GetServerCommand()->IsSettled() && s.stepPasses > 120)
        {
            s.engineAfter = SlotCardId(assembly, Assembly::kEngineSlot);
            s.changesApplied = assembly->changesApplied;
            g_change.Next("change sent");
        }
        break;
    default:
        break;
    }
    s.QuitWhenDone(params, s.step == CR_DONE, kChangeRunWidth, kChangeRunHeight);
}

void ChangeRunCapture() { g_change.Capture(kChangeRunWidth, kChangeRunHeight); }

// The server's count lines of its card exchanges ("command 61 cards: N out, M in").
std::vector<std::string> CardLines(const std::string& log, int command)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    const std::string head = "command " + std::to_string(command) + " cards:";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(head, 0) == 0)
            lines.push_back(line);
    return lines;
}
} // namespace

// A second click on the shown tank opens its assembly in edit mode with the build's cards on the slots; the engine
// slot's list offers the spare turbine, OK shows once it is picked, and the change goes out as one replace.
TEST(TankChangeSignedRun, ASecondClickOnTheShownTankEditsItAndAnEngineChangeSendsOneReplaceOfOneCardEachWay)
{
    g_change = ChangeRun{};
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    if (!build)
        GTEST_SKIP() << "needs the build folder";
    // The account's build is the medium sample (a diesel engine); its one spare card is a turbine engine.
    const std::string stack = GameRunSampleStack(build, "sample_medium");
    ASSERT_FALSE(stack.empty()) << "the generated sample build";
    g_change.turbineId = GameRunCardId(build, "Engine_Turbine");
    g_change.dieselId = GameRunCardId(build, "Engine_Diesel");
    ASSERT_GT(g_change.turbineId, 0);
    ASSERT_GT(g_change.dieselId, 0);
    const std::string catalogue = "card " + std::to_string(g_change.turbineId) + " 1 77 0\nbuild " + stack + "\n";
    GameRunServer server;
    ASSERT_TRUE(server.Start(catalogue, &why)) << why;
    g_change.server = &server;
    g_change.signIn.address = "changer.run@korvane.test";
    g_change.signIn.name = "Changer";
    g_change.signIn.purse = kChangeRunPurse;
    g_change.signIn.server = &server.server;

    const GameRunResult run =
        RunGameForTest("424380", kChangeRunWidth, kChangeRunHeight, &ChangeRunProbe, &ChangeRunCapture);
    const ChangeRun& s = g_change;
    const std::string journal = s.Journal();
    EXPECT_EQ(run.exitCode, 0);
    GameRunSaveShot(run.buildDir, kChangeRunWidth, kChangeRunHeight, "tank_change_signed_run_edit.png", s.editShot);
    GameRunSaveShot(run.buildDir, kChangeRunWidth, kChangeRunHeight, "tank_change_signed_run_engines.png",
                    s.listShot);
    GameRunSaveShot(run.buildDir, kChangeRunWidth, kChangeRunHeight, "tank_change_signed_run_stuck.png",
                    s.stuckShot);
    ASSERT_EQ(s.step, CR_DONE) << "reached: " << journal << " after " << s.passes << " passes\n"
                               << server.server.Log();

    EXPECT_TRUE(s.shownButtonFound) << "the garage has a button of the shown tank";
    EXPECT_TRUE(s.editMode) << "the second click opens the assembly in edit mode";
    EXPECT_EQ(s.filledSlots, int(Assembly::kMainSlotCount)) << "the build's cards on the slots";
    EXPECT_EQ(s.engineBefore, s.dieselId);
    EXPECT_GE(s.engineTiles, 1);
    EXPECT_TRUE(s.turbinePicked);
    std::printf("The change run took %d passes, %d OK presses made again\n", s.passes, s.okAgain);
    EXPECT_TRUE(s.changesApplied);
    EXPECT_EQ(s.engineAfter, s.turbineId) << "the engine slot keeps the turbine";
    const std::string log = server.server.Log();
    EXPECT_EQ(server.CountCommand(kReplaceCardsCommand), 1) << "one replace_cards_obj\n" << log;
    const std::vector<std::string> cards = CardLines(log, kReplaceCardsCommand);
    ASSERT_EQ(cards.size(), 1u) << log;
    EXPECT_EQ(cards[0], "command 61 cards: 1 out, 1 in") << "one card out, one in";
    for (const std::vector<uint8_t>* shot : {&s.editShot, &s.listShot})
        EXPECT_GT(GameRunCountColours(*shot), 200);
}
