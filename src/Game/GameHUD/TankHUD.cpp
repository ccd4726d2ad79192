#include "Game/GameHUD/TankHUD.h"

void HudKeyboard::OnChar(int c)
{
    if (c == 8)
    {
        if (length > 0)
            text[--length] = 0;
        return;
    }
    if (c < 32 || c > 255 || length >= MAX_TEXT - 1)
        return;
    text[length++] = static_cast<char>(c);
    text[length] = 0;
}
