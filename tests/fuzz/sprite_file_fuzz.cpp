// The .bspr reader over arbitrary bytes, as a sprite and as a font: a refused file leaves the object empty;
// an accepted one is measured frame by frame (measuring walks every piece, nested frames included) and a
// font lays out a text with every special character.
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/utils/FileBuffer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    for (int asFont = 0; asFont < 2; ++asFont)
    {
        FileBuffer file("fuzz", data, static_cast<int>(size));
        CSprite plain;
        CFont font;
        CSprite& sprite = asFont ? font : plain;
        if (!sprite.Load(&file))
        {
            if (sprite.GetFrameCount() != 0 || sprite.GetModuleCount() != 0)
                __builtin_trap();
            continue;
        }
        for (int f = 0; f < sprite.GetFrameCount() && f < 4096; ++f)
        {
            int w = 0, h = 0;
            sprite.GetFrameSize(f, &w, &h);
            sprite.GetTiledSize(f, f, f, 300);
        }
        if (asFont)
        {
            const char16_t text[] = {u'A', 0x01, u'x', u'b', 0x0B, u'y', 0x0A, 0xA0, 0x2461, 0x00FF, u'-', u' ', 0};
            int w = 0, h = 0;
            font.MeasureString(text, &w, &h, false);
            char16_t out[64];
            font.WrapText(text, 10.0f, out, 64, true);
            font.WrapTextByCharacters(text, 10.0f, out, 64);
        }
    }
    return 0;
}
