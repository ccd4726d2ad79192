// Runs the real start-up and main loop in a window (needs an X display, e.g. Xvfb).
#include "Game/PlayerData/TestUserInfo.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameGeneric/GameServices.h"
#include "SDK/GameMap/Script/ScriptAction.h"
#include "SDK/GameMap/Script/defs/DefinitionPrototypes.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"
#include "SDK/utils/DiskFolders.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"
#include "support/TempDir.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
// The test user's account number, one of its own per test process: two runs of these tests at once (a repeat
// run beside another) emptied each other's user folder under build/save while a run used it.
const std::string& WinMainTestUser()
{
    static const std::string id = std::to_string(420000000u + unsigned(getpid()) % 10000000u);
    return id;
}

struct LoopScript
{
    int passes = 0;
    int windowsSeen = 0;
    Uint32 lastWindowId = 0;
    int fullScreenPerWindow[4] = {-1, -1, -1, -1};
    std::string title;
    int width = 0;
    int height = 0;
    unsigned char pixel[4] = {0, 0, 0, 0};
    int toggleAtPass = -1;
    int quitAtPass = 4;
};
LoopScript g_loopScript;

// The frame's start as the loop makes it, then a read of what it left: the window's clear. Read here, not at
// the end of the frame: the screens draw over the whole window (the first one is the loading picture), and
// whether one had begun to show by the last pass decided what an end-of-frame read saw.
void (*g_beginMainRenderPass)() = nullptr;
void BeginPassThenReadPixel()
{
    if (g_beginMainRenderPass)
        g_beginMainRenderPass();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, g_loopScript.pixel);
}

void ScriptedProbe()
{
    LoopScript& s = g_loopScript;
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    // Each restart pass registers its steps again: the frame start is wrapped anew.
    RestartPassHooks& hooks = GetRestartPassHooks();
    if (hooks.beginMainRenderPass && hooks.beginMainRenderPass != &BeginPassThenReadPixel)
    {
        g_beginMainRenderPass = hooks.beginMainRenderPass;
        hooks.beginMainRenderPass = &BeginPassThenReadPixel;
    }
    Uint32 windowId = SDL_GetWindowID(params->window);
    if (windowId != s.lastWindowId)
    {
        s.lastWindowId = windowId;
        if (s.windowsSeen < 4)
            s.fullScreenPerWindow[s.windowsSeen] = params->fullScreen;
        ++s.windowsSeen;
    }
    ++s.passes;
    if (s.passes == 3)
    {
        s.title = SDL_GetWindowTitle(params->window);
        SDL_GetWindowSize(params->window, &s.width, &s.height);
    }
    if (s.passes == s.toggleAtPass)
        RequestDisplayModeToggle(params);
    if (s.passes == s.quitAtPass + (s.toggleAtPass > 0 ? s.toggleAtPass : 0))
        RequestQuit(params);
}

using LoopClock = std::chrono::steady_clock;

// Counts passes for at least half a second of real time after the first one, then quits.
struct PacingScript
{
    int passes = 0;
    LoopClock::time_point first;
    LoopClock::time_point last;
};
PacingScript g_pacing;

void PacingProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    LoopClock::time_point now = LoopClock::now();
    if (g_pacing.passes++ == 0)
        g_pacing.first = now;
    g_pacing.last = now;
    // At least half a second and at least ten passes: a loaded machine draws each pass slowly, and the
    // count is judged against the time it actually took.
    if (now - g_pacing.first >= std::chrono::milliseconds(500) && g_pacing.passes >= 10)
        RequestQuit(params);
}

// Makes the window inactive at pass 3 (minimised, or the application deactivated) while another thread
// sends an event 300 ms later; pass 4 makes it active again and pass 6 quits.
struct BlockScript
{
    bool minimise = true;
    int passes = 0;
    LoopClock::time_point blockedAt;
    LoopClock::time_point eventAt;
    LoopClock::time_point nextPassAt;
    std::thread sender;
    // The first event of any kind queued after the block, and its type: the window's own late events (a
    // focus or expose that a loaded machine delivers late) wake the loop as the sent one does.
    std::atomic<bool> blocked{false};
    std::atomic<bool> woken{false};
    LoopClock::time_point firstEventAt;
    Uint32 firstEventType = 0;
};
BlockScript g_block;

