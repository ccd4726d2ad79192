// LAN discovery targets: the interfaces' broadcast addresses and loopback, or loopback alone when headless.
#include "SDK/Network/LanDiscoveryTargets.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace
{
// Tests the variable alone, for exactly "1"; unset, empty or "true" still asks the interfaces.
bool HeadlessRun()
{
    const char* value = getenv("KORVANE_HEADLESS");
    return value && strcmp(value, "1") == 0;
}

// Two interfaces on one subnet share a broadcast address, which would otherwise be pinged twice.
// Once the array is full, further addresses are dropped.
void AddUnique(uint32_t host, uint32_t* hosts, int capacity, int& count)
{
    for (int i = 0; i < count; ++i)
        if (hosts[i] == host)
            return;
    if (count < capacity)
        hosts[count++] = host;
}
} // namespace

// Returns how many hosts were written, each in network byte order.
int GetLanDiscoveryTargets(uint32_t* hosts, int capacity)
{
    int count = 0;
    if (!hosts || capacity <= 0)
        return 0;
    if (!HeadlessRun())
    {
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) == 0)
        {
            for (ifaddrs* entry = list; entry; entry = entry->ifa_next)
            {
                // An interface without an address is listed with a null ifa_addr.
                if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
                    continue;
                // On a point-to-point link this field holds the other end's address, so
                // IFF_BROADCAST must be set before it is read.
                if (!(entry->ifa_flags & IFF_BROADCAST) || !(entry->ifa_flags & IFF_UP) || !entry->ifa_broadaddr)
                    continue;
                const sockaddr_in* broadcast = reinterpret_cast<const sockaddr_in*>(entry->ifa_broadaddr);
                if (broadcast->sin_addr.s_addr != 0)
                    AddUnique(broadcast->sin_addr.s_addr, hosts, capacity, count);
            }
            freeifaddrs(list);
        }
    }
    AddUnique(htonl(INADDR_LOOPBACK), hosts, capacity, count);
    return count;
}
