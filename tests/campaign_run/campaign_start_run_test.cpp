// The running game under Xvfb started with KORVANE_START_MISSION=sample_c1: the campaign mission opens on its
// cinematic, the skip key (B, through xdotool) hands the view back to the player's tank once the skip button may
// show, the player (scripted here) destroys the enemy box, the mission is won and the campaign end frame shows.
// Frames of the cinematic, of play after the skip and of the end frame go to build/test_screens. The drill
// "sample_drill" starts the same way, as a scripted match with the player's tank; the convoy and base drills
// show their intros and their play; "sample_script" its scripted messages, timer and sprite frame, then its
// show: the cut scene with a shake and a lamp turned red, the sepia fade, the derailed train; then its
// patrolling units seen from the player's tank put south of their zone, and the player, driven into the
// garage's sphere, moved by the script into the parked tank; the objectives page of its pause. Runs alone
// on the display: it drives the real keyboard.
#include "Game/GameHUD/HUDCounter.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameModes/GameModeCampaign.h"
#include "Game/GameModes/GameModeScripted.h"
#include "Game/GameModes/KelvoCustomScoring.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/LightObject.h"
#include "SDK/GameObjects/TrainObject.h"
#include "SDK/Graphics/Scene.h"
#include "Game/Missions/GMS_AttackConvoy.h"
#include "Game/Missions/GMS_DefendTheBase.h"
#include "Game/Missions/GMS_DestroyTheBase.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/PauseScreen.h"
#include "Menus/MatchMenuFrames.h"
#include "SDK/GameHUD/HudMessageQueue.h"
#include "SDK/GameHUD/HudSpriteDrawer.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kCampaignRunWidth = 640;
constexpr int kCampaignRunHeight = 360;
// Bounded in passes, not by the clock: a loaded machine runs few fixed steps a second. The start (menus
// skipped, the map and the player's build loaded) gets its own budget; the mission gets the frames its script
// needs (a second of cinematic before the skip, a few frames to win) and a margin.
constexpr int kCampaignRunStartPasses = 300;
constexpr int kCampaignRunMatchFrames = 400;
constexpr int kCampaignRunKeyFrames = 3;        // frames the skip key is held
constexpr int kCampaignRunPlayFrames = 10;      // frames of play after the skip before the box goes
constexpr int kCampaignRunFramesShownOver = 10; // frames of the end frame before it is read back

struct CampaignRun
{
    int passes = 0;
    int framesInMatch = 0;
    int startPasses = 0;
    int firstCinematicFrame = -1; // frames of the mission before the cinematic was first seen
    int cinematicFrames = 0;
    int pressedAt = -1;
    bool keyDown = false;
    int skippedAt = -1;
    float cinematicTimeAtSkip = -1.0f;
    bool viewBackOnPlayer = false;
    bool boxDestroyed = false;
    int overAt = -1;
    int result = 0;
    bool endFrame = false;
    bool endFrameWon = false;
    int framesOver = 0;
    std::string stopped;
    std::string note;
    std::string captureName;
    std::vector<uint8_t> cinematicRgba, playRgba, endRgba;
};
CampaignRun g_campaignRun;

void CampaignRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    CampaignRun& r = g_campaignRun;
    ++r.passes;
    GameScreen* screen = GameScreen::GetInstance();
    auto* mode = dynamic_cast<GameModeCampaign*>(GetCurrentGameMode());
    GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    if (GetCurrentScreen() == screen && screen->IsReady() && mode && camera)
    {
        const bool cinematic = camera->mode == CAMERA_MODE_PLAY_VIEW;
        if (r.framesInMatch++ == 0)
            r.startPasses = r.passes;
        if (cinematic && r.cinematicFrames++ == 0)
            r.firstCinematicFrame = r.framesInMatch - 1;
        // The skip key once the button may show; held a few frames so that the input sees its edge.
        if (r.pressedAt < 0 && cinematic && mode->IsCameraTimerDone())
        {
            GameRunXdo("keydown b");
            r.keyDown = true;
            r.pressedAt = r.framesInMatch;
            // The view as the skip comes: the cinematic has run its second and its camera has arrived.
            r.captureName = "cinematic";
        }
        else if (r.keyDown && r.framesInMatch - r.pressedAt >= kCampaignRunKeyFrames)
        {
            GameRunXdo("keyup b");
            r.keyDown = false;
        }
        if (r.pressedAt >= 0 && r.skippedAt < 0 && !cinematic)
        {
            r.skippedAt = r.framesInMatch;
            r.cinematicTimeAtSkip = mode->GetCinematicTime();
            r.viewBackOnPlayer = camera->target != nullptr && camera->target == mode->GetPlayerObject();
        }
        if (r.skippedAt >= 0 && r.framesInMatch == r.skippedAt + kCampaignRunPlayFrames)
        {
            r.captureName = "play";
            // The scripted player's part: the enemy box goes.
            ObjectDef* def = mode->GetMapEditor() ? mode->GetMapEditor()->FindObjectDef("enemy_001") : nullptr;
            if (GameObject* box = def ? def->GetObject() : nullptr)
            {
                box->SetState(GAMEOBJECT_DESTROYED);
                r.boxDestroyed = true;
            }
        }
        if (mode->GetMatchState() == MATCH_STATE_OVER)
        {
            if (r.overAt < 0)
                r.overAt = r.framesInMatch;
            r.result = mode->GetResultInfo() ? mode->GetResultInfo()->kind : 0;
            CampaignEndMenuFrame* frame = CampaignEndMenuFrame::GetInstance();
            r.endFrame = IsOverlayFrameListed(frame);
            r.endFrameWon = frame->won;
            if (++r.framesOver == kCampaignRunFramesShownOver)
                r.captureName = "end";
        }
        GameObject* player = mode->GetPlayerObject();
        r.note = std::string(player ? "player " : "no player ") +
                 (player && player->AsTank() && player->AsTank()->model ? "with model, " : "without model, ") +
                 "state " + std::to_string(mode->GetMatchState()) + ", camera mode " + std::to_string(camera->mode) +
                 ", cinematic time " + std::to_string(mode->GetCinematicTime()) + ", checkpoint " +
                 std::to_string(mode->GetCheckpoint());
    }
    if (r.framesInMatch == 0 && r.passes >= kCampaignRunStartPasses)
        r.stopped = "the mission did not start within " + std::to_string(kCampaignRunStartPasses) + " passes";
    else if (r.endRgba.empty() && r.framesInMatch >= kCampaignRunMatchFrames)
        r.stopped = "the mission did not end within " + std::to_string(kCampaignRunMatchFrames) + " frames";
    if (!r.endRgba.empty() || !r.stopped.empty())
    {
        if (r.keyDown)
            GameRunXdo("keyup b");
        RequestQuit(params);
    }
}

void CampaignRunCapture()
{
    CampaignRun& r = g_campaignRun;
    if (r.captureName.empty())
        return;
    std::vector<uint8_t>& out =
        r.captureName == "cinematic" ? r.cinematicRgba : r.captureName == "play" ? r.playRgba : r.endRgba;
    r.captureName.clear();
    GameRunReadFrame(out, kCampaignRunWidth, kCampaignRunHeight);
}

void CampaignRunSave(const std::filesystem::path& file, const std::vector<uint8_t>& rgba)
{
    if (rgba.empty())
        return;
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png(file.c_str(), kCampaignRunWidth, kCampaignRunHeight, 4, rgba.data(),
                             kCampaignRunWidth * 4),
              0);
    stbi_flip_vertically_on_write(0);
}
struct DrillStartRun
{
    int passes = 0;
    int framesInMatch = 0;
    int kind = -1;
    bool hasMission = false;
    bool playerSpawned = false;
    bool running = false;
    std::string stopped;
    bool captureWanted = false;
    std::vector<uint8_t> rgba;
};
DrillStartRun g_drillStart;
constexpr int kDrillStartFrames = 10; // frames of the drill before its frame is read back

void DrillStartProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    DrillStartRun& r = g_drillStart;
    ++r.passes;
    GameScreen* screen = GameScreen::GetInstance();
    auto* mode = dynamic_cast<GameModeScripted*>(GetCurrentGameMode());
    if (GetCurrentScreen() == screen && screen->IsReady() && mode)
    {
        if (r.framesInMatch++ == 0)
            r.kind = mode->GetMatchKind();
        r.hasMission = mode->GetMission() != nullptr;
        r.playerSpawned = mode->GetPlayerObject() != nullptr;
        r.running = mode->GetMatchState() == MATCH_STATE_RUNNING;
        if (r.framesInMatch == kDrillStartFrames)
            r.captureWanted = true;
    }
    if (r.framesInMatch == 0 && r.passes >= kCampaignRunStartPasses)
        r.stopped = "the drill did not start within " + std::to_string(kCampaignRunStartPasses) + " passes";
    if (!r.rgba.empty() || !r.stopped.empty() || r.framesInMatch > kDrillStartFrames + 20)
        RequestQuit(params);
}

