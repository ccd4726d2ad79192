#pragma once
// The transmitter tests' numbered messages: the number a message carries after its type byte.
#include <cstdint>
#include <cstring>

inline int NumberOf(const uint8_t* data)
{
    int n;
    std::memcpy(&n, data + 1, 4);
    return n;
}
