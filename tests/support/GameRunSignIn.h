#pragma once
// The running game signed in against our own game server, as a player signs in: the server started with a
// starter catalogue in a folder of the test's and the game pointed at it (KORVANE_GAME_SERVER, the real
// transport in place of the tests' stand-in), then, in the run, the login choice's e-mail button, the e-mail
// form's register button and the registration form typed key by key, until the main menu shows the new account
// signed in (with a purse set on the server and read back into the top bar when asked for). Shared by the runs
// that play the online menus.
#include "support/GameRun.h"
#include "support/GameServerProcess.h"
#include "support/TempDir.h"

#include <cstdint>
#include <string>
#include <vector>

class MenuFrame;
class MenuItem;

// The server of a signed-in run and the game's way to it; everything is put back when it goes (the stand-in
// transport, the address, the client's keys), so that the next run in the process starts as in a new process.
class GameRunServer
{
public:
    GameRunServer() = default;
    ~GameRunServer();
    GameRunServer(const GameRunServer&) = delete;
    GameRunServer& operator=(const GameRunServer&) = delete;

    // Starts korvane-gameserver --test with the catalogue's lines (the starter set every new account gets) and
    // the further arguments, and points the game at it. False, with the reason, when the build folder or the
    // server does not come.
    bool Start(const std::string& catalogue, std::string* why, const std::vector<std::string>& more = {});
    // How many requests of the command the server answered (its "command N:" log lines).
    int CountCommand(int command) const;
    std::string BuildDir() const { return m_buildDir; }

    TempDir dir;
    GameServerProcess server;

private:
    std::string m_buildDir;
    bool m_started = false;
};

// The text of a generated sample build (build/data/configs/samples/NAME.stack), empty when there is none, and the
// card ids it holds in its order ("N:card level seed quality:..." entries; the class card first).
std::string GameRunSampleStack(const std::string& buildDir, const char* name);
std::vector<int> GameRunStackCardIds(const std::string& stack);
// The id of a generated card by its name (build/data/configs/cards/NAME.cfg's "id" line), 0 when there is none.
int GameRunCardId(const std::string& buildDir, const char* name);

// The sign-in of one run: call Step once a pass (the run polls its own press); true while the sign-in is under
// way, so that the run's own steps wait. A click that should leave a frame is made again when the frame is
// still there a while later (a click can go unseen on a loaded machine).
struct GameRunSignIn
{
    const char* address = "player@korvane.test";
    const char* password = "steel-rain";
    const char* name = "Player";
    // With a purse above 0 the account's currency is set to it once the main menu shows, and the sign-in ends
    // when the game has read it back.
    int purse = 0;
    const GameServerProcess* server = nullptr;
    // The meta-game tutorial's steps are marked done once the main menu shows.
    bool metaTutorialDone = true;

    bool Step(GameRunPress& press, int pass);
    bool Done() const { return step == kDone; }

    // A click at the item's centre; with leavesFrame it is made again while the frame stays current.
    void Click(GameRunPress& press, const MenuItem* item, int pass, bool leavesFrame = true);

    enum
    {
        kChoice,
        kEmailForm,
        kRegisterForm,
        kRegistering,
        kMainMenu,
        kPurse,
        kDone
    };
    int step = kChoice;
    int stepPasses = 0;
    int typing = 0;
    int retries = 0;
    int64_t userId = 0;
    std::vector<std::string> journal;

private:
    void Next(const char* what);
    void RetryUnseenClick(GameRunPress& press, int pass);
    bool FillBoxes(GameRunPress& press, int pass, const std::vector<std::pair<MenuItem*, std::string>>& boxes);
    const MenuItem* m_retryItem = nullptr;
    MenuFrame* m_retryFrame = nullptr;
    int m_retryAt = 0;
};

// The bookkeeping every signed-in run keeps: its passes, the step it is on and the passes spent there, the
// pointer and keys, the sign-in, the steps reached and the frame wanted at the next capture.
struct WindowParams;

struct GameRunSteps
{
    int passes = 0, step = 0, stepPasses = 0;
    GameRunPress press;
    GameRunSignIn signIn;
    std::vector<std::string> journal;
    std::vector<uint8_t>* captureInto = nullptr;

    // The next step, noted in the journal.
    void Next(const char* what);
    // A click at the item's centre (made again while its frame stays current with leavesFrame); with
    // restartsStep the step's pass count starts again.
    void Click(const MenuItem* item, bool restartsStep = true, bool leavesFrame = false);
    // Takes a frame before the step goes on: true once it is taken.
    bool Shot(std::vector<uint8_t>& into);
    // The run's capture hook: reads the frame into the shot asked for, if any.
    void Capture(int width, int height);
    // The sign-in's steps, then the run's, for a failure message.
    std::string Journal() const;
    // A probe's pass begins here: the pass is counted, the press polled and the sign-in stepped. True when the
    // run's own steps go on; false while signing in, and once maxPasses are spent (the game is then told to quit).
    bool BeginPass(WindowParams* params, int maxPasses);
    // Once the run is done and no frame is waiting to be read: the pointer goes to the window's middle (away from
    // any item it could hover) and the game is told to quit.
    void QuitWhenDone(WindowParams* params, bool done, int width, int height);
    // A step that never comes: the journal notes once where the menus stood ("stuck: current …, overlay …,
    // alert …", then `detail`), the frame is taken into `shot` and, once it is, the game is told to quit. A probe
    // calls it on every pass past its step's limit.
    void QuitStuck(WindowParams* params, std::vector<uint8_t>& shot, const std::string& detail = "");
};

// Whether the frame is the current one with nothing moving or pending: no transition, no alert, no press
// waiting for its release, the client settled, and at least `passes` passes on the step.
bool GameRunSettled(const MenuFrame* frame, const GameRunPress& press, int stepPasses, int passes = 20);
