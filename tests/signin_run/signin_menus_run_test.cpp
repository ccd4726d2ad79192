// The running game under Xvfb, driven with xdotool as a player would, against our game server on 127.0.0.1
// (KORVANE_GAME_SERVER, no start variables, a fresh save): after loading the login choice shows its four
// choices; the e-mail form, then the registration form, take an address, the password twice and a name, and
// registering leads to the main menu with that name in the top bar; the top bar's profile opens the profile
// page (level badge, no-squad text), its statistics button the table, whose tab switch hides the online
// columns; back; the brigades button lists the server's brigades, a click on one asks to join it (the request
// pinned to the top bar); back; signing out returns to the login choice; the e-mail login with the same address leads to the
// main menu again. A second start with the keys then saved skips the choice. (The offline button's road is
// every other menu run's start: GameRunChooseOffline.) Screenshots: build/test_screens/signin_*.png.
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/BrigadeMenuFrames.h"
#include "Menus/CustomControls/RankXpIndicator.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/MenuEmailLogin.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteEditBox.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"
#include "support/GameServerProcess.h"
#include "support/ServerStub.h"
#include "support/TempDir.h"

#include "stb_image_write.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
constexpr int kSignInRunWidth = 960;
constexpr int kSignInRunHeight = 640;
constexpr int kSignInRunMaxPasses = 3000;
const char* const kRunAddress = "runner@korvane.test";
const char* const kRunPassword = "steel-rain";
const char* const kRunName = "Runner";

enum SignInRunStep
{
    RUN_CHOICE,
    RUN_EMAIL,
    RUN_REGISTER_FORM,
    RUN_REGISTER_TYPED,
    RUN_MAIN,
    RUN_PROFILE,
    RUN_STATISTICS,
    RUN_STATISTICS_OFFLINE,
    RUN_PROFILE_AGAIN,
    RUN_BRIGADES,
    RUN_BRIGADE_ASKED,
    RUN_PROFILE_THIRD,
    RUN_CHOICE_AGAIN,
    RUN_LOGIN_FORM,
    RUN_MAIN_AGAIN,
    RUN_DONE,
};

struct SignInRun
{
    int passes = 0;
    int step = RUN_CHOICE;
    int stepPasses = 0;
    int typing = 0; // the box being filled in a form
    std::vector<std::string> journal;
    GameRunPress press;
    // A click meant to leave a frame is made again when the frame is still there a while later (a click can go
    // unseen on a loaded machine).
    const MenuItem* retryItem = nullptr;
    MenuFrame* retryFrame = nullptr;
    int retryAt = 0;
    int retries = 0;
    // What the run saw.
    int choicesShown = 0;
    std::u16string nameInTopBar;
    int64_t registeredId = 0, loggedInId = 0;
    bool noSquadShown = false;
    int badgeLevel = -2;
    bool onlineColumnsHidden = false;
    bool signedOutOffline = false;
    int brigadesListed = 0;
    std::u16string pinnedBrigade;
    // Screenshots: asked for by the probe, taken after the next render.
    const char* captureName = nullptr;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> shots;
};
SignInRun g_run;

// The second start: which frames the menus showed.
struct SecondStart
{
    int passes = 0;
    bool choiceSeen = false;
    bool mainSeen = false;
    bool signedIn = false;
};
SecondStart g_second;

void RunNext(const char* what)
{
    g_run.journal.push_back(what);
    ++g_run.step;
    g_run.stepPasses = 0;
    g_run.typing = 0;
}

constexpr int kRetryPasses = 90;

void RunClick(const MenuItem* item, bool leavesFrame = true)
{
    if (!item)
        return;
    g_run.press.Click(item->x + item->width / 2, item->y + item->height / 2, g_run.passes);
    MenuManager* m = MenuManager::GetInstanceIfAny();
    g_run.retryItem = leavesFrame ? item : nullptr;
    g_run.retryFrame = leavesFrame && m ? m->GetCurrentFrame() : nullptr;
    g_run.retryAt = g_run.passes;
}

void RetryUnseenClick()
{
    SignInRun& s = g_run;
    MenuManager* m = MenuManager::GetInstanceIfAny();
    if (!s.retryItem || !m)
        return;
    if (m->GetCurrentFrame() != s.retryFrame)
    {
        s.retryItem = nullptr;
        return;
    }
    if (s.passes - s.retryAt < kRetryPasses || !s.press.pendingRelease.empty() || m->IsTransitionRunning() ||
        m->IsAlertOpen() || !GetServerCommand()->IsSettled())
        return;
    ++s.retries;
    RunClick(s.retryItem);
}

