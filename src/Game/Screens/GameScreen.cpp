#include "Game/Screens/GameScreen.h"

#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameModes/GameModeCampaign.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameModes/GameModeFFA.h"
#include "Game/GameModes/GameModeLMS.h"
#include "Game/GameModes/GameModeScripted.h"
#include "Game/GameModes/GameModeCTF.h"
#include "Game/GameModes/GameModeCustomCTB.h"
#include "Game/GameModes/GameModeKOH.h"
#include "Game/GameModes/GameModeTDM.h"
#include "Game/GameModes/GameModeTeamLMS.h"
#include "Game/GameModes/GameModeTutorial.h"
#include "Game/GameHUD/HudHighlight.h"
#include "Game/GameHUD/HudTutorialTips.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/Graphics/Texture/ImagePrefetch.h"
#include "SDK/utils/MemoryRelease.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/OverlayFrames.h"
#include "Game/Screens/GameLoadingScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "Game/Screens/PauseScreen.h"
#include "Game/Network/NetworkGameHandler.h"
#include "Game/PlayerData/AnalyticsParams.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Network/NetTransmitter.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameGeneric/GameServices.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Input/TiltRecalibration.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/ParticleRenderer.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/SoundServices.h"

#include <cstdio>
#include <iterator>

namespace
{
bool g_noModeIgnored = false;
void (*g_shutdownBeforeScreens)() = nullptr;

// The hangar's and the match's modes, models and scenes belong to the graphics device of the run: they go
// before it does. One hook for both screens, so that a run that goes back and forth between them chains it once.
void ShutdownScreensRendering()
{
    MenuScreen::GetInstance()->DestroyHangar();
    GameScreen::GetInstance()->EndMatch();
    // The match loading's bar drew with this run's menu sheet.
    ReleaseLoadingProgressBar(GameLoadingScreen::GetInstance()->progressBar);
    HudHighlight::DestroyBuffers();
    // The tips panel (made by the tutorial or the help tips page) holds this run's tips font and sheet: a
    // later run (a restart) makes it again rather than drawing with freed glyphs.
    DestroyHudTutorialTips();
    if (g_shutdownBeforeScreens)
        g_shutdownBeforeScreens();
}

// Every kind made here answers IsGameModeKind.
GameMode* NewGameMode(int kind)
{
    switch (kind)
    {
    case GAME_KIND_KELVO: return new GameModeKelvo();
    case KELVO_KIND_CAMPAIGN: return new GameModeCampaign();
    case KELVO_KIND_SCRIPTED: return new GameModeScripted();
    case KELVO_KIND_TUTORIAL: return new GameModeTutorial();
    case CUSTOM_KIND_FFA: return new GameModeFFA();
    case CUSTOM_KIND_FREE: return new GameModeFree();
    case CUSTOM_KIND_LMS: return new GameModeLMS();
    case CUSTOM_KIND_TDM: return new GameModeTDM();
    case CUSTOM_KIND_TEAM_LMS: return new GameModeTeamLMS();
    case CUSTOM_KIND_KOH: return new GameModeKOH();
    case CUSTOM_KIND_CTB: return new GameModeCTB();
    case CUSTOM_KIND_CTF: return new GameModeCTF();
    default: return nullptr;
    }
}
}

void InstallScreensShutdown()
{
    GameServiceHooks& hooks = GetGameServiceHooks();
    if (hooks.shutdownGameRendering != ShutdownScreensRendering)
    {
        g_shutdownBeforeScreens = hooks.shutdownGameRendering;
        hooks.shutdownGameRendering = ShutdownScreensRendering;
    }
}

bool IsStartableMatchKind(int kind)
{
    return kind == GAME_KIND_KELVO || kind == CUSTOM_KIND_FFA || kind == CUSTOM_KIND_FREE || kind == CUSTOM_KIND_LMS ||
           kind == CUSTOM_KIND_TDM || kind == CUSTOM_KIND_TEAM_LMS || kind == CUSTOM_KIND_KOH ||
           kind == CUSTOM_KIND_CTB || kind == CUSTOM_KIND_CTF;
}

