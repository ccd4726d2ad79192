// The running game under Xvfb started with KORVANE_START_MAP=sample_match: the team-1 tank is held 8 m out on
// the line of the player's gun, its flank to it, and the player taps the fire key (xdotool) until it dies. Frames
// of the first hit (explosion and smoke), of the kill (the feed line) and of the wreck go to
// build/test-output/tank_kill_run_*.png. Runs alone on the display: it drives the real keyboard.
#include <cstdio>
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameModes/KelvoCustomScoring.h"
#include "Game/GameObjects/DeathTankObject.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "Game/GameObjects/PhysicsTank.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/LiveProjectiles.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "SDK/GameObjects/Weapon/Projectile.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudMessageConsole.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/math/Matrix.h"
#include "platforms/linux/GLWindow.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <GL/glew.h>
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
constexpr int kKillRunWidth = 640;
constexpr int kKillRunHeight = 360;
constexpr int kKillRunMaxPasses = 8000;
// Frames of the match for the view and the gun to settle, for the placed tank to land and for the wreck to burn.
constexpr int kKillRunSettleFrames = 20;
constexpr int kKillRunLandFrames = 15;
constexpr int kKillRunWreckFrames = 20;
// Frames the fire key is held for a tap, and the taps allowed before the run gives up on the kill (a sample
// tank takes some seventeen flank shells; a tap while the gun reloads fires nothing).
constexpr int kKillRunTapFrames = 2;
constexpr int kKillRunMaxTaps = 60;

struct KillRun
{
    int passes = 0;
    int stage = 0;
    int stageStart = 0; // framesInMatch when the stage began
    GameRunFireTap fire;
    int framesInMatch = 0;
    TankObject* enemy = nullptr; // compared with the match's objects before any use: it is deleted when killed
    std::u16string enemyName;
    std::u16string playerName;
    GameScore* enemyScore = nullptr;
    float lifeAtStart = 0.0f;
    float lastLife = 0.0f;
    int shots = 0;
    int clip = -1;
    int hits = 0;
    Vector3 gunOrigin;
    Vector3 gunForward;
    float nearestShell = 1e9f; // closest a live shell came to the target's turret centre
    int hitFrameIn = -1;
    bool killed = false;
    int particlesAtHit = 0;      // the most particle quads drawn in the frames after the first hit
    int particleFramesLeft = 0;  // frames after the first hit still watched for them
    int consoleLines = 0;
    std::u16string feedLine;
    int wrecks = 0;
    int kills = -1;
    int deaths = -1;
    std::string captureName;
    std::map<std::string, std::vector<uint8_t>> frames;
};
KillRun g_killRun;

void KillRunNext()
{
    ++g_killRun.stage;
    g_killRun.stageStart = g_killRun.framesInMatch;
}

int KillRunStageFrames() { return g_killRun.framesInMatch - g_killRun.stageStart; }

Vector3 KillRunTurretCentre(TankObject* target)
{
    TankAsmPart* turret = target->model->GetTurret();
    return Matrix::Multiply(target->GetTransform(), *turret->GetSecondMatrix())
        .TransformPoint(turret->GetLocalBounds().centre);
}

bool KillRunEnemyAlive(GameMode* mode)
{
    return g_killRun.enemy && mode->GetObjects().Contains(static_cast<GameObject*>(g_killRun.enemy));
}

// Puts the target on the gun's line 8 m out, its turret's centre where the barrel points and its flank to the
// gun. The sample gun scatters a few millimetres a metre at rest, well inside a turret at 8 m.
void KillRunPlaceOnGunLine(TankObject* tank, TankObject* target)
{
    GameRunPlaceAhead(tank, target, 8.0f, true);
    Matrix barrel;
    tank->physicsTank->GetGunTransform(barrel);
    g_killRun.gunOrigin = barrel.GetTranslation();
    g_killRun.gunForward = barrel.GetColumn3(2) * -1.0f;
}

void KillRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    KillRun& r = g_killRun;
    ++r.passes;
    if (r.passes >= kKillRunMaxPasses)
    {
        r.fire.Release();
        RequestQuit(params);
        return;
    }
    GameScreen* screen = GameScreen::GetInstance();
    if (GetCurrentScreen() != screen || !screen->IsReady())
        return;
    ++r.framesInMatch;
    GameMode* mode = GetCurrentGameMode();
    auto* tank = mode ? dynamic_cast<TankObject*>(mode->GetPlayerObject()) : nullptr;
    if (!tank)
    {
        if (r.framesInMatch > 60)
            RequestQuit(params);
        return;
    }
    ProjectileGun* gun = tank->mainGun ? tank->mainGun->AsProjectileGun() : nullptr;
    switch (r.stage)
    {
    case 0:
    {
        // Frames come slowly on the software renderer: a few are enough for the match to stand.
        if (r.framesInMatch < 5)
            return;
        for (GameObject* object : mode->GetObjects())
            if (object->AsTank() && object != tank && object->GetTeamId() == 1)
                r.enemy = object->AsTank();
        GameActor* actor = r.enemy ? r.enemy->GetActor() : nullptr;
        if (!actor)
        {
            RequestQuit(params);
            return;
        }
        // Computer tanks get their scores from the match that seats them; this plain match gives one here.
        if (!actor->GetScore())
            mode->GetScoringManager()->AddScore(actor);
        r.enemyScore = actor->GetScore();
        r.enemyName = actor->GetName();
        r.playerName = tank->GetName();
        GameRunXdo("mousemove --window %1 320 180");
        KillRunNext();
        return;
    }
    case 1:
    {
        // The view and the gun settle where the pointer left them before the target is placed.
        if (KillRunStageFrames() < kKillRunSettleFrames || !tank->physicsTank || !r.enemy->model || !r.enemy->model->GetTurret())
            return;
        KillRunPlaceOnGunLine(tank, r.enemy);
        r.lifeAtStart = r.lastLife = r.enemy->GetLife();
        KillRunNext();
        return;
    }
    case 2:
        // The placed tank settles on its tracks first.
        if (KillRunStageFrames() < kKillRunLandFrames)
            return;
        KillRunNext();
        return;
    case 3:
    {
        // One shell a tap: the key pressed once the gun has reloaded, held a frame or two, then let go.
        if (!r.fire.Step(r.framesInMatch, gun && gun->IsReady() && gun->shotsInClip > 0, kKillRunMaxTaps,
                         kKillRunTapFrames))
        {
            RequestQuit(params);
            return;
        }
        if (gun)
        {
            if (r.clip >= 0 && gun->shotsInClip < r.clip)
                ++r.shots;
            r.clip = gun->shotsInClip;
        }
        if (!KillRunEnemyAlive(mode))
        {
            r.fire.Release();
            r.killed = true;
            r.captureName = "kill";
            KillRunNext();
            return;
        }
        // The computer tank would drive off: it stands where the gun points.
        KillRunPlaceOnGunLine(tank, r.enemy);
        const Vector3 centre = KillRunTurretCentre(r.enemy);
        for (Projectile* shell : GetLiveProjectiles())
            r.nearestShell = std::min(r.nearestShell, (shell->position - centre).Length());
        const float life = r.enemy->GetLife();
        if (life < r.lastLife)
        {
            ++r.hits;
            if (r.hits == 1)
            {
                r.hitFrameIn = 2;
                // At the paced frame rate a frame's step may be too short to emit the first particles.
                r.particleFramesLeft = 30;
            }
        }
        r.lastLife = life;
        if (r.hitFrameIn > 0 && --r.hitFrameIn == 0)
            r.captureName = "hit";
        return;
    }
    case 4:
        if (GameHUD* hud = mode->GetHud())
            if (hud->messageConsole)
                r.consoleLines = hud->messageConsole->GetCount();
        if (r.enemyScore && r.enemyScore->AsCustomScore())
            if (const char16_t* line = static_cast<KelvoScore*>(r.enemyScore->AsCustomScore())->GetFeedLine())
                r.feedLine = line;
        if (r.enemyScore)
            r.deaths = r.enemyScore->GetCountFor(1);
        if (GameActor* actor = mode->GetPlayerActor())
            if (actor->GetScore())
                r.kills = actor->GetScore()->GetCountFor(0);
        KillRunNext();
        return;
    case 5:
        // The wreck burns and smokes where the tank stood.
        if (KillRunStageFrames() < kKillRunWreckFrames)
            return;
        for (GameObject* object : mode->GetObjects())
            if (dynamic_cast<DeathTankObject*>(object))
                ++r.wrecks;
        r.captureName = "wreck";
        KillRunNext();
        return;
    default:
        if (r.captureName.empty())
            RequestQuit(params);
        return;
    }
}

