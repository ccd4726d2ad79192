// A resize of the shown game: the menu stack is rebuilt from new frames at the new size with the same
// history.
#include "MenuTestKit.h"

#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameGeneric/RebuildAfterResize.h"
#include "SDK/Menus/IGameScreen.h"
#include "SDK/Menus/ScreenRegistry.h"

namespace
{
constexpr int kOptionsType = 7;
std::string g_resizeJournal;
ProbeFrame* g_mainProbe = nullptr;
ProbeFrame* g_optionsProbe = nullptr;

// Frames that clear their getter's pointer when released, as the game's singletons do.
struct SingletonProbe : ProbeFrame
{
    SingletonProbe(const char* tag, int type, ProbeFrame** slot) : ProbeFrame(tag, &g_resizeJournal, type), owner(slot)
    {
    }
    // The getter's pointer is cleared first: owner is a member and can't be read once the object
    // has deleted itself.
    void ReleaseInstance() override
    {
        *owner = nullptr;
        delete this;
    }
    // Address of the global that the matching getter fills, so a release makes the next getter
    // call build a new frame.
    ProbeFrame** owner;
};
// Builds the frame on demand. The manager gets this function and not a frame, which is how new
// ones can be made after the old ones are released.
MenuFrame* MainProbe()
{
    if (!g_mainProbe)
        g_mainProbe = new SingletonProbe("Main", MenuFrame::FRAME_TYPE_MAIN_MENU, &g_mainProbe);
    return g_mainProbe;
}
MenuFrame* OptionsProbe()
{
    if (!g_optionsProbe)
        g_optionsProbe = new SingletonProbe("Options", kOptionsType, &g_optionsProbe);
    return g_optionsProbe;
}

struct MenuRunningLayer : GameLayer
{
    bool IsMenuScreenRunning() override { return true; }
};

class ResizeRebuildTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        SetGameLayer(&layer);
        RegisterMenuFrameGetter(MenuFrame::FRAME_TYPE_MAIN_MENU, &MainProbe);
        RegisterMenuFrameGetter(kOptionsType, &OptionsProbe);
        // The hooks are global, so they are put back to their defaults both before and after each
        // test.
        GetResizeRebuildHooks() = ResizeRebuildHooks();
    }
    void TearDown() override
    {
        GetResizeRebuildHooks() = ResizeRebuildHooks();
        ResetScreenRegistry();
        // The layer is a member of this fixture, so the global pointer to it has to go before the
        // fixture does.
        SetGameLayer(nullptr);
        MenuTest::TearDown();
        SetScreenSize(960, 640);
    }
    MenuRunningLayer layer;
};
} // namespace

TEST_F(ResizeRebuildTest, TheShownFrameAndItsHistoryComeBackAsNewFramesAtTheNewSize)
{
    MenuManager* m = MenuManager::GetInstance();
    m->ShowFrame(MainProbe(), true);
    m->ShowFrame(OptionsProbe(), true);
    // Runs the menus long enough for the change of frames to end before the current one is
    // checked.
    Steps(1.2f);
    ASSERT_EQ(m->GetCurrentFrame(), g_optionsProbe);
    // Kept only to compare addresses. The frame behind it is released by the rebuild, so it must
    // not be read through afterwards.
    const MenuFrame* oldOptions = g_optionsProbe;
    SetScreenSize(1280, 720);
    static int s_relaid = 0;
    GetResizeRebuildHooks().relayLoadingScreens = [] { ++s_relaid; };
    RebuildAfterResize();
    Steps(1.2f);
    EXPECT_EQ(s_relaid, 1);
    ASSERT_NE(g_optionsProbe, nullptr);
    EXPECT_NE(static_cast<const MenuFrame*>(g_optionsProbe), oldOptions) << "built again";
    EXPECT_EQ(m->GetCurrentFrame(), g_optionsProbe);
    EXPECT_EQ(g_optionsProbe->width, 1280);
    EXPECT_EQ(g_optionsProbe->height, 720);
    ASSERT_NE(g_mainProbe, nullptr);
    // The main frame is under the options frame again, so the history was rebuilt and not just the
    // top.
    EXPECT_EQ(m->GetFrameBelow(g_optionsProbe), g_mainProbe);
    m->GoBack();
    Steps(1.2f);
    EXPECT_EQ(m->GetCurrentFrame(), g_mainProbe);
}

#include "SDK/Menus/menu_controls/SpriteEditBox.h"

namespace
{
std::vector<std::u16string> g_commits;
} // namespace

TEST_F(ResizeRebuildTest, AnEditInProgressGetsItsTextOnceAndNoBoxStaysActive)
{
    MenuManager* m = MenuManager::GetInstance();
    m->ShowFrame(MainProbe(), true);
    auto* box = new SpriteEditBox(u"abc");
    g_mainProbe->AddItem(box);
    g_commits.clear();
    // Each text is copied into the list, so the checks after the rebuild do not need the box or
    // its buffer.
    box->SetCommitCallback([](void*, const char16_t* text) { g_commits.emplace_back(text); }, box);
    box->BeginEdit();
    // From the rebuild on, the box itself is not touched again; only the global and the list of
    // commits are read.
    ASSERT_EQ(ActiveEditBox, box);
    SetScreenSize(1280, 720);
    RebuildAfterResize();
    Steps(1.2f);
    ASSERT_EQ(g_commits.size(), 1u) << "once, not again when the frames come back";
    EXPECT_EQ(g_commits[0], u"abc");
    EXPECT_EQ(ActiveEditBox, nullptr);
    EXPECT_NE(m->GetCurrentFrame(), nullptr);
}
