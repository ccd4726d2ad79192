// The running game under Xvfb on the sample match at the richest quality (-2), its environment props watched
// by a free camera put in front of them (the computer tanks stand). The scene is drawn again after the game's
// frame (so without the HUD) and read back:
// - a house: two frames a second or more apart, the blinking lamp lit in the first and dark in the second
//   (the lamp table says the same) and its pixels differ; between the first frame and one where the roof fan
//   has turned a quarter (by the rotation table), the fan's pixels differ;
// - the same house seen across the sun: drawn with and without the environment's layer, ground beside the
//   house where its shadow falls (the house's box cast along the sun onto the ground) is darker with it;
// - a billboard: two frames a second or more apart showing different images of its slot, the panel's
//   pixels differ;
// - the boat at sea from a low eye: drawn with and without the layer, below the boat where its mirror image
//   lies (and off the boat itself) the sea differs, and the sea's mirror drew props.
// The frames go to build/test_screens.
#include "Game/Screens/GameScreen.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/SceneEffects/AmbientHelpers.h"
#include "SDK/Water/Water.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kEnvRunWidth = 640;
constexpr int kEnvRunHeight = 360;
constexpr int kEnvRunMaxPasses = 6000;
constexpr int kEnvRunSettleFrames = 20; // match frames before the camera is taken
constexpr int kEnvRunViewFrames = 12;   // frames at a view before its first read
constexpr int kEnvRunViewLimit = 900;   // frames a view may take before the run gives up on it
constexpr float kPi = 3.14159265f;

enum EnvRunPhase
{
    ENV_PHASE_SETTLE,
    ENV_PHASE_HOUSE,     // lamp and fan
    ENV_PHASE_SUN,       // the sun lowered (as the time of day's action does), its new way read
    ENV_PHASE_SHADOW,    // the house across the sun, with and without the layer
    ENV_PHASE_BILLBOARD, // two images
    ENV_PHASE_BOAT,      // the sea's mirror, with and without the layer
    ENV_PHASE_DONE,
};

struct EnvRunShot
{
    std::vector<uint8_t> rgba;
    Matrix projView;
    float sceneTime = 0.0f;
};

struct EnvRun
{
    int passes = 0;
    int framesInMatch = 0;
    int phase = ENV_PHASE_SETTLE;
    int viewFrames = 0;
    EnvObject* house = nullptr;
    EnvObject* billboard = nullptr;
    EnvObject* boat = nullptr;
    EnvModelPart* fan = nullptr;
    EnvModelPart* panel = nullptr;
    Vector3 eye, at;
    // World places taken while the props exist (the checks run after the game has gone).
    Vector3 blinkLamp, steadyLamp, fanHub, panelMiddle;
    std::vector<Vector3> houseBox, boatBox, boatBoxGrown;
    float houseBase = 0.0f;
    std::vector<std::vector<Vector3>> nearProps; // the boxes of the props round the house, grown a little
    int sunFrames = 0;
    // The house.
    EnvRunShot lampOn, lampOff, fanTurned;
    float lampOnAlpha = -1.0f, lampOffAlpha = -1.0f;
    float fanAngleOn = 0.0f, fanTurn = 0.0f;
    // The shadow.
    EnvRunShot shadowWith, shadowWithout;
    Vector3 sun;
    int reflectedPropsWithout = -1;
    // The billboard.
    EnvRunShot billboardA, billboardB;
    int imageA[2] = {-1, -1}, imageB[2] = {-1, -1};
    // The boat.
    EnvRunShot seaWith, seaWithout;
    int reflectedProps = 0;
    float seaLevel = 0.0f;
    float aimError = 0.0f; // the largest angle between the camera's forward and the run's aim at a read
};
EnvRun g_envRun;

bool EnvRunModelIs(const EnvObject* object, const char* file)
{
    const EnvModelGeneric* model = object ? object->GetModel() : nullptr;
    return model && !object->IsRemoved() && model->fileName.find(file) != std::string::npos;
}

