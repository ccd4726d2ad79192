/*
 * Runs one text panel from setup to its last moment on screen. Setup copies, wraps and measures
 * the text and derives the reading time; Update counts that time down, and Draw turns what is left
 * into the size of the background, the length of the bar and the moment the text appears. Setup
 * also resets position, frames, outline and colour, so calls that change those belong after it.
 * The font is borrowed, which is why its scale goes back to 1 after each use.
 */
#include "SDK/GameHUD/HudMessage.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"

namespace
{
constexpr int kHudMessageSpareUnits = 32; // room for the line breaks wrapping adds
const uint8_t kHudMessageBar[4] = {100, 100, 100, 100};
} // namespace

HudMessage::~HudMessage()
{
    delete[] text;
}

// Fifty characters give 50 * 0.16 = 8 seconds, or 40 seconds when the language index lies in 6 to
// 8.
float HudMessage::ReadingTime(int length)
{
    const int language = StrMgr::GetLanguage();
    const bool slow = language >= SLOW_READING_FIRST_LANGUAGE && language <= SLOW_READING_LAST_LANGUAGE;
    return static_cast<float>(length) * SECONDS_PER_CHARACTER * (slow ? SLOW_READING_FACTOR : 1.0f);
}

void HudMessage::Setup(const char16_t* source, int wrapWidth, CSprite* icons, CSprite* background, CFont* textFont,
                       float scaleOfText)
{
    iconSprite = icons;
    backgroundSprite = background;
    font = textFont;
    textScale = scaleOfText;
    // The length is taken before wrapping, so the line breaks that WrapText adds do not lengthen
    // the reading time.
    const int length = WStrLen(source);
    const int capacity = length + kHudMessageSpareUnits;
    // Frees the text of an earlier Setup. The source must not point into that old buffer, as it is
    // read only after this.
    delete[] text;
    text = new char16_t[capacity]();
    if (font)
    {
        // Wrapping and measuring need the same scale that Draw sets, or the background would not
        // fit the drawn text.
        font->scaleX = font->scaleY = textScale;
        if (wrapWidth == -1)
            WStrCopyN(text, source, capacity);
        else
            font->WrapText(source ? source : u"", static_cast<float>(wrapWidth), text, capacity, false);
        int w = 0, h = 0;
        font->MeasureString(text, &w, &h, false);
        textWidth = w;
        textHeight = h;
    }
    else
    {
        WStrCopyN(text, source, capacity);
        textWidth = textHeight = 0;
    }
    timeLeft = totalTime = ReadingTime(length);
    started = false;
    // Alignment and the pop-in switch are not touched here and keep their values across a new
    // Setup.
    iconFramePlusOne = 0;
    backgroundFrame = 0;
    outlined = false;
    color = {255, 255, 255, 255};
    SetPosition(0.0f, 0.0f);
    if (font)
        font->scaleX = font->scaleY = 1.0f;
}

void HudMessage::SetPosition(float x, float y)
{
    posX = x;
    posY = y;
    posIntX = static_cast<int32_t>(x);
    posIntY = static_cast<int32_t>(y);
    // The size is a copy of the measured text, which is why Setup calls this only after measuring.
    sizeW = textWidth;
    sizeH = textHeight;
}

void HudMessage::SetDuration(float seconds)
{
    timeLeft = totalTime = seconds;
}

void HudMessage::Update()
{
    // The time is not held at 0 but runs on below it; HasTimeLeft tells the owner when it is used
    // up.
    timeLeft -= FrameTime;
    started = true;
}

void HudMessage::Draw()
{
    // Distances are laid out for a 960 x 640 screen; a 1920 pixel wide one gives sx = 2.
    const float sx = static_cast<float>(ScreenWidth) / 960.0f;
    const float sy = static_cast<float>(ScreenHeight) / 640.0f;
    const int halfW = textWidth / 2, halfH = textHeight / 2;
    float s = 1.0f;
    if (backgroundFrame != 0 && backgroundSprite)
    {
        // Grows from 0.3 to 1 over the pop-in: 0.05 s after the start it is 0.05 * 0.7 / 0.1 + 0.3
        // = 0.65.
        if (totalTime != 0.0f && popIn && timeLeft > totalTime - POP_IN_SECONDS)
            s = (totalTime - timeLeft) * 0.7f / POP_IN_SECONDS + 0.3f;
        backgroundSprite->DrawFrameStretched(backgroundFrame, static_cast<int>(posX - 15.0f * sx - halfW * s),
                                             static_cast<int>(posY - 15.0f * sy - halfH * s),
                                             static_cast<int>(textWidth * s + 30.0f * sx),
                                             static_cast<int>(textHeight * s + 30.0f * sy));
    }
    // The test also guards the division by totalTime below.
    if (totalTime != 0.0f)
    {
        const float full = 40.0f * sy + static_cast<float>(textWidth);
        // With full = 240 and half the time gone, p is 0.5: the bar starts 60 further right and is
        // 120 wide, so its middle stays put.
        const float p = 1.0f - timeLeft / totalTime;
        if (CLib2D* lib = CLib2D::GetInstance())
            lib->FillRect(posX - 20.0f * sy - halfW + p * full / 2.0f,
                          posY - 15.0f * sy - halfH + textHeight + 30.0f * sy + 4.0f * sy, full - p * full, 4.0f * sy,
                          kHudMessageBar[0], kHudMessageBar[1], kHudMessageBar[2], kHudMessageBar[3], true);
    }
    float iconOffset = 0.0f;
    if (iconFramePlusOne != 0 && iconSprite)
    {
        const int frame = iconFramePlusOne - 1;
        const float panelX = posX - 15.0f * sx - halfW * s, panelY = posY - 15.0f * sy - halfH * s;
        iconSprite->DrawFrame(panelX + 15.0f * sx, panelY + 15.0f * sy, frame, 0.0f, 0, true, true, true);
        int w = 0, h = 0;
        iconSprite->GetFrameSize(frame, &w, &h);
        // Moves the text right by half the icon's width.
        iconOffset = static_cast<float>(w / 2);
    }
    // The text waits for the full-size panel. The exact comparison works because s keeps its
    // literal 1 outside the pop-in.
    if (s == 1.0f && font && text)
    {
        font->PushAttributes();
        const uint8_t rgba[4] = {color.r, color.g, color.b, color.a};
        font->SetColor(rgba);
        font->scaleX = font->scaleY = textScale;
        if (outlined)
        {
            // Style and glow colour belong to the borrowed font, so they are saved here and
            // written back once the string is drawn.
            const int32_t style = font->m_style;
            font->m_style = 2; // the glow pass draws the outline, here in black
            const uint8_t black[4] = {0, 0, 0, 255};
            uint8_t glow[4];
            for (int i = 0; i < 4; ++i)
                glow[i] = font->m_glowColor[i];
            for (int i = 0; i < 4; ++i)
                font->m_glowColor[i] = black[i];
            font->DrawStyledString(text, posX + iconOffset, posY, alignment);
            for (int i = 0; i < 4; ++i)
                font->m_glowColor[i] = glow[i];
            font->m_style = style;
        }
        else
            font->DrawString(text, posX + iconOffset, posY, alignment);
        font->PopAttributes();
    }
    if (font)
        font->scaleX = font->scaleY = 1.0f;
}