void DrillStartCapture()
{
    DrillStartRun& r = g_drillStart;
    if (!r.captureWanted || !r.rgba.empty())
        return;
    GameRunReadFrame(r.rgba, kCampaignRunWidth, kCampaignRunHeight);
}
// The convoy drill: its spiral intro, the skip key ending it, the route view with its beam, the skip key again,
// then the running convoy with its three life bars.
struct ConvoyStartRun
{
    int passes = 0;
    int framesInMatch = 0;
    int introFrames = 0;
    int routeFrames = 0;
    bool introCinematic = false;
    bool routeView = false;
    bool beam = false;
    bool running = false;
    int bars = 0;
    int keyAt = -1;
    int keyPresses = 0;
    bool keyDown = false;
    int runningFrames = 0;
    std::string stopped;
    std::string captureName;
    std::vector<uint8_t> introRgba, routeRgba, runningRgba;
};
ConvoyStartRun g_convoyStart;

void ConvoyStartProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ConvoyStartRun& r = g_convoyStart;
    ++r.passes;
    GameScreen* screen = GameScreen::GetInstance();
    auto* mode = dynamic_cast<GameModeScripted*>(GetCurrentGameMode());
    auto* mission = mode ? dynamic_cast<GMS_AttackConvoy*>(mode->GetMission()) : nullptr;
    GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    if (GetCurrentScreen() == screen && screen->IsReady() && mission && camera)
    {
        ++r.framesInMatch;
        if (r.keyDown && r.framesInMatch - r.keyAt >= kCampaignRunKeyFrames)
        {
            GameRunXdo("keyup b");
            r.keyDown = false;
        }
        const bool cinematic = camera->mode == CAMERA_MODE_PLAY_VIEW;
        if (mission->phase == CONVOY_PHASE_INTRO)
        {
            r.introCinematic = r.introCinematic || cinematic;
            if (++r.introFrames == 10)
                r.captureName = "intro";
            else if (r.introFrames == 12 && r.keyPresses == 0)
            {
                GameRunXdo("keydown b");
                r.keyDown = true;
                r.keyAt = r.framesInMatch;
                ++r.keyPresses;
            }
        }
        else if (mission->phase == CONVOY_PHASE_ROUTE_VIEW)
        {
            r.routeView = true;
            r.beam = r.beam || !mission->effects.IsEmpty();
            // After the view's fade-in (1.5 s).
            if (++r.routeFrames == 40 && r.captureName.empty())
                r.captureName = "route";
            else if (!r.routeRgba.empty() && r.keyPresses == 1 && !r.keyDown)
            {
                GameRunXdo("keydown b");
                r.keyDown = true;
                r.keyAt = r.framesInMatch;
                ++r.keyPresses;
            }
        }
        else if (mission->phase == CONVOY_PHASE_RUNNING)
        {
            r.running = true;
            r.bars = mission->convoyBars.Length();
            if (++r.runningFrames == 10)
                r.captureName = "running";
        }
    }
    if (r.framesInMatch == 0 && r.passes >= kCampaignRunStartPasses)
        r.stopped = "the drill did not start within " + std::to_string(kCampaignRunStartPasses) + " passes";
    else if (r.runningRgba.empty() && r.framesInMatch >= kCampaignRunMatchFrames)
        r.stopped = "the convoy did not run within " + std::to_string(kCampaignRunMatchFrames) + " frames";
    if (!r.runningRgba.empty() || !r.stopped.empty())
    {
        if (r.keyDown)
            GameRunXdo("keyup b");
        RequestQuit(params);
    }
}

