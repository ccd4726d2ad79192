/*
 * Turns a byte source into interleaved 16-bit PCM. OpenAudioDecoder looks at the first four bytes:
 * RIFF files go through ReadWavHeader, whose result drives a WavDecoder, and anything else is
 * handed to libmpg123 in an Mp3Decoder, which counts as usable only once Start has succeeded. Each
 * decoder owns its AudioFile and pulls bytes through it, so memory, disk and callback sources look
 * alike from above. The file position is shared state: parsing, seeking and reading all move it,
 * which is why the code seeks before it hands a file on.
 */
#include "SDK/Sound/AudioDecoder.h"
#include "SDK/utils/FileDisk.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace
{
// AudioFile::Open returns this when the disk file cannot be opened and when an open callback
// reports success but gives no handle.
constexpr int kAudioFileNotFound = 23;
// Sample files larger than this are refused rather than decoded into memory (bytes).
constexpr uint64_t kMaxWavBytes = 1ull << 31;

// The top byte is widened to unsigned before the shift, since a value of 128 or more shifted by 24
// would not fit a signed int.
uint32_t WavLe32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t WavLe16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Reads one little-endian sample of the given width. ReadWavHeader has already limited bits to 8,
// 16, 24 or 32, so the default case means 32-bit integers.
int16_t WavToInt16(const uint8_t* p, int bits, bool isFloat)
{
    if (isFloat)
    {
        float f;
        memcpy(&f, p, 4);
        // Only NaN differs from itself. It has to become silence here because clamp would let it
        // through and converting it to an integer is undefined.
        if (!(f == f))
            f = 0.0f;
        f = std::clamp(f, -1.0f, 1.0f);
        // Scaling by 32767 keeps +1.0 in range; 0.5 gives 16383.5, cut to 16383, and -1.0 gives
        // -32767.
        return int16_t(f * 32767.0f);
    }
    switch (bits)
    {
    case 8:
        // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and
        // 255 becomes 32512.
        return int16_t((int(p[0]) - 128) << 8);
    case 16:
        return int16_t(WavLe16(p));
    case 24:
        // Keeps the upper two of three bytes: the sample 0x123456, stored as 56 34 12, becomes
        // 0x1234.
        return int16_t(p[1] | (p[2] << 8));
    default:
        return int16_t(p[2] | (p[3] << 8));
    }
}

// Expects a format that ReadWavHeader accepted, so the frame size is never zero. cursor counts
// frames from the start of the sample data.
class WavDecoder : public AudioDecoder
{
public:
    WavDecoder(std::unique_ptr<AudioFile> source, const WavFormat& wav) : file(std::move(source)), format(wav)
    {
        channels = wav.channels;
        rate = wav.rate;
        totalFrames = int64_t(wav.frameCount);
        exactLength = true;
        file->Seek(format.dataOffset);
    }

    int64_t Read(int16_t* out, int64_t frames) override
    {
        // Stopping at frameCount keeps chunks that follow the sample data from being played as
        // sound.
        int64_t left = int64_t(format.frameCount) - cursor;
        frames = std::min(frames, left);
        if (frames <= 0)
            return 0;
        size_t frameBytes = size_t(format.channels) * size_t(format.bitsPerSample / 8);
        int64_t done = 0;
        uint8_t chunk[4096];
        // Whole frames only, so no frame is split between two reads: 24-bit stereo has 6-byte
        // frames, giving 682 frames or 4092 bytes per pass.
        const int64_t framesPerChunk = int64_t(sizeof(chunk) / frameBytes);
        while (done < frames)
        {
            int64_t want = std::min(frames - done, framesPerChunk);
            size_t got = file->Read(chunk, size_t(want) * frameBytes) / frameBytes;
            for (size_t i = 0; i < got * size_t(format.channels); ++i)
                out[size_t(done) * size_t(format.channels) + i] =
                    WavToInt16(chunk + i * size_t(format.bitsPerSample / 8), format.bitsPerSample, format.isFloat);
            done += int64_t(got);
            // A short read means the source has ended or failed; the frames converted so far are
            // still returned.
            if (int64_t(got) < want)
                break;
        }
        cursor += done;
        return done;
    }

    bool SeekFrame(int64_t frame) override
    {
        // The position just past the last frame is allowed; the next Read then returns 0.
        if (frame < 0 || frame > int64_t(format.frameCount))
            return false;
        size_t frameBytes = size_t(format.channels) * size_t(format.bitsPerSample / 8);
        if (!file->Seek(format.dataOffset + uint64_t(frame) * frameBytes))
            return false;
        cursor = frame;
        return true;
    }

private:
    std::unique_ptr<AudioFile> file;
    WavFormat format;
    int64_t cursor = 0;
};

// A failed source read arrives here as fewer bytes or 0, so libmpg123 sees it as the end of the
// data.
mpg123_ssize_t Mp3ReadCallback(void* handle, void* buffer, size_t size)
{
    return mpg123_ssize_t(static_cast<AudioFile*>(handle)->Read(buffer, size));
}

off_t Mp3SeekCallback(void* handle, off_t offset, int whence)
{
    AudioFile* file = static_cast<AudioFile*>(handle);
    // Offsets are relative to the start, the current position or the end, and are turned into the
    // absolute position that AudioFile::Seek needs.
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(file->Tell()) : int64_t(file->Size());
    int64_t target = base + int64_t(offset);
    if (target < 0 || !file->Seek(uint64_t(target)))
        return -1;
    return off_t(target);
}

bool Mp3LibraryReady()
{
    // The library is initialised once per process, and the outcome is kept: after a failure, later
    // calls return false without trying again.
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = mpg123_init() == MPG123_OK; });
    return ready;
}

