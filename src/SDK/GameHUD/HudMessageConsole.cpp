/*
 * Keeps a list of text lines, oldest first, in which each line aims for the place right below the
 * one before it. AddMessage creates a line at the bottom edge, while Update refreshes the targets,
 * moves the lines and then deletes those that have become inactive. Removal closes the gap, so the
 * lines below get higher targets at the next update.
 */
#include "SDK/GameHUD/HudMessageConsole.h"

#include "SDK/GameHUD/StandardConsoleMsg.h"
#include "SDK/sprite/Font.h"
#include "SDK/utils/Debug.h"

namespace
{
const uint8_t kConsoleAllyColour[4] = {0, 255, 255, 255};
const uint8_t kConsoleEnemyColour[4] = {255, 0, 0, 255};
} // namespace

HudMessageConsole::HudMessageConsole(CSprite* spriteSheet, CFont* textFont) : HudObject(spriteSheet, textFont)
{
    if (font)
        for (int i = 0; i < 4; ++i)
        {
            // This changes the font itself, so other text drawn with it uses these colours too.
            font->m_palette[2][i] = kConsoleAllyColour[i];
            font->m_palette[3][i] = kConsoleEnemyColour[i];
        }
}

HudMessageConsole::~HudMessageConsole()
{
    for (int i = 0; i < m_qlen; ++i)
        delete m_lines[i];
}

float HudMessageConsole::TargetYOf(int index) const
{
    if (index == 0)
        return absY;
    // Uses the line's current y, not its target, so lines stay stacked while scrolling: y 100 and
    // height 20 give 120.
    const StandardConsoleMsg* previous = m_lines[index - 1];
    return previous->y + static_cast<float>(previous->height);
}

void HudMessageConsole::AddMessage(const char16_t* text, float duration)
{
    if (m_qlen >= MAX_LINES)
        RemoveAt(0);
    auto* line = new StandardConsoleMsg();
    line->font = font;
    line->textScale = textScale;
    line->style = textStyle;
    line->Setup(text, duration, absX, absY + static_cast<float>(rectH), scrollSpeed);
    m_lines[m_qlen] = line;
    // Must run before the count grows: m_qlen is still the new line's index.
    line->targetY = TargetYOf(m_qlen);
    ++m_qlen;
    if (m_mirror)
        m_mirror->AddMessage(text, duration);
    StartTimer();
}

void HudMessageConsole::Update()
{
    HudObject::Update();
    for (int i = 0; i < m_qlen; ++i)
    {
        m_lines[i]->targetY = TargetYOf(i);
        m_lines[i]->Update();
    }
    // Removal moves the next line into slot i, so the index advances only when nothing was
    // removed.
    for (int i = 0; i < m_qlen;)
    {
        if (!m_lines[i]->active)
            RemoveAt(i);
        else
            ++i;
    }
}

void HudMessageConsole::Draw()
{
    if (!shown)
        return;
    for (int i = 0; i < m_qlen; ++i)
        m_lines[i]->Draw();
    if (debugPanel)
        DrawPanel();
}

void HudMessageConsole::RemoveAt(int index)
{
    const bool valid = index >= 0 && index < m_qlen;
    KV_ASSERT_MSG(valid, "Expression: index < m_qlen");
    if (!valid)
        return;
    delete m_lines[index];
    for (int i = index; i + 1 < m_qlen; ++i)
        m_lines[i] = m_lines[i + 1];
    m_lines[m_qlen - 1] = nullptr;
    --m_qlen;
}
