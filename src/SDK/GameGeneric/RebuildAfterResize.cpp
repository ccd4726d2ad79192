#include "SDK/GameGeneric/RebuildAfterResize.h"

#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/Menus/MenuFrame.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/OKOverlay.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"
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

    // The menus: remember the stack by frame types, then let every frame go so that each is built again at
    // the new size on its next use.
    MenuManager* manager = MenuManager::GetInstance();
    MenuFrame* top = manager->GetCurrentFrame();
    const int savedType = top ? top->frameType : MenuFrame::FRAME_TYPE_NONE;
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
    if (hooks.afterRestore)
        hooks.afterRestore(savedType);
}
