/*
 * Turns described objects into text and back, with entry points for buffers, open files, byte
 * blocks and named files. Writing and reading are both driven by the field list from
 * DescribeFields: the writer walks that list, while the reader walks the text and looks each key
 * up in the list. Both recurse for embedded objects and array elements, passing a depth that is
 * held to a limit. The load functions end by telling the object the result through OnLoaded, once
 * there were bytes or an open file to read.
 */
#include "SDK/serializer/SerializatorTXT.h"

#include "SDK/DataStructures/SArray.h"
#include "SDK/serializer/Serializable.h"
#include "SDK/serializer/TextNumbers.h"
#include "SDK/serializer/Tokenizer.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/PrivateFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Deepest nesting of objects and arrays a text file may have: deeper files fail instead of exhausting
// the stack.
constexpr int kTxtMaxDepth = 64;
// Largest text file read whole into memory (bytes).
constexpr int kTxtMaxFileSize = 64 * 1024 * 1024;

void TxtError(const char* text)
{
    static bool ignore = false;
    DebugLog("\nError: %s", text);
    if (!ignore && ReportAssert("ERROR", text, __FILE__, __LINE__, &ignore))
        DebugBreakHere();
}

void TxtValueError(const char* key)
{
    static bool ignore = false;
    DebugLog("\nError while loading %s", key);
    if (!ignore && ReportAssert("ERROR", key, __FILE__, __LINE__, &ignore))
        DebugBreakHere();
}

// Writes an object as its class name and a block of lines, each a key and its value, in the order
// DescribeFields lists them. Embedded objects and array elements come back through WriteObject
// with a greater depth.
class TxtWriter
{
public:
    explicit TxtWriter(Tokenizer& tok) : m_tok(tok) {}

    void WriteObject(Serializable* object, int depth)
    {
        m_tok.Write(object->GetClassName());
        m_tok.Write("\n");
        m_tok.BeginBlock();
        SValueList fields;
        object->DescribeFields(fields);
        for (SValue& field : fields)
        {
            if (field.noWrite)
                continue;
            m_tok.Write(field.key);
            m_tok.Write(" ");
            WriteValue(field, depth);
            m_tok.Write("\n");
        }
        m_tok.EndBlock();
    }

private:
    void WriteEnum(const SValue& field, int value)
    {
        // The first entry of equal value supplies the name. A value without a name is written as a
        // number, which ReadEnum takes in place of a name.
        if (!field.bitmask)
        {
            for (const SValueEnum* e = field.enumTable; e->name; ++e)
                if (e->value == value)
                {
                    m_tok.Write(e->name);
                    return;
                }
            m_tok.WriteFormat("%d", value);
            return;
        }
        bool any = false;
        // With flags A = 1, B = 2 and C = 4, the value 5 gives A|C. An entry of several bits is
        // named only when all of them are set. The value 0 is written as a number unless the table
        // has an entry for 0.
        for (const SValueEnum* e = field.enumTable; e->name; ++e)
            if ((value & e->value) == e->value)
            {
                if (any)
                    m_tok.Write("|");
                m_tok.Write(e->name);
                any = true;
            }
        if (!any)
            m_tok.WriteFormat("%d", value);
    }

    // "( a , b , c )", each as TextFormatFloat writes it.
    void WriteFloats(const float* v, int n)
    {
        std::string text = "(";
        for (int i = 0; i < n; ++i)
            text += (i > 0 ? " , " : " ") + TextFormatFloat(v[i]);
        text += " )";
        m_tok.Write(text.c_str());
    }

