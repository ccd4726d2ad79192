#pragma once
// A device over a 256 x 128 window in the 2D layer's hands: the built-in and renderer programs from the
// build's shader cache, the main render buffer begun, one CLib2D. Assertion boxes answer Continue and are
// counted. Sheets written by a test go to the user folder, which the file system searches first.
#include "Graphics/GpuTestDevice.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteWriter.h"
#include "SDK/utils/Debug.h"

#include <array>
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

// A sheet of `count` modules of 20 x 10 in a 256 x 256 texture, frame i showing module i at (0, 0).
inline SpriteSheetData PanelSheet(int count)
{
    SpriteSheetData sheet;
    sheet.textureWidth = sheet.textureHeight = 256;
    for (int i = 0; i < count; ++i)
        sheet.AddModuleFrame(sheet.AddModule((i % 8) * 32, (i / 8) * 16, 20, 10));
    return sheet;
}
