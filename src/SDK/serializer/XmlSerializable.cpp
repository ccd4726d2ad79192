/*
 * Converts objects that describe their own fields to XML, to a binary record and to an enciphered
 * file, and back. DescribeXmlFields fills shared descriptor and name tables, which work as a
 * stack: XmlDescribeScope brackets one object's range, and nested objects describe themselves
 * above it. Each operation walks the range and picks the handler from kXmlFieldKinds by field
 * type. The file and memory functions wrap WriteXml and ReadXml in a document with a "root"
 * element. The enciphered form seals the text made by SaveToMemory, and loading opens it and ends
 * in LoadFromMemory.
 */
#include "SDK/serializer/XmlSerializable.h"

#include "SDK/serializer/TextNumbers.h"

#include "SDK/Strings/WString.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/PrivateFile.h"
#include "SDK/utils/SealedBlock.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// These tables and counters are shared by every object without a lock, so descriptions must run on
// one thread at a time.
XmlFieldDescriptor g_xmlDescriptors[XML_MAX_DESCRIPTORS];
int g_xmlDescriptorCount = 0;
char g_xmlNames[MAX_NAMES_LEN];
int g_xmlNamePos = 0;
// This count only grows. BeginDescribe compares it before and after a description to learn whether
// a field was dropped.
int g_xmlOverflows = 0; // descriptors dropped because a table was full
int g_xmlDepth = 0;

std::string XmlFormatNumber(const char* format, double v)
{
    // The longest text the callers need is a large float in "%.4f": a sign, 39 digits, the point
    // and 4 decimals, 45 characters.
    char buf[200];
    snprintf(buf, sizeof(buf), format, v);
    return buf;
}

// Encodes up to the first zero unit: 0x0048, 0x0069 gives "00480069". A negative maxUnits means no
// limit, otherwise the limit is tested before the unit is read, so a full array without a
// terminator is not overrun. Null gives an empty text.
std::string XmlEncodeHex(const char16_t* units, int maxUnits)
{
    std::string out;
    for (int i = 0; units && (maxUnits < 0 || i < maxUnits) && units[i]; ++i)
    {
        char group[8];
        snprintf(group, sizeof(group), "%04X", static_cast<unsigned>(units[i]));
        out += group;
    }
    return out;
}

// Groups of four hexadecimal digits into units; stops at a zero unit, a short group or a non-digit.
std::u16string XmlDecodeHex(const char* text)
{
    std::u16string out;
    if (!text)
        return out;
    for (const char* p = text;; p += 4)
    {
        int unit = 0;
        for (int i = 0; i < 4; ++i)
        {
            // The terminator is not a digit either, so the function returns before it looks at any
            // character behind it. "0048006" therefore yields the single unit 0x0048.
            const int d = TextHexDigit(p[i]);
            if (d < 0)
                return out;
            unit = unit * 16 + d;
        }
        if (unit == 0)
            return out;
        out += static_cast<char16_t>(unit);
    }
}

// Parses exactly count values separated by blanks, tabs or commas; missing values read as 0.
template <typename T, typename Parse> void XmlParseValues(const char* text, T* out, int count, Parse parse)
{
    const char* p = text;
    for (int i = 0; i < count; ++i)
    {
        while (*p == ' ' || *p == '\t' || *p == ',' || *p == '\n' || *p == '\r')
            ++p;
        char* end = nullptr;
        const T v = parse(p, &end);
        // The parser leaves end at p when it finds no number, which covers both the end of the
        // text and a foreign character.
        if (!end || end == p)
        {
            // The inner loop carries on with the outer index. With room for four values "1, 2"
            // gives 1, 2, 0, 0, and "1, x, 3" gives 1, 0, 0, 0. Values beyond count are ignored.
            for (; i < count; ++i) // nothing more to read: the rest is 0
                out[i] = T();
            return;
        }
        out[i] = v;
        p = end;
    }
}

template <typename T> void XmlArrayToText(tinyxml2::XMLElement* e, const T* values, int count, const char* format)
{
    // The "len" attribute is information in the file only: the array readers below go by the
    // descriptor's count.
    e->SetAttribute("len", count);
    std::string text;
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            text += ", ";
        // A double holds every 32-bit int exactly, so int arrays lose nothing on the way through
        // "%.0f".
        text += XmlFormatNumber(format, static_cast<double>(values[i]));
    }
    e->SetAttribute("val", text.c_str());
}

void XmlReplaceString(char** field, const char* text)
{
    const size_t len = strlen(text);
    // The copy is made before the old string is freed, so text may even be the field's own string.
    // The field must hold null or memory from new[], since it is released with delete[].
    char* copy = new char[len + 1];
    memcpy(copy, text, len + 1);
    delete[] *field;
    *field = copy;
}

void XmlReplaceWString(char16_t** field, const std::u16string& text)
{
    // Copied first and freed afterwards, as in XmlReplaceString, with the same rule that the old
    // value must be null or come from new[].
    char16_t* copy = WStrDup(text.c_str());
    delete[] *field;
    *field = copy;
}

void XmlCopyChars(char* buffer, int capacity, const char* text)
{
    if (capacity <= 0)
        return;
    // Longer text is cut to leave room for the terminator: capacity 4 turns "abcdef" into "abc".
    const size_t n = strnlen(text, static_cast<size_t>(capacity - 1));
    memcpy(buffer, text, n);
    buffer[n] = 0;
}

