/*
 * Converts typed property records to and from script text and keeps the fixed global pools behind
 * them. AppendScriptProperty takes a record from the value pool, binds it to a member and chains
 * it. Parse and Write switch on the record's kind and reach the member through an untyped pointer,
 * so the kind must match the member's real type. Links are read as names: Parse hands them to
 * LinkPool, which keeps the text in StrPool together with the address to fill in. The names have
 * to be resolved before LinkPool::Reset drops them.
 */
#include "SDK/GameMap/Script/utils/ScriptValue.h"

#include "SDK/GameMap/Script/defs/BaseDef.h"
#include "SDK/GameMap/Script/utils/ScriptReader.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/math/Vector2.h"
#include "SDK/math/Vector3.h"
#include "SDK/math/Vector4.h"
#include "SDK/utils/Debug.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{
// Records are handed out from the front and g_valueCount is the number in use. Once it returns to
// 0, pointers to earlier records refer to ones that will be handed out again.
ScriptValue g_valuePool[kScriptValuePoolSize];
int g_valueCount = 0;

char g_strPool[StrPool::kSize];
int g_strPos = 0;

LinkPool::Entry g_links[LinkPool::kMaxLinks];
int g_linkCount = 0;
BaseDef* g_listSlots[LinkPool::kMaxLinks];
// The stamp of the list that last filled each slot; stamps never repeat within a run.
uint32_t g_listSlotStamps[LinkPool::kMaxLinks];
uint32_t g_nextListStamp = 0;

// The whole identifier as an integer with the base its prefix gives; false when anything is left over.
bool IdentifierAsInt(const char* text, long& value)
{
    char* end = nullptr;
    value = strtol(text, &end, 0);
    return end != text && *end == 0;
}

// Reads exactly n numbers in the form (a, b, c). Each is stored as it is read, so a failure midway
// leaves the earlier components changed. Callers pass the address of x, which relies on the
// components lying one after another in the vector.
bool ReadFloats(ScriptReader& reader, float* out, int n)
{
    if (!reader.Expect("("))
        return false;
    for (int i = 0; i < n; ++i)
    {
        if (i > 0 && !reader.Expect(","))
            return false;
        if (!reader.ReadFloat(out[i]))
            return false;
    }
    return reader.Expect(")");
}

// A string escaped for the text form: quotes, tabs, line breaks and backslashes get a backslash before them.
// False when the escaped text does not fit out.
bool Escape(const char* text, char* out, int capacity)
{
    int n = 0;
    for (const char* c = text; *c; ++c)
    {
        const bool escaped = *c == '"' || *c == '\t' || *c == '\n' || *c == '\r' || *c == '\\';
        // Keeps one byte for the terminator: capacity 4 holds three plain characters, or one
        // escaped and one plain.
        if (n + (escaped ? 2 : 1) >= capacity)
            return false;
        if (escaped)
            out[n++] = '\\';
        // The character itself follows the backslash, not a letter such as n. ReadQuoted stores an
        // escaped tab or line break as it stands, so the text reads back unchanged.
        out[n++] = *c;
    }
    out[n] = 0;
    return true;
}

bool WriteQuoted(ScriptWriter& writer, const char* text)
{
    char escaped[ScriptReader::kQuotedCapacity + 1];
    if (!Escape(text ? text : "", escaped, sizeof(escaped)))
        return false;
    // The two quotes make a success at least 2 characters long, so 0 can only mean failure.
    return writer.Printf("\"%s\"", escaped) > 0;
}

const char* DefName(const BaseDef* def) { return def && def->GetName() ? def->GetName() : ""; }
} // namespace

void ScriptValue::Reset() { *this = ScriptValue(); }

void ScriptValue::SetKey(const char* text)
{
    // Keys are short by declaration; a longer one is cut, as its owner wrote it.
    strncpy(key, text ? text : "", kKeyCapacity - 1);
    key[kKeyCapacity - 1] = 0;
}

