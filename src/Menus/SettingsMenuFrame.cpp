#include "Menus/SettingsMenuFrame.h"

#include "Game/PlayerData/Settings.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/MenuNavigation.h"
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
};
// In the order of SettingsMenuFrame::Tab.
constexpr TabDef kTabs[SettingsMenuFrame::TAB_COUNT] = {
    {130, 148, kFrameTypeControls}, {1788, 477, 6}, {144, 151, kFrameTypeHelpTips},
    {131, 152, kFrameTypeCredits},  {801, 149, 7},  {453, 150, 8},
};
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
    const int backW = backButton ? backButton->width : 0;
    // Six tabs share the bar right of the back button (a fifth of it each would push the last one off screen).
    const int tabW = (ScreenWidth - backW) / TAB_COUNT;
    if (title)
        title->Hide();
    if (menuButton)
        menuButton->Hide();
    for (int i = 0; i < TAB_COUNT; ++i)
    {
        TopBarButton* tab = new TopBarButton(kTabs[i].textId, tabW, kTabs[i].iconFrame);
        tab->normalFrame = kTabIdleFrame;
        tab->pressedFrame = kTabPressedFrame;
        tab->userData = tab;
        tab->tag = kTabs[i].pageType;
        tab->onClick = &OnTab;
        tabs[i] = tab;
    }
    if (topBar)
    {
        // The tabs share the bar right of the back button, one spacing apart.
        int tabsWidth = 0;
        for (Tab t : kBarOrder)
            tabsWidth += tabs[t]->width;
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
            delete tab;
            tab = nullptr;
        }
    if (bottomBar)
        bottomBar->Hide();
    if (dimOverlay)
    {
        SendChildToBack(dimOverlay);
        DeprioritizeChildInput(dimOverlay);
    }
    SetPosition(0, 0);
}

int SettingsMenuFrame::PageTypeOf(Tab tab) { return settings_frame_detail::kTabs[tab].pageType; }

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

void SettingsMenuFrame::OnLeave() { GetSettings().Save(); }

void SettingsMenuFrame::SwitchToPage(int type)
{
    // Pages still to come have no getter: the factory would hand back the main menu instead.
    MenuFrame* page = CreateMenuFrame(type);
    if (page && page->frameType == type)
        MenuManager::GetInstance()->SetFrame(page);
}

void SettingsMenuFrame::OnTab(void* tab) { SwitchToPage(static_cast<TopBarButton*>(tab)->tag); }
