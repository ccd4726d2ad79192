#pragma once
// Runs the real game (start-up, main loop, shutdown) inside a test under Xvfb: a fresh user folder under
// build/save with a windowed graphics.cfg of the given size, a probe called once per main-loop pass and a
// capture called at the end of each frame's render. Everything is put back afterwards.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct GameRunResult
{
    int exitCode = -1;
    double seconds = 0.0;
    std::filesystem::path buildDir; // where build/test_screens goes
};

// False (with a reason) when there is no X display or no xdotool to drive it.
bool GameRunPossible(std::string* reason);
// Focuses the game's window and hands xdotool the rest ("keydown w", "mousemove 10 20"), bounded to 10 s;
// waitForFocus waits until the window has the focus. Failures are left to the run's own checks.
void GameRunXdo(const std::string& args, bool waitForFocus = false);

// The developer console opened, one line typed and entered, the console closed (bounded to 30 s). The console
// is greeted with "help" left on its line, so four backspaces go first (on an empty line they do nothing).
void GameRunConsoleLine(const char* line);

// A pointer press or a key sent to the game with its release a few passes later: the game reads the pointer and
// keys once a frame, so a press and its release in one pass could go unseen. Poll once a pass.
struct GameRunPress
{
    // The press at (x, y) of the window (pixels from the top left), or of a key by its xdotool name.
    void Click(int x, int y, int pass);
    void Key(const char* key, int pass);
    void Poll(int pass);
    std::string pendingRelease;
    int releaseAtPass = 0;
};

// The login choice that opens the menus of a run with no sign-in stored: while it is the current frame (its
// fade-in over), a click on its Offline button, then nothing until it has gone (a few passes at least between
// two clicks). Call once a pass, with the run's own press (polled by the run); true while the choice is shown,
// so that the run's own steps wait.
bool GameRunChooseOffline(GameRunPress& press, int pass);
// Whether the menus stand still for a run's next step: more than 20 passes into the step (for the X server's
// events to arrive), no frame transition running, no press waiting for its release, and the hangar behind them
// faded in from black (a page read under that fade is darker wherever the hangar shows through it).
bool GameRunMenusSettled(int stepPasses, const GameRunPress& press);

// The fire key tapped one shell at a time: pressed (xdotool) once the gun is ready, held `holdFrames` frames,
// then let go.
struct GameRunFireTap
{
    static constexpr int kSettleFrames = 30; // frames after a tap's release that the shot is waited for
    bool keyDown = false;
    bool awaitingShot = false;
    int pressedAt = 0;
    int releasedAt = 0;
    int taps = 0;
    // One frame of tapping at match frame `frame`; false, pressing nothing, once `maxTaps` taps are spent and
    // the gun is ready again.
    bool Step(int frame, bool gunReady, int maxTaps, int holdFrames);
    void Release();
};
// The sample cannon build (build/data/configs/samples/sample_medium.stack) played by the tester: a generated
// build may carry a launcher, where a run needs a gun that fires shells.
struct GameRunSampleBuild
{
    std::string text;      // the build's text, empty when there is none
    bool selected = false; // made the player's selection
    // Reads the build's text; false when the build folder holds none.
    bool Read();
    // Once a pass: the build becomes the player's selection as soon as the cards are read, before the match
    // makes the player's tank.
    void SelectWhenCardsRead();
    // Puts the selection back to none (after the run).
    void Unselect();
};
class Scene;
// Whether the scene still fades in from black: a match's first 45-90 fixed steps, again after a camera cut to or
// from a scripted view, and the hangar behind the menus when it is made. A frame read under the fade is darker as
// a whole, so runs that judge the scene's pixels read only frames the fade has left; how many drawn frames or
// seconds it spans follows the frame rate and the load, so they wait on this, not on a count. The HUD and the
// menus are drawn over the fade, not under it. No scene counts as fading.
bool GameRunSceneFading(const Scene* scene);
// The frame just drawn, width × height RGBA rows from the bottom, read back into rgba (resized to fit).
void GameRunReadFrame(std::vector<uint8_t>& rgba, int width, int height);
// A frame read back, saved as buildDir/test_screens/name (a PNG, top row first); nothing for an empty frame.
void GameRunSaveShot(const std::filesystem::path& buildDir, int width, int height, const char* name,
                     const std::vector<uint8_t>& rgba);
// The distinct colours among every fifth pixel of a frame read back (at most 4,096): a drawn page has many.
int GameRunCountColours(const std::vector<uint8_t>& rgba);
// The particle quads drawn in the frame just drawn; 0 when the particle renderer drew nothing (or is none).
int GameRunParticleQuads();
// The user id (and so the user folder build/save/<id>) belongs to one test binary: CTest runs the binaries at
// once, and a run that empties its folder would take it from another binary's game under way.
// With keepUserFolder the user folder is neither emptied before (a graphics.cfg is written only when there
// is none) nor removed after the run, so that a second run finds what the first one saved.
GameRunResult RunGameForTest(const char* userId, int width, int height, void (*probe)(), void (*capture)(),
                             bool keepUserFolder = false);

// Whether the runs kept out of CI are asked for (KORVANE_LONG_RUNS=1).
bool GameRunLongRuns();

// Counts, while it lives, the assertion reports whose text names `sourceFile` (the dialog answers Continue, as
// in a headless run): a run shows that drawing a page reports nothing. One at a time.
class GameRunAssertCounter
{
public:
    explicit GameRunAssertCounter(const char* sourceFile);
    ~GameRunAssertCounter();
    GameRunAssertCounter(const GameRunAssertCounter&) = delete;
    GameRunAssertCounter& operator=(const GameRunAssertCounter&) = delete;
    int Count() const;
};

class TankObject;
class GameMode;
class Camera;
struct Vector3;
// The player's tank set down on the ground at (x, z) facing north (-z); false without a player's tank.
bool GameRunSetPlayerTankFacingNorth(GameMode* mode, float x, float z);
// Where a world point lies in the camera's view of a width × height frame: x and y in [-1, 1] across it (y up);
// false behind the eye (or within a metre in front of it).
bool GameRunProject(const Camera& camera, const Vector3& at, int width, int height, float& x, float& y);
// Headings about the up axis in radians (0 toward -z, as the tanks' own): of a direction, of the match camera's
// view (0 without a camera) and of a tank's gun barrel.
float GameRunHeading(const Vector3& d);
float GameRunViewHeading(GameMode* mode);
float GameRunGunHeading(TankObject* tank);

// The target faces the gun (or, with flank, turns its side to it), its turret's centre at the given distance on
// the barrel's line: where the tank's next shell goes.
void GameRunPlaceAhead(TankObject* tank, TankObject* target, float distance, bool flank);

// Runs that judge the map's own scene (its lights, sky and sea) watch from the map's start view: the match's
// follow camera behind the player's tank looks elsewhere. Swaps it, once, for a free camera placed where the
// match starts; nothing without a running match.
void WatchFromMatchStart();
