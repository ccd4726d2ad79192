// SIGTERM and SIGINT end the game through its quit path: the handler only notes the signal, and the main
// loop (which also runs the loading steps) sees it on its next pass.
#include "platforms/linux/LinuxPlatform.h"
#include "SDK/utils/ProcessStop.h"

#include <csignal>

namespace
{
volatile std::sig_atomic_t g_stopSignal = 0;

// Long work that the ending makes pointless (pictures still to decode or upload) sees the stop as well and
// gives up, so that the step under way ends soon.
void OnStopSignal(int signal)
{
    g_stopSignal = signal;
    NoteProcessStop();
}
} // namespace

void InstallStopSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool StopSignalReceived() { return g_stopSignal != 0; }