void ScriptValue::SetMessage(const char* text)
{
    strncpy(message, text ? text : "", sizeof(message) - 1);
    message[sizeof(message) - 1] = 0;
}

int ScriptValue::GetInt() const
{
    switch (kind)
    {
    case SVT_INT8: return *static_cast<const int8_t*>(member);
    case SVT_INT16: return *static_cast<const int16_t*>(member);
    case SVT_INT32: return *static_cast<const int32_t*>(member);
    default: return 0;
    }
}

// A value too wide for the member keeps its low bits: 300 stored as SVT_INT8 becomes 44.
void ScriptValue::SetInt(int value)
{
    switch (kind)
    {
    case SVT_INT8: *static_cast<int8_t*>(member) = static_cast<int8_t>(value); break;
    case SVT_INT16: *static_cast<int16_t*>(member) = static_cast<int16_t>(value); break;
    case SVT_INT32: *static_cast<int32_t*>(member) = value; break;
    default: break;
    }
}

void ScriptValue::SetString(const char* text)
{
    if (kind != SVT_STRING || !member)
        return;
    char*& slot = *static_cast<char**>(member);
    // The old text is gone before the new one is copied, so text must not be the member's own
    // string.
    delete[] slot;
    slot = nullptr;
    if (text)
    {
        const size_t length = strlen(text);
        slot = new char[length + 1];
        memcpy(slot, text, length + 1);
    }
}

bool ScriptValue::IsSameProperty(const ScriptValue& other) const
{
    if (strcmp(key, other.key) != 0 || kind != other.kind)
        return false;
    if (kind == SVT_TEXTOBJECT || !owner || !other.owner)
        return true;
    // Offsets are compared instead of addresses, so records of two objects match when they bind
    // the same field: a member at 1040 in an owner at 1000 and one at 2040 in an owner at 2000
    // both give 40.
    const ptrdiff_t a = static_cast<const char*>(member) - static_cast<const char*>(owner);
    const ptrdiff_t b = static_cast<const char*>(other.member) - static_cast<const char*>(other.owner);
    return a == b;
}

