#pragma once
// Decoders behind the audio engine layer: a byte source (AudioFile) reading either through the file
// callbacks the engine was given or straight from disk, and decoders that turn a file into signed 16-bit
// interleaved PCM: our own WAV reader (PCM 8/16/24/32-bit, float 32-bit, mono or stereo, the extensible
// header included) and MP3 through libmpg123. Everything here runs on the thread that calls the engine.
#include <cstdint>
#include <memory>
#include <vector>

// The engine's file callbacks; the answers are AudioResult codes (0 success).
using AudioFileOpenFn = int (*)(const char* name, int unicode, unsigned int* fileSize, void** handle,
                                void** userData);
using AudioFileCloseFn = int (*)(void* handle, void* userData);
using AudioFileReadFn = int (*)(void* handle, void* buffer, unsigned int sizeBytes, unsigned int* bytesRead,
                                void* userData);
using AudioFileSeekFn = int (*)(void* handle, unsigned int position, void* userData);

struct AudioFileCallbacks
{
    AudioFileOpenFn open = nullptr;
    AudioFileCloseFn close = nullptr;
    AudioFileReadFn read = nullptr;
    AudioFileSeekFn seek = nullptr;
    bool IsSet() const { return open && close && read && seek; }
};

// A readable, seekable byte source. Reads past the end return fewer bytes, never fail.
class AudioFile
{
public:
    AudioFile() = default;
    ~AudioFile();
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;

    // Opens through the callbacks when they are set, else from disk. Returns an AudioResult code.
    int Open(const char* name, const AudioFileCallbacks& callbacks);
    // A source over bytes held in memory (tests and in-memory samples).
    void OpenMemory(std::vector<uint8_t> bytes);
    void Close();

    size_t Read(void* buffer, size_t size);
    bool Seek(uint64_t position);
    uint64_t Tell() const { return position; }
    uint64_t Size() const { return size; }

private:
    AudioFileCallbacks callbacks;
    void* handle = nullptr;
    void* userData = nullptr;
    void* diskFile = nullptr; // FILE* when reading from disk
    std::vector<uint8_t> memory;
    bool inMemory = false;
    bool open = false;
    uint64_t position = 0;
    uint64_t size = 0;
};

// Decodes to interleaved int16 frames.
class AudioDecoder
{
public:
    virtual ~AudioDecoder() = default;
    int Channels() const { return channels; }
    int Rate() const { return rate; }
    // Total frames, or -1 when the decoder cannot tell.
    int64_t TotalFrames() const { return totalFrames; }
    // True when TotalFrames is exact rather than an estimate.
    bool IsExactLength() const { return exactLength; }
    // Reads up to `frames` frames; returns the count read, 0 at the end or on a decoding error.
    virtual int64_t Read(int16_t* out, int64_t frames) = 0;
    // Moves to a frame; false when the decoder cannot.
    virtual bool SeekFrame(int64_t frame) = 0;

protected:
    int channels = 0;
    int rate = 0;
    int64_t totalFrames = -1;
    bool exactLength = false;
};

// The format of a WAV file as the reader saw it.
struct WavFormat
{
    int channels = 0;
    int rate = 0;
    int bitsPerSample = 0;
    bool isFloat = false;
    uint64_t dataOffset = 0;
    uint64_t frameCount = 0; // whole frames present in the file (a truncated data chunk is cut)
};

// Parses the RIFF header and chunks; false (with a reason) for anything malformed or unsupported.
bool ReadWavHeader(AudioFile& file, WavFormat* format, const char** reason);

// Opens the right decoder for the file's contents (WAV by its RIFF header, MP3 otherwise); takes the file.
// Returns null and a reason when the file is neither.
std::unique_ptr<AudioDecoder> OpenAudioDecoder(std::unique_ptr<AudioFile> file, const char** reason);

// Decodes a whole file; false when it cannot be decoded or holds no frames.
bool DecodeAll(AudioDecoder& decoder, std::vector<int16_t>* samples);
