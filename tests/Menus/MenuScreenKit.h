#pragma once
// The widgets on the generated sheets and fonts under Xvfb: the reference 960 x 640 screen at scale 1 with the
// normal art set, the string tables, the sheets and fonts of the build's data, a cleared window, and helpers
// that measure frames and text and count lit pixels of a read-back.
#include "sprite/SpriteTestKit.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuAlert.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Menus/menu_controls/SpritePageIndicator.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/sprite/SpriteTables.h"
#include "stb_image_write.h"
#include <GL/glew.h>
#include <filesystem>

class MenuScreenTest : public Lib2DTest
{
protected:
    MenuScreenTest()
    {
        width = 960;
        height = 640;
    }
    void SetUp() override
    {
        Lib2DTest::SetUp();
        if (IsSkipped())
            return;
        StrMgr::Reset();
        savedArt = ArtScale;
        ScreenWidth = width, ScreenHeight = height;
        UIScaleX = UIScaleY = 1.0f;
        SpriteScale = 1.0f;
        CreateSpriteTables();
        ArtScale = 2.0f; // the normal art set at sprite scale 1
        FrameTime = 1.0f / 24.0f;
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        menu = GetSprite(14, false, false);
        font = GetFont(1);
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            DestroyAllMenuFrames();
            MenuManager::DestroyInstance();
            FocusedMenuItem = nullptr;
            DestroySpriteTables();
            StrMgr::Reset();
            // The sheets' textures outlive the tables; their GL names die with this test's context.
            ClearGLNames();
            ArtScale = savedArt;
        }
        Lib2DTest::TearDown();
    }
    int FrameW(int frame)
    {
        int w = 0, h = 0;
        menu->GetFrameSize(frame, &w, &h);
        return w;
    }
    int FrameH(int frame)
    {
        int w = 0, h = 0;
        menu->GetFrameSize(frame, &w, &h);
        return h;
    }
    int TextW(const char16_t* text)
    {
        int w = 0, h = 0;
        font->MeasureString(text, &w, &h, true);
        return w;
    }
    std::vector<uint8_t> ReadBack()
    {
        std::vector<uint8_t> rgba(size_t(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }
    // Lit pixels (any channel above 40) in the box, y counted from the top.
    int Lit(const std::vector<uint8_t>& rgba, int bx, int by, int bw, int bh)
    {
        int n = 0;
        for (int y = by; y < by + bh; ++y)
            for (int x = bx; x < bx + bw; ++x)
            {
                const uint8_t* p = &rgba[(size_t(height - 1 - y) * width + x) * 4];
                n += (p[0] > 40 || p[1] > 40 || p[2] > 40) ? 1 : 0;
            }
        return n;
    }

    // Writes the read-back (rows bottom first) as build/test_screens/<name>; false when it cannot be written.
    bool SaveTestScreen(const std::vector<uint8_t>& rgba, const char* name)
    {
        const char* build = getenv("KORVANE_BUILD_DIR");
        const std::filesystem::path folder = std::filesystem::path(build ? build : ".") / "test_screens";
        std::filesystem::create_directories(folder);
        stbi_flip_vertically_on_write(1);
        const bool ok = stbi_write_png((folder / name).c_str(), width, height, 4, rgba.data(), width * 4) != 0;
        stbi_flip_vertically_on_write(0);
        return ok;
    }

    CSprite* menu = nullptr;
    CFont* font = nullptr;
    float savedArt = 1.0f;
};