    void WriteValue(const SValue& field, int depth)
    {
        const void* p = field.address;
        switch (field.type)
        {
        case TYPE_BOOL:
            m_tok.Write(*static_cast<const bool*>(p) ? "true" : "false");
            break;
        case TYPE_INT_S32:
            if (field.enumTable)
                WriteEnum(field, *static_cast<const int*>(p));
            else
                m_tok.WriteFormat("%d", *static_cast<const int*>(p));
            break;
        case TYPE_INT_U32:
            m_tok.WriteFormat("%u", *static_cast<const unsigned*>(p));
            break;
        case TYPE_FLOAT:
            m_tok.Write(TextFormatFloat(*static_cast<const float*>(p)).c_str());
            break;
        case TYPE_STRING:
            m_tok.WriteQuoted(*static_cast<char* const*>(p));
            break;
        case TYPE_VECTOR3:
            WriteFloats(static_cast<const float*>(p), 3);
            break;
        case TYPE_VECTOR4:
            WriteFloats(static_cast<const float*>(p), 4);
            break;
        case TYPE_COLOR:
        {
            const unsigned char* c = static_cast<const unsigned char*>(p);
            m_tok.WriteFormat("[ %d , %d , %d , %d ]", c[0], c[1], c[2], c[3]);
            break;
        }
        case TYPE_OBJECT:
            // The address was stored from a Serializable pointer, so the cast back must name that
            // same type; with multiple inheritance the object itself may start at another address.
            if (depth < kTxtMaxDepth)
                WriteObject(static_cast<Serializable*>(const_cast<void*>(p)), depth + 1);
            break;
        case TYPE_ARRAY:
        {
            SArrayBase* array = static_cast<SArrayBase*>(const_cast<void*>(p));
            m_tok.Write("\n");
            m_tok.BeginBlock();
            m_tok.WriteFormat("length %d\n", array->Length());
            for (int i = 0; i < array->Length() && depth < kTxtMaxDepth; ++i)
                if (Serializable* element = array->Get(i))
                    WriteObject(element, depth + 1);
            m_tok.EndBlock();
            break;
        }
        default:
            TxtError("Unimplemented data type");
            break;
        }
    }

    Tokenizer& m_tok;
};

// Reads an object by its description and stores each value into the member it names. Keys may come
// in any order, and a member whose key is absent keeps the value it had. After a failure the
// members read before it stay changed, so the object may be partly new.
class TxtReader
{
public:
    TxtReader(Tokenizer& tok, TextReadReport* report) : m_tok(tok), m_report(report) {}

    bool ReadObject(Serializable* object, int depth)
    {
        // The outermost object has depth 0, so one at depth 64 is still read and one at 65 is
        // refused.
        if (depth > kTxtMaxDepth)
            return false;
        SValueList fields;
        object->DescribeFields(fields);
        m_tok.SkipWhitespace();
        if (m_tok.Peek() != '{')
        {
            TxtError("Expecting {");
            return false;
        }
        m_tok.Get();
        char key[Tokenizer::kMaxWord + 1];
        std::vector<bool> seen(static_cast<size_t>(fields.Length()), false);
        for (;;)
        {
            m_tok.SkipWhitespace();
            if (m_tok.Peek() == '}' && !m_tok.AtEnd())
            {
                m_tok.Get();
                CountMissing(fields, seen);
                return true;
            }
            if (m_tok.AtEnd())
            {
                TxtError("No more data");
                return false;
            }
            if (m_tok.ReadWord(key, sizeof(key)) < 0)
            {
                TxtValueError("(key too long)");
                return false;
            }
            SValue* field = fields.Find(key);
            if (!field)
            {
                char text[256];
                snprintf(text, sizeof(text), "Unknown token %.200s", key);
                TxtError(text);
                if (m_report)
                    ++m_report->unknownKeys;
                // The writer puts a newline between an array's key and its brace, so white space
                // is skipped before the test. A brace means that the whole block is passed over,
                // anything else the rest of the line.
                m_tok.SkipWhitespace();
                if (m_tok.Peek() == '{')
                    m_tok.SkipBlock();
                else
                    m_tok.SkipLine();
                continue;
            }
            seen[static_cast<size_t>(field - &fields[0])] = true;
            if (!ReadValue(*field, depth))
            {
                TxtValueError(field->key);
                return false;
            }
        }
    }

private:
    // Runs only at an object's closing brace, so an object cut short adds nothing for itself.
    // Nested objects count into the same report. Fields marked noWrite are left out because the
    // writer never puts them in the text.
    void CountMissing(SValueList& fields, const std::vector<bool>& seen)
    {
        if (!m_report)
            return;
        for (int i = 0; i < fields.Length(); ++i)
            if (!seen[static_cast<size_t>(i)] && !fields[i].noWrite && !fields[i].optional)
                ++m_report->missingKeys;
    }

    // Values of matching names are joined with OR: A|C with A = 1 and C = 4 gives 5. Without the
    // bitmask flag a single word is read and a following | is left in the text.
    bool ReadEnum(const SValue& field, int* value)
    {
        *value = 0;
        char word[Tokenizer::kMaxWord + 1];
        bool matched = false;
        for (;;)
        {
            if (m_tok.ReadWord(word, sizeof(word)) < 0)
                return false;
            for (const SValueEnum* e = field.enumTable; e->name; ++e)
                if (strcmp(e->name, word) == 0)
                {
                    *value |= e->value;
                    matched = true;
                    break;
                }
            if (!field.bitmask || !m_tok.NextIs('|'))
                break;
            m_tok.Get();
        }
        if (matched)
            return true;
        // No name matched: the last word is a plain number.
        uint32_t v = 0;
        if (!TextParseDecimal(word, true, &v))
            return false;
        *value = static_cast<int>(v);
        return true;
    }

