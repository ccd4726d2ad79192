// The running game under Xvfb signed in against our game server (a new account registered through the login
// choice, holding the medium sample build and a spare visor, a purse set on the server), driven with xdotool at
// the items' rectangles: the main menu's garage, a second click on the shown tank (the assembly in edit mode),
// the assembly's accessories button; the slot strip shows the server's slots, the empty visor slot offers the
// visor, OK fits it: the server answers one add-accessories request, and its build (fetched again) carries the
// visor, as does the game's tank. Frames go to build/test_screens/accessories_signed_run_*.png.
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameModes/GameModeMenu.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/AccessoriesMenuFrame.h"
#include "Menus/CustomControls/TankButton.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/TankAssembleMenuFrame.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"
#include "support/GameRunSignIn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int kAccRunWidth = 1280;
constexpr int kAccRunHeight = 720;
constexpr int kAccRunMaxPasses = 7000;
constexpr int kAccRunPurse = 8000;
constexpr int kAccRunStuckPasses = 1500; // passes one step may wait
constexpr int kAddAccessoriesCommand = 57;
constexpr int kVisorSlotKind = 12;
constexpr int kAccRunMaxOkAgain = 4; // a list that stays after this many OKs is a failure
using Assembly = TankAssembleMenuFrame;

enum AccRunStep
{
    AR_MENU,
    AR_GARAGE,
    AR_EDIT,
    AR_STRIP,
    AR_VISOR_LIST,
    AR_VISOR_OK,
    AR_SENT,
    AR_REFETCH,
    AR_DONE,
};

struct AccRun : GameRunSteps
{
    int visorId = 0;
    const GameRunServer* server = nullptr;
    bool editMode = false;
    int slotCount = 0;
    std::vector<int> slotKinds;
    bool visorSlotFound = false, visorSlotEmpty = false;
    int visorTiles = 0;
    bool visorPicked = false;
    int okAgain = 0;
    int moneyBefore = 0, moneyAfter = 0, price = -1;
    bool changed = false;
    bool tankCarriesVisor = false;   // the game's stored build after the answer
    bool serverCarriesVisor = false; // the server's build text, fetched again
    bool freeVisorLeft = true;       // the visor among the free cards after the fetch
    std::string serverBlob;
    std::vector<uint8_t> stripShot, listShot, fittedShot, stuckShot;
};
AccRun g_acc;

AccessoriesMenuFrame* CurrentAccessories()
{
    MenuManager* m = MenuManager::GetInstanceIfAny();
    return m ? dynamic_cast<AccessoriesMenuFrame*>(m->GetCurrentFrame()) : nullptr;
}

HolderDePistol* VisorHolder(AccessoriesMenuFrame* frame)
{
    for (int i = 0; frame && i < frame->GetHolderCount(); ++i)
        if (frame->GetHolder(i)->slot && frame->GetHolder(i)->slot->kind == kVisorSlotKind)
            return frame->GetHolder(i);
    return nullptr;
}

// The open candidate list, settled.
SelectionMenuFrame* OpenList(AccessoriesMenuFrame* frame)
{
    SelectionMenuFrame* list = frame ? frame->GetSelectionPanel() : nullptr;
    return list && list->visible && !list->IsClosing() && list->GetTileCount() > 0 ? list : nullptr;
}

bool HoldsCard(const StackCfg* stack, int cardId)
{
    for (const CardCfg* card : stack->cards)
        if (card && card->cardId == cardId)
            return true;
    return false;
}

void AccRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    AccRun& s = g_acc;
    if (!s.BeginPass(params, kAccRunMaxPasses))
        return;
    MenuManager* m = MenuManager::GetInstanceIfAny();
    if (s.stepPasses > kAccRunStuckPasses)
    {
        s.QuitStuck(params, s.stuckShot);
        return;
    }
    const bool idle = s.stepPasses > 30 && m && !m->IsTransitionRunning() && s.press.pendingRelease.empty() &&
                      !m->IsAlertOpen() && GetServerCommand()->IsSettled();
    MainMenuFrame* menu = MainMenuFrame::GetInstanceIfAny();
    GarageMenuFrame* garage = GarageMenuFrame::GetInstanceIfAny();
    Assembly* assembly = Assembly::GetInstanceIfAny();
    AccessoriesMenuFrame* acc = CurrentAccessories();
    GameModeMenu* hangar = dynamic_cast<GameModeMenu*>(GetCurrentGameMode());
    switch (s.step)
    {
    case AR_MENU:
        if (GameRunSettled(menu, s.press, s.stepPasses) && hangar && hangar->GetShownTank())
        {
            s.Click(menu->garageButton);
            s.Next("main menu");
        }
        break;
    case AR_GARAGE:
        if (GameRunSettled(garage, s.press, s.stepPasses, 40) && hangar && hangar->GetShownTank())
        {
            // The button of the tank the hangar shows: it is selected already, so this is its second click.
            const int32_t shown = hangar->GetSelectedStackId();
            for (int i = 0; i < garage->buttons.Length(); ++i)
            {
                const TankButton* button = garage->buttons[i];
                if (button && button->GetStack() && const_cast<StackCfg*>(button->GetStack())->GetUniqueID() == shown)
                {
                    s.Click(button);
                    s.Next("garage");
                    break;
                }
            }
        }
        break;
    case AR_EDIT:
        if (idle && assembly && m->GetCurrentFrame() == assembly && s.stepPasses > 60 &&
            !assembly->GetSelectionPanel() && assembly->GetAccessoriesButton())
        {
            s.editMode = assembly->editMode;
            const MenuItem* b = assembly->GetAccessoriesButton();
            std::printf("accessories button at %d,%d %dx%d visible %d enabled %d\n", b->x, b->y, b->width, b->height,
                        int(b->visible), int(b->enabled));
            s.Click(assembly->GetAccessoriesButton(), true, true);
            s.Next("assembly in edit mode");
        }
        break;
    case AR_STRIP:
    {
        // The strip from the server's slot list, its opening scroll over.
        HolderDePistol* visor = VisorHolder(acc);
        if (!(idle && acc && !acc->waitingForSlots && acc->ready && visor && s.stepPasses > 90))
            break;
        if (!s.Shot(s.stripShot))
            break;
        s.slotCount = acc->GetHolderCount();
        s.slotKinds.clear();
        for (int i = 0; i < acc->GetHolderCount(); ++i)
            s.slotKinds.push_back(acc->GetHolder(i)->slot ? acc->GetHolder(i)->slot->kind : -1);
        s.visorSlotFound = true;
        s.visorSlotEmpty = !visor->GetCardButton() || !visor->GetCardButton()->GetCard();
        s.moneyBefore = GetSettings().statistics.techPoints;
        s.Click(visor->clickButton ? static_cast<const MenuItem*>(visor->clickButton) : visor);
        s.Next("slot strip");
        break;
    }
    case AR_VISOR_LIST:
    {
        SelectionMenuFrame* list = OpenList(acc);
        if (!(idle && list && s.stepPasses > 40))
            break;
        if (!s.Shot(s.listShot))
            break;
        s.visorTiles = list->GetTileCount();
        for (int i = 0; i < list->GetTileCount(); ++i)
            if (list->GetTile(i)->GetCard() && list->GetTile(i)->GetCard()->cardId == s.visorId)
            {
                s.Click(list->GetTile(i));
                s.Next("visor list");
                break;
            }
        break;
    }
    case AR_VISOR_OK:
    {
        SelectionMenuFrame* list = OpenList(acc);
        if (!(idle && list))
            break;
        const CardButton* chosen = list->GetSelectedTile();
        if (chosen && chosen->GetCard() && chosen->GetCard()->cardId == s.visorId && list->GetOkButton())
        {
            s.visorPicked = true;
            s.price = int(acc->ComputeCost());
            s.Click(list->GetOkButton());
            s.Next("visor picked");
        }
        break;
    }
    case AR_SENT:
        // The list stayed: the OK press went unseen (a loaded machine), so the visor is picked and confirmed again.
        if (OpenList(acc) && !acc->changed && s.stepPasses > 150 && s.okAgain < kAccRunMaxOkAgain)
        {
            ++s.okAgain;
            s.step = AR_VISOR_LIST;
            s.stepPasses = 0;
            break;
        }
        // The fit goes at once; its answer asks for the inventory, which makes the frame ready again.
        if (s.stepPasses % 10 == 0 && s.server && s.server->CountCommand(kAddAccessoriesCommand) > 0 && acc &&
            acc->ready && !OpenList(acc) && GetServerCommand()->IsSettled() && s.stepPasses > 120)
        {
            if (!s.Shot(s.fittedShot))
                break;
            s.changed = acc->changed;
            s.moneyAfter = GetSettings().statistics.techPoints;
            if (const StackCfg* stored = GetSettings().GetSelectedStack())
                s.tankCarriesVisor = HoldsCard(stored, s.visorId);
            // The server's word: its builds fetched again.
            InventoryRequests::RequestObjects();
            GetProfile()->RequestInventory();
            s.Next("visor fitted");
        }
        break;
    case AR_REFETCH:
        if (s.stepPasses > 20 && GetServerCommand()->IsSettled())
        {
            ServerCommand* client = GetServerCommand();
            {
                CriticalSectionLock lock(client->GetDataLock());
                for (int i = 0; i < client->GetDbObjects().Length(); ++i)
                    if (const DbObject* object = client->GetDbObjects()[i]; object && object->blob)
                    {
                        s.serverBlob += std::string(object->blob) + "\n";
                        for (int id : GameRunStackCardIds(object->blob))
                            s.serverCarriesVisor = s.serverCarriesVisor || id == s.visorId;
                    }
            }
            s.freeVisorLeft = false;
            KelvoInventory& inventory = KelvoInventory::Get();
            for (int i = 0; i < inventory.GetCardCount(); ++i)
                s.freeVisorLeft = s.freeVisorLeft || inventory.GetCard(i)->cardId == s.visorId;
            s.Next("server's build fetched");
        }
        break;
    default:
        break;
    }
    s.QuitWhenDone(params, s.step == AR_DONE, kAccRunWidth, kAccRunHeight);
}

