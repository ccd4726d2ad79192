// The audio decoders (our WAV reader, MP3 through libmpg123) over arbitrary bytes held in memory.
#include "SDK/Sound/AudioDecoder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    auto file = std::make_unique<AudioFile>();
    file->OpenMemory(std::vector<uint8_t>(data, data + size));
    std::unique_ptr<AudioDecoder> decoder = OpenAudioDecoder(std::move(file), nullptr);
    if (!decoder)
        return 0;
    if (decoder->Channels() < 1 || decoder->Channels() > 2 || decoder->Rate() <= 0)
        __builtin_trap();
    int16_t block[4096];
    int64_t total = 0;
    for (int i = 0; i < 64; ++i)
    {
        int64_t got = decoder->Read(block, 4096 / decoder->Channels());
        if (got < 0 || got > 4096 / decoder->Channels())
            __builtin_trap();
        if (got == 0)
            break;
        total += got;
    }
    // A WAV decoder never yields more frames than its header promised (an MP3 length is only an estimate).
    if (decoder->IsExactLength() && total > decoder->TotalFrames())
        __builtin_trap();
    decoder->SeekFrame(0);
    decoder->Read(block, 16);
    return 0;
}
