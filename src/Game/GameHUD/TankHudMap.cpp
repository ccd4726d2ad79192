/*
 * Draws a terrain picture under the engine map's markers. The constructor picks the style and
 * loads the picture. While the widget is shown, Update refreshes the markers, the view's yaw and
 * the marker switch; Draw turns that state into quads and hands over to HudMap::Draw for the rest.
 * The geometry sits in static helpers that use no widget state, so it can be checked with numbers
 * alone. Draw reads only the stored rotation, so without Update the minimap stops turning with the
 * camera.
 */
#include "Game/GameHUD/TankHudMap.h"

#include "Game/GameModes/GameModeFFA.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/IHudEntity.h"
#include "SDK/GameObjects/ObjectHitsInformation.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/GroundAssets/MapRecords.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/utils/FileSystem.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr float kMapPi = 3.14159265f;
constexpr int kMapNeutralTeam = 126;
constexpr int kMapEnemyRelation = 2;
} // namespace

// Leaves colour as it was when the player or the marked object is missing, or when no case fits
// and the object has no team. Waypoint green is tested only outside a free-for-all; inside one, an
// object that is not an enemy falls through to its team's colour.
void HEMapTank::UpdateColour()
{
    GameMode* mode = GetCurrentGameMode();
    GameObject* player = mode ? mode->GetPlayerObject() : nullptr;
    GameObject* object = target ? target->AsGameObject() : nullptr;
    if (!player || !object)
        return;
    if (dynamic_cast<GameModeFFA*>(mode))
    {
        GameTeamList* teams = mode->GetTeamList();
        if (teams && teams->GetRelation(object->GetTeamId(), player->GetTeamId()) == kMapEnemyRelation)
        {
            colour = Color(255, 0, 0, 255);
            return;
        }
    }
    else if (object->AsWayPoint())
    {
        colour = Color(0, 128, 0, 255);
        return;
    }
    if (GameTeam* team = object->GetTeam())
        colour = team->GetColor();
}

bool TankHudMap::PicturePath(const char* folder, const char* name, char* out, int capacity)
{
    // Emptied before the checks, so a refused name leaves an empty string and not an old path.
    if (capacity > 0)
        out[0] = 0;
    // A picture name from the map file stays inside the data folder.
    if (!folder || !name || !name[0] || !IsSafeRelativeName(name) || capacity <= 0)
        return false;
    // snprintf returns the length it wanted without the terminator, so n >= capacity means a cut
    // path, which is refused. Folder "data" and name "a.png" make 10 characters: capacity 11
    // passes, 10 fails.
    const int n = std::snprintf(out, size_t(capacity), "%s/%s", folder, name);
    if (n < 0 || n >= capacity)
    {
        out[0] = 0;
        return false;
    }
    return true;
}

TankHudMap::TankHudMap(CSprite* sprite_, CFont* font_, bool bigStyle) : HudMap(sprite_, font_)
{
    followed = nullptr;
    drawMarkers = true;
    rotation = 0.0f;
    bigMapMode = bigStyle ? 1 : 0;
    range = DEFAULT_RANGE;
    enabled = false;
    GameMode* mode = GetCurrentGameMode();
    MapDocument* document = mode ? mode->GetMapDocument() : nullptr;
    char path[700];
    if (document && document->terrain &&
        PicturePath(mode->GetDataFolder(), document->terrain->minimapName, path, int(sizeof(path))))
    {
        // A failed load leaves mapTexture null, and GetPicture then falls back to the scene's
        // view. The reference added here is the one the destructor releases.
        mapTexture = LoadTexture(path, FilterState::Linear, WrapState::Clamp, false);
        if (mapTexture)
            mapTexture->AddReference();
    }
}

TankHudMap::~TankHudMap()
{
    if (mapTexture)
        mapTexture->ReleaseReference();
    mapTexture = nullptr;
}

HudEntity* TankHudMap::NewEntity(IHudEntity* /*target*/) { return new HEMapTank(); }

// Both components are negated, so looking along -z gives 0 and along -x gives a quarter turn. Draw
// makes up for the reversed direction.
float TankHudMap::CameraYaw(float dx, float dz) { return std::atan2(-dx, -dz); }

Texture2D* TankHudMap::GetPicture() const
{
    if (mapTexture)
        return mapTexture;
    const Scene* scene = GetScene();
    return scene ? scene->topViewTexture : nullptr;
}

bool TankHudMap::MinimapQuad(float w, float worldSize, float mapRange, float px, float pz, float* side, float* ox,
                             float* oy)
{
    // Written as negated comparisons so that NaN is refused too; the outputs are not touched in
    // that case.
    if (!(mapRange > 0.0f) || !(worldSize > 0.0f))
        return false;
    // The picture is taken to span 2 * worldSize units, and half the widget shows mapRange units.
    // With w 200, worldSize 1000 and range 500, t is 400; an owner at px 250 gives ox = 0.25 * 400
    // * 0.5 = 50 pixels.
    const float t = w * worldSize / mapRange;
    *side = t;
    *ox = px / worldSize * t * 0.5f;
    *oy = pz / worldSize * t * 0.5f;
    return std::isfinite(*ox) && std::isfinite(*oy) && std::isfinite(t);
}

