#pragma once
// The game-server client's stand-in transport for tests without a game server (installed by the shared test
// main): every request is recorded (command id and pairs, in order) and answered with an empty reply, which
// every job takes as a failure it does not show. Tests that want the real HTTP exchange uninstall it.
#include <string>
#include <utility>
#include <vector>

struct StubRequest
{
    int command = 0;
    std::vector<std::pair<std::string, std::string>> pairs;
    // The value of the key, "" when absent.
    std::string Get(const std::string& key) const;
};

void InstallServerStub();
void UninstallServerStub();
// Runs the client's posted jobs to the end (bounded), then hands over and forgets the recorded requests.
std::vector<StubRequest> TakeStubRequests();
// Runs the posted jobs to the end and hands over the recorded requests without delivering any queued call (a
// test that stands for "no answer yet").
std::vector<StubRequest> TakeStubRequestsUndelivered();
// The command names of TakeStubRequests.
std::vector<std::string> TakeStubCommandNames();