// A failed read leaves number, string, model and texture members as they were. Vectors may be
// partly written, a link is already cleared once its name has been read, and a link list keeps the
// items collected so far.
bool ScriptValue::Parse(ScriptReader& reader)
{
    reader.SkipBlanks();
    switch (kind)
    {
    case SVT_NONE: return true;
    case SVT_INT8:
    case SVT_INT16:
    case SVT_INT32:
    {
        // A signed number is no name: enumerated values such as -1 are written as numbers and must read back.
        const char first = reader.SkipBlanks();
        if (enumTable && first != '-' && first != '+')
        {
            char word[ScriptReader::kNameCapacity];
            if (!reader.ReadIdentifier(word, sizeof(word)) || word[0] == 0)
                return false;
            // Names are tried first, without regard to case. A word that is no name may still be a
            // whole number with a base prefix, so 0x10 gives 16.
            for (const ScriptEnumName* e = enumTable; e->name; ++e)
                if (strcasecmp(e->name, word) == 0)
                {
                    SetInt(e->value);
                    return true;
                }
            long value = 0;
            if (!IdentifierAsInt(word, value))
                return false;
            SetInt(static_cast<int>(value));
            return true;
        }
        int32_t value = 0;
        if (!reader.ReadInt(value))
            return false;
        SetInt(value);
        return true;
    }
    case SVT_FLOAT: return reader.ReadFloat(*static_cast<float*>(member));
    case SVT_BOOL:
    {
        char word[ScriptReader::kNameCapacity];
        if (!reader.ReadIdentifier(word, sizeof(word)) || word[0] == 0)
            return false;
        bool& out = *static_cast<bool*>(member);
        if (!strcmp(word, "TRUE") || !strcmp(word, "true") || !strcmp(word, "True"))
            out = true;
        else if (!strcmp(word, "FALSE") || !strcmp(word, "false") || !strcmp(word, "False"))
            out = false;
        else
        {
            long value = 0;
            if (!IdentifierAsInt(word, value))
                return false;
            out = value != 0;
        }
        return true;
    }
    case SVT_STRING:
    {
        char* text = nullptr;
        if (!reader.ReadStringOrNull(&text))
            return false;
        char*& slot = *static_cast<char**>(member);
        delete[] slot;
        slot = text;
        return true;
    }
    case SVT_VECTOR3: return ReadFloats(reader, &static_cast<Vector3*>(member)->x, 3);
    case SVT_VECTOR2: return ReadFloats(reader, &static_cast<Vector2*>(member)->x, 2);
    case SVT_VECTOR4: return ReadFloats(reader, &static_cast<Vector4*>(member)->x, 4);
    case SVT_HEX32: return reader.ReadHex(*static_cast<uint32_t*>(member));
    case SVT_COLOUR:
    {
        uint32_t value = 0;
        if (!reader.ReadHex(value))
            return false;
        uint8_t* bytes = static_cast<uint8_t*>(member);
        // The first byte takes the top eight bits, whatever the machine's byte order: 11223344
        // gives 0x11, 0x22, 0x33, 0x44.
        bytes[0] = static_cast<uint8_t>(value >> 24);
        bytes[1] = static_cast<uint8_t>(value >> 16);
        bytes[2] = static_cast<uint8_t>(value >> 8);
        bytes[3] = static_cast<uint8_t>(value);
        return true;
    }
    case SVT_MODEL:
    case SVT_TEXTURE:
    case SVT_TEXTOBJECT:
    {
        char text[ScriptReader::kQuotedCapacity + 1];
        if (!reader.ReadQuoted(text, sizeof(text)))
            return false;
        if (kind == SVT_MODEL)
            *static_cast<Model**>(member) = text[0] ? LoadModel(text) : nullptr;
        else if (kind == SVT_TEXTURE)
            *static_cast<Texture2D**>(member) = text[0] ? LoadTexture(text, nullptr, nullptr, false) : nullptr;
        else
            static_cast<ScriptTextObject*>(member)->SetFromText(text);
        return true;
    }
    case SVT_DEFLINK:
    {
        char name[ScriptReader::kNameCapacity];
        if (!reader.ReadIdentifier(name, sizeof(name)))
            return false;
        // The member stays null until the collected name is resolved. An empty identifier is valid
        // and means no link; Write produces it by printing nothing for a null definition.
        BaseDef** slot = static_cast<BaseDef**>(member);
        *slot = nullptr;
        return name[0] == 0 || LinkPool::Add(name, slot);
    }
    case SVT_DEFLINKLIST:
    {
        ScriptLinkList& list = *static_cast<ScriptLinkList*>(member);
        LinkPool::BeginList(list);
        // An empty item is passed over, so "a,,b" gives two links. The first character that is not
        // a comma ends the list and is left unread.
        for (;;)
        {
            char name[ScriptReader::kNameCapacity];
            if (!reader.ReadIdentifier(name, sizeof(name)))
                return false;
            if (name[0] != 0 && !LinkPool::AddToList(list, name))
                return false;
            if (reader.SkipBlanks() != ',')
                return true;
            reader.GetChar();
        }
    }
    default: break;
    }
    reader.Error("WTF");
    return false;
}

