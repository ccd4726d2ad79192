#pragma once
// The engine's owner of one match. One mode at a time is current; the frame step reads its debugger's
// time scale and the activation handler pauses it.
#include <cstdint>

class GameHUD;
class GameModeDebugger;

enum MatchState : uint8_t
{
    MATCH_STATE_WAITING = 0,
    MATCH_STATE_COUNTDOWN = 1,
    MATCH_STATE_RUNNING = 2,
    MATCH_STATE_OVER = 3,
};

class GameMode
{
public:
    GameMode() = default;
    virtual ~GameMode();
    GameMode(const GameMode&) = delete;
    GameMode& operator=(const GameMode&) = delete;

    // Pauses an offline match; nothing once the match is over.
    virtual void Pause();
    virtual void Resume();
    // Paused flag or match over.
    bool IsPaused() const { return m_paused || m_matchState == MATCH_STATE_OVER; }

    GameModeDebugger* GetDebugger() const { return m_debugger; }
    void SetDebugger(GameModeDebugger* debugger); // takes ownership, deletes the old one
    GameHUD* GetHud() const { return m_hud; }
    void SetHud(GameHUD* hud); // takes ownership, deletes the old one
    uint8_t GetMatchState() const { return m_matchState; }
    void SetMatchState(uint8_t state) { m_matchState = state; }

protected:
    GameModeDebugger* m_debugger = nullptr;
    GameHUD* m_hud = nullptr;
    uint8_t m_matchState = MATCH_STATE_WAITING;
    bool m_paused = false;
};

// The current game mode, or null outside a match and the hangar.
GameMode* GetCurrentGameMode();
// Deletes the mode that was current and makes this one current (null: none).
void SetCurrentGameMode(GameMode* mode);