void KillRunCapture()
{
    KillRun& r = g_killRun;
    if (r.particleFramesLeft > 0)
    {
        --r.particleFramesLeft;
        r.particlesAtHit = std::max(r.particlesAtHit, GameRunParticleQuads());
    }
    if (r.captureName.empty())
        return;
    GameRunReadFrame(r.frames[r.captureName], kKillRunWidth, kKillRunHeight);
    r.captureName.clear();
}
} // namespace

TEST(KillRun, ThePlayersShellsKillTheEnemyTankWithExplosionsAFeedLineAndAWreck)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    g_killRun = KillRun{};
    setenv("KORVANE_START_MAP", "sample_match", 1);
    const GameRunResult run = RunGameForTest("424257", kKillRunWidth, kKillRunHeight, &KillRunProbe, &KillRunCapture);
    unsetenv("KORVANE_START_MAP");
    const KillRun& r = g_killRun;
    EXPECT_EQ(run.exitCode, 0);

    const std::filesystem::path folder = run.buildDir / "test-output";
    std::filesystem::create_directories(folder);
    stbi_flip_vertically_on_write(1);
    for (const auto& [name, rgba] : r.frames)
        EXPECT_NE(stbi_write_png((folder / ("tank_kill_run_" + name + ".png")).c_str(), kKillRunWidth,
                                 kKillRunHeight, 4, rgba.data(), kKillRunWidth * 4),
                  0);
    stbi_flip_vertically_on_write(0);

    // Printed whatever the outcome: the excerpt a CI log keeps may drop the assertion's own message.
    std::printf("kill run: stage %d, passes %d, frames %d, taps %d, shots %d, hits %d, enemy life %.0f of %.0f\n",
                r.stage, r.passes, r.framesInMatch, r.fire.taps, r.shots, r.hits, r.lastLife, r.lifeAtStart);
    ASSERT_GE(r.stage, 6) << "passes " << r.passes << ", frames " << r.framesInMatch << ", taps " << r.fire.taps << ", shots " << r.shots << ", hits " << r.hits << ", enemy life " << r.lastLife << " of "
                          << r.lifeAtStart << ", nearest shell " << r.nearestShell << " m, gun at " << r.gunOrigin.x
                          << "," << r.gunOrigin.y << "," << r.gunOrigin.z << " toward " << r.gunForward.x << ","
                          << r.gunForward.y << "," << r.gunForward.z;
    EXPECT_TRUE(r.killed);
    EXPECT_GE(r.hits, 1);
    EXPECT_GT(r.particlesAtHit, 0) << "the hit shows its explosion and smoke";
    EXPECT_EQ(r.kills, 1);
    EXPECT_EQ(r.deaths, 1);
    EXPECT_NE(r.feedLine.find(r.playerName), std::u16string::npos) << "the feed names the killer";
    EXPECT_NE(r.feedLine.find(r.enemyName), std::u16string::npos) << "and the killed";
    EXPECT_GE(r.consoleLines, 1) << "the feed line is on the screen";
    EXPECT_EQ(r.wrecks, 1) << "a wreck stands where the tank died";
    EXPECT_EQ(r.frames.count("hit"), 1u);
    EXPECT_EQ(r.frames.count("kill"), 1u);
    EXPECT_EQ(r.frames.count("wreck"), 1u);
}
