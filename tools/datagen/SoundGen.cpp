// Placeholder sounds: every sample the sound catalogue, the long-lived sources and the voice-over queue
// name, as short synthesized WAV files (a tone or a noise burst whose pitch, shape and length follow from
// the name, so each sounds different), and short MP3 music tracks encoded with libmp3lame.
#include "Datagen.h"

#include "SDK/Sound/GameSounds.h"
#include "SDK/Sound/VoiceOverManager.h"

#include <lame/lame.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kSoundGenRate = 22050;  // Hz, the placeholder samples
constexpr int kMusicGenRate = 44100;  // Hz, the placeholder music

uint32_t SoundGenHash(const std::string& text)
{
    uint32_t h = 2166136261u;
    for (char c : text)
        h = (h ^ uint8_t(c)) * 16777619u;
    return h;
}

void SoundGenPut(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

std::string SoundGenWav(const std::vector<int16_t>& samples, int rate)
{
    std::string out = "RIFF";
    SoundGenPut(out, uint32_t(36 + samples.size() * 2), 4);
    out += "WAVEfmt ";
    SoundGenPut(out, 16, 4);
    SoundGenPut(out, 1, 2);
    SoundGenPut(out, 1, 2);
    SoundGenPut(out, uint32_t(rate), 4);
    SoundGenPut(out, uint32_t(rate * 2), 4);
    SoundGenPut(out, 2, 2);
    SoundGenPut(out, 16, 2);
    out += "data";
    SoundGenPut(out, uint32_t(samples.size() * 2), 4);
    for (int16_t s : samples)
        SoundGenPut(out, uint16_t(s), 2);
    return out;
}

// A sound of its own for each name: loops (engines, rain, rumble, score counter) are steady tones of a
// whole number of periods; the rest are decaying tones or noise bursts.
std::vector<int16_t> SoundGenSynth(const std::string& name, bool loop)
{
    uint32_t h = SoundGenHash(name);
    double seconds = loop ? 1.0 : 0.25 + double(h % 6) * 0.1;
    double hz = 110.0 * std::pow(2.0, double((h >> 4) % 36) / 12.0);
    bool noise = !loop && ((h >> 12) % 4 == 0);
    int frames = int(seconds * kSoundGenRate);
    if (loop)
        hz = std::round(hz * seconds) / seconds; // whole periods: no click at the loop point
    std::vector<int16_t> out(static_cast<size_t>(frames));
    uint32_t state = h | 1u;
    for (int i = 0; i < frames; ++i)
    {
        double t = double(i) / kSoundGenRate;
        double envelope = loop ? 1.0 : std::exp(-3.0 * t / seconds) * std::min(1.0, t * 200.0);
        double value;
        if (noise)
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            value = double(int32_t(state)) / 2147483648.0;
        }
        else
            value = 0.7 * std::sin(2.0 * M_PI * hz * t) + 0.3 * std::sin(2.0 * M_PI * hz * 2.0 * t);
        out[size_t(i)] = int16_t(std::lround(value * envelope * 12000.0));
    }
    return out;
}

bool SoundGenWrite(const DatagenContext& ctx, const std::string& relative, bool loop)
{
    // relative starts with "data/"
    std::string path = ctx.buildDir + relative;
    std::string bytes = SoundGenWav(SoundGenSynth(relative, loop), kSoundGenRate);
    return DatagenWriteFile(path, bytes.data(), bytes.size());
}

bool SoundGenIsLoop(int id)
{
    return (id >= GAME_SOUND_ENGINE_LOW && id <= GAME_SOUND_TRUCK) || id == GAME_SOUND_TANK_COLLIDE_LOOP ||
           id == GAME_SOUND_TRAIN_LOOP || id == GAME_SOUND_SCORE || id == GAME_SOUND_TANK_BUBBLES ||
           id == GAME_SOUND_WEAPON_SHOT_FIRST + 14;
}

