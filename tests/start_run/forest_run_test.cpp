// The running game under Xvfb on the sample forest (KORVANE_START_MAP=sample_forest, free-for-all): the player's
// tank is put 40 m south of the wood facing it, with every computer tank standing, and the frame is read with
// the forest drawn and with it switched off. The trees cover a good part of the view: many pixels change, and
// the changed ones are the trees' own colours (crowns green over red and blue, or trunks' brown). Then the
// forward key drives the tank into the wood: the trees it touches fall (a frame is read while one falls).
// Frames under build/test_screens.
#include "Game/GameObjects/TankObject.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GroundAssets/ProceduralForest/ProceduralForest.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"
#include "tools/datagen/ForestLayout.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kForestRunWidth = 480;
constexpr int kForestRunHeight = 270;
constexpr int kForestRunPlace = 30;    // match frames: the tank is put in front of the wood
constexpr int kForestRunWith = 240;    // read with the forest
constexpr int kForestRunHide = 242;    // the forest switched off
constexpr int kForestRunWithout = 246; // read without it
constexpr int kForestRunDrive = 250;   // the forward key goes down
constexpr int kForestRunFallingRead = 30; // frames after the first fall: the frame read while it falls
constexpr int kForestRunDriveFrames = 60 * 25;
constexpr int kForestRunMaxPasses = 6000;

struct ForestRun
{
    int passes = 0;
    int framesInMatch = 0;
    bool hadForest = false;
    int nearTrees = 0;
    int firstFall = 0; // match frame of the first fall seen
    int mostFalls = 0;
    bool keyDown = false;
    bool readFalling = false;
    std::vector<uint8_t> with, without, falling;
};
ForestRun g_forestRun;

ProceduralForest* RunForest()
{
    Scene* scene = GetScene();
    return scene ? scene->world.forest : nullptr;
}

void PlaceFacingTheWood(GameMode* mode)
{
    TankObject* player = mode->GetPlayerObject() ? mode->GetPlayerObject()->AsTank() : nullptr;
    for (GameObject* object : mode->GetObjects())
        if (GameActor* actor = object != player && object ? object->GetActor() : nullptr; actor && actor->GetAI())
            actor->GetAI()->SetEnabled(false);
    Scene* scene = GetScene();
    if (!player || !scene || !scene->world.terrain)
        return;
    const float x = 0.0f, z = kForestSampleMinZ - 40.0f;
    Matrix m; // drives along its -Z: +Z points south, so it faces north into the wood
    m.m[0] = -1.0f, m.m[10] = -1.0f;
    m.m[12] = x, m.m[13] = scene->world.terrain->GetHeight(x, z) + 1.5f, m.m[14] = z;
    player->SetTransform(m);
    player->SetPosition(Vector3(m.m[12], m.m[13], m.m[14]));
    player->throttleInput = player->steerInput = 0.0f;
    // A turret held in world space (the player's default) keeps its bearing through the move, and the view
    // with it: the view is turned behind the tank, as the camera sets it when it starts following one (a player
    // would turn it there with the pointer), and the turret follows the view.
    if (GameCamera* camera = mode->GetCamera())
        camera->ResetAngles();
}

void ForestRunKey(bool down)
{
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = SDL_SCANCODE_W;
    event.key.keysym.sym = SDL_GetKeyFromScancode(SDL_SCANCODE_W);
    SDL_PushEvent(&event);
    g_forestRun.keyDown = down;
}

void ForestRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ForestRun& r = g_forestRun;
    ++r.passes;
    GameScreen* screen = GameScreen::GetInstance();
    GameMode* mode = GetCurrentGameMode();
    if (GetCurrentScreen() == screen && screen->IsReady() && mode)
    {
        const int f = ++r.framesInMatch;
        ProceduralForest* forest = RunForest();
        r.hadForest = r.hadForest || forest != nullptr;
        if (f == kForestRunPlace)
            PlaceFacingTheWood(mode);
        if (f == kForestRunWith && forest)
            r.nearTrees = forest->GetNearTotal();
        if (forest)
            forest->enabled = f < kForestRunHide || f > kForestRunWithout;
        if (f == kForestRunDrive)
            ForestRunKey(true);
        const int falls = forest ? forest->GetTreeFalls().Length() : 0;
        r.mostFalls = std::max(r.mostFalls, falls);
        if (falls > 0 && r.firstFall == 0)
            r.firstFall = f;
        r.readFalling = r.firstFall > 0 && f == r.firstFall + kForestRunFallingRead;
    }
    const bool done = !r.falling.empty() || r.framesInMatch > kForestRunDrive + kForestRunDriveFrames;
    if (done || r.passes >= kForestRunMaxPasses)
    {
        if (r.keyDown)
            ForestRunKey(false);
        RequestQuit(params);
    }
}

void ForestRunCapture()
{
    const int f = g_forestRun.framesInMatch;
    std::vector<uint8_t>* into = f == kForestRunWith          ? &g_forestRun.with
                                 : f == kForestRunWithout     ? &g_forestRun.without
                                 : g_forestRun.readFalling ? &g_forestRun.falling
                                                              : nullptr;
    if (into && into->empty())
        GameRunReadFrame(*into, kForestRunWidth, kForestRunHeight);
}

void ForestRunSave(const std::filesystem::path& path, const std::vector<uint8_t>& rgba)
{
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png(path.c_str(), kForestRunWidth, kForestRunHeight, 4, rgba.data(), kForestRunWidth * 4),
              0);
    stbi_flip_vertically_on_write(0);
}
} // namespace

TEST(ForestRun, TheWoodIsDrawnInItsTreesColoursAndTheTankFellsTheTreesItDrivesInto)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    g_forestRun = ForestRun{};
    setenv("KORVANE_START_MAP", "sample_forest", 1);
    setenv("KORVANE_START_MODE", "3", 1);
    const GameRunResult run = RunGameForTest("424302", kForestRunWidth, kForestRunHeight, &ForestRunProbe,
                                             &ForestRunCapture);
    unsetenv("KORVANE_START_MAP");
    unsetenv("KORVANE_START_MODE");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(g_forestRun.hadForest) << "passes: " << g_forestRun.passes;
    ASSERT_FALSE(g_forestRun.with.empty()) << "frames in match: " << g_forestRun.framesInMatch;
    ASSERT_FALSE(g_forestRun.without.empty());
    std::filesystem::create_directories(run.buildDir / "test_screens");
    ForestRunSave(run.buildDir / "test_screens" / "forest_run_with.png", g_forestRun.with);
    ForestRunSave(run.buildDir / "test_screens" / "forest_run_without.png", g_forestRun.without);
    EXPECT_GT(g_forestRun.nearTrees, 0) << "near trees collected around the camera";
    EXPECT_GT(g_forestRun.mostFalls, 0) << "driving into the wood fells trees (frames in match: "
                                        << g_forestRun.framesInMatch << ")";
    if (!g_forestRun.falling.empty())
        ForestRunSave(run.buildDir / "test_screens" / "forest_run_falling.png", g_forestRun.falling);
    RecordProperty("most_falls", g_forestRun.mostFalls);

    const std::vector<uint8_t>& a = g_forestRun.with;
    const std::vector<uint8_t>& b = g_forestRun.without;
    int changed = 0, treeColoured = 0;
    for (size_t i = 0; i + 3 < a.size(); i += 4)
    {
        const int d = std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]);
        if (d < 40)
            continue;
        ++changed;
        const int r = a[i], g = a[i + 1], bl = a[i + 2];
        const bool crown = g > r + 15 && g > bl + 15;
        const bool trunk = r > bl + 15 && g > bl;
        treeColoured += crown || trunk;
    }
    const int pixels = kForestRunWidth * kForestRunHeight;
    EXPECT_GT(changed, pixels / 20) << "the wood covers a part of the view";
    EXPECT_GT(treeColoured, changed * 6 / 10) << "the changed pixels are the trees' colours";
    RecordProperty("changed_pixels", changed);
    RecordProperty("tree_coloured_pixels", treeColoured);
}
