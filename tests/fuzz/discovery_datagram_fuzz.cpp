// A datagram on the match socket as the transport's intercept hook takes it: a discovery ping or answer is
// exactly its size with the marker (and writes back to the same bytes); anything else is left to ENet.
#include "FuzzSupport.h"
#include "SDK/Network/NetService.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    std::vector<uint8_t> bytes(data, data + size);
    NetDiscoveryDatagram datagram;
    if (!ReadNetDiscovery(bytes.data(), bytes.size(), datagram))
    {
        if (size == NET_DISCOVERY_DATAGRAM_BYTES && memcmp(data, NET_DISCOVERY_MARKER, 4) == 0)
            abort(); // a discovery datagram refused
        return 0;
    }
    if (size != NET_DISCOVERY_DATAGRAM_BYTES)
        abort(); // a stranger's datagram taken for discovery
    uint8_t echo[NET_DISCOVERY_DATAGRAM_BYTES];
    WriteNetDiscovery(echo, datagram.kind, datagram.time);
    if (memcmp(echo, data, NET_DISCOVERY_DATAGRAM_BYTES) != 0)
        abort();
    return 0;
}
