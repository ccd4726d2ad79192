// The running game under Xvfb from a plain start (no start-up map): the hangar behind the main menu builds
// its traffic (the generated hangar's ground, air and water paths) and the vehicles move. Two frames a second
// of scene time apart are read back; the pixels round the vehicles' places in either frame differ between
// them, and the ground vehicles' colour shows there. The frames go to build/test_screens.
#include "Game/GameModes/GameModeMenu.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/MainMenuFrame.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"
#include "support/GameRun.h"

#include "stb_image_write.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kTrafficRunWidth = 640;
constexpr int kTrafficRunHeight = 360;
constexpr int kTrafficMaxPasses = 3000;
constexpr int kTrafficSettlePasses = 30;

struct TrafficShot
{
    std::vector<uint8_t> rgba;
    Matrix projView;
    float sceneTime = 0.0f;
    std::vector<Vector3> vehicles; // the places of the vehicles written for the view
};

struct TrafficRun
{
    int passes = 0;
    int menuPasses = 0;
    GameRunPress press;
    bool captureNext = false;
    int paths = 0;
    int types = 0;
    TrafficShot shots[2];
    int shotCount = 0;
};
TrafficRun g_traffic;

std::vector<Vector3> TrafficRunVehicles(const EnvObjects& env)
{
    std::vector<Vector3> out;
    for (const TrafficKind& kind : env.trafficKinds)
        for (const TrafficType* type : kind.types)
        {
            for (int i = 0; i < type->nearCount; ++i)
                out.push_back(env.trafficRecords[type->nearOffset / 60 + size_t(i)].position);
            for (int i = 0; i < type->farCount; ++i)
                out.push_back(env.trafficRecords[type->farOffset / 60 + size_t(i)].position);
        }
    return out;
}

void TrafficProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    TrafficRun& run = g_traffic;
    ++run.passes;
    run.press.Poll(run.passes);
    const bool choosing = GameRunChooseOffline(run.press, run.passes);
    auto* hangar = dynamic_cast<GameModeMenu*>(GetCurrentGameMode());
    EnvObjects* env = hangar ? hangar->GetEnvModel() : nullptr;
    MenuManager* menus = MenuManager::GetInstanceIfAny();
    MainMenuFrame* menu = MainMenuFrame::GetInstanceIfAny();
    Scene* scene = GetScene();
    const bool onMenu = !choosing && GetCurrentScreen() == MenuScreen::GetInstance() && menus && menu &&
                        menus->GetCurrentFrame() == menu && !menus->IsTransitionRunning();
    // The hangar fades in from black as the match does: a frame read under it is darker as a whole, the
    // vehicles' cyan below the judged margin with it.
    if (onMenu && env && scene && scene->camera && !GameRunSceneFading(scene) && run.shotCount < 2 &&
        !run.captureNext)
    {
        ++run.menuPasses;
        run.paths = run.types = 0;
        for (const TrafficKind& kind : env->trafficKinds)
        {
            run.paths += kind.paths.Length();
            run.types += kind.types.Length();
        }
        const bool due = run.shotCount == 0 ? run.menuPasses >= kTrafficSettlePasses
                                            : scene->sceneTime >= run.shots[0].sceneTime + 1.0f;
        if (due && env->GetTrafficVehiclesWritten() > 0)
        {
            TrafficShot& shot = run.shots[run.shotCount];
            shot.projView = Matrix::Multiply(scene->projection, scene->camera->view);
            shot.sceneTime = scene->sceneTime;
            shot.vehicles = TrafficRunVehicles(*env);
            run.captureNext = true;
        }
    }
    if (run.shotCount >= 2 || run.passes >= kTrafficMaxPasses)
        RequestQuit(params);
}

