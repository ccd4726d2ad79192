#pragma once
// The window of a game child process under the test display: xdotool finds it by the process id, sends it
// keys and clicks, and the X server's picture of it is saved as a PNG.
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>

// xdotool on the window of a process: focused, then the arguments (keys go to the focused window).
void XdoToProcess(pid_t pid, const std::string& args);
// The window of a process (xdotool, by its pid); 0 when none shows.
uint32_t WindowOf(pid_t pid);
// The window's picture as the X server holds it, saved as a PNG; the number of colours in it (0 when it could
// not be read). The window is raised first, over any other game's.
int SaveWindow(pid_t pid, const std::filesystem::path& path);
// A click of the left button at (x, y) of the process's window.
void ClickInProcessWindow(pid_t pid, int x, int y);
