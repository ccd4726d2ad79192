#include "Menus/MainMenuFrame.h"
#include "Menus/MenuNavigation.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"

namespace
{
MainMenuFrame* g_mainMenu = nullptr;
constexpr int kMainMenuButtonWidth = 320;
constexpr int kMainMenuButtonGap = 24;

// Shown by the buttons whose frames are not built yet.
const char16_t* const kNotYetText = u"Not available yet.";

ResizableButton* AddMainMenuButton(MenuContainer* column, int textId, MenuCallback onClick, void* frame)
{
    ResizableButton* button = new ResizableButton(textId);
    button->minWidth = kMainMenuButtonWidth;
    button->UpdateSize();
    button->userData = frame;
    button->onClick = onClick;
    column->AddItem(button);
    return button;
}
} // namespace

MainMenuFrame* MainMenuFrame::GetInstance()
{
    if (!g_mainMenu)
        g_mainMenu = new MainMenuFrame();
    return g_mainMenu;
}

void MainMenuFrame::ReleaseInstance()
{
    if (g_mainMenu == this)
        g_mainMenu = nullptr;
    delete this;
}

MainMenuFrame::MainMenuFrame() : BaseMenuFrame("MainMenu", FRAME_TYPE_MAIN_MENU, true, true, true)
{
    // The root of the menus has nothing to go back to (Escape asks to quit instead) and no page title.
    HideBackButton();
    title->Hide();
    // Laid out for the screen size at construction; a resize rebuilds the frames.
    MenuContainer* column = new MenuContainer("MainMenuButtons");
    column->anchorMode = MENU_ANCHOR_OFFSET;
    column->SetRect(ScreenWidth / 2 - kMainMenuButtonWidth / 2, ScreenHeight / 3, kMainMenuButtonWidth,
                    ScreenHeight / 2);
    column->sizeMode = MENU_SIZE_FIXED;
    column->spacingY = kMainMenuButtonGap;
    AttachChild(column);
    singlePlayerButton = AddMainMenuButton(column, kTextSinglePlayer, &OnSinglePlayer, this);
    settingsButton = AddMainMenuButton(column, kTextSettings, &OnSettings, this);
    quitButton = AddMainMenuButton(column, kTextQuit, &OnQuit, this);
    BuildTopBar();
}

void MainMenuFrame::OnEnter()
{
    BaseMenuFrame::OnEnter();
    SetFocus(singlePlayerButton, nullptr);
}

void MainMenuFrame::OnSinglePlayer(void* frame) { OpenSinglePlayer(frame); }
void MainMenuFrame::OnSettings(void*) { MenuManager::GetInstance()->ShowAlertText(kNotYetText); }
void MainMenuFrame::OnQuit(void* frame) { ShowQuitOverlay(frame); }
