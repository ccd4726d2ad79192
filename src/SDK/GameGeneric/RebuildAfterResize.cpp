#include "SDK/GameGeneric/RebuildAfterResize.h"

#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Menus/MenuFrame.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/OKOverlay.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"
#include "SDK/Menus/menu_controls/SpriteEditBox.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/SpriteTables.h"

namespace
{
ResizeRebuildHooks g_resizeHooks;
// Sprites and fonts the menus need at once after a rebuild.
constexpr int kEagerSprites[] = {5, 9};
constexpr int kEagerFontCount = 6;
} // namespace

ResizeRebuildHooks& GetResizeRebuildHooks() { return g_resizeHooks; }

void RebuildAfterResize()
{
    ResizeRebuildHooks& hooks = g_resizeHooks;
    const bool menuScreen = GetGameLayer().IsMenuScreenRunning();
    if (hooks.carryOver)
        hooks.carryOver();

    // The place kept: the menus' frame on top, else the game mode's pause frame while it is shown.
    MenuManager* manager = MenuManager::GetInstance();
    MenuFrame* top = manager->GetCurrentFrame();
    bool pauseShown = false;
    const int pauseType = hooks.pauseFrameType ? hooks.pauseFrameType(&pauseShown) : MenuFrame::FRAME_TYPE_NONE;
    int savedType = top ? top->frameType : MenuFrame::FRAME_TYPE_NONE;
    if (!top && pauseShown)
        savedType = pauseType;

    // An edit in progress ends as a keyboard close would: its box gets its text before it goes away.
    SpriteEditBox::EndEdit();

    // The menus: remember the stack by frame types, then let every frame go so that each is built again at
    // the new size on its next use.
    manager->SaveHistory();
    if (manager->GetOverlayFrame())
        manager->CloseOverlayFrame();
    manager->ClearStack(true);
    manager->DeleteAlert();
    DestroyAllMenuFrames();

    // Sprites and fonts reload at the new resolution factor.
    FreeAllSprites();
    for (int id : kEagerSprites)
        GetSprite(id, false, false);
    for (int i = 0; i < kEagerFontCount && i < GetFontCount(); ++i)
    {
        CFont* font = GetFont(i);
        if (!font || !font->IsLoaded())
            LoadFont(i);
    }
    QuitGameOverlay::GetInstance()->RequestLayout();
    OKOverlay::GetInstance()->RequestLayout();
    if (hooks.relayLoadingScreens)
        hooks.relayLoadingScreens();
    if (hooks.rebuildHud)
        hooks.rebuildHud();
    if (hooks.restoreFrames)
        hooks.restoreFrames(savedType);
    if (menuScreen)
        manager->RestoreHistory();
    else if (GetCurrentGameMode() && savedType != MenuFrame::FRAME_TYPE_NONE)
    {
        // In a match: another frame on top comes back with its history; the pause frame is shown again.
        if (savedType != pauseType)
            manager->RestoreHistory();
        else if (pauseShown && hooks.showPauseFrame)
            hooks.showPauseFrame();
    }
    if (hooks.afterRestore)
        hooks.afterRestore(savedType);
}
