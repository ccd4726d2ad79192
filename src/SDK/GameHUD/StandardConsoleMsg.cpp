/*
 * Moves, fades and draws one console line. The owner sets font and textScale before Setup, which
 * measures the text with them, and sets targetY itself, as Setup leaves it alone. Update then runs
 * once per frame until active turns false.
 */
#include "SDK/GameHUD/StandardConsoleMsg.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"

#include <algorithm>

void StandardConsoleMsg::Setup(const char16_t* source, float duration, float px, float py, float speed)
{
    WStrCopyN(text, source, TEXT_UNITS);
    timeLeft = duration;
    x = px;
    y = py;
    width = height = 0;
    if (font)
    {
        font->PushAttributes();
        font->scaleX = font->scaleY = textScale;
        font->MeasureString(text, &width, &height, false);
        font->PopAttributes();
    }
    scrollSpeed = speed;
    alpha = 0.0f;
    active = true;
}

float StandardConsoleMsg::GetLineHeight() const
{
    // Without glyph modules there is no first glyph to measure, so the height is 0.
    if (!font || font->GetModuleCount() == 0)
        return 0.0f;
    return font->GetLineHeight() + font->m_lineSpacing;
}

void StandardConsoleMsg::Update()
{
    if (y > targetY)
    {
        // The line height is cut to a whole number. With height 20.7, FrameTime 0.05 and
        // scrollSpeed 2, the speed grows by 2 and y drops by 0.1 in the first frame. A step past
        // targetY is put right by the next Update.
        scrollAcceleration += static_cast<float>(static_cast<int>(GetLineHeight())) * FrameTime * scrollSpeed;
        y -= scrollAcceleration * FrameTime;
    }
    else
    {
        y = targetY;
        scrollAcceleration = 0.0f;
    }
    timeLeft -= FrameTime;
    if (timeLeft > 0.0f)
        alpha = std::min(1.0f, alpha + FADE_PER_SECOND * FrameTime);
    else
    {
        alpha -= FADE_PER_SECOND * FrameTime;
        if (alpha < 0.0f)
            active = false;
    }
}

void StandardConsoleMsg::Draw()
{
    if (!font)
        return;
    font->PushAttributes();
    font->scaleX = font->scaleY = textScale;
    font->SetColor(font->m_palette[0]);
    const int32_t oldStyle = font->m_style;
    font->m_style = style;
    // The clamp is needed because the last fading Update leaves alpha below 0.
    const uint8_t a = static_cast<uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    const uint8_t fade[4] = {a, a, a, a};
    font->SetTint(fade);
    font->DrawStyledString(text, x, y, 0);
    const uint8_t white[4] = {255, 255, 255, 255};
    font->SetTint(white);
    font->m_style = oldStyle;
    font->PopAttributes();
}