// Called by SDL as each event is queued (on the thread that queues it). SDL's own marker of a pump
// (SDL_POLLSENTINEL, 0x7F00) wakes no wait and does not count.
int NoteFirstEventAfterBlock(void*, SDL_Event* event)
{
    BlockScript& b = g_block;
    if (event->type == 0x7F00)
        return 1;
    if (b.blocked && !b.woken.exchange(true))
    {
        b.firstEventAt = LoopClock::now();
        b.firstEventType = event->type;
    }
    return 1;
}

void BlockProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    BlockScript& b = g_block;
    ++b.passes;
    if (b.passes == 3)
    {
        b.blockedAt = LoopClock::now();
        b.blocked = true;
        if (b.minimise)
            PostWindowMessage({WINDOW_MSG_SIZE, WINDOW_SIZE_MINIMIZED, 0, 0});
        else
            OnAppDeactivated();
        b.sender = std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            g_block.eventAt = LoopClock::now();
            SDL_Event event = {};
            event.type = SDL_USEREVENT;
            SDL_PushEvent(&event);
        });
    }
    else if (b.passes == 4)
    {
        b.nextPassAt = LoopClock::now();
        if (b.minimise)
            PostWindowMessage({WINDOW_MSG_SIZE, WINDOW_SIZE_RESTORED, 640, 480});
        else
            OnAppActivated();
    }
    else if (b.passes == 6)
        RequestQuit(params);
}

std::string Le32(int32_t v)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return out;
}

class WinMainRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* display = getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no X display";
        m_oldFolder = std::filesystem::current_path();
        m_oldUserFolder = GetUserFolder();
        m_oldDataRoot = GetDataRoot();
        setenv("KORVANE_USER_ID", WinMainTestUser().c_str(), 1);
        char exe[512] = {};
        ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
        ASSERT_GT(n, 0);
        m_userFolder = std::filesystem::path(exe).parent_path().parent_path() / "save" / WinMainTestUser();
        std::filesystem::remove_all(m_userFolder);
        std::filesystem::create_directories(m_userFolder);
        g_loopScript = LoopScript{};
        QuitGameOverlay::ResetInstance();
        GetGameLayer().GetGraphicsOptions() = GraphicsOptions{}; // the settings live for the process
        GetRestartPassHooks().mainLoopProbe = &ScriptedProbe;
    }
    void TearDown() override
    {
        if (m_oldFolder.empty())
            return;
        GetRestartPassHooks().mainLoopProbe = nullptr;
        if (GetRestartPassHooks().beginMainRenderPass == &BeginPassThenReadPixel)
            GetRestartPassHooks().beginMainRenderPass = g_beginMainRenderPass;
        unsetenv("KORVANE_USER_ID");
        unsetenv("SDL_OPENGL_LIBRARY");
        SetLogFolder(nullptr);
        std::filesystem::current_path(m_oldFolder);
        SetUserFolder(m_oldUserFolder.c_str());
        SetDataRoot(m_oldDataRoot.c_str());
        std::error_code ec;
        std::filesystem::remove_all(m_userFolder, ec);
    }
    // For runs where no graphics.cfg can be read: a small window all the same.
    void UseSmallWindowWithoutAFile() { GetGameLayer().GetGraphicsOptions() = GraphicsOptions{640, 480, 1}; }
    static std::string ReadAll(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static int Count(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    void WriteGraphicsCfg(int32_t w, int32_t h, int32_t windowed)
    {
        std::ofstream out(m_userFolder / "graphics.cfg", std::ios::binary);
        out << Le32(w) << Le32(h) << Le32(windowed);
    }
    int Run(std::initializer_list<const char*> words)
    {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>("korvane"));
        for (const char* w : words)
            argv.push_back(const_cast<char*>(w));
        return WinMain(static_cast<int>(argv.size()), argv.data());
    }

    std::filesystem::path m_oldFolder;
    std::filesystem::path m_userFolder;
    std::string m_oldUserFolder;
    std::string m_oldDataRoot;
};
}

