// The running game under Xvfb started with KORVANE_START_MAP=sample_match: the player is given the tank of the
// map's player slot, held by a TankPlayer, and the camera follows it. Driven through the X server (xdotool):
// the drive key moves the tank, the mouse turns the gun, the fire key fires a shell (muzzle flash particles
// drawn, a shell in flight through the view) and the zoom key narrows the view. The tank itself is on the screen:
// the standing view is read with the tank left out and with it back, on the settings' tier and on a deferred one.
// Frames go to build/test-output/tank_run_*.png and tank_draw_*.png. Runs alone on the display: it drives the
// real keyboard and pointer.
#include "Game/GameObjects/PhysicsTank.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/TankPlayer.h"
#include "Game/GameObjects/Weapons/LiveProjectiles.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "SDK/GameObjects/Weapon/Projectile.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/Weapon/ImpactRecord.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/DataStructures/Array.h"
#include "platforms/linux/GLWindow.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int kTankRunWidth = 640;
constexpr int kTankRunHeight = 360;
constexpr int kTankRunMaxPasses = 6000;
constexpr int kTankRunDriveFrames = 1500;

struct TankRun
{
    int passes = 0;
    int stage = 0;
    uint32_t stageStart = 0;
    int framesInMatch = 0;
    int stageFrame = 0; // framesInMatch when the stage began
    bool drawOnly = false; // ends once the tank has been seen with and without itself
    bool sawDeferred = false;
    bool tankPlayer = false;
    bool cameraOnTank = false;
    float cameraGapMax = 0.0f;
    Vector3 lastTankPosition; // where the tank stood at the previous frame
    int stillFrames = 0;      // frames in a row in which the tank moved less than half a centimetre
    float restGap = 0.0f;    // camera to tank while the tank stands at the start
    float restRise = 0.0f;   // how far above the tank the camera then sits
    float restBehind = 0.0f; // how far behind the tank's centre, along the view
    Vector3 driveStart;
    float driven = 0.0f;
    float gunBefore = 0.0f;
    float gunAfter = 0.0f;
    float viewBefore = 0.0f;
    float viewAfter = 0.0f;
    int shotsBefore = -1;
    int shotsAfter = -1;
    bool sawShell = false;
    // A shell in flight stood inside the view, nearer than the shells' draw distance, with the shell model
    // loaded: it was drawn.
    bool sawShellInView = false;
    int particlesAtShot = 0; // the most particle quads drawn in the frames right after the shot
    int shotFrame = 0;
    uint32_t matchStartTicks = 0; // the clock at the first frame of the match
    // What the first shell struck, when it struck something (a shell that ends in its first step is never
    // seen flying): whether that was the firing tank itself, and how far from the tank.
    bool shellStruck = false;
    bool struckOwnTank = false;
    float strikeDistance = 0.0f;
    float fovBefore = 0.0f;
    float fovZoomed = 0.0f;
    std::string captureName;
    std::map<std::string, std::vector<uint8_t>> frames;
    std::map<std::string, Matrix> views; // the camera's view when each frame was read
};
TankRun g_tankRun;

TankObject* TankRunPlayerTank()
{
    GameMode* mode = GetCurrentGameMode();
    return mode ? dynamic_cast<TankObject*>(mode->GetPlayerObject()) : nullptr;
}

float TankRunHeading(const Vector3& d) { return std::atan2(-d.x, -d.z); }
// The signed turn from one heading to another (positive to the left).
float TankRunTurn(float from, float to) { return std::remainder(to - from, 2.0f * float(M_PI)); }

float TankRunGunHeading(TankObject* tank)
{
    if (!tank || !tank->physicsTank)
        return 0.0f;
    Matrix gun;
    tank->physicsTank->GetGunTransform(gun);
    return TankRunHeading(gun.GetColumn3(2) * -1.0f);
}

