#pragma once
// ScriptValue: one typed property record. A record binds one member of its owner (a definition or a script
// action) under a key, states its kind, carries the editor attributes, and reads and writes the member in
// the script text form. Records come from one fixed global pool of kScriptValuePoolSize that every owner
// resets before it declares its list, so a list is valid only until the next declaration anywhere, and
// declaring allocates nothing.
//
// Definition links are written by name. While a map is read, the names are collected in LinkPool (their
// text in StrPool) and resolved to definitions once all exist (MapEditor::ResolveLinks). A map read starts and
// ends with an empty pool, so no link outlives the read that made it. Main thread only.
#include <cstdint>

class BaseDef;
class ScriptReader;
class ScriptWriter;

enum ScriptValueType : int32_t
{
    SVT_NONE = 0,
    SVT_INT8 = 1,
    SVT_INT16 = 2,
    SVT_INT32 = 3,
    SVT_FLOAT = 4,
    SVT_BOOL = 5,        // one byte
    SVT_STRING = 6,      // char*, new[] owned by the owner, or none
    SVT_VECTOR3 = 7,
    SVT_VECTOR2 = 8,
    SVT_HEX32 = 9,
    SVT_MODEL = 10,      // Model*, shared with the model cache
    SVT_TEXTURE = 11,    // Texture2D*
    SVT_DEFLINK = 12,    // BaseDef*
    SVT_DEFLINKLIST = 13, // ScriptLinkList
    SVT_COLOUR = 14,     // uint8_t[4]: R, G, B, A
    SVT_VECTOR4 = 15,
    SVT_TEXTOBJECT = 16, // ScriptTextObject
    SVT_KIND_COUNT = 17,
};

// One (value, name) pair of an enumeration table; a table ends with a pair whose name is none.
struct ScriptEnumName
{
    int32_t value;
    const char* name;
};

// A definition link list: its first slot in the link pool's list slots and its length. An owner that keeps
// its resolved definitions itself points held at them (count entries) so that they print by name; reading
// a text clears held.
struct ScriptLinkList
{
    int32_t first = -1;
    int32_t count = 0;
    BaseDef* const* held = nullptr;
    // Which list filled the slots from first on: a later read that reuses them makes them read as none.
    uint32_t stamp = 0;
};

// A member that converts itself to and from text (kind 16).
class ScriptTextObject
{
public:
    virtual ~ScriptTextObject() = default;
    // The text written between the quotes.
    virtual const char* GetText() const = 0;
    virtual bool SetFromText(const char* text) = 0;
};

class ScriptValue
{
public:
    static constexpr int kKeyCapacity = 64;

    // Back to the defaults of a fresh record.
    void Reset();

    // Reads the member from the reader (blanks and comments skipped first); false on any error, reported
    // through the reader.
    bool Parse(ScriptReader& reader);
    // Appends the member's text; false when the kind is unknown or the writer ran out of room.
    bool Write(ScriptWriter& writer) const;

    // The integer member by its width (sign-extended), and stored by its width.
    int GetInt() const;
    void SetInt(int value);
    // Frees the old text and stores a new[] copy (none stays none).
    void SetString(const char* text);
    // Same key and kind and, unless the kind is 16 or an owner is missing, the same member offset.
    bool IsSameProperty(const ScriptValue& other) const;

    ScriptValue* SetKind(ScriptValueType type, void* memberAddress)
    {
        kind = type;
        member = memberAddress;
        return this;
    }
    ScriptValue* SetRange(float low, float high)
    {
        minimum = low;
        maximum = high;
        return this;
    }
    ScriptValue* SetEnum(const ScriptEnumName* table)
    {
        enumTable = table;
        return this;
    }
    ScriptValue* SetShown(bool flag)
    {
        shown = flag;
        return this;
    }
    ScriptValue* SetSaved(bool flag)
    {
        saved = flag;
        return this;
    }
    ScriptValue* SetUniform(bool flag)
    {
        uniform = flag;
        return this;
    }
    ScriptValue* SetNameMark()
    {
        nameMark = true;
        return this;
    }
    ScriptValue* SetDisplayScale(float scale)
    {
        displayScale = scale;
        return this;
    }
    ScriptValue* SetClassFilter(int32_t classId)
    {
        classFilter = classId;
        return this;
    }
    ScriptValue* SetStep(float value)
    {
        step = value;
        return this;
    }
    ScriptValue* SetHelp(const char* text)
    {
        help = text;
        return this;
    }
    ScriptValue* SetActions(const char* const* labels)
    {
        actions = labels;
        return this;
    }
    void SetKey(const char* text);
    void SetMessage(const char* text);

    void* owner = nullptr;
    char key[kKeyCapacity] = {};
    void* member = nullptr;
    bool shown = true;
    float minimum = 0.0f;
    float maximum = 100.0f;
    const ScriptEnumName* enumTable = nullptr;
    bool uniform = false;
    bool nameMark = false;
    float displayScale = 1.0f;
    int32_t classFilter = -1;
    int32_t attribute = 2; // kept for editors; nothing here reads it
    float step = 0.1f;
    const char* const* actions = nullptr;
    char message[128] = {};
    ScriptValueType kind = SVT_NONE;
    ScriptValue* next = nullptr;
    const char* help = nullptr;
    bool flag = false; // kept for editors; nothing here reads it
    bool saved = true;
};

constexpr int kScriptValuePoolSize = 4096;
// A record reset to its defaults, or none (reported) when the pool is used up.
ScriptValue* AllocScriptValue();
// Every record free again.
void ResetScriptValuePool();
int GetScriptValuePoolCount();
// Appends a record binding member under key to an owner's property chain (first, last); none when the pool
// is used up. Definitions and script actions keep their properties this way.
ScriptValue* AppendScriptProperty(ScriptValue*& first, ScriptValue*& last, void* owner, int kind, void* member,
                                  const char* key);
// The first record of the chain with exactly that key; none for a null key.
ScriptValue* FindScriptProperty(ScriptValue* first, const char* key);

// The text store behind collected link names, emptied by the link resolution.
class StrPool
{
public:
    static constexpr int kSize = 131072;
    // The stored copy, or none (reported, nothing stored) when it does not fit.
    static const char* Add(const char* text);
    static void Reset();
    static int GetPosition();
};

// Definition links collected while texts are read. Entry i of a link list always fills list slot i.
class LinkPool
{
public:
    static constexpr int kMaxLinks = 8192;

    struct Entry
    {
        const char* name; // in StrPool
        BaseDef** slot;
    };

    // Stores the name and appends the entry; false (reported, nothing added) when the pool or the string
    // store is full.
    static bool Add(const char* name, BaseDef** slot);
    // Starts a list at the current link count.
    static void BeginList(ScriptLinkList& list);
    // A link whose slot is the list slot numbered like the link; the list grows by one.
    static bool AddToList(ScriptLinkList& list, const char* name);
    static int GetCount();
    static const Entry& GetEntry(int index);
    // Empties the links and the string store; list slots keep their resolved definitions.
    static void Reset();

    // The definition in list slot index (none outside 0 .. kMaxLinks - 1).
    static BaseDef* GetSlot(int index);
    static void SetSlot(int index, BaseDef* def);
    // The definition at position i of the list, none outside it.
    static BaseDef* GetListItem(const ScriptLinkList& list, int i);
};
