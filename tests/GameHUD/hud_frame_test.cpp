// A HUD with a message panel and a console drawn under Xvfb from the generated fonts: the game mode's HUD
// message shows in the panel and its "All:" chat line in the console, in the frame read back (saved as
// build/test_screens/hud_messages.png).
#include "sprite/SpriteTestKit.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudMessageConsole.h"
#include "SDK/GameHUD/HudMessageQueue.h"
#include "SDK/GameHUD/HudObject.h"
#include "SDK/GameHUD/StandardConsoleMsg.h"
#include "SDK/GameMode/GameMode.h"

#include <GL/glew.h>
#include <memory>

namespace
{
class HudFrameTest : public SpriteTablesDrawTest
{
  protected:
    HudFrameTest() : SpriteTablesDrawTest(512, 256) {}
    void SetUp() override
    {
        SpriteTablesDrawTest::SetUp();
        if (IsSkipped())
            return;
        FrameTime = 0.25f;
        mode = new GameMode();
        SetCurrentGameMode(mode);
    }
    void TearDown() override
    {
        SetCurrentGameMode(nullptr);
        SpriteTablesDrawTest::TearDown();
    }
    // Lit pixels (any channel above 60) inside the box, y counted from the top.
    int CountLit(const std::vector<uint8_t>& rgba, int bx, int by, int bw, int bh) const
    {
        int lit = 0;
        for (int y = by; y < by + bh; ++y)
            for (int x = bx; x < bx + bw; ++x)
            {
                if (x < 0 || y < 0 || x >= width || y >= height)
                    continue;
                const uint8_t* p = &rgba[(size_t(height - 1 - y) * width + x) * 4];
                lit += (p[0] > 60 || p[1] > 60 || p[2] > 60) ? 1 : 0;
            }
        return lit;
    }

    GameMode* mode = nullptr; // owned through SetCurrentGameMode
};
} // namespace

TEST_F(HudFrameTest, HudMessageAndChatLineAppearInTheFrame)
{
    CFont* font = GetFont(0);
    ASSERT_TRUE(font && font->IsLoaded() && font->GetTexture());
    auto* hud = new GameHUD();
    mode->SetHud(hud);
    // A group draws its children only with a sheet; frame -1 keeps its own frame off the screen.
    CSprite* sheet = GetSprite(14, false, false);
    ASSERT_TRUE(sheet && sheet->IsLoaded());
    hud->root = new HudObjectGroup(sheet, font);
    hud->root->SetCurrentFrame(-1);
    hud->root->SetRect(0, 0, width, height);
    auto* queue = new HudMessageQueue(nullptr, font);
    queue->SetName("main_message");
    queue->SetAnchor(9);
    queue->SetPosition(256, 30);
    queue->SetRect(-200, 0, 400, 60);
    auto* console = new HudMessageConsole(nullptr, font);
    console->SetName("console1");
    console->SetAnchor(9);
    console->SetPosition(10, 130);
    console->SetRect(0, 0, 300, 100);
    hud->root->AddChild(queue, true);
    hud->root->AddChild(console, true);
    hud->messageQueue = queue;
    hud->messageConsole = console;

    mode->ShowHudMessage(u"Capture the flag");
    mode->ShowChatMessage(u"hello there", nullptr, -1);
    ASSERT_EQ(queue->GetCount(), 1);
    ASSERT_EQ(console->GetCount(), 1);
    for (int step = 0; step < 24; ++step)
        hud->Update();
    ASSERT_EQ(queue->GetCount(), 1);
    EXPECT_FLOAT_EQ(queue->GetSlot(0).alpha, 1.0f);
    const StandardConsoleMsg* line = console->GetLine(0);
    ASSERT_NE(line, nullptr);
    EXPECT_FLOAT_EQ(line->y, 130.0f) << "the line has scrolled to the console's top";
    EXPECT_FLOAT_EQ(line->alpha, 1.0f);

    lib->Begin2D();
    hud->Render();
    lib->End2D();
    const std::vector<uint8_t> rgba = ReadBackAndSave("hud_messages.png");

    int w = 0, h = 0;
    font->MeasureString(queue->GetSlot(0).text, &w, &h, false);
    const int textY = 30 + static_cast<int>(16.0f * height / 640.0f);
    EXPECT_GT(CountLit(rgba, 256 - w / 2, textY, w, h), w * h / 20) << "the HUD message in the panel";
    EXPECT_EQ(CountLit(rgba, 0, 0, 256 - w / 2 - 4, 100), 0) << "nothing left of the panel's text";
    font->MeasureString(line->text, &w, &h, false);
    EXPECT_GT(CountLit(rgba, 10, 130, w, h), w * h / 20) << "the chat line in the console";
    // "All:" opens the line: its first glyphs are lit.
    int allW = 0, allH = 0;
    font->MeasureString(u"All:", &allW, &allH, false);
    EXPECT_GT(CountLit(rgba, 10, 130, allW, allH), 0);
    EXPECT_EQ(CountLit(rgba, 10, 130 + h + 4, 300, 90), 0) << "one line only";
}