// Whether a live shell lies on the screen within 100 m of the camera (where shells are drawn) and the shell
// model is loaded.
bool TankRunShellInView(const GameCamera& camera)
{
    Scene* scene = GetScene();
    if (!scene || !Projectile::GetSharedModel())
        return false;
    for (const Projectile* shell : GetLiveProjectiles())
    {
        const Vector3 p = shell->position;
        if ((p - camera.position).Length() >= 100.0f)
            continue;
        const Vector4 clip = scene->projection.TransformVector4(camera.view.TransformVector4(Vector4(p.x, p.y, p.z, 1.0f)));
        if (clip.w > 0.0f && std::fabs(clip.x) <= clip.w && std::fabs(clip.y) <= clip.w)
            return true;
    }
    return false;
}

void TankRunNext()
{
    ++g_tankRun.stage;
    g_tankRun.stageStart = SDL_GetTicks();
    g_tankRun.stageFrame = g_tankRun.framesInMatch;
}

int TankRunStageFrames() { return g_tankRun.framesInMatch - g_tankRun.stageFrame; }

uint32_t TankRunStageTime() { return SDL_GetTicks() - g_tankRun.stageStart; }

void TankRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    TankRun& r = g_tankRun;
    ++r.passes;
    if (r.passes >= kTankRunMaxPasses)
    {
        RequestQuit(params);
        return;
    }
    GameScreen* screen = GameScreen::GetInstance();
    if (GetCurrentScreen() != screen || !screen->IsReady())
        return;
    if (++r.framesInMatch == 1)
        r.matchStartTicks = SDL_GetTicks();
    r.sawDeferred = r.sawDeferred || Scene::IsDeferredFrame();
    GameMode* mode = GetCurrentGameMode();
    TankObject* tank = TankRunPlayerTank();
    GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    if (!tank || !camera)
    {
        if (r.framesInMatch > 60)
            RequestQuit(params);
        return;
    }
    // The sample match's computer tanks fight: on a loaded machine the stages below last long enough for them
    // to kill the player's tank or shoot its tracks off, and this run is about the controls, not the fight.
    tank->SetInvulnerable(true);
    const float gap = (camera->position - tank->GetPosition()).Length();
    r.cameraGapMax = std::max(r.cameraGapMax, gap);
    ProjectileGun* gun = tank->mainGun ? tank->mainGun->AsProjectileGun() : nullptr;
    switch (r.stage)
    {
    case 0:
    {
        // The tank drops onto its springs at the start; the reference frame waits until it stands still, so
        // that the camera following it holds still too. Deferred frames take seconds each on the software
        // renderer, and a frame steps at most two fixed steps: the draw-only run waits fewer frames, and no
        // run waits beyond a bound. Fast frames move the tank little each even while it still bounces (a
        // turn of a bounce looks still for a few of them), so the match must also have run two seconds.
        const Vector3 position = tank->GetPosition();
        r.stillFrames = (position - r.lastTankPosition).Length() < 0.005f ? r.stillFrames + 1 : 0;
        r.lastTankPosition = position;
        const uint32_t inMatch = SDL_GetTicks() - r.matchStartTicks;
        // Nor is a frame read under the match's fade-in from black: it darkens the tank with the rest, and the
        // tank's share of the frame is judged by how clearly its pixels change (ten frames of at most two steps
        // each, the draw-only run's least, step at most two thirds of the fade).
        if (r.framesInMatch < (r.drawOnly ? 10 : 20) || inMatch < 2000 ||
            (r.stillFrames < 3 && (r.framesInMatch < 90 || inMatch < 5000)) || GameRunSceneFading(GetScene()))
            return;
        r.tankPlayer = dynamic_cast<TankPlayer*>(tank->GetActor()) != nullptr;
        r.cameraOnTank = camera->target == tank;
        r.captureName = "start";
        TankRunNext();
        return;
    }
    case 1:
        // The same view with the tank left out, then with it back: what the tank itself puts on the screen.
        tank->ForceVisibility(false);
        TankRunNext();
        return;
    case 2:
        if (TankRunStageFrames() < 4 || TankRunStageTime() < 300)
            return;
        r.captureName = "hidden";
        TankRunNext();
        return;
    case 3:
        // Shown again only once the hidden frame has been read.
        tank->ClearForcedVisibility();
        if (TankRunStageFrames() < 4 || TankRunStageTime() < 300)
            return;
        r.captureName = "shown";
        if (r.drawOnly)
        {
            r.stage = 100;
            return;
        }
        // The pointer rests in the window before any look is read from it.
        GameRunXdo("mousemove --window %1 320 180");
        TankRunNext();
        return;
    case 4:
        if (TankRunStageTime() < 500)
            return;
        r.driveStart = tank->GetPosition();
        r.restGap = gap;
        r.restRise = camera->position.y - tank->GetPosition().y;
        r.restBehind = Vector3::Dot(tank->GetPosition() - camera->position, camera->forward);
        GameRunXdo("keydown w");
        TankRunNext();
        return;
    case 5:
        // Frames come slowly on the software renderer, and slower still on a loaded machine: the key is held
        // until the tank has gone far enough, bounded by frames (each carries the game's steps) not by the clock.
        r.driven = std::hypot(tank->GetPosition().x - r.driveStart.x, tank->GetPosition().z - r.driveStart.z);
        if (r.driven < 8.0f && TankRunStageFrames() < kTankRunDriveFrames)
            return;
        GameRunXdo("keyup w");
        r.captureName = "drive";
        TankRunNext();
        return;
    case 6:
        if (TankRunStageTime() < 1500)
            return;
        r.gunBefore = TankRunGunHeading(tank);
        r.viewBefore = TankRunHeading(camera->forward);
        GameRunXdo("mousemove_relative -- 120 0");
        TankRunNext();
        return;
    case 7:
        // The view turns at once; the gun follows at the turret's pace, the hull helping past its traverse.
        r.gunAfter = TankRunGunHeading(tank);
        r.viewAfter = TankRunHeading(camera->forward);
        if ((TankRunTurn(r.viewBefore, r.viewAfter) > -0.3f || TankRunTurn(r.gunBefore, r.gunAfter) > -0.03f) &&
            TankRunStageTime() < 120000)
            return;
        r.captureName = "aim";
        r.shotsBefore = gun ? gun->shotsInClip : -1;
        GameRunXdo("keydown space");
        TankRunNext();
        return;
    case 8:
        if (gun && r.shotsAfter < 0 && gun->shotsInClip < r.shotsBefore)
        {
            r.shotsAfter = gun->shotsInClip;
            r.shotFrame = TankRunStageFrames();
            r.captureName = "fire";
            GameRunXdo("keyup space");
        }
        r.sawShell = r.sawShell || GetLiveProjectiles().Length() > 0;
        if (gun && !r.shellStruck && gun->GetImpactRecord().GetHitBody())
        {
            const ImpactRecord& impact = gun->GetImpactRecord();
            r.shellStruck = true;
            r.struckOwnTank = impact.hitObject == static_cast<CollisionObject*>(tank);
            r.strikeDistance = (impact.GetHitPoint() - tank->GetPosition()).Length();
        }
        r.sawShellInView = r.sawShellInView || TankRunShellInView(*camera);
        // The flash's first particles come with the game steps after the shot: at full frame rate a frame's
        // step may be too short to emit one, so the frames just after the shot are watched as well.
        if (r.shotsAfter >= 0)
            r.particlesAtShot = std::max(r.particlesAtShot, GameRunParticleQuads());
        if ((r.shotsAfter < 0 || r.captureName == "fire" ||
             (r.particlesAtShot == 0 && TankRunStageFrames() < r.shotFrame + 30)) &&
            TankRunStageTime() < 15000)
            return;
        if (r.shotsAfter < 0)
            GameRunXdo("keyup space");
        r.fovBefore = camera->fov;
        GameRunXdo("keydown v");
        TankRunNext();
        return;
    case 9:
        r.fovZoomed = camera->fov;
        if (r.fovZoomed > r.fovBefore * 0.5f && TankRunStageTime() < 10000)
            return;
        GameRunXdo("keyup v");
        r.captureName = "zoom";
        TankRunNext();
        return;
    default:
        if (r.captureName.empty())
            RequestQuit(params);
        return;
    }
}

