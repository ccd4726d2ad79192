/*
 * Starts the game as a child process, watches its log file and ends it again, so that a test can
 * run several games side by side. Start builds the user folder, the environment and the argument
 * list, then spawns the program with its output sent to the log. Log reads that file whole, and
 * WaitForLog and LogNumberAfter search the text it returns, so Start has to come first to set the
 * path. Stop, Terminate and Kill act on the pid Start stored and do nothing without one.
 */
#include "support/GameProcess.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
// Low byte first whatever the machine's own order: 320 (0x140) becomes the bytes 40 01 00 00. The
// cast to unsigned keeps the shift well defined for negative values.
std::string Le32(int32_t v)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return out;
}
} // namespace

GameProcess::~GameProcess()
{
    // The child goes first, so that it no longer writes into the folder while that is removed. The
    // error code keeps a failed removal from throwing out of the destructor.
    Stop();
    if (!m_userFolder.empty())
    {
        std::error_code ec;
        std::filesystem::remove_all(m_userFolder, ec);
    }
}

bool GameProcess::Start(const Options& options)
{
    // One child at a time: a second spawn would overwrite m_pid and lose the pid of the first.
    if (m_pid > 0)
        return false;
    m_log = options.logPath;
    const std::filesystem::path folder = std::filesystem::path(options.buildDir) / "save" / options.userId;
    std::error_code ec;
    if (!options.keepUserFolder)
        std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::exists(folder / "graphics.cfg"))
    {
        std::ofstream cfg(folder / "graphics.cfg", std::ios::binary);
        cfg << Le32(options.width) << Le32(options.height) << Le32(1);
    }
    // Set before the spawn, so the destructor removes the folder even when the spawn fails.
    m_userFolder = folder.string();

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (strncmp(*e, "KORVANE_", 8) != 0)
            env.emplace_back(*e);
    env.push_back("KORVANE_USER_ID=" + options.userId);
    // A setting takes the place of an inherited variable of the same name (getenv reads the first of two).
    for (const std::string& setting : options.settings)
    {
        // The prefix includes the '=', so that setting A=1 replaces A=0 but leaves AB=0 alone. As
        // settings are added in turn, a later one also replaces an earlier one of the same name,
        // KORVANE_USER_ID included.
        const size_t nameEnd = setting.find('=');
        const std::string prefix = setting.substr(0, nameEnd == std::string::npos ? setting.size() : nameEnd + 1);
        env.erase(std::remove_if(env.begin(), env.end(),
                                 [&prefix](const std::string& e) { return e.compare(0, prefix.size(), prefix) == 0; }),
                  env.end());
        env.push_back(setting);
    }
    // The pointers lead into the strings of env, so they are taken once env has stopped growing; a
    // reallocation would leave them dangling. The same holds for words and argv below.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string exe = options.buildDir + "/bin/korvane";
    std::vector<std::string> words = {exe};
    words.insert(words.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these out in the order they are added. The log is opened before the change
    // of folder, so a relative logPath counts from the parent's folder, while a relative buildDir
    // would be looked up from the new one when the program is executed.
    posix_spawn_file_actions_addopen(&actions, 1, options.logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, (options.buildDir + "/bin").c_str());
    const int result = posix_spawn(&m_pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn leaves the pid unspecified when it fails.
    if (result != 0)
        m_pid = -1;
    return m_pid > 0;
}

void GameProcess::Stop()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    for (int i = 0; i < 50; ++i)
    {
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
        {
            m_pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    Kill();
}

int GameProcess::Terminate(int signal, double seconds)
{
    if (m_pid <= 0)
        return -1;
    kill(m_pid, signal);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid)
        {
            m_pid = -1;
            // An exit with status 3 gives 3, an end by SIGTERM (15) gives 143.
            return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Time ran out; with seconds at 0 the loop never polls and the child is killed straight after
    // the signal.
    Kill();
    return -1;
}

void GameProcess::Kill()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGKILL);
    // SIGKILL can be neither caught nor ignored, so this wait needs no time limit.
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

bool GameProcess::Running() { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }

std::string GameProcess::Log() const
{
    std::ifstream file(m_log);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool GameProcess::WaitForLog(const std::string& text, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        if (Log().find(text) != std::string::npos)
            return true;
        // The text may have been written between the read above and the end of the process, so the
        // log is read once more before giving up.
        if (!Running())
            return Log().find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

long GameProcess::LogNumberAfter(const std::string& prefix) const
{
    const std::string log = Log();
    const size_t at = log.find(prefix);
    if (at == std::string::npos)
        return -1;
    char* end = nullptr;
    const char* start = log.c_str() + at + prefix.size();
    const long value = strtol(start, &end, 10);
    // strtol leaves end at start when no number follows the prefix, which tells that case from a
    // logged 0.
    return end == start ? -1 : value;
}

std::vector<std::string> SampleHostSettings()
{
    return {"KORVANE_HEADLESS=1", "KORVANE_START_MAP=sample_skirmish", "KORVANE_START_MODE=3",
            "KORVANE_NET_HOST=1", "KORVANE_MATCH_PORT=0", "LIBGL_ALWAYS_SOFTWARE=1"};
}

long WaitForHostPort(GameProcess& host, double seconds)
{
    const std::string prefix = "listening on port ";
    return host.WaitForLog(prefix, seconds) ? host.LogNumberAfter(prefix) : -1;
}
