#pragma once
// The base of the settings pages: the top bar becomes a row of six tabs, one per page, and a tab switches
// to its page without a history entry (MenuManager::SetFrame). The pages (controls 5, video 6, input
// mapping 7, messages 8, help tips 9, credits 10) derive from it; a tab whose page is not built yet does
// nothing. Leaving a page writes the settings file. Never made by itself.
#include "Menus/BaseMenuFrame.h"

class TopBarButton;

class SettingsMenuFrame : public BaseMenuFrame
{
public:
    enum Tab
    {
        TAB_CONTROLS,
        TAB_VIDEO,
        TAB_HELP_TIPS,
        TAB_CREDITS,
        TAB_INPUT_MAPPING,
        TAB_MESSAGES,
        TAB_COUNT
    };
    static constexpr int kTabIdleFrame = 463;
    static constexpr int kTabPressedFrame = 462;
    static constexpr int kTabSelectedFrame = 464;

    SettingsMenuFrame(const char* name, int type);

    // The light comes up behind the settings.
    void OnEnter() override;
    // The player's settings go to disk.
    void OnLeave() override;

    // The page's own tab: fully opaque, in the selected frame.
    void MarkTabSelected(Tab tab);
    // The frame type a tab opens.
    static int PageTypeOf(Tab tab);
    // The page of that type becomes the current frame (no history); nothing when no page of it is built.
    static void SwitchToPage(int type);

    TopBarButton* tabs[TAB_COUNT] = {};

private:
    static void OnTab(void* tab);
};