void ConvoyStartCapture()
{
    ConvoyStartRun& r = g_convoyStart;
    if (r.captureName.empty())
        return;
    std::vector<uint8_t>& out =
        r.captureName == "intro" ? r.introRgba : r.captureName == "route" ? r.routeRgba : r.runningRgba;
    r.captureName.clear();
    GameRunReadFrame(out, kCampaignRunWidth, kCampaignRunHeight);
}
// The scripted sample mission: its first steps show the scripted messages, the HUD timer and the sprite frame
// and fill the objective list; a frame of that goes to build/test_screens.
struct ScriptStartRun
{
    int passes = 0;
    int framesInMatch = 0;
    int messages = 0;
    float timer = 0.0f;
    int sprites = 0;
    int objectives = 0;
    int checkpoint = 0;
    std::string stopped;
    bool captureWanted = false;
    std::vector<uint8_t> rgba;
    // The show three seconds in: the cut scene shaking with the first lamp red (in colour), the screen all in
    // sepia, the derailed train from the second shot; then the camera back with the player.
    int cutFrames = 0;
    bool shook = false;
    bool lampRed = false;
    bool trainDerailed = false;
    bool backInPlay = false;
    std::string pendingShot; // the name of the frame the next capture reads
    std::vector<uint8_t> cutRgba, sepiaRgba, trainRgba;
    // After the show: the player's tank looking at the patrol zone, then in the garage's sphere.
    int afterShowFrames = 0;
    bool patrolling = false;
    bool inParkedTank = false;
    // Then the mission paused: its objectives page.
    bool pauseAsked = false;
    int pauseFrames = 0;
    int objectiveLines = -1;
    std::vector<uint8_t> ordersRgba, garageRgba, objectivesRgba;
};
ScriptStartRun g_scriptStart;
constexpr int kScriptStartFrames = 24; // a second of the mission before its frame is read back
// Frames of the match the show may take: ten seconds of game time at the slowest pacing (two steps a frame)
// with a margin, and a bound at real-time pacing on a fast machine.
constexpr int kScriptShowFrames = 1200;

GameObject* ScriptObject(GameMode* mode, const char* name)
{
    ObjectDef* def = mode && mode->GetMapEditor() ? mode->GetMapEditor()->FindObjectDef(name) : nullptr;
    return def ? def->GetObject() : nullptr;
}

// Frames after the show: the tank put south of the patrol zone (a shot after 12 frames), then into the
// garage's sphere (a shot once the player sits in the parked tank), then the pause's objectives page (a shot
// 20 frames after it shows), with a bound.
constexpr int kScriptAfterShowFrames = 200;

// Puts the player's object at (x, z) on the ground, turned so that it looks along +z (its forward is -z).
void ScriptPlaceTank(GameObject* object, float x, float z, float y)
{
    Matrix at = Matrix::MakeTransform(Vector3(0.0f, 3.1415927f, 0.0f), Vector3(x, y, z), Vector3(1, 1, 1));
    object->SetTransform(at);
}

void ScriptAfterShow(GameModeCampaign* mode, ScriptStartRun& r)
{
    GameObject* player = mode->GetPlayerObject();
    if (!player)
        return;
    ++r.afterShowFrames;
    GameObject* patrol = ScriptObject(mode, "patrol_001");
    ObjectDef* zone = mode->GetMapEditor()->FindObjectDef("patrol_zone");
    if (r.afterShowFrames == 1 && zone)
    {
        const Vector3 centre = zone->GetPosition();
        ScriptPlaceTank(player, centre.x, centre.z - 70.0f, centre.y + 1.0f);
    }
    if (r.afterShowFrames == 12 && r.pendingShot.empty())
    {
        GameActor* actor = patrol ? patrol->GetActor() : nullptr;
        auto* controller = actor ? dynamic_cast<NavigatorAIController*>(actor->GetController()) : nullptr;
        r.patrolling = controller && controller->GetActionKind() == AI_PATROL;
        r.pendingShot = "orders";
    }
    TriggerDef* garage = mode->GetMapEditor()->FindTriggerDef("t_garage");
    if (r.afterShowFrames == 20 && garage)
    {
        const Vector3 at = garage->GetPosition();
        ScriptPlaceTank(player, at.x, at.z - 2.0f, at.y + 1.0f);
    }
    if (r.afterShowFrames > 20 && !r.inParkedTank && player == ScriptObject(mode, "parked_001"))
    {
        r.inParkedTank = true;
        r.afterShowFrames = 100; // the shot a few frames later, once the camera has moved over
    }
    if (r.afterShowFrames == 110 && r.inParkedTank && r.pendingShot.empty())
        r.pendingShot = "garage";
    if (!r.garageRgba.empty() && r.pendingShot.empty() && !r.pauseAsked)
    {
        r.pauseAsked = true;
        mode->Pause();
    }
    MenuManager* manager = MenuManager::GetInstanceIfAny();
    PauseCampaignMenuFrame* pause = PauseCampaignMenuFrame::GetInstance();
    if (r.pauseAsked && GetOverlayScreen() == PauseScreen::GetInstance() && manager &&
        manager->GetCurrentFrame() == pause && ++r.pauseFrames == 20)
    {
        r.objectiveLines = pause->objectivesList->GetChildCount();
        r.pendingShot = "objectives";
    }
}

void ScriptStartProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ScriptStartRun& r = g_scriptStart;
    ++r.passes;
    GameScreen* screen = GameScreen::GetInstance();
    auto* mode = dynamic_cast<GameModeCampaign*>(GetCurrentGameMode());
    auto* hud = mode ? dynamic_cast<TankHUD*>(mode->GetHud()) : nullptr;
    if (GetCurrentScreen() == screen && screen->IsReady() && hud)
    {
        if (++r.framesInMatch == kScriptStartFrames)
        {
            r.messages = hud->messageQueue ? hud->messageQueue->GetCount() : 0;
            r.timer = hud->matchTimer ? hud->matchTimer->GetValue() : 0.0f;
            r.sprites = hud->spriteDrawer ? hud->spriteDrawer->GetItemCount() : 0;
            r.objectives = mode->GetObjectives().Length();
            r.checkpoint = mode->GetCheckpoint();
            r.captureWanted = true;
        }
        GameCamera* camera = mode->GetCamera();
        const bool cinematic = camera && camera->mode == CAMERA_MODE_PLAY_VIEW;
        const float sepia = GetScene() ? GetScene()->world.screenEffectLevel : 0.0f;
        if (cinematic)
        {
            ++r.cutFrames;
            auto* lamp = dynamic_cast<LightObject*>(ScriptObject(mode, "light_on_001"));
            auto* engine = dynamic_cast<TrainObject*>(ScriptObject(mode, "train_engine"));
            if (lamp && lamp->GetLamp().color.x > 0.99f && lamp->GetLamp().color.y < 0.01f)
                r.lampRed = true;
            if (!r.captureWanted && r.pendingShot.empty())
            {
                if (r.cutRgba.empty() && camera->shakeTimer > 0.0f && sepia == 0.0f && r.cutFrames > 3)
                {
                    r.shook = true;
                    r.pendingShot = "cut";
                }
                else if (r.sepiaRgba.empty() && sepia >= 1.0f)
                    r.pendingShot = "sepia";
                else if (r.trainRgba.empty() && engine && engine->IsDerailed() && sepia == 0.0f)
                {
                    r.trainDerailed = true;
                    r.pendingShot = "train";
                }
            }
        }
        else if (r.cutFrames > 0 && !r.trainRgba.empty())
            r.backInPlay = true;
        if (r.backInPlay && !r.rgba.empty())
            ScriptAfterShow(mode, r);
    }
    if (r.framesInMatch == 0 && r.passes >= kCampaignRunStartPasses)
        r.stopped = "the mission did not start within " + std::to_string(kCampaignRunStartPasses) + " passes";
    if (r.framesInMatch > kScriptShowFrames + kScriptAfterShowFrames)
        r.stopped = "the show did not end within " + std::to_string(kScriptShowFrames) + " frames";
    if ((!r.objectivesRgba.empty() && r.pendingShot.empty()) || !r.stopped.empty())
        RequestQuit(params);
}

void ScriptStartCapture()
{
    ScriptStartRun& r = g_scriptStart;
    if (r.captureWanted)
    {
        r.captureWanted = false;
        GameRunReadFrame(r.rgba, kCampaignRunWidth, kCampaignRunHeight);
    }
    if (r.pendingShot.empty())
        return;
    std::vector<uint8_t>& out = r.pendingShot == "cut"      ? r.cutRgba
                                : r.pendingShot == "sepia"  ? r.sepiaRgba
                                : r.pendingShot == "orders" ? r.ordersRgba
                                : r.pendingShot == "garage" ? r.garageRgba
                                : r.pendingShot == "objectives" ? r.objectivesRgba
                                                                : r.trainRgba;
    r.pendingShot.clear();
    GameRunReadFrame(out, kCampaignRunWidth, kCampaignRunHeight);
}

