#pragma once
// A device over a 256 x 128 window in the 2D layer's hands: the built-in and renderer programs from the
// build's shader cache, the main render buffer begun, one CLib2D. Assertion boxes answer Continue and are
// counted. Sheets written by a test go to the user folder, which the file system searches first.
#include "Graphics/GpuTestDevice.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/sprite/SpriteWriter.h"
#include "SDK/utils/Debug.h"

#include "stb_image_write.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

inline int& SpriteTestAsserts()
{
    static int count = 0;
    return count;
}

inline int SpriteTestAssertAnswer(const char*, const char*)
{
    ++SpriteTestAsserts();
    return ASSERT_ANSWER_CONTINUE;
}

class Lib2DTest : public GpuDeviceTest
{
protected:
    Lib2DTest()
    {
        width = 256;
        height = 128;
    }

    void SetUp() override
    {
        GpuDeviceTest::SetUp();
        if (IsSkipped())
            return;
        SetAssertAnswerOverride(SpriteTestAssertAnswer);
        SpriteTestAsserts() = 0;
        InitAtTier(0);
        device->BeginRenderPass(mainBuffer);
        lib = new CLib2D();
    }

    void TearDown() override
    {
        delete lib;
        lib = nullptr;
        SetAssertAnswerOverride(nullptr);
        GpuDeviceTest::TearDown();
    }

    // A sheet written to the user folder and loaded from there.
    std::unique_ptr<CSprite> LoadSheet(const SpriteSheetData& sheet, const std::string& name = "sheet.bspr")
    {
        const std::vector<uint8_t> bytes = WriteSpriteFile(sheet);
        user.Write(name, std::string(bytes.begin(), bytes.end()));
        auto sprite = std::make_unique<CSprite>();
        sprite->LoadFromFile(name.c_str(), 1.0f, false, false);
        return sprite;
    }

    // RGBA at (x, y) with y counted from the top, as the 2D layer counts.
    std::array<uint8_t, 4> TopPixel(int x, int y) { return Pixel(x, height - 1 - y); }

    // The whole window, rows bottom first as GL gives them.
    std::vector<uint8_t> ReadBack()
    {
        std::vector<uint8_t> rgba(size_t(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    // The whole window read back, also saved as
    // build/test_screens/<fileName> for a look by eye.
    std::vector<uint8_t> ReadBackAndSave(const char* fileName)
    {
        std::vector<uint8_t> rgba = ReadBack();
        const char* build = getenv("KORVANE_BUILD_DIR");
        const std::filesystem::path folder = std::filesystem::path(build ? build : ".") / "test_screens";
        std::filesystem::create_directories(folder);
        stbi_flip_vertically_on_write(1);
        EXPECT_NE(stbi_write_png((folder / fileName).c_str(), width, height, 4, rgba.data(), width * 4), 0);
        stbi_flip_vertically_on_write(0);
        return rgba;
    }

    // The vertices written since the buffer was mapped.
    std::vector<VertexPosColorTex> Written() const
    {
        const VertexPosColorTex* v = lib->GetMappedVertices();
        return v ? std::vector<VertexPosColorTex>(v, v + lib->GetVertCount()) : std::vector<VertexPosColorTex>();
    }

    static CLib2D::TQuad Quad(float x, float y, float w, float h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
    {
        return CLib2D::TQuad{x, y, w, h, 0.0f, 0.0f, 1.0f, 1.0f, {r, g, b, a}};
    }

    CLib2D* lib = nullptr;
};

// The generated sprite and font tables at art scale 2 (the normal set at sprite scale 1) over a screen of
// the given size; the language, art scale and screen size are put back afterwards.
struct ScopedSpriteTables
{
    ScopedSpriteTables(int width, int height) : savedArt(ArtScale), savedW(ScreenWidth), savedH(ScreenHeight)
    {
        StrMgr::Reset();
        CreateSpriteTables();
        ArtScale = 2.0f;
        ScreenWidth = width, ScreenHeight = height;
    }
    ~ScopedSpriteTables()
    {
        DestroySpriteTables();
        ArtScale = savedArt;
        ScreenWidth = savedW, ScreenHeight = savedH;
    }
    ScopedSpriteTables(const ScopedSpriteTables&) = delete;
    ScopedSpriteTables& operator=(const ScopedSpriteTables&) = delete;

    float savedArt;
    int savedW, savedH;
};

// A 2D test over the generated sprite tables on a screen of the given size, cleared to black.
class SpriteTablesDrawTest : public Lib2DTest
{
protected:
    SpriteTablesDrawTest(int w, int h)
    {
        width = w;
        height = h;
    }
    void SetUp() override
    {
        Lib2DTest::SetUp();
        if (IsSkipped())
            return;
        tables = std::make_unique<ScopedSpriteTables>(width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override
    {
        tables.reset();
        Lib2DTest::TearDown();
    }

    std::unique_ptr<ScopedSpriteTables> tables;
};

// A sheet of `count` modules of 20 x 10 in a 256 x 256 texture, frame i showing module i at (0, 0).
inline SpriteSheetData PanelSheet(int count)
{
    SpriteSheetData sheet;
    sheet.textureWidth = sheet.textureHeight = 256;
    for (int i = 0; i < count; ++i)
        sheet.AddModuleFrame(sheet.AddModule((i % 8) * 32, (i / 8) * 16, 20, 10));
    return sheet;
}