GameScreen* GameScreen::GetInstance()
{
    static GameScreen screen;
    return &screen;
}

bool GameScreen::CanStartGame(int kind, int index, const char** why)
{
    const char* reason = nullptr;
    if (!IsGameModeKind(kind))
        reason = "gamemode not specified.";
    else if (!MissionList::GetInstance().Get(index))
        reason = "map not in the missions list.";
    if (why)
        *why = reason;
    return reason == nullptr;
}

bool IsGameModeKind(int kind)
{
    return kind == GAME_KIND_KELVO || kind == KELVO_KIND_CAMPAIGN || kind == KELVO_KIND_SCRIPTED ||
           kind == KELVO_KIND_TUTORIAL || IsStartableMatchKind(kind);
}

bool GameScreen::StartGame(int kind, bool networked, const GameSetupSettings* setup)
{
    // A kind without a mode or a map outside the list is refused before anything changes: the screen shown
    // stays, and so does the running mode.
    const char* why = nullptr;
    if (!CanStartGame(kind, mapIndex, &why))
    {
        ReportAssert("ERROR", why, __FILE__, __LINE__, &g_noModeIgnored);
        return false;
    }
    // The match's pause and end frames are run by the pause screen.
    SetPauseScreen(PauseScreen::GetInstance());
    GameLoadingScreen* loading = GameLoadingScreen::GetInstance();
    loading->Init(this);
    loading->SetWaitForTouch(false);
    SwitchScreen(loading);
    // Without a setup the one stored in the player's settings is copied; the stored one stays as it is.
    GameSetupSettings copy = setup ? *setup : GetSettings().gameSetup;
    copy.gameType = kind;
    SetCurrentGameMode(nullptr);
    SetNetworkClientProcess(false);
    GameMode* mode = NewGameMode(kind);
    SetCurrentGameMode(mode);
    copy.mapID = mapIndex;
    // A networked match is this process's own when it hosts one (a transport and the host flag); otherwise
    // the mode is a guest of another's.
    const bool hosting = networked && GetNetTransmitter() && NetworkGameHandler::GetInstance().IsHost();
    const bool guest = networked && !hosting;
    // A guest takes the host's settings as they come.
    if (GameModeCustom* custom = dynamic_cast<GameModeCustom*>(mode); custom && !guest)
        custom->PrepareSetupSettings(copy);
    mode->SetNetworkClient(guest);
    mode->SetMatchKind(kind);
    mode->SetSetupSettings(copy);
    GameMapEntry entry;
    if (GetGameLayer().GetMapEntry(mapIndex, entry))
        mode->SetMapConfig(entry);
    // A networked start is the next analytics event's occasion.
    if (networked)
        GetAnalyticsParams().SetMatchStart(kind, mapIndex, -1, 0);
    // The loading screen's picture and texts describe the new mode and map.
    loading->OnEnter();
    m_loadStep = 0;
    loadingBegun = false;
    InstallScreensShutdown();
    return true;
}

