// The guest's reading of the host's acceptance (message 2) as it takes it: the compression frame, the message
// with its marker, seed and setup, then the setup's binary form and the player-count clamp. A setup that reads
// must write back and read again to the same cid and map.
#include "FuzzSupport.h"
#include "Game/Network/GameNetFrame.h"
#include "Game/Network/GameNetMessages.h"
#include "SDK/GameMode/GameSetupSettings.h"
#include "SDK/utils/DataBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    std::vector<uint8_t> bytes(data, data + size);
    const NetBytes packet = UnpackNetFrame(bytes.data(), static_cast<int>(bytes.size()));
    if (!packet.data || packet.length < 1 || packet.data[0] != NET_MSG_JOIN_ACCEPTED)
        return 0;
    NetJoinAccepted accepted;
    if (!ReadGameNetMessage(packet.data, packet.length, accepted))
        return 0;
    DataBuffer in(static_cast<const void*>(accepted.setup.data), accepted.setup.length);
    GameSetupSettings setup;
    if (!setup.ReadBinary(in))
        return 0;
    setup.ClampPlayerCounts();
    static uint8_t echo[NET_SEND_BUFFER_BYTES * 4];
    DataBuffer out(echo, sizeof(echo));
    if (!setup.WriteBinary(out) || out.Failed())
        return 0;
    DataBuffer back(static_cast<const void*>(echo), out.GetPos());
    GameSetupSettings again;
    if (!again.ReadBinary(back) || again.userCid != setup.userCid || again.mapID != setup.mapID)
        abort();
    return 0;
}
