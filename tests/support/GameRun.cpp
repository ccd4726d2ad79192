/*
 * Runs the game's WinMain inside the test process and gives tests the means to play it and judge
 * what it draws. RunGameForTest prepares the folder and the hooks, blocks until the game quits and
 * then puts the process-wide state back. Meanwhile the probe and capture functions it installed
 * call the other helpers: input goes out through xdotool as a player's would, while state is read
 * straight from the game's own objects. Presses are spread over passes of the main loop, so the
 * helpers take pass or frame numbers, and callers come back on later passes instead of waiting
 * inside one.
 */
#include "support/GameRun.h"

#include "Game/Screens/MenuScreen.h"

#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "Game/GameObjects/PhysicsTank.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/AccountMenuFrames.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameGeneric/GameServices.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GeoTerrain/TerrainQueries.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"
#include "SDK/effect/particles/ParticleRenderer.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "stb_image_write.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <set>
#include <unistd.h>

namespace
{
// Writes the low byte first, as 640 (0x280) becoming 80 02 00 00, so the file's bytes don't depend
// on the machine.
std::string GameRunLe32(int32_t v)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return out;
}
} // namespace

void GameRunXdo(const std::string& args, bool waitForFocus)
{
    // For anything but keys the search and the action share one xdotool call, which is what makes
    // %1 stand for the window found. A key takes two calls, each with its own 10 s limit, and is
    // sent even when the first one fails.
    const std::string focus = std::string("timeout 10 xdotool search --name '^Korvane$' windowfocus ") +
                              (waitForFocus ? "--sync" : "");
    // Keys chained after the window search would be sent to the window as events, which the X server does not
    // hold: when the window next gains the focus (each call focuses it) SDL re-reads the held keys from the
    // server and lets go of a key held that way. Keys therefore go through the server's test extension, a
    // plain xdotool call to the focused window.
    const bool key = args.rfind("key", 0) == 0;
    const std::string cmd = key ? focus + " >/dev/null 2>&1; timeout 10 xdotool " + args + " >/dev/null 2>&1"
                                : focus + " " + args + " >/dev/null 2>&1";
    const int rc = system(cmd.c_str());
    (void)rc;
}

// The line stands between single quotes in a shell command, so it must not contain one itself.
void GameRunConsoleLine(const char* line)
{
    // `type` takes the rest of its call as text, so Return and the closing key are a call of their own.
    const std::string cmd = std::string("timeout 20 xdotool search --name '^Korvane$' windowfocus key grave BackSpace "
                                        "BackSpace BackSpace BackSpace type --delay 40 '") +
                            line + "' >/dev/null 2>&1; timeout 10 xdotool key Return grave >/dev/null 2>&1";
    const int rc = system(cmd.c_str());
    (void)rc;
}

namespace
{
constexpr int kGameRunReleaseAfter = 4; // passes
} // namespace