float GameScreen::LoadStep()
{
    GameMode* mode = GetCurrentGameMode();
    const int step = m_loadStep++;
    switch (step)
    {
    case 0:
    {
        // A match starts with the particle batch's buffer in place and no effect of an earlier visit.
        ParticleRenderer::GetInstance()->CreateBuffer();
        DeleteAllEffects();
        // The HUD the mode's second step makes draws from the HUD sheet and the fonts; a match started
        // straight from the command line has none of them yet, and decoding them on the main thread made
        // that one step long enough to hold a quit request for seconds on a loaded machine. Workers decode
        // them while the first steps run; loaded sheets are skipped. The chat keyboard's sheets (keys, menu,
        // quick-chat icons) load when the player first opens it, and the fonts the HUD does not draw with (the
        // big one of the pause and result pages, the level and money fonts) when first drawn.
        static constexpr int kHudSheets[] = {HUD_SPRITE_ID};
        static constexpr unsigned kHudFonts = FontBit(HUD_FONT_ID) | FontBit(HUD_MESSAGE_FONT_ID);
        PrefetchSpriteSheets(kHudSheets, int(std::size(kHudSheets)), kHudFonts);
        break;
    }
    case 1:
        // The splashes', maps' and missions' sheets are the menus'; they load again when next asked for.
        for (int sprite : {4, 16, 17})
            FreeSpriteData(sprite, true);
        break;
    case 2:
        loadingBegun = true;
        break;
    case 3:
        if (!::GetScene())
        {
            if (!SetupSceneResources())
                DebugLog("\nThe match's default textures are missing: it draws without them");
            m_scene = new Scene();
        }
        // A new match numbers its weapons from 0 again.
        ClearWeaponIds();
        if (mode)
            mode->Reset();
        break;
    case 4:
        // The mode's ten steps, one per call.
        if (mode && mode->LoadStep() < 1.0f)
            m_loadStep = 4;
        break;
    case 5:
        if (mode)
        {
            mode->MarkLoadingFinished();
            if (mode->IsNetworkClient())
                SetNetworkClientProcess(true);
        }
        // A sheet decoded ahead that the match did not load after all is not kept; nor the pages the load's
        // buffers left free.
        DropPrefetchedImages();
        ReturnFreeMemoryToSystem();
        clientWaitSeconds = 0.0f;
        break;
    case 6:
    {
        NetworkGameHandler& network = NetworkGameHandler::GetInstance();
        if (mode && mode->IsNetworkClient())
        {
            // A guest waits here for the host's participants and its ready request, at most 15 seconds.
            clientWaitSeconds += FrameTime;
            NetworkGameClient& client = network.GetClient();
            if (clientWaitSeconds > kClientWaitLimit)
            {
                DebugLog("\nThe host did not make this guest ready in %.0f s: the match starts alone",
                         double(kClientWaitLimit));
                network.Reset();
            }
            else
            {
                client.ProcessMessage();
                if (client.IsActive() && !client.IsReady())
                {
                    m_loadStep = 6;
                    break;
                }
                // The match runs: the guest reads and sends in its fixed steps from now on.
                client.SetReceiving(client.IsActive());
            }
        }
        else if (mode && network.IsHost() && GetNetTransmitter())
            network.OnHostLoaded(mode);
        // Scripts and benchmarks wait for this line: the next frame drawn is the match's first.
        DebugLog("\nThe match is loaded");
        loaded = true;
        m_loadStep = 0;
        paused = false;
        return 1.0f;
    }
    default: break;
    }
    RequestTiltRecalibration();
    const int modeSteps = mode ? mode->GetLoadStepCounter() : GameMode::kLoadSteps;
    return float(m_loadStep + modeSteps) / 17.0f;
}

void GameScreen::FrameUpdate()
{
    // Also while paused: answers of the game server keep arriving once per frame.
    GetServerCommand()->Update();
    SoundServices& sound = GetSoundServices();
    if (paused)
    {
        if (!sound.IsSoundPaused())
            sound.PauseAllSounds();
        return;
    }
    if (sound.IsSoundPaused())
        sound.ResumeAllSounds();
    if (GameMode* mode = GetCurrentGameMode())
        mode->PollControls();
    UpdateGameMusic();
}

Random& MusicRandom()
{
    // The tracks are chosen apart from the match's generator: whether music plays must not change the draws a
    // seeded match makes.
    static Random random;
    return random;
}

bool NextMusicTrackDue()
{
    SoundServices& sound = GetSoundServices();
    if (GetSettings().options.mfxVolume > 0.0f && sound.IsMusicAllowed())
        return !sound.IsMusicPlaying();
    if (sound.IsMusicPlaying())
        sound.StopMusic();
    return false;
}

