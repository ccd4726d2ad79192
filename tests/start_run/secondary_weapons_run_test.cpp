// The running game under Xvfb started with KORVANE_START_MAP=sample_skirmish and KORVANE_START_MODE=9, the
// player's selected build one of the sample secondary-weapon builds. With "sample_mortar" the mortar key (Q)
// puts the camera into the mortar view (mode 13) with the HUD's mortar elements and the ring marker on the
// aim point, and the fire key (space) sends a salvo whose shells wait out their flight, fall and strike.
// With "sample_rocket" the fire key launches rockets; with "sample_mines" the mine key drops a mine that
// lands behind the tank. The HUD's mortar button is drawn with the mortar build only. Frames of each are saved
// under build/test_screens.
//
// The keys go into SDL's own event queue (the path the window's key events take), not through the X
// server: this area's runs share the display with other tests' windows, which may hold the X focus.
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameModes/GameModeLMS.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/LiveProjectiles.h"
#include "Game/GameObjects/Weapons/MineLayer.h"
#include "Game/GameObjects/Weapons/MineProjectile.h"
#include "Game/GameObjects/Weapons/MortarGun.h"
#include "Game/GameObjects/Weapons/MortarProjectile.h"
#include "Game/GameObjects/Weapons/RocketLauncher.h"
#include "Game/GameObjects/Weapons/RocketProjectile.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/WeaponMessages.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Reflection/MessageSystem/Message.h"
#include "SDK/Reflection/MessageSystem/MessageSystemListener.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int kSecondaryWidth = 640;
constexpr int kSecondaryHeight = 360;
// Bounded in passes, not by the clock: a start takes about 20 passes; the mortar's salvo needs its 6 s of
// flight, a few dozen frames at the software renderer's pace; the rest needs a handful.
constexpr int kSecondaryStartPasses = 200;
constexpr int kSecondarySettleFrames = 10;
constexpr int kSecondaryStageFrames = 2400; // 40 s at the paced 60 frames a second
constexpr int kSecondaryCameraMortar = 13;

enum SecondaryFrame
{
    FRAME_DRIVING,
    FRAME_WEAPON, // the mortar view, the first rocket, the mine dropped
    FRAME_STRIKE, // a shell falling, a rocket further on, the mine on the ground
    FRAME_COUNT,
};

// The weapon hits the match hears of, by weapon.
class SecondaryRunHits : public MessageSystemListener
{
public:
    void OnMessage(Message* message) override
    {
        if (message->GetUniqueId() == 10005 && static_cast<Message_WeaponHit*>(message)->weapon == weapon)
            ++count;
    }
    Weapon* weapon = nullptr;
    int count = 0;
};

struct SecondaryRun
{
    std::string build;
    std::string stackText;
    StackCfg stack;
    bool stackSelected = false;
    int passes = 0;
    int framesInMatch = 0;
    int stage = 0;
    int stageFrames = 0;
    uint32_t stageTicks = 0; // the clock when the stage began
    std::string stopped;
    bool finished = false;
    bool weaponFound = false;
    bool mortarButtonDrawn = false; // "mortar_activate" and every group above it shown, while driving
    // mortar
    bool mortarMode = false;
    int mortarFrames = 0; // frames since the tank entered mortar mode
    uint32_t mortarTicks = 0; // the clock when it did
    int cameraMode = -1;
    uint32_t hudElements = 0;
    bool markerDrawn = false;
    bool salvo = false;
    std::set<Projectile*> shells;
    int maxInFlight = 0;
    bool sawFalling = false;
    // rockets and mines
    std::set<Projectile*> rockets;
    float rocketFlown = 0.0f;
    std::set<Projectile*> mines;
    int mineState = -1;
    // the match's hits of the weapon
    SecondaryRunHits hits;
    GameMode* listenedMode = nullptr;
    int captureNext = -1;
    bool captured[FRAME_COUNT] = {};
    std::vector<uint8_t> rgba[FRAME_COUNT];
};
SecondaryRun* g_run = nullptr;

