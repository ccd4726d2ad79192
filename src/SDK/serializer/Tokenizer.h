#pragma once
// Tokenizer: the characters of the text serialization format, written or read (one per write or read,
// on the stack). It keeps the indentation when writing, handles comments, words, numbers and quoted
// strings when reading, and the optional scramble layer both ways.
//
// Lexical rules: white space is tab, line feed, carriage return and blank; when skipping white space a
// '#' starts a comment to the end of the line. A word runs up to NUL, white space, ')', ',', ']' or '|'.
// The end of the data reads as NUL. Reading is always bounded: give it a bounded DataBuffer.
//
// Scramble layer: the marker byte 0x99, then the add key and the xor key; every later byte c is stored
// as (c + add) ^ xor. A reading tokenizer detects the marker at the buffer's position by itself.
#include <cstdint>

class DataBuffer;

class Tokenizer
{
public:
    enum
    {
        MODE_READ = 0,
        MODE_WRITE = 1,
    };
    // Longest key, class name or value word, and longest quoted string, in characters.
    static constexpr int kMaxWord = 4095;
    static constexpr int kMaxString = 4095;

    // Reading: takes the scramble header at the buffer's position when there is one.
    // Writing with scramble: writes the marker and freshly chosen keys first.
    Tokenizer(DataBuffer* buffer, int mode, bool scramble = false);

    // Reading
    void SkipWhitespace();
    // The next character without consuming it; 0 at the end.
    char Peek();
    // The next character, consumed; 0 at the end.
    char Get();
    bool AtEnd();
    // Skips white space; true when the next character is c (not consumed).
    bool NextIs(char c);
    // Skips white space; consumes the next character and returns true when it is c.
    bool Expect(char c);
    // Skips white space and reads a word into destination (capacity bytes, always terminated). Returns
    // its length; -1 when the word is longer than the destination holds (it is consumed all the same).
    int ReadWord(char* destination, int capacity);
    bool ReadInt(int* value);
    bool ReadUInt(uint32_t* value);
    bool ReadFloat(float* value);
    bool ReadBool(bool* value);
    // Skips white space and reads a quoted string into destination (capacity bytes, terminated). Fails for
    // a missing opening quote, a string of kMaxString characters or more, or one cut off by the end.
    // *length (may be null) gets the byte count (the string may hold 0 bytes through \x00).
    bool ReadString(char* destination, int capacity, int* length = nullptr);
    // A quoted wide string: groups of four upper-case hexadecimal digits per 16-bit unit.
    bool ReadWString(char16_t* destination, int capacity);
    // Consumes up to and including the next line feed.
    void SkipLine();
    // Skips a balanced block (the opening '{' optional), nested blocks included.
    void SkipBlock();

    // Writing: each write that begins a line is preceded by one tab per depth (none when scrambled).
    void Write(const char* text);
    void WriteFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A quoted string with the escapes of the format; null writes "".
    void WriteQuoted(const char* text);
    void WriteQuotedW(const char16_t* text);
    void Indent();
    // "{" and a line feed, depth + 1.
    void BeginBlock();
    // depth - 1, "}" and a line feed.
    void EndBlock();

    bool IsScrambled() const { return scrambled; }
    uint8_t GetAddKey() const { return addKey; }
    uint8_t GetXorKey() const { return xorKey; }
    int GetDepth() const { return m_tabSize; }

private:
    void PutByte(uint8_t c);
    uint8_t Decode(uint8_t b) const { return scrambled ? static_cast<uint8_t>((b ^ xorKey) - addKey) : b; }
    bool CheckReadMode();

    DataBuffer* buffer;
    int m_tabSize;
    bool lineStart;
    int m_mode;
    bool scrambled;
    uint8_t addKey;
    uint8_t xorKey;
};