void XmlLogParseError(const tinyxml2::XMLDocument& doc, const char* what)
{
    DebugLog("\nXmlSerializable: cannot read %s: %s", what ? what : "(memory)", doc.ErrorStr());
}

void XmlBuildDocument(XmlSerializable* object, tinyxml2::XMLDocument& doc)
{
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"utf-8\""));
    tinyxml2::XMLElement* root = doc.NewElement("root");
    doc.InsertEndChild(root);
    object->WriteXml(root);
}

// The names of an element's children, sorted, so that a file whose fields stand in another order still
// counts as the same shape.
std::vector<std::string> XmlChildNames(const tinyxml2::XMLElement* parent)
{
    std::vector<std::string> names;
    for (const tinyxml2::XMLElement* c = parent->FirstChildElement(); c; c = c->NextSiblingElement())
        names.emplace_back(c->Name());
    std::sort(names.begin(), names.end());
    return names;
}

// True when the file's element tree names exactly the fields the object writes: no unknown element
// (a misspelt key is read as nothing) and none left out (the field kept its default).
bool XmlSameShape(const tinyxml2::XMLElement* file, const tinyxml2::XMLElement* expected, int depth)
{
    // With one side missing the shapes agree only when both are. Past the depth limit the pointers
    // of two different elements are compared, which gives false and ends the recursion.
    if (!file || !expected || depth > XML_MAX_NESTING + 2)
        return file == expected;
    // The sorted lists also differ in length when a name is repeated, so a field written twice in
    // the file does not count as the same shape.
    if (XmlChildNames(file) != XmlChildNames(expected))
        return false;
    for (const tinyxml2::XMLElement* c = expected->FirstChildElement(); c; c = c->NextSiblingElement())
        if (!XmlSameShape(file->FirstChildElement(c->Name()), c, depth + 1))
            return false;
    return true;
}

// Reads the root into the object; *whole (when asked) tells whether the file held every field and no other.
void XmlReadRoot(XmlSerializable* object, const tinyxml2::XMLElement* root, bool* whole)
{
    // The object is read first and then written anew to get the expected tree. Only element names
    // are compared, so values that changed in the conversion do not matter.
    object->ReadXml(root);
    if (!whole)
        return;
    tinyxml2::XMLDocument expected;
    XmlBuildDocument(object, expected);
    *whole = XmlSameShape(root, expected.FirstChildElement("root"), 0);
}

// One row per field type: how a field of that type goes into and comes out of an XML element and a binary
// record. The four operations walk the description and dispatch here; no other code switches on the type.
struct XmlFieldKind
{
    // The element's attributes (or children) from the field.
    void (*writeXml)(const XmlFieldDescriptor& desc, tinyxml2::XMLElement* e);
    // The field from its element; val is the element's "val" attribute, or null.
    void (*readXml)(const XmlFieldDescriptor& desc, const tinyxml2::XMLElement* e, const char* val);
    // The field's part of the record; false when a nested object could not be described.
    bool (*writeBinary)(const XmlFieldDescriptor& desc, DataBuffer& buffer);
    // The field from the record; false refuses the rest of the record.
    bool (*readBinary)(const XmlFieldDescriptor& desc, DataBuffer& buffer);
};

// An array's count as the record stores it: 0 for single values, at most what 2 bytes hold.
int XmlBinaryCount(const XmlFieldDescriptor& desc)
{
    // The limit matches the 2-byte count in the record: an array of 70000 values is stored as its
    // first 65535.
    return desc.count > 0 ? (desc.count > 0xFFFF ? 0xFFFF : desc.count) : 0;
}

// Records come from peers: an array count beyond the field's capacity or a short record refuses the rest.
bool XmlReadBinaryCount(const XmlFieldDescriptor& desc, DataBuffer& buffer, int* count)
{
    const int stored = buffer.ReadUInt16();
    const int capacity = desc.count > 0 ? desc.count : 0;
    // A stored count below the capacity is accepted, and the readers then leave the remaining
    // elements as they were.
    if (buffer.Failed() || stored > capacity)
    {
        DebugLog("\nXmlSerializable: binary record refused: %s holds %d values, room for %d", desc.name, stored,
                 capacity);
        return false;
    }
    *count = stored;
    return true;
}

// How one value of a number type goes into and comes out of the record.
struct XmlIntValue
{
    using Type = int;
    static void Write(DataBuffer& buffer, int v) { buffer.WriteInt32(v); }
    static int Read(DataBuffer& buffer) { return buffer.ReadInt32(); }
};
struct XmlFloatValue
{
    using Type = float;
    static void Write(DataBuffer& buffer, float v) { buffer.WriteFloat(v); }
    static float Read(DataBuffer& buffer) { return buffer.ReadFloat(); }
};
struct XmlBoolValue
{
    using Type = bool;
    static void Write(DataBuffer& buffer, bool v) { buffer.WriteBool(v); }
    static bool Read(DataBuffer& buffer) { return buffer.ReadBool(); }
};

template <typename Value> bool XmlWriteOneBinary(const XmlFieldDescriptor& desc, DataBuffer& buffer)
{
    // The address is untyped, so the type given to AddXmlField must match the real field; nothing
    // here can check it.
    Value::Write(buffer, *static_cast<typename Value::Type*>(desc.address));
    return true;
}

