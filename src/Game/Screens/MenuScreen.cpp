#include "Game/Screens/MenuScreen.h"
#include "Game/Screens/GameScreen.h"

#include "SDK/Graphics/Model/StateAnimationCfg.h"

#include "Game/GameProfileReactions.h"
#include "Game/Configs/BoatCfg.h"
#include "Game/Configs/CarCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/CardSetMgr.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/NamePools.h"
#include "Game/Configs/PlaneCfg.h"
#include "Game/GameModes/GameModeMenu.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/PlayerDataStartup.h"
#include "SDK/GameGeneric/GameServices.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/Weapon/BulletsDrawer.h"
#include "Game/Network/NetworkGameHandler.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameUpdate/GameUpdate.h"
#include "Game/PlayerData/GamesDetectionList.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/Texture/ImagePrefetch.h"
#include "SDK/utils/MemoryRelease.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/math/Random.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/MultiPlayerMenuFrameOnline.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/SessionRequests.h"
#include "Menus/MetaGameTutorial.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/Particle.h"
#include "SDK/effect/particles/ParticleRenderer.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/SoundServices.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

bool MenuScreen::s_overlayStateA = false;
bool MenuScreen::s_overlayStateB = false;

namespace menu_screen_detail
{
Texture2D* g_cardIbl = nullptr;
Texture2D* g_deckIbl = nullptr;
} // namespace menu_screen_detail

void LoadCardIblTextures()
{
    using namespace menu_screen_detail;
    // A forced quality goes without them, as does a run without a device (nothing could show them).
    if (GraphicsQualityOverride >= 0 || !Graphics::GetInstance())
        return;
    if (!g_cardIbl)
        g_cardIbl = LoadRawTexture("data/sprites/cards_IBL.raw");
    if (!g_deckIbl)
        g_deckIbl = LoadRawTexture("data/sprites/deck_IBL.raw");
}

Texture2D* GetCardIblTexture() { return menu_screen_detail::g_cardIbl; }
Texture2D* GetDeckIblTexture() { return menu_screen_detail::g_deckIbl; }

bool AreCardIblTexturesLoaded() { return menu_screen_detail::g_cardIbl || menu_screen_detail::g_deckIbl; }

void ReleaseCardLightingTextures()
{
    using namespace menu_screen_detail;
    // The textures stay in the loader's cache under their names: only their GPU side goes.
    if (g_cardIbl)
        g_cardIbl->Release();
    if (g_deckIbl)
        g_deckIbl->Release();
    g_cardIbl = g_deckIbl = nullptr;
}

MenuScreen* MenuScreen::GetInstance()
{
    static MenuScreen screen;
    return &screen;
}

float MenuScreen::BeginLoading()
{
    // The scene's default textures come with the hangar's scene (CreateHangar), which needs a device.
    commandLogCount = 0;
    GetServerCommand()->SetDebugEvents(this);
    GetServerCommand()->CreateWorker();
    // A reply's currency reaches the saved statistics on the main thread (a negative value is no amount).
    GetServerCommand()->SetCurrencyHandler([](int32_t value) {
        if (value >= 0)
            GetSettings().statistics.techPoints = value;
    });
    // The profile's replies reach the menus and the settings through the game's reactions; a stored sign-in is
    // checked with the server at once (its answer starts the download of the player's data).
    InstallGameProfileReactions();
    if (GetLoginKey()[0])
        RefreshSession();
    if (Graphics::GetInstance())
        ParticleRenderer::LoadTextures();
    // The sound system starts silent so nothing is heard until the menus are shown (OnEnter).
    GetSoundServices().InitSoundSystem();
    GetSoundServices().SetMasterVolume(0.0f);
    initialised = true;
    return 1.0f;
}

