// The running game under Xvfb started with KORVANE_START_MAP=sample_match in free roam (KORVANE_START_MODE=8),
// whose mask alone makes the team-1 airplane on its looped path. The player's tank is set down south of the
// map's middle facing north, toward the side of the loop the airplane flies first: within 30 s of match time the
// airplane is inside the match camera's view, moving across it, and its skin's colour is drawn where it
// projects. Two frames of it go to build/test_screens/airplane_run_*.png, its track in view to
// airplane_run_track.csv.
#include "Game/GameModes/GameModeCustom.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/AirplaneObject.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/Weapon/Machinegun.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GeoTerrain/TerrainQueries.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Input/ControlsDispatcher.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Menus/ScreenRegistry.h"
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
constexpr int kRunWidth = 640;
constexpr int kRunHeight = 360;
constexpr int kMaxPasses = 6000;
constexpr float kWithin = 30.0f;     // match seconds
constexpr float kTankSouth = 200.0f; // metres south (+z) of the map's middle: 400 m from the loop's north side
constexpr float kShotApart = 1.5f;   // match seconds between the two frames
constexpr float kShotFrom[2] = {-0.3f, 0.2f}; // the frames are taken once it has passed these screen x
constexpr float kCrossedAt = 0.4f;   // screen x: past it the airplane has crossed most of the view
constexpr int kSkinBox = 8;          // pixels each side of the airplane's screen point searched for its skin

struct AirplaneRun
{
    int passes = 0;
    float matchStart = -1.0f;
    float matchSeconds = 0.0f;
    bool found = false;
    std::string missing;
    AirplaneObject* plane = nullptr;
    float firstSeenAt = -1.0f;
    int framesSeen = 0;
    float leftmost = 2.0f, rightmost = -2.0f; // screen x in [-1, 1] while in view
    Vector3 seenFirstAt, seenLastAt;           // the airplane's world position at its first and last frame in view
    int shots = 0;
    float shotAt = 0.0f;
    int skinPixels[2] = {0, 0};
    std::vector<uint8_t> rgba[2];
    bool done = false;
    std::string track;
};
AirplaneRun g_air;

void AirplaneRunFind(GameMode* mode)
{
    AirplaneRun& r = g_air;
    r.found = true;
    GameObject* object = mode->FindObjectByName("plane_001");
    r.plane = object ? object->AsAirplane() : nullptr;
    if (!r.plane)
    {
        r.missing += " airplane";
        return;
    }
    if (!GameRunSetPlayerTankFacingNorth(mode, 0.0f, kTankSouth))
        r.missing += " player's tank";
}

// The skin's yellow and orange as drawn, lit or in shade: more red than green, little blue (not the sky, the
// grass or the sand, nor a mesh drawn black).
int AirplaneRunSkinPixels(const std::vector<uint8_t>& rgba, float x, float y)
{
    const int cx = int((x + 1.0f) * 0.5f * kRunWidth), cy = int((y + 1.0f) * 0.5f * kRunHeight); // rows from the bottom
    int count = 0;
    for (int py = std::max(0, cy - kSkinBox); py <= std::min(kRunHeight - 1, cy + kSkinBox); ++py)
        for (int px = std::max(0, cx - kSkinBox); px <= std::min(kRunWidth - 1, cx + kSkinBox); ++px)
        {
            const uint8_t* p = &rgba[(size_t(py) * kRunWidth + px) * 4];
            count += p[0] >= 40 && p[0] > p[1] && p[2] * 3 < p[0];
        }
    return count;
}

void AirplaneRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    AirplaneRun& r = g_air;
    ++r.passes;
    GameScreen* screen = GameScreen::GetInstance();
    GameMode* mode = GetCurrentGameMode();
    if (GetCurrentScreen() == screen && screen->IsReady() && mode && !r.done)
    {
        const float clock = mode->GetSetupSettings().sessionTime;
        if (r.matchStart < 0.0f)
            r.matchStart = clock;
        r.matchSeconds = clock - r.matchStart;
        if (!r.found)
            AirplaneRunFind(mode);
        if (!r.missing.empty() || (r.shots == 2 && r.rightmost > kCrossedAt) || r.matchSeconds > kWithin + 5.0f)
        {
            r.done = true;
            RequestQuit(params);
        }
    }
    if (r.passes >= kMaxPasses)
        RequestQuit(params);
}

void AirplaneRunCapture()
{
    AirplaneRun& r = g_air;
    GameMode* mode = GetCurrentGameMode();
    GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    if (!r.plane || r.done || !camera)
        return;
    const Vector3 at = r.plane->GetPosition();
    float x = 0.0f, y = 0.0f;
    if (!GameRunProject(*camera, at, kRunWidth, kRunHeight, x, y) || std::fabs(x) > 0.95f || std::fabs(y) > 0.95f)
        return;
    if (r.firstSeenAt < 0.0f)
    {
        r.firstSeenAt = r.matchSeconds;
        r.seenFirstAt = at;
    }
    r.seenLastAt = at;
    ++r.framesSeen;
    r.leftmost = std::min(r.leftmost, x);
    r.rightmost = std::max(r.rightmost, x);
    char row[128];
    std::snprintf(row, sizeof(row), "%.3f,%.1f,%.1f,%.1f,%.3f,%.3f\n", r.matchSeconds, at.x, at.y, at.z, x, y);
    r.track += row;
    // Two frames of it in the middle half of the view, kShotApart apart.
    if (r.shots < 2 && std::fabs(x) < 0.5f && (r.shots == 0 || r.matchSeconds - r.shotAt >= kShotApart) &&
        x > kShotFrom[r.shots])
    {
        const int i = r.shots++;
        r.shotAt = r.matchSeconds;
        GameRunReadFrame(r.rgba[i], kRunWidth, kRunHeight);
        r.skinPixels[i] = AirplaneRunSkinPixels(r.rgba[i], x, y);
    }
}
} // namespace

TEST(AirplaneRun, TheTeamOneAirplaneCrossesTheMatchCamerasView)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    g_air = AirplaneRun{};
    setenv("KORVANE_START_MAP", "sample_match", 1);
    setenv("KORVANE_START_MODE", std::to_string(CUSTOM_KIND_FREE).c_str(), 1);
    const GameRunResult run = RunGameForTest("424106", kRunWidth, kRunHeight, &AirplaneRunProbe, &AirplaneRunCapture);
    unsetenv("KORVANE_START_MAP");
    unsetenv("KORVANE_START_MODE");
    const AirplaneRun& r = g_air;
    GameRunSaveShot(run.buildDir, kRunWidth, kRunHeight, "airplane_run_1.png", r.rgba[0]);
    GameRunSaveShot(run.buildDir, kRunWidth, kRunHeight, "airplane_run_2.png", r.rgba[1]);
    std::error_code made;
    std::filesystem::create_directories(run.buildDir / "test_screens", made);
    if (std::FILE* csv = std::fopen((run.buildDir / "test_screens" / "airplane_run_track.csv").c_str(), "w"))
    {
        std::fprintf(csv, "match_s,x,y,z,screen_x,screen_y\n%s", r.track.c_str());
        std::fclose(csv);
    }
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_TRUE(r.found) << "the match never ran (" << r.passes << " passes)";
    ASSERT_EQ(r.missing, "") << "free roam on the sample match lacks:" << r.missing;
    std::printf("airplane run: first in view at %.1f s, %d frames in view, screen x %.2f to %.2f, skin pixels %d "
                "and %d\n",
                r.firstSeenAt, r.framesSeen, r.leftmost, r.rightmost, r.skinPixels[0], r.skinPixels[1]);
    ASSERT_GE(r.firstSeenAt, 0.0f) << "the airplane never came into view";
    EXPECT_LE(r.firstSeenAt, kWithin);
    ASSERT_EQ(r.shots, 2);
    EXPECT_GT(r.rightmost - r.leftmost, 0.6f) << "it moves across the view";
    EXPECT_GT(Vector3::Distance(r.seenFirstAt, r.seenLastAt), 30.0f) << "it flies while in view";
    EXPECT_GT(r.skinPixels[0], 0) << "its skin is drawn where it is (test_screens/airplane_run_1.png)";
    EXPECT_GT(r.skinPixels[1], 0) << "test_screens/airplane_run_2.png";
}