TEST_F(WinMainRun, OpensTheWindowClearsAndEndsOnQuit)
{
    WriteGraphicsCfg(640, 480, 1);
    EXPECT_EQ(Run({}), 0);
    EXPECT_GE(g_loopScript.passes, 4);
    EXPECT_EQ(g_loopScript.windowsSeen, 1);
    EXPECT_EQ(g_loopScript.title, "Korvane");
    EXPECT_EQ(g_loopScript.width, 640);
    EXPECT_EQ(g_loopScript.height, 480);
    EXPECT_EQ(g_loopScript.fullScreenPerWindow[0], 0);
    EXPECT_NEAR(g_loopScript.pixel[0], 26, 2);
    EXPECT_NEAR(g_loopScript.pixel[1], 31, 2);
    EXPECT_NEAR(g_loopScript.pixel[2], 26, 2);
    EXPECT_TRUE(std::filesystem::exists(m_userFolder / "korvane.log"));
    EXPECT_EQ(GetMainWindowParams(), nullptr);
}

TEST_F(WinMainRun, DisplayModeToggleMakesTheWindowAgainInTheOtherMode)
{
    WriteGraphicsCfg(640, 480, 1);
    g_loopScript.toggleAtPass = 3;
    g_loopScript.quitAtPass = 3;
    EXPECT_EQ(Run({}), 0);
    EXPECT_EQ(g_loopScript.windowsSeen, 2);
    EXPECT_EQ(g_loopScript.fullScreenPerWindow[0], 0);
    EXPECT_EQ(g_loopScript.fullScreenPerWindow[1], 1);
    // Each pass made the prototypes anew; none is left behind once the game has ended.
    EXPECT_EQ(GetPrototypeCount(), 0);
    EXPECT_EQ(ScriptAction::GetPrototypeCount(), 0);
}

TEST_F(WinMainRun, TestClientLineMakesAWindowOfItsSizeWithItsTitle)
{
    EXPECT_EQ(Run({"1280", "720", "10", "1500", "50", "3000", "0", "1"}), 0);
    EXPECT_EQ(g_loopScript.title, "Korvane3000");
    EXPECT_EQ(g_loopScript.width, 1280);
    EXPECT_EQ(g_loopScript.height, 720);
    EXPECT_EQ(g_loopScript.fullScreenPerWindow[0], 0);
    EXPECT_TRUE(GetTestUserInfo().active);
    ResetTestUserInfo();
}

TEST_F(WinMainRun, HelpPrintsTheTableAndMakesNoWindow)
{
    EXPECT_EQ(Run({"help"}), 0);
    EXPECT_EQ(g_loopScript.passes, 0);
}

TEST_F(WinMainRun, FailedWindowExitsNonZeroAndKeepsTheGraphicsOptionsAside)
{
    // No GL library at all, a video driver without GL, and a GL driver that offers less than GL 3.3. The
    // sanitizer build keeps the GL driver loaded for its leak reports, and the driver reads its version
    // setting only when it is loaded: there the last case cannot be made.
    const std::pair<const char*, const char*> failures[] = {
        {"SDL_OPENGL_LIBRARY", "/nonexistent/libGL-missing.so"},
        {"SDL_VIDEODRIVER", "dummy"},
#ifndef __SANITIZE_ADDRESS__
        {"MESA_GL_VERSION_OVERRIDE", "2.1"},
#endif
    };
    for (const auto& [name, value] : failures)
    {
        SCOPED_TRACE(name);
        WriteGraphicsCfg(640, 480, 1);
        setenv(name, value, 1);
        const int status = Run({});
        unsetenv(name);
        EXPECT_NE(status, 0);
        EXPECT_EQ(g_loopScript.passes, 0);
        EXPECT_FALSE(std::filesystem::exists(m_userFolder / "graphics.cfg"));
        EXPECT_EQ(ReadAll(m_userFolder / "graphics.cfg.bad"), Le32(640) + Le32(480) + Le32(1));
        std::filesystem::remove(m_userFolder / "graphics.cfg.bad");
    }
}

TEST_F(WinMainRun, StoredSizeBeyondTheDisplayIsRefused)
{
    int32_t modeWidth = 0;
    {
        SDL_Init(SDL_INIT_VIDEO);
        SDL_DisplayMode mode = {};
        ASSERT_EQ(SDL_GetDisplayMode(0, 0, &mode), 0);
        modeWidth = mode.w;
        SDL_Quit();
    }
    WriteGraphicsCfg(2000000000, 1, 0);
    EXPECT_EQ(Run({}), 0);
    // The refused size is replaced by the display's, as with no stored size.
    EXPECT_EQ(GetGameLayer().GetGraphicsOptions().width, modeWidth);
    EXPECT_EQ(g_loopScript.fullScreenPerWindow[0], 1);
}

