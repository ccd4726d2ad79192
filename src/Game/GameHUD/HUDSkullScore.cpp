/*
 * Breaks a score into rows of icons and draws them downward from the widget's position. AddSkull
 * fills the list of kinds, SetScore stores the number along the chain, and Draw asks GetRows for a
 * fresh split each time, so changes to the kinds or limits show at the next draw.
 */
#include "Game/GameHUD/HUDSkullScore.h"

#include "Game/GameHUD/HudChain.h"
#include "SDK/sprite/Sprite.h"

#include <algorithm>

namespace hud_skull_detail
{
constexpr float kIconScale = 0.65f;
}

HUDSkullScore::HUDSkullScore(CSprite* sprite_, CFont* font_) : HudButton(sprite_, font_) {}

void HUDSkullScore::AddSkull(int worth, int frame)
{
    TSkull skull;
    skull.worth = worth;
    skull.frame = frame;
    skulls.Add(skull);
}

void HUDSkullScore::SetScore(int n)
{
    ForEachInHudChain(this, [](HUDSkullScore& widget) { return widget.next; }, [n](HUDSkullScore& widget) { widget.score = n; });
}

void HUDSkullScore::SetDefaultLayout()
{
    maxRows = 4;
    maxPerRow = 5;
}

// After a full row the same kind is tried again, and j moves on only when the kind no longer fits.
// With worths 10 and 1, five per row and score 73, the rows are 5 tens, 2 tens and 3 ones. A score
// of 0 or less gives no rows.
void HUDSkullScore::GetRows(Array<Row>& out) const
{
    out.Clear();
    int remaining = score;
    int j = 0;
    while (j < skulls.Length() && out.Length() < maxRows && maxPerRow > 0)
    {
        // A kind worth nothing would never use up the score.
        const int worth = skulls[j].worth;
        const int n = worth > 0 ? std::min(remaining / worth, maxPerRow) : 0;
        if (n <= 0)
        {
            ++j;
            continue;
        }
        remaining -= n * worth;
        Row row;
        row.kind = j;
        row.count = n;
        out.Add(row);
    }
}

void HUDSkullScore::Draw()
{
    if (!visible || !shown)
        return;
    if (sprite)
    {
        Array<Row> rows;
        GetRows(rows);
        const float savedX = sprite->scaleX, savedY = sprite->scaleY;
        sprite->scaleX = sprite->scaleY = hud_skull_detail::kIconScale;
        const uint8_t rgba[4] = {color.r, color.g, color.b, color.a};
        sprite->SetColor(rgba);
        float y = static_cast<float>(static_cast<int>(absY));
        for (const Row& row : rows)
        {
            // A kind with an invalid frame ends the drawing of rows, but the sheet's colour and
            // scale are still restored below.
            const int frame = skulls[row.kind].frame;
            if (frame < 0 || frame >= sprite->GetFrameCount())
                break;
            int w = 0, h = 0;
            sprite->GetFrameSize(frame, &w, &h);
            float x = static_cast<float>(static_cast<int>(absX));
            for (int i = 0; i < row.count; ++i, x += static_cast<float>(w))
                sprite->DrawFrame(x, y, frame, 0.0f, 0, true, true, true);
            y += static_cast<float>(h);
        }
        const uint8_t white[4] = {255, 255, 255, 255};
        sprite->SetColor(white);
        sprite->scaleX = savedX;
        sprite->scaleY = savedY;
    }
    if (debugPanel)
        DrawPanel();
}
