// The whole road from the X server to the game: the real start-up and main loop in a window under Xvfb,
// keyboard and mouse driven by xdotool, actions logged by the running game mode. Bounded in passes.
#include "InputTestSupport.h"

#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/InputPumps.h"
#include "platforms/linux/LinuxPlatform.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

// Last: the X11 headers behind it define None, Bool and Status as macros.
#include <SDL_syswm.h>
#undef None
#undef Bool
#undef Status

namespace
{
constexpr const char* kXdoTestUser = "434343";
constexpr int kXdoMaxPasses = 200000;

// Logs each action as the game's developer log would show it.
struct LoggingDebugger : RecordingDebugger
{
    bool OnControl(GameAction& action) override;
};

struct XdoScript
{
    std::unique_ptr<InputWorld> world;
    LoggingDebugger* debugger = nullptr;
    int passes = 0;
    int stage = 0;
    Uint32 stageStart = 0; // SDL ticks (ms)
    int retries = 0;
    unsigned long windowId = 0;
    // The debugger's log, kept here too: the game's shutdown unloads the current mode and deletes its debugger.
    ActionLog seen;
};
XdoScript g_xdo;

bool LoggingDebugger::OnControl(GameAction& action)
{
    DebugLog("\nACTION %s", DescribeAction(action).c_str());
    const bool handled = RecordingDebugger::OnControl(action);
    if (!log.empty())
        g_xdo.seen.push_back(log.back());
    return handled;
}

void Xdo(const std::string& args)
{
    std::string command = "timeout 5 xdotool " + args + " >/dev/null 2>&1";
    if (system(command.c_str()) != 0)
        ADD_FAILURE() << "xdotool " << args;
}

bool XdoSeen(const char* prefix)
{
    for (const std::string& s : g_xdo.debugger->log)
        if (s.rfind(prefix, 0) == 0)
            return true;
    return false;
}

void NextStage()
{
    ++g_xdo.stage;
    g_xdo.stageStart = SDL_GetTicks();
    g_xdo.retries = 0;
}

// Other tests may open windows on the same display at the same time: the keys go to ours explicitly.
void XdoKey(const char* command)
{
    Xdo("windowfocus " + std::to_string(g_xdo.windowId));
    Xdo(std::string(command) + " w");
}

// Waits for the action; after a second without it the stage's input is sent again (three times at most).
bool XdoStageDone(const char* prefix, void (*resend)())
{
    if (XdoSeen(prefix))
        return true;
    if (SDL_GetTicks() - g_xdo.stageStart < 1000)
        return false;
    if (g_xdo.retries >= 3)
        return true;
    ++g_xdo.retries;
    g_xdo.stageStart = SDL_GetTicks();
    resend();
    return false;
}

void XdoProbe()
{
    XdoScript& s = g_xdo;
    WindowParams* params = GetMainWindowParams();
    ++s.passes;
    if (!params || s.passes >= kXdoMaxPasses)
    {
        if (params)
            RequestQuit(params);
        return;
    }
    const std::string win = std::to_string(s.windowId);
    switch (s.stage)
    {
    case 0:
        if (s.passes < 3)
            return;
        {
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            if (SDL_GetWindowWMInfo(params->window, &info) && info.subsystem == SDL_SYSWM_X11)
                s.windowId = static_cast<unsigned long>(info.info.x11.window);
        }
        s.world = std::make_unique<InputWorld>();
        s.debugger = new LoggingDebugger();
        s.world->mode->SetDebugger(s.debugger);
        Xdo("mousemove --window " + std::to_string(s.windowId) + " 100 100");
        NextStage();
        return;
    case 1:
        if (SDL_GetTicks() - s.stageStart < 200)
            return;
        XdoKey("keydown");
        NextStage();
        return;
    case 2:
        if (XdoStageDone("1:0", [] { XdoKey("keydown"); }))
        {
            XdoKey("keyup");
            NextStage();
        }
        return;
    case 3:
        if (XdoStageDone("1:2", [] { XdoKey("keyup"); }))
        {
            Xdo("mousedown 1");
            NextStage();
        }
        return;
    case 4:
        if (XdoStageDone("7:0", [] {}))
        {
            Xdo("mousemove --window " + win + " 140 130");
            NextStage();
        }
        return;
    case 5:
        if (XdoStageDone("12:", [] {}))
        {
            Xdo("mouseup 1");
            NextStage();
        }
        return;
    default:
        if (XdoStageDone("7:2", [] {}))
            RequestQuit(params);
        return;
    }
}

class XdotoolGame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* display = getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no X display";
        if (system("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xdotool is not installed";
        m_oldFolder = std::filesystem::current_path();
        m_oldUserFolder = GetUserFolder();
        setenv("KORVANE_USER_ID", kXdoTestUser, 1);
        char exe[512] = {};
        ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
        ASSERT_GT(n, 0);
        m_userFolder = std::filesystem::path(exe).parent_path().parent_path() / "save" / kXdoTestUser;
        std::filesystem::remove_all(m_userFolder);
        std::filesystem::create_directories(m_userFolder);
        QuitGameOverlay::ResetInstance();
        GetGameLayer().GetGraphicsOptions() = GraphicsOptions{640, 480, 1};
        g_xdo = XdoScript{};
        GetRestartPassHooks().mainLoopProbe = &XdoProbe;
    }
    void TearDown() override
    {
        if (m_oldFolder.empty())
            return;
        GetRestartPassHooks().mainLoopProbe = nullptr;
        g_xdo.world.reset();
        unsetenv("KORVANE_USER_ID");
        SetLogFolder(nullptr);
        std::filesystem::current_path(m_oldFolder);
        SetUserFolder(m_oldUserFolder.c_str());
        GetGameLayer().GetGraphicsOptions() = GraphicsOptions{};
        std::error_code ec;
        std::filesystem::remove_all(m_userFolder, ec);
    }

    std::filesystem::path m_oldFolder;
    std::filesystem::path m_userFolder;
    std::string m_oldUserFolder;
};
}