    bool ReadFloats(float* out, int n)
    {
        if (!m_tok.Expect('('))
            return false;
        for (int i = 0; i < n; ++i)
        {
            if (i > 0 && !m_tok.Expect(','))
                return false;
            if (!m_tok.ReadFloat(&out[i]))
                return false;
        }
        return m_tok.Expect(')');
    }

    // The numbers are collected in locals and stored only after the closing bracket, so a failed
    // read leaves the member as it was. ReadFloats differs: it writes into the member number by
    // number.
    bool ReadColor(unsigned char* out)
    {
        int c[4] = {0, 0, 0, 255};
        if (!m_tok.Expect('['))
            return false;
        for (int i = 0; i < 3; ++i)
        {
            if (i > 0 && !m_tok.Expect(','))
                return false;
            if (!m_tok.ReadInt(&c[i]))
                return false;
        }
        // Alpha may be left out: [ 10 , 20 , 30 ] closes here and keeps 255. Otherwise a comma and
        // a fourth number must follow, which needs the failed bracket test to leave that comma
        // unread.
        if (!m_tok.Expect(']'))
        {
            if (!m_tok.Expect(',') || !m_tok.ReadInt(&c[3]) || !m_tok.Expect(']'))
                return false;
        }
        // The low eight bits are kept without clamping: 300 becomes 44 and -1 becomes 255.
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<unsigned char>(c[i] & 0xFF);
        return true;
    }

    // Expects a brace, the word length with a count, that many elements, each a class name and its
    // block, and the closing brace. Elements are added to those the array already holds, and after
    // a failure the ones read so far stay in it.
    bool ReadArray(SArrayBase* array, int depth)
    {
        char word[Tokenizer::kMaxWord + 1];
        int n = 0;
        if (!m_tok.Expect('{') || m_tok.ReadWord(word, sizeof(word)) < 0 || strcmp(word, "length") != 0 ||
            !m_tok.ReadInt(&n))
            return false;
        for (int i = 0; i < n; ++i)
        {
            if (m_tok.ReadWord(word, sizeof(word)) < 0)
                return false;
            Serializable* element = CreateSerializable(word);
            KV_ASSERT_MSG(element, "Expression: s");
            if (!element)
                return false;
            // Until Push the element belongs to this loop, so each failure has to delete it.
            // Accepts is asked first, so an object of a class the array does not take is dropped
            // before its fields are read.
            if (!array->Accepts(element) || !ReadObject(element, depth + 1))
            {
                delete element;
                return false;
            }
            array->Push(element);
        }
        return m_tok.Expect('}');
    }

    bool ReadValue(const SValue& field, int depth)
    {
        void* p = field.address;
        switch (field.type)
        {
        case TYPE_BOOL:
            return m_tok.ReadBool(static_cast<bool*>(p));
        case TYPE_INT_S32:
            return field.enumTable ? ReadEnum(field, static_cast<int*>(p)) : m_tok.ReadInt(static_cast<int*>(p));
        case TYPE_INT_U32:
            return m_tok.ReadUInt(static_cast<uint32_t*>(p));
        case TYPE_FLOAT:
            return m_tok.ReadFloat(static_cast<float*>(p));
        case TYPE_STRING:
        {
            auto text = std::make_unique<char[]>(Tokenizer::kMaxString + 1);
            int length = 0;
            if (!m_tok.ReadString(text.get(), Tokenizer::kMaxString + 1, &length))
                return false;
            // The member gets an allocation of the text's length plus its terminator, made with
            // new[] to match the delete[] that frees such texts. The old text is released only
            // after the new one was read in full.
            char* copy = new char[static_cast<size_t>(length) + 1];
            memcpy(copy, text.get(), static_cast<size_t>(length) + 1);
            char*& member = *static_cast<char**>(p);
            delete[] member;
            member = copy;
            return true;
        }
        case TYPE_VECTOR3:
            return ReadFloats(static_cast<float*>(p), 3);
        case TYPE_VECTOR4:
            return ReadFloats(static_cast<float*>(p), 4);
        case TYPE_COLOR:
            return ReadColor(static_cast<unsigned char*>(p));
        case TYPE_OBJECT:
        {
            char word[Tokenizer::kMaxWord + 1];
            // The class name is read past and not compared: the embedded object already exists,
            // and its own description decides which keys are known.
            if (m_tok.ReadWord(word, sizeof(word)) < 0)
                return false;
            return ReadObject(static_cast<Serializable*>(p), depth + 1);
        }
        case TYPE_ARRAY:
            return ReadArray(static_cast<SArrayBase*>(p), depth);
        default:
            TxtError("Unimplemented data type");
            return false;
        }
    }

