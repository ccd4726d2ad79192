// The running game under Xvfb on the sample skirmish map, last man standing (KORVANE_START_MAP=sample_skirmish,
// KORVANE_START_MODE=9), in one run:
// - the console's "debug sight" draws the observers' sight cones (yellow) over the match, and "debug stealth" the
//   range circle (magenta) round the player's tank; with either off again the colours are gone;
// - the score key (Tab) held through xdotool shows the score frame; xdotool then resizes the window to 1024×600:
//   the frame is shown again at the new size, the HUD is laid out again with its minimap and buttons on the new
//   screen and its queued messages kept, and the frame closes when Tab is let go.
// Frames go to build/test_screens/debug_*.png and resize_*.png.
// The run has a process of its own: after another game run in the same process the sight cones are not drawn.
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/Menus/MenuFrame.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/HudButton.h"
#include "SDK/GameHUD/HudMap.h"
#include "SDK/GameHUD/HudMessageQueue.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/utils/GLConsole.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int kRunWidth = 640;
constexpr int kRunHeight = 360;
constexpr int kResizedWidth = 1024;
constexpr int kResizedHeight = 600;
constexpr int kMaxPasses = 4000;
constexpr int kSettleFrames = 30;  // match frames before the first command
constexpr int kDrawnAfter = 4;     // frames between a command and the first frame judged
// Frames judged after a command, the one with the most of the debug colour kept: debug records are made by the
// match's fixed steps, and a frame that ran none draws none.
constexpr int kJudgedFrames = 8;
constexpr int kWaitFrames = 240;   // for the frame to show, the size to arrive or the frame to close

struct Capture
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

struct DebugResizeRun
{
    int passes = 0;
    int framesInMatch = 0;
    int stage = 0;
    int stageFrames = 0;
    std::string captureName;
    std::map<std::string, Capture> captures;
    bool sightOn = false, sightOff = false, stealthOn = false, stealthOff = false;
    bool tabFrameShown = false;       // before the resize
    bool sizeArrived = false;
    bool tabFrameShownAgain = false;  // after it, at the new size
    int frameWidth = 0, frameHeight = 0;
    int hudRootWidth = 0, hudRootHeight = 0;
    bool miniMapOnScreen = false, buttonsOnScreen = false;
    int messagesBefore = -1, messagesAfter = -1; // queued in the HUD's message line
    bool closedOnRelease = false;
    bool tabDown = false;
    bool done = false;
};
DebugResizeRun g_run;

void Next()
{
    ++g_run.stage;
    g_run.stageFrames = 0;
}

void Console(const char* line)
{
    if (GLConsole* console = GLConsole::GetInstance())
    {
        console->SetCommandLine(line);
        console->Execute();
    }
}

// Inside the screen as it is now, and drawn.
bool OnScreen(const HudObject* o)
{
    return o && o->shown && o->visible && o->rectW > 0 && o->rectH > 0 && o->absX + float(o->rectX) >= 0.0f &&
           o->absY + float(o->rectY) >= 0.0f && o->absX + float(o->rectX + o->rectW) <= float(ScreenWidth) + 0.5f &&
           o->absY + float(o->rectY + o->rectH) <= float(ScreenHeight) + 0.5f;
}

