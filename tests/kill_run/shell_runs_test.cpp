// Two game runs in one process, each firing a shell from the player's gun into the view of the sample match
// and drawing it for a few frames: the shared shell model outlives the first run's device, and the second
// run draws it with the device it has then. Each run then has the team-1 tank's gun hit the player: the HUD
// draws a red damage arrow (counted in the frames before and after the hit).
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameObjects/PhysicsTank.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/LiveProjectiles.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/Weapon/Projectile.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelMaterial.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/math/Matrix.h"
#include "platforms/linux/GLWindow.h"

#include <GL/glew.h>

#include "support/GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int kShellRunFramesBeforeShot = 5;
constexpr int kShellRunDrawnFrames = 3;
constexpr int kShellRunMaxPasses = 3000;
constexpr int kShellRunFramesAfterHit = 20;
constexpr int kShellRunWidth = 640;
constexpr int kShellRunHeight = 360;

struct ShellRun
{
    int passes = 0;
    int framesInMatch = 0;
    bool fired = false;
    int framesWithShell = 0;
    bool shellTexturesLive = true; // every texture of the shell model's materials is a live texture
    // 0 shells, 1 count a frame, 2 hit the player, 3 count the frame after the hit, 4 done
    int arrowStage = 0;
    int redBefore = -1;
    int redAfter = -1;
    int framesAfterHit = 0;
};
ShellRun g_shellRun;

// Found among the live textures, compared by address only: a freed texture must not be read.
bool ShellRunTextureLive(const Texture2D* texture)
{
    for (int i = 0; i < Texture2D::ManagedCount(); ++i)
        if (Texture2D::ManagedAt(i) == texture)
            return true;
    return false;
}

void ShellRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ShellRun& r = g_shellRun;
    if (++r.passes >= kShellRunMaxPasses || r.arrowStage == 4)
    {
        RequestQuit(params);
        return;
    }
    GameScreen* screen = GameScreen::GetInstance();
    if (GetCurrentScreen() != screen || !screen->IsReady())
        return;
    GameMode* mode = GetCurrentGameMode();
    auto* tank = mode ? dynamic_cast<TankObject*>(mode->GetPlayerObject()) : nullptr;
    // The sample match's computer tanks fight: their hits on the player draw red arrows of their own, and the
    // counts before and after the run's own hit must differ by that hit alone. They hold still and hold fire.
    if (mode)
        for (GameObject* object : mode->GetObjects())
            if (object && object != tank && object->GetActor() && object->GetActor()->GetAI())
                object->GetActor()->GetAI()->SetEnabled(false);
    ProjectileGun* gun = tank && tank->mainGun ? tank->mainGun->AsProjectileGun() : nullptr;
    if (r.framesWithShell >= kShellRunDrawnFrames && r.arrowStage == 0)
        r.arrowStage = 1;
    if (r.arrowStage == 2)
    {
        // A frame before the hit is counted: now the team-1 tank's gun hits the player.
        for (GameObject* object : mode->GetObjects())
            if (object->AsTank() && object != tank && object->GetTeamId() == 1)
                if (auto* hud = dynamic_cast<TankHUD*>(mode->GetHud()))
                    hud->OnDamageIndicator(object->AsTank()->mainGun);
        r.arrowStage = 3;
    }
    // The shot waits for the end of the match's fade-in from black: the red counted before the hit would be
    // read under it and the red after it without it, so that the match's own red would count as the arrow's.
    if (++r.framesInMatch < kShellRunFramesBeforeShot || r.fired || !gun || !tank->physicsTank ||
        GameRunSceneFading(GetScene()))
        return;
    // A slow shell rising along the barrel stays in the follow camera's view for seconds.
    Matrix barrel;
    tank->physicsTank->GetGunTransform(barrel);
    const Vector3 forward = barrel.GetColumn3(2) * -1.0f;
    gun->FireAt(barrel.GetTranslation() + forward * 2.0f, forward * 15.0f + Vector3(0.0f, 4.0f, 0.0f));
    r.fired = true;
}

// Strongly red pixels of the frame just drawn.
int ShellRunRedPixels()
{
    std::vector<uint8_t> rgba;
    GameRunReadFrame(rgba, kShellRunWidth, kShellRunHeight);
    int red = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        red += rgba[i] > 180 && rgba[i + 1] < 90 && rgba[i + 2] < 90 ? 1 : 0;
    return red;
}

void ShellRunCapture()
{
    ShellRun& r = g_shellRun;
    if (r.arrowStage == 1)
    {
        r.redBefore = ShellRunRedPixels();
        r.arrowStage = 2;
        return;
    }
    if (r.arrowStage == 3)
    {
        // The arrow flashes in, all but vanishes by a quarter second and then shows in full: the frames of
        // that first second are read and the reddest counts, whatever the frame rate.
        r.redAfter = std::max(r.redAfter, ShellRunRedPixels());
        if (++r.framesAfterHit >= kShellRunFramesAfterHit)
            r.arrowStage = 4;
        return;
    }
    if (!r.fired || GetLiveProjectiles().Length() == 0)
        return;
    ++r.framesWithShell;
    if (const Model* shell = Projectile::GetSharedModel())
        for (const ModelMaterial* material : shell->materials)
            if (material->texture && !ShellRunTextureLive(material->texture))
                r.shellTexturesLive = false;
}
} // namespace

TEST(ShellRuns, ASecondGameRunInTheProcessDrawsShellsAsTheFirstDid)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    setenv("KORVANE_START_MAP", "sample_match", 1);
    for (int run = 0; run < 2; ++run)
    {
        g_shellRun = ShellRun{};
        const GameRunResult result =
            RunGameForTest("424258", kShellRunWidth, kShellRunHeight, &ShellRunProbe, &ShellRunCapture);
        EXPECT_EQ(result.exitCode, 0) << "run " << run;
        EXPECT_TRUE(g_shellRun.fired) << "run " << run << ", passes " << g_shellRun.passes;
        EXPECT_GE(g_shellRun.framesWithShell, kShellRunDrawnFrames) << "run " << run;
        EXPECT_NE(Projectile::GetSharedModel(), nullptr) << "run " << run;
        EXPECT_TRUE(g_shellRun.shellTexturesLive) << "run " << run;
        EXPECT_GT(g_shellRun.redAfter, g_shellRun.redBefore + 100) << "run " << run << ": a red arrow toward the attacker";
    }
    unsetenv("KORVANE_START_MAP");
}
