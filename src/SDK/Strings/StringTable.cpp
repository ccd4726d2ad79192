/*
 * Loads localization tables from disk, checks and decodes them, and answers lookups by index or
 * identifier. Load reads the identifier file only while none is held, then replaces the texts with
 * those of the table's language; both go through ReadFile, which fetches the bytes, and ParseFile,
 * which validates the header, sizes, offsets and final terminator. Lookups hand out pointers into
 * the decoded blocks, so these stay valid only until that block is freed. An identifier's index is
 * the link between the two blocks.
 */
#include "SDK/Strings/StringTable.h"

#include "SDK/Strings/StrMgr.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/ObfuscationKeys.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
const char16_t g_strDummyWide[] = u"DUMMY";
const char g_strDummy[] = "DUMMY";

// magic, width, count, length
constexpr int STR_FIXED_HEADER_BYTES = 4 + 2 + 2 + 4;
// A table file larger than this is not a table (the largest real one is a few hundred kilobytes).
constexpr int STR_MAX_FILE_BYTES = 64 * 1024 * 1024;

// The order matters: XOR first, then add, with the sum wrapped to 8 bits. Code that writes these
// files has to subtract first and XOR afterwards.
uint8_t StrUnscramble(uint8_t b)
{
    return static_cast<uint8_t>((b ^ ObfuscationKeys::kStrScrambleXor) + ObfuscationKeys::kStrScrambleAdd);
}

// Assembles the value byte by byte, so neither alignment nor the machine's byte order matters. The
// top byte is widened to unsigned before the shift, keeping values from 0x80 up out of an int's
// sign bit.
uint32_t StrReadU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t StrReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}

// Resetting every field after the deletes makes a second call harmless and turns the range checks
// in the lookups into misses.
void StringTable::Part::Free()
{
    delete[] offsets;
    delete[] units;
    delete[] chars;
    *this = Part();
}

// Stores a private copy of the name and reads no file; lookups answer with the dummy text until a
// load succeeds.
StringTable::StringTable(const char* name, int language) : m_language(language)
{
    const char* safe = name ? name : "";
    m_name = new char[strlen(safe) + 1];
    strcpy(m_name, safe);
}

StringTable::~StringTable()
{
    Unload();
    delete[] m_name;
}

void StringTable::Unload()
{
    m_texts.Free();
    m_ids.Free();
}

bool StringTable::ParseTexts(const uint8_t* data, int size, Part& out, const char** reason)
{
    return ParseFile(data, size, false, out, reason);
}

bool StringTable::ParseIds(const uint8_t* data, int size, Part& out, const char** reason)
{
    return ParseFile(data, size, true, out, reason);
}

// The checks run in a lambda so that each can return early while the cleanup and the reason are
// handled once at the end. What out held before is freed at the start, even if the new data is
// then refused.
bool StringTable::ParseFile(const uint8_t* data, int size, bool ids, Part& out, const char** reason)
{
    out.Free();
    const char* why = nullptr;
    auto fail = [&](const char* text) {
        why = text;
        return false;
    };
    auto run = [&]() -> bool {
        if (!data || size < STR_FIXED_HEADER_BYTES)
            return fail("shorter than its header");
        if (memcmp(data, "STRB", 4) != 0)
            return fail("no STRB magic");
        // Both bytes take part, so for texts the second must be zero: '2' followed by 0 reads as
        // 50, which gives width 2.
        const int widthDigit = StrReadU16(data + 4);
        int width = widthDigit - '0';
        if (ids)
            width = 1; // identifiers are 8-bit whatever the field says
        else if (width != 1 && width != 2 && width != 4)
            return fail("character width is not 1, 2 or 4");
        const int count = StrReadU16(data + 6);
        // Sizes are computed in 64 bits because length comes from the file and length * width can
        // exceed 32. For count 2, width 2 and length 5, the offsets end at 16, the block starts at
        // 20 and the file must have 30 bytes.
        const int64_t offsetsEnd = 8 + 4LL * count;
        if (offsetsEnd + 4 > size)
            return fail("offset table runs past the end of the file");
        const uint32_t length = StrReadU32(data + offsetsEnd);
        const int64_t blockStart = offsetsEnd + 4;
        const int64_t blockBytes = static_cast<int64_t>(length) * width;
        if (blockStart + blockBytes != size)
            return fail(blockStart + blockBytes > size ? "text block runs past the end of the file"
                                                       : "file is longer than its text block");
        if (count > 0 && length == 0)
            return fail("strings without a text block");

        std::vector<uint32_t> offsets(count);
        for (int i = 0; i < count; ++i)
        {
            offsets[i] = StrReadU32(data + 8 + 4 * i);
            if (offsets[i] >= length)
                return fail("an offset points outside the text block");
        }
        // Decode the block; every string must end inside it, which the final terminator guarantees.
        const uint8_t* block = data + blockStart;
        if (ids)
        {
            // The spare element keeps the pointer non-null and terminated even for an empty block;
            // Load takes a non-null chars as proof that the identifiers are loaded.
            out.chars = new char[length + 1];
            for (uint32_t i = 0; i < length; ++i)
                out.chars[i] = static_cast<char>(StrUnscramble(block[i]));
            out.chars[length] = 0;
            // With every offset inside the block and its last character zero, reading from any
            // offset stops within the block.
            if (length > 0 && out.chars[length - 1] != 0)
                return fail("the last string has no terminator");
        }
        else
        {
            out.units = new char16_t[length + 1];
            for (uint32_t i = 0; i < length; ++i)
            {
                const uint8_t* c = block + static_cast<int64_t>(i) * width;
                uint16_t unit = StrUnscramble(c[0]);
                // Stored characters are width bytes apart, low byte first: character 3 at width 2
                // uses bytes 6 and 7. Width 1 has no high byte to read.
                if (width > 1)
                    unit = static_cast<uint16_t>(unit | (StrUnscramble(c[1]) << 8));
                out.units[i] = static_cast<char16_t>(unit);
            }
            out.units[length] = 0;
            if (length > 0 && out.units[length - 1] != 0)
                return fail("the last string has no terminator");
        }
        out.offsets = new uint32_t[count > 0 ? count : 1];
        for (int i = 0; i < count; ++i)
            out.offsets[i] = offsets[i];
        out.count = count;
        out.width = width;
        out.length = static_cast<int>(length);
        return true;
    };
    const bool ok = run();
    // A refusal after decoding has begun leaves arrays allocated in out; they are released here.
    if (!ok)
        out.Free();
    // The reasons are string literals, so the caller may keep the pointer.
    if (reason)
        *reason = ok ? nullptr : why;
    return ok;
}