void Probe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    DebugResizeRun& r = g_run;
    ++r.passes;
    GameScreen* screen = GameScreen::GetInstance();
    GameModeKelvo* mode = dynamic_cast<GameModeKelvo*>(GetCurrentGameMode());
    DebugGraphicUtils* debug = DebugGraphicUtils::Instance();
    if (GetCurrentScreen() == screen && screen->IsReady() && mode && !r.done)
    {
        ++r.framesInMatch;
        ++r.stageFrames;
        switch (r.stage)
        {
        case 0:
            // The match fades in from black over 45 to 90 of its steps (the fade's clock has a floor and a
            // ceiling a step), which darkens the unlit debug colours below the judged brightness: the commands
            // wait for it.
            if (GameRunSceneFading(GetScene()))
                r.framesInMatch = 0;
            else if (r.framesInMatch >= kSettleFrames)
            {
                Console("debug sight");
                r.sightOn = debug->IsLayerEnabled(DebugGraphicUtils::kLayerSight);
                Next();
            }
            break;
        case 1: // the cones drawn; then off again
            if (r.stageFrames >= kDrawnAfter && r.stageFrames < kDrawnAfter + kJudgedFrames)
                r.captureName = "debug_sight.png";
            if (r.stageFrames == kDrawnAfter + kJudgedFrames)
            {
                Console("debug sight");
                r.sightOff = !debug->IsLayerEnabled(DebugGraphicUtils::kLayerSight);
                Next();
            }
            break;
        case 2: // nothing drawn over the match; then the stealth drawing
            if (r.stageFrames >= kDrawnAfter && r.stageFrames < kDrawnAfter + kJudgedFrames)
                r.captureName = "debug_off.png";
            if (r.stageFrames == kDrawnAfter + kJudgedFrames)
            {
                Console("debug stealth");
                r.stealthOn = debug->IsLayerEnabled(DebugGraphicUtils::kLayerStealth);
                Next();
            }
            break;
        case 3:
            if (r.stageFrames >= kDrawnAfter && r.stageFrames < kDrawnAfter + kJudgedFrames)
                r.captureName = "debug_stealth.png";
            if (r.stageFrames == kDrawnAfter + kJudgedFrames)
            {
                Console("debug stealth");
                r.stealthOff = !debug->IsLayerEnabled(DebugGraphicUtils::kLayerStealth);
                GameRunXdo("keydown Tab", true);
                r.tabDown = true;
                Next();
            }
            break;
        case 4: // Tab held: the score frame over the match; then the window gets its new size
            if (mode->IsPauseFrameShown() && IsOverlayFrameListed(mode->GetMatchPauseFrame()))
            {
                r.tabFrameShown = true;
                r.captureName = "resize_before.png";
                if (TankHUD* hud = mode->GetTankHud(); hud && hud->messageQueue)
                    r.messagesBefore = hud->messageQueue->GetCount();
                GameRunXdo("windowsize %1 " + std::to_string(kResizedWidth) + " " + std::to_string(kResizedHeight));
                Next();
            }
            else if (r.stageFrames > kWaitFrames)
                r.done = true;
            break;
        case 5: // the new size has arrived; a few frames later the frame and the HUD are judged
            if (!r.sizeArrived && ScreenWidth == kResizedWidth && ScreenHeight == kResizedHeight)
            {
                r.sizeArrived = true;
                r.stageFrames = 0;
            }
            if (r.sizeArrived && r.stageFrames == kDrawnAfter)
            {
                MenuFrame* frame = mode->GetMatchPauseFrame();
                r.tabFrameShownAgain = frame && mode->IsPauseFrameShown() && IsOverlayFrameListed(frame);
                r.frameWidth = frame ? int(frame->width) : 0;
                r.frameHeight = frame ? int(frame->height) : 0;
                if (TankHUD* hud = mode->GetTankHud(); hud && hud->GetRoot())
                {
                    r.hudRootWidth = hud->GetRoot()->rectW;
                    r.hudRootHeight = hud->GetRoot()->rectH;
                    r.miniMapOnScreen = OnScreen(hud->miniMap);
                    r.buttonsOnScreen = OnScreen(hud->cameraButton);
                    r.messagesAfter = hud->messageQueue ? hud->messageQueue->GetCount() : -1;
                }
                r.captureName = "resize_tab.png";
            }
            if (r.sizeArrived && r.stageFrames == kDrawnAfter + 1)
            {
                GameRunXdo("keyup Tab", true);
                r.tabDown = false;
                Next();
            }
            else if (!r.sizeArrived && r.stageFrames > kWaitFrames)
                r.done = true;
            break;
        case 6: // let go: the frame closes, the HUD shows at the new size
            if (!mode->IsPauseFrameShown() && !IsOverlayFrameListed(mode->GetMatchPauseFrame()))
            {
                r.closedOnRelease = true;
                r.captureName = "resize_after.png";
                Next();
            }
            else if (r.stageFrames > kWaitFrames)
                r.done = true;
            break;
        case 7:
            if (r.stageFrames == 2)
                r.done = true;
            break;
        default: break;
        }
    }
    if (r.done || r.passes >= kMaxPasses)
        RequestQuit(params);
}

int CountHue(const Capture& c, int red, int green, int blue, int tolerance);

// The debug colours a frame of that name is judged by: the cones' yellow and the range circle's magenta.
int DebugPixels(const std::string& name, const Capture& c)
{
    if (name.rfind("debug_", 0) != 0)
        return 0;
    const bool sight = name != "debug_stealth.png", stealth = name != "debug_sight.png";
    return (sight ? CountHue(c, 255, 220, 0, 24) : 0) + (stealth ? CountHue(c, 255, 0, 255, 24) : 0);
}

void CaptureFrame()
{
    if (g_run.captureName.empty())
        return;
    Capture c;
    c.width = ScreenWidth;
    c.height = ScreenHeight;
    GameRunReadFrame(c.rgba, c.width, c.height);
    const std::string name = g_run.captureName;
    g_run.captureName.clear();
    auto kept = g_run.captures.find(name);
    if (kept == g_run.captures.end() || DebugPixels(name, c) > DebugPixels(name, kept->second))
        g_run.captures[name] = std::move(c);
}

// Pixels of the colour's hue at any brightness (the frame's grading darkens the unlit debug colours to about three
// quarters): bright enough, the channels in the colour's proportions within the tolerance.
int CountHue(const Capture& c, int red, int green, int blue, int tolerance)
{
    const int top = std::max({red, green, blue});
    int n = 0;
    for (size_t i = 0; i + 3 < c.rgba.size(); i += 4)
    {
        const int r = c.rgba[i], g = c.rgba[i + 1], b = c.rgba[i + 2];
        const int bright = std::max({r, g, b});
        if (bright < 120)
            continue;
        n += std::abs(r - red * bright / top) <= tolerance && std::abs(g - green * bright / top) <= tolerance &&
             std::abs(b - blue * bright / top) <= tolerance;
    }
    return n;
}

