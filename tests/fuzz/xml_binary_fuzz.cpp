// The binary record reader of XmlSerializable over arbitrary bytes (records come from peers), and the
// XML reader over the same bytes as text.
#include "SDK/serializer/XmlSerializable.h"
#include "SDK/utils/DataBuffer.h"

#include <cstddef>
#include <cstdint>

namespace
{
class FuzzXmlInner : public XmlSerializable
{
public:
    int values[4] = {};
    char16_t name[6] = {};
    void DescribeXmlFields() override
    {
        // The sizes given are element counts, not bytes: name is 6 units of char16_t, 12 bytes.
        AddXmlIntArray("values", values, 4);
        AddXmlWCharArray("name", name, 6);
    }
};

class FuzzXmlRecord : public XmlSerializable
{
public:
    // Both strings start null and belong to the record, so a reader that sets them must allocate
    // with new[]; deleting null does nothing.
    ~FuzzXmlRecord() override
    {
        delete[] text;
        delete[] wide;
    }
    int i = 0;
    float f = 0;
    bool b = false;
    bool flags[3] = {};
    float weights[2] = {};
    char fixed[8] = {};
    char* text = nullptr;
    char16_t* wide = nullptr;
    Vector3 v;
    float quad[4] = {};
    FuzzXmlInner inner;
    void DescribeXmlFields() override
    {
        AddXmlInt("i", &i);
        AddXmlFloat("f", &f);
        AddXmlBool("b", &b);
        AddXmlBoolArray("flags", flags, 3);
        AddXmlFloatArray("weights", weights, 2);
        AddXmlCharArray("fixed", fixed, 8);
        // The address of the pointer is passed, so reading can set the member itself, unlike the
        // fixed arrays above, which go with their capacity.
        AddXmlString("text", &text);
        AddXmlWString("wide", &wide);
        AddXmlVector3("v", &v);
        AddXmlFloat4("quad", quad);
        AddXmlObject("inner", &inner);
    }
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Inputs over 1 MiB (1048576 bytes) are skipped, which also keeps the casts of size to int
    // exact.
    if (size > (1u << 20))
        return 0;
    {
        FuzzXmlRecord record;
        DataBuffer in(data, static_cast<int>(size));
        record.ReadBinary(in);
        // Indices 7 and 5 are the last elements of fixed[8] and name[6]: however long the input's
        // text, the terminator must survive, leaving at most 7 and 5 characters.
        if (in.GetPos() > static_cast<int>(size) || record.fixed[7] != 0 || record.inner.name[5] != 0)
            __builtin_trap();
    }
    {
        FuzzXmlRecord record;
        record.LoadFromMemory(reinterpret_cast<const char*>(data), static_cast<int>(size));
        if (record.fixed[7] != 0 || record.inner.name[5] != 0)
            __builtin_trap();
    }
    // Checked after both blocks have closed, when the records are destroyed: a descriptor still
    // counted here has outlived its record.
    if (XmlSerializable::GetDescriptorCount() != 0)
        __builtin_trap();
    return 0;
}
