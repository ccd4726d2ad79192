// The guest's reading of its host's packets as its receive pass takes them: the compression frame, the ids
// lost before acceptance, then every message a host may send, applied to a small match (the guest's own
// participant, the host's with a gun, a computer tank) or dropped. The first record's cid byte says whether
// the guest was accepted before the rest arrives (bit 0; bit 1: and ready). Nothing is sent (no transport).
#include "NetMatchFuzz.h"
#include "Game/Network/GameNetMessages.h"
#include "Game/Network/NetworkGameClient.h"
#include "Game/Network/NetworkGameHandler.h"
#include "SDK/GameMode/GameSetupSettings.h"
#include "SDK/utils/DataBuffer.h"

#include <cstdint>

namespace
{
// A well-formed acceptance naming cid 1.
std::vector<uint8_t> Acceptance()
{
    GameSetupSettings setup;
    setup.userCid = 1;
    uint8_t bytes[2048];
    DataBuffer out(bytes, sizeof(bytes));
    setup.WriteBinary(out);
    NetJoinAccepted accepted;
    accepted.seed = 7;
    accepted.setup = {bytes, out.GetPos()};
    std::vector<uint8_t> message(NET_SEND_BUFFER_BYTES);
    const int n = WriteGameNetMessage(message.data(), static_cast<int>(message.size()), NET_MSG_JOIN_ACCEPTED, accepted);
    message.resize(n > 0 ? size_t(n) : 0);
    return message;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    static fuzz::NetMatchFixture match;
    static const std::vector<uint8_t> acceptance = Acceptance();
    NetworkGameClient& client = NetworkGameHandler::GetInstance().GetClient();
    client.Reset();
    // The guest's own participant (cid 1, its local player) and the host's (cid 0).
    match.Build(1, 0);
    SetLocalNetworkPlayer(FindNetworkPlayerByCid(1));
    if (size > 0 && (data[0] & 1))
    {
        client.HandlePacket(match.Mode(), acceptance.data(), static_cast<int>(acceptance.size()));
        // Bit 1: ready already (else joined, when the existing participants still arrive).
        if (data[0] & 2)
            client.SetJoinState(NetworkGameClient::JOIN_READY);
    }
    fuzz::ForEachPacket(data, size, [&](uint8_t, const uint8_t* packet, int length) {
        client.HandlePacket(match.Mode(), packet, length);
    });
    SetLocalNetworkPlayer(nullptr);
    match.TearDown();
    client.Reset();
    return 0;
}
