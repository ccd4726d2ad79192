#pragma once
// korvane-gameserver as a child process of a test: started on a free port (or a given one) with a database
// in a folder of the test's, its output in a log file. Ended by its pid only: Kill is SIGKILL (a crash),
// Pause/Resume are SIGSTOP/SIGCONT, Restart starts it again on the same port and database.
#include <string>
#include <sys/types.h>
#include <vector>

class GameServerProcess
{
public:
    GameServerProcess() = default;
    ~GameServerProcess();
    GameServerProcess(const GameServerProcess&) = delete;
    GameServerProcess& operator=(const GameServerProcess&) = delete;

    // buildDir holds bin/korvane-gameserver. port 0: any free port. Waits up to 10 s for the
    // "listening on 127.0.0.1:PORT" line; false when it does not come.
    bool Start(const std::string& buildDir, const std::string& dbPath, const std::string& logPath, int port = 0,
               const std::vector<std::string>& extraArgs = {"--test"});
    bool Restart();
    void Kill();
    void Pause();
    void Resume();
    // SIGTERM, then SIGKILL after 5 s; the child is reaped.
    void Stop();
    int Port() const { return m_port; }
    pid_t Pid() const { return m_pid; }
    // "127.0.0.1:PORT"
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }
    std::string Log() const;
    // The server's admin page (GET /korvane/admin?query, through curl): its whole answer, "ok" and then one
    // "key=value" line each; empty when no answer comes within the given seconds.
    std::string Admin(const std::string& query, int seconds = 10) const;

private:
    pid_t m_pid = -1;
    int m_port = 0;
    std::string m_buildDir, m_db, m_log;
    std::vector<std::string> m_extraArgs;
};

// Points the game-server client at a local server ("127.0.0.1:PORT"): the address override and a plain-HTTP
// configuration with the server's script path, 5 s requests and 2 s connects.
void UseLocalGameServer(const std::string& address);

// The value of a "key=value" line of an admin answer; empty when no line has the key.
std::string AdminValue(const std::string& answer, const std::string& key);