class Mp3Decoder : public AudioDecoder
{
public:
    explicit Mp3Decoder(std::unique_ptr<AudioFile> source) : file(std::move(source)) {}
    ~Mp3Decoder() override
    {
        // This body runs before the members are destroyed, so the AudioFile that libmpg123 reads
        // from still exists while the handle is closed. The handle is null if Start never created
        // one.
        if (handle)
        {
            mpg123_close(handle);
            mpg123_delete(handle);
        }
    }

    bool Start(const char** reason)
    {
        if (!Mp3LibraryReady())
        {
            *reason = "the MP3 decoder cannot start";
            return false;
        }
        int error = MPG123_OK;
        handle = mpg123_new(nullptr, &error);
        if (!handle)
        {
            *reason = "the MP3 decoder cannot start";
            return false;
        }
        mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // Clears the accepted output formats, then allows only signed 16-bit at each supported
        // rate, because Read counts two bytes per sample.
        mpg123_format_none(handle);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i)
            mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        // The reader callbacks must be in place before the handle is opened. libmpg123 gets only a
        // raw pointer; the file stays owned by this object.
        if (mpg123_replace_reader_handle(handle, &Mp3ReadCallback, &Mp3SeekCallback, nullptr) != MPG123_OK ||
            mpg123_open_handle(handle, file.get()) != MPG123_OK)
        {
            *reason = "not a WAV or MP3 file";
            return false;
        }
        long fileRate = 0;
        int fileChannels = 0, encoding = 0;
        // Asking for the format makes libmpg123 search for the first frame, so data without MPEG
        // audio is turned away here.
        if (mpg123_getformat(handle, &fileRate, &fileChannels, &encoding) != MPG123_OK || fileRate <= 0 ||
            fileChannels < 1 || fileChannels > 2 || encoding != MPG123_ENC_SIGNED_16)
        {
            *reason = "not a WAV or MP3 file";
            return false;
        }
        // Fix the format so that it cannot change mid-stream.
        mpg123_format_none(handle);
        mpg123_format(handle, fileRate, fileChannels, MPG123_ENC_SIGNED_16);
        rate = int(fileRate);
        channels = fileChannels;
        // Scans the whole stream for its length, which is otherwise guessed from the start of the
        // file. exactLength stays false all the same.
        mpg123_scan(handle);
        off_t length = mpg123_length(handle);
        totalFrames = length > 0 ? int64_t(length) : -1;
        return true;
    }

    int64_t Read(int16_t* out, int64_t frames) override
    {
        size_t frameBytes = size_t(channels) * 2;
        size_t wanted = size_t(frames) * frameBytes;
        size_t doneBytes = 0;
        while (doneBytes < wanted)
        {
            size_t got = 0;
            int result = mpg123_read(handle, reinterpret_cast<unsigned char*>(out) + doneBytes, wanted - doneBytes, &got);
            doneBytes += got;
            // A format notice is not an error and may come without any data, so it must be tested
            // before the check for an empty result.
            if (result == MPG123_NEW_FORMAT)
                continue;
            if (result != MPG123_OK || got == 0)
                break;
        }
        return int64_t(doneBytes / frameBytes);
    }

    // libmpg123 counts positions in samples per channel, which are the frames used here.
    bool SeekFrame(int64_t frame) override { return mpg123_seek(handle, off_t(frame), SEEK_SET) >= 0; }

