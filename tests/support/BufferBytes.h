#pragma once
// What a record writer put into its buffer, as bytes to compare or to read back.
#include "SDK/utils/DataBufferExpandable.h"

#include <cstdint>
#include <vector>

inline std::vector<uint8_t> Bytes(const DataBufferExpandable& out) { return {out.GetData(), out.GetData() + out.GetPos()}; }
