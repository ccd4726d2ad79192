#pragma once
// Two settings pages that no tab or frame type opens yet (only their constructors build them):
// HelpMenuFrame, six help screens in a horizontal strip with a page indicator, the first with two option
// checkboxes that change nothing; it rebuilds its screens on entry when the language changed since they were
// built. LanguageMenuFrame, ten flag buttons, one per language, in two panels at the bottom corners; a flag
// switches the game's language at once (stored, saved, tables and fonts reloaded); the current language's
// flag shows pressed and choosing it does nothing. Main thread only.
#include "Menus/SettingsMenuFrame.h"

class HMenuItemsSlider;
class MenuPanel;
class SpriteButton;
class SpritePageIndicator;

class HelpMenuFrame : public SettingsMenuFrame
{
public:
    static constexpr int kPageCount = 6;
    static constexpr int kTextIntro = 856;
    static constexpr int kTextFirstOption = 857;
    static constexpr int kTextSecondOption = 858;
    static constexpr int kTextIntroBody = 859;
    // The labels of pages 1 to 5 (the last two share a text).
    static constexpr int kPageTexts[kPageCount - 1] = {428, 429, 430, 431, 431};

    HelpMenuFrame();
    void OnEnter() override;
    // The six screens into the strip, the indicator at its first of six dots.
    void BuildPages();
    static void OnPageChanged(void* frame, int value);

    int builtLanguage = 0;
    int pagesBuilt = 0; // how many times the screens were built
    SpritePageIndicator* pageDots = nullptr;
    MenuPanel* currentPage = nullptr; // the last screen built
    HMenuItemsSlider* strip = nullptr;
};

class LanguageMenuFrame : public SettingsMenuFrame
{
public:
    static constexpr int kLanguageCount = 10;
    static constexpr int kFlagSprite = 6;

    LanguageMenuFrame();
    void OnEnter() override;
    // The flags in their idle pictures, the current language's pressed.
    void MarkFlags();
    static void OnLanguageButton(void* frame);

    MenuPanel* rightPanel = nullptr;
    MenuPanel* leftPanel = nullptr;
    SpriteButton* flags[kLanguageCount] = {};
};