// Typed through the server's test extension into the focused window, as keys a player presses.
void RunType(const std::string& text)
{
    const std::string cmd = "timeout 10 xdotool search --name '^Korvane$' windowfocus --sync >/dev/null 2>&1; "
                            "timeout 10 xdotool type --delay 15 '" + text + "' >/dev/null 2>&1";
    const int rc = system(cmd.c_str());
    (void)rc;
}

// Clicks the box, then types into it on a later pass; true once every box of the list is filled.
bool FillBoxes(const std::vector<std::pair<SpriteEditBox*, std::string>>& boxes)
{
    SignInRun& s = g_run;
    const int index = s.typing / 2;
    if (index >= int(boxes.size()))
        return true;
    if (!s.press.pendingRelease.empty() || s.stepPasses < 6)
        return false;
    SpriteEditBox* box = boxes[size_t(index)].first;
    if (s.typing % 2 == 0)
    {
        RunClick(box, false);
        ++s.typing;
        s.stepPasses = 0;
    }
    else if (ActiveEditBox != box && s.stepPasses > kRetryPasses)
    {
        --s.typing; // the click went unseen: again
        ++s.retries;
    }
    else if (ActiveEditBox == box)
    {
        RunType(boxes[size_t(index)].second);
        ++s.typing;
        s.stepPasses = 0;
    }
    return false;
}

bool Settled(MenuFrame* frame)
{
    MenuManager* m = MenuManager::GetInstanceIfAny();
    return m && frame && m->GetCurrentFrame() == frame && !m->IsTransitionRunning() && !m->IsAlertOpen() &&
           g_run.stepPasses > 20 && g_run.press.pendingRelease.empty() && GetServerCommand()->IsSettled();
}