private:
    std::unique_ptr<AudioFile> file;
    mpg123_handle* handle = nullptr;
};
}

AudioFile::~AudioFile() { Close(); }

int AudioFile::Open(const char* name, const AudioFileCallbacks& fileCallbacks)
{
    // Lets one object be opened repeatedly without leaking the previous source.
    Close();
    if (!name)
        return 37;
    if (fileCallbacks.IsSet())
    {
        unsigned int fileSize = 0;
        void* fileHandle = nullptr;
        void* fileUser = nullptr;
        int result = fileCallbacks.open(name, 0, &fileSize, &fileHandle, &fileUser);
        if (result != 0)
            return result;
        if (!fileHandle)
            return kAudioFileNotFound;
        // Stored only after the open succeeded, so Close never passes a handle from a failed open
        // to the close callback.
        callbacks = fileCallbacks;
        handle = fileHandle;
        userData = fileUser;
        size = fileSize;
    }
    else
    {
        const int fd = OpenRegularFileForReading(name);
        FILE* f = fd >= 0 ? fdopen(fd, "rb") : nullptr;
        if (!f)
        {
            // A successful fdopen hands the descriptor to the stream, which fclose later releases;
            // if it fails, the descriptor must be closed here.
            if (fd >= 0)
                close(fd);
            return kAudioFileNotFound;
        }
        fseek(f, 0, SEEK_END);
        long length = ftell(f);
        fseek(f, 0, SEEK_SET);
        diskFile = f;
        size = length > 0 ? uint64_t(length) : 0;
    }
    open = true;
    position = 0;
    return 0;
}

void AudioFile::OpenMemory(std::vector<uint8_t> bytes)
{
    Close();
    memory = std::move(bytes);
    inMemory = true;
    open = true;
    size = memory.size();
    position = 0;
}

void AudioFile::Close()
{
    // The close callback has to run before the handle and callbacks are cleared below. Those
    // resets also make a second Close harmless.
    if (open && handle && callbacks.close)
        callbacks.close(handle, userData);
    if (diskFile)
        fclose(static_cast<FILE*>(diskFile));
    handle = userData = diskFile = nullptr;
    callbacks = AudioFileCallbacks();
    memory.clear();
    inMemory = open = false;
    position = size = 0;
}

