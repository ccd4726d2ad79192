// The host's reading of its guests' packets as its receive pass takes them: the compression frame, then every
// message a guest may send (and the ones it may not), applied to a small match or dropped. The packets come
// from any of the eight cids: cid 1 owns the participant with the gun, 2 the computer tank's neighbour, the
// others own nothing. Nothing is sent (no transport), so only the reading and the applying run.
#include "NetMatchFuzz.h"
#include "Game/Network/NetworkGameHandler.h"
#include "Game/Network/NetworkGameServer.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    static fuzz::NetMatchFixture match;
    NetworkGameServer& server = NetworkGameHandler::GetInstance().GetServer();
    SetNetworkHostProcess(true);
    // The host's own participant (cid 0) and the guest of cid 1; the first participant is the host's.
    match.Build(0, 1);
    fuzz::ForEachPacket(data, size, [&](uint8_t cid, const uint8_t* packet, int length) {
        server.HandlePacket(match.Mode(), static_cast<uint8_t>(cid & 7), packet, length);
    });
    match.TearDown();
    server.ResetState();
    return 0;
}
