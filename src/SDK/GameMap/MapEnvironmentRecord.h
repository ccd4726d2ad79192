#pragma once
// The sky and lighting record of a map file: the cloud texture, the lighting texture, a flagged value, an
// integer and the 46 environment settings the sky copies when the map is applied. Read in the form of the
// file's version (older maps lack later settings, which are then derived from the ones they have);
// always written in the current form (map version 35).
#include "SDK/Graphics/AtmosphereState.h"

#include <cstdint>

class DataBuffer;

constexpr int MAP_ENV_PATH_CAPACITY = 512; // bytes, terminator included

class MapEnvironmentRecord
{
public:
    // Empty paths, zero values, and the settings the atmosphere holds now (its defaults without one).
    MapEnvironmentRecord();

    bool Write(DataBuffer& buffer) const;
    // False when the buffer ran short or a path does not fit its field (the record is then unusable).
    bool Read(DataBuffer& buffer, int mapVersion);

    char cloudTexture[MAP_ENV_PATH_CAPACITY] = {};
    char lightingTexture[MAP_ENV_PATH_CAPACITY] = {};
    uint8_t flag = 0;
    int32_t flaggedValue = 0; // used only when flag is set
    int32_t value = 0;
    EnvSettings settings;

    // The three words as the map applies them: the flag is the weather kind (0 none, 1 rain, 2 snow), the
    // flagged value the weather amount and the value the cloud scroll speed (phase per second), both kept
    // as the bits of a float.
    int WeatherKind() const { return flag; }
    float WeatherAmount() const;
    float CloudSpeed() const;
    void SetWeather(uint8_t kind, float amount);
    void SetCloudSpeed(float phasePerSecond);
};
