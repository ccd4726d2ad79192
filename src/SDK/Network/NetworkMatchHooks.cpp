/*
 * Forwards the engine's questions about the match to installed function pointers. Each pointer is
 * tested before its call, so a partly filled set works too: without isHost the answer is false,
 * without playerCount 0.
 */
#include "SDK/Network/NetworkMatchHooks.h"

namespace
{
NetworkMatchHooks g_networkMatchHooks;
}

void SetNetworkMatchHooks(const NetworkMatchHooks& hooks) { g_networkMatchHooks = hooks; }

bool NetworkMatchIsHost() { return g_networkMatchHooks.isHost && g_networkMatchHooks.isHost(); }

void NetworkMatchStopIncomingConnections()
{
    if (g_networkMatchHooks.stopIncomingConnections)
        g_networkMatchHooks.stopIncomingConnections();
}

void NetworkMatchReset()
{
    if (g_networkMatchHooks.reset)
        g_networkMatchHooks.reset();
}

int NetworkMatchPlayerCount() { return g_networkMatchHooks.playerCount ? g_networkMatchHooks.playerCount() : 0; }