// Leaving the menus for a match: the frames let go of what they hold, the garage's editing frames finish
// and go, and the hangar is unloaded. Its scene goes too: the hangar's map is never the match's map.
void MenuScreen::OnLeave()
{
    if (m_scene)
        m_scene->blendTarget = 0.0f;
    MenuManager* manager = MenuManager::GetInstance();
    if (MenuFrame* current = manager->GetCurrentFrame())
        current->OnLeave();
    manager->CollectFrames();
    manager->ClearStack(true);
    if (AccessoriesMenuFrame* accessories = GetAccessoriesMenuFrameIfAny())
    {
        accessories->ReleaseInstance();
    }
    if (TankAssembleMenuFrame* assembly = TankAssembleMenuFrame::GetInstanceIfAny())
    {
        assembly->CloseSelection();
        assembly->ReleaseInstance();
    }
    if (TankPaintingMenuFrame* painting = MenuFrameSingleton<TankPaintingMenuFrame>::GetIfAny())
        painting->OnLeave();
    // The card tiles' part models live on the GPU the match takes over; a tile drawn later makes its own again.
    CardButtonRegistry::ReleaseAllModels();
    // The hangar's own unload (its test drive's views, its flyovers) runs before the match deletes the mode.
    DestroyHangar();
    manager->HideNewsCrawler();
    DeleteAllEffects();
    // The menu's track does not play on into the match: the match has music of its own.
    if (GetSoundServices().IsMusicPlaying())
        GetSoundServices().StopMusic();
    activePointer = 0;
}

// One step per call: the counter is read and incremented first. The one-time work of the first load is
// skipped by the later ones (after each match).
float MenuScreen::LoadStep()
{
    const int step = loadStep++;
    switch (step)
    {
    case kStepCrashMarker: StepCrashMarker(); break;
    case kStepConfigs: StepConfigs(); break;
    case kStepBeginLoading:
        // Repeated until the preparation reports it is done.
        if (!initialised && BeginLoading() < 1.0f)
            --loadStep;
        break;
    case kStepSettings: StepSettings(); break;
    case kStepBullets:
        if (!loadedBefore && Graphics::GetInstance())
            BulletsDrawer::Instance().Create();
        break;
    case kStepPreloadSprites:
        if (!loadedBefore)
        {
            PreloadSprites();
            // The hangar's first scene update looks up the effects' sheet: loaded here, from its decode made
            // ahead, it does not cost that frame a decode of its own.
            if (Graphics::GetInstance())
                ParticleRenderer::GetInstance()->LookUpSheet();
        }
        else // the match freed the maps' and missions' sheets, which the pages' buttons still draw from
            for (int sprite : kSheetsFreedByMatches)
                GetSprite(sprite, false, false);
        break;
    case kStepNetworkReset: NetworkGameHandler::GetInstance().Reset(); break;
    case kStepGamesDetection: GamesDetectionList::Load(); break;
    case kStepGamesDetectionUnlocks: GamesDetectionList::FireUnlocks(); break;
    case kStepDropUpdateFiles:
        if (GameUpdate* updater = GetGameUpdateIfAny())
        {
            updater->ClearAll();
            updater->ClearRemoteCommands();
        }
        break;
    case kStepHangar:
        if (!loadedBefore)
            mapIndex = 0;
        CreateHangar();
        break;
    case kStepHangarReset:
        if (GameModeMenu* hangar = m_scene ? dynamic_cast<GameModeMenu*>(GetCurrentGameMode()) : nullptr)
            hangar->Reset();
        break;
    case kStepHangarLoad:
    {
        // The hangar's own loading steps, one per call: this step repeats until the mode is loaded.
        GameModeMenu* hangar = m_scene ? dynamic_cast<GameModeMenu*>(GetCurrentGameMode()) : nullptr;
        if (hangar && hangar->LoadStep() < 1.0f)
            --loadStep;
        break;
    }
    case kStepMainMenu: StepMainMenu(); return 1.0f;
    default: break; // steps 1, 3, 6, 10, 11: nothing of ours
    }
    const GameMode* mode = GetCurrentGameMode();
    const int hangarSteps = mode && m_scene ? mode->GetLoadStepCounter() : 0;
    return std::min(0.99f, float(loadStep + hangarSteps) / float(kProgressSteps));
}

void MenuScreen::StepCrashMarker()
{
    CheckCrashMarker();
    if (!loadedBefore)
    {
        // The sheets the first load draws from (the screen effects of the preload step, the menus', the
        // effects', the tutorial's while it runs, the small, big and HUD fonts) are decoded on worker threads
        // while the steps before them read the configurations; their loads then only upload. The HUD sheet
        // waits for the first HUD (a test drive, the HUD editor, a match), and the three level and money
        // fonts for the pages that draw them: the menus' first screens draw from none of them.
        static constexpr int kMenuSheets[] = {9, 14, 1};
        static constexpr unsigned kMenuFonts = FontBit(0) | FontBit(1) | FontBit(2); // small, big, HUD
        PrefetchSpriteSheets(kMenuSheets, int(std::size(kMenuSheets)), kMenuFonts);
        if (!MetaGameTutorial::AreAllStepsCompleted())
        {
            const int tutorialSheet = MetaGameTutorialStep::kSprite;
            PrefetchSpriteSheets(&tutorialSheet, 1, 0);
        }
        CreateParticlePool();
        PlanesMgr::GetInstance().LoadAll();
    }
    else // back from a match: nothing is heard until the menus are shown again
        GetSoundServices().SetMasterVolume(0.0f);
}