// The same match, the player's airplane: the console's "vehicles" makes the player's boat and airplane, and
// action 40 (posted into the mode's controls manager as the HUD posts its buttons': no key posts it on this
// platform) takes the player from the tank to the boat and on to the airplane, which starts at the ceiling; free
// roam starts without a current vehicle, so its first action 40 only notes the tank, and three go in all. Flown by the keys through the X
// server: W full throttle, Down pushes the nose down into a dive away from the ceiling, Up pulls it up again,
// and with the nose up the airplane climbs for 5 s; Space fires its machine gun (the command's airplane carries
// its record's first gun); "kill player" on the console shoots it down: the match takes it out at once (an
// airplane has no dying phase in a match) and brings it back alive at its start after the respawn time. Frames go to
// build/test_screens/airplane_player_*.png, the flight to airplane_player_track.csv.
namespace
{
constexpr int kPlayerMaxPasses = 9000;
constexpr int kPlayerSettleFrames = 30;  // match frames after the fade-in before the console is used
constexpr int kPlayerWaitFrames = 400;   // for a typed line or a posted action to take effect
constexpr int kSwitchAgainAfter = 60;   // frames without a switch before action 40 goes again
constexpr int kMostSwitches = 3;        // tank to boat to airplane, and the first that notes the tank
constexpr float kUnderCeiling = 50.0f;   // metres under the ceiling where the dive ends
constexpr float kDiveLongest = 5.0f;     // match seconds
constexpr float kNoseUp = 0.25f;         // the climb's forward y where the pull ends
constexpr float kNoseDown = -0.6f;       // the dive's forward y where the push ends
constexpr int kKeyApartFrames = 4;       // frames between letting go of one key and pressing the next
constexpr float kClimbFor = 5.0f;        // match seconds
constexpr float kFireFor = 2.0f;         // match seconds
constexpr float kBackLongest = 15.0f;    // match seconds from the kill

enum PlayerPhase
{
    PLAYER_WAIT_MATCH,
    PLAYER_WAIT_VEHICLES,
    PLAYER_WAIT_BOAT,
    PLAYER_WAIT_PLANE,
    PLAYER_DIVE,
    PLAYER_PULL,
    PLAYER_CLIMB,
    PLAYER_FIRE,
    PLAYER_KILLED,
    PLAYER_DONE
};

struct PlayerFlight
{
    int passes = 0;
    int frames = 0;       // match frames after the fade-in
    int phaseFrame = 0;   // the frame the phase began
    float phaseAt = 0.0f; // the match second the phase began
    float matchStart = -1.0f, matchSeconds = 0.0f;
    PlayerPhase phase = PLAYER_WAIT_MATCH;
    std::string failed;   // the phase that timed out
    bool madeVehicles = false, tookBoat = false, tookPlane = false, playerKind = false;
    int switches = 0, switchFrame = 0; // actions 40 posted, the frame of the last
    AirplaneObject* plane = nullptr;
    float ceiling = 0.0f;
    float startY = 0.0f, diveLowest = 0.0f;
    float climbFromY = 0.0f, climbToY = 0.0f;
    int shots = 0, liveShotsSeen = 0;
    float killedY = 0.0f, killedAt = 0.0f, respawnTimer = 0.0f, backAfter = -1.0f, backAtY = 0.0f;
    bool dying = false, activeWhileDead = false;
    std::vector<uint8_t> rgba[3]; // climbing, firing, shot down
    std::string track;
};
PlayerFlight g_flight;

void PlayerFlightNext(PlayerFlight& r, PlayerPhase phase)
{
    r.phase = phase;
    r.phaseFrame = r.frames;
    r.phaseAt = r.matchSeconds;
}

void PlayerFlightPostSwitch()
{
    ++g_flight.switches;
    g_flight.switchFrame = g_flight.frames;
    // As the HUD's buttons post their actions: into the running mode's controls manager, which hands it to the
    // mode with the keys' and the pointer's actions.
    HUDControlsDispatcher poster;
    poster.PostAction(new GameAction(40, GameActionState::End));
}

void PlayerFlightStep(GameMode* mode)
{
    PlayerFlight& r = g_flight;
    auto* kelvo = dynamic_cast<GameModeKelvo*>(mode);
    if (!kelvo)
    {
        r.failed = "not a game mode with vehicles";
        r.phase = PLAYER_DONE;
        return;
    }
    const bool late = r.frames - r.phaseFrame > kPlayerWaitFrames;
    AirplaneObject* plane = r.plane;
    switch (r.phase)
    {
    case PLAYER_WAIT_MATCH:
        if (r.frames >= kPlayerSettleFrames)
        {
            GameRunConsoleLine("vehicles");
            PlayerFlightNext(r, PLAYER_WAIT_VEHICLES);
        }
        break;
    case PLAYER_WAIT_VEHICLES:
        if (kelvo->GetPlayerPlane() && kelvo->GetPlayerBoat())
        {
            r.madeVehicles = true;
            PlayerFlightPostSwitch();
            PlayerFlightNext(r, PLAYER_WAIT_BOAT);
        }
        else if (late)
            r.failed = "vehicles";
        break;
    case PLAYER_WAIT_BOAT:
        if (mode->GetPlayerObject() && mode->GetPlayerObject() == kelvo->GetPlayerBoat())
        {
            r.tookBoat = true;
            PlayerFlightPostSwitch();
            PlayerFlightNext(r, PLAYER_WAIT_PLANE);
        }
        else if (r.frames - r.switchFrame > kSwitchAgainAfter && r.switches < kMostSwitches)
            PlayerFlightPostSwitch(); // the first of a match only notes the vehicle the player is in
        else if (late)
            r.failed = "the boat";
        break;
    case PLAYER_WAIT_PLANE:
        if (mode->GetPlayerObject() && mode->GetPlayerObject() == kelvo->GetPlayerPlane())
        {
            r.tookPlane = true;
            r.plane = mode->GetPlayerObject()->AsAirplane();
            if (!r.plane || !AirplaneObject::CeilingHeight(r.ceiling))
            {
                r.failed = "an airplane under a ceiling";
                break;
            }
            r.playerKind = r.plane->GetActor() && r.plane->GetActor()->GetKind() == ACTOR_KIND_LOCAL_PLAYER;
            r.startY = r.diveLowest = r.plane->GetPosition().y;
            GameRunXdo("keydown w", true);
            GameRunXdo("keydown Down");
            PlayerFlightNext(r, PLAYER_DIVE);
        }
        else if (r.frames - r.switchFrame > kSwitchAgainAfter && r.switches < kMostSwitches)
            PlayerFlightPostSwitch(); // the first of a match only notes the vehicle the player is in
        else if (late)
            r.failed = "the airplane";
        break;
    case PLAYER_DIVE:
        r.diveLowest = std::min(r.diveLowest, plane->GetPosition().y);
        if (plane->GetPosition().y < r.ceiling - kUnderCeiling || plane->GetDirection().y < kNoseDown ||
            r.matchSeconds - r.phaseAt > kDiveLongest)
        {
            GameRunXdo("keyup Down");
            PlayerFlightNext(r, PLAYER_PULL);
        }
        break;
    case PLAYER_PULL:
        r.diveLowest = std::min(r.diveLowest, plane->GetPosition().y); // it sinks on until the nose comes up
        // Up a few frames after Down was let go: in one frame the push's release would zero the pull.
        if (r.frames - r.phaseFrame == kKeyApartFrames)
            GameRunXdo("keydown Up");
        if (r.frames - r.phaseFrame > kKeyApartFrames && plane->GetDirection().y > kNoseUp)
        {
            GameRunXdo("keyup Up");
            r.climbFromY = plane->GetPosition().y;
            PlayerFlightNext(r, PLAYER_CLIMB);
        }
        else if (late)
            r.failed = "the pull";
        break;
    case PLAYER_CLIMB:
        if (r.matchSeconds - r.phaseAt >= kClimbFor)
        {
            r.climbToY = plane->GetPosition().y;
            GameRunXdo("keydown space");
            PlayerFlightNext(r, PLAYER_FIRE);
        }
        break;
    case PLAYER_FIRE:
        if (Weapon* gun = plane->GetWeaponAt(0))
            if (auto* mg = dynamic_cast<Machinegun*>(gun))
            {
                r.shots = mg->GetShotCount();
                r.liveShotsSeen = std::max(r.liveShotsSeen, mg->GetLiveShotCount());
            }
        if (r.matchSeconds - r.phaseAt >= kFireFor)
        {
            GameRunXdo("keyup space");
            GameRunXdo("keyup w");
            r.killedY = plane->GetPosition().y;
            GameRunConsoleLine("kill player");
            PlayerFlightNext(r, PLAYER_KILLED);
        }
        break;
    case PLAYER_KILLED:
    {
        const int state = plane->GetState();
        if (state == GAMEOBJECT_DESTROYED && !r.dying)
        {
            r.dying = true;
            r.killedAt = r.matchSeconds;
            r.respawnTimer = float(mode->GetSetupSettings().respawnTimer);
        }
        if (r.dying && state == GAMEOBJECT_DESTROYED)
            r.activeWhileDead |= mode->GetActiveObjects().Contains(plane);
        if (r.dying && state == GAMEOBJECT_ALIVE)
        {
            r.backAfter = r.matchSeconds - r.killedAt;
            r.backAtY = plane->GetPosition().y;
            PlayerFlightNext(r, PLAYER_DONE);
        }
        else if (r.matchSeconds - r.phaseAt > kBackLongest)
            r.failed = "the respawn";
        break;
    }
    case PLAYER_DONE:
        break;
    }
    if (r.plane && r.phase >= PLAYER_DIVE)
    {
        const Vector3 at = r.plane->GetPosition();
        char row[160];
        std::snprintf(row, sizeof(row), "%.3f,%d,%.2f,%.2f,%.2f,%.3f,%.3f,%d\n", r.matchSeconds, int(r.phase), at.x, at.y,
                      at.z, r.plane->GetDirection().y, r.plane->GetSpeed(), int(r.plane->GetState()));
        r.track += row;
    }
    if (!r.failed.empty())
        PlayerFlightNext(r, PLAYER_DONE);
}

void PlayerFlightProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    PlayerFlight& r = g_flight;
    ++r.passes;
    GameScreen* screen = GameScreen::GetInstance();
    GameMode* mode = GetCurrentGameMode();
    if (GetCurrentScreen() == screen && screen->IsReady() && mode && r.phase != PLAYER_DONE &&
        !GameRunSceneFading(GetScene()))
    {
        const float clock = mode->GetSetupSettings().sessionTime;
        if (r.matchStart < 0.0f)
            r.matchStart = clock;
        r.matchSeconds = clock - r.matchStart;
        ++r.frames;
        PlayerFlightStep(mode);
        if (r.phase == PLAYER_DONE)
        {
            GameRunXdo("keyup w keyup Up keyup Down keyup space");
            RequestQuit(params);
        }
    }
    if (r.passes >= kPlayerMaxPasses)
        RequestQuit(params);
}