void GameScreen::UpdateGameMusic()
{
    if (!NextMusicTrackDue())
        return;
    // The next of the five tracks: the same one may come again.
    if (m_musicTrack < 0)
        m_musicTrack = int(MusicRandom().NextU32() % kMusicTracks);
    m_musicTrack = int((uint32_t(m_musicTrack) + (MusicRandom().NextU32() & 3u)) % kMusicTracks);
    char name[64];
    std::snprintf(name, sizeof(name), "data/sounds/music/game%d.mp3", m_musicTrack);
    GetSoundServices().PlayMusic(name, false);
}

void GameScreen::FixedUpdate(bool remainderStep)
{
    if (paused)
        return;
    if (Scene* scene = ::GetScene())
    {
        // The remainder stays in the step accumulator for the next frame's fixed steps: the remainder pass
        // only interpolates what is drawn, so that no time is stepped twice.
        if (!remainderStep)
            scene->Update();
        scene->ForwardToGameMode(remainderStep ? 1 : 0);
    }
}

void GameScreen::Render()
{
    if (Scene* scene = ::GetScene())
        scene->Render();
    if (Scene::s_stepHook)
        Scene::s_stepHook("GameScreen: HUD and frames");
    CLib2D* lib = CLib2D::GetInstance();
    if (!lib)
        return;
    lib->Begin2D();
    if (GameMode* mode = GetCurrentGameMode())
        mode->RenderHud();
    // The frames the match shows over its HUD (the score frame while its key is held); under the pause
    // screen that screen draws its frame.
    if (!GetOverlayScreen())
        DrawOverlayFrames();
    lib->End2D();
}

void GameScreen::EndMatch()
{
    if (GameMode* mode = GetCurrentGameMode())
        mode->Unload();
    SetCurrentGameMode(nullptr);
    if (m_scene)
    {
        delete m_scene;
        m_scene = nullptr;
        ReleaseSceneResources();
    }
    SetNetworkClientProcess(false);
}

void GameScreen::OnLeave()
{
    // What the match changed of the player's data is on disk before the menus read it again.
    if (!GetSettings().Save())
        DebugLog("\nThe settings file could not be saved on leaving the match");
    EndMatch();
    MenuScreen::GetInstance()->mapIndex = mapIndex;
    // The match's overlays (its pause screen, queued ones, its frames) do not outlive it: dropped, not left.
    DropOverlayScreen();
    ClearOverlayFrames();
    m_loadStep = 0;
}

void GameScreen::OnBack()
{
    if (GameMode* mode = GetCurrentGameMode())
        mode->Pause();
}

void GameScreen::OnTouchDown(int pointerId, int x, int y)
{
    if (GameMode* mode = GetCurrentGameMode(); mode && IsGameInputBlocked())
        mode->OnTouchDown(pointerId, x, y);
}

void GameScreen::OnTouchUp(int pointerId, int x, int y)
{
    if (GameMode* mode = GetCurrentGameMode(); mode && IsGameInputBlocked())
        mode->OnTouchUp(pointerId, x, y);
}

void GameScreen::OnTouchMove(int pointerId, int x, int y)
{
    if (GameMode* mode = GetCurrentGameMode(); mode && IsGameInputBlocked())
        mode->OnTouchMove(pointerId, x, y);
}

void GameScreen::OnInputCancel(int value)
{
    if (GameMode* mode = GetCurrentGameMode())
        mode->OnInputCancel(value);
}

void GameScreen::OnInput6(int pointerId, float a, float b)
{
    if (GameMode* mode = GetCurrentGameMode())
        mode->OnInput6(pointerId, a, b);
}

void GameScreen::OnInput7(int pointerId, float a, float b)
{
    // The game's pointer dispatcher hands a tap on to the input screen, which is this one during a match:
    // the tap that comes back is not passed round again.
    if (m_inTap)
        return;
    m_inTap = true;
    if (GameMode* mode = GetCurrentGameMode())
        mode->OnTap(pointerId, a, b);
    m_inTap = false;
}