void SignInProbe()
{
    SignInRun& s = g_run;
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++s.passes;
    ++s.stepPasses;
    s.press.Poll(s.passes);
    if (GetCurrentScreen() != MenuScreen::GetInstance())
        return;
    RetryUnseenClick();
    MenuManager* m = MenuManager::GetInstanceIfAny();
    LoginSelection* choice = LoginSelection::GetInstanceIfAny();
    switch (s.step)
    {
    case RUN_CHOICE:
        if (Settled(choice))
        {
            for (const MenuItem* item : {static_cast<const MenuItem*>(choice->storeButton),
                                         static_cast<const MenuItem*>(choice->emailButton),
                                         static_cast<const MenuItem*>(choice->offlineButton),
                                         static_cast<const MenuItem*>(choice->quitButton)})
                s.choicesShown += item && item->visible && item->x >= 0 && item->y >= 0 &&
                                          item->x + item->width <= kSignInRunWidth &&
                                          item->y + item->height <= kSignInRunHeight ? 1 : 0;
            s.captureName = "signin_choice";
            RunClick(choice->emailButton);
            RunNext("login choice");
        }
        break;
    case RUN_EMAIL:
        if (Settled(GetMenuEmailLogin()))
        {
            RunClick(GetMenuEmailLogin()->registerButton);
            RunNext("e-mail form");
        }
        break;
    case RUN_REGISTER_FORM:
    {
        MenuRegisterMenu* form = GetMenuRegisterMenu();
        if (m->GetCurrentFrame() != form || m->IsTransitionRunning())
            break;
        if (FillBoxes({{form->addressBox, kRunAddress},
                       {form->passwordBox, kRunPassword},
                       {form->repeatBox, kRunPassword},
                       {form->nameBox, kRunName}}) &&
            s.stepPasses > 10 && form->registerButton->visible)
        {
            s.captureName = "signin_register";
            RunClick(form->registerButton);
            RunNext("registration typed");
        }
        break;
    }
    case RUN_REGISTER_TYPED:
        if (m->GetCurrentFrame() != GetMenuRegisterMenu())
            RunNext("registered");
        break;
    case RUN_MAIN:
    {
        MainMenuFrame* menu = MainMenuFrame::GetInstanceIfAny();
        if (Settled(menu) && GetProfile()->GetCurrentUser() && s.stepPasses > 40)
        {
            s.registeredId = GetProfile()->GetCurrentUser()->id;
            s.nameInTopBar = menu->nameLabel ? menu->nameLabel->GetText() : u"";
            s.captureName = "signin_main_menu";
            RunClick(menu->profileButton);
            RunNext("main menu");
        }
        break;
    }
    case RUN_PROFILE:
    {
        ProfileMenuFrame* profile = ProfileMenuFrame::GetInstanceIfAny();
        if (Settled(profile) && s.stepPasses > 40)
        {
            s.noSquadShown = profile->noSquadPanel->visible && !profile->squadPanel->visible;
            s.badgeLevel = profile->levelBadge ? profile->levelBadge->level : -2;
            s.captureName = "signin_profile";
            RunClick(profile->statisticsButton);
            RunNext("profile");
        }
        break;
    }
    case RUN_STATISTICS:
    {
        StatisticsMenuFrame* page = StatisticsMenuFrame::GetInstanceIfAny();
        if (Settled(page))
        {
            s.captureName = "signin_statistics";
            RunClick(page->offlineTab, false);
            RunNext("statistics");
        }
        break;
    }
    case RUN_STATISTICS_OFFLINE:
    {
        StatisticsMenuFrame* page = StatisticsMenuFrame::GetInstanceIfAny();
        if (page && page->online && s.stepPasses > kRetryPasses && s.press.pendingRelease.empty())
        {
            RunClick(page->offlineTab, false); // the tab's click went unseen
            s.stepPasses = 0;
            ++s.retries;
        }
        if (page && !page->online && s.stepPasses > 40 && s.press.pendingRelease.empty())
        {
            s.onlineColumnsHidden = !page->columns[4]->visible && !page->columns[5]->visible;
            RunClick(page->backButton);
            RunNext("statistics offline");
        }
        break;
    }
    case RUN_PROFILE_AGAIN:
    {
        ProfileMenuFrame* profile = ProfileMenuFrame::GetInstanceIfAny();
        if (Settled(profile))
        {
            RunClick(profile->brigadesButton);
            RunNext("profile again");
        }
        break;
    }
    case RUN_BRIGADES:
    {
        BrigadesMenuFrame* list = BrigadesMenuFrame::GetInstanceIfAny();
        if (Settled(list) && !list->requestPending && list->GetEntryCount() > 0 && s.stepPasses > 40)
        {
            s.brigadesListed = list->GetEntryCount();
            s.captureName = "signin_brigades";
            RunClick(list->GetEntry(1)->pressButton, false);
            RunNext("brigades");
        }
        break;
    }
    case RUN_BRIGADE_ASKED:
    {
        BrigadesMenuFrame* list = BrigadesMenuFrame::GetInstanceIfAny();
        if (list && list->requestPending == 0 && list->pinnedRow == nullptr && s.stepPasses > kRetryPasses &&
            s.press.pendingRelease.empty() && list->GetEntryCount() > 1)
        {
            RunClick(list->GetEntry(1)->pressButton, false); // the row's click went unseen
            s.stepPasses = 0;
            ++s.retries;
        }
        if (Settled(list) && !list->requestPending && list->pinnedRow && s.stepPasses > 20)
        {
            s.pinnedBrigade = list->pinnedRow->nameLabel->GetText();
            s.captureName = "signin_brigade_asked";
            RunClick(list->backButton);
            RunNext("brigade asked");
        }
        break;
    }
    case RUN_PROFILE_THIRD:
    {
        ProfileMenuFrame* profile = ProfileMenuFrame::GetInstanceIfAny();
        if (Settled(profile))
        {
            RunClick(profile->signOutButton);
            RunNext("profile after the brigades");
        }
        break;
    }
    case RUN_CHOICE_AGAIN:
        if (Settled(choice))
        {
            s.signedOutOffline = GetServerCommand()->IsOffline() && !GetProfile()->GetCurrentUser();
            RunClick(choice->emailButton);
            RunNext("signed out");
        }
        break;
    case RUN_LOGIN_FORM:
    {
        MenuEmailLogin* form = GetMenuEmailLogin();
        if (m->GetCurrentFrame() != form || m->IsTransitionRunning())
            break;
        if (FillBoxes({{form->addressBox, kRunAddress}, {form->passwordBox, kRunPassword}}) && s.stepPasses > 10)
        {
            RunClick(form->loginButton);
            RunNext("login typed");
        }
        break;
    }
    case RUN_MAIN_AGAIN:
    {
        MainMenuFrame* menu = MainMenuFrame::GetInstanceIfAny();
        if (Settled(menu) && GetProfile()->GetCurrentUser())
        {
            s.loggedInId = GetProfile()->GetCurrentUser()->id;
            RunNext("logged in");
        }
        break;
    }
    default:
        break;
    }
    if ((s.step == RUN_DONE && !s.captureName) || s.passes >= kSignInRunMaxPasses)
        RequestQuit(params);
}

void SignInCapture()
{
    SignInRun& s = g_run;
    if (!s.captureName)
        return;
    std::vector<uint8_t> rgba(size_t(kSignInRunWidth) * kSignInRunHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSignInRunWidth, kSignInRunHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    s.shots.emplace_back(s.captureName, std::move(rgba));
    s.captureName = nullptr;
}

void SecondStartProbe()
{
    SecondStart& s = g_second;
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++s.passes;
    MenuManager* m = MenuManager::GetInstanceIfAny();
    if (GetCurrentScreen() == MenuScreen::GetInstance() && m)
    {
        s.choiceSeen |= m->GetCurrentFrame() && m->GetCurrentFrame() == LoginSelection::GetInstanceIfAny();
        if (m->GetCurrentFrame() && m->GetCurrentFrame() == MainMenuFrame::GetInstanceIfAny() &&
            GetServerCommand()->IsSettled())
        {
            s.mainSeen = true;
            s.signedIn = !GetServerCommand()->IsOffline();
        }
    }
    if ((s.mainSeen && s.passes > 60) || s.passes >= 1500)
        RequestQuit(params);
}
} // namespace

