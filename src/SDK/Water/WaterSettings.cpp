#include "SDK/Water/WaterSettings.h"
#include "SDK/utils/DataBuffer.h"

namespace
{
// Indices of the water values in file order (the seventh and eighth are stored swapped).
constexpr int kWaterFileOrder[WATER_SETTINGS_VALUES] = {0, 1, 2, 3, 4, 5, 7, 6, 8, 9, 10, 11};
}

bool WaterSettings::Read(DataBuffer& buffer, int version)
{
    if (version < 28)
    {
        SetDefaults();
        return false;
    }
    for (int index : kWaterFileOrder)
        if (index != 7 || version >= 29)
            values[index] = buffer.ReadFloat();
    return !buffer.Failed();
}

bool WaterSettings::Write(DataBuffer& buffer) const
{
    for (int index : kWaterFileOrder)
        buffer.WriteFloat(values[index]);
    return true;
}
