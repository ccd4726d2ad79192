// The game layer as the engine's start-up and frame step see it; registered before the entry function.
#include "Game/Configs/BoatCfg.h"
#include "Game/Configs/CarCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/Configs/PlaneCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/GameMap/Script/actions/GameScriptActions.h"
#include "Game/Configs/NamePools.h"
#include "Game/Configs/StackIndexer.h"
#include "Game/GameHUD/HudHighlight.h"
#include "Game/GameModes/GameModeKelvoHud.h"
#include "Game/GameModes/GameModeMenu.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/GameObjects/GameEffectsCollection.h"
#include "Game/GameObjects/PhysicsGibsModel.h"
#include "Game/GameModes/GameModeCampaign.h"
#include "Game/Network/NetworkGameHandler.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/MissionLauncher.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/utils/Debug.h"
#include "SDK/GameMode/GameSetupSettings.h"
#include "Game/PlayerData/Achievements.h"
#include "Game/PlayerData/PlayerDataStartup.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/GameConsoleCommands.h"
#include "Game/Screens/GameLoadingScreen.h"
#include "Game/Screens/LiveUpdateScreen.h"
#include "SDK/GameUpdate/GameUpdate.h"
#include "Game/Screens/MenuLoadingScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "Game/Screens/SplashesScreen.h"
#include "SDK/GameGeneric/RebuildAfterResize.h"
#include "Menus/InventoryMenuFrame.h"
#include "Menus/TankAssembleMenuFrame.h"
#include "Menus/TankPaintingMenuFrame.h"
#include "Menus/ResultMenuFrame.h"
#include "Menus/MetaGameTutorial.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/effect/particles/ParticleRenderer.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Graphics/Model/StateAnimationCfg.h"
#include "SDK/Network/NetTransmitter.h"
#include "SDK/Network/NetworkRunSettings.h"
#include "Game/Network/NetworkRunJoin.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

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
    void LoadSettings() override
    {
        InstallPlayerQualityHooks();
        GetSettings().Load();
        InstallPlayerDataServices();
    }
    void RegisterConfigPrototypes() override { RegisterGamePrototypes(); }
    void BuildScriptActionPrototypes() override { RegisterGameScriptActions(); }
    void ResetMatchState() override { NamePools::Reset(); }
    void ReportAchievementEvent(int eventId) override { ::ReportAchievementEvent(eventId); }
    void UpdateAutoAimer() override { AutoAimer::GetInstance()->Update(); }
    // Notifications are timed on the frame's time, whatever the fixed steps did.
    void TickUnlocksAndAchievements() override
    {
        UpdateAchievementNotifications(FrameTime, false);
        // A host named by the run settings is joined once the menus are up (once per frame, like the lobby).
        UpdateNetworkRunJoin(FrameTime);
    }
    const char16_t* GetPlayerDisplayName() override { return GetSettings().options.GetPlayerDisplayName(); }
    int GetInputDevice() override { return GetSettings().options.desktopInputType; }
    void SetInputDevice(int device) override { GetSettings().options.desktopInputType = device; }
    void ShowFirstScreen() override
    {
        // After a resize the loading screen shown enters again to reload its picture.
        GetResizeRebuildHooks().relayLoadingScreens = [] {
            // The match loading's bar is laid out again for the new size.
            MenuLoadingScreen* menuLoading = MenuLoadingScreen::GetInstance();
            if (GetCurrentScreen() == menuLoading)
                menuLoading->OnEnter();
            GameLoadingScreen* gameLoading = GameLoadingScreen::GetInstance();
            gameLoading->RelayoutProgressBar();
            if (GetCurrentScreen() == gameLoading)
                gameLoading->OnEnter();
        };
        // The hangar's test-drive HUD is made again at the new size, unless a screen is still loading; a match's
        // HUD is made again with what it showed; the meta-game tutorial's steps fetch their font and sheet again.
        GetResizeRebuildHooks().rebuildHud = [] {
            GameModeMenu* hangar = dynamic_cast<GameModeMenu*>(GetCurrentGameMode());
            if (hangar && GetCurrentScreen() != MenuLoadingScreen::GetInstance())
                hangar->RebuildTestDriveHud();
            else if (GameModeKelvo* match = hangar ? nullptr : dynamic_cast<GameModeKelvo*>(GetCurrentGameMode()))
                RebuildMatchHud(*match);
            if (MetaGameTutorial* tutorial = GetMetaGameTutorial())
                tutorial->ReloadStepResources();
        };
        // The result frame keeps what it counted across a resize and sends no second report; a match's pause,
        // end or disconnect frame is shown again, new. Each looks only at its own frame types.
        InstallResultFrameResizeHooks();
        static const ResizeRebuildHooks resultHooks = GetResizeRebuildHooks();
        GetResizeRebuildHooks().carryOver = [] {
            GameModeKelvo::NoteMatchFramesBeforeResize();
            resultHooks.carryOver();
            InventoryMenuFrame::CarryOverForResize();
            TankAssembleMenuFrame::CarryOverForResize();
            TankPaintingMenuFrame::CarryOverForResize();
        };
        GetResizeRebuildHooks().restoreFrames = [](int savedType) {
            GameModeKelvo::RestoreMatchFramesAfterResize();
            resultHooks.restoreFrames(savedType);
            InventoryMenuFrame::RestoreAfterResize(savedType);
            TankAssembleMenuFrame::RestoreAfterResize(savedType);
            TankPaintingMenuFrame::RestoreAfterResize(savedType);
        };
        GameModeKelvo::InstallPauseFrameResizeHooks();
        RegisterGameConsoleCommands();
        RegisterIndexStacksCommand();
        InstallGameEffectsCollection();
        MissionList::GetInstance().LoadAll();
        // A match started from here names its mode on the loading screen: the texts are there first.
        StrMgr::FindOrLoadTable("strings");
        // The highlight overlays of the menus' and the tutorial's steps share two buffers of this device; the
        // screens' shutdown deletes them before the device goes, so a restart pass makes its own.
        HudHighlight::CreateBuffers();
        InstallScreensShutdown();
        if (!m_startMission.empty() && StartMissionNamed(m_startMission.c_str()))
            return;
        if (!m_startMap.empty())
        {
            StartMatchOn(m_startMap.c_str(), m_startMode);
            return;
        }
        // The splash decides: a data update is downloaded before the menus load, else the menus load. The check
        // of the data revision runs meanwhile; the splash waits for it a few seconds at most.
        GetGameUpdate()->StartCheck();
        MenuLoadingScreen::GetInstance()->Init(MenuScreen::GetInstance());
        SplashesScreen* splash = SplashesScreen::GetInstance();
        splash->Reset(); // a restart pass starts it again
        SwitchScreen(splash);
    }
    void PrefetchFirstScreen(int32_t screenHeight) override
    {
        // Every start loads the particle textures before its first frame.
        ParticleRenderer::PrefetchTextures();
        // A plain start shows the splash, then the menu loading screen's picture; a match started straight
        // away shows its own loading screen first, drawn from the loading sheet and the icons' sheet (the
        // map's picture waits for the missions list, after the window). A sheet's file follows the art scale:
        // the match's loading screen is entered just after the sprite tables are made, at the scale of 1 they
        // set (the process's first, as now), the splash once the screen size has set it (a size other than
        // expected leaves a decode nobody takes, dropped once the menus are up or the match is loaded).
        if (!m_startMission.empty() || !m_startMap.empty())
        {
            PrefetchSpriteSheets(GameLoadingScreen::kSheets, int(std::size(GameLoadingScreen::kSheets)), 0);
            return;
        }
        SetSpriteResolutionFactor(SpriteResolutionFactorForHeight(screenHeight));
        static constexpr int kSplash[] = {SplashesScreen::kSplashSprite};
        PrefetchSpriteSheets(kSplash, 1, 0);
        PrefetchTextureFile(MenuLoadingScreen::GetInstance()->PictureName().c_str());
    }
    bool IsMenuScreenRunning() override { return GetCurrentScreen() == MenuScreen::GetInstance(); }
    GameObjectModel* CreateGibsModel() override { return new PhysicsGibsModel(); }
    void SpawnBuildingExplosion(const Vector3& position, const Vector4& size) override
    {
        GameEffectsCollection::SpawnBuildingExplosion(position, size);
    }
    IGameScreen* GetGameScreen() override { return GameScreen::GetInstance(); }
    bool IsGameScreenPaused() override { return GameScreen::GetInstance()->paused; }
    void SetGameScreenPaused(bool on) override { GameScreen::GetInstance()->paused = on; }
    void SetStartMap(const char* mapName) override
    {
        m_startMap = mapName ? mapName : "";
        m_startMode = GAME_KIND_KELVO;
        // Cut to the map list's field, the name could select another map: a name that does not fit is refused.
        if (m_startMap.size() >= sizeof(GameMapEntry::fileName))
        {
            DebugLog("\nStart map name of %zu characters is longer than a map name (%zu at most): refused, the "
                     "menus start",
                     m_startMap.size(), sizeof(GameMapEntry::fileName) - 1);
            m_startMap.clear();
        }
    }
    void SetStartMission(const char* missionName) override { m_startMission = missionName ? missionName : ""; }
    void SetStartMode(int kind) override
    {
        if (IsStartableMatchKind(kind))
            m_startMode = kind;
        else
        {
            m_startMode = GAME_KIND_KELVO;
            DebugLog("\nStart mode %d is not a match kind that starts on its own: the plain match starts", kind);
        }
    }
    void RequestTestDriveAtMenu() override { MenuScreen::GetInstance()->testDriveOnEnter = true; }
    void SetStartFrame(int frameType) override { MenuScreen::GetInstance()->startFrame = frameType; }
    bool GetMapEntry(int index, GameMapEntry& out) override
    {
        MapInfoCfg* config = MissionList::GetInstance().Get(index);
        if (!config || !config->edt)
            return false;
        // A cut name would name another map.
        if (std::strlen(config->edt) >= sizeof(out.fileName))
        {
            DebugLog("\nMap name %.64s... of mission %d is longer than a map name: refused", config->edt, index);
            return false;
        }
        std::snprintf(out.fileName, sizeof(out.fileName), "%s", config->edt);
        out.index = index;
        return true;
    }

