#include "SDK/ImgDecoders/ImageDecoder.h"
#include "SDK/utils/Debug.h"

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
    if (length < 3)
        return false;
    for (size_t i = 0; i < 3; ++i)
        if (tolower(static_cast<unsigned char>(name[length - 3 + i])) != extension[i])
            return false;
    return true;
}
}

void ImageDecoder::Decode()
{
    static bool ignore = false;
    if (!ignore && ReportAssert("ERROR", "NOT IMPLEMENTED", __FILE__, __LINE__, &ignore))
        DebugBreakHere();
}

void ImageDecoder::SetSourceName(const char* fileName)
{
    m_sourceMemory = nullptr;
    m_sourceName[0] = 0;
    if (fileName)
    {
        strncpy(m_sourceName, fileName, sizeof(m_sourceName) - 1);
        m_sourceName[sizeof(m_sourceName) - 1] = 0;
    }
    m_valid = CanDecode(fileName);
}

bool DDSDecoder::CanDecode(const char* fileName) const { return DecoderNameEndsWith(fileName, "dds"); }
bool PNGDecoder::CanDecode(const char* fileName) const { return DecoderNameEndsWith(fileName, "png"); }
bool PVRDecoder::CanDecode(const char* fileName) const { return DecoderNameEndsWith(fileName, "pvr"); }

ImageDecoder* FindDecoder(const char* fileName)
{
    for (int i = 0; i < ImageDecoder::ManagedCount(); ++i)
    {
        ImageDecoder* decoder = ImageDecoder::ManagedAt(i);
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
