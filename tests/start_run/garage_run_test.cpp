// The running game under Xvfb from a plain start (fresh user, no start-up match), driven with xdotool at the
// items' rectangles: Offline at the login choice, then the main menu's garage button. The garage shows the two
// sample builds' tank cards with their models (the selected one lit and turning) and the new-tank entry counting
// the two test builds, the statistics at the left; a click on the other card selects it (the hangar and the
// panel follow), a second click on it is alert 1547 offline. The comparison then holds the selected build in
// its first column; the second column's card drops the list, the other build picked from it fills that column
// with statistics and card strip, and pressing and holding the strip shows the big cards; Escape twice goes back
// to the main menu. Frames go to
// build/test_screens/garage_run_*.png.
#include "Game/Configs/StackCfg.h"
#include "Game/GameMap/Script/defs/SimpleTankDef.h"
#include "Game/GameModes/GameModeMenu.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/CustomControls/TankButton.h"
#include "Menus/CustomControls/TankDescriptionPanel.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/MainMenuFrame.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/MenuAlert.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kGarageRunWidth = 1280;
constexpr int kGarageRunHeight = 720;
constexpr int kGarageRunMaxPasses = 4000;

enum GarageRunStep
{
    GR_MENU,
    GR_GARAGE,
    GR_OTHER,
    GR_SECOND_CLICK,
    GR_ALERT_CLOSED,
    GR_COMPARE,
    GR_LIST,
    GR_PICKED,
    GR_HOLD,
    GR_BACK_TO_GARAGE,
    GR_BACK_TO_MENU,
    GR_DONE,
};

struct GarageRun
{
    int passes = 0, step = GR_MENU, stepPasses = 0;
    GameRunPress press;
    std::vector<std::string> journal;
    // The garage at first sight.
    int tankCards = -1, cardsWithModel = -1, testBuilds = -1;
    std::u16string entryCaption;
    bool selectedLit = false, selectedTurning = false, statisticsLeft = false;
    int32_t firstId = -1, otherId = -1;
    // After the click on the other card.
    int32_t selectedAfter = -1, hangarAfter = -1, shownAfter = -1;
    bool stayed = false;
    int alertId = -1;
    // The comparison.
    int32_t column1 = -1, column2 = -1;
    bool listShown = false, column2Statistics = false, bigCards = false;
    int column2Cards = 0;
    bool holding = false;
    bool backHome = false;
    std::vector<uint8_t>* captureInto = nullptr;
    std::vector<uint8_t> garageShot, otherShot, compareShot, bigShot;
};
GarageRun g_garageRun;

void GarageRunNext(const char* what)
{
    g_garageRun.journal.push_back(what);
    ++g_garageRun.step;
    g_garageRun.stepPasses = 0;
}

void GarageRunClick(const MenuItem* item)
{
    g_garageRun.press.Click(item->x + item->width / 2, item->y + item->height / 2, g_garageRun.passes);
}

// Takes a frame before the step goes on: true once it is taken.
bool GarageRunShot(std::vector<uint8_t>& into)
{
    if (!into.empty())
        return true;
    g_garageRun.captureInto = &into;
    return false;
}

TankButton* CardOf(GarageMenuFrame* garage, int32_t id)
{
    for (int i = 0; i < garage->buttons.Length(); ++i)
        if (garage->buttons[i] && garage->buttons[i]->GetStack() &&
            const_cast<StackCfg*>(garage->buttons[i]->GetStack())->GetUniqueID() == id)
            return garage->buttons[i];
    return nullptr;
}

int32_t IdOf(const TankButton* button)
{
    return button && button->GetStack() ? const_cast<StackCfg*>(button->GetStack())->GetUniqueID() : -1;
}

void GarageRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    GarageRun& s = g_garageRun;
    ++s.passes;
    ++s.stepPasses;
    s.press.Poll(s.passes);
    if (GameRunChooseOffline(s.press, s.passes))
        return;
    MenuManager* m = MenuManager::GetInstanceIfAny();
    // The pages are judged by their colours, the hangar's behind them among them.
    const bool settled = GameRunMenusSettled(s.stepPasses, s.press);
    MainMenuFrame* menu = MainMenuFrame::GetInstanceIfAny();
    GarageMenuFrame* garage = GarageMenuFrame::GetInstanceIfAny();
    TanksComparisonMenuFrame* compare = TanksComparisonMenuFrame::GetInstanceIfAny();
    GameModeMenu* hangar = dynamic_cast<GameModeMenu*>(GetCurrentGameMode());
    switch (s.step)
    {
    case GR_MENU:
        if (settled && GetCurrentScreen() == MenuScreen::GetInstance() && menu && m->GetCurrentFrame() == menu &&
            hangar && hangar->GetShownTank())
        {
            GarageRunClick(menu->garageButton);
            GarageRunNext("main menu");
        }
        break;
    case GR_GARAGE:
    {
        if (!(settled && garage && m->GetCurrentFrame() == garage && hangar && hangar->GetShownTank()))
            break;
        s.firstId = GetSettings().options.selectedTankUniqueID;
        TankButton* selected = CardOf(garage, s.firstId);
        // The selected card lights up and turns over a second or so.
        if (!selected || selected->highlight < 1.0f || s.stepPasses < 60)
            break;
        if (!GarageRunShot(s.garageShot))
            break;
        s.tankCards = s.cardsWithModel = 0;
        for (int i = 0; i < garage->buttons.Length(); ++i)
            if (TankButton* b = garage->buttons[i]; b && b->GetStack())
            {
                ++s.tankCards;
                s.cardsWithModel += b->drewModel ? 1 : 0;
                if (IdOf(b) != s.firstId)
                    s.otherId = IdOf(b);
            }
        s.testBuilds = KelvoInventory::Get().GetTestStackCount();
        if (TankButton* entry = garage->GetNewTankEntry())
            s.entryCaption = entry->caption;
        s.selectedLit = selected->IsActive();
        s.selectedTurning = selected->turnPhase > 0.0f;
        s.statisticsLeft = garage->description->visible &&
                           garage->description->x + garage->description->width / 2 < kGarageRunWidth / 2;
        if (TankButton* other = CardOf(garage, s.otherId))
        {
            GarageRunClick(other);
            GarageRunNext("garage");
        }
        break;
    }
    case GR_OTHER:
        if (!(settled && hangar && hangar->GetSelectedStackId() == s.otherId && hangar->GetShownTank() &&
              s.stepPasses > 40))
            break;
        if (!GarageRunShot(s.otherShot))
            break;
        s.selectedAfter = GetSettings().options.selectedTankUniqueID;
        s.hangarAfter = hangar->GetSelectedStackId();
        s.shownAfter = hangar->GetShownDef() && hangar->GetShownDef()->GetStack()
                           ? hangar->GetShownDef()->GetStack()->GetUniqueID()
                           : -1;
        s.stayed = m->GetCurrentFrame() == garage && !m->IsAlertOpen();
        GarageRunClick(CardOf(garage, s.otherId));
        GarageRunNext("other card");
        break;
    case GR_SECOND_CLICK:
        if (settled && m->IsAlertOpen())
        {
            s.alertId = m->lastAlertId;
            GarageRunClick(m->GetAlert()->okButton);
            GarageRunNext("alert");
        }
        break;
    case GR_ALERT_CLOSED:
        if (settled && !m->IsAlertOpen())
        {
            GarageRunClick(garage->actions[2]);
            GarageRunNext("alert closed");
        }
        break;
    case GR_COMPARE:
        if (settled && compare && m->GetCurrentFrame() == compare && s.stepPasses > 40)
        {
            s.column1 = IdOf(compare->columns[0]->tankButton);
            GarageRunClick(compare->columns[1]->tankButton);
            GarageRunNext("comparison");
        }
        break;
    case GR_LIST:
        if (settled && compare->tankList->visible && compare->tankList->motion == 0)
        {
            s.listShown = true;
            for (int i = 0; i < compare->tankList->buttons.Length(); ++i)
                if (TankButton* b = compare->tankList->buttons[i]; b && b->visible && IdOf(b) != s.column1)
                {
                    GarageRunClick(b);
                    GarageRunNext("list");
                    break;
                }
        }
        break;
    case GR_PICKED:
    {
        TankColumnPanel* column = compare->columns[1];
        if (!(settled && column->tankButton->GetStack() && compare->tankList->motion == 0 && s.stepPasses > 40))
            break;
        if (!GarageRunShot(s.compareShot))
            break;
        s.column2 = IdOf(column->tankButton);
        s.column2Statistics = column->description && column->description->visible;
        s.column2Cards = column->smallCards->GetChildCount() - 1;
        // Press and hold the strip (its holder takes the press over the tiles).
        const MenuItem* holder = column->smallCards->inputOrder[0];
        GameRunXdo("mousemove --window %1 " + std::to_string(holder->x + holder->width / 2) + " " +
                       std::to_string(holder->y + holder->height / 2) + " mousedown 1",
                   true);
        s.holding = true;
        GarageRunNext("picked");
        break;
    }
    case GR_HOLD:
        if (s.stepPasses > 20 && compare->bigCardsPanel->visible)
        {
            if (!GarageRunShot(s.bigShot))
                break;
            s.bigCards = true;
            GameRunXdo("mouseup 1");
            s.holding = false;
            GarageRunNext("held");
        }
        break;
    // Back to the main menu, where the next run in this process expects the menus to start.
    case GR_BACK_TO_GARAGE:
        if (settled && !compare->bigCardsPanel->visible)
        {
            s.press.Key("Escape", s.passes);
            GarageRunNext("big cards gone");
        }
        break;
    case GR_BACK_TO_MENU:
        if (settled && garage && m->GetCurrentFrame() == garage)
        {
            s.press.Key("Escape", s.passes);
            GarageRunNext("garage again");
        }
        break;

    default: break;
    }
    const bool home = s.step == GR_DONE && settled && menu && m->GetCurrentFrame() == menu;
    if (home || s.passes >= kGarageRunMaxPasses)
    {
        s.backHome = home;
        // The pointer goes back to the middle of the screen, where a fresh display has it: later runs in this
        // process aim from there.
        GameRunXdo("mousemove --window %1 " + std::to_string(kGarageRunWidth / 2) + " " +
                   std::to_string(kGarageRunHeight / 2));
        if (s.holding)
            GameRunXdo("mouseup 1");
        RequestQuit(params);
    }
}

