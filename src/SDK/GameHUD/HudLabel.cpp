/*
 * Copies text into a fixed buffer and draws it, setting the font's scale and colour first and
 * putting back 1 and white afterwards, because they are state of the font object.
 */
#include "SDK/GameHUD/HudLabel.h"

#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"

void HudLabel::SetText(const char16_t* value)
{
    WStrCopyN(text, value, TEXT_UNITS);
}

void HudLabel::Draw()
{
    if (!shown || !font)
        return;
    font->scaleX = font->scaleY = scale;
    if (text[0] != 0)
    {
        const uint8_t rgba[4] = {color.r, color.g, color.b, color.a};
        font->SetColor(rgba);
        // The casts cut the position to whole pixels: 10.7 becomes 10.
        font->DrawString(text, static_cast<float>(static_cast<int>(absX)), static_cast<float>(static_cast<int>(absY)),
                         alignment);
        const uint8_t white[4] = {255, 255, 255, 255};
        font->SetColor(white);
    }
    if (debugPanel)
        DrawPanel();
    font->scaleX = font->scaleY = 1.0f;
}