void MenuScreen::StepConfigs()
{
    if (loadedBefore)
        return;
    CarMgr::GetInstance().LoadAll();
    BoatMgr::GetInstance().LoadAll();
    WeaponMgr::GetInstance().LoadAll();
    // The walking humans' and animals' clips by state, after the weapons.
    if (GetStateAnimationsMgr().GetCount() == 0)
        LoadStateAnimationConfigs();
    // Components before cards: a card whose component is missing is dropped. Part trees keep pointers to
    // components, so components loaded once stay.
    if (ComponentMgr::GetInstance().GetCount() == 0)
        ComponentMgr::GetInstance().LoadAll();
    CardDataMgr::GetInstance().LoadAll();
    // Sets name cards by their definitions, so they follow the card data.
    CardSetMgr::LoadAll();
}

void MenuScreen::StepSettings()
{
    // Crew names are texts of the chosen language (chosen at start-up from the settings or the system).
    NamePools::Fill();
    if (loadedBefore)
    {
        GetSettings().options.ClampValues();
        GetSettings().Save();
        return;
    }
    // A weapon name already loaded is skipped, so this adds only records not loaded yet.
    WeaponMgr::GetInstance().LoadAll();
    // After a load that died the inventory's disk copy may be what killed it: the server's word is waited
    // for instead.
    if (crashedLastTime)
    {
        KelvoInventory::SetDiskCacheDisabled(true);
        DebugLog("\nThe last run died loading the menus: the inventory cache and the reply cache are skipped");
    }
    // The missions, achievements and unlocks, the inventory; the options clamped and the settings saved.
    InitPlayerData();
}

void MenuScreen::StepMainMenu()
{
    BaseMenuFrame::RegisterFrameGetters();
    MenuManager::GetInstance()->ClearStack(true);
    // The meta-game tutorial exists only while one of its steps is still open.
    if (!MetaGameTutorial::AreAllStepsCompleted())
    {
        // A controller made by an earlier load may come from an earlier window, whose font and sheet tables
        // went with it (a restart pass makes them anew): its steps fetch them again, and a step left running
        // over pages that were made anew starts over when its page is entered again.
        MetaGameTutorial* earlier = GetMetaGameTutorial();
        CreateMetaGameTutorial();
        if (earlier)
        {
            earlier->Abort();
            earlier->ReloadStepResources();
        }
    }
    // A player who chose how to play (offline, or signed in) lands where the match was started from; a run
    // with no sign-in stored asks first.
    if (HasLoginChoice())
        RestoreMenuPath();
    else
        MenuManager::GetInstance()->ShowFrame(LoginSelection::GetInstance(), true);
    ShowStartFrame();
    ready = true;
    // The next load (after a match) starts from the first step again.
    loadStep = 0;
    FrameUpdate();
    loadedBefore = true;
    FileSystem::RemoveUserFile(kCrashMarker);
    // A sheet decoded ahead that the menus did not load after all is not kept; nor the pages the load's
    // buffers left free.
    DropPrefetchedImages();
    ReturnFreeMemoryToSystem();
    // Logged once the load is wholly over (the marker gone): scripts and tests wait for this line.
    if (const MenuFrame* first = MenuManager::GetInstance()->GetCurrentFrame())
        DebugLog("\nThe menus are up on frame type %d", first->frameType);
    // The data check and update are over by now: their workers go.
    if (GameUpdate* updater = GetGameUpdateIfAny())
    {
        updater->StopCheck();
        updater->StopDownload();
    }
}

void MenuScreen::ShowStartFrame()
{
    const int type = startFrame;
    startFrame = -1;
    if (type < 0)
        return;
    MenuFrame* frame = CreateMenuFrame(type);
    if (!frame)
    {
        DebugLog("\nThe start frame %d is no frame type: the menus start as they are", type);
        return;
    }
    MenuManager::GetInstance()->ShowFrame(frame, true);
    DebugLog("\nStart frame %d shown", type);
}

