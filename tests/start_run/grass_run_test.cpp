// The running game under Xvfb on the sample match (KORVANE_START_MAP=sample_match): the map's grass field is
// made from its ".bit" mask and drawn; the player's tank is put on the meadow, facing north, with every computer
// tank standing, and the frame is read with the grass drawn and with the grass layer switched off: many ground
// pixels change, and the changed ones are the blades' green. The mask has no grass on the roads. Then the tank
// is put on the mud patch and on the sand patch of the effect map: the surface kind under its tracks is the
// painted one (5, then 8). Frames under build/test_screens.
#include "Game/GameObjects/TankObject.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GroundAssets/FxMap.h"
#include "SDK/GroundAssets/Grass.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kGrassRunWidth = 480;
constexpr int kGrassRunHeight = 270;
constexpr int kGrassRunPlace = 30;      // match frames: the tank is put on the meadow
constexpr int kGrassRunWith = 150;      // read with the grass (the field is complete after N / 10 steps)
constexpr int kGrassRunHide = 152;      // the grass layer switched off
constexpr int kGrassRunWithout = 156;   // read without it
constexpr int kGrassRunMud = 160;       // the tank is put on the mud patch
constexpr int kGrassRunMudProbe = 200;
constexpr int kGrassRunSand = 210;      // and on the sand patch
constexpr int kGrassRunSandProbe = 250;
constexpr int kGrassRunMaxPasses = 6000;

// The effect map's cells are 2000 / 256 units; the patches' centres (cells (112, 170) and (144, 170)).
const Vector3 kMeadow(-300.0f, 0.0f, -300.0f);
const Vector3 kMud(-125.0f, 0.0f, 330.0f);
const Vector3 kSand(125.0f, 0.0f, 330.0f);
const Vector3 kRoad(-300.0f, 0.0f, 480.0f); // the asphalt road across the map

struct GrassRun
{
    int passes = 0;
    int framesInMatch = 0;
    bool hadGrass = false;
    bool grassOnMeadow = false;
    bool grassOnRoad = true;
    int instances = 0;
    int mudKind = -2;
    int sandKind = -2;
    std::vector<uint8_t> with, without;
};
GrassRun g_grassRun;

void PlaceTank(GameMode* mode, const Vector3& at)
{
    TankObject* player = mode->GetPlayerObject() ? mode->GetPlayerObject()->AsTank() : nullptr;
    for (GameObject* object : mode->GetObjects())
        if (GameActor* actor = object != player && object ? object->GetActor() : nullptr; actor && actor->GetAI())
            actor->GetAI()->SetEnabled(false);
    Scene* scene = GetScene();
    if (!player || !scene || !scene->world.terrain)
        return;
    Matrix m; // drives along its -Z: facing north
    m.m[12] = at.x, m.m[13] = scene->world.terrain->GetHeight(at.x, at.z) + 1.5f, m.m[14] = at.z;
    player->SetTransform(m);
    player->SetPosition(Vector3(m.m[12], m.m[13], m.m[14]));
    player->throttleInput = player->steerInput = 0.0f;
}

int KindUnderPlayer(GameMode* mode)
{
    GameObject* player = mode->GetPlayerObject();
    FxMap* map = mode->GetFxMap();
    return player && map ? map->GetSurfaceAtPoint(player->GetPosition()) : -2;
}

void GrassRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    GrassRun& r = g_grassRun;
    ++r.passes;
    GameScreen* screen = GameScreen::GetInstance();
    GameMode* mode = GetCurrentGameMode();
    if (GetCurrentScreen() == screen && screen->IsReady() && mode)
    {
        const int f = ++r.framesInMatch;
        Scene* scene = GetScene();
        Grass* grass = scene ? scene->world.grass : nullptr;
        if (grass && !r.hadGrass)
        {
            r.hadGrass = true;
            r.grassOnMeadow = grass->HasGrassAt(kMeadow);
            r.grassOnRoad = grass->HasGrassAt(kRoad) || grass->HasGrassAt(Vector3(0.0f, 0.0f, -300.0f));
        }
        if (f == kGrassRunPlace)
            PlaceTank(mode, kMeadow);
        if (f == kGrassRunWith && grass)
            r.instances = int(grass->GetInstanceCount());
        g_SceneLayers.grass = f < kGrassRunHide || f > kGrassRunWithout;
        if (f == kGrassRunMud)
            PlaceTank(mode, kMud);
        if (f == kGrassRunMudProbe)
            r.mudKind = KindUnderPlayer(mode);
        if (f == kGrassRunSand)
            PlaceTank(mode, kSand);
        if (f == kGrassRunSandProbe)
            r.sandKind = KindUnderPlayer(mode);
    }
    if (r.framesInMatch > kGrassRunSandProbe || r.passes >= kGrassRunMaxPasses)
    {
        g_SceneLayers.grass = true;
        RequestQuit(params);
    }
}

void GrassRunCapture()
{
    const int f = g_grassRun.framesInMatch;
    std::vector<uint8_t>* into = f == kGrassRunWith      ? &g_grassRun.with
                                 : f == kGrassRunWithout ? &g_grassRun.without
                                                         : nullptr;
    if (into && into->empty())
        GameRunReadFrame(*into, kGrassRunWidth, kGrassRunHeight);
}

// A changed pixel is the grass's when it is green over red and blue: the blades' texture colour (150, 230, 40),
// lit and fogged by the scene, stays so.
bool IsGrassPixel(const uint8_t* p) { return p[1] > p[0] + 8 && p[1] > p[2] + 8; }
} // namespace

TEST(GrassRun, TheMeadowShowsGrassAndThePaintedPatchesAreUnderTheTracks)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    g_grassRun = GrassRun{};
    setenv("KORVANE_START_MAP", "sample_match", 1);
    const GameRunResult run = RunGameForTest("424303", kGrassRunWidth, kGrassRunHeight, &GrassRunProbe,
                                             &GrassRunCapture);
    unsetenv("KORVANE_START_MAP");
    g_SceneLayers.grass = true;
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_TRUE(g_grassRun.hadGrass) << "passes: " << g_grassRun.passes;
    EXPECT_TRUE(g_grassRun.grassOnMeadow);
    EXPECT_FALSE(g_grassRun.grassOnRoad) << "no grass on the roads";
    ASSERT_FALSE(g_grassRun.with.empty()) << "frames in match: " << g_grassRun.framesInMatch;
    ASSERT_FALSE(g_grassRun.without.empty());
    GameRunSaveShot(run.buildDir, kGrassRunWidth, kGrassRunHeight, "grass_run_with.png", g_grassRun.with);
    GameRunSaveShot(run.buildDir, kGrassRunWidth, kGrassRunHeight, "grass_run_without.png", g_grassRun.without);
    EXPECT_GT(g_grassRun.instances, 0);
    // The frames differ by the grass layer (and the sky's clouds, above the ground): the ground's pixels that
    // change are the grass's own. Rows are read from the bottom; the ground fills the lower 55 %.
    const std::vector<uint8_t>& a = g_grassRun.with;
    const std::vector<uint8_t>& b = g_grassRun.without;
    int changed = 0, grassColoured = 0;
    const size_t groundEnd = std::min(a.size(), size_t(kGrassRunWidth) * (kGrassRunHeight * 55 / 100) * 4);
    for (size_t i = 0; i + 3 < groundEnd; i += 4)
    {
        const int d = std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]);
        if (d < 40)
            continue;
        ++changed;
        grassColoured += IsGrassPixel(&a[i]);
    }
    RecordProperty("changed_pixels", changed);
    RecordProperty("grass_coloured_pixels", grassColoured);
    EXPECT_GT(changed, kGrassRunWidth * kGrassRunHeight / 50) << "grass on the meadow";
    EXPECT_GT(grassColoured, changed * 6 / 10) << "the changed pixels are the grass's colour";
    EXPECT_EQ(g_grassRun.mudKind, 5) << "MUD under the tracks";
    EXPECT_EQ(g_grassRun.sandKind, 8) << "SAND under the tracks";
}
