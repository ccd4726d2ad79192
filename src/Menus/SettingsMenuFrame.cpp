/*
 * Builds the tab bar of the settings pages and switches between them. One table describes the six
 * tabs; the constructor makes a button from each row, and the row's callback opens its page. All
 * callbacks end in SwitchAndLeave, which first shows the new page and then runs OnLeave on a
 * chosen set of pages. SwitchToPage takes the same way from a page type instead of a click.
 * Leaving a page saves the settings.
 */
#include "Menus/SettingsMenuFrame.h"

#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/ControlsMenuFrame.h"
#include "Menus/CreditsMenuFrame.h"
#include "Menus/CustomizeMessagesMenuFrame.h"
#include "Menus/HelpTipsMenuFrame.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/InputMappingMenuFrame.h"
#include "Menus/MenuNavigation.h"
#include "Menus/VideoOptionsMenuFrame.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"

#include <algorithm>

namespace settings_frame_detail
{
struct TabDef
{
    int textId;
    int iconFrame;
    int pageType;
    // Must not use its argument: a click comes from a button, but SwitchToPage passes null.
    void (*callback)(void*);
};
// In the order of SettingsMenuFrame::Tab.
constexpr TabDef kTabs[SettingsMenuFrame::TAB_COUNT] = {
    {130, 148, kFrameTypeControls, &SettingsMenuFrame::OnControlsTab},
    {1788, 477, 6, &SettingsMenuFrame::OnVideoTab},
    {144, 151, kFrameTypeHelpTips, &SettingsMenuFrame::OnHelpTipsTab},
    {131, 152, kFrameTypeCredits, &SettingsMenuFrame::OnCreditsTab},
    {801, 149, 7, &SettingsMenuFrame::OnInputMappingTab},
    {453, 150, 8, &SettingsMenuFrame::OnMessagesTab},
};
// The order the tabs are made in (their construction runs nothing of the pages, so only the bar order shows).
constexpr SettingsMenuFrame::Tab kBuildOrder[SettingsMenuFrame::TAB_COUNT] = {
    SettingsMenuFrame::TAB_VIDEO,    SettingsMenuFrame::TAB_CONTROLS,  SettingsMenuFrame::TAB_INPUT_MAPPING,
    SettingsMenuFrame::TAB_MESSAGES, SettingsMenuFrame::TAB_HELP_TIPS, SettingsMenuFrame::TAB_CREDITS,
};

// The pages whose OnLeave a tab runs after switching, always in this order.
enum LeaveBits
{
    // Single bits, so a tab can combine them into one mask.
    LEAVE_INPUT_MAPPING = 1,
    LEAVE_CONTROLS = 2,
    // Stands for GambleMenuFrame.
    LEAVE_CARD_PACK = 4,
    LEAVE_VIDEO = 8,
};

// The mask alone decides which pages leave, not which page was up. An OnLeave called from here
// must therefore cope with a page that was not being shown.
void SwitchAndLeave(MenuFrame* page, int leaves)
{
    MenuManager::GetInstance()->SetFrame(page);
    if (leaves & LEAVE_INPUT_MAPPING)
        InputMappingMenuFrame::GetInstance()->OnLeave();
    if (leaves & LEAVE_CONTROLS)
        ControlsMenuFrame::GetInstance()->OnLeave();
    if (leaves & LEAVE_CARD_PACK)
        GambleMenuFrame::GetInstance()->OnLeave();
    if (leaves & LEAVE_VIDEO)
        VideoOptionsMenuFrame::GetInstance()->OnLeave();
}
// Left to right in the top bar.
constexpr SettingsMenuFrame::Tab kBarOrder[SettingsMenuFrame::TAB_COUNT] = {
    SettingsMenuFrame::TAB_CONTROLS,      SettingsMenuFrame::TAB_VIDEO,     SettingsMenuFrame::TAB_MESSAGES,
    SettingsMenuFrame::TAB_INPUT_MAPPING, SettingsMenuFrame::TAB_HELP_TIPS, SettingsMenuFrame::TAB_CREDITS,
};
} // namespace settings_frame_detail

