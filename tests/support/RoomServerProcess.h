#pragma once
// korvane-roomserver (or any helper program) as a child process of a run: its standard error in a log file,
// ended by its pid (SIGTERM, then SIGKILL after 5 s) when the test is done with it.
#include <string>
#include <sys/types.h>
#include <vector>

// A loopback TCP port free a moment ago; 0 when none could be had.
int FreeLoopbackPort();

struct RoomServerProcess
{
    pid_t pid = -1;
    std::string logPath;

    RoomServerProcess() = default;
    RoomServerProcess(const RoomServerProcess&) = delete;
    RoomServerProcess& operator=(const RoomServerProcess&) = delete;
    ~RoomServerProcess() { Stop(); }

    bool Start(const std::string& binary, const std::vector<std::string>& args, const std::string& log);
    std::string Log() const;
    void Stop();
};