// The prop of the model with the most room round it (no other prop within 25 m, its views' eyes above the
// ground), or the first one.
EnvObject* EnvRunPick(EnvObjects& env, const char* file, const GeoTerrain* terrain)
{
    EnvObject* best = nullptr;
    float bestRoom = -1.0f;
    for (EnvObject* object : env.objects)
    {
        if (!EnvRunModelIs(object, file))
            continue;
        float room = 1e9f;
        for (EnvObject* other : env.objects)
            if (other != object && !other->IsRemoved())
                room = std::min(room, Vector3::Distance(other->GetPosition(), object->GetPosition()));
        const Vector3 p = object->GetPosition();
        if (terrain && terrain->GetHeight(p.x, p.z) < 1.0f && !EnvRunModelIs(object, "fishing_boat"))
            continue;
        if (room > bestRoom)
            best = object, bestRoom = room;
    }
    return best;
}

Vector3 EnvRunLocal(const EnvObject* object, const Vector3& local) { return object->GetTransform().TransformPoint(local); }

// The corners of the prop's model box under its transform, the box grown by `grow` on every side.
std::vector<Vector3> EnvRunBox(const EnvObject* object, float grow)
{
    const EnvModelGeneric* model = object->GetModel();
    std::vector<Vector3> corners;
    for (int i = 0; i < 8; ++i)
    {
        const Vector3 h = model->boundsHalf + Vector3(grow, grow, grow);
        const Vector3 local = model->boundsCentre + Vector3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
        corners.push_back(EnvRunLocal(object, local));
    }
    return corners;
}

// The free camera at `eye` looking at `at` (no roll).
void EnvRunAim(GameCamera& camera, const Vector3& eye, const Vector3& at)
{
    const Vector3 d = (at - eye).Normalized();
    camera.ResetMotion();
    camera.position = eye;
    camera.freeYaw = std::atan2(-d.x, -d.z);
    camera.freePitch = std::asin(std::clamp(d.y, -1.0f, 1.0f));
}

// The angle of the fan's turn about the up axis in the rotation table.
float EnvRunFanAngle(const EnvModelPart* fan)
{
    const Matrix& m = EnvRotationTable[fan->rotationSlot % (kEnvRotationRecords * 4)];
    return std::atan2(m.m[8], m.m[0]);
}

void EnvRunStandStill(GameMode* mode)
{
    GameObject* player = mode->GetPlayerObject();
    for (GameObject* object : mode->GetObjects())
        if (GameActor* actor = object != player && object ? object->GetActor() : nullptr; actor && actor->GetAI())
            actor->GetAI()->SetEnabled(false);
}

void EnvRunChoose(GameMode* mode)
{
    EnvRun& run = g_envRun;
    EnvObjects* env = mode->GetEnvModel();
    Scene* scene = GetScene();
    const GeoTerrain* terrain = scene ? scene->world.terrain : nullptr;
    if (!env)
        return;
    run.house = EnvRunPick(*env, "house_01", terrain);
    run.billboard = EnvRunPick(*env, "billboard_01", terrain);
    run.boat = EnvRunPick(*env, "fishing_boat", terrain);
    if (run.house)
        for (EnvModelPart* part : run.house->GetModel()->allParts)
            if (part->subMeshes.IndexCount(2) > 0 && part->rotationSlot % 4 < 3) // turning, not sliding
                run.fan = part;
    if (run.billboard)
        for (EnvModelPart* part : run.billboard->GetModel()->allParts)
            if (part->commercialSlot >= 0)
                run.panel = part;
}