template <typename Value> bool XmlReadOneBinary(const XmlFieldDescriptor& desc, DataBuffer& buffer)
{
    *static_cast<typename Value::Type*>(desc.address) = Value::Read(buffer);
    return true;
}

// An array field of the record: its count (2 bytes), then the values.
template <typename Value> bool XmlWriteArrayBinary(const XmlFieldDescriptor& desc, DataBuffer& buffer)
{
    const int count = XmlBinaryCount(desc);
    // The count is written even when it is 0, because the reader always takes two bytes before the
    // values.
    buffer.WriteUInt16(static_cast<uint16_t>(count));
    for (int i = 0; i < count; ++i)
        Value::Write(buffer, static_cast<typename Value::Type*>(desc.address)[i]);
    return true;
}

// Its stored count, checked against the field's room, then that many values.
template <typename Value> bool XmlReadArrayBinary(const XmlFieldDescriptor& desc, DataBuffer& buffer)
{
    int count = 0;
    // The count is checked before any value is stored, so a refused array leaves the field
    // unchanged and cannot write past its end.
    if (!XmlReadBinaryCount(desc, buffer, &count))
        return false;
    for (int i = 0; i < count; ++i)
        static_cast<typename Value::Type*>(desc.address)[i] = Value::Read(buffer);
    return true;
}

// Text fields read the same text from the XML attribute and from the record.
template <void (*Store)(const XmlFieldDescriptor&, const char*)>
void XmlReadTextXml(const XmlFieldDescriptor& desc, const tinyxml2::XMLElement*, const char* val)
{
    // An element without "val" leaves the field as it was. That is how a null string, written
    // without the attribute, is told from an empty one.
    if (val)
        Store(desc, val);
}

template <void (*Store)(const XmlFieldDescriptor&, const char*)>
bool XmlReadTextBinary(const XmlFieldDescriptor& desc, DataBuffer& buffer)
{
    const char* text = buffer.ReadStringInPlace();
    // Tested before Store, so a broken string does not replace the field. The Store functions used
    // here all make their own copy, and the field keeps no pointer into the record.
    if (buffer.Failed())
        return false;
    Store(desc, text);
    return true;
}

const char* const kXmlFloat4Names[4] = {"x", "y", "z", "w"};

// --- objects ---
void XmlWriteObject(const XmlFieldDescriptor& desc, tinyxml2::XMLElement* e)
{
    // The nested object opens its own scope above the current range, so the walk of the outer
    // object can go on afterwards with its descriptors intact.
    static_cast<XmlSerializable*>(desc.address)->WriteXml(e);
}
void XmlReadObject(const XmlFieldDescriptor& desc, const tinyxml2::XMLElement* e, const char*)
{
    static_cast<XmlSerializable*>(desc.address)->ReadXml(e);
}
bool XmlWriteObjectBinary(const XmlFieldDescriptor& desc, DataBuffer& buffer)
{
    // The nested fields follow directly in the same buffer, without a name or a size in front of
    // them.
    return static_cast<XmlSerializable*>(desc.address)->WriteBinary(buffer);
}
bool XmlReadObjectBinary(const XmlFieldDescriptor& desc, DataBuffer& buffer)
{
    return static_cast<XmlSerializable*>(desc.address)->ReadBinary(buffer);
}

void XmlWriteObjectArray(const XmlFieldDescriptor& desc, tinyxml2::XMLElement* e)
{
    XmlSerializable** objects = static_cast<XmlSerializable**>(desc.address);
    for (int i = 0; i < desc.count; ++i)
    {
        // Empty slots are left out but keep their index: with slots 0 and 2 filled, a field "item"
        // gets the children "item:0" and "item:2".
        if (!objects[i])
            continue;
        char name[300];
        snprintf(name, sizeof(name), "%s:%d", desc.name, i);
        tinyxml2::XMLElement* child = e->GetDocument()->NewElement(name);
        objects[i]->WriteXml(child);
        e->InsertEndChild(child);
    }
}

void XmlReadObjectArray(const XmlFieldDescriptor& desc, const tinyxml2::XMLElement* e, const char*)
{
    XmlSerializable** objects = static_cast<XmlSerializable**>(desc.address);
    for (int i = 0; i < desc.count; ++i)
    {
        // Reading fills existing objects and creates none, so a child whose slot is empty is
        // ignored. A filled slot without a child keeps its values.
        if (!objects[i])
            continue;
        char name[300];
        // The name must be built exactly as in XmlWriteObjectArray, or the children are not found.
        snprintf(name, sizeof(name), "%s:%d", desc.name, i);
        if (const tinyxml2::XMLElement* child = e->FirstChildElement(name))
            objects[i]->ReadXml(child);
    }
}

// Object arrays have no binary form.
bool XmlNoBinary(const XmlFieldDescriptor&, DataBuffer&)
{
    // Success without touching the buffer, on both sides, keeps the fields around the array in
    // step and leaves the array itself unchanged.
    return true;
}

// --- numbers ---
void XmlWriteInt(const XmlFieldDescriptor& desc, tinyxml2::XMLElement* e)
{
    e->SetAttribute("val", *static_cast<int*>(desc.address));
}
// An element that is present without "val" stores 0 here, as it does for single floats and false
// for bools. The array and text readers leave their field alone in that case.
void XmlReadInt(const XmlFieldDescriptor& desc, const tinyxml2::XMLElement* e, const char*)
{
    *static_cast<int*>(desc.address) = e->IntAttribute("val", 0);
}

