/*
 * Feeds audio files built in memory to the common decoder entry and checks the 16-bit samples, or
 * the refusal, that comes back. WAV bytes are put together by a helper and then cut, reordered or
 * extended to reach the parser's edge cases. The MP3 input is encoded on the spot with LAME. In
 * each test the bytes pass through DecoderOver, which yields either a decoder to drain with
 * DecodeAll or null with a reason.
 */
#include "SDK/Sound/AudioDecoder.h"

#include "SoundTestUtil.h"

#include <lame/lame.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// The file object owns a copy of the bytes and is moved into the decoder entry, so the caller's
// string need not outlive the call. Copying by iterators keeps zero bytes.
std::unique_ptr<AudioDecoder> DecoderOver(const std::string& bytes, const char** reason)
{
    auto file = std::make_unique<AudioFile>();
    file->OpenMemory(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return OpenAudioDecoder(std::move(file), reason);
}

// Frames that contain zero bytes must be passed as a std::string with an explicit length, since a
// bare literal would end at the first zero.
std::string Repeat(const std::string& frame, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += frame;
    return out;
}
}

TEST(WavDecoder, DecodesEverySupportedEncodingToInt16)
{
    using soundtest::WavBytes;
    // Each frame encodes the value one half (and minus one half for the second channel).
    float half = 0.5f, minusHalf = -0.5f;
    std::string f32(reinterpret_cast<const char*>(&half), 4), f32n(reinterpret_cast<const char*>(&minusHalf), 4);
    // Expected values: 8-bit samples are unsigned around 128, so 0xC0 gives (192 - 128) x 256 =
    // 16384. Wider integers are little-endian and keep their top 16 bits, so 0x400000 becomes
    // 0x4000 = 16384. Floats come out as 16383, which fits 0.5 x 32767 = 16383.5 cut towards zero.
    // The trailing 3 is the WAV format tag for float.
    struct Case
    {
        const char* label;
        std::string file;
        int channels;
        int16_t first, second;
    } cases[] = {
        {"8-bit mono", WavBytes(1, 8000, 8, Repeat("\xC0", 10)), 1, 16384, 16384},
        {"16-bit mono", WavBytes(1, 8000, 16, Repeat(std::string("\x00\x40", 2), 10)), 1, 16384, 16384},
        {"16-bit stereo", WavBytes(2, 8000, 16, Repeat(std::string("\x00\x40\x00\xC0", 4), 10)), 2, 16384, -16384},
        {"24-bit mono", WavBytes(1, 8000, 24, Repeat(std::string("\x00\x00\x40", 3), 10)), 1, 16384, 16384},
        {"32-bit mono", WavBytes(1, 8000, 32, Repeat(std::string("\x00\x00\x00\x40", 4), 10)), 1, 16384, 16384},
        {"float stereo", WavBytes(2, 8000, 32, Repeat(f32 + f32n, 10), 3), 2, 16383, -16383},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const char* reason = "";
        auto decoder = DecoderOver(c.file, &reason);
        ASSERT_TRUE(decoder) << reason;
        EXPECT_EQ(decoder->Channels(), c.channels);
        EXPECT_EQ(decoder->Rate(), 8000);
        EXPECT_EQ(decoder->TotalFrames(), 10);
        std::vector<int16_t> pcm;
        ASSERT_TRUE(DecodeAll(*decoder, &pcm));
        ASSERT_EQ(pcm.size(), size_t(10 * c.channels));
        EXPECT_EQ(pcm[0], c.first);
        // For mono this is the first sample again, which is why those rows repeat the same value.
        EXPECT_EQ(pcm[c.channels - 1], c.second);
        EXPECT_EQ(pcm.back(), c.second);
    }
}

TEST(WavDecoder, SkipsUnknownChunksAndCutsATruncatedDataChunk)
{
    using soundtest::PutLe;
    std::string file = soundtest::WavBytes(1, 8000, 16, Repeat(std::string("\x01\x00", 2), 100));
    // Insert an odd-sized LIST chunk (with its pad byte) between fmt and data.
    std::string list = "LIST";
    // The stored length of 3 leaves out the pad byte; a reader that skipped only 3 bytes would
    // look for the next chunk one byte early.
    PutLe(list, 3, 4);
    list += "abc";
    list.push_back('\0');
    // Offset 36 is where the data chunk begins: 12 bytes of RIFF header plus 24 of fmt chunk.
    file.insert(36, list);
    // Cut the last 51 bytes: 74 whole frames remain, plus half a frame that must be dropped.
    file.resize(file.size() - 51);
    const char* reason = "";
    auto decoder = DecoderOver(file, &reason);
    ASSERT_TRUE(decoder) << reason;
    // The data header still announces 200 bytes but 149 are left, so the count must come from what
    // is present: 149 / 2 = 74.
    EXPECT_EQ(decoder->TotalFrames(), 74);
    std::vector<int16_t> pcm;
    ASSERT_TRUE(DecodeAll(*decoder, &pcm));
    EXPECT_EQ(pcm.size(), 74u);
    EXPECT_EQ(pcm[73], 1);
}

