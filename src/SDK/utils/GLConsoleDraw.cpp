// Drawing the developer console through the 2D layer and font 0.
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/GLConsole.h"

#include <string>
#include <vector>

namespace
{
constexpr double kConsoleSlideSeconds = 0.2;
constexpr double kConsoleBlinkRate = 0.75; // periods per second: on for 0.5 / rate, the whole period 1 / rate
// Wrapping estimates the character width from the line height instead of measuring text: 1280
// pixels at line height 22 give 96 characters per row.
constexpr float kConsoleCharsPerLineHeight = 1.65f;
constexpr int kConsoleMargin = 5;
constexpr int kConsoleBandExtra = 8;

int ConsoleClampPercent(int v) { return v < 0 ? 0 : (v > 100 ? 100 : v); }

void ConsoleFontColor(CFont* font, const ConsoleColor& c)
{
    const uint8_t rgba[4] = {static_cast<uint8_t>(c.r * 255), static_cast<uint8_t>(c.g * 255),
                             static_cast<uint8_t>(c.b * 255), 255};
    font->SetColor(rgba);
}
} // namespace

// Also ends the slide by clearing m_sliding once the time is over. On a 720-pixel screen with
// overlay 80, the height is 144 after 0.1 s and 288 from the end of the slide. An unknown screen
// size gives 0.
float GLConsole::GetHeight()
{
    const int screenHeight = m_screenHeight ? *m_screenHeight : 0;
    float s = static_cast<float>(screenHeight) * 0.5f;
    const double t = m_slideTimer.GetElapsed();
    if (t > kConsoleSlideSeconds)
        m_sliding = false;
    if (m_sliding)
        s = static_cast<float>(s * t / kConsoleSlideSeconds);
    // The overlay is a percentage: values outside 0..100 would draw past the screen or upside down.
    return static_cast<float>(ConsoleClampPercent(m_overlay.Get())) / 100.0f * s;
}

bool GLConsole::IsCursorOn()
{
    const double t = m_blinkTimer.GetElapsed();
    if (t > 1.0 / kConsoleBlinkRate)
    {
        // The period restarts at the frame that notices its end, and that frame shows the cursor.
        m_blinkTimer.Reset();
        return true;
    }
    return t <= 0.5 / kConsoleBlinkRate;
}

void GLConsole::Render()
{
    CLib2D* lib = CLib2D::GetInstance();
    if (!m_visible || !lib)
        return;
    // The band gets a 2D pass of its own, flushed and closed before DrawText, so that the text
    // lies on top of it.
    lib->Begin2D();
    CVarInt blend("console.blend", 90);
    const int h = static_cast<int>(GetHeight());
    lib->Flush(CLib2D::DRAW_COLOR_TEX);
    const float width = static_cast<float>(m_screenWidth ? *m_screenWidth : 0);
    // The default of 90 percent gives an alpha of 229. Clamping keeps the value within a byte.
    const uint8_t alpha = static_cast<uint8_t>(static_cast<float>(ConsoleClampPercent(blend.Get())) / 100.0f * 255.0f);
    lib->SetTexture(nullptr);
    const CLib2D::TQuad band = {0.0f, 0.0f, width, static_cast<float>(h + kConsoleMargin + kConsoleBandExtra),
                                0.0f, 0.0f, 0.0f, 0.0f, {20, 20, 20, alpha}};
    lib->DrawQuad(0.0f, 0.0f, band, 0.0f, nullptr);
    lib->Flush(CLib2D::DRAW_COLOR);
    lib->End2D();
    lib->Begin2D();
    DrawText();
    lib->End2D();
}