void XmlWriteIntArray(const XmlFieldDescriptor& desc, tinyxml2::XMLElement* e)
{
    XmlArrayToText(e, static_cast<int*>(desc.address), desc.count, "%.0f");
}
void XmlReadIntArray(const XmlFieldDescriptor& desc, const tinyxml2::XMLElement*, const char* val)
{
    if (val)
        XmlParseValues(val, static_cast<int*>(desc.address), desc.count,
                       [](const char* p, char** end)
                       {
                           errno = 0;
                           const long v = strtol(p, end, 10);
                           return static_cast<int>(v);
                       });
}

void XmlWriteFloat(const XmlFieldDescriptor& desc, tinyxml2::XMLElement* e)
{
    e->SetAttribute("val", XmlFormatNumber("%.8g", *static_cast<float*>(desc.address)).c_str());
}
void XmlReadFloat(const XmlFieldDescriptor& desc, const tinyxml2::XMLElement* e, const char*)
{
    *static_cast<float*>(desc.address) = e->FloatAttribute("val", 0.0f);
}

void XmlWriteFloatArray(const XmlFieldDescriptor& desc, tinyxml2::XMLElement* e)
{
    // Arrays are written with four decimals, single floats with eight significant digits: 1.23456
    // in an array becomes 1.2346.
    XmlArrayToText(e, static_cast<float*>(desc.address), desc.count, "%.4f");
}
void XmlReadFloatArray(const XmlFieldDescriptor& desc, const tinyxml2::XMLElement*, const char* val)
{
    if (val)
        XmlParseValues(val, static_cast<float*>(desc.address), desc.count,
                       [](const char* p, char** end) { return strtof(p, end); });
}

void XmlWriteBool(const XmlFieldDescriptor& desc, tinyxml2::XMLElement* e)
{
    e->SetAttribute("val", *static_cast<bool*>(desc.address) ? 1 : 0);
}
void XmlReadBool(const XmlFieldDescriptor& desc, const tinyxml2::XMLElement* e, const char*)
{
    *static_cast<bool*>(desc.address) = e->BoolAttribute("val", false);
}

void XmlWriteBoolArray(const XmlFieldDescriptor& desc, tinyxml2::XMLElement* e)
{
    const bool* values = static_cast<bool*>(desc.address);
    // An int copy is needed because XmlArrayToText wants a plain array, and std::vector<bool>
    // could not supply one. A negative count gives an empty vector.
    std::vector<int> asInts(desc.count > 0 ? desc.count : 0);
    for (int i = 0; i < desc.count; ++i)
        asInts[i] = values[i] ? 1 : 0;
    XmlArrayToText(e, asInts.data(), desc.count, "%.0f");
}
void XmlReadBoolArray(const XmlFieldDescriptor& desc, const tinyxml2::XMLElement*, const char* val)
{
    if (val)
        XmlParseValues(val, static_cast<bool*>(desc.address), desc.count,
                       [](const char* p, char** end) { return strtol(p, end, 10) != 0; });
}

// --- text ---
void XmlWriteString(const XmlFieldDescriptor& desc, tinyxml2::XMLElement* e)
{
    if (const char* text = *static_cast<char**>(desc.address))
        e->SetAttribute("val", text);
}
void XmlStoreString(const XmlFieldDescriptor& desc, const char* text)
{
    XmlReplaceString(static_cast<char**>(desc.address), text);
}
bool XmlWriteStringBinary(const XmlFieldDescriptor& desc, DataBuffer& buffer)
{
    buffer.WriteString(*static_cast<char**>(desc.address));
    return true;
}

void XmlWriteCharArray(const XmlFieldDescriptor& desc, tinyxml2::XMLElement* e)
{
    const char* text = static_cast<char*>(desc.address);
    // The array may be full and without a terminator, so its length is bounded by the count and
    // the std::string supplies the terminator that SetAttribute needs.
    e->SetAttribute("val", std::string(text, strnlen(text, desc.count > 0 ? desc.count : 0)).c_str());
}
void XmlStoreCharArray(const XmlFieldDescriptor& desc, const char* text)
{
    XmlCopyChars(static_cast<char*>(desc.address), desc.count, text);
}
bool XmlWriteCharArrayBinary(const XmlFieldDescriptor& desc, DataBuffer& buffer)
{
    const char* text = static_cast<char*>(desc.address);
    // Only the used characters are stored, followed by a zero: "abc" in a 32-byte array takes 4
    // bytes. The reader takes it as a terminated string like any other text field.
    buffer.WriteBytes(text, static_cast<int>(strnlen(text, XmlBinaryCount(desc))));
    buffer.WriteUInt8(0);
    return true;
}

// Wide text travels as groups of four hexadecimal digits, in the XML and in the record.
void XmlWriteWString(const XmlFieldDescriptor& desc, tinyxml2::XMLElement* e)
{
    if (const char16_t* text = *static_cast<char16_t**>(desc.address))
        e->SetAttribute("val", XmlEncodeHex(text, -1).c_str());
}
void XmlStoreWString(const XmlFieldDescriptor& desc, const char* text)
{
    XmlReplaceWString(static_cast<char16_t**>(desc.address), XmlDecodeHex(text));
}
bool XmlWriteWStringBinary(const XmlFieldDescriptor& desc, DataBuffer& buffer)
{
    // XmlEncodeHex turns null into an empty text, so a null wide string comes back from a record
    // as an empty one.
    buffer.WriteString(XmlEncodeHex(*static_cast<char16_t**>(desc.address), -1).c_str());
    return true;
}

