#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/GraphicsOGL.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/GameGeneric/RebuildAfterResize.h"
#include "SDK/Menus/IGameScreen.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/PlatformServices.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/GraphicsPass.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <GL/glew.h>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace
{
class GameWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            GTEST_SKIP() << "no video: " << SDL_GetError();
        params.title = "window test";
        params.width = 160;
        params.height = 120;
        params.fullScreen = 0;
    }
    void TearDown() override
    {
        DestroyGraphicsPassObjects();
        DestroyGLWindow(&params);
        ClearWindowMessages();
        ResetScreenMetrics();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Opens the window and makes the pass's device, as the restart loop does.
    void OpenPass()
    {
        ASSERT_TRUE(CreateGLWindow(&params));
        CreateGraphicsDevice();
        ASSERT_NE(Graphics::GetInstance(), nullptr);
        BeginMainRenderPass();
    }

    WindowParams params;
};
}

// The window comes up with a 3.3 context; a pass clearing to a known colour reads back that colour, and
// the screenshot file shows it.
TEST_F(GameWindowTest, OpensWithContextAndScreenshotShowsClearColour)
{
    OpenPass();
    EXPECT_EQ(params.active, 1);
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    EXPECT_GE(major * 10 + minor, 33);

    RenderBuffer* main = GetMainRenderBuffer();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetWidth(), 160);
    EXPECT_EQ(main->clearMask, 0x4500u);
    EXPECT_EQ(ScreenWidth, 160);
    const float colour[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    main->SetClearColor(colour, 0);
    main->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
    BeginMainRenderPass();

    std::vector<uint8_t> pixels(160 * 120 * 4);
    Graphics::GetInstance()->ReadCurrentRenderBuffer(READ_FORMAT_RGBA8, pixels.data());
    const uint8_t* p = &pixels[(60 * 160 + 80) * 4];
    EXPECT_NEAR(p[0], 51, 1);
    EXPECT_NEAR(p[1], 102, 1);
    EXPECT_NEAR(p[2], 153, 1);

    TempDir folder;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(folder.Path().c_str()), 0);
    ResetScreenshotCounter();
    const int number = SaveScreenshot();
    ASSERT_EQ(chdir(previous), 0);
    ASSERT_EQ(number, 1);
    std::ifstream bmp(folder.Path() / "screen_1.bmp", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(bmp)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 54u + 160u * 120u * 4u);
    const uint8_t* bgra = &bytes[54 + (60 * 160 + 80) * 4];
    EXPECT_NEAR(bgra[0], 153, 1);
    EXPECT_NEAR(bgra[1], 102, 1);
    EXPECT_NEAR(bgra[2], 51, 1);
}

// Size messages remake the main render buffer and update the metrics; a minimised window only goes
// inactive.
TEST_F(GameWindowTest, SizeMessagesUpdateMetrics)
{
    OpenPass();
    struct Case
    {
        int width, height;
        float artScale, spriteScale, uiX, uiY;
    };
    const Case cases[] = {
        {1920, 1080, 4.0f, 1.40625f, 2.0f, 1.6875f},
        {1280, 720, 2.0f, 1.0f, 1280 / 960.0f, 1.125f},
        {1024, 600, 1.0f, 0.5f, 1024 / 960.0f, 600 / 640.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        MainWindowProc(&params, {WINDOW_MSG_SIZE, WINDOW_SIZE_RESTORED, c.width, c.height});
        EXPECT_EQ(ScreenWidth, c.width);
        EXPECT_EQ(ScreenHeight, c.height);
        EXPECT_FLOAT_EQ(ArtScale, c.artScale);
        EXPECT_FLOAT_EQ(SpriteScale, c.spriteScale);
        EXPECT_FLOAT_EQ(UIScaleX, c.uiX);
        EXPECT_FLOAT_EQ(UIScaleY, c.uiY);
        ASSERT_NE(GetMainRenderBuffer(), nullptr);
        EXPECT_EQ(GetMainRenderBuffer()->GetWidth(), c.width);
        EXPECT_EQ(Graphics::GetInstance()->GetCurrentRenderBuffer(), GetMainRenderBuffer());
    }
    RenderBuffer* before = GetMainRenderBuffer();
    MainWindowProc(&params, {WINDOW_MSG_SIZE, WINDOW_SIZE_MINIMIZED, 0, 0});
    EXPECT_EQ(params.active, 0);
    EXPECT_EQ(GetMainRenderBuffer(), before);
    EXPECT_EQ(ScreenWidth, 1024);
    MainWindowProc(&params, {WINDOW_MSG_SIZE, WINDOW_SIZE_RESTORED, 1024, 600});
    EXPECT_EQ(params.active, 1);
}

// Only a size change of an active window that shows a screen rebuilds the menus: the restore that follows
// a minimise does not, nor a message that reports the size the screens are laid out at (as the window
// system does once the new window shows).
TEST_F(GameWindowTest, OnlyASizeChangeOfAnActiveShownWindowRebuilds)
{
    OpenPass();
    struct Screen : IGameScreen
    {
    } screen;
    SwitchScreen(&screen);
    static int s_rebuilds = 0;
    s_rebuilds = 0;
    GetResizeRebuildHooks().carryOver = [] { ++s_rebuilds; };
    const struct
    {
        uint32_t kind;
        int w, h;
        int rebuildsAfter;
    } steps[] = {
        {WINDOW_SIZE_MINIMIZED, 0, 0, 0},
        {WINDOW_SIZE_RESTORED, 1024, 600, 0},
        {WINDOW_SIZE_MAXIMIZED, 1280, 720, 1},
        {WINDOW_SIZE_RESTORED, 1280, 720, 1},
        {WINDOW_SIZE_MAXIMIZED, 1280, 720, 1},
        {WINDOW_SIZE_RESTORED, 1024, 600, 2},
    };
    for (const auto& s : steps)
    {
        MainWindowProc(&params, {WINDOW_MSG_SIZE, s.kind, s.w, s.h});
        EXPECT_EQ(s_rebuilds, s.rebuildsAfter) << s.kind << " " << s.w;
    }
    GetResizeRebuildHooks() = ResizeRebuildHooks();
    ResetScreenRegistry();
    MenuManager::DestroyInstance();
    DestroySpriteTables();
}

// A second pass (what the full-screen toggle does) makes a new device and window without growing any
// registry: the first pass left nothing behind.
TEST_F(GameWindowTest, SecondPassLeavesNothingBehind)
{
    OpenPass();
    const int renderBuffers = RenderBuffer::ManagedCount();
    const int filters = FilterState::ManagedCount();
    DestroyGraphicsPassObjects();
    DestroyGLWindow(&params);
    EXPECT_EQ(Graphics::GetInstance(), nullptr);
    EXPECT_EQ(GetMainRenderBuffer(), nullptr);
    EXPECT_EQ(RenderBuffer::ManagedCount(), renderBuffers - 1);

    OpenPass();
    EXPECT_EQ(RenderBuffer::ManagedCount(), renderBuffers);
    EXPECT_EQ(FilterState::ManagedCount(), filters);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Without a 3.3 context the window is not made: the message is shown (logged when headless) and
// everything is undone. Run in a fresh process, since the driver reads its version override once.
TEST_F(GameWindowTest, RefusesContextOlderThan33)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("MESA_GL_VERSION_OVERRIDE", "3.0", 1);
            WindowParams old;
            old.width = 64;
            old.height = 64;
            const bool made = CreateGLWindow(&old);
            std::exit(!made && !old.window && !old.renderingContext ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "OpenGL 3.3 Not Supported");
}