TEST_F(WinMainRun, UnwritableUserFolderIsSaidOnce)
{
    // A file where the folder should be: not writable whoever runs the test (root included).
    std::filesystem::remove_all(m_userFolder);
    std::ofstream(m_userFolder) << "not a folder";
    UseSmallWindowWithoutAFile();
    testing::internal::CaptureStderr();
    const int status = Run({});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Count(err, "cannot be written: settings, saves and the log will not be kept"), 1) << err;
    std::filesystem::remove(m_userFolder);
}

TEST_F(WinMainRun, EmptyDataRootGivesOneMessageAndNoWindow)
{
    TempDir empty;
    setenv("KORVANE_DATA_ROOT", empty.Path().c_str(), 1);
    testing::internal::CaptureStderr();
    const int status = Run({});
    const std::string err = testing::internal::GetCapturedStderr();
    unsetenv("KORVANE_DATA_ROOT");
    EXPECT_NE(status, 0);
    EXPECT_EQ(g_loopScript.passes, 0);
    const std::string root = std::filesystem::canonical(empty.Path()).string() + "/";
    EXPECT_EQ(Count(err, "Game data not found in " + root), 1) << err;
    EXPECT_EQ(Count(err, "ASSERT FAILED"), 0) << err;
}

// Xvfb refuses vertical sync and its swaps return at once: the loop still turns about once per refresh of
// its 60 Hz mode (the rate it reports is unknown, which counts as 60 Hz), not hundreds of times a second.
TEST_F(WinMainRun, SwapsThatDoNotWaitArePacedToTheRefresh)
{
    WriteGraphicsCfg(640, 480, 1);
    g_pacing = PacingScript{};
    GetRestartPassHooks().mainLoopProbe = &PacingProbe;
    EXPECT_EQ(Run({}), 0);
    // Paced to 60 Hz (a tenth faster where the display claims vertical sync), a loaded machine may manage far
    // fewer passes in the time, never many more.
    const double seconds = std::chrono::duration<double>(g_pacing.last - g_pacing.first).count();
    EXPECT_GE(g_pacing.passes, 10);
    EXPECT_LE(g_pacing.passes, static_cast<int>(seconds * 60.0 / 0.9) + 3) << "over " << seconds << " s";
}

// An inactive window runs no pass until an event arrives, then goes on as before.
TEST_F(WinMainRun, InactiveWindowBlocksUntilAnEventArrives)
{
    WriteGraphicsCfg(640, 480, 1);
    for (bool minimise : {true, false})
    {
        SCOPED_TRACE(minimise ? "minimised" : "application deactivated");
        g_block.minimise = minimise;
        g_block.passes = 0;
        g_block.blocked = false;
        g_block.woken = false;
        g_block.firstEventType = 0;
        GetRestartPassHooks().mainLoopProbe = &BlockProbe;
        QuitGameOverlay::ResetInstance();
        RestartRequested = 1;
        SDL_AddEventWatch(&NoteFirstEventAfterBlock, nullptr);
        EXPECT_EQ(Run({}), 0);
        SDL_DelEventWatch(&NoteFirstEventAfterBlock, nullptr);
        if (g_block.sender.joinable())
            g_block.sender.join();
        EXPECT_EQ(g_block.passes, 6);
        ASSERT_TRUE(g_block.woken);
        // No pass before an event came; when the first one was the sent event, the loop waited for it.
        EXPECT_GE(g_block.nextPassAt, g_block.firstEventAt) << "first event type " << g_block.firstEventType;
        if (g_block.firstEventType == SDL_USEREVENT)
        {
            EXPECT_GE(g_block.nextPassAt, g_block.eventAt);
            EXPECT_GE(g_block.nextPassAt - g_block.blockedAt, std::chrono::milliseconds(290));
        }
        else
            std::printf("the window's own event (type 0x%x) came %lld ms after the block and woke the loop\n",
                        g_block.firstEventType,
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   g_block.firstEventAt - g_block.blockedAt)
                                                   .count()));
        EXPECT_TRUE(AppActive);
    }
}
