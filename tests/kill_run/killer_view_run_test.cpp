// The running game under Xvfb in the sample skirmish's team deathmatch (KORVANE_START_MAP=sample_skirmish,
// KORVANE_START_MODE=4): once the match has settled, an enemy tank's hit destroys the player's tank (a test
// hook; the respawn delay is set to 4 s). The camera watches the killer until the tank comes back, then
// returns behind the player's tank. Frames of both views go to build/test-output/killer_view_*.png.
#include "Game/GameObjects/TankCamera.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/HitInfo.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "platforms/linux/GLWindow.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int kViewRunWidth = 640;
constexpr int kViewRunHeight = 360;
constexpr int kViewRunMaxPasses = 1500;
constexpr int kViewRunSettleFrames = 20;  // frames of the match before the kill
constexpr int kViewRunSettleAfter = 30;   // frames for the view to settle behind the respawned tank

struct ViewRun
{
    int passes = 0;
    int stage = 0; // 0 settle, 1 killed, 2 killer seen, 3 respawned, 4 done
    int framesInMatch = 0;
    int respawnedAt = 0;
    TankObject* player = nullptr;
    GameObject* killer = nullptr; // compared with the match's objects before any use
    bool followedKiller = false;  // mode 9 on the killer right after the kill
    float killerViewCos = -2.0f;  // camera forward against the way to the killer, at the killer frame
    bool stillOnKillerAtRespawn = false;
    int modeAfterRespawn = -1;
    bool targetIsPlayer = false;
    bool orbitCleared = false;
    float playerViewCos = -2.0f;
    float playerDistance = -1.0f;
    int lastMode = -1;          // the camera's mode at the last pass of stage 1 (for the report)
    float lastApproach = -1.0f;
    bool killerListed = false;
    std::string history; // the camera's mode and approach time over the first passes after the kill
    bool captureNext = false;
    std::string captureName;
    std::map<std::string, std::vector<uint8_t>> frames;
};
ViewRun g_viewRun;

bool StillInMatch(GameMode* mode, GameObject* object)
{
    for (GameObject* listed : mode->GetObjects())
        if (listed == object)
            return true;
    return false;
}

// The cosine between the camera's forward axis and the way from the camera to the point.
float ViewCos(GameCamera* camera, const Vector3& point)
{
    Vector3 to = point - camera->position;
    const float length = to.Length();
    if (length <= 1e-3f)
        return 1.0f;
    to = to * (1.0f / length);
    const Vector3 forward = camera->orientation.GetForward();
    return forward.x * to.x + forward.y * to.y + forward.z * to.z;
}

void ViewRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ViewRun& r = g_viewRun;
    if (++r.passes >= kViewRunMaxPasses || r.stage == 4)
    {
        RequestQuit(params);
        return;
    }
    GameScreen* screen = GameScreen::GetInstance();
    if (GetCurrentScreen() != screen || !screen->IsReady())
        return;
    GameMode* mode = GetCurrentGameMode();
    GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    auto* player = mode ? dynamic_cast<TankObject*>(mode->GetPlayerObject()) : nullptr;
    if (!camera || !player)
        return;
    ++r.framesInMatch;
    switch (r.stage)
    {
    case 0:
    {
        if (r.framesInMatch < kViewRunSettleFrames || player->GetState() != GAMEOBJECT_ALIVE)
            return;
        for (GameObject* object : mode->GetObjects())
            if (object->AsTank() && object != player && object->IsEnabledAndAlive() && player->IsEnemy(object))
                r.killer = object;
        if (!r.killer)
            return;
        mode->GetSetupSettings().respawnTimer = 4;
        r.player = player;
        HitInfo hit;
        hit.attacker = r.killer;
        hit.flags = 1;
        player->SetLife(0.0f);
        player->SetStateFromHit(GAMEOBJECT_DESTROYED, &hit);
        r.followedKiller = camera->mode == CAMERA_MODE_FOLLOW && camera->orbited == r.killer;
        r.stage = 1;
        return;
    }
    case 1:
        // The approach over, the camera orbits the killer: its frame is kept.
        r.lastMode = camera->mode;
        r.lastApproach = camera->approachLeft;
        r.killerListed = StillInMatch(mode, r.killer);
        if (r.history.size() < 600)
            r.history += std::to_string(camera->mode) + ":" + std::to_string(camera->approachLeft).substr(0, 4) + "/" +
                         std::to_string(player->GetState()) + " ";
        if (!r.killerListed || camera->mode != CAMERA_MODE_FOLLOW || camera->approachLeft > 0.0f)
            return;
        r.killerViewCos = ViewCos(camera, r.killer->GetPosition());
        r.captureNext = true;
        r.captureName = "killer";
        r.stage = 2;
        return;
    case 2:
        if (player->GetState() != GAMEOBJECT_ALIVE || !player->IsEnabled())
        {
            r.stillOnKillerAtRespawn = camera->mode == CAMERA_MODE_FOLLOW;
            return;
        }
        r.modeAfterRespawn = camera->mode;
        r.targetIsPlayer = camera->target == player;
        r.orbitCleared = camera->orbited == nullptr;
        r.respawnedAt = r.framesInMatch;
        r.stage = 3;
        return;
    case 3:
        if (r.framesInMatch - r.respawnedAt < kViewRunSettleAfter)
            return;
        r.playerViewCos = ViewCos(camera, player->GetPosition());
        r.playerDistance = (player->GetPosition() - camera->position).Length();
        r.captureNext = true;
        r.captureName = "respawned";
        r.stage = 4;
        return;
    default:
        return;
    }
}

void ViewRunCapture()
{
    ViewRun& r = g_viewRun;
    if (!r.captureNext)
        return;
    r.captureNext = false;
    GameRunReadFrame(r.frames[r.captureName], kViewRunWidth, kViewRunHeight);
}
} // namespace

TEST(KillerViewRun, ThePlayersDeathShowsTheKillerAndTheRespawnTheTank)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    setenv("KORVANE_START_MAP", "sample_skirmish", 1);
    setenv("KORVANE_START_MODE", "4", 1);
    g_viewRun = ViewRun{};
    const GameRunResult run =
        RunGameForTest("424409", kViewRunWidth, kViewRunHeight, &ViewRunProbe, &ViewRunCapture);
    unsetenv("KORVANE_START_MODE");
    unsetenv("KORVANE_START_MAP");
    const ViewRun& r = g_viewRun;
    EXPECT_EQ(run.exitCode, 0);

    const std::filesystem::path folder = run.buildDir / "test-output";
    std::filesystem::create_directories(folder);
    stbi_flip_vertically_on_write(1);
    for (const auto& [name, rgba] : r.frames)
        EXPECT_NE(stbi_write_png((folder / ("killer_view_" + name + ".png")).c_str(), kViewRunWidth, kViewRunHeight,
                                 4, rgba.data(), kViewRunWidth * 4),
                  0);
    stbi_flip_vertically_on_write(0);

    ASSERT_EQ(r.stage, 4) << "passes " << r.passes << ", frames " << r.framesInMatch << ", followed the killer "
                          << r.followedKiller << ", camera mode " << r.lastMode << ", approach left "
                          << r.lastApproach << ", killer listed " << r.killerListed << "\n" << r.history;
    EXPECT_TRUE(r.followedKiller);
    EXPECT_GT(r.killerViewCos, 0.9f) << "the killer is in the middle of the view";
    EXPECT_TRUE(r.stillOnKillerAtRespawn) << "the view stays on the killer while the tank is gone";
    EXPECT_EQ(r.modeAfterRespawn, CAMERA_MODE_TANK);
    EXPECT_TRUE(r.targetIsPlayer);
    EXPECT_TRUE(r.orbitCleared);
    EXPECT_GT(r.playerViewCos, 0.8f) << "the tank is ahead of the camera again";
    EXPECT_LT(r.playerDistance, 25.0f) << "the camera is behind the tank, not out at the orbit";
    for (const auto& [name, rgba] : r.frames)
        EXPECT_GT(GameRunCountColours(rgba), 20) << name;
}
