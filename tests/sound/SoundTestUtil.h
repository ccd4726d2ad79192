#pragma once
// Helpers of the sound tests: WAV bytes built in memory and measures of rendered stereo output.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace soundtest
{
inline void PutLe(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

// A RIFF/WAVE file. `samples` are the sample values already in the file's encoding (one per channel per frame).
inline std::string WavBytes(int channels, int rate, int bits, const std::string& data, int formatTag = 1)
{
    std::string out = "RIFF";
    PutLe(out, uint32_t(4 + 8 + 16 + 8 + data.size()), 4);
    out += "WAVEfmt ";
    PutLe(out, 16, 4);
    PutLe(out, uint32_t(formatTag), 2);
    PutLe(out, uint32_t(channels), 2);
    PutLe(out, uint32_t(rate), 4);
    PutLe(out, uint32_t(rate * channels * bits / 8), 4);
    PutLe(out, uint32_t(channels * bits / 8), 2);
    PutLe(out, uint32_t(bits), 2);
    out += "data";
    PutLe(out, uint32_t(data.size()), 4);
    out += data;
    return out;
}

// A 16-bit mono sine of the given length and pitch at amplitude 0.5.
inline std::string SineWav(double seconds, double hz, int rate = 22050)
{
    std::string data;
    int frames = int(seconds * rate);
    for (int i = 0; i < frames; ++i)
    {
        int16_t v = int16_t(std::lround(16383.0 * std::sin(2.0 * M_PI * hz * i / rate)));
        PutLe(data, uint16_t(v), 2);
    }
    return WavBytes(1, rate, 16, data);
}

inline double Rms(const std::vector<float>& stereo)
{
    if (stereo.empty())
        return 0.0;
    double sum = 0.0;
    for (float s : stereo)
        sum += double(s) * s;
    return std::sqrt(sum / double(stereo.size()));
}

// Sign changes of the left channel: twice the frequency times the duration for a sine.
inline int ZeroCrossings(const std::vector<float>& stereo)
{
    int count = 0;
    for (size_t i = 2; i < stereo.size(); i += 2)
        if ((stereo[i - 2] < 0.0f) != (stereo[i] < 0.0f))
            ++count;
    return count;
}
}
