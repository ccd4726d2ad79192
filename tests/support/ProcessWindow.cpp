#include "support/ProcessWindow.h"

#include "support/Until.h"

#include <xcb/xcb.h>

#include "stb_image_write.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

void XdoToProcess(pid_t pid, const std::string& args)
{
    const std::string focus = "timeout 10 xdotool search --onlyvisible --pid " + std::to_string(pid) +
                              " windowfocus --sync >/dev/null 2>&1; ";
    const std::string command = focus + "timeout 10 xdotool " + args + " >/dev/null 2>&1";
    const int rc = std::system(command.c_str());
    (void)rc;
}

namespace
{
// Whether a client holds the pointer grabbed: our own grab of it is refused. A game in a match grabs the pointer
// while it has the focus (and raises its window over the others); it lets it go only once it has read that the
// focus went elsewhere, a frame or more later.
bool PointerGrabbed()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (!connection || xcb_connection_has_error(connection))
    {
        if (connection)
            xcb_disconnect(connection);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(
        connection,
        xcb_grab_pointer(connection, 0, root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                         XCB_CURRENT_TIME),
        nullptr);
    const bool held = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS)
        xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    free(reply);
    xcb_flush(connection);
    xcb_disconnect(connection);
    return held;
}
} // namespace

uint32_t WindowOf(pid_t pid)
{
    const std::string command = "timeout 10 xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return 0;
    unsigned long id = 0;
    if (std::fscanf(pipe, "%lu", &id) != 1)
        id = 0;
    pclose(pipe);
    return static_cast<uint32_t>(id);
}

int SaveWindow(pid_t pid, const std::filesystem::path& path)
{
    const uint32_t window = WindowOf(pid);
    // Both games' windows start at the display's corner: the one read is raised over the other and draws again.
    if (window)
    {
        const int rc = std::system(("timeout 10 xdotool windowraise " + std::to_string(window) + " >/dev/null 2>&1").c_str());
        (void)rc;
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    }
    xcb_connection_t* connection = window ? xcb_connect(nullptr, nullptr) : nullptr;
    if (!connection || xcb_connection_has_error(connection))
    {
        if (connection)
            xcb_disconnect(connection);
        return 0;
    }
    int colours = 0;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (geometry)
    {
        const int width = geometry->width, height = geometry->height;
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(width), uint16_t(height), ~0u),
            nullptr);
        if (image && xcb_get_image_data_length(image) >= width * height * 4)
        {
            const uint8_t* bgra = xcb_get_image_data(image);
            std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
            std::set<uint32_t> seen;
            for (int i = 0; i < width * height; ++i)
            {
                rgb[size_t(i) * 3 + 0] = bgra[i * 4 + 2];
                rgb[size_t(i) * 3 + 1] = bgra[i * 4 + 1];
                rgb[size_t(i) * 3 + 2] = bgra[i * 4 + 0];
                if (seen.size() < 4096)
                    seen.insert(uint32_t(bgra[i * 4]) | uint32_t(bgra[i * 4 + 1]) << 8 | uint32_t(bgra[i * 4 + 2]) << 16);
            }
            std::filesystem::create_directories(path.parent_path());
            stbi_write_png(path.string().c_str(), width, height, 3, rgb.data(), width * 3);
            colours = int(seen.size());
        }
        free(image);
        free(geometry);
    }
    xcb_disconnect(connection);
    return colours;
}

void ClickInProcessWindow(pid_t pid, int x, int y)
{
    const uint32_t window = WindowOf(pid);
    if (!window)
        return;
    const std::string id = std::to_string(window);
    // A click sent while another game (one in its match, which had the focus) holds the pointer grabbed goes to
    // that game's window, not to ours. Ours takes the focus first; the other game lets the pointer go when it
    // reads the focus change, which under load takes seconds. It raised its window when it grabbed, so ours is
    // raised again before the click.
    const std::string focus = "timeout 10 xdotool windowraise " + id + " windowfocus --sync " + id + " >/dev/null 2>&1";
    int rc = std::system(focus.c_str());
    Until([] { return !PointerGrabbed(); }, 15.0, 100);
    const std::string command = "timeout 10 xdotool windowraise " + id + " mousemove --window " + id + " " +
                                std::to_string(x) + " " + std::to_string(y) + " sleep 0.2 click 1 >/dev/null 2>&1";
    rc = std::system(command.c_str());
    (void)rc;
}
