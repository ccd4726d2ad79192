/*
 * Fetches fonts, texts and sprite sheets for the menu widgets, turning bad ids and unloaded sheets
 * into results they can handle.
 */
#include "SDK/Menus/menu_controls/MenuText.h"

#include "SDK/Menus/MenuManager.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/SpriteTables.h"

CFont* MenuFont(int fontId)
{
    CFont* font = GetFont(fontId);
    if (font && !font->IsLoaded())
    {
        // The pointer is fetched again because loading may change the table's entry.
        LoadFont(fontId);
        font = GetFont(fontId);
    }
    return font;
}

const char16_t* MenuTextOfId(int id)
{
    static const char16_t kDummy[] = u"DUMMY";
    if (id < 0 || id >= StrMgr::GetTextCount())
        return kDummy;
    return StrMgr::GetTextByIndex(id);
}

int MenuLanguage() { return StrMgr::GetLanguage(); }

CSprite* MenuSprite(int spriteId)
{
    CSprite* sprite = GetSprite(spriteId, false, false);
    // A sheet that is present but not loaded counts as missing, so callers need only test for
    // null.
    return sprite && sprite->IsLoaded() ? sprite : nullptr;
}

int MenuFontLinePitch(CFont* font) { return font ? static_cast<int>(font->GetLineHeight() + font->m_lineSpacing) : 0; }

void MenuFrameSize(int spriteId, int frame, int* w, int* h)
{
    *w = *h = 0;
    CSprite* sprite = spriteId >= 0 && frame >= 0 ? MenuSprite(spriteId) : nullptr;
    if (sprite)
        sprite->GetFrameSize(frame, w, h);
}

void MenuFocusTint(uint8_t out[4])
{
    // Red stays full while green and blue follow the pulse, so the tint moves between white and
    // red as the pulse falls.
    out[0] = 255;
    out[1] = FocusPulse[0];
    out[2] = FocusPulse[1];
    out[3] = 255;
}