// Walks the lines from the newest and places rows from the bottom up. The budget is the number of
// rows that fit the band plus those scrolled past, so rows far above the visible part are not laid
// out.
void GLConsole::LayoutRows(int h, int maxRows, std::vector<ConsoleRow>* rows) const
{
    rows->clear();
    const int lineHeight = m_lineHeight;
    const int width = m_screenWidth ? *m_screenWidth : 0;
    // Rows need a line height that fits at least one character per row: otherwise no rows are drawn.
    if (lineHeight <= 0 || lineHeight > kConsoleCharsPerLineHeight * width)
        return;
    // For h = 288 and line height 22 this is 13, and a scroll of 44 adds 2. The loop starts at 1,
    // so one slot stays unused.
    int budget = h / lineHeight + m_scroll / lineHeight;
    // The prompt's bottom edge is at h + 8; the first row sits one line height and one margin
    // above it, at 269 for h = 288.
    int y = h + kConsoleBandExtra - kConsoleMargin - lineHeight;
    int drawn = 0;
    // The check above keeps this at 1 or more, which the division by perRow below relies on.
    const int perRow = static_cast<int>(width * kConsoleCharsPerLineHeight / lineHeight);
    for (int j = 1; j < budget; ++j)
    {
        if (drawn >= maxRows)
            continue;
        if (j - 1 >= static_cast<int>(m_lines.size()))
            break;
        const ConsoleLine& line = m_lines[static_cast<size_t>(j - 1)];
        if (line.flags & CONSOLE_LINE_HIDDEN)
        {
            // Gives back the slot that the step of j takes, so hidden lines do not shorten the
            // visible list.
            ++budget;
            continue;
        }
        const int length = static_cast<int>(line.text.size());
        // With 96 characters per row, a line of 200 has k = 2 and rows starting at 192, 96 and 0.
        // The last part is placed first because rows go upwards. An empty line still takes one
        // row.
        const int k = length / perRow;
        drawn += k + 1;
        for (int u = k; u >= 0; --u)
        {
            if (u < k)
            {
                // The first row of a line is paid for by the step of j; each further one is
                // charged here.
                --budget;
                y -= lineHeight + kConsoleMargin;
            }
            const int from = u * perRow;
            rows->push_back({j - 1, from, from + perRow <= length ? perRow : length - from, y});
        }
        y -= lineHeight + kConsoleMargin;
    }
}

void GLConsole::DrawText()
{
    CLib2D* lib = CLib2D::GetInstance();
    CFont* font = GetFont(0);
    if (!lib || !font)
        return;
    // Constructed per call like "console.blend": the first call registers it, later ones adopt the registered
    // value; a static object would keep pointing at a copy that a reset of the registry deletes.
    CVarInt maxLines("console.max_lines", 200);
    const float heightF = GetHeight();
    const int h = static_cast<int>(heightF);
    const int width = m_screenWidth ? *m_screenWidth : 0;
    // Scrolling shifts the prompt and the rows down by m_scroll; the clip rectangle cuts off what
    // leaves the band.
    lib->SetClipRect(0.0f, 0.0f, static_cast<float>(width), heightF + kConsoleMargin + kConsoleBandExtra);

    ConsoleFontColor(font, promptColor);
    const std::string prompt = "] " + m_commandLine + (IsCursorOn() ? "_" : " ");
    font->DrawFormatted(kConsoleMargin, static_cast<float>(m_scroll + h + kConsoleBandExtra), TEXT_BOTTOM, "%s",
                        prompt.c_str());

    std::vector<ConsoleRow> rows;
    LayoutRows(h, maxLines.Get(), &rows);
    for (const ConsoleRow& row : rows)
    {
        const ConsoleLine& line = m_lines[static_cast<size_t>(row.line)];
        // The first matching flag decides, so an error line keeps the error colour whatever other
        // flags it has.
        if (line.flags & CONSOLE_LINE_ERROR)
            ConsoleFontColor(font, errorColor);
        else if (line.flags & CONSOLE_LINE_HIGHLIGHT)
            ConsoleFontColor(font, highlightColor);
        else if (line.flags & CONSOLE_LINE_COMMAND)
            ConsoleFontColor(font, promptColor);
        else
            ConsoleFontColor(font, normalColor);
        // Drawn as they stand: a '%' in a line is shown, not interpreted.
        font->DrawFormatted(kConsoleMargin, static_cast<float>(m_scroll + row.y), TEXT_BOTTOM, "%.*s", row.count,
                            line.text.c_str() + row.from);
    }
    // The font and the clip rectangle are shared with other drawing, so the colour goes back to
    // white and the clip to the whole target.
    const uint8_t white[4] = {255, 255, 255, 255};
    font->SetColor(white);
    lib->SetClipRect(0.0f, 0.0f, lib->GetTargetWidth(), lib->GetTargetHeight());
}
