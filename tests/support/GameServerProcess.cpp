/*
 * Runs the game server as a child process and talks to it from a test. Start spawns it with its
 * output going to a log file, then polls that file until the server names its port; the port is
 * kept for the address, for admin queries and for a restart. A pid above 0 marks a child that has
 * not been reaped, and the signalling methods do nothing without one. Separate helpers point the
 * game's client at an address and pick values out of admin answers.
 */
#include "support/GameServerProcess.h"

#include "SDK/GameUpdate/ServerConfig.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>

extern char** environ;

GameServerProcess::~GameServerProcess() { Stop(); }

std::string GameServerProcess::Log() const
{
    std::ifstream in(m_log, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Refuses while a child is held, so its pid is not overwritten and lost. The arguments are stored
// before the spawn because Restart passes them in again.
bool GameServerProcess::Start(const std::string& buildDir, const std::string& dbPath, const std::string& logPath,
                              int port, const std::vector<std::string>& extraArgs)
{
    if (m_pid > 0)
        return false;
    m_buildDir = buildDir;
    m_db = dbPath;
    m_log = logPath;
    m_extraArgs = extraArgs;
    const std::string exe = buildDir + "/bin/korvane-gameserver";
    std::vector<std::string> args = {exe, "--port", std::to_string(port), "--db", dbPath};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    // The pointers in argv point into the strings of args, so args must not change from here until
    // the spawn.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The log is opened as descriptor 1 first and then duplicated onto 2, so both output streams
    // share one file and one write position. Opening truncates whatever the path held.
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int result = posix_spawn(&m_pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
    {
        m_pid = -1;
        return false;
    }
    const std::string prefix = "listening on 127.0.0.1:";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end)
    {
        const std::string log = Log();
        const size_t at = log.find(prefix);
        if (at != std::string::npos && log.find('\n', at) != std::string::npos)
        {
            m_port = atoi(log.c_str() + at + prefix.size());
            return m_port > 0;
        }
        // A child that exits early ends the wait at once. This call also reaps it, so the pid is
        // dropped: the system may give that number to another process.
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
        {
            m_pid = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Stop();
    return false;
}

bool GameServerProcess::Restart()
{
    Stop();
    // The old socket may linger a moment; the server sets SO_REUSEADDR, a few tries cover the rest.
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        // Start stores the log path it is given, so each attempt adds another ".restart" and the
        // earlier log is not truncated; Log() then reads the latest. m_port holds the port the
        // server reported, even when the first start asked for 0.
        if (Start(m_buildDir, m_db, m_log + ".restart", m_port, m_extraArgs))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

void GameServerProcess::Kill()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGKILL);
    // Blocks until the child is gone, which is quick after SIGKILL, and leaves no zombie.
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

void GameServerProcess::Pause()
{
    if (m_pid > 0)
        kill(m_pid, SIGSTOP);
}

void GameServerProcess::Resume()
{
    if (m_pid > 0)
        kill(m_pid, SIGCONT);
}

void GameServerProcess::Stop()
{
    if (m_pid <= 0)
        return;
    // A paused child would not act on SIGTERM until continued, so it is woken first; otherwise
    // Stop after Pause would wait out the full five seconds.
    kill(m_pid, SIGCONT);
    kill(m_pid, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end)
    {
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
        {
            m_pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Kill();
}

void UseLocalGameServer(const std::string& address)
{
    SetGameServerAddressOverride(address.c_str());
    // The reset comes before the new text is loaded, so that the text goes into the configuration
    // fetched afterwards.
    ResetServerConfigForTests();
    const std::string text = "ServerConfig\n{\n\trootUrlLive \"korvane/\"\n\tserverCommands ServerConfigEntry\n"
                             "\t{\n\t\tserver_script \"game?cmd=\"\n\t}\n\tuseTls 0\n\trequestTimeout 5\n"
                             "\tconnectTimeout 2\n}\n";
    GetServerConfig()->LoadFromText(text.c_str(), static_cast<int>(text.size()));
}

std::string GameServerProcess::Admin(const std::string& query, int seconds) const
{
    // The single quotes keep the shell from treating an & between query parameters as its own
    // operator.
    const std::string command = "curl -s --max-time " + std::to_string(seconds) + " 'http://" + Address() +
                                "/korvane/admin?" + query + "'";
    std::string answer;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            answer.append(buffer, n);
        pclose(pipe);
    }
    return answer;
}

// Compares only at line starts, so the key "id" does not match inside "userid=7". With
// "ok\ngold=50\n" and "gold", the first line fails, the next begins at 3, the value starts at 8
// and ends before the newline at 10, giving "50". A last line without a newline is taken to the
// end.
std::string AdminValue(const std::string& answer, const std::string& key)
{
    const std::string line = key + "=";
    for (size_t at = 0; at < answer.size();)
    {
        if (answer.compare(at, line.size(), line) == 0)
        {
            const size_t start = at + line.size();
            const size_t end = answer.find('\n', start);
            return answer.substr(start, end == std::string::npos ? std::string::npos : end - start);
        }
        const size_t next = answer.find('\n', at);
        if (next == std::string::npos)
            break;
        at = next + 1;
    }
    return std::string();
}