void XmlWriteWCharArray(const XmlFieldDescriptor& desc, tinyxml2::XMLElement* e)
{
    // The count limits the encoding, so an array that is filled to the end needs no terminator.
    e->SetAttribute("val", XmlEncodeHex(static_cast<char16_t*>(desc.address), desc.count).c_str());
}
void XmlStoreWCharArray(const XmlFieldDescriptor& desc, const char* text)
{
    WStrCopyN(static_cast<char16_t*>(desc.address), XmlDecodeHex(text).c_str(), desc.count);
}
bool XmlWriteWCharArrayBinary(const XmlFieldDescriptor& desc, DataBuffer& buffer)
{
    buffer.WriteString(XmlEncodeHex(static_cast<char16_t*>(desc.address), XmlBinaryCount(desc)).c_str());
    return true;
}

// --- vectors ---
void XmlWriteVector3(const XmlFieldDescriptor& desc, tinyxml2::XMLElement* e)
{
    // Each component has an attribute of its own, so vectors do not use "val". A component missing
    // from the element reads as 0.
    const Vector3* v = static_cast<Vector3*>(desc.address);
    e->SetAttribute("x", XmlFormatNumber("%.8g", v->x).c_str());
    e->SetAttribute("y", XmlFormatNumber("%.8g", v->y).c_str());
    e->SetAttribute("z", XmlFormatNumber("%.8g", v->z).c_str());
}
void XmlReadVector3(const XmlFieldDescriptor& desc, const tinyxml2::XMLElement* e, const char*)
{
    Vector3* v = static_cast<Vector3*>(desc.address);
    v->x = e->FloatAttribute("x", 0.0f);
    v->y = e->FloatAttribute("y", 0.0f);
    v->z = e->FloatAttribute("z", 0.0f);
}
bool XmlWriteVector3Binary(const XmlFieldDescriptor& desc, DataBuffer& buffer)
{
    const Vector3* v = static_cast<Vector3*>(desc.address);
    buffer.WriteFloat(v->x);
    buffer.WriteFloat(v->y);
    buffer.WriteFloat(v->z);
    return true;
}
bool XmlReadVector3Binary(const XmlFieldDescriptor& desc, DataBuffer& buffer)
{
    Vector3* v = static_cast<Vector3*>(desc.address);
    // A short record is not noticed here: ReadBinaryFields tests the buffer after each field and
    // refuses the rest.
    v->x = buffer.ReadFloat();
    v->y = buffer.ReadFloat();
    v->z = buffer.ReadFloat();
    return true;
}

void XmlWriteFloat4(const XmlFieldDescriptor& desc, tinyxml2::XMLElement* e)
{
    const float* v = static_cast<float*>(desc.address);
    // The binary form uses the same index order, so x, y, z and w are elements 0 to 3 in both.
    for (int i = 0; i < 4; ++i)
        e->SetAttribute(kXmlFloat4Names[i], XmlFormatNumber("%.8g", v[i]).c_str());
}
void XmlReadFloat4(const XmlFieldDescriptor& desc, const tinyxml2::XMLElement* e, const char*)
{
    float* v = static_cast<float*>(desc.address);
    for (int i = 0; i < 4; ++i)
        v[i] = e->FloatAttribute(kXmlFloat4Names[i], 0.0f);
}
bool XmlWriteFloat4Binary(const XmlFieldDescriptor& desc, DataBuffer& buffer)
{
    for (int i = 0; i < 4; ++i)
        buffer.WriteFloat(static_cast<float*>(desc.address)[i]);
    return true;
}
bool XmlReadFloat4Binary(const XmlFieldDescriptor& desc, DataBuffer& buffer)
{
    for (int i = 0; i < 4; ++i)
        static_cast<float*>(desc.address)[i] = buffer.ReadFloat();
    return true;
}

