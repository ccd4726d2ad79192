// The tank crosshair in the running skirmish (last man standing) under Xvfb: an
// enemy tank placed in the player's line of fire becomes the crosshair's target, the loaded gun turns the
// reticle red (read back at the screen centre) with a damage estimate, the view range is written under it,
// the enemy's marker shows its name and life bar, and an enemy behind the camera is an arrow drawn at the
// screen's border. The frame is saved as build/test_screens/hud_crosshair_run.png.
#include "Game/GameHUD/HEScreen.h"
#include "Game/GameHUD/HudCrosshairTank.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/SceneEffects/AmbientHelpers.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/GameGeneric/Game.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <filesystem>
#include <vector>

namespace
{
constexpr int kCrossRunWidth = 640;
constexpr int kCrossRunHeight = 360;
constexpr int kCrossMaxPasses = 3000;
// All of match time (the match's own clock), so that a fast or a loaded machine sees the same match.
constexpr float kCrossPlaceFrom = 1.25f;   // seconds of the match before the enemy is placed
constexpr int kCrossCheckAfter = 15;       // frames of placing at least
constexpr float kCrossPlaceSeconds = 1.0f; // and this long, so that the match steps its physics meanwhile
constexpr float kCrossWaitSeconds = 8.0f;  // the longest wait for the crosshair to name the enemy

struct CrossRun
{
    int passes = 0;
    int framesInMatch = 0;
    int framesPlaced = 0;
    float matchFrom = -1.0f; // the match clock at the first frame in the match
    bool placed = false;
    float placedAt = 0.0f; // the match clock when the enemy was first placed
    bool checked = false;
    bool targetIsEnemy = false;
    std::string seen; // what the crosshair saw, for a failure's message
    bool hostile = false;
    float estimate = 0.0f;
    float viewRange = -1.0f;
    bool markerInPlace = false;
    bool markerHasName = false;
    float markerLife = -1.0f;
    int lifeBar[4] = {0, 0, 0, 0}; // the front marker's life-bar fill: left, top, width, height (pixels)
    Color markerColour;
    bool rearMarker = false;
    bool rearIsArrow = false;
    bool rearOnBorder = false;
    float rearPos[2] = {0.0f, 0.0f};
    int arrowBox[4] = {0, 0, 0, 0}; // around the rear marker's arrow: left, top, width, height (pixels)
    Color rearColour;
    float namePos[2] = {0.0f, 0.0f}; // where the front marker's name is centred
    bool captured = false;
    std::vector<uint8_t> rgba;
};
CrossRun g_cross;

TankObject* g_front = nullptr;
TankObject* g_rear = nullptr;

// A rotation about the vertical whose +Z axis is the horizontal direction z.
Matrix FacingMatrix(Vector3 z)
{
    z = z.LengthSquared() > 0.0f ? z.Normalized() : Vector3(0.0f, 0.0f, 1.0f);
    Matrix m;
    m.m[0] = z.z, m.m[1] = 0.0f, m.m[2] = -z.x;
    m.m[4] = 0.0f, m.m[5] = 1.0f, m.m[6] = 0.0f;
    m.m[8] = z.x, m.m[9] = 0.0f, m.m[10] = z.z;
    return m;
}

void PlaceEnemies(GameMode* mode, TankObject* player)
{
    for (GameObject* object : mode->GetObjects())
    {
        TankObject* tank = object ? object->AsTank() : nullptr;
        if (!tank || tank == player || !tank->IsEnabledAndAlive() || !player->IsEnemy(tank) || tank == g_front ||
            tank == g_rear)
            continue;
        if (!g_front)
            g_front = tank;
        else if (!g_rear)
            g_rear = tank;
    }
    const Vector3 d = player->gunDirection;
    if (g_front)
    {
        // Its side to the player, where the armour meets the shell squarely: the estimate is above 0.
        g_front->SetTransform(FacingMatrix(Vector3(d.z, 0.0f, -d.x)));
        g_front->SetPosition(player->GetPosition() + d * 40.0f);
        // Its spawn protection is over (a protected tank takes no damage, and the estimate says so).
        g_front->ClearInvulnerableTimer();
    }
    if (g_rear)
    {
        // Behind the player and its camera, off to one side: an edge arrow on a side border, where half the
        // arrow's length shows (at the bottom only its narrow end would).
        g_rear->SetTransform(FacingMatrix(Vector3(-d.x, 0.0f, -d.z)));
        g_rear->SetPosition(player->GetPosition() + Vector3(-d.x - d.z, 0.0f, -d.z + d.x) * 30.0f);
    }
    // The gun stays loaded.
    if (ProjectileGun* gun = player->mainGun ? player->mainGun->AsProjectileGun() : nullptr)
        gun->reloadTimer = gun->GetConfig()->reloadTime;
}

void CrossRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++g_cross.passes;
    GameScreen* screen = GameScreen::GetInstance();
    GameMode* mode = GetCurrentGameMode();
    if (GetCurrentScreen() == screen && screen->IsReady() && mode)
    {
        ++g_cross.framesInMatch;
        if (g_cross.matchFrom < 0.0f || GameTime < g_cross.matchFrom)
            g_cross.matchFrom = GameTime;
        const float played = GameTime - g_cross.matchFrom;
        auto* hud = dynamic_cast<TankHUD*>(mode->GetHud());
        GameObject* playerObject = mode->GetPlayerObject();
        TankObject* player = playerObject ? playerObject->AsTank() : nullptr;
        // Checked once the crosshair names the enemy, or when the wait is over: early in a match the line of
        // fire may still pass through the enemy (while it takes no hits).
        const float placedFor = GameTime - g_cross.placedAt;
        const bool named = hud && hud->tankCrosshair && g_front && hud->tankCrosshair->target == g_front;
        const bool due = g_cross.placed && g_cross.framesPlaced >= kCrossCheckAfter &&
                         placedFor >= kCrossPlaceSeconds && (named || placedFor >= kCrossWaitSeconds);
        if (hud && player && played >= kCrossPlaceFrom && !due && !g_cross.checked)
        {
            PlaceEnemies(mode, player);
            if (!g_cross.placed && g_front)
                g_cross.placedAt = GameTime;
            g_cross.placed = g_front != nullptr;
            g_cross.framesPlaced += g_cross.placed ? 1 : 0;
        }
        if (hud && player && hud->tankCrosshair && due && !g_cross.checked)
        {
            g_cross.checked = true;
            HudCrosshairTank* cross = hud->tankCrosshair;
            g_cross.targetIsEnemy = g_front && cross->target == g_front;
            char line[320];
            const Vector3 d = player->gunDirection, p = player->GetPosition(), e = g_front ? g_front->GetPosition() : Vector3();
            std::snprintf(line, sizeof(line), "target %p (enemy %p, hits %d) hit %.1f m, searches %d, gun (%.2f %.2f %.2f) at (%.1f %.1f %.1f), enemy at (%.1f %.1f %.1f)",
                          (void*)cross->target, (void*)g_front, g_front ? int(g_front->TakesHitDamage()) : -1,
                          cross->hitDistance, cross->GetSearchCount(), d.x, d.y, d.z,
                          p.x, p.y, p.z, e.x, e.y, e.z);
            g_cross.seen = line;
            const WeaponHitResult& record = cross->damageEstimate.record;
            g_cross.seen += std::string(", part ") + (record.part ? record.part->GetName() : "none") + " side " +
                            std::to_string(record.sideCode) + " " + record.text;
            g_cross.hostile = cross->hostile;
            g_cross.estimate = cross->damageEstimate.direct + cross->damageEstimate.splash;
            g_cross.viewRange = cross->viewRange;
            if (auto* m = g_front ? static_cast<HEScreenEntity*>(hud->entityScreen->FindEntity(g_front)) : nullptr)
            {
                g_cross.markerInPlace = m->GetDisplayFlag3() && !m->edgeMode;
                const char16_t* name = g_front->GetDisplayName();
                g_cross.markerHasName = name && name[0];
                g_cross.markerLife = m->shownLifeRatio;
                g_cross.markerColour = ScaleColor(m->colour, m->alpha);
                if (m->sprite)
                    m->sprite->GetFrameBounds(m->adjustedPos[0] + m->lifeBarOffset.x * m->scale,
                                              m->adjustedPos[1] + m->lifeBarOffset.y * m->scale,
                                              HEScreenEntity::kLifeBarFillFrame, &g_cross.lifeBar[0],
                                              &g_cross.lifeBar[1], &g_cross.lifeBar[2], &g_cross.lifeBar[3]);
                g_cross.namePos[0] = m->adjustedPos[0] + m->nameOffset.x * m->scale;
                g_cross.namePos[1] = m->adjustedPos[1] + m->nameOffset.y * m->scale;
            }
            if (auto* m = g_rear ? static_cast<HEScreenEntity*>(hud->entityScreen->FindEntity(g_rear)) : nullptr)
            {
                g_cross.rearMarker = true;
                g_cross.rearIsArrow = m->edgeMode && m->GetDisplayFlag3();
                g_cross.rearPos[0] = m->screenPos[0];
                g_cross.rearPos[1] = m->screenPos[1];
                g_cross.rearOnBorder = std::fabs(m->screenPos[0]) < 1.0f || std::fabs(m->screenPos[1]) < 1.0f ||
                                       std::fabs(m->screenPos[0] - float(ScreenWidth)) < 1.0f ||
                                       std::fabs(m->screenPos[1] - float(ScreenHeight)) < 1.0f;
                g_cross.rearColour = ScaleColor(m->colour, m->alpha);
                // The arrow is the unit's icon frame turned about the point: a square of twice its larger side
                // at the marker's scale holds it whatever the turn.
                float w = 0.0f, h = 0.0f;
                if (m->sprite && m->GetEdgeFrame() >= 0)
                    m->sprite->GetFrameSizeF(m->GetEdgeFrame(), &w, &h);
                const int half = int(std::ceil(std::max(w, h) * std::max(m->scale, 1.0f))) + 2;
                g_cross.arrowBox[0] = int(m->adjustedPos[0]) - half;
                g_cross.arrowBox[1] = int(m->adjustedPos[1]) - half;
                g_cross.arrowBox[2] = g_cross.arrowBox[3] = 2 * half;
            }
        }
    }
    if (g_cross.captured || g_cross.passes >= kCrossMaxPasses)
        RequestQuit(params);
}