void TankRunCapture()
{
    TankRun& r = g_tankRun;
    if (r.captureName.empty())
        return;
    if (r.captureName == "fire")
        r.particlesAtShot = std::max(r.particlesAtShot, GameRunParticleQuads());
    if (GameMode* mode = GetCurrentGameMode(); mode && mode->GetCamera())
        r.views[r.captureName] = mode->GetCamera()->view;
    GameRunReadFrame(r.frames[r.captureName], kTankRunWidth, kTankRunHeight);
    r.captureName.clear();
}

// Share of pixels that differ clearly between two frames of the same size. The deferred frame's exposure still
// drifts in the first seconds of a match, so b is first scaled, channel by channel, to a's mean brightness:
// what is left is what changed in the picture, not how bright all of it is.
float TankRunChangedShare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return 0.0f;
    double sumA[3] = {}, sumB[3] = {};
    for (size_t i = 0; i + 3 < a.size(); i += 4)
        for (int c = 0; c < 3; ++c)
        {
            sumA[c] += a[i + c];
            sumB[c] += b[i + c];
        }
    float scale[3];
    for (int c = 0; c < 3; ++c)
        scale[c] = sumB[c] > 0.0 ? float(sumA[c] / sumB[c]) : 1.0f;
    size_t changed = 0;
    for (size_t i = 0; i + 3 < a.size(); i += 4)
    {
        float diff = 0.0f;
        for (int c = 0; c < 3; ++c)
            diff += std::abs(float(a[i + c]) - float(b[i + c]) * scale[c]);
        changed += diff > 30.0f ? 1 : 0;
    }
    return float(changed) / float(a.size() / 4);
}