void MenuScreen::CheckCrashMarker()
{
    if (FileSystem::Exists(kCrashMarker))
    {
        crashedLastTime = true;
        return;
    }
    if (File* marker = FileSystem::CreateUserFile(kCrashMarker))
    {
        marker->Close();
        delete marker;
    }
}

void MenuScreen::UpdateMenuMusic()
{
    if (!NextMusicTrackDue())
        return;
    if (menuTrack < 0)
        menuTrack = int(MusicRandom().NextU32() & 1u);
    menuTrack = (menuTrack + 1) % kMenuTracks;
    char name[64];
    std::snprintf(name, sizeof(name), "data/sounds/music/menu%d.mp3", menuTrack);
    GetSoundServices().PlayMusic(name, false);
}

void MenuScreen::OnCommandSent(const char* command)
{
    if (!command || !command[0])
        return;
    if (commandLogCount > 8)
        commandLogCount = 0;
    std::snprintf(commandLog[commandLogCount], kCommandLogChars, "%s", command);
    ++commandLogCount;
}

void MenuScreen::OnCommandFinished()
{
    // Only a send wraps: with every line in use the finish is dropped.
    if (commandLogCount >= kCommandLogLines)
        return;
    std::snprintf(commandLog[commandLogCount], kCommandLogChars, "%s", "finished");
    ++commandLogCount;
}

void MenuScreen::SaveMenuPath()
{
    MenuManager* manager = MenuManager::GetInstance();
    manager->SaveHistory();
    savedFrames = manager->savedHistory;
}

bool MenuScreen::HasLoginChoice()
{
    ServerCommand& server = *GetServerCommand();
    bool offline = false, loggedIn = false;
    {
        CriticalSectionLock lock(server.GetDataLock());
        offline = server.IsOffline();
        loggedIn = server.IsLoggedIn();
    }
    const SessionParams& session = GetSessionParams();
    return offline || loggedIn || session.sessionKey[0] != 0 || session.loginKey[0] != 0 || session.ownerId[0] != 0;
}

void MenuScreen::RestoreMenuPath()
{
    MenuManager* manager = MenuManager::GetInstance();
    if (savedFrames.IsEmpty())
    {
        MenuFrame* mainMenu = CreateMenuFrame(MenuFrame::FRAME_TYPE_MAIN_MENU);
        manager->SetHistoryRoot(mainMenu);
        manager->ShowFrame(mainMenu, false);
    }
    else
    {
        manager->savedHistory = savedFrames;
        savedFrames.Clear();
        manager->RestoreHistory();
    }
    const int next = frameAfterLoad;
    frameAfterLoad = -1;
    if (next >= 0)
        if (MenuFrame* frame = CreateMenuFrame(next))
            manager->ShowFrame(frame, true);
}

void QueueMenuFrameAfterLoad(int frameType) { MenuScreen::GetInstance()->frameAfterLoad = frameType; }

void MenuScreen::OnEnter()
{
    // The loading kept everything silent: the player's volumes come back with the menus.
    const Options& options = GetSettings().options;
    GetSoundServices().SetMasterVolume(VolumeInRange(options.sfxVolume));
    GetSoundServices().SetMusicVolume(VolumeInRange(options.mfxVolume));
    GetSoundServices().SetVoiceVolume(VolumeInRange(options.voiceVolume));
    activePointer = 0;
    if (testDriveOnEnter)
    {
        testDriveOnEnter = false;
        SetTankDisplay(true);
    }
}

void MenuScreen::CreateHangar()
{
    if (!Graphics::GetInstance() && !hangarWithoutDevice)
        return;
    if (!m_scene)
    {
        if (Graphics::GetInstance() && !SetupSceneResources())
            DebugLog("\nThe hangar's default textures are missing: it draws without them");
        m_scene = new Scene();
    }
    // Back from a match: the scene stays, the hangar is made again.
    if (dynamic_cast<GameModeMenu*>(GetCurrentGameMode()))
        return;
    GameModeMenu* hangar = new GameModeMenu();
    SetCurrentGameMode(hangar);
    GameMapEntry entry;
    std::snprintf(entry.fileName, sizeof(entry.fileName), "%s", kHangarMap);
    entry.index = -1;
    hangar->SetMapConfig(entry);
    hangar->Reset();
    tankDisplay = true;
    returnRequested = false;
    // The hangar's models belong to the graphics device: they go with it, before it is deleted.
    InstallScreensShutdown();
}

