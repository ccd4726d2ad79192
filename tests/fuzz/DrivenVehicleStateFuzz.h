#pragma once
// The read an airplane's and a boat's state record share (their common layout): a refused read leaves the
// record exactly as it was; an accepted one holds at most eight weapons and finite numbers, and writes back to
// the bytes it consumed (the throttle byte aside, where -128 reads as -127's value).
#include "Game/GameObjects/AirplaneState.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace fuzz
{
// Base record (12 + 16 + 64 + 4 + 4 + 1), control, flags: the throttle byte's offset.
constexpr int kDrivenVehicleThrottleAt = 101 + 12 + 4;

template <class State> void RewriteDrivenVehicleState(State& record, int length, uint8_t* out)
{
    DataBufferExpandable buffer(16);
    record.Write(buffer);
    if (buffer.GetPos() != length)
        abort();
    std::memcpy(out, buffer.GetData(), static_cast<size_t>(length));
}

// Reads the input into `record` and checks the read's promises (aborting where one is broken); true when the
// record was accepted.
template <class State> bool ReadDrivenVehicleState(const uint8_t* data, size_t size, State& record)
{
    record.speed = 12.5f;
    uint8_t before[256];
    RewriteDrivenVehicleState(record, 132 - 5, before);

    DataBuffer reader(static_cast<const void*>(data), static_cast<int>(size));
    if (!record.ReadChecked(reader))
    {
        uint8_t after[256];
        RewriteDrivenVehicleState(record, 132 - 5, after);
        if (std::memcmp(before, after, 127) != 0)
            abort();
        return false;
    }
    const int length = reader.GetPos();
    if (record.weaponCount > State::kMaxWeapons || length > static_cast<int>(size) || length > 256)
        abort();
    if (!std::isfinite(record.speed) || !std::isfinite(record.boostEnergy) || !std::isfinite(record.throttle))
        abort();
    uint8_t again[256];
    RewriteDrivenVehicleState(record, length, again);
    for (int i = 0; i < length; ++i)
    {
        const bool throttleByte = i == kDrivenVehicleThrottleAt && data[i] == 0x80 && again[i] == 0x81;
        if (again[i] != data[i] && !throttleByte)
            abort();
    }
    return true;
}
} // namespace fuzz
