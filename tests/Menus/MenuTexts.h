#pragma once
// The texts the menu tests compare: a label's, a plain one ("" where there is none) and a text id's.
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"

#include <string>

inline std::u16string Text(const SpriteLabel* label)
{
    return label && label->GetText() ? std::u16string(label->GetText()) : std::u16string();
}
inline std::u16string Text(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }
inline std::u16string TextOf(int id) { return MenuManager::TextOfId(id); }
