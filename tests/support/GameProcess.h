#pragma once
// A korvane child process for runs of more than one game: its own user folder (build/save/<user id>, emptied
// first, with a windowed graphics.cfg of the given size), its own environment (the parent's without any
// KORVANE_ setting, then the run's settings) and its own log (stdout and stderr). It is ended by its pid only:
// Stop asks it to end and kills it when it does not; Kill ends it at once, as a crash or a pulled plug would.
#include <string>
#include <sys/types.h>
#include <vector>

class GameProcess
{
public:
    struct Options
    {
        std::string buildDir;               // holds bin/korvane and the data
        std::string userId;                 // KORVANE_USER_ID and the user folder's name; one test binary's own
                                            // (binaries run at once, and Start empties the folder)
        std::string logPath;
        std::vector<std::string> settings;  // "NAME=value" added to the environment
        std::vector<std::string> arguments; // the command line after the program (a test client's numbers)
        int width = 320;
        int height = 180;
        // The user folder is kept as an earlier run left it (a graphics.cfg is written only when there is none).
        bool keepUserFolder = false;
    };

    GameProcess() = default;
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;
    ~GameProcess();

    bool Start(const Options& options);
    // SIGTERM, up to 5 s to end, then SIGKILL; the child is reaped.
    void Stop();
    // Sends the signal and waits up to the time for the end: the exit status when it exited, 128 + the signal
    // when a signal ended it, -1 when it was still running (it is then killed). The child is reaped.
    int Terminate(int signal, double seconds);
    // SIGKILL at once; the child is reaped.
    void Kill();
    bool Running();
    pid_t Pid() const { return m_pid; }
    std::string Log() const;
    // Waits (polling every 50 ms) until the log holds the text or the process ended or the time ran out.
    bool WaitForLog(const std::string& text, double seconds);
    // The number after the first occurrence of prefix in the log; -1 when none.
    long LogNumberAfter(const std::string& prefix) const;

private:
    pid_t m_pid = -1;
    std::string m_log;
    std::string m_userFolder;
};

// The settings of a game hosting the sample skirmish's free-for-all on the local network, on a port of the
// system's choosing that it logs ("listening on port N") before the match loads; a run adds its own after them.
std::vector<std::string> SampleHostSettings();
// The port a host logs, waited for up to the time; -1 when it logged none by then (or ended first).
long WaitForHostPort(GameProcess& host, double seconds);
