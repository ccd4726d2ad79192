// The life of the process: start-up, the restart loop (window, device, game state and console made
// again on each pass, which is how the full-screen toggle works) and the main loop.
#include "platforms/linux/LinuxPlatform.h"

#include "SDK/GameGeneric/DisplayModes.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMap/Script/ScriptAction.h"
#include "SDK/GameMap/Script/defs/DefinitionPrototypes.h"
#include "SDK/GameNavigation/RespawnMap.h"
#include "SDK/Graphics/Texture/ImagePrefetch.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/OKOverlay.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"
#include "SDK/Network/NetworkRunSettings.h"
#include "SDK/Network/RoomServerConnection.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/String.h"
#include "SDK/utils/CmdLine.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/DeviceInfo.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/GLConsole.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/PrivateFile.h"
#include "SDK/utils/StoreGlue.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/StartupChoices.h"
#include "SDK/GameUpdate/HttpRequest.h"
#include "SDK/GameUpdate/ServerConfig.h"

#include <GL/glew.h>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int RestartRequested = 0;
int NextFullScreen = 1;

namespace
{
// The networked play settings of scripted runs; each run reads them afresh (unset: no hosting, no joining,
// the default port). A port that does not read as 0..65535 is reported and the default kept.
void ReadNetworkRunSettings()
{
    NetworkRunSettings& settings = GetNetworkRunSettings();
    settings = NetworkRunSettings{};
    const char* host = getenv("KORVANE_NET_HOST");
    settings.host = host && strcmp(host, "1") == 0;
    if (const char* tanks = getenv("KORVANE_NET_AI"); tanks && *tanks)
    {
        char* end = nullptr;
        const long value = strtol(tanks, &end, 10);
        if (end && *end == '\0' && value >= 0 && value <= 31)
            settings.computerTanks = static_cast<int>(value);
        else
            DebugLog("\nKORVANE_NET_AI=%s is not a count of 0 to 31: the stored setup's is used", tanks);
    }
    if (const char* port = getenv("KORVANE_MATCH_PORT"); port && *port)
    {
        char* end = nullptr;
        const long value = strtol(port, &end, 10);
        if (end && *end == '\0' && value >= 0 && value <= 65535)
            settings.port = static_cast<int>(value);
        else
            DebugLog("\nKORVANE_MATCH_PORT=%s is not a port: the default port is used", port);
    }
    if (const char* join = getenv("KORVANE_NET_JOIN"); join && *join)
        snprintf(settings.joinAddress, sizeof(settings.joinAddress), "%s", join);
    // KORVANE_ROOM_SERVER=<host>:<port> puts one room server in every place of the endpoint table.
    ResetRoomServerEndpoints();
    if (const char* room = getenv("KORVANE_ROOM_SERVER"); room && *room)
    {
        const char* colon = strrchr(room, ':');
        char* end = nullptr;
        const long value = colon ? strtol(colon + 1, &end, 10) : -1;
        const size_t hostLength = colon ? static_cast<size_t>(colon - room) : 0;
        if (colon && end && *end == '\0' && value > 0 && value <= 65535 && hostLength > 0 && hostLength < 64)
        {
            const std::string hostName(room, hostLength);
            SetAllRoomServerEndpoints(hostName.c_str(), static_cast<int>(value));
        }
        else
            DebugLog("\nKORVANE_ROOM_SERVER=%s is not <host>:<port>: the built-in room servers are used", room);
    }
    const char* trace = getenv("KORVANE_NET_TRACE");
    settings.trace = trace && strcmp(trace, "1") == 0;
}

// Exit codes of WinMain: 0 after a normal end or the help print; anything else is a start that failed.
enum WinMainExit
{
    WINMAIN_EXIT_NORMAL = 0,
    WINMAIN_EXIT_NO_WINDOW = 1, // the window or its GL 3.3 context could not be made
    WINMAIN_EXIT_NO_SDL = 2,
    WINMAIN_EXIT_NO_GAME_DATA = 3,
    WINMAIN_EXIT_NO_WINDOW_CLASS = -1,
};

// A stored size larger than this, with no display mode to compare with, is no real window.
constexpr int32_t kMaxStoredWindowSide = 16384;

constexpr int kExecutablePathMax = 260;
constexpr int kWaitForever = -1;

RestartPassHooks g_restartPassHooks;
float g_startupScreenSize[2] = {kDefaultWindowWidth, kDefaultWindowHeight};
char g_executableName[kExecutablePathMax] = "korvane";

void ShowStartupError(const char* text)
{
    DebugLog("\nError: %s", text);
    if (!IsHeadlessRun())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Error", text, nullptr);
}

// The executable's folder becomes the current folder; its file name is kept for the help print.
void SetWorkingFolderToExecutable(char* nameBuffer)
{
    char path[kExecutablePathMax] = {};
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return;
    path[n] = 0;
    char* slash = strrchr(path, '/');
    snprintf(nameBuffer, kExecutablePathMax, "%s", slash ? slash + 1 : "korvane");
    if (slash && slash != path)
    {
        *slash = 0;
        if (chdir(path) != 0)
            DebugLog("\nCannot change to the folder %s", path);
    }
}

std::string JoinArguments(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            line += ' ';
        line += argv[i] ? argv[i] : "";
    }
    return line;
}

