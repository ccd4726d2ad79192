#include "SDK/GameMode/GameMode.h"

#include "SDK/GameMode/GameHUD.h"
#include "SDK/GameMode/GameModeDebugger.h"

namespace
{
GameMode* g_currentGameMode = nullptr;
}

GameMode::~GameMode()
{
    delete m_debugger;
    delete m_hud;
    if (g_currentGameMode == this)
        g_currentGameMode = nullptr;
}

void GameMode::Pause()
{
    if (m_matchState == MATCH_STATE_OVER)
        return;
    if (m_hud)
        m_hud->ResetTouches();
    m_paused = true;
}

void GameMode::Resume() { m_paused = false; }

void GameMode::SetDebugger(GameModeDebugger* debugger)
{
    if (debugger == m_debugger)
        return;
    delete m_debugger;
    m_debugger = debugger;
}

void GameMode::SetHud(GameHUD* hud)
{
    if (hud == m_hud)
        return;
    delete m_hud;
    m_hud = hud;
}

GameMode* GetCurrentGameMode() { return g_currentGameMode; }

void SetCurrentGameMode(GameMode* mode)
{
    if (mode == g_currentGameMode)
        return;
    GameMode* old = g_currentGameMode;
    g_currentGameMode = mode;
    delete old;
}
