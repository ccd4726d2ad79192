#pragma once
// What the engine's game mode asks of the networked match. The coordinator lives in the game layer
// (src/Game/Network/NetworkGameHandler), which the engine does not include: it installs these answers at
// start-up. Without them (a build or test without the game layer) there is no networked match: not a host,
// no network players, and closing or resetting does nothing.

struct NetworkMatchHooks
{
    bool (*isHost)() = nullptr;
    void (*stopIncomingConnections)() = nullptr;
    void (*reset)() = nullptr;
    int (*playerCount)() = nullptr;
};

void SetNetworkMatchHooks(const NetworkMatchHooks& hooks);

// This process hosts a networked match.
bool NetworkMatchIsHost();
// The match may no longer be joined.
void NetworkMatchStopIncomingConnections();
// Back to no networked match (transport stopped, network players gone).
void NetworkMatchReset();
// Participants the network layer knows.
int NetworkMatchPlayerCount();
