#pragma once
// Image decoders: header readers that say what an image is (format, size, mip levels, where each level
// starts and how many bytes it has) without decoding pixels, so a caller can read only some levels of a
// file. Six decoders are made at start-up and registered in this order: DDS, PNG, PSD, PVR, RAW, TGA;
// FindDecoder gives a file to the first one that accepts its name. Only DDS, PNG and PVR accept anything.
// A decoder describes one source at a time and parses lazily: every query parses first when needed.
// Main thread only (the decoders are shared single instances).
//
// Headers are checked: unknown FourCCs and pixel formats, sides above 16384 and more levels than the
// chain has leave the decoder without format and with 0 levels.
#include "SDK/DataStructures/Array.h"
#include "SDK/DataStructures/ManagedArray.h"
#include "SDK/Graphics/Texture/TextureFormat.h"

#include <cstdint>

class ImageDecoder : public ManagedArray<ImageDecoder, 128>
{
public:
    static constexpr int kMaxLevels = 32;

    ImageDecoder() = default;
    ~ImageDecoder() override;

    virtual bool CanDecode(const char* fileName) const { (void)fileName; return false; }
    virtual bool IsSupported(const void* memory) const { (void)memory; return false; }
    // Parses the header of the current source; the base has no format to parse.
    virtual void Decode();
    // Copies length bytes from offset of the source into destination; returns the count copied (0 when
    // invalid or unreadable). Files are reopened through FileSystem for every read.
    virtual size_t ReadBytes(void* destination, uint32_t offset, uint32_t length);

    // Takes the name as the source (no memory source), clears the parsed header and records whether this
    // decoder accepts the name.
    void SetSourceName(const char* fileName);
    // Like FindDecoder for this decoder alone.
    bool OpenFile(const char* fileName) { SetSourceName(fileName); return m_valid; }
    // An image in memory of `size` bytes (kept, not copied) as the source.
    void OpenMemory(const void* memory, size_t size);
    bool IsValid() const { return m_valid; }
    const char* GetSourceName() const { return m_sourceName; }

    // Queries (each parses the header first when needed).
    bool IsParsed();
    uint32_t GetWidth();
    uint32_t GetHeight();
    TextureFormat GetFormat();
    int32_t GetLevelCount();
    uint32_t LevelOffset(int32_t level);
    uint32_t DataSizeFrom(int32_t level);
    // Size of one level, or of all levels for -1.
    uint32_t LevelSize(int32_t level);
    uint32_t TotalDataSize() { return LevelSize(-1); }
    // Reads one level into the decoder's byte buffer; null when it cannot be read whole.
    const uint8_t* ReadLevel(int32_t level);
    // The 52-byte PVR header of a PVR source (null otherwise).
    const uint8_t* GetContainerHeader();
    int32_t GetContainerKind() { EnsureParsed(); return m_containerKind; }

protected:
    void EnsureParsed();
    void ClearParsed();
    // Level sizes of a block or pixel layout, after the checks; false leaves the decoder unparsed.
    bool SetChain(TextureFormat format, uint32_t width, uint32_t height, uint32_t levels, uint32_t dataOffset);

    char m_sourceName[256] = {};
    const void* m_sourceMemory = nullptr;
    size_t m_sourceSize = 0;
    bool m_valid = false;
    Array<uint8_t> m_bytes;

    bool m_parsed = false;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    TextureFormat m_format = TextureFormat::R8;
    int32_t m_levels = 0;
    uint32_t m_dataOffset = 0;
    int32_t m_containerKind = 0;
    uint8_t* m_containerHeader = nullptr;
    int32_t m_containerHeaderSize = 0;
    int32_t m_reserved = 0;
    uint32_t m_levelSizes[kMaxLevels] = {};
};

class DDSDecoder : public ImageDecoder
{
public:
    bool CanDecode(const char* fileName) const override;
    bool IsSupported(const void*) const override { return true; }
    void Decode() override;
};

// Decodes the whole picture; its "level 0" is the decoded pixels (premultiplied RGBA, RGB or grey).
class PNGDecoder : public ImageDecoder
{
public:
    bool CanDecode(const char* fileName) const override;
    bool IsSupported(const void*) const override { return true; }
    void Decode() override;
    size_t ReadBytes(void* destination, uint32_t offset, uint32_t length) override;

private:
    Array<uint8_t> m_pixels;
};

class PSDDecoder : public ImageDecoder
{
public:
    void Decode() override {}
};

class PVRDecoder : public ImageDecoder
{
public:
    bool CanDecode(const char* fileName) const override;
    bool IsSupported(const void*) const override { return true; }
    void Decode() override;
};

class RAWDecoder : public ImageDecoder
{
};

class TGADecoder : public ImageDecoder
{
};

// The first registered decoder that accepts the name, or null.
ImageDecoder* FindDecoder(const char* fileName);
// Makes the six start-up decoders once (later calls do nothing).
void CreateImageDecoders();
