#pragma once
// The PowerVR texture container header (version 3, 52 bytes, little-endian) and our own reading of the
// legacy version 2 header. Implemented by the platform layer (platforms/linux/PVRTools.cpp), which stands
// in for the vendor's tools kit.
#include <cstddef>
#include <cstdint>

constexpr uint32_t kPVRVersion3 = 0x03525650u;
constexpr uint32_t kPVRLegacyMagic = 0x21525650u; // "PVR!" at offset 44 of a version 2 header

#pragma pack(push, 4)
struct PVRHeaderV3
{
    uint32_t version;
    uint32_t flags;
    uint64_t pixelFormat; // compressed id (high word 0) or channel names (low) and bit rates (high)
    uint32_t colourSpace; // 0 linear, 1 sRGB
    uint32_t channelType; // 0 unsigned byte normalised, 4 as used for 5-6-5
    uint32_t height;
    uint32_t width;
    uint32_t depth;
    uint32_t surfaces;
    uint32_t faces;
    uint32_t mipLevels;
    uint32_t metadataSize;
};
#pragma pack(pop)
static_assert(sizeof(PVRHeaderV3) == 52, "PVR version 3 header is 52 bytes");

// Reads a header from 52 bytes: a version 3 header as it is, a legacy version 2 header converted.
// False when the bytes are neither.
bool ReadPVRHeader(const uint8_t* bytes, size_t size, PVRHeaderV3* out);
// Converts a legacy version 2 header (52 bytes) into the version 3 form; false when it is not one.
bool ConvertLegacyPVRHeader(const uint8_t* bytes, PVRHeaderV3* out);
// Byte size of one mip level (one surface, one face); 0 for a layout we cannot size.
uint64_t PVRLevelSize(const PVRHeaderV3& header, uint32_t level);
// Size of every level, face and surface the header describes; 0 for a layout we cannot size.
uint64_t PVRDataSize(const PVRHeaderV3& header);
// Bits per pixel of the header's pixel format (0 when unknown).
uint32_t PVRBitsPerPixel(const PVRHeaderV3& header);
// Channel names and rates packed as the header stores them ("rgba", 8,8,8,8).
constexpr uint64_t PVRChannelFormat(char c0, char c1, char c2, char c3, uint8_t r0, uint8_t r1, uint8_t r2,
                                    uint8_t r3)
{
    return uint64_t(uint8_t(c0)) | uint64_t(uint8_t(c1)) << 8 | uint64_t(uint8_t(c2)) << 16 |
           uint64_t(uint8_t(c3)) << 24 | uint64_t(r0) << 32 | uint64_t(r1) << 40 | uint64_t(r2) << 48 |
           uint64_t(r3) << 56;
}