void AccRunCapture() { g_acc.Capture(kAccRunWidth, kAccRunHeight); }
} // namespace

// The assembly's accessories button opens the slot strip of the server's slots; the empty visor slot offers the
// spare visor, OK fits it with one add-accessories request, and the server's build carries it afterwards.
TEST(AccessoriesSignedRun, TheAssemblysAccessoriesFitAVisorWithOneRequestAndTheServersBuildCarriesIt)
{
    g_acc = AccRun{};
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    if (!build)
        GTEST_SKIP() << "needs the build folder";
    // The account's build is the medium sample (a radar and an antenna, no visor); its one spare card is a visor.
    const std::string stack = GameRunSampleStack(build, "sample_medium");
    ASSERT_FALSE(stack.empty()) << "the generated sample build";
    g_acc.visorId = GameRunCardId(build, "Acc_Visor");
    ASSERT_GT(g_acc.visorId, 0);
    for (int id : GameRunStackCardIds(stack))
        ASSERT_NE(id, g_acc.visorId) << "the sample build has no visor of its own";
    const std::string catalogue = "card " + std::to_string(g_acc.visorId) + " 1 77 0\nbuild " + stack + "\n";
    GameRunServer server;
    ASSERT_TRUE(server.Start(catalogue, &why, {"--card-data", std::string(build) + "/data/configs/cards"})) << why;
    g_acc.server = &server;
    g_acc.signIn.address = "fitter.run@korvane.test";
    g_acc.signIn.name = "Fitter";
    g_acc.signIn.purse = kAccRunPurse;
    g_acc.signIn.server = &server.server;

    // A panel without a background draws nothing and reports nothing.
    GameRunAssertCounter panelReports("menu_controls/MenuPanel");
    const GameRunResult run = RunGameForTest("424380", kAccRunWidth, kAccRunHeight, &AccRunProbe, &AccRunCapture);
    const AccRun& s = g_acc;
    const std::string journal = s.Journal();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(panelReports.Count(), 0) << "assertions of the menu panels while the pages were drawn";
    GameRunSaveShot(run.buildDir, kAccRunWidth, kAccRunHeight, "accessories_signed_run_strip.png", s.stripShot);
    GameRunSaveShot(run.buildDir, kAccRunWidth, kAccRunHeight, "accessories_signed_run_visors.png", s.listShot);
    GameRunSaveShot(run.buildDir, kAccRunWidth, kAccRunHeight, "accessories_signed_run_fitted.png", s.fittedShot);
    GameRunSaveShot(run.buildDir, kAccRunWidth, kAccRunHeight, "accessories_signed_run_stuck.png", s.stuckShot);
    ASSERT_EQ(s.step, AR_DONE) << "reached: " << journal << " after " << s.passes << " passes\n"
                               << server.server.Log();

    EXPECT_TRUE(s.editMode) << "the second click opens the assembly in edit mode";
    // The strip holds the server's accessory slots (category 0 of its generic info), the visor slot among them.
    EXPECT_GE(s.slotCount, 9);
    EXPECT_TRUE(s.visorSlotFound);
    EXPECT_TRUE(s.visorSlotEmpty) << "the sample build has no visor";
    EXPECT_GE(s.visorTiles, 1);
    EXPECT_TRUE(s.visorPicked);
    EXPECT_TRUE(s.changed);
    std::printf("The accessories run took %d passes, %d OK presses made again; money %d -> %d at price %d\n", s.passes,
                s.okAgain, s.moneyBefore, s.moneyAfter, s.price);
    EXPECT_GT(s.price, 0) << "fitting is paid";
    EXPECT_EQ(s.moneyAfter, s.moneyBefore - s.price) << "the server's purse after the fit reaches the top bar";
    const std::string log = server.server.Log();
    EXPECT_EQ(server.CountCommand(kAddAccessoriesCommand), 1) << "one add-accessories request\n" << log;
    EXPECT_TRUE(s.tankCarriesVisor) << "the game's tank carries the visor";
    EXPECT_TRUE(s.serverCarriesVisor) << "the server's build carries the visor:\n" << s.serverBlob;
    EXPECT_FALSE(s.freeVisorLeft) << "the visor is no free card any more";
    for (const std::vector<uint8_t>* shot : {&s.stripShot, &s.listShot, &s.fittedShot})
        EXPECT_GT(GameRunCountColours(*shot), 200);
}
