// The spawning and placement helpers every mission uses: computer tanks from the scripted mode's pool or
// newly built for the drill's levels, fans of them with their orders, points snapped onto the navigation
// mesh, evenly spaced points along a navigation path, and the life bars of key units.
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/StackGen.h"
#include "Game/GameHUD/HudLifeBar.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameModes/GameModeScripted.h"
#include "Game/Missions/GMScript.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HEViewerList.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameNavigation/RespawnZones.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Strings/WString.h"
#include "SDK/math/Random.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint16_t kSpawnNavFlags = 0x007F; // with the query's fixed 0x0E00: include 0x0E7F, exclude 0x0100
constexpr float kTankAboveGround = 0.5f;    // world units
constexpr float kDefaultAiDifficulty = 1.5f;
constexpr int kLifeBarSprite = 5;
constexpr int kLifeBarFont = 2;
constexpr float kHalfPi = 1.57079632679f;

// The rotation that turns the forward axis (0, 0, -1) toward the direction's heading.
Quaternion FacingRotation(const Vector3& direction)
{
    Quaternion rotation;
    rotation.SetEuler(std::atan2(-direction.x, -direction.z), 0.0f, 0.0f);
    return rotation;
}

// Angles of a rotation as the definitions keep them: pitch, yaw, no roll.
Vector3 DefinitionAngles(const Quaternion& q)
{
    const float pitch = std::asin(std::clamp(2.0f * (q.w * q.x - q.z * q.y), -1.0f, 1.0f));
    const float yaw = std::atan2(2.0f * (q.w * q.y + q.z * q.x), 1.0f - 2.0f * (q.y * q.y + q.x * q.x));
    return Vector3(pitch, yaw, 0.0f);
}
} // namespace

GameObject* GMScript::SpawnMissionTank(const Vector3& position, const Vector3& direction, int tankClass,
                                       StackCfg* stack, int team, const char* name)
{
    GameModeScripted* mode = GetScriptedMode();
    if (!mode)
        return nullptr;
    if (!name)
        name = "";
    // 1. Onto a free spawn place, the navigation mesh and the ground. The place keeps clear of the objects in
    // play: taken as it came, an escort drawn beside the convoy's last tank stood in its hull, and the two
    // tanks stayed wedged there for the whole drill.
    Vector3 at = position;
    if (RespawnZones* respawn = mode->GetRespawnMap())
        respawn->FindNearestSpawn(at, &at, true);
    if (GameNavigation* navigation = mode->GetNavigation(); navigation && navigation->IsLoaded())
    {
        Vector3 snapped;
        if (navigation->FindNearestPointWithFlags(at, &snapped, nullptr, kSpawnNavFlags, MISSION_NAV_EXTENT))
            at = snapped;
    }
    at.y = MissionGroundHeight(at, 2.0f) + kTankAboveGround;
    const Quaternion rotation = FacingRotation(direction);

    // 2. A pooled tank when no build is asked for.
    if (!stack)
        if (GameObject* pooled = mode->TakePooledTank())
        {
            char16_t* wide = CharToWideDup(name);
            pooled->SetName(wide);
            delete[] wide;
            pooled->SetTeam(team);
            GameActor* actor = pooled->GetActor();
            if (!actor || !actor->GetAI())
                pooled->SetupAI();
            // A tank the mode removed left its lists: it joins them again.
            if (!mode->GetObjects().Contains(pooled))
                mode->AddObject(pooled);
            mode->EnableObject(pooled);
            mode->RespawnObject(pooled, 0.0f, &at, &rotation);
            return pooled;
        }

    // 3.-5. A new definition with the given or a generated build.
    if (tankClass < 1)
        tankClass = static_cast<int>(GlobalRandom().NextU32() & 3u) + 1;
    StackCfg* generated = nullptr;
    if (!stack)
    {
        int minLevel = 1, maxLevel = 1;
        DrillLevelRange(mode->GetDrillSet(), minLevel, maxLevel);
        generated = CreateGeneratedStack(0, minLevel, maxLevel, 1, 1, tankClass);
        stack = generated;
    }
    // A build that could not be had, or one without a card, makes no tank: the callers skip it.
    if (!stack || stack->IsEmpty())
    {
        DebugLog("\nNo build for a mission tank of class %d", tankClass);
        delete generated;
        return nullptr;
    }
    TankDef* definition = mode->NewRegisteredTankDef();
    definition->SetStack(stack);
    delete generated;

    // 6. Its name, rank, AI, team and place.
    definition->SetName(name);
    CardCfg* first = definition->GetStack()->GetCardAt(0);
    definition->rank = first ? first->level : 1;
    definition->aiDifficulty = kDefaultAiDifficulty;
    definition->actorId = -1;
    definition->SetTeam(team);
    definition->SetPosition(at);
    definition->SetRotation(DefinitionAngles(rotation));
    definition->UpdateTransform();

    // 7. The object.
    GameObject* tank = mode->SpawnTankFromDef(definition);
    if (tank)
        mode->PlaceObject(tank, at, direction);
    return tank;
}