bool StringTable::ReadFile(const char* path, bool ids, Part& out)
{
    out.Free();
    File* file = FileSystem::Open(path);
    if (!file)
    {
        DebugLog("\nStringTable: cannot open %s", path);
        return false;
    }
    const int size = file->GetSize();
    bool ok = false;
    // Stands unless ParseFile runs and replaces it, so a short read is logged with this wording.
    const char* reason = "cannot be read";
    if (size >= 0 && size <= STR_MAX_FILE_BYTES)
    {
        // At least one byte is allocated so that data() points at real storage for an empty file.
        std::vector<uint8_t> bytes(size > 0 ? size : 1);
        file->Seek(0);
        if (file->Read(bytes.data(), size) == size)
            ok = ParseFile(bytes.data(), size, ids, out, &reason);
    }
    else
    {
        reason = "has an impossible size";
    }
    file->Close();
    delete file;
    if (!ok)
        DebugLog("\nStringTable: %s refused: %s", path, reason);
    return ok;
}

bool StringTable::Load(const char* basePath)
{
    char path[512];
    // Identifiers are shared by all languages, so a language change rereads only the texts.
    if (!m_ids.chars)
    {
        snprintf(path, sizeof(path), "%s_ID.str", basePath);
        if (!ReadFile(path, true, m_ids))
            return false;
    }
    // The old texts go before the new file is tried; if that fails, lookups answer with the dummy
    // text instead of the previous language.
    m_texts.Free();
    snprintf(path, sizeof(path), "%s_%s.str", basePath, StrMgr::GetLanguageCode(m_language));
    return ReadFile(path, false, m_texts);
}

bool StringTable::Reload()
{
    char base[512];
    snprintf(base, sizeof(base), "data/localization/%s", m_name);
    return Load(base);
}

const char16_t* StringTable::GetText(int index) const
{
    if (index < 0 || index >= m_texts.count || !m_texts.units)
        return g_strDummyWide;
    return m_texts.units + m_texts.offsets[index];
}

const char* StringTable::GetId(int index) const
{
    if (index < 0 || index >= m_ids.count || !m_ids.chars)
        return g_strDummy;
    return m_ids.chars + m_ids.offsets[index];
}

// A linear scan comparing whole strings, so cost grows with the table, and the first of any
// duplicate identifiers wins.
int StringTable::FindId(const char* id) const
{
    if (!id || !m_ids.chars)
        return -1;
    for (int i = 0; i < m_ids.count; ++i)
        if (strcmp(m_ids.chars + m_ids.offsets[i], id) == 0)
            return i;
    return -1;
}

// A missing identifier arrives as index -1, which GetText answers with the dummy text.
const char16_t* StringTable::GetTextById(const char* id) const { return GetText(FindId(id)); }