void PostKey(SDL_Scancode code, bool down)
{
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = code;
    event.key.keysym.sym = SDL_GetKeyFromScancode(code);
    SDL_PushEvent(&event);
}

void NextStage(SecondaryRun& r)
{
    ++r.stage;
    r.stageFrames = 0;
    r.stageTicks = SDL_GetTicks();
}

// Seconds of the clock since the stage began: the weapons' timings are in game time, and a paced frame is a
// sixtieth of a second while a software-rendered frame under load can take much longer.
float StageSeconds(const SecondaryRun& r) { return float(SDL_GetTicks() - r.stageTicks) / 1000.0f; }

void StopListening(SecondaryRun& r)
{
    if (r.listenedMode)
        r.listenedMode->GetMessageSystem().RemoveListener(&r.hits);
    r.listenedMode = nullptr;
}

void Finish(SecondaryRun& r, WindowParams* params, const std::string& why = "")
{
    r.finished = true;
    if (r.stopped.empty())
        r.stopped = why;
    StopListening(r);
    RequestQuit(params);
}

// The player's weapon's live projectiles of the kind T.
template <typename T> std::vector<T*> LiveShotsOf(Weapon* weapon)
{
    std::vector<T*> out;
    for (Projectile* p : GetLiveProjectiles())
        if (auto* shot = dynamic_cast<T*>(p); shot && shot->gun == weapon)
            out.push_back(shot);
    return out;
}

// Q, then the mortar view; space, then the salvo to its last impact.
void MortarStages(SecondaryRun& r, TankObject* tank, GameMode* mode, WindowParams* params)
{
    auto* mortar = dynamic_cast<MortarGun*>(tank->mortarGun);
    if (!mortar)
        return Finish(r, params, "the selected build has no mortar");
    r.weaponFound = true;
    switch (r.stage)
    {
    case 0:
        PostKey(SDL_SCANCODE_Q, true);
        return NextStage(r);
    case 1:
        PostKey(SDL_SCANCODE_Q, false);
        return NextStage(r);
    case 2:
        if (!tank->IsMortarMode())
            return;
        // The view blends in over a few frames; then it is kept.
        if (++r.mortarFrames == 1)
        {
            r.mortarTicks = SDL_GetTicks();
            r.mortarMode = mortar->mortarMode;
            r.cameraMode = mode->GetCamera() ? mode->GetCamera()->mode : -1;
            auto* hud = dynamic_cast<TankHUD*>(mode->GetHud());
            r.hudElements = hud ? hud->elementMask : 0;
        }
        if (r.mortarFrames >= 8 && SDL_GetTicks() - r.mortarTicks >= 1000)
        {
            r.markerDrawn = mortar->marker.model != nullptr;
            r.captureNext = FRAME_WEAPON;
            NextStage(r);
        }
        return;
    case 3:
        if (r.listenedMode != mode)
        {
            r.hits.weapon = mortar;
            mode->GetMessageSystem().AddListener(&r.hits);
            r.listenedMode = mode;
        }
        PostKey(SDL_SCANCODE_SPACE, true);
        return NextStage(r);
    case 4:
        PostKey(SDL_SCANCODE_SPACE, false);
        return NextStage(r);
    default:
    {
        r.salvo = r.salvo || mortar->IsSalvoActive();
        // The gun refuses a press while it reloads or while something is above it (a shell of the computer
        // tanks' passing over, under load more often): pressed again, as a player would, until a salvo goes.
        if (!r.salvo && r.shells.empty() && r.stageFrames >= 8 && StageSeconds(r) >= 0.5f)
        {
            r.stage = 3;
            r.stageFrames = 0;
            r.stageTicks = SDL_GetTicks();
            return;
        }
        const std::vector<MortarProjectile*> live = LiveShotsOf<MortarProjectile>(mortar);
        r.maxInFlight = std::max(r.maxInFlight, static_cast<int>(live.size()));
        for (MortarProjectile* shell : live)
        {
            r.shells.insert(shell);
            if (shell->falling && !r.sawFalling)
            {
                r.sawFalling = true;
                r.captureNext = FRAME_STRIKE;
            }
        }
        if (r.salvo && !mortar->IsSalvoActive() && live.empty() && !r.shells.empty() && r.captured[FRAME_STRIKE])
            Finish(r, params);
        return;
    }
    }
}