void PlayerFlightCapture()
{
    PlayerFlight& r = g_flight;
    // A frame of the climb half-way, of the gun firing and of the moment after the kill.
    const int shot = r.phase == PLAYER_CLIMB && r.matchSeconds - r.phaseAt > 0.5f * kClimbFor ? 0
                     : r.phase == PLAYER_FIRE && r.liveShotsSeen > 0                         ? 1
                     : r.phase == PLAYER_KILLED && r.dying && r.matchSeconds - r.killedAt > 0.3f ? 2
                                                                                               : -1;
    if (shot >= 0 && r.rgba[shot].empty())
        GameRunReadFrame(r.rgba[shot], kRunWidth, kRunHeight);
}
} // namespace

TEST(AirplaneRun, ThePlayerTakesTheAirplaneClimbsFiresAndIsShotDown)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    g_flight = PlayerFlight{};
    setenv("KORVANE_START_MAP", "sample_match", 1);
    setenv("KORVANE_START_MODE", std::to_string(CUSTOM_KIND_FREE).c_str(), 1);
    const GameRunResult run = RunGameForTest("424107", kRunWidth, kRunHeight, &PlayerFlightProbe, &PlayerFlightCapture);
    unsetenv("KORVANE_START_MAP");
    unsetenv("KORVANE_START_MODE");
    const PlayerFlight& r = g_flight;
    const char* const names[3] = {"airplane_player_climb.png", "airplane_player_fire.png", "airplane_player_shot_down.png"};
    for (int i = 0; i < 3; ++i)
        GameRunSaveShot(run.buildDir, kRunWidth, kRunHeight, names[i], r.rgba[i]);
    std::error_code made;
    std::filesystem::create_directories(run.buildDir / "test_screens", made);
    if (std::FILE* csv = std::fopen((run.buildDir / "test_screens" / "airplane_player_track.csv").c_str(), "w"))
    {
        std::fprintf(csv, "match_s,phase,x,y,z,forward_y,speed,state\n%s", r.track.c_str());
        std::fclose(csv);
    }
    std::printf("player's airplane: start %.1f m (ceiling %.1f), dived to %.1f, climbed %.1f to %.1f in %.0f s, "
                "%d shots (%d in flight at most), %d switches, killed at %.1f m, back after %.1f s (respawn timer "
                "%.1f) at %.1f m\n",
                r.startY, r.ceiling, r.diveLowest, r.climbFromY, r.climbToY, kClimbFor, r.shots, r.liveShotsSeen,
                r.switches, r.killedY, r.backAfter, r.respawnTimer, r.backAtY);
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(r.failed, "") << "timed out waiting for " << r.failed << " (phase " << r.phase << ")";
    ASSERT_TRUE(r.madeVehicles) << "the console's \"vehicles\" makes the player's boat and airplane";
    ASSERT_TRUE(r.tookBoat) << "action 40 takes the boat";
    ASSERT_TRUE(r.tookPlane) << "the next the airplane";
    // Free roam sets no current vehicle at its start: the match's first action 40 only notes the tank.
    EXPECT_EQ(r.switches, 3);
    EXPECT_TRUE(r.playerKind);
    ASSERT_EQ(r.phase, PLAYER_DONE);
    EXPECT_LT(r.diveLowest, r.startY - 10.0f) << "the nose down, it dives";
    EXPECT_GT(r.climbToY - r.climbFromY, 20.0f) << "with the nose up it climbs";
    EXPECT_GT(r.shots, 0) << "Space fires the machine gun";
    EXPECT_GT(r.liveShotsSeen, 0) << "its bullets fly";
    EXPECT_TRUE(r.dying) << "shot down";
    // An airplane has no dying phase of its own in a match: the mode takes it out at once and brings it back at
    // its start when the match's respawn time is up.
    EXPECT_FALSE(r.activeWhileDead);
    EXPECT_NEAR(r.backAfter, r.respawnTimer, 1.0f);
}