// Where each phase looks from.
void EnvRunViewFor(int phase)
{
    EnvRun& run = g_envRun;
    switch (phase)
    {
    case ENV_PHASE_HOUSE: // in front of the house and above it: the lamps on its front, the fan on its roof
        run.at = EnvRunLocal(run.house, Vector3(0.0f, 3.8f, 1.5f));
        run.eye = EnvRunLocal(run.house, Vector3(0.0f, 12.0f, 15.0f));
        // The bulbs' middles (the blinking one at x = 2, the steady one at x = -2) and the fan's pivot.
        run.blinkLamp = EnvRunLocal(run.house, Vector3(2.0f, 3.7f, 3.2f));
        run.steadyLamp = EnvRunLocal(run.house, Vector3(-2.0f, 3.7f, 3.2f));
        run.fanHub = EnvRunLocal(run.house, run.fan->slot2Translation);
        break;
    case ENV_PHASE_SUN: // the house from afar while the sun goes down
        run.at = run.house->GetPosition();
        run.eye = run.at + Vector3(0.0f, 30.0f, 30.0f);
        break;
    case ENV_PHASE_SHADOW:
    {
        // From the shadow's side and across it, high enough to see over the house.
        Vector3 away(-run.sun.x, 0.0f, -run.sun.z);
        away = away.LengthSquared() > 1e-6f ? away.Normalized() : Vector3(1.0f, 0.0f, 0.0f);
        const Vector3 side = Vector3::Cross(away, Vector3::Up).Normalized();
        run.at = run.house->GetPosition() + away * 4.0f;
        run.eye = run.at + side * 16.0f + away * 12.0f + Vector3(0.0f, 28.0f, 0.0f);
        run.houseBox = EnvRunBox(run.house, 0.0f);
        run.houseBase = run.house->GetPosition().y;
        run.nearProps.clear();
        for (EnvObject* object : run.house->GetOwner()->objects)
            if (!object->IsRemoved() && object->GetModel() &&
                Vector3::Distance(object->GetPosition(), run.house->GetPosition()) < 150.0f)
                run.nearProps.push_back(EnvRunBox(object, 0.3f));
        break;
    }
    case ENV_PHASE_BILLBOARD: // straight in front of the panel
        run.at = EnvRunLocal(run.billboard, Vector3(0.0f, 6.0f, 0.3f));
        run.eye = EnvRunLocal(run.billboard, Vector3(0.0f, 7.0f, 14.0f));
        run.panelMiddle = EnvRunLocal(run.billboard, Vector3(0.0f, 6.0f, 0.4f));
        break;
    case ENV_PHASE_BOAT: // beside the boat, low over the sea
        run.at = EnvRunLocal(run.boat, Vector3(0.0f, -1.0f, 0.0f));
        run.eye = EnvRunLocal(run.boat, Vector3(20.0f, 6.0f, 0.0f));
        run.boatBox = EnvRunBox(run.boat, 0.0f);
        run.boatBoxGrown = EnvRunBox(run.boat, 0.3f);
        break;
    default:
        break;
    }
}

void EnvRunNext(int phase)
{
    g_envRun.phase = phase;
    g_envRun.viewFrames = 0;
    EnvRunViewFor(phase);
}

void EnvRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    EnvRun& run = g_envRun;
    ++run.passes;
    GameScreen* screen = GameScreen::GetInstance();
    GameMode* mode = GetCurrentGameMode();
    if (GetCurrentScreen() == screen && screen->IsReady() && mode && run.phase != ENV_PHASE_DONE)
    {
        ++run.framesInMatch;
        WatchFromMatchStart();
        if (run.phase == ENV_PHASE_SETTLE && run.framesInMatch >= kEnvRunSettleFrames)
        {
            EnvRunStandStill(mode);
            EnvRunChoose(mode);
            if (!run.house || !run.fan || !run.billboard || !run.panel || !run.boat)
                run.phase = ENV_PHASE_DONE;
            else
                EnvRunNext(ENV_PHASE_HOUSE);
        }
        if (run.phase != ENV_PHASE_SETTLE && run.phase != ENV_PHASE_DONE)
        {
            if (++run.viewFrames > kEnvRunViewLimit)
                EnvRunNext(run.phase + 1); // the phase's checks say what is missing
            // The sun lowered from its zenith (0.5) to 0.2: a shadow as long as its caster is high, a little more.
            if (run.phase == ENV_PHASE_SUN || run.phase == ENV_PHASE_SHADOW)
                if (AtmosphereState* atmosphere = AtmosphereState::Get())
                    atmosphere->current[ENV_SUN_ELEVATION] = 0.2f;
            GameCamera* camera = mode->GetCamera();
            if (camera && !camera->AsTankCamera() && run.phase != ENV_PHASE_DONE)
                EnvRunAim(*camera, run.eye, run.at);
        }
    }
    if (run.phase == ENV_PHASE_DONE || run.passes >= kEnvRunMaxPasses)
        RequestQuit(params);
}