void CrossRunCapture()
{
    if (!g_cross.checked || g_cross.captured)
        return;
    g_cross.captured = true;
    g_cross.rgba.resize(size_t(kCrossRunWidth) * kCrossRunHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kCrossRunWidth, kCrossRunHeight, GL_RGBA, GL_UNSIGNED_BYTE, g_cross.rgba.data());
}

// The pixel at HUD point (x, y) (top-left origin) of the read-back frame (bottom-left origin).
const uint8_t* CrossPixel(int x, int y)
{
    return &g_cross.rgba[(size_t(kCrossRunHeight - 1 - y) * kCrossRunWidth + x) * 4];
}

// Whether a pixel carries a marker colour: the colour's strong channels bright and its weak ones clearly
// below them (a sprite's edges are blended with what lies behind).
bool TintedLike(const uint8_t* p, const Color& c)
{
    const uint8_t want[3] = {c.r, c.g, c.b};
    int strongest = 0;
    for (int i = 0; i < 3; ++i)
        strongest = want[i] >= 128 ? std::max(strongest, int(p[i])) : strongest;
    bool tinted = strongest >= 200;
    for (int i = 0; i < 3; ++i)
        tinted = tinted && (want[i] >= 128 ? p[i] >= 200 : p[i] + 60 <= strongest);
    return tinted;
}

