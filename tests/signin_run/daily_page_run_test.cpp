// The running game under Xvfb, signed in with a new account of our game server on 127.0.0.1 (its keys stored in
// the player's settings), driven with xdotool: the main menu's treats button opens the daily page with the day's
// tasks and their reset countdown running, the account's six messages and the offers column; a click on the cash
// message's text shows the alert with its 250 before the server confirms. Screenshots:
// build/test_screens/daily_*.png.
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/DailyPageFrames.h"
#include "Menus/MainMenuFrame.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/GameUpdate/ServerConfig.h"
#include "SDK/GameUpdate/SessionRequests.h"
#include "SDK/Menus/MenuAlert.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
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

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Takes the game from the main menu to the daily page's cash alert as a small state machine and
// checks what was seen on the way. DailyProbe runs once per pass, waits until the current step's
// screen is ready, notes its findings in g_daily, clicks and moves on through DailyNext. When it
// sets captureName, DailyCapture copies the framebuffer and clears the name. The test starts the
// server, writes the account's keys into the settings before the game loads them, runs the game
// with both callbacks, and judges g_daily only after the run has ended.
constexpr int kDailyRunWidth = 1280;
constexpr int kDailyRunHeight = 720;
// Ends a stuck run: at this pass count the probe quits whatever the step, and the check for
// DR_DONE then fails with the journal.
constexpr int kDailyRunMaxPasses = 3000;
const char* const kDailyRunUser = "424288";

// The order is the order of the run, since DailyNext only adds one; a new step belongs at its
// place in the sequence, before DR_DONE.
enum DailyRunStep
{
    DR_MENU,
    DR_PAGE,
    DR_COUNTDOWN,
    DR_CASH,
    DR_DONE,
};

struct DailyRun
{
    int passes = 0, step = DR_MENU, stepPasses = 0;
    GameRunPress press;
    std::vector<std::string> journal;
    // -1 means the page was never read, which keeps a run that stopped early apart from one that
    // found nothing (0).
    int messages = -1, offersShown = -1;
    bool tasksShown = false;
    std::u16string countdownFirst, countdownLater, alertText;
    const char* captureName = nullptr;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> shots;
};
DailyRun g_daily;

// Clearing stepPasses restarts the waits of the next step, which count from the moment it begins.
void DailyNext(const char* what)
{
    g_daily.journal.push_back(what);
    ++g_daily.step;
    g_daily.stepPasses = 0;
}

// Clicks the item's centre, so x 100 and width 60 give 130. The item must not be null; callers
// check that first.
void DailyClick(const MenuItem* item)
{
    g_daily.press.Click(item->x + item->width / 2, item->y + item->height / 2, g_daily.passes);
}

void DailyProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    DailyRun& s = g_daily;
    ++s.passes;
    ++s.stepPasses;
    s.press.Poll(s.passes);
    MenuManager* m = MenuManager::GetInstanceIfAny();
    // More than 20 passes must go by in a step, with no transition running and the last click's
    // release no longer pending, so that a click never lands on a frame that is still moving.
    const bool settled = s.stepPasses > 20 && m && !m->IsTransitionRunning() && s.press.pendingRelease.empty();
    MainMenuFrame* menu = MainMenuFrame::GetInstanceIfAny();
    TreatMenuFrame* treats = TreatMenuFrame::GetInstanceIfAny();
    ServerCommand* client = GetServerCommand();
    switch (s.step)
    {
    case DR_MENU:
        if (settled && GetCurrentScreen() == MenuScreen::GetInstance() && menu && m->GetCurrentFrame() == menu &&
            !client->IsOffline() && client->IsSettled() && menu->treatsButton)
        {
            DailyClick(menu->treatsButton);
            DailyNext("main menu");
        }
        break;
    case DR_PAGE:
        // Messages come from the server, so the page counts as ready only when neither it nor its
        // message list is waiting and the client has settled; counting panels earlier could give
        // too few.
        if (!(settled && treats && m->GetCurrentFrame() == treats && !treats->waiting && treats->messages &&
              !treats->messages->busy && client->IsSettled() && s.stepPasses > 60))
            break;
        s.messages = treats->messages->panels.Length();
        s.tasksShown = treats->tasksList && treats->tasksList->visible;
        // The bool lands in an int: 1 when the list hangs in the right column, 0 when it doesn't.
        s.offersShown = treats->rightColumn && treats->offersList &&
                        treats->rightColumn->children.Contains(treats->offersList);
        s.countdownFirst = treats->countdownLabel->GetText();
        s.captureName = "daily_page";
        DailyNext("daily page");
        break;
    case DR_COUNTDOWN:
        // A little over a second later the countdown has moved on.
        if (s.stepPasses < 90 || s.captureName)
            break;
        s.countdownLater = treats ? treats->countdownLabel->GetText() : u"";
        // An unchanged text is read again up to pass 400 of the step; after that the run goes on
        // with equal texts, and the test reports the stopped countdown instead of a timeout.
        if (s.countdownLater == s.countdownFirst && s.stepPasses < 400)
            break;
        if (treats)
            for (SysMessagePanel* panel : treats->messages->panels)
                if (panel->type == SYS_MESSAGE_CASH)
                {
                    DailyClick(panel->textLabel);
                    DailyNext("countdown");
                }
        break;
    case DR_CASH:
        if (!(s.stepPasses > 10 && m->IsAlertOpen()))
            break;
        // The text is checked for null because a string can't be assigned from a null pointer;
        // alertText then stays empty and the search for the amount fails.
        if (MenuAlert* alert = m->GetAlert(); alert && alert->message && alert->message->GetText())
            s.alertText = alert->message->GetText();
        s.captureName = "daily_cash";
        DailyNext("cash alert");
        break;
    default:
        break;
    }
    // DR_DONE alone isn't enough: quitting waits until the last requested screenshot has been
    // taken.
    if ((s.step == DR_DONE && !s.captureName) || s.passes >= kDailyRunMaxPasses)
        RequestQuit(params);
}

