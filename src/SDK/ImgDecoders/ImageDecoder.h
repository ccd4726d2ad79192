#pragma once
// Image decoders: header readers that say what an image is without decoding its pixels. Six decoders are
// made at start-up and registered in this order: DDS, PNG, PSD, PVR, RAW, TGA; FindDecoder gives a file
// to the first one that accepts its name. Only DDS, PNG and PVR accept anything. Parsing the headers
// belongs to the texture loader's partial reads and grows here with it; normal loads choose their path
// by extension (ImageFile.h), not through this pool.
#include "SDK/DataStructures/ManagedArray.h"

class ImageDecoder : public ManagedArray<ImageDecoder, 128>
{
public:
    ImageDecoder() = default;
    ~ImageDecoder() override = default;

    virtual bool CanDecode(const char* fileName) const { (void)fileName; return false; }
    virtual bool IsSupported(const void* memory) const { (void)memory; return false; }
    // Parses the header of the current source; the base has no format to parse.
    virtual void Decode();

    // Takes the name as the source (no memory source) and records whether this decoder accepts it.
    void SetSourceName(const char* fileName);
    bool IsValid() const { return m_valid; }
    const char* GetSourceName() const { return m_sourceName; }

protected:
    char m_sourceName[256] = {};
    const void* m_sourceMemory = nullptr;
    bool m_valid = false;
};

class DDSDecoder : public ImageDecoder
{
public:
    bool CanDecode(const char* fileName) const override;
    bool IsSupported(const void*) const override { return true; }
};

class PNGDecoder : public ImageDecoder
{
public:
    bool CanDecode(const char* fileName) const override;
    bool IsSupported(const void*) const override { return true; }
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
