// Reads the input as a boat's state record. A refused read leaves the record exactly as it was; an accepted
// one holds at most eight weapons and finite numbers, and writes back to the bytes it consumed (the throttle
// byte aside, where -128 reads as -127's value). The record is then applied to a boat driven by network
// state, which follows it for a step.
#include "FuzzSupport.h"

#include "Game/GameObjects/BoatObject.h"
#include "Game/GameObjects/AirplaneState.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// Base record (12 + 16 + 64 + 4 + 4 + 1), control, flags: the throttle byte's offset.
constexpr int kThrottleAt = 101 + 12 + 4;

void Rewrite(BoatState& record, int length, uint8_t* out)
{
    DataBufferExpandable buffer(16);
    record.Write(buffer);
    if (buffer.GetPos() != length)
        abort();
    std::memcpy(out, buffer.GetData(), static_cast<size_t>(length));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    BoatState record;
    record.speed = 12.5f;
    uint8_t before[256];
    Rewrite(record, 132 - 5, before);

    DataBuffer reader(static_cast<const void*>(data), static_cast<int>(size));
    if (!record.ReadChecked(reader))
    {
        uint8_t after[256];
        Rewrite(record, 132 - 5, after);
        if (std::memcmp(before, after, 127) != 0)
            abort();
        return 0;
    }
    const int length = reader.GetPos();
    if (record.weaponCount > BoatState::kMaxWeapons || length > static_cast<int>(size) || length > 256)
        abort();
    if (!std::isfinite(record.speed) || !std::isfinite(record.boostEnergy) || !std::isfinite(record.throttle))
        abort();
    uint8_t again[256];
    Rewrite(record, length, again);
    for (int i = 0; i < length; ++i)
    {
        const bool throttleByte = i == kThrottleAt && data[i] == 0x80 && again[i] == 0x81;
        if (again[i] != data[i] && !throttleByte)
            abort();
    }

    static BoatObject* boat = [] {
        auto* b = new BoatObject();
        b->Init();
        b->OnActorKindChanged(2, -1);
        return b;
    }();
    FrameTime = 1.0f / 24.0f;
    boat->SetTransform(Matrix());
    boat->ApplyBoatState(record);
    boat->Update();
    if (!std::isfinite(boat->GetPosition().x) || !std::isfinite(boat->GetSpeed()))
        abort();
    return 0;
}