TEST(SignInMenusRun, APlayerRegistersSignsOutAndLogsInThroughTheMenus)
{
    // Each run starts from the login choice: a repeat (--gtest_repeat) would otherwise find the last run's steps
    // done, quit at the menus and judge the last run's findings.
    g_run = SignInRun{};
    g_second = SecondStart{};
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    const char* buildDir = std::getenv("KORVANE_BUILD_DIR");
    if (!buildDir)
        GTEST_SKIP() << "needs the build folder";
    TempDir scratch;
    GameServerProcess server;
    ASSERT_TRUE(server.Start(buildDir, scratch.Folder() + "game.db", scratch.Folder() + "server.log")) << server.Log();
    // Three brigades for the list page.
    const std::string seed = "curl -s --max-time 10 'http://" + server.Address() +
                             "/korvane/admin?squads=3&prefix=Iron&tag=IR' >/dev/null 2>&1";
    ASSERT_EQ(std::system(seed.c_str()), 0);
    // The game talks to the real server: the shared stand-in transport goes for this run.
    UninstallServerStub();
    setenv("KORVANE_GAME_SERVER", server.Address().c_str(), 1);
    // A fresh save: the first start keeps its folder for the second, so nothing of an earlier run may be there.
    std::filesystem::remove_all(std::filesystem::path(buildDir) / "save" / "424277");

    const GameRunResult run = RunGameForTest("424277", kSignInRunWidth, kSignInRunHeight, &SignInProbe,
                                             &SignInCapture, true);
    EXPECT_EQ(run.exitCode, 0);
    std::string journal;
    for (const std::string& line : g_run.journal)
        journal += line + "; ";
    EXPECT_EQ(g_run.step, RUN_DONE) << "reached: " << journal << " after " << g_run.passes << " passes, "
                                    << g_run.retries << " clicks made again\n"
                                    << server.Log();
    // Clicks made again are the first sign of another window taking the game's pointer or keys.
    std::printf("The run reached step %d in %d passes with %d clicks made again\n", g_run.step, g_run.passes,
                g_run.retries);
    EXPECT_EQ(g_run.choicesShown, 4) << "store, e-mail, offline and quit on screen";
    EXPECT_EQ(g_run.nameInTopBar, u"Runner") << "the registered name in the top bar";
    EXPECT_GT(g_run.registeredId, 0);
    EXPECT_TRUE(g_run.noSquadShown) << "the profile page's no-squad text";
    EXPECT_GE(g_run.badgeLevel, 0) << "the level badge";
    EXPECT_TRUE(g_run.onlineColumnsHidden) << "the offline tab hides the online columns";
    EXPECT_EQ(g_run.brigadesListed, 3) << "the server's brigades listed";
    EXPECT_EQ(g_run.pinnedBrigade, u"Iron 02") << "the asked brigade pinned to the top bar";
    EXPECT_TRUE(g_run.signedOutOffline);
    EXPECT_EQ(g_run.loggedInId, g_run.registeredId) << "the same account";
    std::filesystem::create_directories(run.buildDir / "test_screens");
    stbi_flip_vertically_on_write(1);
    for (const auto& [name, rgba] : g_run.shots)
        stbi_write_png((run.buildDir / "test_screens" / (name + ".png")).c_str(), kSignInRunWidth, kSignInRunHeight,
                       4, rgba.data(), kSignInRunWidth * 4);
    stbi_flip_vertically_on_write(0);
    // Neither the address nor the password (nor its digest) reached the game's log.
    for (const char* file : {"korvane.log"})
    {
        std::ifstream in(run.buildDir / "save" / "424277" / file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.find(kRunAddress), std::string::npos) << file;
        EXPECT_EQ(text.find(kRunPassword), std::string::npos) << file;
        EXPECT_EQ(text.find(MakePasswordDigest(u"steel-rain")), std::string::npos) << file;
    }

    // A second start with the keys the login saved: no login choice, signed in.
    const GameRunResult second =
        RunGameForTest("424277", kSignInRunWidth, kSignInRunHeight, &SecondStartProbe, nullptr, false);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(g_second.mainSeen);
    EXPECT_FALSE(g_second.choiceSeen) << "the saved keys skip the choice";
    EXPECT_TRUE(g_second.signedIn);

    unsetenv("KORVANE_GAME_SERVER");
    InstallServerStub();
    server.Stop();
}