// Writes a probe file: the only test that also holds for root, for whom access() always says yes.
bool FolderIsWritable(const char* folder)
{
    const std::string probe = std::string(folder) + ".write-probe";
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    close(fd);
    unlink(probe.c_str());
    return true;
}

// Game data is the data folder or a readable pak below the data root.
bool GameDataExists()
{
    if (FileSystem::GetPakCount() > 0)
        return true;
    struct stat info = {};
    const std::string data = std::string(GetDataRoot()) + "data";
    return stat(data.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Stored sizes come from a file anyone may have damaged: a size beyond every display mode (or, with no
// mode known, beyond any real screen) would ask for an impossible window.
void RefuseImpossibleStoredSize(GraphicsOptions& options, int modeWidth, int modeHeight)
{
    if (options.width == -1 || options.height == -1)
        return;
    const int32_t maxWidth = modeWidth > 0 ? modeWidth : kMaxStoredWindowSide;
    const int32_t maxHeight = modeHeight > 0 ? modeHeight : kMaxStoredWindowSide;
    if (options.width >= 1 && options.height >= 1 && options.width <= maxWidth && options.height <= maxHeight)
        return;
    DebugLog("\ngraphics.cfg: the stored size %d x %d does not fit the display (%d x %d), the default is used",
             options.width, options.height, maxWidth, maxHeight);
    options.width = -1;
    options.height = -1;
}

// Largest mode of the primary display by width + height (the first of equals); 0 x 0 when none. The list is
// the one the video settings page shows.
void LargestDisplayMode(int* width, int* height)
{
    *width = 0;
    *height = 0;
    DisplayModeSource& modes = GetDisplayModes();
    Array<int> sizes;
    DisplayModeSize mode;
    for (int i = 0; modes.GetMode(i, &mode); ++i)
    {
        sizes.Add(mode.width);
        sizes.Add(mode.height);
    }
    int best = ChooseLargestDisplayMode(reinterpret_cast<const int(*)[2]>(sizes.begin()), sizes.Length() / 2);
    if (best >= 0)
    {
        *width = sizes[best * 2];
        *height = sizes[best * 2 + 1];
    }
}

void RunMainLoop(WindowParams* params)
{
    RestartPassHooks& hooks = g_restartPassHooks;
    for (;;)
    {
        if (hooks.mainLoopProbe)
            hooks.mainLoopProbe();
        QuitGameOverlay* quitOverlay = QuitGameOverlay::GetInstance();
        if (StopSignalReceived())
            quitOverlay->SetQuitRequested();
        if (quitOverlay->IsQuitRequested())
            break;
        PumpSdlEvents();
        bool quitSeen = false;
        WindowMessage message;
        if (PeekWindowMessage(&message))
        {
            if (message.id == WINDOW_MSG_QUIT)
                quitSeen = true;
            else
                MainWindowProc(params, message);
        }
        bool runInputTail = true;
        // An ending loop never waits: the quit must not hang on the next event.
        if (!params->active)
        {
            if (!quitSeen)
                WaitWindowMessage(kWaitForever);
        }
        else if (!AppActive)
        {
            // A deactivated full-screen window waits too: without a window manager it is never minimised,
            // and a pass that neither draws nor reads input would only spin.
            if (!quitSeen)
                WaitWindowMessage(kWaitForever);
            runInputTail = false;
        }
        else
        {
            if (hooks.updateMouse)
                hooks.updateMouse();
            quitOverlay->Update();
            OKOverlay::GetInstance()->Update();
            // Every frame starts on the window's target cleared to the window colour, so the window shows
            // a defined picture whatever the screens draw.
            if (hooks.beginMainRenderPass)
            {
                hooks.beginMainRenderPass();
            }
            else
            {
                glClearColor(0.10f, 0.12f, 0.10f, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            }
            GameRender();
            SwapGLWindow(params);
            GameFrameStep();
        }
        if (runInputTail && hooks.inputTail)
            hooks.inputTail();
        if (quitSeen)
            break;
    }
}

// The developer console of the pass, greeted as it always was.
void CreatePassConsole()
{
    GLConsole* console = new GLConsole();
    console->SetScreenSizeSource(&ScreenWidth, &ScreenHeight);
    console->Printf("GLConsole GLUT Example App version %f\n", 0.5);
    console->TypeHelp();
    console->Printf("%s", "");
    console->Printf("Tip: try adjusting the transparency of the console by setting 'console.blend'");
    console->Printf("(exit the app and reload and your transparency value will be restored!!)");
}

// One pass of the restart loop with a window that exists. The player settings live for the process: the
// first pass loads them, later passes (the full-screen toggle) keep what is in memory.
void RunRestartPass(WindowParams* params, bool firstPass)
{
    RestartPassHooks& hooks = g_restartPassHooks;
    if (hooks.buildKeyTables)
        hooks.buildKeyTables();
    if (firstPass)
        GetGameLayer().LoadSettings();
    if (hooks.createGraphicsDevice)
        hooks.createGraphicsDevice();
    DescribeMachine(static_cast<int>(g_startupScreenSize[0]), static_cast<int>(g_startupScreenSize[1]));
    if (hooks.beginMainRenderPass)
        hooks.beginMainRenderPass();
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(params->window, &width, &height);
    if (hooks.setScreenSize)
        hooks.setScreenSize(width, height);
    GameInitialize();
    if (hooks.onScreenResized)
        hooks.onScreenResized(width, height);
    StartClock();
    CreatePassConsole();
    // A new window starts active. Activation messages count only in full screen, so a windowed window
    // made after a full-screen one lost the focus would otherwise wait for a resume that never comes.
    if (!AppActive)
        OnAppActivated();
    RunMainLoop(params);
    if (QuitGameOverlay::GetInstance()->IsQuitRequested())
        RestartRequested = 0;
    delete GLConsole::GetInstance();
    if (hooks.destroyPassObjects)
        hooks.destroyPassObjects();
    ResetScreenRegistry();
    // The pass's overlay frames (a match's end frame among them) drew with this pass's window; a later pass
    // must not draw them.
    ClearOverlayFrames();
    DestroyGLWindow(params);
    ClearWindowMessages();
}
}

RestartPassHooks& GetRestartPassHooks() { return g_restartPassHooks; }

void GetStartupScreenSize(float* width, float* height)
{
    if (width)
        *width = g_startupScreenSize[0];
    if (height)
        *height = g_startupScreenSize[1];
}

int WinMain(int argc, char** argv)
{
    SetWorkingFolderToExecutable(g_executableName);

    StrMgr::SetLanguageCode(GetStoreLanguageCode());
    StrMgr::ApplyLanguageCode();

    mkdir("../save", 0755);
    char userFolder[512];
    snprintf(userFolder, sizeof(userFolder), "../save/%u", GetStoreUserId());

    CmdLine table;
    AddStoreLaunchParams(table);
    const std::string commandLine = JoinArguments(argc, argv);
    if (!commandLine.empty())
        table.Parse(commandLine.c_str());

    // The help needs no display: it is printed before SDL starts, so it also works without one.
    if (table.IsSet("help"))
    {
        table.PrintHelp(g_executableName);
        return 0;
    }

    // SDL would turn the signals into a window close, which a loading match never reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    InstallStopSignalHandlers();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) != 0)
    {
        DebugLog("\nSDL_Init failed: %s", SDL_GetError());
        return WINMAIN_EXIT_NO_SDL;
    }

    mkdir(userFolder, 0755);
    strncat(userFolder, "/", sizeof(userFolder) - strlen(userFolder) - 1);
    SetFolders(nullptr, userFolder);
    // Scripted runs and tests may point the game at another data root.
    const char* dataRoot = getenv("KORVANE_DATA_ROOT");
    if (dataRoot && *dataRoot)
        SetDataRoot((std::string(dataRoot) + (dataRoot[strlen(dataRoot) - 1] == '/' ? "" : "/")).c_str());
    SetLogFolder(userFolder);
    // A developer points the game at another game server (host:port) for the whole run.
    const char* gameServer = getenv("KORVANE_GAME_SERVER");
    if (gameServer && *gameServer)
        SetGameServerAddressOverride(gameServer);
    // libcurl starts once, here on the main thread, before any worker makes a transfer.
    InitHttpTransfers();
    // Said once: nothing the player changes will be kept, and the log itself cannot be written there.
    if (!FolderIsWritable(userFolder))
        DebugLog("\nThe user folder %s cannot be written: settings, saves and the log will not be kept", userFolder);
    SetStoreFolder(userFolder);
    FileSystem::ScanPaks();
    if (!GameDataExists())
    {
        // The full path says more to a player than the run layout's "../".
        char resolved[PATH_MAX];
        const bool known = realpath(GetDataRoot(), resolved) != nullptr;
        char text[PATH_MAX + 64];
        snprintf(text, sizeof(text), "Game data not found in %s%s", known ? resolved : GetDataRoot(),
                 known && strcmp(resolved, "/") != 0 ? "/" : "");
        ShowStartupError(text);
        SDL_Quit();
        return WINMAIN_EXIT_NO_GAME_DATA;
    }

    ApplyConnectParam(table);

    GameLayer& game = GetGameLayer();
    // Scripted runs and tests may start straight into a match on the named map. The game layer outlives a
    // run: each run sets its start map and mission (none without the variable), so no earlier run's map or kind carries over.
    game.SetStartMap(getenv("KORVANE_START_MAP"));
    if (const char* startMode = getenv("KORVANE_START_MODE"); startMode && *startMode)
        game.SetStartMode(int(strtol(startMode, nullptr, 10)));
    game.SetStartMission(getenv("KORVANE_START_MISSION"));
    ReadNetworkRunSettings();
    if (const char* drive = getenv("KORVANE_TEST_DRIVE"); drive && strcmp(drive, "1") == 0)
        game.RequestTestDriveAtMenu();
    // Each run sets it afresh: without the variable no frame of an earlier run is shown.
    game.SetStartFrame(-1);
    if (const char* frame = getenv("KORVANE_START_FRAME"); frame && *frame)
    {
        char* end = nullptr;
        const long type = strtol(frame, &end, 10);
        if (end && *end == '\0' && type >= 0 && type < 1000)
            game.SetStartFrame(static_cast<int>(type));
        else
            DebugLog("\nKORVANE_START_FRAME=%s is not a frame type: the menus start as they are", frame);
    }
    if (const char* spawns = getenv("KORVANE_DEBUG_SPAWNS"); spawns && strcmp(spawns, "1") == 0)
        RespawnMap::SetSearchLogged(true);
    float commandLineSize[2] = {100.0f, 100.0f};
    Array<String> testClientTokens;
    int32_t numbers[6] = {};
    bool testClient = false;
    if (!commandLine.empty())
    {
        testClient = ReadStartupCommandLine(commandLine.c_str(), commandLineSize, testClientTokens, numbers);
        if (testClient)
            game.SetupTestClient(numbers);
    }

    int modeWidth = 0;
    int modeHeight = 0;
    LargestDisplayMode(&modeWidth, &modeHeight);
    game.LoadGraphicsCfg();
    RefuseImpossibleStoredSize(game.GetGraphicsOptions(), modeWidth, modeHeight);
    // A test client takes its size from the command line and looks at no display mode.
    if (testClient)
        modeWidth = modeHeight = 0;
    StartupWindowChoice choice =
        ChooseStartupWindow(testClient, commandLineSize, modeWidth, modeHeight, game.GetGraphicsOptions());
    g_startupScreenSize[0] = choice.screenSize[0];
    g_startupScreenSize[1] = choice.screenSize[1];

    WindowClassInfo windowClass;
    WindowParams params;
    uint8_t statusByte = 1;
    params.statusByte = &statusByte;
    params.windowClass = &windowClass;
    params.title = testClient ? game.GetTestClientTitle() : "Korvane";
    params.borderless = testClient && game.IsTestClientBorderless();
    params.width = choice.width;
    params.height = choice.height;
    params.colorBits = 32;
    params.fullScreen = choice.fullScreen;

    if (!RegisterMainWindowClass(&windowClass))
    {
        ShowStartupError("Error Registering Window Class!");
        SDL_Quit();
        return WINMAIN_EXIT_NO_WINDOW_CLASS;
    }

    // The first frames' pictures are decoded on the loading workers while the window and its context are made
    // (a tenth of a second or more on the main thread, with the other core idle).
    game.PrefetchFirstScreen(params.height);

    RestartRequested = 1;
    NextFullScreen = params.fullScreen;
    int exitCode = WINMAIN_EXIT_NORMAL;
    bool firstPass = true;
    while (RestartRequested)
    {
        params.fullScreen = NextFullScreen;
        if (!CreateGLWindow(&params))
        {
            ShowStartupError("Error Creating OpenGL Window");
            RestartRequested = 0;
            exitCode = WINMAIN_EXIT_NO_WINDOW;
            // The next start uses the default mode. The file is kept aside, not deleted: it may be good and
            // the driver the fault.
            const std::string graphicsCfg = std::string(userFolder) + "graphics.cfg";
            const std::string bad = KeepDamagedFile(graphicsCfg.c_str());
            if (!bad.empty())
                DebugLog("\ngraphics.cfg is kept aside as %s", bad.c_str());
            break;
        }
        RunRestartPass(&params, firstPass);
        firstPass = false;
    }

    // Pictures decoded ahead that nobody took go here. A decode still under way (a menu or match left while
    // its sheets were prefetched) is not waited for: its worker by then works on its own bytes only and frees
    // them itself. A file still being read is waited for, while the file system still exists.
    DropPrefetchedImages();
    // Each pass's start makes the definition and script-action prototypes anew; the last pass's go here.
    DestroyDefinitionPrototypes();
    ScriptAction::ResetPrototypes();
    SDL_Quit();
    return exitCode;
}
