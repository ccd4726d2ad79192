// Feeds arbitrary bytes to the text format reader (plain or scrambled) and to the check-list tokenizer.
#include "FuzzSupport.h"

#include "SDK/DataStructures/SArray.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/serializer/Serializable.h"
#include "SDK/serializer/Tokenizer.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
// The entry with the null name ends the table; its value can't mark the end, since "None" is 0 as
// well. "A" and "B" are separate bits, so 3 holds both.
const SValueEnum kFuzzFlags[] = {{0, "None"}, {1, "A"}, {2, "B"}, {0, nullptr}};

class FuzzLeaf : public Serializable
{
public:
    void DescribeFields(SValueList& list) override
    {
        list.Add(TYPE_STRING, &text, "text");
        list.Add(TYPE_INT_S32, &flags, "flags")->SetEnum(kFuzzFlags, true);
    }
    const char* GetClassName() override { return "Leaf"; }
    Serializable* CreateInstance() override { return new FuzzLeaf(); }
    // The leaf owns its text and frees it with delete[], so whatever fills the field must allocate
    // it with new[].
    ~FuzzLeaf() override { delete[] text; }
    char* text = nullptr;
    int flags = 0;
};

// Holds leaves both directly and in an array, and an array of its own type, so an input can nest
// records inside records.
class FuzzRecord : public Serializable
{
public:
    void DescribeFields(SValueList& list) override
    {
        list.Add(TYPE_BOOL, &b, "b");
        list.Add(TYPE_INT_S32, &i, "i");
        list.Add(TYPE_INT_U32, &u, "u");
        list.Add(TYPE_FLOAT, &f, "f");
        list.Add(TYPE_STRING, &s, "s");
        // v3, v4 and c are arrays and already decay to a pointer to their first element, hence no
        // & here.
        list.Add(TYPE_VECTOR3, v3, "v3");
        list.Add(TYPE_VECTOR4, v4, "v4");
        list.Add(TYPE_COLOR, c, "c");
        list.Add(TYPE_OBJECT, &leaf, "leaf");
        list.Add(TYPE_ARRAY, &leaves, "leaves");
        list.Add(TYPE_ARRAY, &records, "records");
        list.Add(TYPE_DOUBLE, &d, "d");
    }
    const char* GetClassName() override { return "Record"; }
    Serializable* CreateInstance() override { return new FuzzRecord(); }
    ~FuzzRecord() override { delete[] s; }
    bool b = false;
    int i = 0;
    uint32_t u = 0;
    float f = 0;
    char* s = nullptr;
    float v3[3] = {};
    float v4[4] = {};
    unsigned char c[4] = {};
    double d = 0;
    FuzzLeaf leaf;
    SArray<FuzzLeaf> leaves;
    SArray<FuzzRecord> records;
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so that the prototype addresses handed to the registration stay valid for later
    // inputs; the flag keeps each from being registered twice.
    static bool ready = false;
    static FuzzLeaf leafPrototype;
    static FuzzRecord recordPrototype;
    if (!ready)
    {
        fuzz::SetUpOnce();
        RegisterSerializablePrototype(&leafPrototype);
        RegisterSerializablePrototype(&recordPrototype);
        ready = true;
    }
    // An exact-size copy, so that any read past the end is caught by the address sanitizer.
    std::vector<uint8_t> bytes(data, data + size);
    {
        // A new record for each input, so nothing read earlier carries over. The result of the
        // read is ignored: malformed text may be refused, it just must not crash or leak.
        FuzzRecord record;
        DataBuffer buffer(static_cast<const void*>(bytes.data()), static_cast<int>(bytes.size()));
        SerializatorTXT(0).Read(&record, &buffer);
    }
    {
        DataBuffer buffer(static_cast<const void*>(bytes.data()), static_cast<int>(bytes.size()));
        Tokenizer tok(&buffer, Tokenizer::MODE_READ);
        char word[Tokenizer::kMaxWord + 1];
        // Much smaller than an input can be, so a long string has to be held to the size passed
        // with the buffer.
        char text[64];
        // The cap of 64 rounds bounds the time spent on a long input.
        for (int k = 0; k < 64 && !tok.AtEnd(); ++k)
        {
            tok.ReadWord(word, sizeof(word));
            tok.ReadString(text, sizeof(text));
            tok.SkipBlock();
            // Takes one more character so that a round moves on even if the three calls above
            // consumed nothing; they may also have reached the end, hence the second check.
            if (!tok.AtEnd())
                tok.Get();
        }
    }
    return 0;
}