// Space held for a moment: rockets leave and fly on.
void RocketStages(SecondaryRun& r, TankObject* tank, WindowParams* params)
{
    auto* launcher = dynamic_cast<RocketLauncher*>(tank->mainGun);
    if (!launcher)
        return Finish(r, params, "the selected build has no rocket launcher");
    r.weaponFound = true;
    const std::vector<RocketProjectile*> live = LiveShotsOf<RocketProjectile>(launcher);
    for (RocketProjectile* rocket : live)
    {
        r.rockets.insert(rocket);
        r.rocketFlown = std::max(r.rocketFlown, (rocket->position - rocket->launchPosition).Length());
    }
    switch (r.stage)
    {
    case 0:
        PostKey(SDL_SCANCODE_SPACE, true);
        return NextStage(r);
    case 1:
        if (r.stageFrames >= 4 && StageSeconds(r) >= 0.25f)
        {
            PostKey(SDL_SCANCODE_SPACE, false);
            NextStage(r);
        }
        return;
    case 2:
        if (!live.empty())
        {
            r.captureNext = FRAME_WEAPON;
            NextStage(r);
        }
        return;
    default:
        // Half a second into the flight the rockets are well clear of the launcher.
        const bool flying = r.stageFrames >= 4 && StageSeconds(r) >= 0.5f;
        if (flying && !live.empty() && !r.captured[FRAME_STRIKE])
            r.captureNext = FRAME_STRIKE;
        if (r.captured[FRAME_STRIKE] || (flying && live.empty()))
            Finish(r, params);
        return;
    }
}

// Q once: a mine drops behind the tank and lands.
void MineStages(SecondaryRun& r, TankObject* tank, WindowParams* params)
{
    auto* layer = dynamic_cast<MineLayer*>(tank->mineLayer);
    if (!layer)
        return Finish(r, params, "the selected build has no mine layer");
    r.weaponFound = true;
    const std::vector<MineProjectile*> live = LiveShotsOf<MineProjectile>(layer);
    for (MineProjectile* mine : live)
    {
        r.mines.insert(mine);
        r.mineState = std::max(r.mineState, mine->state);
    }
    switch (r.stage)
    {
    case 0:
        PostKey(SDL_SCANCODE_Q, true);
        return NextStage(r);
    case 1:
        PostKey(SDL_SCANCODE_Q, false);
        return NextStage(r);
    case 2:
        if (!live.empty())
        {
            r.captureNext = FRAME_WEAPON;
            NextStage(r);
        }
        return;
    default:
        if (r.mineState >= MINE_LANDED && !r.captured[FRAME_STRIKE] && r.captureNext < 0)
            r.captureNext = FRAME_STRIKE;
        if (r.captured[FRAME_STRIKE])
            Finish(r, params);
        return;
    }
}

void SecondaryProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params || !g_run)
        return;
    SecondaryRun& r = *g_run;
    ++r.passes;
    // The build is read once the cards are; it is the player's until the run ends.
    if (!r.stackSelected && FindCardData("MORTAR"))
    {
        r.stack.FromText(r.stackText.c_str());
        GetSettings().SelectStack(&r.stack);
        r.stackSelected = true;
    }
    GameScreen* screen = GameScreen::GetInstance();
    GameMode* mode = GetCurrentGameMode();
    if (GetCurrentScreen() != screen || !screen->IsReady() || !dynamic_cast<GameModeLMS*>(mode))
    {
        if (!r.finished && r.framesInMatch == 0 && r.passes >= kSecondaryStartPasses)
            Finish(r, params, "the match did not start within " + std::to_string(kSecondaryStartPasses) + " passes");
        return;
    }
    ++r.framesInMatch;
    ++r.stageFrames;
    if (r.finished || r.captureNext >= 0)
        return; // quitting, or a frame to be read back first
    TankObject* tank = mode->GetPlayerObject() ? mode->GetPlayerObject()->AsTank() : nullptr;
    // Nothing is read under the match's fade-in from black: the mortar ring's lime falls below the judged
    // green under it.
    if (r.framesInMatch < kSecondarySettleFrames || GameRunSceneFading(GetScene()) || !tank || !tank->model)
    {
        if (r.framesInMatch > kSecondaryStageFrames)
            Finish(r, params, "no built player tank");
        return;
    }
    if (!r.captured[FRAME_DRIVING])
    {
        if (auto* hud = dynamic_cast<TankHUD*>(mode->GetHud()))
        {
            bool drawn = hud->controls && hud->controls->mortarButton;
            for (const HudObject* o = drawn ? hud->controls->mortarButton : nullptr; o; o = o->GetParent())
                drawn = drawn && o->shown && o->visible;
            r.mortarButtonDrawn = drawn;
        }
        r.captureNext = FRAME_DRIVING;
        return;
    }
    if (r.stageFrames > kSecondaryStageFrames)
        return Finish(r, params, "stage " + std::to_string(r.stage) + " did not end within " +
                                     std::to_string(kSecondaryStageFrames) + " frames");
    if (r.build == "sample_mortar")
        MortarStages(r, tank, mode, params);
    else if (r.build == "sample_rocket")
        RocketStages(r, tank, params);
    else
        MineStages(r, tank, params);
}

void SecondaryCapture()
{
    if (!g_run || g_run->captureNext < 0)
        return;
    const int index = g_run->captureNext;
    GameRunReadFrame(g_run->rgba[index], kSecondaryWidth, kSecondaryHeight);
    g_run->captured[index] = true;
    g_run->captureNext = -1;
}

void SecondarySave(const std::filesystem::path& file, const std::vector<uint8_t>& rgba)
{
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png(file.c_str(), kSecondaryWidth, kSecondaryHeight, 4, rgba.data(), kSecondaryWidth * 4), 0);
    stbi_flip_vertically_on_write(0);
}

// Pixels of the ring's ready colour (lime: red about half of green, little blue).
int LimePixels(const std::vector<uint8_t>& rgba)
{
    int n = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
    {
        const int red = rgba[i], green = rgba[i + 1], blue = rgba[i + 2];
        n += green > 180 && red > green / 3 && red < green * 2 / 3 && blue < 60;
    }
    return n;
}

class SecondaryWeaponsRun : public ::testing::Test
{
protected:
    // Runs the match with the named sample build selected; false (with a failure) when it could not run.
    bool Run(const char* build, const char* userId)
    {
        std::string why;
        if (!GameRunPossible(&why))
        {
            skipReason = why;
            return false;
        }
        const char* buildDir = std::getenv("KORVANE_BUILD_DIR");
        std::ifstream file(std::string(buildDir ? buildDir : "build") + "/data/configs/samples/" + build + ".stack");
        run.build = build;
        if (!std::getline(file, run.stackText) || run.stackText.empty())
        {
            ADD_FAILURE() << "no sample build " << build;
            return false;
        }
        setenv("KORVANE_START_MAP", "sample_skirmish", 1);
        setenv("KORVANE_START_MODE", "9", 1);
        g_run = &run;
        result = RunGameForTest(userId, kSecondaryWidth, kSecondaryHeight, &SecondaryProbe, &SecondaryCapture);
        g_run = nullptr;
        GetSettings().SelectStack(nullptr);
        unsetenv("KORVANE_START_MAP");
        unsetenv("KORVANE_START_MODE");
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(run.stopped, "") << "after " << run.passes << " passes, " << result.seconds << " s";
        EXPECT_TRUE(run.stackSelected) << "the cards never loaded";
        EXPECT_TRUE(run.weaponFound);
        RecordProperty("passes", run.passes);
        return true;
    }
    void Save(SecondaryFrame frame, const char* name)
    {
        ASSERT_TRUE(run.captured[frame]) << name;
        std::filesystem::create_directories(result.buildDir / "test_screens");
        SecondarySave(result.buildDir / "test_screens" / name, run.rgba[frame]);
    }

