#pragma once
// Where LAN discovery sends its pings: a platform service (platforms/linux/LanDiscoveryTargets.cpp), since the
// list depends on the machine's interfaces and on the run's settings. A game run pings the broadcast address
// of every IPv4 interface that has one, plus loopback; a headless run (tests, CI, scripted runs) pings
// 127.0.0.1 alone. Nothing else is ever sent to.
#include <cstdint>

// Writes up to capacity IPv4 addresses (network byte order), without duplicates, and returns their number.
int GetLanDiscoveryTargets(uint32_t* hosts, int capacity);
