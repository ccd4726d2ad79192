/*
 * Runs a game server of the test's own and takes the game from its login choice through
 * registration to the main menu. GameRunServer starts the server and points the game at it, and
 * its destructor undoes both. On each pass GameRunSteps::BeginPass sends a due release and then
 * lets GameRunSignIn::Step work through the forms; once that is done it returns true and the
 * test's own steps take over. Both step machines move on through Next, which notes the step in a
 * journal and restarts the pass count that the waits are measured by. Pictures are asked for with
 * Shot and filled in by Capture at a later render.
 */
#include "support/GameRunSignIn.h"

#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/MenuEmailLogin.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/GameUpdate/ServerConfig.h"
#include "SDK/GameUpdate/SessionRequests.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteEditBox.h"
#include "support/ServerStub.h"
#include "platforms/linux/GLWindow.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

GameRunServer::~GameRunServer()
{
    // A server that never started left the game's state untouched, so there is nothing to undo.
    if (!m_started)
        return;
    ServerCommand* client = GetServerCommand();
    // The worker has to be idle before the session it may be using is cleared and the server it
    // talks to is stopped.
    client->WaitForWorker();
    {
        CriticalSectionLock lock(client->GetDataLock());
        GetSessionParams().Clear();
    }
    client->SetLoggedIn(false);
    client->SetOffline(false);
    GetProfile()->ForgetCurrentUser();
    GetProfile()->ForgetPlayerProfile();
    // The run's cards and builds came from the server: the next run reads its own, as a new process does.
    KelvoInventory::Destroy();
    unsetenv("KORVANE_GAME_SERVER");
    SetGameServerAddressOverride(nullptr);
    ResetServerConfigForTests();
    InstallServerStub();
    server.Stop();
}