void GMScript::DrillLevelRange(int drillSet, int& minLevel, int& maxLevel)
{
    minLevel = std::clamp(drillSet - 1, 1, 100);
    // A set below 1 still asks for a level the generator has.
    maxLevel = std::max(std::min(drillSet + 2, 100), minLevel);
}

void GMScript::SpawnTankGroup(const Vector3& position, const Vector3& direction, GameObject* target,
                              bool showMarkers, const char* name)
{
    markedUnits.Clear();
    Vector3 forward = direction;
    const float length3 = std::sqrt(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z);
    if (length3 > 0.0f)
        forward = forward * (1.0f / length3);
    float dx = forward.x, dz = forward.z;
    const float length2 = std::sqrt(dx * dx + dz * dz);
    if (length2 > 0.0f)
    {
        dx /= length2;
        dz /= length2;
    }
    Array<GameObject*> made;
    for (int k = 0; k < groupSize; ++k)
    {
        float rx = dx, rz = dz;
        if (groupSize > 1)
        {
            const float a = kHalfPi / static_cast<float>(groupSize - 1) * static_cast<float>(k) - kHalfPi;
            rx = dx * std::cos(a) - dz * std::sin(a);
            rz = dx * std::sin(a) + dz * std::cos(a);
        }
        const Vector3 at(position.x + rx * MISSION_GROUP_SPACING, position.y, position.z + rz * MISSION_GROUP_SPACING);
        DebugLog("\nADDING TANK CFG %d", 0);
        if (GameObject* tank = SpawnMissionTank(at, direction, 0, nullptr, 1, ""))
            made.Add(tank);
    }
    for (GameObject* tank : made)
    {
        AdjustSpawnedObject(tank);
        if (target)
            SetupDefenderAI(tank, target);
        else
            SetupUnitAI(tank, name);
        spawnedUnits.Add(tank);
        markedUnits.Add(tank);
        if (showMarkers)
            AnnounceToHud(tank);
    }
}

void GMScript::AnnounceToHud(GameObject* unit)
{
    GameMode* mode = GetCurrentGameMode();
    GameHUD* hud = mode ? mode->GetHud() : nullptr;
    if (unit && hud && hud->viewers)
        hud->viewers->BroadcastEvent(unit, true, 0, 1);
}

void GMScript::SnapToNavMesh(float inset, const Vector3& from, Vector3& out)
{
    out = from;
    GameMode* mode = GetCurrentGameMode();
    GameNavigation* navigation = mode ? mode->GetNavigation() : nullptr;
    if (!navigation || !navigation->IsLoaded())
        return;
    Vector3 nearest;
    if (!navigation->FindNearestPoint(from, &nearest, nullptr, MISSION_NAV_EXTENT))
        return;
    out = nearest;
    const Vector3 d = out - from;
    const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
    if ((d.x == 0.0f && d.z == 0.0f) || !(squared > 0.0001f))
        return;
    out = out + d * (inset / std::sqrt(squared));
}

