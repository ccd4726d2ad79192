#pragma once
// One localization table: an identifier list shared by all languages ("<base>_ID.str") and the texts of
// one language ("<base>_<code>.str"), where base is "data/localization/<table name>". The n-th identifier
// names the n-th text. Lookups outside the loaded data answer "DUMMY" (wide for texts, 8-bit for ids).
//
// ".str" file, little-endian: "STRB", width (2 bytes: the ASCII digit '1', '2' or '4', bytes per character
// of a text block), count (2 bytes), count offsets (4 bytes each, in characters from the start of the
// block), length (4 bytes, characters in the block), the block, scrambled byte by byte (ObfuscationKeys.h).
// Identifier files are 8-bit whatever their width says. Width 4 keeps a unit in its first two bytes.
// A file is refused whole (and logged) unless its size is exactly what the header describes, every
// offset lies inside the block and the block ends with a terminator.
#include <cstdint>

class StringTable
{
public:
    // The text block of one language or the identifier block, once validated.
    struct Part
    {
        int count = 0;
        uint32_t* offsets = nullptr; // in characters
        int width = 0;               // bytes per stored character
        int length = 0;              // characters in the block
        char16_t* units = nullptr;   // texts
        char* chars = nullptr;       // identifiers

        void Free();
    };

    StringTable(const char* name, int language);
    ~StringTable();
    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;

    // Reads the identifiers (once) and then the texts of the table's language from base.
    // False, with the texts as they were, when the identifiers cannot be read; else the texts' result.
    bool Load(const char* basePath);
    // Load from "data/localization/<name>".
    bool Reload();
    // Frees texts and identifiers; lookups answer "DUMMY" until the next load.
    void Unload();

    const char16_t* GetText(int index) const;
    const char* GetId(int index) const;
    const char16_t* GetTextById(const char* id) const;
    // Index of the identifier (exact, case-sensitive), -1 when absent.
    int FindId(const char* id) const;

    int GetTextCount() const { return m_texts.count; }
    int GetIdCount() const { return m_ids.count; }
    const char* GetName() const { return m_name; }
    int GetLanguage() const { return m_language; }
    void SetLanguage(int language) { m_language = language; }

    // Validates and decodes one ".str" image. On failure out stays empty and *reason (when given) says why.
    static bool ParseTexts(const uint8_t* data, int size, Part& out, const char** reason);
    static bool ParseIds(const uint8_t* data, int size, Part& out, const char** reason);

private:
    static bool ParseFile(const uint8_t* data, int size, bool ids, Part& out, const char** reason);
    static bool ReadFile(const char* path, bool ids, Part& out);

    int m_language;
    char* m_name;
    Part m_texts;
    Part m_ids;
};