// A few seconds of a chord progression, so the tracks differ.
bool SoundGenMusic(const DatagenContext& ctx, const std::string& relative, int track)
{
    const int frames = kMusicGenRate * 3;
    std::vector<short> pcm(static_cast<size_t>(frames));
    const double roots[] = {220.0, 246.94, 261.63, 293.66, 329.63, 349.23, 392.0, 440.0};
    for (int i = 0; i < frames; ++i)
    {
        double t = double(i) / kMusicGenRate;
        int bar = int(t * 2.0);
        double root = roots[(track * 3 + bar) % 8];
        double v = 0.4 * std::sin(2.0 * M_PI * root * t) + 0.3 * std::sin(2.0 * M_PI * root * 1.25 * t) +
                   0.3 * std::sin(2.0 * M_PI * root * 1.5 * t);
        double fade = std::min(1.0, std::min(t, 3.0 - t) * 10.0);
        pcm[size_t(i)] = short(std::lround(v * fade * 9000.0));
    }
    lame_t lame = lame_init();
    if (!lame)
        return false;
    lame_set_num_channels(lame, 1);
    lame_set_in_samplerate(lame, kMusicGenRate);
    lame_set_out_samplerate(lame, kMusicGenRate);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 64);
    lame_set_quality(lame, 7);
    if (lame_init_params(lame) < 0)
    {
        lame_close(lame);
        return false;
    }
    std::vector<unsigned char> mp3(size_t(frames) * 5 / 4 + 7200);
    int n = lame_encode_buffer(lame, pcm.data(), nullptr, frames, mp3.data(), int(mp3.size()));
    int m = n >= 0 ? lame_encode_flush(lame, mp3.data() + n, int(mp3.size()) - n) : -1;
    lame_close(lame);
    if (n < 0 || m < 0)
        return false;
    return DatagenWriteFile(ctx.buildDir + relative, mp3.data(), size_t(n + m));
}

bool GenerateSounds(const DatagenContext& ctx)
{
    for (int id = 0; id < GAME_SOUND_COUNT; ++id)
    {
        // The effect run's second entry names no file ("fx/.wav"): it stays silent.
        if (strcmp(kGameSoundFiles[id], "data/sounds/fx/.wav") == 0)
            continue;
        if (!SoundGenWrite(ctx, kGameSoundFiles[id], SoundGenIsLoop(id)))
            return false;
    }
    for (const char* file : kGameSourceOwnFiles)
        if (!SoundGenWrite(ctx, file, false))
            return false;
    for (int i = 0; i < kVoiceLineCount; ++i)
        if (!SoundGenWrite(ctx, std::string("data/sounds/voice/") + kVoiceLines[i].name + ".wav", false))
            return false;
    // The ambient loops: the ocean, the sample match's own ambience and the hangar's workshop.
    // The level-up jingle, streamed on the voice-over source.
    if (!SoundGenWrite(ctx, "data/sounds/levelup.wav", false))
        return false;
    // The 3D card's turn, streamed when a flipped card reaches its frame.
    if (!SoundGenWrite(ctx, "data/sounds/cards/flip2.wav", false))
        return false;
    // The card-pack table: the two tension beds under the dealt cards and the gather and shuffle rustles.
    for (const char* file : {"data/sounds/cards/tension_gamble1.wav", "data/sounds/cards/tension_gamble2.wav"})
        if (!SoundGenWrite(ctx, file, true))
            return false;
    for (const char* file : {"data/sounds/cards/shuffle_snd1.wav", "data/sounds/cards/shuffle_snd2.wav"})
        if (!SoundGenWrite(ctx, file, false))
            return false;
    // The wheeled vehicles' and the boats' engine loops and the tank wreck's burst, drowning and vanishing,
    // near and far.
    for (const char* file : {"data/sounds/objects/truck.wav", "data/sounds/objects/boat_engine.wav"})
        if (!SoundGenWrite(ctx, file, true))
            return false;
    for (const char* file : {"data/sounds/events/tank_death.wav", "data/sounds/events/tank_death_dist.wav",
                             "data/sounds/events/tank_drown.wav", "data/sounds/events/tank_disappear.wav",
                             "data/sounds/events/tank_disappear_dist.wav"})
        if (!SoundGenWrite(ctx, file, false))
            return false;
    for (const char* file : {"data/sounds/ambient/Ocean.wav", "data/sounds/ambient/sample_meadow.wav",
                             "data/sounds/ambient/Menu.wav"})
        if (!SoundGenWrite(ctx, file, true))
            return false;
    int track = 0;
    for (const char* name : {"menu0", "menu1", "game0", "game1", "game2", "game3", "game4", "win", "loose", "tie"})
        if (!SoundGenMusic(ctx, std::string("data/sounds/music/") + name + ".mp3", track++))
            return false;
    return true;
}
}

DATAGEN_STEP(sounds, 30, GenerateSounds);