bool TankHudMap::IsOnMap(HudEntity* marker)
{
    if (!marker || !marker->target)
        return false;
    GameObject* object = marker->target->AsGameObject();
    if (!object || !object->IsEnabledAndAlive())
        return false;
    // An objective passes before the marker frame, the map flag and the team are looked at.
    if (marker->IsObjective())
        return true;
    return marker->GetMarkerFrame(0) >= 0 && marker->target->ShowsOnMap(false) &&
           (marker->target->GetTeamId() != kMapNeutralTeam || !object->AsTank());
}

void TankHudMap::Update()
{
    if (!shown)
        return;
    for (HudEntity* entity : m_entities)
        entity->Update();
    GameMode* mode = GetCurrentGameMode();
    // Without a mode or camera the last rotation stays in use.
    if (GameCamera* camera = mode ? mode->GetCamera() : nullptr)
        rotation = CameraYaw(camera->forward.x, camera->forward.z);
    // Switched on again at each update, so the markers come back once critical 0 has recovered. A
    // value of 0.49 hides them, 0.5 does not.
    drawMarkers = true;
    GameObject* player = mode ? mode->GetPlayerObject() : nullptr;
    if (player && player->AsTank())
        if (ObjectHitsInformation* hits = player->GetHitsInformation(); hits && hits->GetCriticalCount() > 0)
            drawMarkers = !(hits->GetCritical(0) < TERRAIN_CRITICAL_LIMIT);
}

void TankHudMap::DrawPicture(Texture2D* picture, float cx, float cy, float side, float pivotX, float pivotY,
                             float angle)
{
    CLib2D* lib = CLib2D::GetInstance();
    if (!lib)
        return;
    lib->Flush(CLib2D::DRAW_COLOR_TEX);
    lib->SetTexture(picture);
    // The quad is placed by its top left corner, half a side from the centre. The pivot is
    // separate because the minimap turns about the widget's centre, not the picture's.
    CLib2D::TQuad q = {cx - side * 0.5f, cy - side * 0.5f, side, side, 0.0f, 0.0f, 1.0f, 1.0f, {255, 255, 255, 255}};
    lib->DrawQuad(pivotX, pivotY, q, angle, nullptr);
    lib->Flush(CLib2D::DRAW_COLOR_TEX);
}

void TankHudMap::Draw()
{
    if (!shown || !visible)
        return;
    const float x = absX, y = absY, w = float(rectW), h = float(rectH);
    const Scene* scene = GetScene();
    Texture2D* picture = GetPicture();
    CLib2D* lib = CLib2D::GetInstance();
    if (bigMapMode != 0)
    {
        if (lib)
        {
            lib->Flush(CLib2D::DRAW_COLOR_TEX);
            lib->FillRect(0.0f, 0.0f, float(ScreenWidth), float(ScreenHeight), 0, 0, 0, 180, true);
            lib->Flush(CLib2D::DRAW_COLOR);
        }
        if (picture)
            DrawPicture(picture, x, y, w, x, y, 0.0f);
    }
    else if (drawTerrain && picture && scene && owningHud && owningHud->GetOwner() && lib)
    {
        const int inset = int(5.0f * SpriteScale);
        GameObject* owner = owningHud->GetOwner();
        const Vector3 p = owner->GetPosition();
        float side = 0.0f, ox = 0.0f, oy = 0.0f;
        // When no quad can be made only the terrain is left out; the markers are still drawn
        // below.
        if (MinimapQuad(w, scene->topViewSize, range, p.x, p.z, &side, &ox, &oy))
        {
            lib->PushClip();
            lib->Flush(CLib2D::DRAW_COLOR_TEX);
            lib->SetClipRect(x - w * 0.5f + float(inset), y - h * 0.5f + float(inset), w - 2.0f * float(inset),
                             h - 2.0f * float(inset));
            // The fill shows through wherever the turned picture does not reach, such as near the
            // edge of the world.
            lib->FillRect(0.0f, 0.0f, float(ScreenWidth), float(ScreenHeight), 90, 90, 110, 255, true);
            lib->Flush(CLib2D::DRAW_COLOR);
            // Subtracting the offset brings the owner's spot to the widget's centre. Half a turn
            // undoes the reversed direction in CameraYaw: looking along +z yields minus or plus
            // pi, and the sum is no turn or a full one.
            DrawPicture(picture, x - ox, y - oy, side, x, y, rotation + kMapPi);
            lib->PopClip();
        }
    }
    HudMap::Draw();
}
