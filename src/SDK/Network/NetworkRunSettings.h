#pragma once
// The run settings of networked play that scripted runs and tests give (platforms/linux reads them from the
// environment: KORVANE_NET_HOST, KORVANE_NET_AI, KORVANE_MATCH_PORT, KORVANE_NET_JOIN). They change nothing a player sees: without
// them the game hosts and joins only through its menus, on the default port.

struct NetworkRunSettings
{
    // The start-up match (KORVANE_START_MAP) is hosted on the local network.
    bool host = false;
    // The computer tanks a hosted start-up match adds (its setup's "numMPAI"); -1 leaves the stored setup's.
    int computerTanks = -1;
    // The host's listening port and the discovery pings' target port: -1 the default (2031), 0 a free port
    // (the host logs "listening on port N").
    int port = -1;
    // A host to join once the menus are up (dotted IPv4), empty for none.
    char joinAddress[64] = {};
    // Positions of the match's tanks and the guests' shots are logged (once a second), for scripted checks.
    bool trace = false;
};

NetworkRunSettings& GetNetworkRunSettings();
