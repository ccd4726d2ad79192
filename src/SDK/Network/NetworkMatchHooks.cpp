#include "SDK/Network/NetworkMatchHooks.h"

namespace
{
NetworkMatchHooks g_hooks;
}

void SetNetworkMatchHooks(const NetworkMatchHooks& hooks) { g_hooks = hooks; }

bool NetworkMatchIsHost() { return g_hooks.isHost && g_hooks.isHost(); }

void NetworkMatchStopIncomingConnections()
{
    if (g_hooks.stopIncomingConnections)
        g_hooks.stopIncomingConnections();
}

void NetworkMatchReset()
{
    if (g_hooks.reset)
        g_hooks.reset();
}

int NetworkMatchPlayerCount() { return g_hooks.playerCount ? g_hooks.playerCount() : 0; }
