#pragma once
// The map's water parameters: one record for the map file and the water programs. Word 9 is the animation
// rate (frames per second of the animated sequence); the others tune the water programs' shading.
class DataBuffer;

constexpr int WATER_SETTINGS_VALUES = 12;

struct WaterSettings
{
    float values[WATER_SETTINGS_VALUES] = {0.005f, 1.0f, 32.0f, 0.5f, 0.5f, 2.0f,
                                           -1.75f, 1.0f, 10.0f, 16.0f, 0.05f, 0.025f};

    void SetDefaults() { *this = WaterSettings(); }
    // The map file's water section: words 0 to 5, word 7 (from version 29 on), then 6, 8, 9, 10 and 11.
    // False for maps older than version 28, which have none (the defaults stay), or a short buffer.
    bool Read(DataBuffer& buffer, int version);
    bool Write(DataBuffer& buffer) const;
};
static_assert(sizeof(WaterSettings) == 12 * 4);