void GarageRunCapture()
{
    if (!g_garageRun.captureInto)
        return;
    GameRunReadFrame(*g_garageRun.captureInto, kGarageRunWidth, kGarageRunHeight);
    g_garageRun.captureInto = nullptr;
}

void SaveGarageShot(const std::filesystem::path& buildDir, const char* name, const std::vector<uint8_t>& rgba)
{
    if (rgba.empty())
        return;
    std::filesystem::create_directories(buildDir / "test_screens");
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png((buildDir / "test_screens" / name).c_str(), kGarageRunWidth, kGarageRunHeight, 4,
                             rgba.data(), kGarageRunWidth * 4),
              0);
    stbi_flip_vertically_on_write(0);
}
} // namespace

TEST(GarageRun, TheGarageSelectsEditsAndComparesTheSampleBuilds)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    // As in a new process: the client neither offline nor signed in.
    GetServerCommand()->SetOffline(false);
    const GameRunResult run =
        RunGameForTest("424311", kGarageRunWidth, kGarageRunHeight, &GarageRunProbe, &GarageRunCapture);
    std::string journal;
    for (const std::string& j : g_garageRun.journal)
        journal += j + "; ";
    EXPECT_EQ(run.exitCode, 0);
    SaveGarageShot(run.buildDir, "garage_run.png", g_garageRun.garageShot);
    SaveGarageShot(run.buildDir, "garage_run_other.png", g_garageRun.otherShot);
    SaveGarageShot(run.buildDir, "garage_run_compare.png", g_garageRun.compareShot);
    SaveGarageShot(run.buildDir, "garage_run_big_cards.png", g_garageRun.bigShot);
    ASSERT_EQ(g_garageRun.step, GR_DONE) << "reached: " << journal << " passes " << g_garageRun.passes;
    const GarageRun& s = g_garageRun;
    EXPECT_EQ(s.tankCards, 2) << "the two sample builds";
    EXPECT_EQ(s.cardsWithModel, 2) << "each card with its model";
    EXPECT_TRUE(s.selectedLit);
    EXPECT_TRUE(s.selectedTurning) << "the selected card's model turns";
    EXPECT_EQ(s.testBuilds, 2);
    EXPECT_NE(s.entryCaption.find(u'2'), std::u16string::npos) << "the new-tank entry counts the test builds";
    EXPECT_TRUE(s.statisticsLeft) << "the statistics at the left";
    ASSERT_NE(s.otherId, -1);
    EXPECT_NE(s.otherId, s.firstId);
    EXPECT_EQ(s.selectedAfter, s.otherId) << "the first click selects";
    EXPECT_EQ(s.hangarAfter, s.otherId);
    EXPECT_EQ(s.shownAfter, s.otherId) << "the hangar shows it";
    EXPECT_TRUE(s.stayed) << "and the garage stays";
    EXPECT_EQ(s.alertId, BaseMenuFrame::kTextOffline) << "the second click edits, offline alert 1547";
    EXPECT_EQ(s.column1, s.otherId) << "column 1 holds the selected build";
    EXPECT_TRUE(s.listShown);
    EXPECT_EQ(s.column2, s.firstId) << "the other build picked from the list";
    EXPECT_TRUE(s.column2Statistics);
    EXPECT_GT(s.column2Cards, 0) << "its card strip";
    EXPECT_TRUE(s.bigCards) << "holding the strip shows the big cards";
    EXPECT_TRUE(s.backHome) << "Escape twice goes back to the main menu";
    // Each frame read back shows a drawn page.
    for (const std::vector<uint8_t>* shot : {&s.garageShot, &s.otherShot, &s.compareShot, &s.bigShot})
        EXPECT_GT(GameRunCountColours(*shot), 200);
}