// The scene drawn again for the frame (without the HUD) and read back; with `withoutProps` also drawn with
// the environment's layer off.
void EnvRunRead(EnvRunShot& shot, EnvRunShot* withoutProps)
{
    Scene* scene = GetScene();
    const Vector3 aim = (g_envRun.at - g_envRun.eye).Normalized();
    const float cosine = std::clamp(Vector3::Dot(aim, scene->camera->forward.Normalized()), -1.0f, 1.0f);
    g_envRun.aimError = std::max(g_envRun.aimError, std::acos(cosine) + Vector3::Distance(scene->camera->position, g_envRun.eye));
    scene->Render();
    GameRunReadFrame(shot.rgba, kEnvRunWidth, kEnvRunHeight);
    if (const Water* water = scene->world.water)
        g_envRun.reflectedProps = water->reflectedProps;
    shot.projView = Matrix::Multiply(scene->projection, scene->camera->view);
    shot.sceneTime = scene->sceneTime;
    if (withoutProps)
    {
        g_SceneLayers.envObjects = false;
        scene->Render();
        g_SceneLayers.envObjects = true;
        GameRunReadFrame(withoutProps->rgba, kEnvRunWidth, kEnvRunHeight);
        if (const Water* water = scene->world.water)
            g_envRun.reflectedPropsWithout = water->reflectedProps;
        withoutProps->projView = shot.projView;
        withoutProps->sceneTime = shot.sceneTime;
    }
}

void EnvRunCapture()
{
    EnvRun& run = g_envRun;
    Scene* scene = GetScene();
    GameMode* mode = GetCurrentGameMode();
    EnvObjects* env = mode ? mode->GetEnvModel() : nullptr;
    if (!scene || !scene->camera || !env || run.viewFrames < kEnvRunViewFrames)
        return;
    // Whether the lamp's lit second fell within the match's fade-in hung on how long the load took.
    if (GameRunSceneFading(scene))
        return;
    const float now = scene->sceneTime;
    switch (run.phase)
    {
    case ENV_PHASE_HOUSE:
    {
        // The blinking lamp's colour (lamp count 1) is lit on the first second of every two.
        const float lamp = EnvLightColours[1].w;
        const float angle = EnvRunFanAngle(run.fan);
        if (run.lampOn.rgba.empty())
        {
            if (lamp > 0.5f)
            {
                EnvRunRead(run.lampOn, nullptr);
                run.lampOnAlpha = lamp;
                run.fanAngleOn = angle;
            }
            break;
        }
        if (run.lampOff.rgba.empty() && now >= run.lampOn.sceneTime + 1.0f && lamp < 0.5f)
        {
            EnvRunRead(run.lampOff, nullptr);
            run.lampOffAlpha = lamp;
        }
        // The fan's bar looks the same every half turn: the frame where it stands a quarter turn off.
        const float turn = std::fmod(std::fabs(angle - run.fanAngleOn), kPi);
        if (run.fanTurned.rgba.empty() && turn > kPi * 0.3f && turn < kPi * 0.7f)
        {
            EnvRunRead(run.fanTurned, nullptr);
            run.fanTurn = turn;
        }
        if (!run.lampOff.rgba.empty() && !run.fanTurned.rgba.empty())
            EnvRunNext(ENV_PHASE_SUN);
        break;
    }
    case ENV_PHASE_SUN:
        // The sun of the frame just drawn (the light record is the render's), toward the sun.
        run.sun = GetMainLightDirection();
        if (run.sun.y < 0.0f)
            run.sun = run.sun * -1.0f;
        if (run.sun.y < 0.95f)
            EnvRunNext(ENV_PHASE_SHADOW);
        break;
    case ENV_PHASE_SHADOW:
        EnvRunRead(run.shadowWith, &run.shadowWithout);
        EnvRunNext(ENV_PHASE_BILLBOARD);
        break;
    case ENV_PHASE_BILLBOARD:
    {
        const EnvCommercialSlot& slot = env->commercialSlots[run.panel->commercialSlot];
        if (run.billboardA.rgba.empty())
        {
            EnvRunRead(run.billboardA, nullptr);
            run.imageA[0] = slot.folder, run.imageA[1] = slot.frame;
        }
        else if (now >= run.billboardA.sceneTime + 1.0f && (slot.folder != run.imageA[0] || slot.frame != run.imageA[1]))
        {
            EnvRunRead(run.billboardB, nullptr);
            run.imageB[0] = slot.folder, run.imageB[1] = slot.frame;
            EnvRunNext(ENV_PHASE_BOAT);
        }
        break;
    }
    case ENV_PHASE_BOAT:
        EnvRunRead(run.seaWith, &run.seaWithout);
        if (const Water* water = scene->world.water)
            run.seaLevel = water->GetHeight(run.boat->GetPosition().x, run.boat->GetPosition().z);
        EnvRunNext(ENV_PHASE_DONE);
        break;
    default:
        break;
    }
}