void MenuScreen::DestroyHangar()
{
    if (!m_scene)
        return;
    if (GameModeMenu* hangar = dynamic_cast<GameModeMenu*>(GetCurrentGameMode()))
    {
        // The assembly's preview tank is an object of the hangar and its definition one of the hangar's map:
        // both go with the unload, so the frame drops them first (it would delete them a second time later).
        if (TankAssembleMenuFrame* assembly = TankAssembleMenuFrame::GetInstanceIfAny())
            assembly->DropTankPreview();
        hangar->Unload();
        SetCurrentGameMode(nullptr);
    }
    delete m_scene;
    m_scene = nullptr;
    if (Graphics::GetInstance())
        ReleaseSceneResources();
}

void MenuScreen::SetTankDisplay(bool on)
{
    GameModeMenu* hangar = dynamic_cast<GameModeMenu*>(GetCurrentGameMode());
    if (hangar && !hangar->CanTestDrive())
        return;
    tankDisplay = !on;
    if (hangar)
        hangar->SetTestDrive(on);
}

namespace menu_screen_detail
{
// The running step of the meta-game tutorial, or null.
MetaGameTutorial* RunningTutorial()
{
    MetaGameTutorial* tutorial = GetMetaGameTutorial();
    return tutorial && tutorial->IsRunning() ? tutorial : nullptr;
}

// Over the menus, with the default font's colour reset.
void DrawTutorial()
{
    MetaGameTutorial* tutorial = RunningTutorial();
    if (!tutorial)
        return;
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    if (CFont* font = GetFont(0))
        font->SetColor(kWhite);
    tutorial->Draw();
}

// While a step takes the pointer, the menus do not get it.
MetaGameTutorial* ModalTutorial()
{
    MetaGameTutorial* tutorial = RunningTutorial();
    return tutorial && tutorial->IsModal() ? tutorial : nullptr;
}

GameModeMenu* DrivingHangar()
{
    GameModeMenu* hangar = dynamic_cast<GameModeMenu*>(GetCurrentGameMode());
    return hangar && hangar->IsTestDriveOn() ? hangar : nullptr;
}
} // namespace menu_screen_detail

void MenuScreen::Render()
{
    if (m_scene && dynamic_cast<GameModeMenu*>(GetCurrentGameMode()))
        m_scene->Render();
    CLib2D* lib = CLib2D::GetInstance();
    if (!lib)
        return;
    // The current frame's own targets (the badge editor's badge) are drawn before the 2D pass reads them.
    if (!menu_screen_detail::DrivingHangar())
        MenuManager::GetInstance()->CallPreRender();
    lib->Begin2D();
    // During the test drive the match HUD stands in for the menus.
    if (GameModeMenu* driving = menu_screen_detail::DrivingHangar())
    {
        if (!s_overlayStateA && !s_overlayStateB)
            driving->RenderHud();
    }
    else
    {
        MenuManager::GetInstance()->Draw();
        menu_screen_detail::DrawTutorial();
    }
    lib->End2D();
}

void MenuScreen::RenderTransition(float /*alpha*/) { Render(); }

void MenuScreen::FrameUpdate()
{
    // The game-server client's queued jobs start and its answers arrive here, once per frame.
    GetServerCommand()->Update();
    UpdateMenuMusic();
    if (!menu_screen_detail::DrivingHangar())
    {
        MenuManager::GetInstance()->Update();
        if (MetaGameTutorial* tutorial = GetMetaGameTutorial())
            tutorial->Update();
    }
    if (GameModeMenu* hangar = m_scene ? dynamic_cast<GameModeMenu*>(GetCurrentGameMode()) : nullptr)
        hangar->PollControls();
}

void MenuScreen::FixedUpdate(bool remainderStep)
{
    if (!m_scene || !dynamic_cast<GameModeMenu*>(GetCurrentGameMode()))
        return;
    // As in a match, the remainder pass only interpolates what is drawn (GameScreen::FixedUpdate).
    if (!remainderStep)
        m_scene->Update();
    m_scene->ForwardToGameMode(remainderStep ? 1 : 0);
}

