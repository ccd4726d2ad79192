#pragma once
// The base of the settings pages: the top bar becomes a row of six tabs, one per page, and a tab switches
// to its page without a history entry (MenuManager::SetFrame), so one Back leaves the settings area. The
// pages (controls 5, video 6, input mapping 7, messages 8, help tips 9, credits 10) derive from it. Since
// SetFrame runs no OnLeave, each tab then runs the OnLeave of a fixed list of pages that hold unsaved state
// (input mapping, controls, card-pack opening, video; each made if it is not there yet), which writes the
// settings file and "graphics.cfg" and shows the restart notice. Leaving a page writes the settings file.
// Never made by itself.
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
    // The page of that type becomes the current frame (no history); nothing when the type has no page.
    static void SwitchToPage(int type);
    // At the end of the fade-in: the hangar is drawn behind, the dimmer is opaque, the focus comes back.
    void OnTransitionInEnd() override;

    // The tabs' click callbacks (the argument is ignored): the page, then the OnLeave list of the tab.
    static void OnControlsTab(void*);
    static void OnVideoTab(void*);
    static void OnMessagesTab(void*);
    static void OnInputMappingTab(void*);
    static void OnHelpTipsTab(void*);
    static void OnCreditsTab(void*);

    TopBarButton* tabs[TAB_COUNT] = {};
};