bool GameRunServer::Start(const std::string& catalogue, std::string* why, const std::vector<std::string>& more)
{
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    if (!build)
    {
        *why = "needs the build folder";
        return false;
    }
    m_buildDir = build;
    // The temporary stream closes at the end of this statement, so the catalogue is complete on
    // disk before the server is told to read it.
    std::ofstream(dir.Folder() + "catalogue.txt") << catalogue;
    std::vector<std::string> arguments = {"--test", "--seed", dir.Folder() + "catalogue.txt"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    if (!server.Start(m_buildDir, dir.Folder() + "game.db", dir.Folder() + "server.log", 0, arguments))
    {
        *why = "the game server did not start: " + server.Log();
        return false;
    }
    m_started = true;
    // The game talks to the real server: the shared stand-in transport goes for the run.
    UninstallServerStub();
    GetServerCommand()->SetOffline(false);
    // The address is asked for after the start has succeeded, and set before the game runs and
    // reads it.
    setenv("KORVANE_GAME_SERVER", server.Address().c_str(), 1);
    return true;
}

int GameRunServer::CountCommand(int command) const
{
    std::istringstream log(server.Log());
    // The colon ends the number, so counting command 12 doesn't take in command 123. A line counts
    // only when it begins with the text.
    const std::string head = "command " + std::to_string(command) + ":";
    int count = 0;
    for (std::string line; std::getline(log, line);)
        count += line.rfind(head, 0) == 0 ? 1 : 0;
    return count;
}

std::string GameRunSampleStack(const std::string& buildDir, const char* name)
{
    std::ifstream in(buildDir + "/data/configs/samples/" + name + ".stack");
    std::string text;
    // Just the first line is the build; a missing file gives an empty string.
    std::getline(in, text);
    return text;
}

std::vector<int> GameRunStackCardIds(const std::string& stack)
{
    // "N:card level seed quality:card level seed quality:..." (a paint entry ":0 ..." ends the cards).
    std::vector<int> ids;
    // The number before the first colon is skipped. "2:101 1 0 0:205 3 7 0:0" gives 101 and 205,
    // and the 0 after the last colon ends the list; a colon with nothing behind it reads as 0 too.
    size_t at = stack.find(':');
    while (at != std::string::npos)
    {
        const int id = std::atoi(stack.c_str() + at + 1);
        if (id == 0)
            break;
        ids.push_back(id);
        at = stack.find(':', at + 1);
    }
    return ids;
}

int GameRunCardId(const std::string& buildDir, const char* name)
{
    std::ifstream in(buildDir + "/data/configs/cards/" + name + ".cfg");
    for (std::string line; std::getline(in, line);)
    {
        const size_t at = line.find_first_not_of(" \t");
        // The blank after id is part of the match, so a line such as "idle 5" is passed over,
        // while an indented "id 42" gives 42. The first match wins, and 0 stands for a missing
        // file or id.
        if (at != std::string::npos && line.compare(at, 3, "id ") == 0)
            return std::atoi(line.c_str() + at + 3);
    }
    return 0;
}

// True when a click on the frame can be expected to work: it is the current one, nothing moves or
// lies over it, no press is under way and no server request is open. A null frame gives false, so
// callers can pass an instance that may not exist yet and use it once this is true.
bool GameRunSettled(const MenuFrame* frame, const GameRunPress& press, int stepPasses, int passes)
{
    MenuManager* m = MenuManager::GetInstanceIfAny();
    return m && frame && m->GetCurrentFrame() == frame && !m->IsTransitionRunning() && !m->IsAlertOpen() &&
           stepPasses > passes && press.pendingRelease.empty() && GetServerCommand()->IsSettled();
}

namespace
{
constexpr int kSignInRetryPasses = 90;

// Typed through the server's test extension into the focused window, as keys a player presses.
void SignInType(const std::string& text)
{
    // The text stands between single quotes in the shell command, so it must not contain one.
    const std::string cmd = "timeout 10 xdotool search --name '^Korvane$' windowfocus --sync >/dev/null 2>&1; "
                            "timeout 10 xdotool type --delay 15 '" + text + "' >/dev/null 2>&1";
    const int rc = system(cmd.c_str());
    (void)rc;
}
} // namespace

void GameRunSignIn::Next(const char* what)
{
    journal.push_back(what);
    ++step;
    stepPasses = 0;
    // Back to the first box, for the next form that is filled.
    typing = 0;
}

void GameRunSignIn::Click(GameRunPress& press, const MenuItem* item, int pass, bool leavesFrame)
{
    if (!item)
        return;
    press.Click(item->x + item->width / 2, item->y + item->height / 2, pass);
    MenuManager* m = MenuManager::GetInstanceIfAny();
    // A click that should change the frame is remembered together with the frame it was made on,
    // so that RetryUnseenClick can tell whether it worked. One that stays on its frame, such as
    // into an edit box, clears the memory; it would otherwise look unseen and be repeated.
    m_retryItem = leavesFrame ? item : nullptr;
    m_retryFrame = leavesFrame && m ? m->GetCurrentFrame() : nullptr;
    m_retryAt = pass;
}

void GameRunSignIn::RetryUnseenClick(GameRunPress& press, int pass)
{
    MenuManager* m = MenuManager::GetInstanceIfAny();
    if (!m_retryItem || !m)
        return;
    // The frame has changed, so the click arrived.
    if (m->GetCurrentFrame() != m_retryFrame)
    {
        m_retryItem = nullptr;
        return;
    }
    // A click at pass 200 is repeated at pass 290 at the earliest. A transition, an alert or an
    // open server request may be the click's own effect, so the repeat waits for those to pass as
    // well.
    if (pass - m_retryAt < kSignInRetryPasses || !press.pendingRelease.empty() || m->IsTransitionRunning() ||
        m->IsAlertOpen() || !GetServerCommand()->IsSettled())
        return;
    ++retries;
    Click(press, m_retryItem, pass);
}

// Clicks the box, then types into it on a later pass; true once every box of the list is filled.
bool GameRunSignIn::FillBoxes(GameRunPress& press, int pass,
                              const std::vector<std::pair<MenuItem*, std::string>>& boxes)
{
    // typing counts half steps: even values click box typing / 2, odd ones type into it. So 0
    // clicks the first box, 1 fills it, 2 clicks the second, and with four boxes 8 means all are
    // filled.
    const int index = typing / 2;
    if (index >= int(boxes.size()))
        return true;
    if (!press.pendingRelease.empty() || stepPasses < 6)
        return false;
    MenuItem* box = boxes[size_t(index)].first;
    if (typing % 2 == 0)
    {
        Click(press, box, pass, false);
        ++typing;
        stepPasses = 0;
    }
    else if (ActiveEditBox != box && stepPasses > kSignInRetryPasses)
    {
        --typing; // the click went unseen: again
        ++retries;
    }
    else if (ActiveEditBox == box)
    {
        SignInType(boxes[size_t(index)].second);
        ++typing;
        stepPasses = 0;
    }
    return false;
}

bool GameRunSignIn::Step(GameRunPress& press, int pass)
{
    // The meta-game tutorial's steps count as done from the main menu on, every pass (the server's
    // progression replies set them again): a run plays the pages, not the guided tour, whose hints would
    // stand over the items it clicks.
    if (metaTutorialDone && step >= kMainMenu)
        for (int32_t& status : GetSettings().unlocks.tutorialsStatus)
            status = 1;
    // Comes after the tutorial loop, which therefore goes on for the rest of the run, when sign-in
    // itself is long over.
    if (step == kDone)
        return false;
    ++stepPasses;
    MenuManager* m = MenuManager::GetInstanceIfAny();
    if (GetCurrentScreen() != MenuScreen::GetInstance() || !m)
        return true;
    // A repeated click leaves its release pending, so the settled checks below hold back in the
    // same pass.
    RetryUnseenClick(press, pass);
    switch (step)
    {
    case kChoice:
    {
        LoginSelection* choice = LoginSelection::GetInstanceIfAny();
        if (GameRunSettled(choice, press, stepPasses))
        {
            Click(press, choice->emailButton, pass);
            Next("login choice");
        }
        break;
    }
    case kEmailForm:
        if (GameRunSettled(GetMenuEmailLogin(), press, stepPasses))
        {
            Click(press, GetMenuEmailLogin()->registerButton, pass);
            Next("e-mail form");
        }
        break;
    case kRegisterForm:
    {
        MenuRegisterMenu* form = GetMenuRegisterMenu();
        if (m->GetCurrentFrame() != form || m->IsTransitionRunning())
            break;
        // FillBoxes restarts stepPasses after the last text, so the button is pressed no sooner
        // than 11 passes after the typing, and not before it is visible.
        if (FillBoxes(press, pass,
                      {{form->addressBox, address},
                       {form->passwordBox, password},
                       {form->repeatBox, password},
                       {form->nameBox, name}}) &&
            stepPasses > 10 && form->registerButton->visible)
        {
            Click(press, form->registerButton, pass);
            Next("registration typed");
        }
        break;
    }
    case kRegistering:
        // Nothing to do but wait for the form to go; should the click on its button have gone
        // unseen, RetryUnseenClick repeats it.
        if (m->GetCurrentFrame() != GetMenuRegisterMenu())
            Next("registered");
        break;
    case kMainMenu:
    {
        MainMenuFrame* menu = MainMenuFrame::GetInstanceIfAny();
        if (GameRunSettled(menu, press, stepPasses, 40) && GetProfile()->GetCurrentUser())
        {
            userId = GetProfile()->GetCurrentUser()->id;
            if (purse > 0 && server)
            {
                // The purse is set on the server first and the profile asked for second, so that
                // the answer can carry the new amount.
                server->Admin("currency=" + std::to_string(purse) + "&owner=" + std::to_string(userId));
                GetProfile()->RequestOwnPlayerProfile();
                Next("main menu");
            }
            else
            {
                Next("main menu");
                // A second Next steps past kPurse, as there is no amount to wait for.
                Next("no purse");
            }
        }
        break;
    }
    case kPurse:
        if (GetServerCommand()->IsSettled() && GetSettings().statistics.techPoints == purse && stepPasses > 10)
            Next("purse read");
        else if (stepPasses > 600 && GetServerCommand()->IsSettled())
        {
            // The profile's answer went unheard: asked again.
            GetProfile()->RequestOwnPlayerProfile();
            // Restarts the wait, so a further request goes out after another 600 passes at the
            // earliest.
            stepPasses = 0;
            ++retries;
        }
        break;
    default:
        break;
    }
    return step != kDone;
}

void GameRunSteps::Next(const char* what)
{
    journal.push_back(what);
    ++step;
    stepPasses = 0;
}

void GameRunSteps::Click(const MenuItem* item, bool restartsStep, bool leavesFrame)
{
    signIn.Click(press, item, passes, leavesFrame);
    if (restartsStep)
        stepPasses = 0;
}

// Called pass after pass with the same buffer: the first call asks for the picture and returns
// false, and once Capture has filled the buffer the next returns true. The buffer's address is
// kept until then, so it must stay alive, and it has to be empty for a new picture to be taken.
bool GameRunSteps::Shot(std::vector<uint8_t>& into)
{
    if (!into.empty())
        return true;
    captureInto = &into;
    return false;
}

void GameRunSteps::Capture(int width, int height)
{
    if (!captureInto)
        return;
    GameRunReadFrame(*captureInto, width, height);
    // One request fills one frame; later renders leave the buffer alone.
    captureInto = nullptr;
}

std::string GameRunSteps::Journal() const
{
    std::string text;
    for (const std::string& j : signIn.journal)
        text += j + "; ";
    for (const std::string& j : journal)
        text += j + "; ";
    return text;
}

bool GameRunSteps::BeginPass(WindowParams* params, int maxPasses)
{
    ++passes;
    ++stepPasses;
    // The release goes out before sign-in looks at the press, so a step waiting for it can go
    // ahead in this same pass.
    press.Poll(passes);
    // Ends a run that would otherwise wait forever for a step that never comes.
    if (passes >= maxPasses)
    {
        RequestQuit(params);
        return false;
    }
    return !signIn.Step(press, passes);
}

void GameRunSteps::QuitStuck(WindowParams* params, std::vector<uint8_t>& shot, const std::string& detail)
{
    // Holds on the first call only, before the picture is asked for, so the note enters the
    // journal once although the caller comes back each pass until the picture is there. A value of
    // -1 for the alert means there was no menu manager.
    if (shot.empty() && !captureInto)
    {
        MenuManager* m = MenuManager::GetInstanceIfAny();
        std::string note = "stuck: current ";
        note += m && m->GetCurrentFrame() ? m->GetCurrentFrame()->GetName() : "none";
        note += ", overlay ";
        note += m && m->GetOverlayFrame() ? m->GetOverlayFrame()->GetName() : "none";
        note += ", alert " + std::to_string(m ? int(m->IsAlertOpen()) : -1) + " (" +
                std::to_string(m ? m->lastAlertId : -1) + ")";
        if (!detail.empty())
            note += ", " + detail;
        journal.push_back(note);
    }
    if (Shot(shot))
        RequestQuit(params);
}

void GameRunSteps::QuitWhenDone(WindowParams* params, bool done, int width, int height)
{
    // A picture still asked for holds the quit back, as no further frame might be drawn to fill
    // it.
    if (!done || captureInto)
        return;
    GameRunXdo("mousemove --window %1 " + std::to_string(width / 2) + " " + std::to_string(height / 2));
    RequestQuit(params);
}
