/*
 * Stores the environment settings of a map and reads them back from several versions of the
 * record. Write produces one form, while Read takes the version number and picks the runs of
 * settings that version holds. Where an older form lacks a setting, Read derives it from its
 * neighbours or leaves the value the record had before. The order of the runs in Write and Read
 * must stay the same.
 */
#include "SDK/GameMap/MapEnvironmentRecord.h"

#include "SDK/utils/DataBuffer.h"

#include <bit>

namespace
{
// A run of settings: its first index and how many floats it holds.
struct SettingRun
{
    int first;
    int count;
};

// The settings in the order the current form stores them.
constexpr SettingRun kWrittenOrder[] = {
    {3, 3},  {6, 3},  {9, 4},  {13, 1}, {14, 1}, {15, 3}, {18, 3}, {21, 2}, {25, 2}, {27, 1},
    {32, 4}, {36, 1}, {37, 1}, {38, 1}, {0, 3},  {41, 2}, {39, 2}, {28, 4}, {23, 2}, {43, 3},
};

// The runs every form from version 23 on holds, after the value.
constexpr SettingRun kCommonRuns[] = {
    {3, 3}, {6, 3}, {9, 4}, {13, 1}, {14, 1}, {15, 3}, {18, 3}, {21, 2}, {25, 2}, {27, 1}, {32, 4}, {36, 1},
};

// Floats of the block that forms before version 23 hold in its place: they are read and dropped.
constexpr int kOldFormWords = 42;

void ReadRun(DataBuffer& buffer, EnvSettings& settings, SettingRun run)
{
    for (int i = 0; i < run.count; ++i)
        settings[run.first + i] = buffer.ReadFloat();
}
}

MapEnvironmentRecord::MapEnvironmentRecord()
{
    // Starting from the current atmosphere gives sensible values to settings that an old record
    // does not hold.
    if (const AtmosphereState* atmosphere = AtmosphereState::Get())
        settings = atmosphere->current;
}

// The integer field carries the bits of a float, not a rounded number: an amount of 1.0 is held as
// 1065353216.
float MapEnvironmentRecord::WeatherAmount() const { return std::bit_cast<float>(flaggedValue); }

float MapEnvironmentRecord::CloudSpeed() const { return std::bit_cast<float>(value); }

void MapEnvironmentRecord::SetWeather(uint8_t kind, float amount)
{
    flag = kind;
    flaggedValue = std::bit_cast<int32_t>(amount);
}

void MapEnvironmentRecord::SetCloudSpeed(float phasePerSecond) { value = std::bit_cast<int32_t>(phasePerSecond); }

bool MapEnvironmentRecord::Write(DataBuffer& buffer) const
{
    buffer.WriteString(cloudTexture);
    buffer.WriteUInt8(flag);
    buffer.WriteInt32(flaggedValue);
    buffer.WriteInt32(value);
    // The runs cover indices 0 to 45 once each, 46 floats in all.
    for (SettingRun run : kWrittenOrder)
        for (int i = 0; i < run.count; ++i)
            buffer.WriteFloat(settings[run.first + i]);
    buffer.WriteString(lightingTexture);
    return true;
}

bool MapEnvironmentRecord::Read(DataBuffer& buffer, int v)
{
    // A string that does not fit only marks the result; the fields after it are still read.
    bool fits = buffer.ReadFieldString(cloudTexture, MAP_ENV_PATH_CAPACITY);
    flag = buffer.ReadUInt8();
    flaggedValue = buffer.ReadInt32();
    if (v < 23)
    {
        // Skips 42 floats, 168 bytes. These forms end here and leave value and settings as they
        // were.
        buffer.Skip(kOldFormWords * 4);
        return fits && !buffer.Failed();
    }
    value = buffer.ReadInt32();
    for (SettingRun run : kCommonRuns)
        ReadRun(buffer, settings, run);
    if (v > 23)
    {
        ReadRun(buffer, settings, {37, 1});
        ReadRun(buffer, settings, {38, 1});
    }
    if (v < 25)
    {
        for (int i = 0; i < 3; ++i)
            settings[i] = settings[3 + i];
        // Before version 25 this setting is a factor of settings[13]: 0.5 and 200 give 100. Both
        // must have been read already.
        settings[14] = settings[13] * settings[14];
    }
    else
    {
        ReadRun(buffer, settings, {0, 3});
        ReadRun(buffer, settings, {41, 2});
        if (v > 26)
        {
            ReadRun(buffer, settings, {39, 2});
            ReadRun(buffer, settings, {28, 4});
            ReadRun(buffer, settings, {23, 2});
        }
        else
        {
            ReadRun(buffer, settings, {39, 1});
            // Versions 25 and 26 hold one float of this pair; 10 in the first gives 4 in the
            // second.
            settings[40] = 0.4f * settings[39];
        }
        if (v > 29)
            ReadRun(buffer, settings, {43, 3});
    }
    if (v < 27)
    {
        // Before version 27 this pair comes from settings 21 and 22: with 100 and 600,
        // settings[24] becomes 600 and settings[23] becomes 300.
        settings[24] = settings[22];
        settings[23] = (settings[22] - settings[21]) * 0.4f + settings[21];
    }
    // The read stands left of the && so that the string is consumed even when the first one did
    // not fit.
    if (v > 33)
        fits = buffer.ReadFieldString(lightingTexture, MAP_ENV_PATH_CAPACITY) && fits;
    return fits && !buffer.Failed();
}
