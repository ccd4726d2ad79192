/*
 * Converts between dotted IPv4 text and a packed peer address, going through the four bytes in
 * memory order both ways, so no machine needs a byte swap.
 */
#include "SDK/Network/NetAddress.h"

#include <cstdio>

namespace
{
// Network byte order from the four dotted parts, whatever the machine's own order.
uint32_t PackHost(const uint8_t parts[4])
{
    uint32_t host = 0;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&host);
    for (int i = 0; i < 4; ++i)
        bytes[i] = parts[i];
    return host;
}
} // namespace

bool NetAddress::SetFromText(const char* dotted, int portNumber)
{
    if (!dotted || portNumber < 0 || portNumber > 65535)
        return false;
    uint8_t parts[4] = {};
    const char* p = dotted;
    for (int i = 0; i < 4; ++i)
    {
        if (*p < '0' || *p > '9')
            return false;
        int value = 0;
        int digits = 0;
        while (*p >= '0' && *p <= '9')
        {
            // Limits are checked at each digit, so value cannot overflow: "256" fails at its third
            // digit and "0001" at its fourth, while "007" passes as 7.
            value = value * 10 + (*p - '0');
            if (++digits > 3 || value > 255)
                return false;
            ++p;
        }
        parts[i] = static_cast<uint8_t>(value);
        if (i < 3)
        {
            if (*p != '.')
                return false;
            ++p;
        }
    }
    // Trailing text fails as well. The members are written only past this point, so a failed call
    // changes neither.
    if (*p != '\0')
        return false;
    host = PackHost(parts);
    port = static_cast<uint16_t>(portNumber);
    return true;
}

void NetAddress::HostToText(char* out, int capacity) const
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&host);
    snprintf(out, static_cast<size_t>(capacity), "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
}

void NetAddress::ToText(char* out, int capacity) const
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&host);
    snprintf(out, static_cast<size_t>(capacity), "%u.%u.%u.%u|%u", bytes[0], bytes[1], bytes[2], bytes[3], port);
}

uint32_t NetLoopbackHost()
{
    const uint8_t parts[4] = {127, 0, 0, 1};
    return PackHost(parts);
}
