#pragma once
// XmlSerializable: an object that describes its fields (DescribeXmlFields) into one process-wide
// descriptor table; the same description is stored as an XML document (TinyXML2), as an enciphered XML
// file (a sealed block, see SealedBlock.h) or as a compact binary record in a DataBuffer.
//
// Every operation brackets the object's own description: it remembers the table's fill level, asks the
// object to describe itself above it, processes those descriptors and gives the room back, so nested
// objects stack above their parent and the table is empty between operations.
//
// Ownership: a type-8 field is a char* owned by the object and allocated with new[] (or null); a type-10
// field is a char16_t* owned likewise. Reading replaces them with new[] copies and delete[]s the old text.
//
// Binary record: the fields in description order, no names, no padding, little-endian. Array counts are
// 2 bytes; a record whose count exceeds the field's capacity is refused (ReadBinary returns false).
// Main thread only: the tables are process-wide and unguarded.
#include "SDK/math/Vector3.h"

#include <cstdint>

class DataBuffer;
namespace tinyxml2
{
class XMLElement;
}

enum XmlFieldType
{
    XML_FIELD_OBJECT = 0,       // embedded XmlSerializable
    XML_FIELD_OBJECT_ARRAY = 1, // XmlSerializable*[count], nulls allowed; XML only
    XML_FIELD_INT = 2,
    XML_FIELD_INT_ARRAY = 3,
    XML_FIELD_FLOAT = 4,
    XML_FIELD_FLOAT_ARRAY = 5,
    XML_FIELD_BOOL = 6,
    XML_FIELD_BOOL_ARRAY = 7,
    XML_FIELD_STRING = 8,       // char* owned by the object
    XML_FIELD_CHAR_ARRAY = 9,   // char[count]
    XML_FIELD_WSTRING = 10,     // char16_t* owned by the object
    XML_FIELD_WCHAR_ARRAY = 11, // char16_t[count]
    XML_FIELD_VECTOR3 = 12,
    XML_FIELD_FLOAT4 = 13,      // four floats
    XML_FIELD_TYPE_COUNT = 14,
};

struct XmlFieldDescriptor
{
    const char* name; // interned in the names buffer
    int type;
    int count; // array length or buffer capacity, -1 for single values
    void* address;
};

constexpr int XML_MAX_DESCRIPTORS = 4096;
constexpr int MAX_NAMES_LEN = 0x18000;
// Nested objects deeper than this are not described (guards against objects that contain themselves).
constexpr int XML_MAX_NESTING = 32;
// The work area of the enciphered form: the whole file must fit in it.
constexpr int XML_ENCIPHERED_MAX_BYTES = 128 * 1024;

class XmlSerializable
{
public:
    XmlSerializable() = default;
    virtual ~XmlSerializable() = default;

    // Appends this object's fields through the AddXml... calls.
    virtual void DescribeXmlFields() = 0;

    // The document: declaration, "root", the fields. Written aside and renamed over path, mode 0600.
    bool SaveToFile(const char* path);
    // False (and the parser's error in the log) when the file cannot be read or parsed; the fields are read
    // from the first "root" element when there is one. *whole, when given, says whether the file named
    // exactly the fields this object writes (no unknown element, none missing): a reader of a fixed record
    // treats anything else as a partial read.
    bool LoadFromFile(const char* path, bool* whole = nullptr);
    // As LoadFromFile from memory; false also without a "root" element.
    bool LoadFromMemory(const char* text, int length, bool* whole = nullptr);
    // The printed document into out (capacity bytes, terminated). False, with *length the size needed,
    // when it does not fit.
    bool SaveToMemory(char* out, int capacity, int* length);

    void WriteXml(tinyxml2::XMLElement* parent);
    void ReadXml(const tinyxml2::XMLElement* parent);

    // False when the description overflowed the tables (nothing reliable was written).
    bool WriteBinary(DataBuffer& buffer);
    // False when the record is short, malformed or holds an array longer than its field; fields read
    // before the fault keep their new values.
    bool ReadBinary(DataBuffer& buffer);

    // The enciphered form under the user folder: length word, then the sealed block of check word, XML
    // text and filler. Written aside and renamed, mode 0600.
    bool SaveEnciphered(const char* name);
    // Reads name through FileSystem::Open; false when missing, too short, inconsistent or not deciphering.
    bool LoadEnciphered(const char* name);
    // The same from the file's bytes already read (name only for the log); *whole as for LoadFromFile.
    bool LoadEncipheredBytes(const void* bytes, int size, const char* name, bool* whole);

    // Describing (inside DescribeXmlFields).
    static char* InternName(const char* name);
    void AddXmlField(int type, const char* name, int count, void* address);
    void AddXmlObject(const char* name, XmlSerializable* object) { AddXmlField(XML_FIELD_OBJECT, name, -1, object); }
    void AddXmlObjectArray(const char* name, XmlSerializable** objects, int count)
    {
        AddXmlField(XML_FIELD_OBJECT_ARRAY, name, count, objects);
    }
    void AddXmlInt(const char* name, int* value) { AddXmlField(XML_FIELD_INT, name, -1, value); }
    void AddXmlIntArray(const char* name, int* values, int count) { AddXmlField(XML_FIELD_INT_ARRAY, name, count, values); }
    void AddXmlFloat(const char* name, float* value) { AddXmlField(XML_FIELD_FLOAT, name, -1, value); }
    void AddXmlFloatArray(const char* name, float* values, int count)
    {
        AddXmlField(XML_FIELD_FLOAT_ARRAY, name, count, values);
    }
    void AddXmlBool(const char* name, bool* value) { AddXmlField(XML_FIELD_BOOL, name, -1, value); }
    void AddXmlBoolArray(const char* name, bool* values, int count)
    {
        AddXmlField(XML_FIELD_BOOL_ARRAY, name, count, values);
    }
    void AddXmlString(const char* name, char** text) { AddXmlField(XML_FIELD_STRING, name, -1, text); }
    void AddXmlCharArray(const char* name, char* text, int capacity)
    {
        AddXmlField(XML_FIELD_CHAR_ARRAY, name, capacity, text);
    }
    void AddXmlWString(const char* name, char16_t** text) { AddXmlField(XML_FIELD_WSTRING, name, -1, text); }
    void AddXmlWCharArray(const char* name, char16_t* text, int capacity)
    {
        AddXmlField(XML_FIELD_WCHAR_ARRAY, name, capacity, text);
    }
    void AddXmlVector3(const char* name, Vector3* vector3) { AddXmlField(XML_FIELD_VECTOR3, name, -1, vector3); }
    void AddXmlFloat4(const char* name, float* values) { AddXmlField(XML_FIELD_FLOAT4, name, -1, values); }

    // Fill levels of the process-wide tables (0 between operations).
    static int GetDescriptorCount();
    static int GetNamesPosition();
    // Empties the tables (tests, and recovery after a fault in a describe call).
    static void ResetTables();

private:
    friend struct XmlDescribeScope;

    // Describes this object above the current fill level; false when it could not (too deep, overflow).
    bool BeginDescribe(int* first, int* end);
    void EndDescribe();
    bool WriteBinaryFields(DataBuffer& buffer);
    bool ReadBinaryFields(DataBuffer& buffer);

    int m_savedDescriptorCount = 0;
    int m_savedNamesPos = 0;
};