    Tokenizer& m_tok;
    TextReadReport* m_report;
};
}

bool SerializatorTXT::Write(Serializable* object, DataBuffer* buffer)
{
    if (!object || !buffer)
        return false;
    Tokenizer tok(buffer, Tokenizer::MODE_WRITE, (flags & SERIALIZE_SCRAMBLE) != 0);
    TxtWriter(tok).WriteObject(object, 0);
    return !buffer->Failed();
}

bool SerializatorTXT::Read(Serializable* object, DataBuffer* buffer)
{
    if (!object || !buffer)
        return false;
    Tokenizer tok(buffer, Tokenizer::MODE_READ);
    char className[Tokenizer::kMaxWord + 1];
    int length = tok.ReadWord(className, sizeof(className));
    // Zero means no word was found and a negative length one that does not fit the array. The name
    // itself is not compared with the object's class.
    if (length <= 0)
        return false; // nothing but white space and comments: fails quietly
    return TxtReader(tok, m_report).ReadObject(object, 0);
}

bool WriteSerializableText(Serializable* object, File* file, int flags)
{
    if (!object || !file)
        return false;
    DataBufferExpandable buffer(16384);
    SerializatorTXT serializer(flags);
    if (!serializer.Write(object, &buffer))
        return false;
    return file->Write(buffer.GetData(), buffer.GetPos()) == buffer.GetPos();
}

// The text is built whole in memory, so a failed serialisation returns before the file is touched.
// The name is tested before it is joined to the user folder, and a path of 512 characters or more
// is refused instead of being cut.
bool SaveSerializableText(Serializable* object, const char* name, int flags)
{
    if (!object || !IsSafeRelativeName(name))
        return false;
    char path[512];
    int n = snprintf(path, sizeof(path), "%s%s", GetUserFolder(), name);
    if (n < 0 || n >= static_cast<int>(sizeof(path)))
        return false;
    DataBufferExpandable buffer(16384);
    SerializatorTXT serializer(flags);
    if (!serializer.Write(object, &buffer))
        return false;
    return WritePrivateFile(path, buffer.GetData(), static_cast<size_t>(buffer.GetPos()));
}

namespace
{
// Reads from the start of the file wherever its position stands. Past the null test OnLoaded is
// called for every outcome, including a size out of range or a short read. The file is left open
// for the caller, who still owns it.
bool TxtLoad(Serializable* object, File* file, bool logFailure)
{
    if (!object || !file)
        return false;
    int size = file->GetSize();
    bool ok = size >= 0 && size <= kTxtMaxFileSize;
    std::unique_ptr<unsigned char[]> bytes;
    if (ok)
    {
        bytes = std::make_unique<unsigned char[]>(static_cast<size_t>(size) + 1);
        file->Seek(0);
        ok = size == 0 || file->Read(bytes.get(), size) == size;
    }
    if (ok)
    {
        DataBuffer buffer(static_cast<const void*>(bytes.get()), size);
        SerializatorTXT serializer(0);
        ok = serializer.Read(object, &buffer);
    }
    object->OnLoaded(ok);
    if (!ok && logFailure)
    {
        const char* name = file->GetName();
        DebugLog("\nerror deserialize %s", name ? name : "(pak member)");
    }
    return ok;
}
}

bool LoadSerializableText(Serializable* object, File* file, int) { return TxtLoad(object, file, true); }

// Null bytes are accepted with size 0, which then fails for want of a class name. Bad arguments
// return before OnLoaded, while a text that does not parse still reaches it with false.
bool LoadSerializableTextBytes(Serializable* object, const void* bytes, int size, TextReadReport* report)
{
    if (!object || (!bytes && size > 0) || size < 0)
        return false;
    DataBuffer buffer(bytes, size);
    SerializatorTXT serializer(0, report);
    const bool ok = serializer.Read(object, &buffer);
    object->OnLoaded(ok);
    return ok;
}

// A file that cannot be opened returns false without a call to OnLoaded; one that opens but does
// not parse makes that call with false. Neither case logs the "error deserialize" line.
bool LoadSerializableTextFile(Serializable* object, const char* name)
{
    std::unique_ptr<File> file(FileSystem::Open(name));
    if (!file)
        return false;
    return TxtLoad(object, file.get(), false);
}