private:
    // What the menu screen's loading would have made for a match: the humans' animation states and the parts
    // and cards the builds of the map's tanks are made of.
    static void LoadMatchPrerequisites()
    {
        if (GetStateAnimationsMgr().GetCount() == 0)
            LoadStateAnimationConfigs();
        if (ComponentMgr::GetInstance().GetCount() == 0)
            ComponentMgr::GetInstance().LoadAll();
        if (CardDataMgr::GetInstance().GetCount() == 0)
            CardDataMgr::GetInstance().LoadAll();
        // The records the menus load for every match: the mines' and mine fields' shared weapons take their
        // damage from "landmine_1" and "watermine_1" and hurt nobody without them.
        if (WeaponMgr::GetInstance().GetCount() == 0)
            WeaponMgr::GetInstance().LoadAll();
        // The car and boat records the maps' vehicles drive by: without them a physics car slid kinematically
        // in a match started here, and drove as a car only after the menus had loaded them once.
        if (CarMgr::GetInstance().GetCount() == 0)
            CarMgr::GetInstance().LoadAll();
        if (BoatMgr::GetInstance().GetCount() == 0)
            BoatMgr::GetInstance().LoadAll();
        // The airplane records likewise: without them a map's airplane has no configuration and does not fly.
        if (PlanesMgr::GetInstance().GetCount() == 0)
            PlanesMgr::GetInstance().LoadAll();
    }
    // The mission of that name in the missions list, started as the missions menu starts it; false (with a log
    // line) when the list has no such mission.
    static bool StartMissionNamed(const char* name)
    {
        const int slot = MissionList::GetInstance().FindIndex(name);
        if (slot < 0)
        {
            DebugLog("\nStart mission %s is not in the missions list: the menus start", name);
            return false;
        }
        GameLoadingScreen::PrefetchPicture(MissionList::GetInstance().Get(slot));
        LoadMatchPrerequisites();
        return StartMissionFromList(slot);
    }
    // A match of the plain kind on the map: its mission's slot, or the static record set to the map.
    static void StartMatchOn(const char* mapName, int kind)
    {
        MissionList& missions = MissionList::GetInstance();
        MapInfoCfg* config = missions.FindByEdt(mapName);
        GameLoadingScreen::PrefetchPicture(config);
        LoadMatchPrerequisites();
        if (!config)
            config = missions.SetupStatic(kind, mapName, -1);
        GameScreen* screen = GameScreen::GetInstance();
        screen->mapIndex = config ? config->index : 0;
        // A hosted start: the host listens before the match loads and opens for guests once it runs.
        const NetworkRunSettings& net = GetNetworkRunSettings();
        NetworkGameServer& server = NetworkGameHandler::GetInstance().GetServer();
        const bool hosted = net.host && server.StartLan(9, 0, net.port) == 0;
        if (net.host && !hosted)
            DebugLog("\nThe match could not be hosted: it starts offline");
        if (hosted)
            DebugLog("\nlistening on port %d", GetNetTransmitter()->GetBoundPort());
        GameSetupSettings setup = GetSettings().gameSetup;
        if (hosted && net.computerTanks >= 0)
            setup.numMPAI = net.computerTanks;
        screen->StartGame(kind, hosted, &setup);
        if (GameMode* mode = GetCurrentGameMode(); mode && hosted)
            mode->SetGameListener(&server);
        // No lobby hands out the map's actor slots of a plain match: the match makes them with the map's
        // objects, so the player gets the tank of the map's player slot (the custom kinds seat their own).
        if (GameMode* mode = GetCurrentGameMode(); mode && kind == GAME_KIND_KELVO)
            mode->createAllDefinitions = true;
    }

    std::string m_startMap;
    std::string m_startMission;
    int m_startMode = GAME_KIND_KELVO;
};

KelvoGameLayer g_kelvoGameLayer;
}