// Printf records a failure in the writer, so most cases need no check and the last line answers
// for them. The quoted kinds return early because escaping can fail without the writer knowing.
bool ScriptValue::Write(ScriptWriter& writer) const
{
    switch (kind)
    {
    case SVT_NONE: return true;
    case SVT_INT8:
    case SVT_INT16:
    case SVT_INT32: writer.Printf("%d", GetInt()); break;
    case SVT_FLOAT: writer.Printf("%g", *static_cast<const float*>(member)); break;
    case SVT_BOOL: writer.Printf("%s", *static_cast<const bool*>(member) ? "TRUE" : "FALSE"); break;
    case SVT_STRING:
    {
        const char* text = *static_cast<char* const*>(member);
        if (!text)
            writer.Printf("NULL");
        else if (!WriteQuoted(writer, text))
            return false;
        break;
    }
    case SVT_VECTOR3:
    {
        const Vector3& v = *static_cast<const Vector3*>(member);
        writer.Printf("(%g, %g, %g)", v.x, v.y, v.z);
        break;
    }
    case SVT_VECTOR2:
    {
        const Vector2& v = *static_cast<const Vector2*>(member);
        writer.Printf("(%g, %g)", v.x, v.y);
        break;
    }
    case SVT_VECTOR4:
    {
        const Vector4& v = *static_cast<const Vector4*>(member);
        writer.Printf("(%g, %g, %g, %g)", v.x, v.y, v.z, v.w);
        break;
    }
    case SVT_HEX32: writer.Printf("0x%08X", *static_cast<const uint32_t*>(member)); break;
    case SVT_COLOUR:
    {
        const uint8_t* b = static_cast<const uint8_t*>(member);
        // Packs the bytes in the order Parse unpacks them. The 6 is only a minimum width: 11 22 33
        // 44 prints all eight digits, while 00 22 33 44 prints 223344, which reads back as the
        // same number.
        writer.Printf("%06X", (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]);
        break;
    }
    case SVT_MODEL:
    {
        const Model* model = *static_cast<Model* const*>(member);
        if (!WriteQuoted(writer, model ? model->fileName : ""))
            return false;
        break;
    }
    case SVT_TEXTURE:
    {
        const Texture2D* texture = *static_cast<Texture2D* const*>(member);
        if (!WriteQuoted(writer, texture ? texture->GetFileName() : ""))
            return false;
        break;
    }
    case SVT_TEXTOBJECT:
        if (!WriteQuoted(writer, static_cast<const ScriptTextObject*>(member)->GetText()))
            return false;
        break;
    case SVT_DEFLINK:
    {
        const BaseDef* def = *static_cast<BaseDef* const*>(member);
        if (def)
            writer.Printf("%s", DefName(def));
        break;
    }
    case SVT_DEFLINKLIST:
    {
        const ScriptLinkList& list = *static_cast<const ScriptLinkList*>(member);
        for (int i = 0; i < list.count; ++i)
        {
            // The comma is written even when an item has no definition. Three items with the
            // middle one unresolved print as "a,,b" and read back as two.
            if (i > 0)
                writer.Printf(",");
            if (const BaseDef* def = LinkPool::GetListItem(list, i))
                writer.Printf("%s", DefName(def));
        }
        break;
    }
    default: KV_ERROR_MSG(false, "WTF"); return false;
    }
    return !writer.Failed();
}

ScriptValue* AllocScriptValue()
{
    KV_ASSERT_MSG(g_valueCount < kScriptValuePoolSize, "Expression: st_poolSize < MAX_POOL");
    if (g_valueCount >= kScriptValuePoolSize)
        return nullptr;
    ScriptValue* value = &g_valuePool[g_valueCount++];
    // A reused record still holds its former contents, including a next pointer into an old chain,
    // so it is cleared before it is handed out.
    value->Reset();
    return value;
}

void ResetScriptValuePool() { g_valueCount = 0; }
int GetScriptValuePoolCount() { return g_valueCount; }

ScriptValue* AppendScriptProperty(ScriptValue*& first, ScriptValue*& last, void* owner, int kind, void* member,
                                  const char* key)
{
    ScriptValue* value = AllocScriptValue();
    if (!value)
        return nullptr;
    value->SetKind(static_cast<ScriptValueType>(kind), member);
    value->owner = owner;
    value->SetKey(key);
    // Both ends must be null before the first append. They have to be cleared whenever the pool is
    // reset, or the chain would run through records that now belong to another owner.
    if (last)
        last->next = value;
    else
        first = value;
    last = value;
    return value;
}