void Save(const GameRunResult& run)
{
    std::filesystem::create_directories(run.buildDir / "test_screens");
    stbi_flip_vertically_on_write(1);
    for (const auto& [name, c] : g_run.captures)
    {
        EXPECT_GT(GameRunCountColours(c.rgba), 8) << name << " is drawn";
        stbi_write_png((run.buildDir / "test_screens" / name).c_str(), c.width, c.height, 4, c.rgba.data(),
                       c.width * 4);
    }
    stbi_flip_vertically_on_write(0);
}
} // namespace

TEST(DebugResizeRun, SightAndStealthDrawingThenTheHeldScoreFrameAcrossAResize)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    g_run = DebugResizeRun();
    // The console's words toggle layers that outlive a run (an earlier run's "debug ai" fills the frame's records
    // before the cones get any): this one starts with every layer and switch off.
    DebugGraphicUtils* debug = DebugGraphicUtils::Instance();
    for (int layer = DebugGraphicUtils::kLayerDefault; layer <= DebugGraphicUtils::kLayerStealth; ++layer)
        debug->SetLayerEnabled(layer, false);
    for (uint8_t& on : debug->switches)
        on = 0;
    setenv("KORVANE_START_MAP", "sample_skirmish", 1);
    setenv("KORVANE_START_MODE", "9", 1);
    const GameRunResult run = RunGameForTest("424295", kRunWidth, kRunHeight, &Probe, &CaptureFrame);
    unsetenv("KORVANE_START_MAP");
    unsetenv("KORVANE_START_MODE");
    // A key left held in the X server would reach every later run on this display.
    if (g_run.tabDown)
        GameRunXdo("keyup Tab");
    RecordProperty("wall_seconds", std::to_string(int(run.seconds)));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(g_run.done) << "stage " << g_run.stage << " after " << g_run.passes << " passes";

    EXPECT_TRUE(g_run.sightOn && g_run.sightOff) << "\"debug sight\" turns the sight layer on, then off";
    EXPECT_TRUE(g_run.stealthOn && g_run.stealthOff) << "\"debug stealth\" turns the stealth layer on, then off";
    ASSERT_EQ(g_run.captures.count("debug_off.png"), 1u);
    const Capture& off = g_run.captures["debug_off.png"];
    // The cones are drawn in (255, 220, 0), the range circle in (255, 0, 255), unlit. The player's own cone fills
    // most of the view; the circle is lines, some 2,300 pixels at this size.
    const int coneOff = CountHue(off, 255, 220, 0, 24);
    const int rangeOff = CountHue(off, 255, 0, 255, 24);
    if (g_run.captures.count("debug_sight.png"))
    {
        const int cone = CountHue(g_run.captures["debug_sight.png"], 255, 220, 0, 24);
        RecordProperty("cone_pixels", std::to_string(cone));
        EXPECT_GE(cone - coneOff, 20000) << "cone pixels " << cone << " with \"debug sight\", " << coneOff << " without";
    }
    else
        ADD_FAILURE() << "no frame with \"debug sight\"";
    if (g_run.captures.count("debug_stealth.png"))
    {
        const int range = CountHue(g_run.captures["debug_stealth.png"], 255, 0, 255, 24);
        RecordProperty("range_pixels", std::to_string(range));
        EXPECT_GE(range - rangeOff, 800)
            << "range pixels " << range << " with \"debug stealth\", " << rangeOff << " without";
    }
    else
        ADD_FAILURE() << "no frame with \"debug stealth\"";

    EXPECT_TRUE(g_run.tabFrameShown) << "Tab held shows the score frame";
    EXPECT_TRUE(g_run.sizeArrived) << "the window took " << kResizedWidth << "x" << kResizedHeight;
    EXPECT_TRUE(g_run.tabFrameShownAgain) << "the score frame is shown again after the resize";
    EXPECT_EQ(g_run.frameWidth, kResizedWidth);
    EXPECT_EQ(g_run.frameHeight, kResizedHeight);
    EXPECT_EQ(g_run.hudRootWidth, kResizedWidth) << "the HUD laid out for the new screen";
    EXPECT_EQ(g_run.hudRootHeight, kResizedHeight);
    EXPECT_TRUE(g_run.miniMapOnScreen) << "the minimap on the new screen";
    EXPECT_TRUE(g_run.buttonsOnScreen) << "the camera button on the new screen";
    ASSERT_GE(g_run.messagesBefore, 1) << "the match's opening message is up when the window is resized";
    EXPECT_GE(g_run.messagesAfter, 1) << "the queued messages carried over";
    EXPECT_TRUE(g_run.closedOnRelease) << "the score frame closes when Tab is let go";
    Save(run);
}
