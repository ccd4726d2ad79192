/*
 * Describes one image source at a time, a named file or a block of memory, and reads its mip
 * levels. Setting a source clears the old description; the first query then runs the format's
 * Decode through EnsureParsed, which for DDS and PVR reads the header with ReadBytes and passes
 * the numbers to SetChain. LevelOffset, DataSizeFrom and ReadLevel work from the size table filled
 * there. The PNG decoder instead decodes the whole picture and serves its pixels through its own
 * ReadBytes. FindDecoder sets the name on shared objects, so a later search can replace the source
 * of an earlier result.
 */
#include "SDK/ImgDecoders/ImageDecoder.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/ImgDecoders/PVRHeader.h"
#include "SDK/utils/FileSystem.h"

#include <cctype>
#include <cstring>

namespace
{
// The last three characters, lower-cased, equal the extension.
bool DecoderNameEndsWith(const char* name, const char* extension)
{
    if (!name)
        return false;
    const size_t length = strlen(name);
    // A shorter name would make length - 3 wrap around.
    if (length < 3)
        return false;
    // Only the name is lower-cased, so the extension must be passed in lower case. No dot is
    // looked for: "mydds" matches "dds" just as "my.DDS" does.
    for (size_t i = 0; i < 3; ++i)
        if (tolower(static_cast<unsigned char>(name[length - 3 + i])) != extension[i])
            return false;
    return true;
}

uint32_t DecoderLoad32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
}

ImageDecoder::~ImageDecoder() { delete[] m_containerHeader; }

void ImageDecoder::Decode()
{
    // One flag serves all decoders that inherit this body. Nothing here sets m_parsed, so each
    // query on a valid source would come back here.
    static bool ignore = false;
    if (!ignore && ReportAssert("ERROR", "NOT IMPLEMENTED", __FILE__, __LINE__, &ignore))
        DebugBreakHere();
}

void ImageDecoder::ClearParsed()
{
    m_parsed = false;
    m_width = m_height = 0;
    m_format = TextureFormat::R8;
    m_levels = 0;
    m_dataOffset = 0;
    m_containerKind = 0;
    delete[] m_containerHeader;
    // Nulled so that neither the destructor nor the next clear deletes the same block again.
    m_containerHeader = nullptr;
    m_containerHeaderSize = 0;
    memset(m_levelSizes, 0, sizeof(m_levelSizes));
}

void ImageDecoder::SetSourceName(const char* fileName)
{
    ClearParsed();
    m_sourceMemory = nullptr;
    m_sourceSize = 0;
    m_sourceName[0] = 0;
    if (fileName)
    {
        strncpy(m_sourceName, fileName, sizeof(m_sourceName) - 1);
        // strncpy writes no terminator when the name fills all 255 copied characters.
        m_sourceName[sizeof(m_sourceName) - 1] = 0;
    }
    // A null name is refused by the extension test, and by the base class, so it leaves the
    // decoder invalid with an empty name.
    m_valid = CanDecode(fileName);
}

void ImageDecoder::OpenMemory(const void* memory, size_t size)
{
    ClearParsed();
    // The empty name is what sends ReadBytes to the memory branch. The memory must stay alive for
    // as long as this source is read.
    m_sourceName[0] = 0;
    m_sourceMemory = memory;
    m_sourceSize = memory ? size : 0;
    m_valid = memory && IsSupported(memory);
}

size_t ImageDecoder::ReadBytes(void* destination, uint32_t offset, uint32_t length)
{
    if (!m_valid || !destination)
        return 0;
    if (!m_sourceName[0])
    {
        // Testing the offset first keeps the subtraction below from wrapping. With 100 bytes,
        // offset 90 and length 20, count becomes 10; offset 100 gives 0.
        if (!m_sourceMemory || offset > m_sourceSize)
            return 0;
        const size_t count = length < m_sourceSize - offset ? length : m_sourceSize - offset;
        memcpy(destination, static_cast<const uint8_t*>(m_sourceMemory) + offset, count);
        return count;
    }
    DebugLog("\nIMG DECODER OPEN %s", m_sourceName);
    File* file = FileSystem::Open(m_sourceName);
    if (!file)
    {
        OutputDebugText("\nFAILED TO OPEN!");
        return 0;
    }
    int got = 0;
    // Seek and Read are given int values, so larger numbers are refused before the casts. A
    // refused range still reaches the Close and delete below and returns 0.
    if (offset <= 0x7FFFFFFFu && length <= 0x7FFFFFFFu && int64_t(offset) <= file->GetSize())
    {
        file->Seek(static_cast<int>(offset));
        got = file->Read(destination, static_cast<int>(length));
    }
    file->Close();
    delete file;
    return got > 0 ? static_cast<size_t>(got) : 0;
}

void ImageDecoder::EnsureParsed()
{
    // A failed Decode leaves m_parsed false, so the next query tries again. The base ReadBytes
    // must not call this, because the DDS and PVR Decode methods call ReadBytes while still
    // unparsed.
    if (m_valid && !m_parsed)
        Decode();
}