ScriptValue* FindScriptProperty(ScriptValue* first, const char* key)
{
    for (ScriptValue* value = first; value; value = value->next)
        if (key && strcmp(value->key, key) == 0)
            return value;
    return nullptr;
}

const char* StrPool::Add(const char* text)
{
    const int length = static_cast<int>(strlen(text ? text : ""));
    KV_ASSERT_MSG(g_strPos + length + 1 < kSize, "Expression: m_pos + len + 1 < m_maxSize");
    if (g_strPos + length + 1 >= kSize)
        return nullptr;
    char* stored = g_strPool + g_strPos;
    memcpy(stored, text ? text : "", length + 1);
    g_strPos += length + 1;
    return stored;
}

void StrPool::Reset() { g_strPos = 0; }
int StrPool::GetPosition() { return g_strPos; }

bool LinkPool::Add(const char* name, BaseDef** slot)
{
    KV_ASSERT_MSG(g_linkCount < kMaxLinks, "Expression: m_count < m_maxSize");
    if (g_linkCount >= kMaxLinks)
        return false;
    const char* stored = StrPool::Add(name);
    if (!stored)
        return false;
    // The entry keeps the address to fill in, so the pointer behind slot must stay valid until the
    // link is resolved or the pool is reset.
    g_links[g_linkCount++] = Entry{stored, slot};
    return true;
}

// A list is a run of neighbouring links. No other link may be added between BeginList and the
// list's last AddToList, or first + i would reach a foreign slot.
void LinkPool::BeginList(ScriptLinkList& list)
{
    // A list read again starts empty, not after the entries of an earlier read.
    list.first = g_linkCount;
    list.count = 0;
    list.held = nullptr;
    list.stamp = ++g_nextListStamp;
}

bool LinkPool::AddToList(ScriptLinkList& list, const char* name)
{
    // The slot is numbered like the link, so a list never reaches past the slot array.
    if (g_linkCount >= kMaxLinks)
        return false;
    // Until the registry resolves it, the item reads as none rather than an earlier list's definition.
    g_listSlots[g_linkCount] = nullptr;
    g_listSlotStamps[g_linkCount] = list.stamp;
    // Add stores the link under the current g_linkCount and then raises it. The slot and its stamp
    // are therefore prepared first, while the count still gives the number they share with the
    // link.
    if (!Add(name, &g_listSlots[g_linkCount]))
        return false;
    ++list.count;
    return true;
}

int LinkPool::GetCount() { return g_linkCount; }
const LinkPool::Entry& LinkPool::GetEntry(int index) { return g_links[index]; }

// The names go together with the links, since the entries point into StrPool. Slots and stamps
// remain, so a list stays readable until a later one reuses its slots.
void LinkPool::Reset()
{
    g_linkCount = 0;
    StrPool::Reset();
}

BaseDef* LinkPool::GetSlot(int index) { return index >= 0 && index < kMaxLinks ? g_listSlots[index] : nullptr; }

void LinkPool::SetSlot(int index, BaseDef* def)
{
    if (index >= 0 && index < kMaxLinks)
        g_listSlots[index] = def;
}

BaseDef* LinkPool::GetListItem(const ScriptLinkList& list, int i)
{
    if (i < 0 || i >= list.count)
        return nullptr;
    if (list.held)
        return list.held[i];
    // A list with first 10 and count 3 reads slots 10 to 12. If a later list has filled slot 11,
    // the stamps differ there and item 1 reads as none.
    if (list.first < 0 || list.first + i >= kMaxLinks || g_listSlotStamps[list.first + i] != list.stamp)
        return nullptr;
    return GetSlot(list.first + i);
}