size_t AudioFile::Read(void* buffer, size_t bytes)
{
    if (!open || bytes == 0)
        return 0;
    size_t got = 0;
    if (inMemory)
    {
        got = position < size ? size_t(std::min<uint64_t>(bytes, size - position)) : 0;
        if (got > 0) // an empty memory file has no buffer to copy from
            memcpy(buffer, memory.data() + position, got);
    }
    else if (diskFile)
        got = fread(buffer, 1, bytes, static_cast<FILE*>(diskFile));
    else
    {
        // The callbacks take 32-bit sizes: read in pieces.
        uint8_t* out = static_cast<uint8_t*>(buffer);
        while (got < bytes)
        {
            // At most 1 GiB per call: a request for 2.5 GiB becomes pieces of 1, 1 and 0.5 GiB.
            unsigned int piece = unsigned(std::min<size_t>(bytes - got, 1u << 30));
            unsigned int read = 0;
            if (callbacks.read(handle, out + got, piece, &read, userData) != 0)
                break;
            // Limits the count a callback reports to what was asked for, so got cannot pass bytes
            // and the next piece stays inside the buffer.
            read = std::min(read, piece);
            got += read;
            if (read < piece)
                break;
        }
    }
    position += got;
    return got;
}

bool AudioFile::Seek(uint64_t target)
{
    // Seeking exactly to the end is allowed, and reads from there return 0.
    if (!open || target > size)
        return false;
    if (inMemory)
        ;
    else if (diskFile)
    {
        if (fseek(static_cast<FILE*>(diskFile), long(target), SEEK_SET) != 0)
            return false;
    }
    else if (target > 0xFFFFFFFFull || callbacks.seek(handle, unsigned(target), userData) != 0)
        return false;
    // Changed only after the source has moved, so a refused seek leaves Tell as it was.
    position = target;
    return true;
}

// Walks the chunks until it meets the sample data. format is written only on success, and a null
// reason is accepted.
bool ReadWavHeader(AudioFile& file, WavFormat* format, const char** reason)
{
    const char* ignored = nullptr;
    if (!reason)
        reason = &ignored;
    uint8_t riff[12];
    if (!file.Seek(0) || file.Read(riff, 12) != 12 || memcmp(riff, "RIFF", 4) != 0 || memcmp(riff + 8, "WAVE", 4) != 0)
    {
        *reason = "no RIFF/WAVE header";
        return false;
    }
    if (file.Size() > kMaxWavBytes)
    {
        *reason = "WAV file too large";
        return false;
    }
    bool haveFormat = false;
    WavFormat wav;
    int blockAlign = 0;
    for (;;)
    {
        uint8_t header[8];
        if (file.Read(header, 8) != 8)
        {
            *reason = haveFormat ? "no data chunk" : "no fmt chunk";
            return false;
        }
        uint32_t chunkSize = WavLe32(header + 4);
        uint64_t chunkStart = file.Tell();
        // Chunks are padded to an even length: one of 5 bytes starting at 20 is followed by the
        // next header at 26. The 64-bit sum cannot wrap even for the largest chunk size.
        uint64_t next = chunkStart + chunkSize + (chunkSize & 1);
        if (memcmp(header, "fmt ", 4) == 0)
        {
            uint8_t fmt[40] = {};
            if (chunkSize < 16 || file.Read(fmt, std::min<uint32_t>(chunkSize, 40)) < 16)
            {
                *reason = "short fmt chunk";
                return false;
            }
            int tag = WavLe16(fmt);
            wav.channels = WavLe16(fmt + 2);
            wav.rate = int(WavLe32(fmt + 4));
            blockAlign = WavLe16(fmt + 12);
            wav.bitsPerSample = WavLe16(fmt + 14);
            if (tag == 0xFFFE)
            {
                if (chunkSize < 40)
                {
                    *reason = "short extensible fmt chunk";
                    return false;
                }
                tag = WavLe16(fmt + 24); // the sub-format GUID starts with the plain format tag
            }
            if (tag != 1 && tag != 3)
            {
                *reason = "compressed WAV data is not supported";
                return false;
            }
            wav.isFloat = tag == 3;
            if (wav.isFloat ? wav.bitsPerSample != 32
                            : (wav.bitsPerSample != 8 && wav.bitsPerSample != 16 && wav.bitsPerSample != 24 &&
                               wav.bitsPerSample != 32))
            {
                *reason = "unsupported sample size";
                return false;
            }
            if (wav.channels < 1 || wav.channels > 2)
            {
                *reason = "unsupported channel count";
                return false;
            }
            if (wav.rate < 1000 || wav.rate > 384000)
            {
                *reason = "unsupported sample rate";
                return false;
            }
            // Since channels and sample size were checked above, a match also proves blockAlign is
            // at least 1, which the division for frameCount relies on. 24-bit stereo must give 6.
            if (blockAlign != wav.channels * wav.bitsPerSample / 8)
            {
                *reason = "inconsistent block alignment";
                return false;
            }
            haveFormat = true;
        }
        else if (memcmp(header, "data", 4) == 0)
        {
            if (!haveFormat)
            {
                *reason = "data chunk before fmt chunk";
                return false;
            }
            uint64_t available = file.Size() > chunkStart ? file.Size() - chunkStart : 0;
            // Cuts a declared size down to the bytes present: 1000 declared with 602 present in
            // 16-bit stereo gives 602 / 4 = 150 whole frames.
            uint64_t bytes = std::min<uint64_t>(chunkSize, available);
            wav.dataOffset = chunkStart;
            wav.frameCount = bytes / uint64_t(blockAlign);
            if (wav.frameCount == 0)
            {
                *reason = "no sample frames";
                return false;
            }
            *format = wav;
            return true;
        }
        // Reached for unknown chunks and after fmt, whose bytes beyond the 40 read are skipped by
        // this seek.
        if (next > file.Size() || !file.Seek(next))
        {
            *reason = "chunk runs past the end of the file";
            return false;
        }
    }
}