SettingsMenuFrame::SettingsMenuFrame(const char* name, int type) : BaseMenuFrame(name, type, true)
{
    // The settings pages blur the hangar behind them: its camera takes none of their drags.
    coversScene = 1;
    using namespace settings_frame_detail;
    ShowBackButton();
    if (dimOverlay)
        dimOverlay->Show();
    // Without a back button the tabs get the whole bar. With one of 80 on a screen of 1280, each
    // tab is asked to be (1280 - 80) / 6 = 200 wide.
    const int backW = backButton ? backButton->width : 0;
    // Six tabs share the bar right of the back button (a fifth of it each would push the last one off screen).
    const int tabW = (ScreenWidth - backW) / TAB_COUNT;
    if (title)
        title->Hide();
    if (menuButton)
        menuButton->Hide();
    for (Tab i : kBuildOrder)
    {
        TopBarButton* tab = new TopBarButton(kTabs[i].textId, tabW, kTabs[i].iconFrame);
        tab->normalFrame = kTabIdleFrame;
        tab->pressedFrame = kTabPressedFrame;
        tab->userData = this;
        tab->tag = kTabs[i].pageType;
        tab->onClick = kTabs[i].callback;
        tabs[i] = tab;
    }
    if (topBar)
    {
        // The tabs share the bar right of the back button, one spacing apart.
        int tabsWidth = 0;
        for (Tab t : kBarOrder)
            tabsWidth += tabs[t]->width;
        // Uses the widths the buttons really have, which may differ from the one asked for. With
        // 1280 in all, 80 for the back button and six tabs of 190, 60 are left and the spacing is
        // 10: the first tab starts at 90, the last ends at 1280. Tabs too wide for the bar get a
        // spacing of 0, never a negative one.
        const int spacing = std::max(0, (width - backW - tabsWidth) / TAB_COUNT);
        int x = backW + spacing;
        for (Tab t : kBarOrder)
        {
            TopBarButton* tab = tabs[t];
            tab->anchorMode = MENU_ANCHOR_OFFSET;
            tab->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
            tab->baseX = x;
            tab->baseY = 0;
            topBar->AddItem(tab);
            x += tab->width + spacing;
        }
    }
    else
        for (TopBarButton*& tab : tabs)
        {
            // With no bar to add them to, the tabs are deleted here. The loop runs by reference so
            // that the array itself is nulled, which MarkTabSelected tests for.
            delete tab;
            tab = nullptr;
        }
    if (bottomBar)
        bottomBar->Hide();
    if (dimOverlay)
    {
        // Behind the other children and after them for input, so the overlay takes no clicks meant
        // for the tabs.
        SendChildToBack(dimOverlay);
        DeprioritizeChildInput(dimOverlay);
    }
    SetPosition(0, 0);
}

int SettingsMenuFrame::PageTypeOf(Tab tab) { return settings_frame_detail::kTabs[tab].pageType; }

// Nothing here turns a tab back to idle: each frame makes its own six buttons, so a mark can stay
// for the life of the frame.
void SettingsMenuFrame::MarkTabSelected(Tab tab)
{
    if (TopBarButton* button = tabs[tab])
    {
        button->normalFrame = kTabSelectedFrame;
        button->pressedFrame = kTabPressedFrame;
        button->alpha = 1.0f;
        button->scale = 1.0f;
    }
}

void SettingsMenuFrame::OnEnter()
{
    if (Scene* scene = GetScene())
        scene->blendTarget = 1.0f;
}

// Saves on every leave, without asking whether anything changed.
void SettingsMenuFrame::OnLeave() { GetSettings().Save(); }

// Runs the tab's own callback, so the same pages leave as after a click. A type without a tab does
// nothing.
void SettingsMenuFrame::SwitchToPage(int type)
{
    using namespace settings_frame_detail;
    for (const TabDef& tab : kTabs)
        if (tab.pageType == type)
        {
            tab.callback(nullptr);
            return;
        }
}

void SettingsMenuFrame::OnTransitionInEnd()
{
    MenuFrame::OnTransitionInEnd();
    MenuScreen::GetInstance()->sceneRenderFlag = true;
    if (dimOverlay)
        dimOverlay->alpha = 1.0f;
    // The focus is set again on the same item once the page has arrived.
    if (focusedItem)
        SetFocus(focusedItem, nullptr);
}

using namespace settings_frame_detail;

void SettingsMenuFrame::OnVideoTab(void*)
{
    SwitchAndLeave(VideoOptionsMenuFrame::GetInstance(), LEAVE_INPUT_MAPPING | LEAVE_CARD_PACK | LEAVE_VIDEO);
}

// The controls page's own bit is left out: the leaves run after the switch and would hit the page
// just opened.
void SettingsMenuFrame::OnControlsTab(void*)
{
    SwitchAndLeave(ControlsMenuFrame::GetInstance(), LEAVE_INPUT_MAPPING | LEAVE_CARD_PACK | LEAVE_VIDEO);
}

// Leaves out its own bit for the same reason, and includes the controls page instead.
void SettingsMenuFrame::OnInputMappingTab(void*)
{
    SwitchAndLeave(InputMappingMenuFrame::GetInstance(), LEAVE_CONTROLS | LEAVE_CARD_PACK | LEAVE_VIDEO);
}

void SettingsMenuFrame::OnMessagesTab(void*)
{
    SwitchAndLeave(CustomizeMessagesMenuFrame::GetInstance(), LEAVE_CONTROLS | LEAVE_CARD_PACK | LEAVE_VIDEO);
}

// This page has no bit of its own, so the mask holds all four.
void SettingsMenuFrame::OnHelpTipsTab(void*)
{
    SwitchAndLeave(HelpTipsMenuFrame::GetInstance(),
                   LEAVE_INPUT_MAPPING | LEAVE_CONTROLS | LEAVE_CARD_PACK | LEAVE_VIDEO);
}

void SettingsMenuFrame::OnCreditsTab(void*)
{
    SwitchAndLeave(CreditsMenuFrame::GetInstance(), LEAVE_INPUT_MAPPING | LEAVE_CONTROLS | LEAVE_VIDEO);
}
