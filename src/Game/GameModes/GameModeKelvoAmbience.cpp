// The ambient loop of a match and the ground snap of spawn points.
#include "Game/GameModes/GameModeKelvo.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/utils/SoundServices.h"

#include <DetourNavMeshQuery.h>

#include <cmath>
#include <cstdio>

namespace kelvoambience_detail
{
constexpr float kFadeSeconds = 3.0f;
constexpr float kWaterLimit = 150.0f; // world units of height at which the ocean falls silent
constexpr float kLandLimit = 50.0f;   // the same over land
constexpr float kWaterGain = 0.2f;
constexpr float kLandGain = 0.1f;
constexpr float kSnapDistance = 10.0f; // world units
constexpr uint16_t kSnapInclude = 3651;
constexpr uint16_t kSnapExclude = 256;

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
} // namespace kelvoambience_detail

float GameModeKelvo::s_ambientFade = kelvoambience_detail::kFadeSeconds;
int GameModeKelvo::s_ambientOverWater = -1;

// The fade and the surface are shared by every match. With the surface at -1, UpdateAmbientSound
// runs no fade until it has itself chosen a loop.
void GameModeKelvo::ResetAmbientState()
{
    s_ambientFade = kelvoambience_detail::kFadeSeconds;
    s_ambientOverWater = -1;
}

bool GameModeKelvo::IsCameraOverWater()
{
    if (m_matchKind == KELVO_KIND_MENU)
        return false;
    Scene* scene = GetScene();
    GeoTerrain* terrain = scene ? scene->world.terrain : nullptr;
    if (!terrain || !scene->camera)
        return false;
    // The cell under the camera and its neighbours: any sample below the sea counts.
    const Vector3 at = scene->camera->position;
    const float cell = terrain->GetCellSize();
    // Samples a 3 by 3 grid one terrain cell apart, so a camera just inland of the shore still
    // counts as over water.
    for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx)
            if (terrain->GetSampleHeight(at.x + dx * cell, at.z + dz * cell) < 0.0f)
                return true;
    return false;
}

void GameModeKelvo::UpdateAmbientSound()
{
    using namespace kelvoambience_detail;
    SoundServices& sound = GetSoundServices();
    if (!sound.HasAmbientStream())
        return;
    const float userVolume = GetSoundEffectsVolume();
    // Muting stops the loop instead of playing it at zero. Once the volume is back, the start
    // branch below chooses a loop for the current surface with a full fade.
    if (userVolume <= 0.0f)
    {
        sound.StopAmbient();
        return;
    }
    const bool overWater = IsCameraOverWater();
    // The fade runs down only while the camera's surface differs from the one the loop was chosen
    // for. Stopping the loop at its end lets the branch below start the other.
    if (s_ambientOverWater >= 0 && overWater != (s_ambientOverWater != 0))
    {
        s_ambientFade -= FrameTime;
        if (s_ambientFade < 0.0f)
        {
            s_ambientFade = kFadeSeconds;
            sound.StopAmbient();
        }
    }
    if (!sound.IsAmbientPlaying())
    {
        // Over land without a map ambience nothing is started, but the surface is still noted, so
        // a later move over water needs no fade first.
        s_ambientOverWater = overWater ? 1 : 0;
        s_ambientFade = kFadeSeconds;
        if (overWater)
            sound.PlayAmbient("data/sounds/ambient/Ocean.wav");
        else if (m_mapHasAmbience)
        {
            char path[128];
            std::snprintf(path, sizeof(path), "data/sounds/ambient/%s.wav", m_mapAmbience);
            sound.PlayAmbient(path);
        }
    }
    Scene* scene = GetScene();
    float height = 0.0f;
    if (scene && scene->camera)
        height = scene->camera->position.y - GetTerrainHeight(scene->camera->position);
    // Takes the surface of the chosen loop, not the camera's, so a loop fading out keeps its own
    // gain and height limit.
    sound.SetAmbientVolume(AmbientVolume(s_ambientFade, userVolume, s_ambientOverWater == 1, height));
}

float GameModeKelvo::AmbientVolume(float fade, float userVolume, bool overWater, float height)
{
    using namespace kelvoambience_detail;
    const float limit = overWater ? kWaterLimit : kLandLimit;
    // With fade 1.5, user volume 0.8 and height 75 over water: 0.5 x 0.8 x 0.2 x 0.5 = 0.04. A
    // camera below the ground counts as height 0.
    return Clamp(fade / kFadeSeconds, 0.0f, 1.0f) * userVolume * (overWater ? kWaterGain : kLandGain) *
           (1.0f - Clamp(height, 0.0f, limit) / limit);
}

void GameModeKelvo::SnapToGround(const Vector3& position, Vector3& out)
{
    using namespace kelvoambience_detail;
    // Stays the result when there is no loaded navigation or no polygon is found.
    out = position;
    if (m_navigation && m_navigation->IsLoaded() && m_navigation->GetQuery())
    {
        dtQueryFilter& filter = m_navigation->GetFilter();
        // The filter belongs to the navigation, so its flags are saved here and put back after the
        // query; a return in between would leave them changed for its other users.
        const unsigned short include = filter.getIncludeFlags();
        const unsigned short exclude = filter.getExcludeFlags();
        filter.setIncludeFlags(kSnapInclude);
        filter.setExcludeFlags(kSnapExclude);
        const float centre[3] = {position.x, position.y, position.z};
        const float extents[3] = {100000.0f, 0.0f, 100000.0f};
        dtPolyRef poly = 0;
        float nearest[3] = {position.x, position.y, position.z};
        // The query can succeed without finding a polygon, so the reference is checked too.
        if (dtStatusSucceed(m_navigation->GetQuery()->findNearestPoly(centre, extents, &filter, &poly, nearest)) &&
            poly)
            out = Vector3(nearest[0], nearest[1], nearest[2]);
        filter.setIncludeFlags(include);
        filter.setExcludeFlags(exclude);
    }
    // Measured at the moved point. A mesh height of 12 over ground at 5 becomes 5; a height of 20
    // stays.
    const float ground = GetTerrainHeight(out);
    if (std::fabs(out.y - ground) < kSnapDistance)
        out.y = ground;
}