std::unique_ptr<AudioDecoder> OpenAudioDecoder(std::unique_ptr<AudioFile> file, const char** reason)
{
    const char* ignored = nullptr;
    if (!reason)
        reason = &ignored;
    if (!file)
    {
        *reason = "no file";
        return nullptr;
    }
    uint8_t magic[4] = {};
    file->Seek(0);
    size_t got = file->Read(magic, 4);
    if (got == 4 && memcmp(magic, "RIFF", 4) == 0)
    {
        WavFormat wav;
        // A RIFF file that fails here is refused outright and not tried as MP3. The header reader
        // rewinds by itself.
        if (!ReadWavHeader(*file, &wav, reason))
            return nullptr;
        return std::make_unique<WavDecoder>(std::move(file), wav);
    }
    if (got < 4)
    {
        *reason = "file too short";
        return nullptr;
    }
    // The check above consumed four bytes, and libmpg123 starts reading at the current position.
    file->Seek(0);
    auto mp3 = std::make_unique<Mp3Decoder>(std::move(file));
    if (!mp3->Start(reason))
        return nullptr;
    return mp3;
}

// Decodes from the decoder's current position, so one that has already been read yields only the
// rest. Earlier contents of samples are dropped.
bool DecodeAll(AudioDecoder& decoder, std::vector<int16_t>* samples)
{
    samples->clear();
    const int channels = decoder.Channels();
    if (channels < 1)
        return false;
    // Only saves reallocations; the loop below does not depend on the length, which may be unknown
    // or an estimate.
    if (decoder.TotalFrames() > 0)
        samples->reserve(size_t(decoder.TotalFrames()) * size_t(channels));
    int16_t block[8192];
    const int64_t framesPerBlock = int64_t(sizeof(block) / sizeof(block[0])) / channels;
    for (;;)
    {
        // The end and a decoding error look the same here, so an error partway keeps what was
        // decoded and the result is still true.
        int64_t got = decoder.Read(block, framesPerBlock);
        if (got <= 0)
            break;
        samples->insert(samples->end(), block, block + got * channels);
    }
    return !samples->empty();
}