// How far the view moved between two frames: the largest change of its rotation's elements, and of its
// translation in metres.
struct TankRunViewMove
{
    float turn = 0.0f;
    float shift = 0.0f;
};
TankRunViewMove TankRunViewChange(const Matrix& a, const Matrix& b)
{
    TankRunViewMove move;
    for (int i = 0; i < 16; ++i)
    {
        float& most = (i >= 12 && i < 15) ? move.shift : move.turn;
        most = std::max(most, std::abs(a.m[i] - b.m[i]));
    }
    return move;
}

// The player's tank is drawn: leaving it out changes a fair share of the view, far more than the view itself
// moved between the first frame and the one with the tank back.
void TankRunExpectTankDrawn(const TankRun& r, const char* tier)
{
    ASSERT_EQ(r.frames.count("start"), 1u) << tier;
    ASSERT_EQ(r.frames.count("hidden"), 1u) << tier;
    ASSERT_EQ(r.frames.count("shown"), 1u) << tier;
    // The camera held still while the tank was left out, so what changed is the tank.
    ASSERT_EQ(r.views.count("start"), 1u) << tier;
    ASSERT_EQ(r.views.count("shown"), 1u) << tier;
    // The tank still settles on its springs at the start, and the camera with it by a few centimetres.
    const TankRunViewMove move = TankRunViewChange(r.views.at("start"), r.views.at("shown"));
    EXPECT_LT(move.turn, 0.02f) << "the view held still, " << tier;
    EXPECT_LT(move.shift, 0.3f) << "the view held still, " << tier;
    EXPECT_GT(TankRunChangedShare(r.frames.at("hidden"), r.frames.at("shown")), 0.02f)
        << "the player's tank is drawn, " << tier;
}

void TankRunWriteFrames(const GameRunResult& run, const TankRun& r, const std::string& prefix)
{
    const std::filesystem::path folder = run.buildDir / "test-output";
    std::filesystem::create_directories(folder);
    stbi_flip_vertically_on_write(1);
    for (const auto& [name, rgba] : r.frames)
        EXPECT_NE(stbi_write_png((folder / (prefix + name + ".png")).c_str(), kTankRunWidth, kTankRunHeight, 4,
                                 rgba.data(), kTankRunWidth * 4),
                  0);
    stbi_flip_vertically_on_write(0);
}
} // namespace

