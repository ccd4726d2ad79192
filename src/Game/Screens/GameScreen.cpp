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
#include "SDK/Menus/OverlayFrames.h"
#include "Game/Screens/MenuLoadingScreen.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameGeneric/GameServices.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/ParticleRenderer.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/utils/Debug.h"

#include <cstdio>

namespace
{
bool g_noModeIgnored = false;
void (*g_shutdownBeforeGameScreen)() = nullptr;

// The match's mode and scene belong to the graphics device of the run: they go before it does.
void ShutdownMatch()
{
    // The hangar's shutdown may be both before and after this one in the chain: no second round.
    static bool running = false;
    if (running)
        return;
    running = true;
    GameScreen::GetInstance()->EndMatch();
    if (g_shutdownBeforeGameScreen)
        g_shutdownBeforeGameScreen();
    running = false;
}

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

void GameScreen::StartGame(int kind, bool networked, const GameSetupSettings* setup)
{
    MenuLoadingScreen* loading = MenuLoadingScreen::GetInstance();
    loading->Init(this);
    SwitchScreen(loading);
    GameSetupSettings copy = setup ? *setup : GameSetupSettings();
    copy.gameType = kind;
    SetCurrentGameMode(nullptr);
    GameMode* mode = NewGameMode(kind);
    if (!mode)
    {
        ReportAssert("ERROR", "gamemode not specified.", __FILE__, __LINE__, &g_noModeIgnored);
        return;
    }
    SetCurrentGameMode(mode);
    copy.mapID = mapIndex;
    // A guest takes the host's settings as they come.
    if (GameModeCustom* custom = dynamic_cast<GameModeCustom*>(mode); custom && !networked)
        custom->PrepareSetupSettings(copy);
    mode->SetNetworkClient(networked);
    mode->SetMatchKind(kind);
    mode->SetSetupSettings(copy);
    GameMapEntry entry;
    if (GetGameLayer().GetMapEntry(mapIndex, entry))
        mode->SetMapConfig(entry);
    m_loadStep = 0;
    GameServiceHooks& hooks = GetGameServiceHooks();
    if (hooks.shutdownGameRendering != ShutdownMatch)
    {
        g_shutdownBeforeGameScreen = hooks.shutdownGameRendering;
        hooks.shutdownGameRendering = ShutdownMatch;
    }
}

float GameScreen::LoadStep()
{
    GameMode* mode = GetCurrentGameMode();
    const int step = m_loadStep++;
    switch (step)
    {
    case 0:
        // A match starts with the particle batch's buffer in place and no effect of an earlier visit.
        ParticleRenderer::GetInstance()->CreateBuffer();
        DeleteAllEffects();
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
    case 6:
        loaded = true;
        m_loadStep = 0;
        paused = false;
        return 1.0f;
    default: break;
    }
    const int modeSteps = mode ? mode->GetLoadStepCounter() : GameMode::kLoadSteps;
    return float(m_loadStep + modeSteps) / 17.0f;
}

void GameScreen::FrameUpdate()
{
    if (paused)
        return;
    if (GameMode* mode = GetCurrentGameMode())
        mode->PollControls();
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
    CLib2D* lib = CLib2D::GetInstance();
    if (!lib)
        return;
    lib->Begin2D();
    if (GameMode* mode = GetCurrentGameMode())
        mode->RenderHud();
    // The match's pause and end frames over the HUD.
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
}

void GameScreen::OnLeave() { EndMatch(); }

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