TEST(WavDecoder, RejectsMalformedFilesWithAReason)
{
    using soundtest::WavBytes;
    std::string good = WavBytes(1, 8000, 16, std::string(20, '\0'));
    // The pieces of the good file are its RIFF header up to 12, fmt from 12 to 36, and data from
    // 36 on.
    std::string dataFirst = "RIFF" + good.substr(4, 8) + good.substr(36) + good.substr(12, 24);
    // The size bytes read as 0x7FFFFFFF, far past the end of the file, so adding it to a position
    // must not wrap round and pass the bounds check.
    std::string hugeChunk = good.substr(0, 12) + "junk" + std::string("\xFF\xFF\xFF\x7F", 4) + good.substr(12);
    // The three-channel row carries 24 bytes, four whole 6-byte frames, so that the channel count
    // is its only defect.
    struct Case
    {
        const char* label;
        std::string file;
    } cases[] = {
        {"empty", ""},
        {"too short", "RIF"},
        {"header only", good.substr(0, 12)},
        {"fmt cut short", good.substr(0, 30)},
        {"no data chunk", good.substr(0, 36)},
        {"data before fmt", dataFirst},
        {"chunk past the end", hugeChunk},
        {"compressed", WavBytes(1, 8000, 16, std::string(20, '\0'), 2)},
        {"no channels", WavBytes(0, 8000, 16, std::string(20, '\0'))},
        {"three channels", WavBytes(3, 8000, 16, std::string(24, '\0'))},
        {"12-bit samples", WavBytes(1, 8000, 12, std::string(20, '\0'))},
        {"zero rate", WavBytes(1, 0, 16, std::string(20, '\0'))},
        {"no frames", WavBytes(1, 8000, 16, "")},
        {"random bytes", std::string(64, '\x5A')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Starting from null proves that the decoder entry supplied the reason itself.
        const char* reason = nullptr;
        EXPECT_FALSE(DecoderOver(c.file, &reason));
        EXPECT_NE(reason, nullptr);
    }
}

TEST(Mp3Decoder, DecodesAnEncodedSineThroughTheSameEntry)
{
    const int rate = 44100, frames = rate / 2;
    std::vector<short> pcm(frames);
    for (int i = 0; i < frames; ++i)
        pcm[size_t(i)] = short(12000 * std::sin(2.0 * M_PI * 440.0 * i / rate));
    lame_t lame = lame_init();
    lame_set_num_channels(lame, 1);
    lame_set_in_samplerate(lame, rate);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 64);
    ASSERT_GE(lame_init_params(lame), 0);
    // LAME advises 1.25 x samples + 7200 bytes for the worst case; this is 51300 against about
    // 34763.
    std::vector<unsigned char> mp3(size_t(frames) * 2 + 7200);
    int n = lame_encode_buffer(lame, pcm.data(), nullptr, frames, mp3.data(), int(mp3.size()));
    ASSERT_GE(n, 0);
    // The encoder holds back samples until flushed, so without this the end of the sine would be
    // missing. It appends after the first n bytes, which is why n must not be negative.
    int m = lame_encode_flush(lame, mp3.data() + n, int(mp3.size()) - n);
    lame_close(lame);
    std::string bytes(reinterpret_cast<char*>(mp3.data()), size_t(n + m));

    const char* reason = "";
    auto decoder = DecoderOver(bytes, &reason);
    ASSERT_TRUE(decoder) << reason;
    EXPECT_EQ(decoder->Rate(), rate);
    EXPECT_EQ(decoder->Channels(), 1);
    std::vector<int16_t> out;
    ASSERT_TRUE(DecodeAll(*decoder, &out));
    // The encoder adds padding frames at both ends; the length must still be about half a second.
    EXPECT_GT(out.size(), size_t(frames * 9 / 10));
    // An MP3 frame here holds 1152 samples, so the upper limit is 22050 + 4608 = 26658.
    EXPECT_LT(out.size(), size_t(frames + 4 * 1152));
    int peak = 0;
    for (int16_t s : out)
        peak = std::max(peak, std::abs(int(s)));
    // Lossy coding shifts the peak of 12000, so only a loose lower limit is tested.
    EXPECT_GT(peak, 8000);
    // DecodeAll has run to the end, so a full read now shows that the decoder can be rewound and
    // used again.
    ASSERT_TRUE(decoder->SeekFrame(0));
    int16_t again[64];
    EXPECT_EQ(decoder->Read(again, 64), 64);
}