// During the test drive the pointer belongs to the drive's HUD, not to the hidden menus. On the menus one
// pointer at a time is tracked (activePointer): another button's press, move or release is not theirs. The
// hangar behind the menus (its camera) takes every press, move and release as well, unless the keyboard is up
// or the current frame covers the scene.
bool MenuScreen::HangarTakesPointer()
{
    GameModeMenu* hangar = dynamic_cast<GameModeMenu*>(GetCurrentGameMode());
    if (!hangar || !m_scene || hangar->GetKind() != GAME_MODE_KIND_MENU)
        return false;
    MenuManager* manager = MenuManager::GetInstance();
    if (manager->IsKeyboardVisible())
        return false;
    const MenuFrame* current = manager->GetCurrentFrame();
    return !current || !current->coversScene;
}

void MenuScreen::OnTouchDown(int pointerId, int x, int y)
{
    if (GameModeMenu* driving = menu_screen_detail::DrivingHangar())
    {
        driving->OnTouchDown(pointerId, x, y);
        return;
    }
    if (MetaGameTutorial* tutorial = menu_screen_detail::ModalTutorial())
    {
        tutorial->OnPointerDown(x, y);
        return;
    }
    if (activePointer == 0)
    {
        activePointer = pointerId;
        MenuManager::GetInstance()->OnPointerDown(x, y);
    }
    // The menus' press may have started a match: the hangar is then gone.
    if (HangarTakesPointer())
        GetCurrentGameMode()->OnTouchDown(pointerId, x, y);
}

void MenuScreen::OnTouchUp(int pointerId, int x, int y)
{
    if (GameModeMenu* driving = menu_screen_detail::DrivingHangar())
    {
        driving->OnTouchUp(pointerId, x, y);
        return;
    }
    if (MetaGameTutorial* tutorial = menu_screen_detail::ModalTutorial())
    {
        tutorial->OnPointerUp(x, y);
        return;
    }
    if (HangarTakesPointer())
        GetCurrentGameMode()->OnTouchUp(pointerId, x, y);
    if (pointerId == activePointer)
    {
        activePointer = 0;
        MenuManager::GetInstance()->OnPointerUp(x, y);
    }
}

void MenuScreen::OnTouchMove(int pointerId, int x, int y)
{
    if (GameModeMenu* driving = menu_screen_detail::DrivingHangar())
    {
        driving->OnTouchMove(pointerId, x, y);
        return;
    }
    if (MetaGameTutorial* tutorial = menu_screen_detail::ModalTutorial())
    {
        tutorial->OnPointerMove(x, y);
        return;
    }
    if (HangarTakesPointer())
        GetCurrentGameMode()->OnTouchMove(pointerId, x, y);
    if (pointerId == activePointer)
        MenuManager::GetInstance()->OnPointerMove(x, y);
}

// A cancelled press never sends its release: the tracked pointer is let go so the menus take presses again.
void MenuScreen::OnInputCancel(int)
{
    activePointer = 0;
    MenuManager::GetInstance()->OnInputCancel();
}
void MenuScreen::OnInput6(int, float a, float b) { MenuManager::GetInstance()->OnInput6(a, b); }

void MenuScreen::OnAppActivated()
{
    MenuManager* manager = MenuManager::GetInstance();
    MenuFrame* current = manager->GetCurrentFrame();
    if (current && current->frameType == MultiPlayerMenuFrameOnline::kFrameType)
        manager->GoBack();
}

void MenuScreen::OnInput7(int, float a, float b) { MenuManager::GetInstance()->OnInput7(a, b, 0.0f, 0.0f); }

void MenuScreen::OnBack()
{
    // Escape during the test drive ends it (the pause request of the hangar).
    if (GameModeMenu* driving = menu_screen_detail::DrivingHangar())
    {
        driving->Pause();
        return;
    }
    // While a tutorial step runs, Escape acknowledges its hint (MetaGameTutorial::Update) instead.
    if (menu_screen_detail::RunningTutorial())
        return;
    // Escape at the root frames with nothing above asks to quit; anywhere else it goes back.
    MenuManager* manager = MenuManager::GetInstance();
    MenuFrame* frame = manager->GetCurrentFrame();
    const bool onRoot = frame && (frame->frameType == MenuFrame::FRAME_TYPE_MAIN_MENU ||
                                  frame->frameType == MenuFrame::FRAME_TYPE_LOGIN_SELECTION);
    if (onRoot && !manager->GetOverlayFrame() && !manager->IsAlertOpen())
        QuitGameOverlay::GetInstance()->Show();
    else
        manager->HandleBackKey();
}