// In XmlFieldType order.
const XmlFieldKind kXmlFieldKinds[] = {
    {XmlWriteObject, XmlReadObject, XmlWriteObjectBinary, XmlReadObjectBinary},
    {XmlWriteObjectArray, XmlReadObjectArray, XmlNoBinary, XmlNoBinary},
    {XmlWriteInt, XmlReadInt, XmlWriteOneBinary<XmlIntValue>, XmlReadOneBinary<XmlIntValue>},
    {XmlWriteIntArray, XmlReadIntArray, XmlWriteArrayBinary<XmlIntValue>, XmlReadArrayBinary<XmlIntValue>},
    {XmlWriteFloat, XmlReadFloat, XmlWriteOneBinary<XmlFloatValue>, XmlReadOneBinary<XmlFloatValue>},
    {XmlWriteFloatArray, XmlReadFloatArray, XmlWriteArrayBinary<XmlFloatValue>, XmlReadArrayBinary<XmlFloatValue>},
    {XmlWriteBool, XmlReadBool, XmlWriteOneBinary<XmlBoolValue>, XmlReadOneBinary<XmlBoolValue>},
    {XmlWriteBoolArray, XmlReadBoolArray, XmlWriteArrayBinary<XmlBoolValue>, XmlReadArrayBinary<XmlBoolValue>},
    {XmlWriteString, XmlReadTextXml<XmlStoreString>, XmlWriteStringBinary, XmlReadTextBinary<XmlStoreString>},
    {XmlWriteCharArray, XmlReadTextXml<XmlStoreCharArray>, XmlWriteCharArrayBinary,
     XmlReadTextBinary<XmlStoreCharArray>},
    {XmlWriteWString, XmlReadTextXml<XmlStoreWString>, XmlWriteWStringBinary, XmlReadTextBinary<XmlStoreWString>},
    {XmlWriteWCharArray, XmlReadTextXml<XmlStoreWCharArray>, XmlWriteWCharArrayBinary,
     XmlReadTextBinary<XmlStoreWCharArray>},
    {XmlWriteVector3, XmlReadVector3, XmlWriteVector3Binary, XmlReadVector3Binary},
    {XmlWriteFloat4, XmlReadFloat4, XmlWriteFloat4Binary, XmlReadFloat4Binary},
};
// This checks only the number of rows. A new field type must also get its row at the matching
// position, or fields are handled by another type's functions.
static_assert(sizeof(kXmlFieldKinds) / sizeof(kXmlFieldKinds[0]) == XML_FIELD_TYPE_COUNT, "one kind per field type");

// AddXmlField stores only types in range, so every stored descriptor has its row.
const XmlFieldKind& XmlFieldKindOf(int type)
{
    return kXmlFieldKinds[type];
}
}

// Brackets one object's description: the object describes itself above the current fill level, and the
// fill level goes back where it was when the scope ends.
struct XmlDescribeScope
{
    explicit XmlDescribeScope(XmlSerializable* object) : m_object(object)
    {
        // BeginDescribe runs in the body, after the member initializers, so those cannot overwrite
        // what it stores.
        m_ok = object->BeginDescribe(&first, &end);
    }
    // Runs after a failed BeginDescribe too, which is right because that call has already saved
    // the levels and raised the depth.
    ~XmlDescribeScope() { m_object->EndDescribe(); }
    bool Ok() const { return m_ok; }

    // The object's descriptors are those from first up to, but not including, end.
    int first = 0;
    int end = 0;

private:
    XmlSerializable* m_object;
    bool m_ok = false;
};

bool XmlSerializable::BeginDescribe(int* first, int* end)
{
    // The old fill levels are kept in the object itself. The same object must therefore not be
    // described again while its scope is open, since the inner call would overwrite them.
    m_savedDescriptorCount = g_xmlDescriptorCount;
    m_savedNamesPos = g_xmlNamePos;
    ++g_xmlDepth;
    *first = *end = g_xmlDescriptorCount;
    // The range is already empty at this point, and the limit stops objects that contain each
    // other from recursing without end.
    if (g_xmlDepth > XML_MAX_NESTING)
    {
        KV_ASSERT_MSG(false, "Expression: depth <= XML_MAX_NESTING");
        return false;
    }
    const int overflowsBefore = g_xmlOverflows;
    DescribeXmlFields();
    *end = g_xmlDescriptorCount;
    // One dropped field makes the whole description fail, so an object that does not fit in the
    // tables is refused instead of being handled in part.
    return g_xmlOverflows == overflowsBefore;
}

// Scopes close in the reverse order of opening, so restoring the saved levels frees exactly what
// this object added. Descriptors and interned names of the scope must not be used after this, as
// the next description overwrites them.
void XmlSerializable::EndDescribe()
{
    --g_xmlDepth;
    g_xmlDescriptorCount = m_savedDescriptorCount;
    g_xmlNamePos = m_savedNamesPos;
}

// Copies the name into the shared name table, so the caller may pass a temporary text. Null is
// stored as an empty name, and null is returned when name and terminator do not fit.
char* XmlSerializable::InternName(const char* name)
{
    if (!name)
        name = "";
    const int len = static_cast<int>(strlen(name));
    KV_ASSERT_MSG(g_xmlNamePos + len + 1 <= MAX_NAMES_LEN, "Expression: m_namePos + len + 1 <= MAX_NAMES_LEN");
    if (g_xmlNamePos + len + 1 > MAX_NAMES_LEN)
        return nullptr;
    char* copy = g_xmlNames + g_xmlNamePos;
    memcpy(copy, name, len + 1);
    g_xmlNamePos += len + 1;
    return copy;
}

void XmlSerializable::AddXmlField(int type, const char* name, int count, void* address)
{
    KV_ASSERT_MSG(type >= 0 && type < XML_FIELD_TYPE_COUNT, "Expression: valid field type");
    KV_ASSERT_MSG(g_xmlDescriptorCount < XML_MAX_DESCRIPTORS, "Expression: descriptorCount < MAX_DESCRIPTORS");
    // The same conditions as the asserts, tested again so that the tables stay in bounds where an
    // assert does not stop the program.
    if (type < 0 || type >= XML_FIELD_TYPE_COUNT || g_xmlDescriptorCount >= XML_MAX_DESCRIPTORS)
    {
        // The function returns nothing, so this count is how BeginDescribe learns of the lost
        // field.
        ++g_xmlOverflows;
        return;
    }
    char* interned = InternName(name);
    if (!interned)
    {
        ++g_xmlOverflows;
        return;
    }
    g_xmlDescriptors[g_xmlDescriptorCount++] = {interned, type, count, address};
}

