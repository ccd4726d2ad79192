/*
 * Samples the current mode's camera into named map points and draws the physics world on request.
 * Update runs the countdown and appends to the position list and, if asked, the direction list.
 * Both lists own their points, so emptying them goes through Clear, which the destructor and
 * StopRecording share.
 */
#include "SDK/GameMode/GameModeDebugger.h"

#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Physics/PhysicsWorld.h"

#include <cstdio>

namespace
{
void FreePoints(Array<MapPointDef*>& points)
{
    for (int i = 0; i < points.Length(); ++i)
        delete points[i];
    points.Clear();
}

MapPointDef* NewPoint(const char* format, const std::string& base, int number, const Vector3& at)
{
    MapPointDef* point = new MapPointDef();
    point->Clear();
    point->pos = at;
    char name[256];
    std::snprintf(name, sizeof(name), format, base.c_str(), number);
    point->SetName(name);
    return point;
}
} // namespace

GameModeDebugger::~GameModeDebugger() { Clear(); }

void GameModeDebugger::Update(float dt)
{
    if (!recording)
        return;
    timer -= dt;
    if (!(timer < 0.0f))
        return;
    // The overshoot is dropped: at interval 1 a timer of -0.2 restarts at 1, and one long step
    // adds one sample, not several.
    timer = interval;
    GameMode* mode = GetCurrentGameMode();
    GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    const Vector3 position = camera ? camera->position : Vector3();
    const Vector3 forward = camera ? camera->forward : Vector3(0, 0, -1);
    // The number comes from the list's length, so numbering restarts at 001 after Clear.
    m_cinePoints.Add(NewPoint("%s_%03d", baseName, m_cinePoints.Length() + 1, position));
    if (directionRecording)
        m_directionPoints.Add(NewPoint("%s_dir_%03d", baseName, m_directionPoints.Length() + 1, position + forward * 30.0f));
}

void GameModeDebugger::StartRecording()
{
    recording = true;
    timer = interval;
}

void GameModeDebugger::StopRecording()
{
    if (recording)
        Clear();
    recording = false;
}

void GameModeDebugger::Clear()
{
    FreePoints(m_cinePoints);
    FreePoints(m_directionPoints);
}

// Leaves the recorded points, direction recording and the time scale as they are.
void GameModeDebugger::Reset()
{
    interval = timer = 1.0f;
    recording = false;
    baseName = "cinePoint";
}

void GameModeDebugger::DebugDraw()
{
    GameMode* mode = GetCurrentGameMode();
    if (mode && mode->GetPhysicsWorld())
        mode->GetPhysicsWorld()->DebugDraw();
}
