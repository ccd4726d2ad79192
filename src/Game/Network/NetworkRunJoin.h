#pragma once
// The scripted join of a host named in the run settings (KORVANE_NET_JOIN): once the menus are up the guest
// connects to that host, sends its join with the player's selected build and, once accepted, starts the
// received match as its guest. A host that refuses or does not answer is tried again, a bounded number of
// times. Nothing happens without a named host. Main thread, once per frame.

#include <cstdint>

void UpdateNetworkRunJoin(float frameTime);

// The run's join back to its beginning (tests).
void ResetNetworkRunJoin();

// The player's account number in the room hello and the match join: a test client's own number (sign-extended);
// otherwise the user id of the run, which stands for the game server's account until signing in exists.
int64_t LocalAccountNumber();

// What the guest's join says about its player: the selected build (or the sample build the data ships), the
// display name and the account number. The lobbies fill it before they join a host.
void PrepareGuestJoin();

// The match the guest was accepted into starts here (the host's kind, map and setup), the guest as the mode's
// listener. False when the match cannot start here: the coordinator is reset.
bool StartJoinedNetworkMatch();