// The pixels of a box (left, top, width, height; clipped to the frame) that pass a test, and how many
// of the box lie on the frame.
template <typename Test>
int CountPixels(const int* box, Test test, int* inside = nullptr)
{
    int count = 0, in = 0;
    for (int y = box[1]; y < box[1] + box[3]; ++y)
        for (int x = box[0]; x < box[0] + box[2]; ++x)
        {
            if (x < 0 || y < 0 || x >= kCrossRunWidth || y >= kCrossRunHeight)
                continue;
            ++in;
            count += test(CrossPixel(x, y)) ? 1 : 0;
        }
    if (inside)
        *inside = in;
    return count;
}

bool White(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
} // namespace

TEST(HudCrosshairRun, AnEnemyInTheLineOfFireTurnsTheReticleRedAndMarkersShowNamesLifeBarsAndEdgeArrows)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    // The frame is read for the HUD's own pixels: no debug drawing left on by an earlier run of the process
    // (the console's "debug ai" layer outlives a match) draws over it. The layers are given back afterwards.
    DebugGraphicUtils* debug = DebugGraphicUtils::Instance();
    bool layersOn[DebugGraphicUtils::kLayerStealth + 1] = {};
    for (int layer = DebugGraphicUtils::kLayerNav; layer <= DebugGraphicUtils::kLayerStealth; ++layer)
    {
        layersOn[layer] = debug->IsLayerEnabled(layer);
        debug->SetLayerEnabled(layer, false);
    }
    setenv("KORVANE_START_MAP", "sample_skirmish", 1);
    setenv("KORVANE_START_MODE", "9", 1);
    const GameRunResult run =
        RunGameForTest("424251", kCrossRunWidth, kCrossRunHeight, &CrossRunProbe, &CrossRunCapture);
    unsetenv("KORVANE_START_MAP");
    unsetenv("KORVANE_START_MODE");
    for (int layer = DebugGraphicUtils::kLayerNav; layer <= DebugGraphicUtils::kLayerStealth; ++layer)
        debug->SetLayerEnabled(layer, layersOn[layer]);
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_TRUE(g_cross.placed) << "passes: " << g_cross.passes;
    ASSERT_TRUE(g_cross.checked);
    EXPECT_TRUE(g_cross.targetIsEnemy) << g_cross.seen;
    EXPECT_TRUE(g_cross.hostile) << g_cross.seen;
    // A shot at the side of a tank 40 m away gets through: the crosshair shows its damage.
    EXPECT_GT(g_cross.estimate, 0.0f) << g_cross.seen;
    EXPECT_GT(g_cross.viewRange, 0.0f) << "the view meets the ground or the tank";
    // The enemy's marker stands in place with its name and a full life bar.
    ASSERT_GE(g_cross.markerLife, 0.0f) << "the enemy has a marker";
    EXPECT_TRUE(g_cross.markerInPlace);
    EXPECT_TRUE(g_cross.markerHasName);
    EXPECT_FLOAT_EQ(g_cross.markerLife, 1.0f);
    // The enemy behind the camera is an arrow on the screen's border.
    ASSERT_TRUE(g_cross.rearMarker) << "a second enemy";
    EXPECT_TRUE(g_cross.rearIsArrow);
    EXPECT_TRUE(g_cross.rearOnBorder) << g_cross.rearPos[0] << ", " << g_cross.rearPos[1];
    ASSERT_TRUE(g_cross.captured);
    std::filesystem::create_directories(run.buildDir / "test_screens");
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png((run.buildDir / "test_screens" / "hud_crosshair_run.png").c_str(), kCrossRunWidth,
                             kCrossRunHeight, 4, g_cross.rgba.data(), kCrossRunWidth * 4),
              0);
    stbi_flip_vertically_on_write(0);
    // The reticle at the screen centre is red: reddish pixels within a few of the centre (its lines are a
    // pixel wide at this size, blended with what lies behind).
    const int centre[4] = {kCrossRunWidth / 2 - 8, kCrossRunHeight / 2 - 8, 17, 17};
    EXPECT_GT(CountPixels(centre, [](const uint8_t* p) { return p[0] > 120 && p[0] > p[1] + 60 && p[0] > p[2] + 60; }),
              0)
        << "the hostile reticle at the centre";
    // The view range under the reticle (40 layout pixels below the centre, 20 at this size): white text.
    const int range[4] = {kCrossRunWidth / 2 - 16, kCrossRunHeight / 2 + 14, 33, 13};
    EXPECT_GT(CountPixels(range, White), 4) << "the range text below the reticle";
    // The enemy's name above its marker: white text.
    const int name[4] = {int(g_cross.namePos[0]) - 30, int(g_cross.namePos[1]) - 7, 61, 15};
    EXPECT_GT(CountPixels(name, White), 4) << "the name at " << g_cross.namePos[0] << ", " << g_cross.namePos[1];
    // The life bar's fill, tinted in the marker's colour, covers most of its frame (full life).
    const int* bar = g_cross.lifeBar;
    ASSERT_GT(bar[2] * bar[3], 0);
    const Color& c = g_cross.markerColour;
    int inside = 0;
    const int filled = CountPixels(bar, [&](const uint8_t* p) { return TintedLike(p, c); }, &inside);
    EXPECT_GT(filled * 2, inside) << filled << " of " << inside << " pixels of the bar at " << bar[0] << ", "
                                  << bar[1] << " (" << bar[2] << " x " << bar[3] << ") in the marker colour "
                                  << int(c.r) << "/" << int(c.g) << "/" << int(c.b);
    // The rear enemy's arrow is drawn at the border in its marker colour: the icon's thin outline, half of it
    // on the screen, gives some 8 to 10 pixels in the full colour at this size (and none with no arrow drawn).
    const int* arrow = g_cross.arrowBox;
    ASSERT_GT(arrow[2], 4) << "the arrow's frame";
    const Color& rc = g_cross.rearColour;
    const int arrowPixels = CountPixels(arrow, [&](const uint8_t* p) { return TintedLike(p, rc); }, &inside);
    EXPECT_GE(arrowPixels, 5) << "arrow pixels in " << arrow[0] << ", " << arrow[1] << " (" << arrow[2]
                              << " square, " << inside << " on screen) in the marker colour " << int(rc.r) << "/"
                              << int(rc.g) << "/" << int(rc.b);
}