// --- reading the frames ----------------------------------------------------------------------------------

struct EnvRunPoint
{
    float x, y;
};

// Pixel coordinates (from the bottom left) of a world point; false behind the eye.
bool EnvRunPixel(const Matrix& projView, const Vector3& at, EnvRunPoint& out)
{
    const Vector4 c = projView.TransformVector4(Vector4(at.x, at.y, at.z, 1.0f));
    if (c.w <= 0.1f)
        return false;
    out.x = (c.x / c.w + 1.0f) * 0.5f * kEnvRunWidth;
    out.y = (c.y / c.w + 1.0f) * 0.5f * kEnvRunHeight;
    return true;
}

// A convex outline on screen: the hull of projected points.
struct EnvRunHull
{
    std::vector<EnvRunPoint> points; // counter-clockwise
    bool Holds(float x, float y) const
    {
        if (points.size() < 3)
            return false;
        for (size_t i = 0; i < points.size(); ++i)
        {
            const EnvRunPoint& a = points[i];
            const EnvRunPoint& b = points[(i + 1) % points.size()];
            if ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x) < 0.0f)
                return false;
        }
        return true;
    }
};

EnvRunHull EnvRunHullOf(const Matrix& projView, const std::vector<Vector3>& world)
{
    std::vector<EnvRunPoint> p;
    for (const Vector3& w : world)
    {
        EnvRunPoint s;
        if (EnvRunPixel(projView, w, s))
            p.push_back(s);
    }
    std::sort(p.begin(), p.end(), [](const EnvRunPoint& a, const EnvRunPoint& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    EnvRunHull hull;
    if (p.size() < 3)
        return hull;
    auto cross = [](const EnvRunPoint& o, const EnvRunPoint& a, const EnvRunPoint& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<EnvRunPoint> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i)
    {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0.0f)
            --k;
        h[k++] = p[i];
    }
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i)
    {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0.0f)
            --k;
        h[k++] = p[i - 1];
    }
    h.resize(k - 1);
    hull.points = h;
    return hull;
}


// The screen rectangle round a world sphere (pixels from the bottom left, inside the frame).
struct EnvRunRect
{
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    int Area() const { return std::max(0, x1 - x0 + 1) * std::max(0, y1 - y0 + 1); }
};
EnvRunRect EnvRunSphereRect(const Matrix& projView, const Vector3& centre, float radius)
{
    EnvRunRect r{kEnvRunWidth, kEnvRunHeight, -1, -1};
    for (int i = 0; i < 8; ++i)
    {
        EnvRunPoint s;
        if (!EnvRunPixel(projView, centre + Vector3(i & 1 ? radius : -radius, i & 2 ? radius : -radius, i & 4 ? radius : -radius), s))
            continue;
        r.x0 = std::min(r.x0, int(std::floor(s.x))), r.y0 = std::min(r.y0, int(std::floor(s.y)));
        r.x1 = std::max(r.x1, int(std::ceil(s.x))), r.y1 = std::max(r.y1, int(std::ceil(s.y)));
    }
    r.x0 = std::max(r.x0, 0), r.y0 = std::max(r.y0, 0);
    r.x1 = std::min(r.x1, kEnvRunWidth - 1), r.y1 = std::min(r.y1, kEnvRunHeight - 1);
    return r;
}