bool ImageDecoder::SetChain(TextureFormat format, uint32_t width, uint32_t height, uint32_t levels,
                            uint32_t dataOffset)
{
    levels = levels ? levels : 1;
    // All checks come before the first assignment, so a refusal leaves the cleared values in
    // place. The limit of 32 levels also keeps the shifts below within 31 bits and the index
    // inside m_levelSizes.
    if (width < 1 || height < 1 || width > kMaxTextureSide || height > kMaxTextureSide ||
        levels > uint32_t(kMaxLevels) || levels > FullMipChainLength(width, height))
        return false;
    m_width = width;
    m_height = height;
    m_format = format;
    m_levels = static_cast<int32_t>(levels);
    m_dataOffset = dataOffset;
    for (uint32_t i = 0; i < levels; ++i)
    {
        // Each side halves on its own and stops at 1: 8x2 gives 8x2, 4x1, 2x1, 1x1.
        const uint32_t w = width >> i ? width >> i : 1, h = height >> i ? height >> i : 1;
        m_levelSizes[i] = static_cast<uint32_t>(TextureLevelBytes(format, w, h));
    }
    m_parsed = true;
    return true;
}

bool ImageDecoder::IsParsed() { EnsureParsed(); return m_parsed; }
uint32_t ImageDecoder::GetWidth() { EnsureParsed(); return m_width; }
uint32_t ImageDecoder::GetHeight() { EnsureParsed(); return m_height; }
TextureFormat ImageDecoder::GetFormat() { EnsureParsed(); return m_format; }
int32_t ImageDecoder::GetLevelCount() { EnsureParsed(); return m_levels; }
const uint8_t* ImageDecoder::GetContainerHeader() { EnsureParsed(); return m_containerHeader; }

uint32_t ImageDecoder::LevelOffset(int32_t level)
{
    if (!m_valid)
        return 0;
    EnsureParsed();
    uint32_t offset = m_dataOffset;
    // Levels past the end give the end of the data, negative ones its start. With data at 128 and
    // sizes 32, 8, 8, 8, level 2 starts at 168 and level 9 gives 184.
    const int32_t end = level < m_levels ? level : m_levels;
    for (int32_t i = 0; i < end; ++i)
        offset += m_levelSizes[i];
    return offset;
}

uint32_t ImageDecoder::DataSizeFrom(int32_t level)
{
    if (!m_valid)
        return 0;
    EnsureParsed();
    if (level < 0 || level >= m_levels)
        return 0;
    uint32_t size = 0;
    for (int32_t i = level; i < m_levels; ++i)
        size += m_levelSizes[i];
    return size;
}

uint32_t ImageDecoder::LevelSize(int32_t level)
{
    EnsureParsed();
    if (level == -1)
        return DataSizeFrom(0);
    return level >= 0 && level < m_levels ? m_levelSizes[level] : 0;
}

const uint8_t* ImageDecoder::ReadLevel(int32_t level)
{
    // Level -1 reads the whole chain, since its size is the total and its offset is the data
    // start. The next call reuses the buffer, so the returned bytes last only until then.
    const uint32_t size = LevelSize(level);
    if (size == 0)
        return nullptr;
    m_bytes.SetSize(static_cast<int>(size));
    if (ReadBytes(m_bytes.items, LevelOffset(level), size) != size)
        return nullptr;
    return m_bytes.items;
}

bool DDSDecoder::CanDecode(const char* fileName) const { return DecoderNameEndsWith(fileName, "dds"); }
bool PNGDecoder::CanDecode(const char* fileName) const { return DecoderNameEndsWith(fileName, "png"); }
bool PVRDecoder::CanDecode(const char* fileName) const { return DecoderNameEndsWith(fileName, "pvr"); }

void DDSDecoder::Decode()
{
    uint8_t header[128];
    if (ReadBytes(header, 0, sizeof(header)) != sizeof(header) || memcmp(header, "DDS ", 4) != 0)
        return;
    TextureFormat format;
    if (!memcmp(header + 84, "DXT1", 4))
        format = TextureFormat::DXT1;
    else if (!memcmp(header + 84, "DXT3", 4))
        format = TextureFormat::DXT3;
    else if (!memcmp(header + 84, "DXT5", 4))
        format = TextureFormat::DXT5;
    else
        return; // unknown FourCC: no format, no levels
    // The file stores height before width, hence offset 16 ahead of 12. A level count of 0 becomes
    // 1 in SetChain, and the first level follows the 128 header bytes directly.
    SetChain(format, DecoderLoad32(header + 16), DecoderLoad32(header + 12), DecoderLoad32(header + 28), 128);
}