    SecondaryRun run;
    GameRunResult result;
    std::string skipReason;
};
} // namespace

TEST_F(SecondaryWeaponsRun, TheMortarKeyShowsTheMortarViewAndItsRingAndASalvoFalls)
{
    if (!Run("sample_mortar", "646401"))
    {
        if (!skipReason.empty())
            GTEST_SKIP() << skipReason;
        return;
    }
    EXPECT_TRUE(run.mortarButtonDrawn) << "the mortar build shows the HUD's mortar button";
    EXPECT_TRUE(run.mortarMode);
    EXPECT_EQ(run.cameraMode, kSecondaryCameraMortar);
    EXPECT_EQ(run.hudElements, TANK_HUD_ELEMENT_MORTAR);
    EXPECT_TRUE(run.markerDrawn) << "the ring marker is drawn in the mortar view";
    EXPECT_TRUE(run.salvo);
    EXPECT_EQ(run.shells.size(), 4u) << "a salvo of the clip";
    EXPECT_GE(run.maxInFlight, 2) << "the shells are in flight together";
    EXPECT_TRUE(run.sawFalling);
    EXPECT_EQ(run.hits.count, 4) << "every shell struck";
    if (run.captured[FRAME_DRIVING] && run.captured[FRAME_WEAPON])
    {
        // Its dashes are boxes 0.2 m across seen from 100 m: a pixel or so each at this size.
        EXPECT_GT(LimePixels(run.rgba[FRAME_WEAPON]), LimePixels(run.rgba[FRAME_DRIVING]))
            << "the ring shows in the mortar view";
    }
    Save(FRAME_DRIVING, "secondary_mortar_driving.png");
    Save(FRAME_WEAPON, "secondary_mortar_view.png");
    Save(FRAME_STRIKE, "secondary_mortar_salvo.png");
}

TEST_F(SecondaryWeaponsRun, TheFireKeyLaunchesRockets)
{
    if (!Run("sample_rocket", "646402"))
    {
        if (!skipReason.empty())
            GTEST_SKIP() << skipReason;
        return;
    }
    EXPECT_FALSE(run.mortarButtonDrawn) << "rockets never show the mortar button";
    EXPECT_GE(run.rockets.size(), 1u);
    EXPECT_GT(run.rocketFlown, 10.0f) << "the rockets fly off";
    Save(FRAME_WEAPON, "secondary_rocket_launch.png");
    Save(FRAME_STRIKE, "secondary_rocket_flight.png");
}

TEST_F(SecondaryWeaponsRun, TheMineKeyDropsAMineThatLands)
{
    if (!Run("sample_mines", "646403"))
    {
        if (!skipReason.empty())
            GTEST_SKIP() << skipReason;
        return;
    }
    EXPECT_FALSE(run.mortarButtonDrawn);
    EXPECT_EQ(run.mines.size(), 1u);
    EXPECT_GE(run.mineState, MINE_LANDED);
    Save(FRAME_WEAPON, "secondary_mines_dropped.png");
    Save(FRAME_STRIKE, "secondary_mines_landed.png");
}