// A press at pass 100 is let go by the first Poll at pass 104 or later. There is room for one
// release only: a second press before that would overwrite it and leave the first button or key
// held down, so callers check that pendingRelease is empty before pressing.
void GameRunPress::Click(int x, int y, int pass)
{
    GameRunXdo("mousemove --window %1 " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1", true);
    pendingRelease = "mouseup 1";
    releaseAtPass = pass + kGameRunReleaseAfter;
}

void GameRunPress::Key(const char* key, int pass)
{
    GameRunXdo(std::string("keydown ") + key, true);
    pendingRelease = std::string("keyup ") + key;
    releaseAtPass = pass + kGameRunReleaseAfter;
}

void GameRunPress::Poll(int pass)
{
    if (pendingRelease.empty() || pass < releaseAtPass)
        return;
    GameRunXdo(pendingRelease, true);
    // An empty string is also how other helpers tell that no press is under way.
    pendingRelease.clear();
}

bool GameRunChooseOffline(GameRunPress& press, int pass)
{
    // Static, so it outlives a run and several runs in one process share it. The start value lies
    // far enough back for the first click to go out at once.
    static int lastClick = -1000;
    MenuManager* manager = MenuManager::GetInstanceIfAny();
    LoginSelection* login = LoginSelection::GetInstanceIfAny();
    if (!manager || !login || manager->GetCurrentFrame() != login)
        return false;
    if (pass < lastClick)
        lastClick = -1000; // a new run
    // Still true, so the caller's steps keep waiting although nothing is clicked. After a click at
    // pass 50 the next can come at pass 80 at the earliest, which gives the frame time to go.
    if (manager->IsTransitionRunning() || !press.pendingRelease.empty() || pass - lastClick < 30 ||
        !login->offlineButton)
        return true;
    const MenuItem* button = login->offlineButton;
    press.Click(button->x + button->width / 2, button->y + button->height / 2, pass);
    lastClick = pass;
    return true;
}

// With holdFrames 3 and a gun ready at frame 10, space goes down at 10 and up at 13. The next
// press then waits until the gun has read unready and is ready again, or until frame 43 if it
// never reads unready. The wait is cleared before the press is considered, so both can happen in
// one call.
bool GameRunFireTap::Step(int frame, bool gunReady, int maxTaps, int holdFrames)
{
    // The trigger is latched by the key and the shell leaves on a later fixed step: a gun still reading ready
    // just after a tap may be about to fire. The next tap waits until the gun has been seen unready (the shot
    // left) or a while has passed without it, so that a loaded frame rate does not spend taps on a gun that
    // was already firing.
    if (awaitingShot && (!gunReady || frame - releasedAt >= kSettleFrames))
        awaitingShot = false;
    if (!keyDown && gunReady && !awaitingShot)
    {
        if (taps >= maxTaps)
            return false;
        GameRunXdo("keydown space");
        keyDown = true;
        pressedAt = frame;
        ++taps;
    }
    else if (keyDown && frame - pressedAt >= holdFrames)
    {
        Release();
        awaitingShot = true;
        releasedAt = frame;
    }
    return true;
}

// Also for a run that ends in the middle of a tap: it lets go of a held key and sends nothing when
// the key is up.
void GameRunFireTap::Release()
{
    if (keyDown)
        GameRunXdo("keyup space");
    keyDown = false;
}

namespace
{
StackCfg g_sampleBuild; // the selection points at it for the run
}

bool GameRunSampleBuild::Read()
{
    const char* buildDir = std::getenv("KORVANE_BUILD_DIR");
    // Without the variable the path counts from the working folder, under build.
    std::ifstream file(std::string(buildDir ? buildDir : "build") + "/data/configs/samples/sample_medium.stack");
    text.clear();
    selected = false;
    return std::getline(file, text) && !text.empty();
}

// Can be called every pass: it does its work once, after the card manager holds cards, and nothing
// at all when Read found no text.
void GameRunSampleBuild::SelectWhenCardsRead()
{
    if (selected || text.empty() || CardDataMgr::GetInstance().GetCount() <= 0)
        return;
    g_sampleBuild.FromText(text.c_str());
    GetSettings().SelectStack(&g_sampleBuild);
    selected = true;
}

// Leaves the selected flag as it is, so SelectWhenCardsRead does nothing more until Read has
// cleared it.
void GameRunSampleBuild::Unselect() { GetSettings().SelectStack(nullptr); }

bool GameRunSceneFading(const Scene* scene)
{
    return !scene || (scene->fadeTimer > 0.0f && scene->fadeDuration > 0.0f);
}

bool GameRunMenusSettled(int stepPasses, const GameRunPress& press)
{
    const MenuManager* m = MenuManager::GetInstanceIfAny();
    // Without a hangar (not loaded yet, or a match's scene in its place) there is no hangar fade to wait for.
    const Scene* hangar = MenuScreen::GetInstance()->GetHangarScene();
    // The null check on the hangar matters: GameRunSceneFading counts a missing scene as fading,
    // so without it the menus would never settle while there is no hangar.
    return stepPasses > 20 && m && !m->IsTransitionRunning() && press.pendingRelease.empty() &&
           !(hangar && GameRunSceneFading(hangar));
}

void GameRunReadFrame(std::vector<uint8_t>& rgba, int width, int height)
{
    // Sized before the read, as glReadPixels writes straight into the buffer: 320 × 180 takes
    // 230,400 bytes. An alignment of 1 means no padding between rows. The calling thread needs the
    // game's GL context current.
    rgba.resize(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

int GameRunParticleQuads()
{
    const ParticleRenderer* particles = ParticleRenderer::GetExisting();
    return particles && particles->drawCalls > 0 ? particles->quadCount : 0;
}

bool GameRunPossible(std::string* reason)
{
    const char* display = getenv("DISPLAY");
    if (!display || !*display || system("command -v xdotool >/dev/null 2>&1") != 0)
    {
        if (reason)
            *reason = "no X display or no xdotool";
        return false;
    }
    return true;
}

GameRunResult RunGameForTest(const char* userId, int width, int height, void (*probe)(), void (*capture)(),
                             bool keepUserFolder)
{
    GameRunResult result;
    // The working folder and the user folder belong to the whole process, so they are noted here
    // and put back after the game has run.
    const std::filesystem::path oldFolder = std::filesystem::current_path();
    const std::string oldUserFolder = GetUserFolder();
    setenv("KORVANE_USER_ID", userId, 1);
    char exe[512] = {};
    // readlink adds no terminating zero; the zeroed buffer and the one byte held back provide it.
    if (readlink("/proc/self/exe", exe, sizeof(exe) - 1) <= 0)
        return result;
    // Two levels up from the test binary: /w/build/tests/run gives /w/build.
    result.buildDir = std::filesystem::path(exe).parent_path().parent_path();
    const std::filesystem::path userFolder = result.buildDir / "save" / userId;
    std::error_code ec;
    if (!keepUserFolder)
        std::filesystem::remove_all(userFolder, ec);
    std::filesystem::create_directories(userFolder, ec);
    if (!keepUserFolder || !std::filesystem::exists(userFolder / "graphics.cfg"))
    {
        std::ofstream cfg(userFolder / "graphics.cfg", std::ios::binary);
        cfg << GameRunLe32(width) << GameRunLe32(height) << GameRunLe32(1);
    }
    // Singletons and options outlive a run within one process, so these are put back to a fresh
    // state before the game starts.
    QuitGameOverlay::ResetInstance();
    // A process starts with no saved menu path; an earlier run in this one may have left one (a match
    // started from a page and never left), which would bring this run's menus back on that page.
    MenuScreen::GetInstance()->savedFrames.Clear();
    GetGameLayer().GetGraphicsOptions() = GraphicsOptions{};
    GetRestartPassHooks().mainLoopProbe = probe;
    GetGameServiceHooks().presentOffscreenImage = capture;
    char name[] = "korvane";
    char* argv[] = {name};
    const auto started = std::chrono::steady_clock::now();
    result.exitCode = WinMain(1, argv);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Cleared so that a later run of the loop or the renderer doesn't call into a test that is
    // over.
    GetRestartPassHooks().mainLoopProbe = nullptr;
    GetGameServiceHooks().presentOffscreenImage = nullptr;
    unsetenv("KORVANE_USER_ID");
    SetLogFolder(nullptr);
    std::filesystem::current_path(oldFolder);
    SetUserFolder(oldUserFolder.c_str());
    if (!keepUserFolder)
        std::filesystem::remove_all(userFolder, ec);
    return result;
}

bool GameRunSetPlayerTankFacingNorth(GameMode* mode, float x, float z)
{
    TankObject* tank = mode && mode->GetPlayerObject() ? mode->GetPlayerObject()->AsTank() : nullptr;
    if (!tank)
        return false;
    GeoTerrain* terrain = terrain_queries::CurrentTerrain();
    Matrix place = Matrix::MakeRotationY(0.0f); // facing -z
    // One unit above the terrain's height at that point, or at y = 1 when there is no terrain.
    place.SetTranslation(Vector3(x, (terrain ? terrain->GetHeight(x, z) : 0.0f) + 1.0f, z));
    tank->SetTransform(place);
    return true;
}

// Perspective projection with a vertical field of view; the aspect ratio enters x alone. With a
// field of view of 90 degrees (t = 1), a point 10 ahead, 5 up and 5 right in a 320 × 180 frame
// gives y = 0.5 and x = 0.28. A point outside the view to the side still returns true with a value
// beyond 1 or -1, so callers check the range. On false x and y keep their old values.
bool GameRunProject(const Camera& camera, const Vector3& at, int width, int height, float& x, float& y)
{
    const Vector3 d = at - camera.position;
    const float depth = Vector3::Dot(d, camera.forward);
    if (depth <= 1.0f)
        return false;
    const float t = std::tan(0.5f * camera.fov);
    x = Vector3::Dot(d, camera.right) / (depth * t * float(width) / float(height));
    y = Vector3::Dot(d, camera.up) / (depth * t);
    return true;
}

void WatchFromMatchStart()
{
    GameMode* mode = GetCurrentGameMode();
    GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    // A camera of another kind is left alone, which also makes a repeated call do nothing once the
    // free camera is in.
    if (!camera || !camera->AsTankCamera())
        return;
    mode->SetCamera(new GameCamera());
    mode->PlaceCameraAtStart();
}

void GameRunPlaceAhead(TankObject* tank, TankObject* target, float distance, bool flank)
{
    Matrix barrel;
    tank->physicsTank->GetGunTransform(barrel);
    // The gun looks along its negative z axis. Its elevation is dropped, so the distance is
    // measured level and the aim point keeps the barrel's height.
    Vector3 forward = barrel.GetColumn3(2) * -1.0f;
    forward.y = 0.0f;
    forward = forward.Normalized();
    const float heading = std::atan2(-forward.x, -forward.z);
    const Vector3 aim = barrel.GetTranslation() + forward * distance;
    // Half a turn from the gun's heading faces the gun, a quarter turn shows the side. For a gun
    // at the origin looking toward -z with distance 50, the target stands at z = -50 looking
    // toward +z.
    Matrix place = Matrix::MakeRotationY(heading + float(M_PI) * (flank ? 0.5f : 1.0f));
    place.SetTranslation(aim);
    target->SetTransform(place);
    if (TankAsmPart* turret = target->model ? target->model->GetTurret() : nullptr)
    {
        // The turret's centre can be measured only once the target stands in its final heading,
        // hence the first placement. If the centre then lies 1.5 past the aim point in x, the tank
        // moves back by 1.5 and the centre falls on it. The height is not corrected, and without a
        // turret the first placement stands.
        const Vector3 centre = Matrix::Multiply(target->GetTransform(), *turret->GetSecondMatrix())
                                   .TransformPoint(turret->GetLocalBounds().centre);
        place.SetTranslation(aim + Vector3(aim.x - centre.x, 0.0f, aim.z - centre.z));
        target->SetTransform(place);
    }
}

int GameRunCountColours(const std::vector<uint8_t>& rgba)
{
    std::set<uint32_t> colours;
    // A step of 20 bytes is five RGBA pixels, so a 320 × 180 frame gives 11,520 samples. Alpha is
    // left out of the comparison, and the loop ends early once 4,096 colours are found.
    for (size_t i = 0; i + 3 < rgba.size() && colours.size() < 4096; i += 4 * 5)
        colours.insert(uint32_t(rgba[i]) | uint32_t(rgba[i + 1]) << 8 | uint32_t(rgba[i + 2]) << 16);
    return int(colours.size());
}

bool GameRunLongRuns()
{
    const char* on = std::getenv("KORVANE_LONG_RUNS");
    // Nothing but the exact value 1 counts; "true" or "yes" leaves the long runs off.
    return on && std::string(on) == "1";
}

// Height is ignored. Toward -z gives 0, toward -x a quarter turn (pi / 2) and toward +z half a
// turn.
float GameRunHeading(const Vector3& d) { return std::atan2(-d.x, -d.z); }

float GameRunViewHeading(GameMode* mode)
{
    const GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    return camera ? GameRunHeading(camera->forward) : 0.0f;
}

float GameRunGunHeading(TankObject* tank)
{
    Matrix gun;
    tank->physicsTank->GetGunTransform(gun);
    return GameRunHeading(gun.GetColumn3(2) * -1.0f);
}

void GameRunSaveShot(const std::filesystem::path& buildDir, int width, int height, const char* name,
                     const std::vector<uint8_t>& rgba)
{
    if (rgba.empty())
        return;
    std::filesystem::create_directories(buildDir / "test_screens");
    // The rows come from OpenGL bottom first. The flip is a global setting of the image writer, so
    // it is set back afterwards for other users.
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png((buildDir / "test_screens" / name).c_str(), width, height, 4, rgba.data(), width * 4), 0);
    stbi_flip_vertically_on_write(0);
}

namespace
{
// The assertion hook is a plain function without a context argument, so the counter's state lives
// here; that is why two counters can't be used at once. The count is atomic so that a report from
// another thread isn't lost.
std::atomic<int> g_assertCount{0};
const char* g_assertFile = nullptr;

int CountAssertOfFile(const char* text, const char*)
{
    if (text && g_assertFile && std::strstr(text, g_assertFile))
        ++g_assertCount;
    return ASSERT_ANSWER_CONTINUE;
}
} // namespace

GameRunAssertCounter::GameRunAssertCounter(const char* sourceFile)
{
    g_assertCount = 0;
    // The pointer is kept, not the text, so the name must outlive the counter, as a string literal
    // does. Count and name are set before the hook that uses them goes in, and the destructor
    // takes the hook out first.
    g_assertFile = sourceFile;
    SetAssertAnswerOverride(&CountAssertOfFile);
}

GameRunAssertCounter::~GameRunAssertCounter()
{
    SetAssertAnswerOverride(nullptr);
    g_assertFile = nullptr;
}

int GameRunAssertCounter::Count() const { return g_assertCount; }