void TrafficCapture()
{
    TrafficRun& run = g_traffic;
    if (!run.captureNext)
        return;
    run.captureNext = false;
    std::vector<uint8_t>& rgba = run.shots[run.shotCount].rgba;
    rgba.resize(size_t(kTrafficRunWidth) * kTrafficRunHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kTrafficRunWidth, kTrafficRunHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    ++run.shotCount;
}

// The pixel (from the bottom left, as read back) of a world point; false off screen or behind the eye.
bool TrafficRunPixel(const Matrix& projView, const Vector3& at, int& x, int& y)
{
    const Vector4 c = projView.TransformVector4(Vector4(at.x, at.y, at.z, 1.0f));
    if (c.w <= 0.1f)
        return false;
    x = int((c.x / c.w + 1.0f) * 0.5f * kTrafficRunWidth);
    y = int((c.y / c.w + 1.0f) * 0.5f * kTrafficRunHeight);
    return x >= 0 && y >= 0 && x < kTrafficRunWidth && y < kTrafficRunHeight;
}

void TrafficRunSave(const std::filesystem::path& folder, const char* name, const std::vector<uint8_t>& rgba)
{
    if (rgba.empty())
        return;
    stbi_flip_vertically_on_write(1);
    stbi_write_png((folder / name).c_str(), kTrafficRunWidth, kTrafficRunHeight, 4, rgba.data(), kTrafficRunWidth * 4);
    stbi_flip_vertically_on_write(0);
}
} // namespace

TEST(TrafficRun, TheHangarsTrafficMovesBehindTheMainMenu)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    unsetenv("KORVANE_START_MAP");
    const GameRunResult result =
        RunGameForTest("424301", kTrafficRunWidth, kTrafficRunHeight, &TrafficProbe, &TrafficCapture);
    EXPECT_EQ(result.exitCode, 0);
    const TrafficRun& run = g_traffic;
    std::filesystem::create_directories(result.buildDir / "test_screens");
    TrafficRunSave(result.buildDir / "test_screens", "traffic_run_a.png", run.shots[0].rgba);
    TrafficRunSave(result.buildDir / "test_screens", "traffic_run_b.png", run.shots[1].rgba);
    EXPECT_EQ(run.paths, 3) << "the hangar's ground, air and water paths";
    EXPECT_GE(run.types, 3);
    ASSERT_EQ(run.shotCount, 2) << "passes " << run.passes << ", on the main menu " << run.menuPasses;
    EXPECT_GE(run.shots[1].sceneTime - run.shots[0].sceneTime, 1.0f);
    // Round every vehicle's place in either frame (7 x 7 pixels), the two frames differ; and some pixel there
    // shows the ground vehicles' cyan (green and blue well above red).
    int spots = 0, changedSpots = 0, cyan = 0;
    for (const TrafficShot& shot : run.shots)
        for (const Vector3& at : shot.vehicles)
        {
            int cx = 0, cy = 0;
            if (!TrafficRunPixel(shot.projView, at, cx, cy))
                continue;
            ++spots;
            if (spots <= 6)
                std::printf("vehicle at %.1f %.1f %.1f -> pixel %d %d\n", at.x, at.y, at.z, cx, cy);
            int changed = 0;
            for (int y = std::max(0, cy - 3); y <= std::min(kTrafficRunHeight - 1, cy + 3); ++y)
                for (int x = std::max(0, cx - 3); x <= std::min(kTrafficRunWidth - 1, cx + 3); ++x)
                {
                    const size_t i = (size_t(y) * kTrafficRunWidth + x) * 4;
                    const uint8_t* a = &run.shots[0].rgba[i];
                    const uint8_t* b = &run.shots[1].rgba[i];
                    changed += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60;
                    for (const uint8_t* p : {a, b})
                        cyan += p[1] > p[0] + 60 && p[2] > p[0] + 60;
                }
            changedSpots += changed >= 4;
        }
    EXPECT_GT(spots, 0) << "no vehicle in view";
    EXPECT_GT(changedSpots, 0) << "of " << spots << " vehicle places";
    EXPECT_GT(cyan, 0) << "the ground vehicles are drawn";
}
