#include "support/DisplayKeeper.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <thread>

namespace
{
// Left open until the process ends: closing it could be the last client leaving.
xcb_connection_t* g_display = nullptr;

// A connection counts only once the server has answered a request on it: one made just before a reset
// is accepted and then closed by it.
bool Answers(xcb_connection_t* connection)
{
    if (xcb_connection_has_error(connection))
        return false;
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const bool answered = reply != nullptr && !xcb_connection_has_error(connection);
    free(reply);
    return answered;
}
}

bool HoldDisplayOpen()
{
    if (g_display)
        return true;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return true;
    // A reset takes milliseconds; a loaded machine may stretch it.
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        xcb_connection_t* connection = xcb_connect(name, nullptr);
        if (Answers(connection))
        {
            // Programs a test starts need not inherit it.
            const int fd = xcb_get_file_descriptor(connection);
            fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
            g_display = connection;
            return true;
        }
        xcb_disconnect(connection);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