const uint8_t* EnvRunAt(const EnvRunShot& shot, int x, int y)
{
    return &shot.rgba[(size_t(y) * kEnvRunWidth + size_t(x)) * 4];
}

int EnvRunDiff(const uint8_t* a, const uint8_t* b)
{
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// Pixels of the rectangle (not in `skip`) that differ by more than `threshold` between two frames.
int EnvRunChanged(const EnvRunShot& a, const EnvRunShot& b, const EnvRunRect& r, int threshold,
                  const std::vector<EnvRunRect>& skip = {})
{
    int changed = 0;
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x)
        {
            bool skipped = false;
            for (const EnvRunRect& s : skip)
                skipped = skipped || (x >= s.x0 && x <= s.x1 && y >= s.y0 && y <= s.y1);
            changed += !skipped && EnvRunDiff(EnvRunAt(a, x, y), EnvRunAt(b, x, y)) > threshold;
        }
    return changed;
}

double EnvRunBrightness(const EnvRunShot& shot, const EnvRunRect& r)
{
    double sum = 0.0;
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x)
        {
            const uint8_t* p = EnvRunAt(shot, x, y);
            sum += p[0] + p[1] + p[2];
        }
    return r.Area() > 0 ? sum / (3.0 * r.Area()) : 0.0;
}
} // namespace

