#pragma once
// Small lookups the menu widgets share: a font of the font table loaded on first use, the localized
// text of an id ("DUMMY" for a negative id or one beyond the table), and the current language.
#include <cstdint>

class CFont;
class CSprite;

// Null for an id outside the table.
CFont* MenuFont(int fontId);
const char16_t* MenuTextOfId(int id);
// A sheet of the sprite table, or null when it is not there (a missing sheet draws nothing and widgets
// take their placeholder sizes instead of measuring frames that do not exist).
CSprite* MenuSprite(int spriteId);
int MenuLanguage();
// A font's line pitch: line height (sprite and vertical scale included) plus line spacing, truncated; 0 for null.
int MenuFontLinePitch(CFont* font);
// The size of a frame of a table sprite; 0 x 0 for a missing sheet or a negative frame.
void MenuFrameSize(int spriteId, int frame, int* w, int* h);
// The focus look widgets tint themselves with: (255, pulse, pulse, 255).
void MenuFocusTint(uint8_t out[4]);

// Text ids the toolkit itself shows.
constexpr int MENU_TEXT_BACK = 122;
constexpr int MENU_TEXT_OK = 129;
constexpr int MENU_TEXT_CANCEL = 154;
constexpr int MENU_TEXT_CONFIRM_BACK = 770;
