#pragma once
// Developer aid of a game mode. The frame step scales the time it feeds the fixed-step accumulator by
// the current mode's time scale (slow motion; 0 holds the match still). While recording, the camera's
// position is taken every `interval` seconds as a map point named "<base>_001", "<base>_002", ... (and,
// with direction recording, a point 30 units ahead as "<base>_dir_001", ...). It is the last listener of
// the mode's controls and consumes nothing.
#include "SDK/DataStructures/Array.h"
#include "SDK/Input/ControlsListener.h"

#include <cstdint>
#include <string>

class MapPointDef;

class GameModeDebugger : public ControlsListener
{
public:
    GameModeDebugger() = default;
    // The recorded points are the debugger's: freed with it.
    ~GameModeDebugger() override;
    GameModeDebugger(const GameModeDebugger&) = delete;
    GameModeDebugger& operator=(const GameModeDebugger&) = delete;

    bool OnControl(GameAction& /*action*/) override { return false; }

    // One step of dt seconds (unscaled): records while recording.
    void Update(float dt);
    void StartRecording();
    // Empties both lists when recording; nothing otherwise.
    void StopRecording();
    void Clear();
    void Reset();
    // The physics world's debug view (the actors' AI views are drawn by their teams).
    void DebugDraw();
    // Steps the forced detail level through 0, 1, 2.
    void CycleForcedDetail() { forcedDetail = static_cast<int8_t>(forcedDetail < 0 || forcedDetail >= 2 ? 0 : forcedDetail + 1); }

    const Array<MapPointDef*>& GetCinePoints() const { return m_cinePoints; }
    const Array<MapPointDef*>& GetDirectionPoints() const { return m_directionPoints; }

    float timeScale = 1.0f;
    // Whether the time scale also slows the frame step's clock (the fixed steps themselves), not only the world
    // inside each step. A mode that holds its world still while its own script and the player's controls run
    // on (they run in the fixed steps) clears it.
    bool scalesFrameStep = true;
    // Developer switches: the player's object, and every other object, take no damage while set.
    bool playerInvulnerable = false;
    bool othersInvulnerable = false;
    int8_t forcedDetail = -1; // -1: none; else the player's tank is drawn at that level
    float interval = 1.0f;   // seconds
    float timer = 1.0f;      // seconds
    bool recording = false;
    bool directionRecording = false;
    std::string baseName = "cinePoint";

private:
    Array<MapPointDef*> m_cinePoints;
    Array<MapPointDef*> m_directionPoints;
};