void DailyCapture()
{
    DailyRun& s = g_daily;
    if (!s.captureName)
        return;
    // Four bytes a pixel, 1280 * 720 * 4 = 3686400 in all; the size_t cast makes the whole product
    // size_t.
    std::vector<uint8_t> rgba(size_t(kDailyRunWidth) * kDailyRunHeight * 4);
    // Rows are packed without padding, as the PNG writer's stride expects, whatever alignment the
    // game's drawing left set.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kDailyRunWidth, kDailyRunHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    s.shots.emplace_back(s.captureName, std::move(rgba));
    s.captureName = nullptr;
}

// Widens the text byte by byte, which suits ASCII keys. It stops one short of SESSION_KEY_CAPACITY
// to leave room for the terminating zero, so field must have that many elements and a longer text
// is cut.
void Store(char16_t* field, const std::string& text)
{
    size_t i = 0;
    for (; i < text.size() && i + 1 < SESSION_KEY_CAPACITY; ++i)
        field[i] = static_cast<unsigned char>(text[i]);
    field[i] = 0;
}
} // namespace

TEST(DailyPageRun, TheTreatsButtonShowsTasksMessagesAndOffersAndTheCashClaimTellsItsAmount)
{
    // A repeat in the same process would otherwise begin at DR_DONE with the last run's findings.
    g_daily = DailyRun{};
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    const char* buildDir = std::getenv("KORVANE_BUILD_DIR");
    if (!buildDir)
        GTEST_SKIP() << "needs the build folder";
    // Declared before the server so that it is destroyed after it: the database and log lie in
    // this folder.
    TempDir scratch;
    GameServerProcess server;
    ASSERT_TRUE(server.Start(buildDir, scratch.Folder() + "game.db", scratch.Folder() + "server.log", 0, {"--test"}))
        << server.Log();
    const std::string account = server.Admin("account=daily-run@korvane.test", 5);
    const std::string id = AdminValue(account, "id");
    ASSERT_FALSE(id.empty()) << account;

    // The player's settings with the account's keys (e-mail login type): the game comes up signed in.
    const std::filesystem::path folder = std::filesystem::path(buildDir) / "save" / kDailyRunUser;
    // Settings left by an earlier run would belong to an account that the new database doesn't
    // know.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
        Settings settings;
        settings.loginType = 0;
        Store(settings.GetSession().loginKey, AdminValue(account, "logk"));
        Store(settings.GetSession().sessionKey, AdminValue(account, "sessk"));
        Store(settings.GetSession().ownerId, id);
        ASSERT_TRUE(settings.SaveToFile((folder / SettingsFileName).string().c_str()));
    }
    // The stub has to go and the address has to be set before the game starts, or its requests
    // wouldn't reach this server.
    UninstallServerStub();
    setenv("KORVANE_GAME_SERVER", server.Address().c_str(), 1);
    const GameRunResult run =
        RunGameForTest(kDailyRunUser, kDailyRunWidth, kDailyRunHeight, &DailyProbe, &DailyCapture, true);
    unsetenv("KORVANE_GAME_SERVER");
    // The client kept this run's session: the next run of the process starts signed out, as a fresh game would.
    GetServerCommand()->ResetForTests();
    GetProfile()->ResetForTests();
    GetSessionParams().Clear();
    ResetServerConfigForTests();
    SetGameServerAddressOverride(nullptr);
    // Puts the stub back for the tests that follow in this process; from here on the checks are
    // EXPECTs, so a failure still reaches the cleanup at the end.
    InstallServerStub();
    EXPECT_EQ(run.exitCode, 0);
    std::string journal;
    for (const std::string& line : g_daily.journal)
        journal += line + "; ";
    EXPECT_EQ(g_daily.step, DR_DONE) << "reached: " << journal << " after " << g_daily.passes << " passes\n"
                                     << server.Log();
    EXPECT_EQ(g_daily.messages, 6) << "a new account's six messages";
    EXPECT_TRUE(g_daily.tasksShown) << "the day's tasks";
    EXPECT_EQ(g_daily.offersShown, 1) << "the offers column";
    EXPECT_NE(g_daily.countdownFirst, u"00:00:00");
    EXPECT_NE(g_daily.countdownLater, g_daily.countdownFirst) << "the reset countdown runs";
    EXPECT_NE(g_daily.alertText.find(u"250"), std::u16string::npos)
        << std::string(g_daily.alertText.begin(), g_daily.alertText.end());
    std::filesystem::create_directories(run.buildDir / "test_screens");
    // glReadPixels delivers the bottom row first while PNG starts at the top. The flag is global
    // to the library, so it is set back after the writing.
    stbi_flip_vertically_on_write(1);
    for (const auto& [name, rgba] : g_daily.shots)
        stbi_write_png((run.buildDir / "test_screens" / (name + ".png")).c_str(), kDailyRunWidth, kDailyRunHeight, 4,
                       rgba.data(), kDailyRunWidth * 4);
    stbi_flip_vertically_on_write(0);
    std::filesystem::remove_all(folder);
    server.Stop();
}