TEST(EnvWorldRun, LampsFanShadowsBillboardAndTheSeasMirrorShowOnTheSampleMatch)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    g_envRun = EnvRun();
    setenv("KORVANE_START_MAP", "sample_match", 1);
    setenv("KORVANE_QUALITY", "-2", 1);
    const GameRunResult result =
        RunGameForTest("424311", kEnvRunWidth, kEnvRunHeight, &EnvRunProbe, &EnvRunCapture);
    unsetenv("KORVANE_QUALITY");
    unsetenv("KORVANE_START_MAP");
    EXPECT_EQ(result.exitCode, 0);
    EnvRun& run = g_envRun;
    const std::filesystem::path& dir = result.buildDir;
    GameRunSaveShot(dir, kEnvRunWidth, kEnvRunHeight, "env_world_lamp_on.png", run.lampOn.rgba);
    GameRunSaveShot(dir, kEnvRunWidth, kEnvRunHeight, "env_world_lamp_off.png", run.lampOff.rgba);
    GameRunSaveShot(dir, kEnvRunWidth, kEnvRunHeight, "env_world_fan_turned.png", run.fanTurned.rgba);
    GameRunSaveShot(dir, kEnvRunWidth, kEnvRunHeight, "env_world_shadow_with.png", run.shadowWith.rgba);
    GameRunSaveShot(dir, kEnvRunWidth, kEnvRunHeight, "env_world_shadow_without.png", run.shadowWithout.rgba);
    GameRunSaveShot(dir, kEnvRunWidth, kEnvRunHeight, "env_world_billboard_a.png", run.billboardA.rgba);
    GameRunSaveShot(dir, kEnvRunWidth, kEnvRunHeight, "env_world_billboard_b.png", run.billboardB.rgba);
    GameRunSaveShot(dir, kEnvRunWidth, kEnvRunHeight, "env_world_sea_with.png", run.seaWith.rgba);
    GameRunSaveShot(dir, kEnvRunWidth, kEnvRunHeight, "env_world_sea_without.png", run.seaWithout.rgba);
    ASSERT_GE(run.framesInMatch, kEnvRunSettleFrames) << "passes " << run.passes;
    // (The props' pointers only say that they were found: the game and its props are gone.)
    ASSERT_NE(run.house, nullptr) << "a house on the sample match";
    ASSERT_NE(run.fan, nullptr) << "the house's fan";
    ASSERT_NE(run.billboard, nullptr) << "a billboard on the sample match";
    ASSERT_NE(run.panel, nullptr) << "the billboard's panel";
    ASSERT_NE(run.boat, nullptr) << "the boat on the sample match";
    EXPECT_LT(run.aimError, 0.05f) << "the camera stands and looks where the run put it";

    // The lamp: lit, then dark a second or more later, by the table and on screen. The blinking bulb's
    // middle sits at (2, 3.7, 3.2) on the house's front.
    {
        SCOPED_TRACE("lamp");
        ASSERT_FALSE(run.lampOn.rgba.empty());
        ASSERT_FALSE(run.lampOff.rgba.empty()) << "no dark frame a second after the lit one";
        EXPECT_GE(run.lampOff.sceneTime - run.lampOn.sceneTime, 1.0f);
        EXPECT_GT(run.lampOnAlpha, 0.5f);
        EXPECT_LT(run.lampOffAlpha, 0.5f);
        const EnvRunRect bulb = EnvRunSphereRect(run.lampOn.projView, run.blinkLamp, 0.3f);
        ASSERT_GT(bulb.Area(), 4) << "the lamp in view";
        const int changed = EnvRunChanged(run.lampOn, run.lampOff, bulb, 60);
        const double on = EnvRunBrightness(run.lampOn, bulb), off = EnvRunBrightness(run.lampOff, bulb);
        std::printf("lamp: rect %d..%d x %d..%d, changed %d of %d, brightness %.1f -> %.1f\n", bulb.x0, bulb.x1, bulb.y0,
                    bulb.y1, changed, bulb.Area(), on, off);
        EXPECT_GT(changed, bulb.Area() / 5) << "the bulb covers about half the square, a third of it see-through";
        EXPECT_GT(on, off + 5.0) << "the lit lamp is brighter";
    }
    // The fan: a quarter turn on by the table, and its pixels differ (the lamps kept out of the count).
    {
        SCOPED_TRACE("fan");
        ASSERT_FALSE(run.fanTurned.rgba.empty()) << "the fan never stood a quarter turn off";
        const EnvRunRect fan = EnvRunSphereRect(run.lampOn.projView, run.fanHub, 1.1f);
        const std::vector<EnvRunRect> lamps = {
            EnvRunSphereRect(run.lampOn.projView, run.blinkLamp, 0.5f),
            EnvRunSphereRect(run.lampOn.projView, run.steadyLamp, 0.4f)};
        ASSERT_GT(fan.Area(), 50) << "the fan in view";
        const int changed = EnvRunChanged(run.lampOn, run.fanTurned, fan, 60, lamps);
        std::printf("fan: turn %.2f rad, rect %d..%d x %d..%d, changed %d of %d\n", run.fanTurn, fan.x0, fan.x1, fan.y0,
                    fan.y1, changed, fan.Area());
        EXPECT_GT(changed, 30);
    }
    // The shadow: the house's box cast along the sun onto the ground; beside the house (off its own box and
    // every other prop's) the ground there is darker with the props than without them, and hardly anywhere
    // else.
    {
        SCOPED_TRACE("shadow");
        ASSERT_FALSE(run.shadowWith.rgba.empty());
        const Matrix& pv = run.shadowWith.projView;
        // The footprint of the box's shadow: every corner carried down along the sun onto the ground.
        std::vector<Vector3> cast;
        const float base = run.houseBase;
        for (const Vector3& corner : run.houseBox)
        {
            const float t = std::max(0.0f, corner.y - base) / std::max(run.sun.y, 0.05f);
            cast.push_back(corner - run.sun * t);
        }
        const EnvRunHull shadow = EnvRunHullOf(pv, cast);
        std::vector<EnvRunHull> props;
        for (const std::vector<Vector3>& box : run.nearProps)
            props.push_back(EnvRunHullOf(pv, box));
        int inside = 0, outside = 0, ground = 0, elsewhere = 0;
        for (int y = 0; y < kEnvRunHeight; ++y)
            for (int x = 0; x < kEnvRunWidth; ++x)
            {
                const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
                bool onProp = false;
                for (const EnvRunHull& hull : props)
                    onProp = onProp || hull.Holds(fx, fy);
                if (onProp)
                    continue;
                const uint8_t* with = EnvRunAt(run.shadowWith, x, y);
                const uint8_t* without = EnvRunAt(run.shadowWithout, x, y);
                const int darker = (without[0] + without[1] + without[2]) - (with[0] + with[1] + with[2]);
                const bool inShadow = shadow.Holds(fx, fy);
                ground += inShadow;
                elsewhere += !inShadow;
                if (darker > 30)
                    (inShadow ? inside : outside) += 1;
            }
        std::printf("shadow: sun %.2f %.2f %.2f, ground in the cast %d px, darker there %d, elsewhere %d of %d\n",
                    run.sun.x, run.sun.y, run.sun.z, ground, inside, outside, elsewhere);
        EXPECT_LT(run.sun.y, 0.95f) << "the sun went down from its zenith";
        EXPECT_GT(ground, 200) << "the cast ground in view";
        // (Grass tufts stand over much of the footprint, and the footprint's edges are soft.)
        EXPECT_GT(inside, ground / 10) << "the ground in the house's shadow is darker with the props";
        // Elsewhere only the grass's flicker between two draws: darker pixels there are ten times rarer.
        EXPECT_GT(double(inside) / ground, 10.0 * double(outside) / std::max(elsewhere, 1));
    }
    // The billboard: two images of its slot, a second or more apart; the panel's pixels differ.
    {
        SCOPED_TRACE("billboard");
        ASSERT_FALSE(run.billboardA.rgba.empty());
        ASSERT_FALSE(run.billboardB.rgba.empty()) << "the billboard kept its image";
        EXPECT_GE(run.billboardB.sceneTime - run.billboardA.sceneTime, 1.0f);
        EXPECT_GE(run.imageA[1], 0);
        EXPECT_GE(run.imageB[1], 0);
        // The panel's face: 6 x 3 at a height of 6, on the front.
        const EnvRunRect face = EnvRunSphereRect(run.billboardA.projView, run.panelMiddle, 1.2f);
        ASSERT_GT(face.Area(), 100) << "the panel in view";
        const int changed = EnvRunChanged(run.billboardA, run.billboardB, face, 60);
        std::printf("billboard: image %d/%d -> %d/%d, rect %d..%d x %d..%d, changed %d of %d\n", run.imageA[0],
                    run.imageA[1], run.imageB[0], run.imageB[1], face.x0, face.x1, face.y0, face.y1, changed, face.Area());
        EXPECT_GT(changed, face.Area() / 3);
    }
    // The sea's mirror: the boat's box mirrored about the sea (heights stretched as the mirror stretches
    // them); off the boat's own box the sea there differs with the props, and the mirror drew props.
    {
        SCOPED_TRACE("sea");
        ASSERT_FALSE(run.seaWith.rgba.empty());
        const Matrix& pv = run.seaWith.projView;
        EXPECT_GT(run.reflectedProps, 0) << "props drawn into the sea's mirror";
        EXPECT_EQ(run.reflectedPropsWithout, 0) << "none with the layer off";
        std::vector<Vector3> mirrored;
        for (const Vector3& corner : run.boatBox)
            mirrored.push_back(Vector3(corner.x, run.seaLevel - 1.25f * (corner.y - run.seaLevel), corner.z));
        const EnvRunHull mirror = EnvRunHullOf(pv, mirrored);
        const EnvRunHull boat = EnvRunHullOf(pv, run.boatBoxGrown);
        int area = 0, changed = 0, elsewhere = 0;
        for (int y = 0; y < kEnvRunHeight; ++y)
            for (int x = 0; x < kEnvRunWidth; ++x)
            {
                const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
                if (boat.Holds(fx, fy))
                    continue;
                const bool inMirror = mirror.Holds(fx, fy);
                const bool differs = EnvRunDiff(EnvRunAt(run.seaWith, x, y), EnvRunAt(run.seaWithout, x, y)) > 30;
                area += inMirror;
                if (differs)
                    (inMirror ? changed : elsewhere) += 1;
            }
        std::printf("sea: level %.2f, mirror %d px off the boat, differing there %d, elsewhere %d, reflected props %d\n",
                    run.seaLevel, area, changed, elsewhere, run.reflectedProps);
        EXPECT_GT(area, 100) << "the mirror image's place in view";
        EXPECT_GT(changed, area / 4) << "the boat shows in the sea's mirror";
    }
}
