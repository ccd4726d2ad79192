#include "SDK/Menus/menu_controls/MenuText.h"

#include "SDK/Strings/StrMgr.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/SpriteTables.h"

CFont* MenuFont(int fontId)
{
    CFont* font = GetFont(fontId);
    if (font && !font->IsLoaded())
    {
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
    return sprite && sprite->IsLoaded() ? sprite : nullptr;
}
