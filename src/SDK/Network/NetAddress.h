#pragma once
// An IPv4 address and UDP port as the match transport names a peer: the address in network byte order (as
// the socket layer holds it), the port in host order. Plain data: copied, compared and printed freely on any
// thread.
#include <cstdint>

struct NetAddress
{
    uint32_t host = 0; // network byte order; 0 = none
    uint16_t port = 0;

    bool IsNone() const { return host == 0 && port == 0; }
    bool operator==(const NetAddress& other) const { return host == other.host && port == other.port; }
    bool operator!=(const NetAddress& other) const { return !(*this == other); }

    // Reads a dotted IPv4 text ("127.0.0.1"); false (and the address left unchanged) for anything else.
    bool SetFromText(const char* dotted, int portNumber);
    // "a.b.c.d" into out (at least 16 bytes).
    void HostToText(char* out, int capacity) const;
    // "a.b.c.d|port" into out (at least 22 bytes), the form the transport's log lines use.
    void ToText(char* out, int capacity) const;
};

// The loopback address 127.0.0.1 in network byte order.
uint32_t NetLoopbackHost();