int XmlSerializable::GetDescriptorCount() { return g_xmlDescriptorCount; }
int XmlSerializable::GetNamesPosition() { return g_xmlNamePos; }

// Must not be called while a scope is open: its range would be overwritten, and EndDescribe would
// lower the depth below zero.
void XmlSerializable::ResetTables()
{
    g_xmlDescriptorCount = 0;
    g_xmlNamePos = 0;
    g_xmlDepth = 0;
}

// XML ----------------------------------------------------------------------------------------------------

void XmlSerializable::WriteXml(tinyxml2::XMLElement* parent)
{
    XmlDescribeScope scope(this);
    // When the description fails, nothing is added to the parent.
    if (!scope.Ok() || !parent)
        return;
    tinyxml2::XMLDocument* doc = parent->GetDocument();
    for (int d = scope.first; d < scope.end; ++d)
    {
        const XmlFieldDescriptor desc = g_xmlDescriptors[d];
        // A field described with a null address is left out of the XML, and the three other
        // operations skip it as well.
        if (!desc.address)
            continue;
        // Nodes belong to the document, so none of them needs to be deleted here.
        tinyxml2::XMLElement* e = doc->NewElement(desc.name);
        XmlFieldKindOf(desc.type).writeXml(desc, e);
        parent->InsertEndChild(e);
    }
}

void XmlSerializable::ReadXml(const tinyxml2::XMLElement* parent)
{
    XmlDescribeScope scope(this);
    if (!scope.Ok() || !parent)
        return;
    for (int d = scope.first; d < scope.end; ++d)
    {
        const XmlFieldDescriptor desc = g_xmlDescriptors[d];
        // Fields are found by name, so their order in the file does not matter, and of several
        // equal names the first counts. A field without an element keeps its value.
        const tinyxml2::XMLElement* e = parent->FirstChildElement(desc.name);
        if (!e || !desc.address)
            continue;
        XmlFieldKindOf(desc.type).readXml(desc, e, e->Attribute("val"));
    }
}

bool XmlSerializable::SaveToFile(const char* path)
{
    tinyxml2::XMLDocument doc;
    // The document is complete before the file is opened, so only the writing itself remains
    // between begin and end.
    XmlBuildDocument(this, doc);
    FILE* stream = BeginPrivateFile(path);
    if (!stream)
    {
        DebugLog("\nXmlSerializable: cannot create %s", path ? path : "(null)");
        return false;
    }
    const bool ok = doc.SaveFile(stream, false) == tinyxml2::XML_SUCCESS;
    return EndPrivateFile(stream, path, ok);
}

bool XmlSerializable::LoadFromFile(const char* path, bool* whole)
{
    // Cleared first, so each early return leaves a definite answer.
    if (whole)
        *whole = false;
    tinyxml2::XMLDocument doc;
    // The null test comes first and keeps a null path from reaching LoadFile; the log function
    // copes with it.
    if (!path || doc.LoadFile(path) != tinyxml2::XML_SUCCESS)
    {
        XmlLogParseError(doc, path);
        return false;
    }
    // A document without "root" leaves the object untouched and *whole false.
    if (const tinyxml2::XMLElement* root = doc.FirstChildElement("root"))
        XmlReadRoot(this, root, whole);
    return true;
}

bool XmlSerializable::LoadFromMemory(const char* text, int length, bool* whole)
{
    if (whole)
        *whole = false;
    if (!text || length <= 0)
        return false;
    tinyxml2::XMLDocument doc;
    // The length is passed on, so the text needs no terminator.
    if (doc.Parse(text, static_cast<size_t>(length)) != tinyxml2::XML_SUCCESS)
    {
        XmlLogParseError(doc, nullptr);
        return false;
    }
    const tinyxml2::XMLElement* root = doc.FirstChildElement("root");
    if (!root)
        return false;
    XmlReadRoot(this, root, whole);
    return true;
}

// Prints the document into out, terminated. *length is set even when the text does not fit, so a
// call with a null out measures it. A text of 100 bytes needs a capacity of 101.
bool XmlSerializable::SaveToMemory(char* out, int capacity, int* length)
{
    tinyxml2::XMLDocument doc;
    XmlBuildDocument(this, doc);
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    const int size = printer.CStrSize() - 1; // without the terminator
    if (length)
        *length = size;
    if (!out || capacity <= size)
    {
        // A buffer that is too small receives an empty string, never part of the XML.
        if (out && capacity > 0)
            out[0] = 0;
        return false;
    }
    memcpy(out, printer.CStr(), size + 1);
    return true;
}

// Binary -------------------------------------------------------------------------------------------------

bool XmlSerializable::WriteBinary(DataBuffer& buffer)
{
    return WriteBinaryFields(buffer);
}

// Writes the values one after another in description order, without names or types. The reading
// side must therefore describe the same fields in the same order.
bool XmlSerializable::WriteBinaryFields(DataBuffer& buffer)
{
    XmlDescribeScope scope(this);
    if (!scope.Ok())
        return false;
    bool ok = true;
    for (int d = scope.first; d < scope.end; ++d)
    {
        const XmlFieldDescriptor desc = g_xmlDescriptors[d];
        if (!desc.address)
            continue;
        // The handler stands before "&& ok" so that it runs even after an earlier failure. With
        // the operands swapped, the fields behind a failed one would be missing from the record.
        ok = XmlFieldKindOf(desc.type).writeBinary(desc, buffer) && ok;
    }
    return ok && !buffer.Failed();
}

