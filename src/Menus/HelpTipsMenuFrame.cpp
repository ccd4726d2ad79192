#include "Menus/HelpTipsMenuFrame.h"

#include "Menus/CustomControls/TopBarButton.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"

HelpTipsMenuFrame* HelpTipsMenuFrame::GetInstance() { return MenuFrameSingleton<HelpTipsMenuFrame>::Get(); }
HelpTipsMenuFrame* HelpTipsMenuFrame::GetInstanceIfAny() { return MenuFrameSingleton<HelpTipsMenuFrame>::GetIfAny(); }
void HelpTipsMenuFrame::ReleaseInstance() { MenuFrameSingleton<HelpTipsMenuFrame>::Release(this); }

HelpTipsMenuFrame::HelpTipsMenuFrame() : SettingsMenuFrame("HelpTips", kFrameType)
{
    MarkTabSelected(TAB_HELP_TIPS);
    frameType = kFrameType;
}

void HelpTipsMenuFrame::OnEnter()
{
    SettingsMenuFrame::OnEnter();
    if (tabs[TAB_HELP_TIPS])
        SetFocus(tabs[TAB_HELP_TIPS], nullptr);
}

CustomizeMessagesMenuFrame* CustomizeMessagesMenuFrame::GetInstance()
{
    return MenuFrameSingleton<CustomizeMessagesMenuFrame>::Get();
}
CustomizeMessagesMenuFrame* CustomizeMessagesMenuFrame::GetInstanceIfAny()
{
    return MenuFrameSingleton<CustomizeMessagesMenuFrame>::GetIfAny();
}
void CustomizeMessagesMenuFrame::ReleaseInstance() { MenuFrameSingleton<CustomizeMessagesMenuFrame>::Release(this); }

CustomizeMessagesMenuFrame::CustomizeMessagesMenuFrame() : SettingsMenuFrame("CustomizeMessages", kFrameType)
{
    MarkTabSelected(TAB_MESSAGES);
    frameType = kFrameType;
}

void CustomizeMessagesMenuFrame::OnEnter()
{
    SettingsMenuFrame::OnEnter();
    if (tabs[TAB_MESSAGES])
        SetFocus(tabs[TAB_MESSAGES], nullptr);
}

CustomizeUIMenuFrame* CustomizeUIMenuFrame::GetInstance() { return MenuFrameSingleton<CustomizeUIMenuFrame>::Get(); }
CustomizeUIMenuFrame* CustomizeUIMenuFrame::GetInstanceIfAny()
{
    return MenuFrameSingleton<CustomizeUIMenuFrame>::GetIfAny();
}
void CustomizeUIMenuFrame::ReleaseInstance() { MenuFrameSingleton<CustomizeUIMenuFrame>::Release(this); }

CustomizeUIMenuFrame::CustomizeUIMenuFrame() : BaseMenuFrame("CustomizeUI", kFrameType, true)
{
    ShowBackButton();
    if (title)
        title->SetTextId(kTextTitle);
    if (menuButton)
        menuButton->Hide();
    SetPosition(0, 0);
}
