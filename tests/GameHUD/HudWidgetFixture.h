#pragma once
// A current game mode with a plain HUD that receives the widgets' actions, a fixed step time, a settable
// clock and assertion reports counted instead of shown. MakeFont builds a small in-memory font: glyphs
// 10 wide on a 20-pixel line for " abcdefghijklmnopqrstuvwxyz:-".
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Input/GameAction.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/SpriteWriter.h"
#include "SDK/utils/Clock.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

class HudWidgetTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        reports = 0;
        SetAssertAnswerOverride(CountReport);
        mode = new GameMode();
        SetCurrentGameMode(mode);
        FrameTime = 0.25f; // exact in binary
        SetTestClockNanos(0);
        StartClock();
        AdvanceTestClock(10.0);
        hud = std::make_unique<GameHUD>();
    }
    void TearDown() override
    {
        hud.reset();
        SetCurrentGameMode(nullptr);
        ResetClocks();
        SetAssertAnswerOverride(nullptr);
    }
    static int CountReport(const char*, const char*)
    {
        ++reports;
        return ASSERT_ANSWER_CONTINUE;
    }
    // The widget placed at (x, y) with a w x h rectangle, posting `action` into the HUD.
    template <typename W> void Place(W& widget, float x, float y, int w, int h, int action)
    {
        widget.SetAnchor(9);
        widget.SetPosition(x, y);
        widget.SetRect(0, 0, w, h);
        widget.actionId = action;
        widget.SetOwningHud(hud.get());
    }
    GameAction* LastAction() const { return hud->queue.Length() ? hud->queue[hud->queue.Length() - 1] : nullptr; }
    int ActionCount() const { return hud->queue.Length(); }

    static std::unique_ptr<CFont> MakeFont()
    {
        static const char16_t kChars[] = u" abcdefghijklmnopqrstuvwxyz:-";
        SpriteSheetData s;
        s.textureWidth = s.textureHeight = 512;
        for (int i = 0; kChars[i]; ++i)
        {
            s.AddModuleFrame(s.AddModule(i * 10, 0, 10, 20), 0, -20);
            s.charCodes.push_back(static_cast<uint16_t>(kChars[i]));
        }
        const std::vector<uint8_t> bytes = WriteSpriteFile(s);
        FileBuffer file("font", bytes.data(), static_cast<int>(bytes.size()));
        auto font = std::make_unique<CFont>();
        EXPECT_TRUE(font->Load(&file));
        font->InitColorCodes();
        font->SetMetrics(0, 0, 0, 0);
        return font;
    }

    static inline int reports = 0;
    GameMode* mode = nullptr; // owned through SetCurrentGameMode
    std::unique_ptr<GameHUD> hud;
};