bool XmlSerializable::ReadBinary(DataBuffer& buffer)
{
    return ReadBinaryFields(buffer);
}

bool XmlSerializable::ReadBinaryFields(DataBuffer& buffer)
{
    XmlDescribeScope scope(this);
    if (!scope.Ok())
        return false;
    for (int d = scope.first; d < scope.end; ++d)
    {
        const XmlFieldDescriptor desc = g_xmlDescriptors[d];
        if (!desc.address)
            continue;
        // Reading stops at the first refused or short field, because the position of what follows
        // is no longer known. Fields read up to then stay changed.
        if (!XmlFieldKindOf(desc.type).readBinary(desc, buffer) || buffer.Failed())
            return false;
    }
    return true;
}

// Enciphered ---------------------------------------------------------------------------------------------

bool XmlSerializable::SaveEnciphered(const char* name)
{
    // The name is appended to the user folder below, so only relative names that pass this check
    // are accepted.
    if (!name || !IsSafeRelativeName(name))
        return false;
    int xmlLength = 0;
    // This first pass only measures: it returns false by design, and the length is what counts.
    SaveToMemory(nullptr, 0, &xmlLength);
    // Length word, check word, text and up to 7 filler bytes must fit in the work area.
    if (xmlLength <= 0 || 8 + xmlLength + 7 > XML_ENCIPHERED_MAX_BYTES)
    {
        DebugLog("\nXmlSerializable: %s not saved: %d bytes of XML do not fit", name, xmlLength);
        return false;
    }
    // Bytes 0 to 3 hold the length word, 4 to 7 the check word, and the text starts at 8. The
    // vector starts zeroed, and the 8 spare bytes take the terminator from SaveToMemory and the
    // filler.
    std::vector<unsigned char> work(8 + xmlLength + 8);
    if (!SaveToMemory(reinterpret_cast<char*>(work.data() + 8), xmlLength + 1, &xmlLength))
        return false;
    // The length word counts the check word and the text but not itself or the filler.
    const uint32_t stored = static_cast<uint32_t>(xmlLength + 4);
    // Lowest byte first: 300 bytes of XML give 304, or 0x130, stored as 30 01 00 00.
    // LoadEncipheredBytes puts it together in the same order.
    for (int i = 0; i < 4; ++i)
        work[i] = static_cast<unsigned char>(stored >> (8 * i));
    int sealed = xmlLength + 4;
    // The length word stays outside the sealed part. The size goes in as check word plus text, and
    // the value left in sealed decides below how many bytes are written.
    if (!SealBlock(work.data() + 4, &sealed))
        return false;
    const std::string path = std::string(FileSystem::GetUserFolder()) + name;
    FILE* stream = BeginPrivateFile(path.c_str());
    if (!stream)
        return false;
    const size_t total = static_cast<size_t>(4 + sealed);
    return EndPrivateFile(stream, path.c_str(), fwrite(work.data(), 1, total, stream) == total);
}

bool XmlSerializable::LoadEnciphered(const char* name)
{
    if (!name)
        return false;
    File* file = FileSystem::Open(name);
    if (!file)
        return false;
    const int size = file->GetSize();
    std::vector<unsigned char> data;
    bool read = false;
    // The limits are those of LoadEncipheredBytes, tested here before memory is taken for the
    // file.
    if (size >= 12 && size <= XML_ENCIPHERED_MAX_BYTES)
    {
        data.resize(size);
        file->Seek(0);
        read = file->Read(data.data(), size) == size;
    }
    // The file is released on every path before the bytes are used.
    file->Close();
    delete file;
    // When the size was refused or the read was short, read is false and the data is not looked
    // at.
    return read && LoadEncipheredBytes(data.data(), size, name, nullptr);
}

bool XmlSerializable::LoadEncipheredBytes(const void* bytes, int size, const char* name, bool* whole)
{
    if (whole)
        *whole = false;
    if (!bytes || size < 12 || size > XML_ENCIPHERED_MAX_BYTES)
        return false;
    // Deciphered in place: a copy, so the caller's bytes stay as they were read.
    std::vector<unsigned char> data(static_cast<const unsigned char*>(bytes), static_cast<const unsigned char*>(bytes) + size);
    if (!OpenBlock(data.data() + 4, size - 4))
    {
        DebugLog("\nXmlSerializable: %s does not decipher", name ? name : "(memory)");
        return false;
    }
    // Only the stored length is XML: the filler after it is not text.
    const uint32_t stored = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
    // At least 5 means the 4-byte check word and one character; at most, everything behind the
    // length word. For a size of 20 that allows 5 to 16, and subtracting 4 below cannot go under
    // 1.
    if (stored < 5 || stored > static_cast<uint32_t>(size - 4))
    {
        DebugLog("\nXmlSerializable: %s has an impossible length word", name ? name : "(memory)");
        return false;
    }
    // The text begins behind both words, and the check word is taken off its length: a stored 304
    // gives 300 bytes of XML.
    return LoadFromMemory(reinterpret_cast<const char*>(data.data() + 8), static_cast<int>(stored - 4), whole);
}
