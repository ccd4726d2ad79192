// The running game under Xvfb started with KORVANE_START_MAP=sample_match: five machine-gun hits on the
// sample wall (through the match's own prop-hit handling) turn it into a holed wall that the match draws;
// where a hole is, the frame shows what lies behind it. The frame is saved under build/test_screens.
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GFX/BooleanDamage.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace
{
constexpr int kRunWidth = 640;
constexpr int kRunHeight = 360;
constexpr int kMaxPasses = 3000;
constexpr int kHitFrame = 5;
constexpr int kCaptureFrame = 30;

struct DestructionRun
{
    int passes = 0;
    int framesInMatch = 0;
    bool hit = false;
    bool holed = false;
    bool rayThrough = false;
    bool captured = false;
    Vector3 hole;
    Vector3 corner;
    Matrix projView;
    std::vector<uint8_t> rgba;
};
DestructionRun g_destruction;

EnvObject* SampleWall(GameMode* mode)
{
    EnvObjects* env = mode ? mode->GetEnvModel() : nullptr;
    if (!env)
        return nullptr;
    for (EnvObject* object : env->objects)
        if (object->GetDestroyKind() == kEnvDestroyHoles)
            return object;
    return nullptr;
}

void DestructionProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++g_destruction.passes;
    GameScreen* screen = GameScreen::GetInstance();
    GameMode* mode = GetCurrentGameMode();
    if (GetCurrentScreen() == screen && screen->IsReady() && mode)
    {
        ++g_destruction.framesInMatch;
        if (g_destruction.framesInMatch == kHitFrame)
            if (EnvObject* wall = SampleWall(mode))
            {
                // The machine gun's strength, five shots at head height into the wall's face toward the player.
                const Vector3 base = wall->GetPosition();
                g_destruction.hole = base + Vector3(0.0f, 2.0f, 0.3f);
                g_destruction.corner = base + Vector3(3.6f, 3.6f, 0.3f);
                const float strength = GameModeKelvo::PropHitStrength(nullptr, false) * 3.0f / 8.0f;
                CollisionObject* struck = wall;
                for (int shot = 0; shot < 5; ++shot)
                {
                    const Vector3 at = base + Vector3(-0.6f + 0.3f * float(shot), 2.0f, 0.3f);
                    GameModeKelvo::HitDestructibleProp(struck, strength, at, Vector3(0, 0, 1), Vector3(0, 0, -1),
                                                       mode->GetEnvModel());
                    if (!GetBooleanDamages().IsEmpty())
                        struck = GetBooleanDamages()[0];
                }
                g_destruction.hit = true;
                g_destruction.holed = GetBooleanDamages().Length() == 1 && wall->IsRemoved();
                PhysicsCollisionInfo info;
                if (PhysicsWorld* world = mode->GetPhysicsWorld())
                    g_destruction.rayThrough = !world->RayTest(g_destruction.hole + Vector3(0, 0, 10),
                                                               g_destruction.hole - Vector3(0, 0, 10), info, 0x7fff);
            }
        // Look at the wall from the player's side for the rest of the run.
        Scene* scene = GetScene();
        if (g_destruction.hit && scene && scene->camera)
        {
            const Vector3 eye = g_destruction.hole + Vector3(2.0f, 1.0f, 14.0f);
            scene->camera->position = eye;
            scene->camera->view = Matrix::MakeLookAt(eye, g_destruction.hole, Vector3(0, 1, 0));
            scene->frustum.Update(scene->projection, scene->camera->view);
            g_destruction.projView = Matrix::Multiply(scene->projection, scene->camera->view);
        }
    }
    if (g_destruction.captured || g_destruction.passes >= kMaxPasses)
        RequestQuit(params);
}

void DestructionCapture()
{
    // The hole and the stone are told apart by their difference, which the match's fade-in from black (its
    // first 45-90 steps) scales down with the whole frame.
    if (g_destruction.framesInMatch < kCaptureFrame || g_destruction.captured || GameRunSceneFading(GetScene()))
        return;
    g_destruction.captured = true;
    g_destruction.rgba.resize(size_t(kRunWidth) * kRunHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kRunWidth, kRunHeight, GL_RGBA, GL_UNSIGNED_BYTE, g_destruction.rgba.data());
}

// RGB of the pixel a world point lands on (bottom row first), or false outside the frame.
bool PixelOf(const Vector3& p, int rgb[3])
{
    const Vector3 c = g_destruction.projView.TransformProjected(p);
    const int x = int((c.x + 1.0f) * 0.5f * kRunWidth), y = int((c.y + 1.0f) * 0.5f * kRunHeight);
    if (x < 0 || y < 0 || x >= kRunWidth || y >= kRunHeight)
        return false;
    const uint8_t* q = &g_destruction.rgba[(size_t(y) * kRunWidth + x) * 4];
    rgb[0] = q[0], rgb[1] = q[1], rgb[2] = q[2];
    return true;
}
} // namespace

TEST(DestructionRun, TheSampleWallShowsItsHolesInTheMatch)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    setenv("KORVANE_START_MAP", "sample_match", 1);
    const GameRunResult run = RunGameForTest("424248", kRunWidth, kRunHeight, &DestructionProbe, &DestructionCapture);
    unsetenv("KORVANE_START_MAP");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_TRUE(g_destruction.hit) << "the sample wall stands in the match";
    EXPECT_TRUE(g_destruction.holed);
    EXPECT_TRUE(g_destruction.rayThrough) << "rays pass through the machine gun's holes";
    ASSERT_TRUE(g_destruction.captured);
    std::filesystem::create_directories(run.buildDir / "test_screens");
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png((run.buildDir / "test_screens" / "destruction_run.png").c_str(), kRunWidth, kRunHeight, 4,
                             g_destruction.rgba.data(), kRunWidth * 4),
              0);
    stbi_flip_vertically_on_write(0);
    // The intact corner shows the wall's pale stone; the hole shows something else (what lies behind).
    int corner[3], hole[3];
    ASSERT_TRUE(PixelOf(g_destruction.corner, corner));
    ASSERT_TRUE(PixelOf(g_destruction.hole, hole));
    const int difference = std::abs(corner[0] - hole[0]) + std::abs(corner[1] - hole[1]) + std::abs(corner[2] - hole[2]);
    EXPECT_GT(difference, 40) << "corner " << corner[0] << "," << corner[1] << "," << corner[2] << " hole " << hole[0]
                              << "," << hole[1] << "," << hole[2];
}