// The share of pixels whose channels fall from red to green to blue (within a step): every sepia pixel does,
// the blue sky and the green ground of the colour picture do not.
float SepiaToneShare(const std::vector<uint8_t>& rgba)
{
    if (rgba.empty())
        return 0.0f;
    int toned = 0;
    const int pixels = int(rgba.size() / 4);
    for (int i = 0; i < pixels; ++i)
    {
        const int red = rgba[size_t(i) * 4], green = rgba[size_t(i) * 4 + 1], blue = rgba[size_t(i) * 4 + 2];
        toned += red + 2 >= green && green + 2 >= blue;
    }
    return float(toned) / float(pixels);
}
// The base drills: the intro, the skip key ending it, then a few frames of play. The defence is sent its first
// wave at once (its clock would wait 20 s for it), so that the shot shows one arriving beside the guns' bars
// and the countdown; the destruction shows its site from the intro camera and then the wingmen beside the player.
struct BaseStartRun
{
    int passes = 0;
    int framesInMatch = 0;
    int introFrames = 0;
    int playFrames = 0;
    bool introCinematic = false;
    bool playing = false;
    int guns = 0;
    int marked = 0;
    int wingmenNear = 0;
    int attackers = 0;
    int keyAt = -1;
    bool keyDown = false;
    bool keyPressed = false;
    std::string stopped;
    std::string captureName;
    std::vector<uint8_t> introRgba, playRgba;
};
BaseStartRun g_baseStart;

void BaseStartProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    BaseStartRun& r = g_baseStart;
    ++r.passes;
    GameScreen* screen = GameScreen::GetInstance();
    auto* mode = dynamic_cast<GameModeScripted*>(GetCurrentGameMode());
    GMScript* mission = mode ? mode->GetMission() : nullptr;
    auto* defence = dynamic_cast<GMS_DefendTheBase*>(mission);
    auto* destruction = dynamic_cast<GMS_DestroyTheBase*>(mission);
    GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    if (GetCurrentScreen() == screen && screen->IsReady() && (defence || destruction) && camera)
    {
        ++r.framesInMatch;
        if (r.keyDown && r.framesInMatch - r.keyAt >= kCampaignRunKeyFrames)
        {
            GameRunXdo("keyup b");
            r.keyDown = false;
        }
        const int phase = defence ? defence->phase : destruction->phase;
        if (phase == 0)
        {
            r.introCinematic = r.introCinematic || camera->mode == CAMERA_MODE_PLAY_VIEW;
            if (destruction)
                r.marked = std::max(r.marked, destruction->markedUnits.Length());
            if (++r.introFrames == 20)
                r.captureName = "intro";
            else if (!r.introRgba.empty() && !r.keyPressed)
            {
                GameRunXdo("keydown b");
                r.keyDown = true;
                r.keyPressed = true;
                r.keyAt = r.framesInMatch;
            }
        }
        else if (phase == 1)
        {
            r.playing = true;
            ++r.playFrames;
            if (defence)
            {
                r.guns = defence->guns.Length();
                if (r.playFrames == 1)
                    defence->waveTime = 0.0f;
                r.attackers = defence->spawnedUnits.Length();
            }
            else
            {
                r.guns = destruction->targets.Length();
                GameObject* player = mode->GetPlayerObject();
                r.wingmenNear = 0;
                for (GameObject* wingman : destruction->wingmen)
                    if (player && std::hypot(wingman->GetPosition().x - player->GetPosition().x,
                                             wingman->GetPosition().z - player->GetPosition().z) < 100.0f)
                        ++r.wingmenNear;
            }
            if (r.playFrames == 30)
                r.captureName = "play";
        }
    }
    if (r.framesInMatch == 0 && r.passes >= kCampaignRunStartPasses)
        r.stopped = "the drill did not start within " + std::to_string(kCampaignRunStartPasses) + " passes";
    else if (r.playRgba.empty() && r.framesInMatch >= kCampaignRunMatchFrames)
        r.stopped = "the drill did not play within " + std::to_string(kCampaignRunMatchFrames) + " frames";
    if (!r.playRgba.empty() || !r.stopped.empty())
    {
        if (r.keyDown)
            GameRunXdo("keyup b");
        RequestQuit(params);
    }
}

void BaseStartCapture()
{
    BaseStartRun& r = g_baseStart;
    if (r.captureName.empty())
        return;
    std::vector<uint8_t>& out = r.captureName == "intro" ? r.introRgba : r.playRgba;
    r.captureName.clear();
    GameRunReadFrame(out, kCampaignRunWidth, kCampaignRunHeight);
}
} // namespace

