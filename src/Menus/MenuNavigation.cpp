#include "Menus/MenuNavigation.h"

#include "Game/PlayerData/KelvoInventory.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/MultiPlayerMenuFrameOnline.h"
#include "Menus/SinglePlayerMenuFrames.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"

namespace
{
void ShowWithHistoryUnderMainMenu(MenuFrame* page)
{
    MenuManager* manager = MenuManager::GetInstance();
    manager->ShowFrame(page, true);
    manager->SetHistoryRoot(MainMenuFrame::GetInstance());
}
} // namespace

void OpenSinglePlayer(void* frame)
{
    if (KelvoInventory::Get().GetStackCount() == 0)
    {
        MenuManager::GetInstance()->ShowAlertById(kTextNoTankBuild);
        return;
    }
    if (frame && !static_cast<BaseMenuFrame*>(frame)->AllowsPlayNavigation())
        return;
    ShowWithHistoryUnderMainMenu(SinglePlayerSelMenuFrame::GetInstance());
}

void OpenGarage(void*) { ShowWithHistoryUnderMainMenu(GarageMenuFrame::GetInstance()); }

void OpenInventory(void*)
{
    if (KelvoInventory::Get().GetCardCount() == 0)
    {
        MenuManager::GetInstance()->ShowAlertById(kTextNoCards);
        // The cards may only be missing from this machine: the server is asked again (offline it is not).
        Profile::Get().RequestInventory();
        return;
    }
    ShowWithHistoryUnderMainMenu(InventoryMenuFrame::GetInstance());
}

void ShowQuitOverlay(void*) { QuitGameOverlay::GetInstance()->Show(); }

void OpenOnlinePlay(void*)
{
    MenuManager* manager = MenuManager::GetInstance();
    if (!ServerCommand::Get().IsOnline())
    {
        manager->ShowAlertById(BaseMenuFrame::kTextOffline);
        return;
    }
    manager->ShowFrame(GetMultiPlayerMenuFrameOnline(), true);
}

void ShowTankDisplay(void*)
{
    if (!Profile::Get().IsUserProfileReceived())
    {
        MenuManager::GetInstance()->ShowAlertById(kTextProfileNotReady);
        return;
    }
    MenuScreen::GetInstance()->SetTankDisplay(true);
}