void PVRDecoder::Decode()
{
    uint8_t bytes[sizeof(PVRHeaderV3)];
    PVRHeaderV3 header;
    if (ReadBytes(bytes, 0, sizeof(bytes)) != sizeof(bytes) || !ReadPVRHeader(bytes, sizeof(bytes), &header))
        return;
    // Asked of the raw bytes, because ReadPVRHeader has already turned a legacy header into
    // version 3 form.
    const bool legacy = DecoderLoad32(bytes) != kPVRVersion3;
    // Version 3 puts its metadata between header and pixels, so 20 bytes of it move the data to
    // 72. The 64-bit sum cannot wrap before the range check.
    const uint64_t offset = legacy ? 52 : 52 + uint64_t(header.metadataSize);
    if (offset > 0x7FFFFFFFu)
        return;
    TextureFormat format;
    const uint32_t high = uint32_t(header.pixelFormat >> 32);
    if (high != 0)
    {
        if (header.channelType != 0 && header.channelType != 4)
        {
            DebugLog("\nNO VALID PIXEL ChannelType! %d ", int(header.channelType));
            return;
        }
        if (header.channelType == 4 && header.pixelFormat == PVRChannelFormat('r', 'g', 'b', 0, 5, 6, 5, 0))
            format = TextureFormat::RGB565;
        else if (header.channelType == 0 && header.pixelFormat == PVRChannelFormat('r', 'g', 'b', 0, 8, 8, 8, 0))
            format = TextureFormat::RGB8;
        else if (header.channelType == 0 && (header.pixelFormat == PVRChannelFormat('r', 'g', 'b', 'a', 8, 8, 8, 8) ||
                                             header.pixelFormat == PVRChannelFormat('b', 'g', 'r', 'a', 8, 8, 8, 8)))
            format = TextureFormat::RGBA8;
        else
            return;
    }
    else
    {
        switch (header.pixelFormat)
        {
        case 0: format = TextureFormat::PVRTC_RGB_2BPP; break;
        case 1: format = TextureFormat::PVRTC_RGBA_2BPP; break;
        case 2: case 3: format = TextureFormat::PVRTC_RGBA_4BPP; break;
        default:
            DebugLog("\nNO VALID PIXEL FORMAT! %lld ", static_cast<long long>(header.pixelFormat));
            return;
        }
    }
    // SetChain must run first: it settles m_levels, turning 0 into 1, and the loop then overwrites
    // its sizes.
    if (header.depth > 1 || !SetChain(format, header.width, header.height, header.mipLevels, uint32_t(offset)))
        return;
    // The container's own level sizes (first face and surface only).
    for (int32_t i = 0; i < m_levels; ++i)
        m_levelSizes[i] = static_cast<uint32_t>(PVRLevelSize(header, uint32_t(i)));
    m_containerKind = 1;
    m_containerHeaderSize = int32_t(sizeof(PVRHeaderV3));
    m_containerHeader = new uint8_t[sizeof(PVRHeaderV3)];
    // This is the converted header, so a legacy file also yields version 3 fields here. The copy
    // lives until the source changes or the decoder is destroyed.
    memcpy(m_containerHeader, &header, sizeof(PVRHeaderV3));
}

void PNGDecoder::Decode()
{
    // ClearParsed does not touch m_pixels, so the previous picture's pixels are dropped here.
    m_pixels.Free();
    if (!m_sourceName[0])
        return; // named sources only
    TextureImage image = DecodeImageFile(m_sourceName, false, false);
    if (image.IsEmpty() || image.dataSize > 0x7FFFFFFFu)
    {
        image.Free();
        return;
    }
    m_pixels.SetSize(static_cast<int>(image.dataSize));
    memcpy(m_pixels.items, image.data, image.dataSize);
    // If the sides are refused, m_parsed stays false and ReadBytes returns 0 although m_pixels is
    // filled.
    SetChain(image.format, image.width, image.height, 1, 0);
    image.Free();
}

size_t PNGDecoder::ReadBytes(void* destination, uint32_t offset, uint32_t length)
{
    // The picture's decoded pixels stand for the file: a partial read gets pixels, not PNG bytes.
    EnsureParsed();
    if (!m_valid || !destination || !m_parsed || offset > uint32_t(m_pixels.count))
        return 0;
    const size_t count = length < uint32_t(m_pixels.count) - offset ? length : uint32_t(m_pixels.count) - offset;
    memcpy(destination, m_pixels.items + offset, count);
    return count;
}

ImageDecoder* FindDecoder(const char* fileName)
{
    for (int i = 0; i < ImageDecoder::ManagedCount(); ++i)
    {
        ImageDecoder* decoder = ImageDecoder::ManagedAt(i);
        // Decoders that decline the name lose their former source too; those after the match are
        // left alone.
        decoder->SetSourceName(fileName);
        if (decoder->IsValid())
            return decoder;
    }
    return nullptr;
}

void CreateImageDecoders()
{
    static bool created = false;
    if (created)
        return;
    created = true;
    // Process-lifetime objects, in registration order.
    new DDSDecoder();
    new PNGDecoder();
    new PSDDecoder();
    new PVRDecoder();
    new RAWDecoder();
    new TGADecoder();
}