TEST(CampaignStartRun, TheFirstMissionOpensOnItsCinematicIsSkippedAndWon)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    setenv("KORVANE_START_MISSION", "sample_c1", 1);
    const GameRunResult run =
        RunGameForTest("424266", kCampaignRunWidth, kCampaignRunHeight, &CampaignRunProbe, &CampaignRunCapture);
    unsetenv("KORVANE_START_MISSION");
    const CampaignRun& r = g_campaignRun;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(r.stopped, "") << "after " << r.passes << " passes, " << run.seconds << " s; " << r.note;
    RecordProperty("start_passes", r.startPasses);
    RecordProperty("passes", r.passes);
    EXPECT_GE(r.firstCinematicFrame, 0) << "the mission opens on its cinematic";
    EXPECT_LE(r.firstCinematicFrame, 2) << "in its first steps";
    ASSERT_GE(r.pressedAt, 0) << "the skip button never became available; " << r.note;
    EXPECT_GE(r.skippedAt, 0) << "the skip key did not end the cinematic; " << r.note;
    EXPECT_GE(r.cinematicTimeAtSkip, 1.0f) << "not before its second";
    EXPECT_LT(r.cinematicTimeAtSkip, 6.0f) << "skipped, not run to its end";
    EXPECT_TRUE(r.viewBackOnPlayer);
    EXPECT_TRUE(r.boxDestroyed);
    EXPECT_GE(r.overAt, 0) << r.note;
    EXPECT_EQ(r.result, KELVO_RESULT_WON);
    EXPECT_TRUE(r.endFrame);
    EXPECT_TRUE(r.endFrameWon);
    const std::filesystem::path screens = run.buildDir / "test_screens";
    std::filesystem::create_directories(screens);
    CampaignRunSave(screens / "campaign_cinematic.png", r.cinematicRgba);
    CampaignRunSave(screens / "campaign_play.png", r.playRgba);
    CampaignRunSave(screens / "campaign_end.png", r.endRgba);
    EXPECT_FALSE(r.cinematicRgba.empty());
    RecordProperty("note", r.note);
    EXPECT_FALSE(r.endRgba.empty());
}

TEST(CampaignStartRun, TheDrillStartsFromTheMissionListTheSameWay)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    setenv("KORVANE_START_MISSION", "sample_drill", 1);
    const GameRunResult run =
        RunGameForTest("424403", kCampaignRunWidth, kCampaignRunHeight, &DrillStartProbe, &DrillStartCapture);
    unsetenv("KORVANE_START_MISSION");
    const DrillStartRun& r = g_drillStart;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(r.stopped, "") << "after " << r.passes << " passes";
    EXPECT_EQ(r.kind, KELVO_KIND_SCRIPTED);
    EXPECT_TRUE(r.hasMission) << "the list's script type is a mission kind";
    EXPECT_TRUE(r.playerSpawned);
    EXPECT_TRUE(r.running);
    ASSERT_FALSE(r.rgba.empty());
    const std::filesystem::path screens = run.buildDir / "test_screens";
    std::filesystem::create_directories(screens);
    CampaignRunSave(screens / "drill_start.png", r.rgba);
}

TEST(CampaignStartRun, TheConvoyDrillShowsItsIntroRouteAndConvoy)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    setenv("KORVANE_START_MISSION", "sample_drill_convoy", 1);
    const GameRunResult run =
        RunGameForTest("424268", kCampaignRunWidth, kCampaignRunHeight, &ConvoyStartProbe, &ConvoyStartCapture);
    unsetenv("KORVANE_START_MISSION");
    const ConvoyStartRun& r = g_convoyStart;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(r.stopped, "") << "after " << r.passes << " passes";
    EXPECT_TRUE(r.introCinematic) << "the intro is a cinematic";
    EXPECT_LT(r.introFrames, 24 * 6) << "the skip key ended the intro before its six seconds";
    EXPECT_TRUE(r.routeView);
    EXPECT_TRUE(r.beam) << "the beam stands at the route's end";
    EXPECT_TRUE(r.running);
    EXPECT_EQ(r.bars, CONVOY_TANKS);
    const std::filesystem::path screens = run.buildDir / "test_screens";
    std::filesystem::create_directories(screens);
    CampaignRunSave(screens / "convoy_intro.png", r.introRgba);
    CampaignRunSave(screens / "convoy_route.png", r.routeRgba);
    CampaignRunSave(screens / "convoy_running.png", r.runningRgba);
    EXPECT_FALSE(r.runningRgba.empty());
}

