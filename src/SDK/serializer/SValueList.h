#pragma once
// Field descriptions of described objects. A Serializable does not read or write itself: it appends one
// SValue per persistent field (key, type code, member address) to an SValueList, and the text serializer
// and Serializable::CopyFrom work from that description. The order of description is the order of the
// text form, and decides which of two equal keys wins (the first).
#include "SDK/DataStructures/Array.h"

class Serializable;
class SArrayBase;

// Type codes: the numbers are part of the data model.
enum SValueType
{
    TYPE_BOOL = 1,
    TYPE_INT_S8 = 2,
    TYPE_INT_S16 = 3,
    TYPE_INT_S32 = 4, // the only type that may carry an enum table
    TYPE_INT_S64 = 5,
    TYPE_INT_U8 = 6,
    TYPE_INT_U16 = 7,
    TYPE_INT_U32 = 8,
    TYPE_INT_U64 = 9,
    TYPE_FLOAT = 10,
    TYPE_DOUBLE = 11,
    TYPE_STRING = 12,  // char* owned by the object: allocated with new[] (StrDup), or null
    TYPE_INT_PAIR = 13, // 8 bytes, two 32-bit words
    TYPE_VECTOR3 = 14, // three floats
    TYPE_VECTOR4 = 15, // four floats
    TYPE_COLOR = 16,   // four bytes r, g, b, a
    TYPE_OBJECT = 17,  // an embedded Serializable
    TYPE_ARRAY = 18,   // an SArray<T> of Serializable elements
};

// One entry of an enum table; a table ends with an entry whose name is null.
struct SValueEnum
{
    int value;
    const char* name;
};

struct SValue
{
    int type = -1;
    // The member. For TYPE_OBJECT this is the member as a Serializable*, for TYPE_ARRAY as an SArrayBase*
    // (the Add overloads convert for the caller).
    void* address = nullptr;
    const char* key = nullptr; // not copied: describing code passes literals
    const SValueEnum* enumTable = nullptr;
    bool bitmask = false; // with a table: a set of flags written as names joined by "|"
    bool noWrite = false; // the text writer skips it; the reader still accepts it
    bool optional = false; // added later: a file without it still reads whole (see TextReadReport)

    // Reports when the field is not TYPE_INT_S32, then stores both all the same.
    void SetEnum(const SValueEnum* table, bool isBitmask);
    void SetNoWrite(bool value) { noWrite = value; }
    void SetOptional(bool value) { optional = value; }
};

class SValueList : public Array<SValue>
{
public:
    // Appends a field and returns it, so that the caller may set the enum table and flags.
    SValue* Add(int type, void* address, const char* key);
    // Embedded objects and arrays: the pointer is converted to the base the serializers use.
    SValue* Add(int type, Serializable* object, const char* key);
    SValue* Add(int type, SArrayBase* array, const char* key);
    // The first field whose key equals the text exactly, or null.
    SValue* Find(const char* key);
};
