// The game layer as the engine's start-up and frame step see it; registered before the entry function.
#include "Game/Configs/GamePrototypes.h"
#include "Game/GameModes/HangarScene.h"
#include "Game/GameObjects/PhysicsGibsModel.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/DebugCommand.h"
#include "Game/Screens/MenuLoadingScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "SDK/GameGeneric/RebuildAfterResize.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "SDK/GameGeneric/GameLayer.h"

namespace
{
class KelvoGameLayer : public GameLayer
{
public:
    KelvoGameLayer() { SetGameLayer(this); }
    ~KelvoGameLayer() override { SetGameLayer(nullptr); }

    GraphicsOptions& GetGraphicsOptions() override { return GetSettings().graphics; }
    void LoadGraphicsCfg() override { GetSettings().LoadGraphicsCfg(); }
    void SaveGraphicsCfg() override { GetSettings().SaveGraphicsCfg(); }
    void SetupTestClient(const int32_t numbers[6]) override { ::SetupTestClient(numbers); }
    const char* GetTestClientTitle() override { return GetTestUserInfo().displayName; }
    bool IsTestClientBorderless() override { return GetTestUserInfo().IsBorderless(); }
    void LoadSettings() override { GetSettings().Load(); }
    void RegisterConfigPrototypes() override { RegisterGamePrototypes(); }
    int GetInputDevice() override { return GetSettings().options.desktopInputType; }
    void SetInputDevice(int device) override { GetSettings().options.desktopInputType = device; }
    void ShowFirstScreen() override
    {
        // After a resize the loading screen shown enters again to reload its picture.
        GetResizeRebuildHooks().relayLoadingScreens = [] {
            if (GetCurrentScreen() == MenuLoadingScreen::GetInstance())
                MenuLoadingScreen::GetInstance()->OnEnter();
        };
        RegisterDebugCommand();
        MenuLoadingScreen* loading = MenuLoadingScreen::GetInstance();
        InstallHangarScene(MenuScreen::GetInstance());
        loading->Init(MenuScreen::GetInstance());
        SwitchScreen(loading);
    }
    bool IsMenuScreenRunning() override { return GetCurrentScreen() == MenuScreen::GetInstance(); }
    GameObjectModel* CreateGibsModel() override { return new PhysicsGibsModel(); }
};

KelvoGameLayer g_kelvoGameLayer;
}