void GMScript::ResamplePath(float spacing, const Array<Vector3>& waypoints, Array<Vector3>& out)
{
    if (waypoints.Length() < 2)
        return;
    GameMode* mode = GetCurrentGameMode();
    GameNavigation* navigation = mode ? mode->GetNavigation() : nullptr;
    Array<Vector3> line;
    for (int i = 0; i + 1 < waypoints.Length(); ++i)
    {
        if (navigation && navigation->IsLoaded())
            navigation->FindStraightPath(waypoints[i], waypoints[i + 1], line);
        else
        {
            line.Add(waypoints[i]);
            line.Add(waypoints[i + 1]);
        }
    }
    if (line.IsEmpty())
        return;
    out.Add(line[0]);
    // Two walks of `spacing` along the polyline, each from where the last one stopped.
    int segment = 0;
    float along = 0.0f; // distance already walked into the current segment
    for (int walk = 0; walk < 2; ++walk)
    {
        float left = spacing;
        bool placed = false;
        while (segment + 1 < line.Length())
        {
            const Vector3 d = line[segment + 1] - line[segment];
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            if (along + left <= length && length > 0.0f)
            {
                along += left;
                out.Add(line[segment] + d * (along / length));
                placed = true;
                break;
            }
            left -= length - along;
            along = 0.0f;
            ++segment;
        }
        if (!placed)
            out.Add(line[line.Length() - 1]);
    }
    for (int i = 0, j = out.Length() - 1; i < j; ++i, --j)
    {
        const Vector3 kept = out[i];
        out[i] = out[j];
        out[j] = kept;
    }
}

void GMScript::RecreateUnitLifeBars(Array<HudLifeBar*>& bars, const Array<GameObject*>& units)
{
    for (int i = 0; i < bars.Length() && i < units.Length(); ++i)
    {
        HudLifeBar* old = bars[i];
        HudLifeBar* bar = CreateUnitLifeBar(units[i]);
        if (old)
        {
            bar->SetValue(old->value);
            delete old;
        }
        bars[i] = bar;
    }
}

void GMScript::DrawUnitLifeBarRow(const Array<HudLifeBar*>& bars, const Array<GameObject*>& units)
{
    constexpr int kNameFont = 2;
    constexpr int kCentred = 5; // alignment flags: centred both ways
    const float s = SpriteScale;
    const int n = units.Length();
    const float w = 95.0f * s, gap = 50.0f * s, y = 120.0f * s;
    const float first =
        0.5f * static_cast<float>(ScreenWidth) - (static_cast<float>(n - 1) * gap + static_cast<float>(n) * w) * 0.5f;
    CFont* font = GetFont(kNameFont);
    for (int i = 0; i < n; ++i)
    {
        const float x = first + static_cast<float>(i) * (w + gap);
        if (i < bars.Length() && bars[i])
        {
            HudLifeBar* bar = bars[i];
            bar->rectW = static_cast<int32_t>(w);
            bar->rectH = static_cast<int32_t>(10.0f * s);
            bar->absX = x;
            bar->absY = y;
            bar->Draw();
        }
        if (font && units[i])
        {
            const float keptX = font->scaleX, keptY = font->scaleY;
            font->scaleX = 0.75f;
            font->scaleY = 0.75f;
            font->DrawString(units[i]->GetName(), x + 0.5f * w, y - 10.0f * s, kCentred);
            font->scaleX = keptX;
            font->scaleY = keptY;
        }
    }
}

HudLifeBar* GMScript::CreateUnitLifeBar(GameObject* unit)
{
    auto* bar = new HudLifeBar(GetSprite(kLifeBarSprite, false, false), GetFont(kLifeBarFont));
    bar->SetName("LIFE_BAR");
    bar->tracked = unit;
    if (unit)
        bar->SetMaximum(unit->GetMaxLife() > 0.0f ? unit->GetMaxLife() : 0.1f);
    // The unit bar's display: text alignment 4, frame 13 (the bar sheet's), no pulse, text and bar scales.
    bar->textAlignment = 4;
    bar->pulse = false;
    return bar;
}
