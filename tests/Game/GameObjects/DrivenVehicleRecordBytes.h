#pragma once
// The airplane's and the boat's state records share one layout (DrivenVehicleState): a record written out,
// and where its own fields start after the object's base record (with no sub-records).
#include "Game/GameObjects/AirplaneState.h"
#include "SDK/utils/DataBufferExpandable.h"

#include <cstdint>
#include <vector>

inline std::vector<uint8_t> DrivenVehicleRecordBytes(DrivenVehicleState& record)
{
    DataBufferExpandable out(64);
    record.Write(out);
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetPos());
}

namespace driven_record_layout
{
constexpr int kControlAt = 12 + 16 + 64 + 4 + 4 + 1;
constexpr int kFlagsAt = kControlAt + 12;
constexpr int kThrottleAt = kFlagsAt + 4;
constexpr int kSpeedAt = kThrottleAt + 1;
constexpr int kCountAt = kSpeedAt + 8;
} // namespace driven_record_layout
