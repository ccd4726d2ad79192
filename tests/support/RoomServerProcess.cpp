/*
 * Runs a helper program as a child process, with its standard error sent to a file that Log reads
 * back whole on each call. Start records the child's pid and Stop uses it to end and reap the
 * child; a pid of -1 means there is none.
 */
#include "support/RoomServerProcess.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

int FreeLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(local);
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0)
        port = ntohs(local.sin_port);
    close(fd);
    return port;
}

bool RoomServerProcess::Start(const std::string& binary, const std::vector<std::string>& args, const std::string& log)
{
    logPath = log;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all = {binary};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer to the strings in all, so that vector must stay unchanged until the spawn
    // is done.
    for (std::string& arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int result = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
        pid = -1;
    return result == 0;
}

std::string RoomServerProcess::Log() const
{
    std::ifstream in(logPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void RoomServerProcess::Stop()
{
    // Guards kill as well: a pid of 0 or -1 would signal a whole group of processes instead of one
    // child.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    // waitpid gives 0 while the child runs, so this waits up to 100 * 50 ms = 5 s. If it reaps the
    // child here, the call below returns -1 and the SIGKILL is skipped.
    for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (waitpid(pid, &status, WNOHANG) == 0)
    {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    pid = -1;
}
