/*
 * Fills the menu screen's callbacks with load, update and render functions that share one global
 * scene. Updating and rendering do nothing while that scene is null. Loading also chains into the
 * rendering shutdown hook, which deletes the scene and clears the pointer, so a later load can
 * build it again.
 */
#include "Game/GameModes/HangarScene.h"

#include "Game/GameModes/GameModeMenu.h"
#include "Game/Screens/MenuScreen.h"
#include "SDK/GameGeneric/GameServices.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/utils/Debug.h"

namespace
{
Scene* g_hangarScene = nullptr;
void (*g_previousShutdown)() = nullptr;

// The hangar's models and lights belong to the device: they go with it, before it is deleted.
void ShutdownHangar()
{
    if (g_hangarScene)
    {
        // Only a menu mode is unset; a different current mode stays in place.
        if (dynamic_cast<GameModeMenu*>(GetCurrentGameMode()))
            SetCurrentGameMode(nullptr);
        delete g_hangarScene;
        g_hangarScene = nullptr;
        ReleaseSceneResources();
    }
    if (g_previousShutdown)
        g_previousShutdown();
}

void LoadHangar()
{
    if (g_hangarScene || !Graphics::GetInstance())
        return;
    if (!SetupSceneResources())
        DebugLog("\nThe hangar's default textures are missing: it draws without them");
    g_hangarScene = new Scene();
    SetCurrentGameMode(new GameModeMenu());
    GameServiceHooks& hooks = GetGameServiceHooks();
    // The hook stays installed after a shutdown. Saving it again on the next load would make
    // ShutdownHangar its own predecessor and recurse without end.
    if (hooks.shutdownGameRendering != ShutdownHangar)
    {
        g_previousShutdown = hooks.shutdownGameRendering;
        hooks.shutdownGameRendering = ShutdownHangar;
    }
}

void UpdateHangar(bool /*remainderStep*/)
{
    if (g_hangarScene)
        g_hangarScene->Update();
}

void RenderHangar()
{
    if (g_hangarScene)
        g_hangarScene->Render();
}
}

void InstallHangarScene(MenuScreen* screen)
{
    screen->loadScene = LoadHangar;
    screen->updateScene = UpdateHangar;
    screen->renderScene = RenderHangar;
}