TEST_F(XdotoolGame, KeyboardAndMouseReachTheRunningGameMode)
{
    char program[] = "korvane";
    char* argv[] = {program};
    ASSERT_EQ(WinMain(1, argv), 0);
    ASSERT_NE(g_xdo.debugger, nullptr);
    const ActionLog& log = g_xdo.seen;
    auto indexOf = [&](const char* prefix) {
        auto it = std::find_if(log.begin(), log.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
        return it == log.end() ? -1 : static_cast<int>(it - log.begin());
    };
    const int forward = indexOf("1:0");
    const int stop = indexOf("1:2");
    const int fire = indexOf("7:0:v0:e0");
    int drag = -1; // the last pointer drag, which carries the mouse's move while the button is held
    for (int i = 0; i < static_cast<int>(log.size()); ++i)
        if (log[i].rfind("12:1(", 0) == 0 && log[i] != "12:1(0,0)")
            drag = i;
    const int ceaseFire = indexOf("7:2:v0:e0");
    EXPECT_GE(forward, 0);
    EXPECT_GT(stop, forward);
    EXPECT_GT(fire, stop);
    EXPECT_GT(drag, fire);
    EXPECT_GT(ceaseFire, drag);
    // The cursor jumped back to the centre after the drag: the look saw the drag's motion but not the jump.
    int looksAfterDrag = 0;
    for (int i = drag + 1; i < static_cast<int>(log.size()); ++i)
        if (log[i].rfind("19:1(", 0) == 0 && log[i] != "19:1(0,0)")
            ++looksAfterDrag;
    EXPECT_LE(looksAfterDrag, 1);
    EXPECT_LT(g_xdo.passes, kXdoMaxPasses) << "every stage was seen before the pass limit";
    EXPECT_EQ(GetMainWindowParams(), nullptr);
}
