// The tank HUD's fire button in the running skirmish (last man standing) under Xvfb, in a binary of its own:
// the player's gun is spent (the state right after the clip's last shot) and the red reload sweep of "fire1"
// is read back from two frames a second apart; it grows. The mortar button shows exactly when the player's
// secondary weapon is a mortar. The frames are saved as
// build/test_screens/hud_fire_run_1.png and hud_fire_run_2.png.
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/utils/Clock.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kFireRunWidth = 960;
constexpr int kFireRunHeight = 540;
constexpr int kFireMaxPasses = 3000;
constexpr int kFireSpendAt = 30;          // frames in the match before the gun is spent
constexpr double kFireFirstLook = 0.5;    // seconds after that: the first frame
constexpr double kFireSecondLook = 1.5;   // and the second

struct FireRun
{
    int passes = 0;
    int framesInMatch = 0;
    bool spent = false;
    double spentAt = 0.0; // seconds
    float reloadTime = 0.0f;
    int wantCapture = -1; // the frame to read next: 0 or 1
    int captured = 0;
    bool buttonShown = false;
    bool hasMortar = false;    // the player's secondary weapon is a mortar
    bool mortarShown = false;  // "mortar_activate" drawn
    int box[4] = {}; // the button's screen box: x, y (from the top), w, h
    std::vector<uint8_t> rgba[2];
    float leftAt[2] = {};
};
FireRun g_fire;

void FireRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++g_fire.passes;
    GameScreen* screen = GameScreen::GetInstance();
    GameMode* mode = GetCurrentGameMode();
    if (GetCurrentScreen() == screen && screen->IsReady() && mode)
    {
        ++g_fire.framesInMatch;
        auto* hud = dynamic_cast<TankHUD*>(mode->GetHud());
        GameObject* playerObject = mode->GetPlayerObject();
        TankObject* player = playerObject ? playerObject->AsTank() : nullptr;
        ProjectileGun* gun = player && player->mainGun ? player->mainGun->AsProjectileGun() : nullptr;
        if (hud && gun && !g_fire.spent && g_fire.framesInMatch >= kFireSpendAt)
        {
            // The clip's last shot has just left: empty, the reload starting.
            gun->BeginReload();
            g_fire.spent = true;
            g_fire.spentAt = GetTimeSeconds();
            g_fire.reloadTime = gun->GetConfig()->reloadTime;
        }
        if (hud && gun && g_fire.spent && g_fire.wantCapture < 0 && g_fire.captured < 2)
        {
            const double since = GetTimeSeconds() - g_fire.spentAt;
            const double look = g_fire.captured == 0 ? kFireFirstLook : kFireSecondLook;
            if (since >= look)
            {
                HudFireButton* fire = hud->controls->fireButtons[0];
                g_fire.buttonShown = fire->shown && fire->visible && fire->GetParent() &&
                                     fire->GetParent()->shown && fire->GetParent()->visible;
                HudMortarButton* mortar = hud->controls->mortarButton;
                g_fire.hasMortar = mortar->FindMortar() != nullptr;
                g_fire.mortarShown = mortar->shown && mortar->visible && mortar->GetParent() &&
                                     mortar->GetParent()->shown && mortar->GetParent()->visible;
                g_fire.box[0] = int(fire->absX) - 8;
                g_fire.box[1] = int(fire->absY) - 8;
                g_fire.box[2] = fire->rectW + 16;
                g_fire.box[3] = fire->rectH + 16;
                g_fire.leftAt[g_fire.captured] = HudFireButton::ReloadLeft(gun);
                g_fire.wantCapture = g_fire.captured;
            }
        }
    }
    if (g_fire.captured >= 2 || g_fire.passes >= kFireMaxPasses)
        RequestQuit(params);
}

void FireRunCapture()
{
    if (g_fire.wantCapture < 0)
        return;
    std::vector<uint8_t>& rgba = g_fire.rgba[g_fire.wantCapture];
    rgba.resize(size_t(kFireRunWidth) * kFireRunHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kFireRunWidth, kFireRunHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    g_fire.wantCapture = -1;
    ++g_fire.captured;
}

// Strongly red pixels of the box (y from the top).
int CountRed(const std::vector<uint8_t>& rgba, const int box[4])
{
    int n = 0;
    for (int y = box[1]; y < box[1] + box[3]; ++y)
        for (int x = box[0]; x < box[0] + box[2]; ++x)
        {
            if (x < 0 || y < 0 || x >= kFireRunWidth || y >= kFireRunHeight)
                continue;
            const uint8_t* p = &rgba[(size_t(kFireRunHeight - 1 - y) * kFireRunWidth + x) * 4];
            n += p[0] > 150 && p[1] < 90 && p[2] < 90;
        }
    return n;
}
} // namespace

TEST(HudControlsRun, TheFireButtonsReloadSweepGrowsAfterAShot)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    setenv("KORVANE_START_MAP", "sample_skirmish", 1);
    setenv("KORVANE_START_MODE", "9", 1);
    const GameRunResult run = RunGameForTest("424407", kFireRunWidth, kFireRunHeight, &FireRunProbe, &FireRunCapture);
    unsetenv("KORVANE_START_MAP");
    unsetenv("KORVANE_START_MODE");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_TRUE(g_fire.spent) << "passes: " << g_fire.passes;
    ASSERT_EQ(g_fire.captured, 2);
    EXPECT_TRUE(g_fire.buttonShown);
    EXPECT_EQ(g_fire.mortarShown, g_fire.hasMortar) << "the mortar button shows exactly for a mortar";
    std::filesystem::create_directories(run.buildDir / "test_screens");
    stbi_flip_vertically_on_write(1);
    for (int i = 0; i < 2; ++i)
    {
        const std::string name = "hud_fire_run_" + std::to_string(i + 1) + ".png";
        EXPECT_NE(stbi_write_png((run.buildDir / "test_screens" / name).c_str(), kFireRunWidth, kFireRunHeight, 4,
                                 g_fire.rgba[i].data(), kFireRunWidth * 4),
                  0);
    }
    stbi_flip_vertically_on_write(0);
    // The gun reloads between the two looks, and the sweep grows with it.
    ASSERT_GT(g_fire.reloadTime, 1.5f) << "a reload long enough to be seen at both looks";
    EXPECT_GT(g_fire.leftAt[0], g_fire.leftAt[1]);
    const int first = CountRed(g_fire.rgba[0], g_fire.box), second = CountRed(g_fire.rgba[1], g_fire.box);
    EXPECT_GT(first, 0) << "half a second in, a sweep shows";
    EXPECT_GT(second, first) << "a second later it is longer";
}
