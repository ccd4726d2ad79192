#pragma once
// The game's one window and its OpenGL 3.3 context, over SDL2, and the small message queue that carries
// what the window reports (size, activation, close, quit, the full-screen toggle) to the main loop one
// message per pass. Main thread only.
#include <SDL.h>
#include <cstdint>

// Held by WinMain for the whole run. SDL needs no window class; the record is kept so the start-up reads
// as it does on every platform.
struct WindowClassInfo
{
    void* instance = nullptr;
    const char* className = "OpenGL";
};

struct WindowParams
{
    uint8_t* statusByte = nullptr; // set to 0 when the window is shown
    SDL_Window* window = nullptr;  // null when no window exists
    SDL_GLContext renderingContext = nullptr;
    WindowClassInfo* windowClass = nullptr;
    const char* title = "Korvane";
    int width = 0;     // client size asked for
    int height = 0;
    int colorBits = 32;
    int fullScreen = 0; // 1 = full screen; cleared when the mode switch fails
    int active = 0;     // 1 while the window is shown and not minimised
    uint32_t creationTick = 0;
    bool borderless = false; // test clients ask for a window without frame
};

// Message numbers of the queue.
enum WindowMessageId : uint32_t
{
    WINDOW_MSG_NONE = 0,
    WINDOW_MSG_DESTROY = 0x0002,
    WINDOW_MSG_SIZE = 0x0005,     // wParam: SIZE_RESTORED / SIZE_MINIMIZED / SIZE_MAXIMIZED; width, height
    WINDOW_MSG_ACTIVATE = 0x0006, // wParam: 0 deactivated, 1 activated
    WINDOW_MSG_CLOSE = 0x0010,
    WINDOW_MSG_QUIT = 0x0012,
    WINDOW_MSG_TOGGLE_FULLSCREEN = 0x0401,
};

enum WindowSizeKind : uint32_t
{
    WINDOW_SIZE_RESTORED = 0,
    WINDOW_SIZE_MINIMIZED = 1,
    WINDOW_SIZE_MAXIMIZED = 2,
};

struct WindowMessage
{
    uint32_t id = WINDOW_MSG_NONE;
    uint32_t wParam = 0;
    int32_t width = 0;
    int32_t height = 0;
};

bool RegisterMainWindowClass(WindowClassInfo* info);
// Creates the window (full screen or windowed, as params say) with a double-buffered RGBA8 / depth 24 /
// stencil 8 OpenGL 3.3 context, vertical sync on. False (with everything undone) when that fails.
bool CreateGLWindow(WindowParams* params);
// Always true.
bool DestroyGLWindow(WindowParams* params);
// Handles one message of the queue.
void MainWindowProc(WindowParams* params, const WindowMessage& message);
// Ends the game: quit posted, restart flag cleared, the quit overlay's quit flag set.
void RequestQuit(WindowParams* params);
// Asks the restart loop to make the window again in the other mode.
void RequestDisplayModeToggle(WindowParams* params);
bool InitGlewOnce();
// Presents the frame, then holds the loop to the display's refresh where the swap did not wait for it.
void SwapGLWindow(WindowParams* params);
// The window's drawable size changed: the render target and screen metrics follow.
void OnWindowResized(int width, int height);

void PostWindowMessage(const WindowMessage& message);
// Takes the oldest message; false when the queue is empty.
bool PeekWindowMessage(WindowMessage* out);
// Unless a message is queued, blocks until SDL has an event (at most timeoutMs; a negative timeout waits
// as long as it takes), then pumps it into the queue.
void WaitWindowMessage(int timeoutMs);
void ClearWindowMessages();
// The params record of the window that exists, or null.
WindowParams* GetMainWindowParams();