TEST(CampaignStartRun, TheBaseDrillsShowTheirIntrosGunsAndPlay)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    struct Case
    {
        const char* mission;
        const char* shots;
        const char* seed;
    };
    const Case cases[] = {{"sample_drill_defend", "defend", "424269"}, {"sample_drill_destroy", "destroy", "424270"}};
    for (const Case& c : cases)
    {
        g_baseStart = BaseStartRun();
        setenv("KORVANE_START_MISSION", c.mission, 1);
        const GameRunResult run =
            RunGameForTest(c.seed, kCampaignRunWidth, kCampaignRunHeight, &BaseStartProbe, &BaseStartCapture);
        unsetenv("KORVANE_START_MISSION");
        const BaseStartRun& r = g_baseStart;
        EXPECT_EQ(run.exitCode, 0) << c.mission;
        EXPECT_EQ(r.stopped, "") << c.mission << " after " << r.passes << " passes";
        EXPECT_TRUE(r.introCinematic) << c.mission;
        EXPECT_LT(r.introFrames, 24 * 6) << c.mission << ": the skip key ended the intro before its six seconds";
        EXPECT_TRUE(r.playing) << c.mission;
        EXPECT_EQ(r.guns, 4) << c.mission;
        if (std::string(c.shots) == "defend")
        {
            EXPECT_GE(r.attackers, 1) << "a wave arrives";
        }
        else
        {
            EXPECT_GE(r.marked, 1) << "the first gun is marked";
            EXPECT_EQ(r.wingmenNear, 2) << "the wingmen beside the player";
        }
        const std::filesystem::path screens = run.buildDir / "test_screens";
        std::filesystem::create_directories(screens);
        CampaignRunSave(screens / (std::string(c.shots) + "_intro.png"), r.introRgba);
        CampaignRunSave(screens / (std::string(c.shots) + "_play.png"), r.playRgba);
        EXPECT_FALSE(r.playRgba.empty()) << c.mission;
    }
}

TEST(CampaignStartRun, TheScriptedMissionShowsItsMessagesTimerAndSpriteFrame)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    setenv("KORVANE_START_MISSION", "sample_script", 1);
    const GameRunResult run =
        RunGameForTest("424401", kCampaignRunWidth, kCampaignRunHeight, &ScriptStartProbe, &ScriptStartCapture);
    unsetenv("KORVANE_START_MISSION");
    const ScriptStartRun& r = g_scriptStart;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(r.stopped, "") << "after " << r.passes << " passes";
    EXPECT_GE(r.messages, 1) << "the scripted messages";
    EXPECT_GT(r.timer, 50.0f) << "the HUD timer set to 60";
    EXPECT_EQ(r.sprites, 1) << "the sprite frame";
    EXPECT_EQ(r.objectives, 2);
    EXPECT_EQ(r.checkpoint, 1);
    ASSERT_FALSE(r.rgba.empty());
    const std::filesystem::path screens = run.buildDir / "test_screens";
    std::filesystem::create_directories(screens);
    CampaignRunSave(screens / "script_start.png", r.rgba);
    // The show.
    EXPECT_TRUE(r.shook) << "the cut scene shakes";
    EXPECT_TRUE(r.lampRed) << "the first lamp turned red";
    EXPECT_TRUE(r.trainDerailed);
    EXPECT_TRUE(r.backInPlay) << "the camera back with the player after the cut scene";
    ASSERT_FALSE(r.cutRgba.empty());
    ASSERT_FALSE(r.sepiaRgba.empty());
    ASSERT_FALSE(r.trainRgba.empty());
    CampaignRunSave(screens / "script_cut.png", r.cutRgba);
    CampaignRunSave(screens / "script_sepia.png", r.sepiaRgba);
    CampaignRunSave(screens / "script_train.png", r.trainRgba);
    const float colourShare = SepiaToneShare(r.cutRgba);
    const float sepiaShare = SepiaToneShare(r.sepiaRgba);
    EXPECT_GT(sepiaShare, 0.97f) << "the sepia picture";
    EXPECT_LT(colourShare, 0.9f) << "the colour picture of the same cut scene";
    // After the show: the patrolling units, then the player in the parked tank.
    EXPECT_TRUE(r.patrolling) << "the patrol order holds";
    EXPECT_TRUE(r.inParkedTank) << "the script moves the player into the parked tank";
    ASSERT_FALSE(r.ordersRgba.empty());
    ASSERT_FALSE(r.garageRgba.empty());
    CampaignRunSave(screens / "script_orders.png", r.ordersRgba);
    CampaignRunSave(screens / "script_garage.png", r.garageRgba);
    EXPECT_EQ(r.objectiveLines, 2) << "the objectives page lists the script's two objectives";
    ASSERT_FALSE(r.objectivesRgba.empty());
    CampaignRunSave(screens / "script_objectives.png", r.objectivesRgba);
}