TEST(TankRun, ThePlayersTankDrivesTurnsFiresAndZoomsOnTheKeysAndMouse)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    g_tankRun = TankRun{};
    setenv("KORVANE_START_MAP", "sample_match", 1);
    const GameRunResult run = RunGameForTest("424256", kTankRunWidth, kTankRunHeight, &TankRunProbe, &TankRunCapture);
    unsetenv("KORVANE_START_MAP");
    const TankRun& r = g_tankRun;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(r.tankPlayer) << "the single-player start gives the player the slot's tank";
    EXPECT_TRUE(r.cameraOnTank);
    ASSERT_GE(r.stage, 10) << "passes " << r.passes << ", frames in the match " << r.framesInMatch;
    EXPECT_GE(r.driven, 8.0f) << "the drive key moves the tank";
    EXPECT_LT(r.cameraGapMax, 40.0f) << "the camera keeps with the tank";
    // Behind and above a tank some 6 m long: well clear of the hull, near enough to see it whole.
    EXPECT_GT(r.restGap, 5.0f) << "the follow camera stands clear of the tank";
    EXPECT_LT(r.restGap, 25.0f);
    EXPECT_GT(r.restBehind, 4.0f) << "the follow camera looks at the tank from behind";
    EXPECT_GT(r.restRise, 1.0f) << "the follow camera looks down on the tank";
    EXPECT_LT(r.restRise, 8.0f);
    // The pointer moved to the right turns the view and then the gun to the right.
    EXPECT_LT(TankRunTurn(r.viewBefore, r.viewAfter), -0.3f) << "the mouse turns the view";
    EXPECT_LT(TankRunTurn(r.gunBefore, r.gunAfter), -0.03f) << "the gun follows the view";
    EXPECT_GE(r.shotsAfter, 0) << "the fire key fires";
    EXPECT_TRUE(r.sawShell || r.shellStruck) << "a shell flies";
    if (!r.shellStruck)
    {
        EXPECT_TRUE(r.sawShellInView) << "the shell flies through the view";
    }
    EXPECT_FALSE(r.struckOwnTank) << "a shell never strikes the tank that fired it (struck at "
                                  << r.strikeDistance << " m)";
    EXPECT_GT(r.particlesAtShot, 0) << "the muzzle flash is drawn";
    EXPECT_LT(r.fovZoomed, r.fovBefore * 0.5f) << "the zoom key narrows the view";

    TankRunWriteFrames(run, r, "tank_run_");
    TankRunExpectTankDrawn(r, r.sawDeferred ? "settings' tier, deferred" : "settings' tier, forward");
    ASSERT_EQ(r.frames.count("drive"), 1u);
    ASSERT_EQ(r.frames.count("zoom"), 1u);
    EXPECT_GT(TankRunChangedShare(r.frames.at("drive"), r.frames.at("zoom")), 0.2f) << "the zoomed view differs";
}


TEST(TankRun, ThePlayersTankIsDrawnOnTheDeferredTier)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    struct Tier
    {
        const char* quality;
        bool deferred;
    };
    // The settings' tier is read by the drive test above; here the deferred one as well.
    for (const Tier& tier : {Tier{"-1", true}})
    {
        g_tankRun = TankRun{};
        g_tankRun.drawOnly = true;
        setenv("KORVANE_START_MAP", "sample_match", 1);
        // Through the game's own tier override, as a player's settings would choose it.
        setenv("KORVANE_QUALITY", tier.quality, 1);
        const GameRunResult run =
            RunGameForTest("424256", kTankRunWidth, kTankRunHeight, &TankRunProbe, &TankRunCapture);
        unsetenv("KORVANE_QUALITY");
        unsetenv("KORVANE_START_MAP");
        const TankRun& r = g_tankRun;
        EXPECT_EQ(run.exitCode, 0) << tier.quality;
        EXPECT_EQ(r.sawDeferred, tier.deferred) << tier.quality;
        TankRunWriteFrames(run, r, std::string("tank_draw_") + (tier.deferred ? "deferred_" : "forward_"));
        TankRunExpectTankDrawn(r, tier.quality);
    }
}
