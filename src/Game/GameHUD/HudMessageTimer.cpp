/*
 * Holds a message format and a remaining time, and draws the two combined until the time runs out.
 * SetTime or SetTimes starts the count, Update lowers it and Draw formats the text anew on each
 * call, so no finished string is stored.
 */
#include "Game/GameHUD/HudMessageTimer.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"

#include <algorithm>

namespace
{
constexpr int kTimerTextCentred = TEXT_CENTER_X | TEXT_CENTER_Y;
} // namespace

HudMessageTimer::HudMessageTimer(CSprite* sprite_, CFont* font_) : HudObject(sprite_, font_)
{
    const char16_t* text = StrMgr::GetTextByIndex(DEFAULT_TEXT);
    if (!text)
        text = u"DUMMY";
    // A text without conversions goes once through the formatter so that "%%" becomes "%"; one that already
    // holds a conversion is kept as it is (formatting it without its argument would read what is not there).
    if (WStringFormatMatches(text, ""))
        WStringFormat(m_format, FORMAT_CAPACITY, text);
    else
        SetText(text);
}

void HudMessageTimer::SetText(const char16_t* text)
{
    // A null text leaves an empty format, and a longer one is cut so that the terminator fits.
    int n = 0;
    for (; text && text[n] && n < FORMAT_CAPACITY - 1; ++n)
        m_format[n] = text[n];
    m_format[n] = 0;
}

void HudMessageTimer::SetTime(float seconds) { SetTimes(seconds, seconds); }

void HudMessageTimer::SetTimes(float timeLeft, float duration)
{
    // Only the time left drives Update and Draw; the duration is kept for GetTimes.
    m_timeLeft = timeLeft;
    m_duration = duration;
}

void HudMessageTimer::GetTimes(float* timeLeft, float* duration) const
{
    if (timeLeft)
        *timeLeft = m_timeLeft;
    if (duration)
        *duration = m_duration;
}

void HudMessageTimer::Update()
{
    // A hidden message keeps its remaining time and goes on from there when it is visible again.
    if (!visible)
        return;
    m_timeLeft = std::max(0.0f, m_timeLeft - FrameTime);
}

void HudMessageTimer::FormatText(char16_t* out, int capacity) const
{
    WStringFormatChecked(out, capacity, m_format, "f", double(m_timeLeft));
}

void HudMessageTimer::Draw()
{
    if (!visible || !shown || !(m_timeLeft > 0.0f) || !font)
        return;
    // The 32 extra units leave room for the number that replaces the conversion; the capacity is
    // passed in units, not bytes.
    char16_t text[FORMAT_CAPACITY + 32];
    FormatText(text, int(sizeof(text) / sizeof(text[0])));
    const uint8_t white[4] = {255, 255, 255, 255};
    font->SetColor(white);
    font->DrawString(text, absX, absY, kTimerTextCentred);
}
