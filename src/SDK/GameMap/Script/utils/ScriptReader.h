#pragma once
// ScriptReader: the scanner behind definition and script texts. It holds one text in a fixed buffer, skips
// blanks and comments ("//" to the end of the line, "/* ... */"), reads identifiers, numbers and quoted
// strings, checks punctuation, and reports every problem as "<name>[<line>]: <message>" to the log.
// ScriptWriter is the output side: formatted text appended to a caller's buffer.
//
// Neither allocates while scanning or writing. Every read that does not fit the caller's buffer fails
// (nothing is written past it) instead of cutting the token into something else.
#include <cstdint>

class ScriptReader
{
public:
    // The text buffer holds at most kMaxText characters and the terminator.
    static constexpr int kMaxText = 32767;
    // Names and identifiers: at most 127 characters and the terminator.
    static constexpr int kNameCapacity = 128;
    // Quoted strings are read into at most this many characters and the terminator.
    static constexpr int kQuotedCapacity = 8191;

    ScriptReader() { Reset(); }

    // Empty text and name, position 0, line 1.
    void Reset();
    // Copies the name (at most 127 characters) and the text (none is the empty text); position 0, the line
    // counter is kept. A text longer than kMaxText is refused: the reader then holds the empty text and the
    // call answers false.
    bool SetText(const char* name, const char* text);

    // Skips blanks and comments; returns the next character without consuming it.
    char SkipBlanks();
    // True when only blanks and comments are left.
    bool AtEnd();
    // The next character (0 at the end, where the reader stays); a CR-LF or LF-CR pair is one newline.
    char GetChar();
    // Letters, digits and underscores after the blanks. An empty result means no identifier was there. An
    // identifier that does not fit capacity is an error: out is left empty and the answer is false.
    bool ReadIdentifier(char* out, int capacity);
    // True when the text at the position starts with the token; nothing consumed.
    bool Peek(const char* token);
    // Consumes the token, or reports Expecting "<token>" and answers false.
    bool Expect(const char* token);
    bool ReadFloat(float& out);
    // Base from the prefix: 0x hexadecimal, leading 0 octal, else decimal; a sign is allowed.
    bool ReadInt(int32_t& out);
    bool ReadHex(uint32_t& out);
    // A double-quoted string with backslash escapes (\n, \r, \t, anything else stands for itself) into at
    // most capacity - 1 characters; a longer string fails.
    bool ReadQuoted(char* out, int capacity);
    // "NULL" gives none; otherwise a quoted string, given as a new[] copy the caller owns.
    bool ReadStringOrNull(char** out);
    // Skips the value of an undeclared key: up to the next ';' outside quoted strings, or the end.
    void SkipValue();

    void GetPosition(int& line, int& position) const
    {
        line = m_line;
        position = m_position;
    }
    void SetPosition(int line, int position);
    int GetLine() const { return m_line; }
    const char* GetName() const { return m_name; }

    void Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The last error or warning text (without the name and line), "" when there was none since Reset.
    const char* GetLastMessage() const { return m_lastMessage; }

private:
    void Report(int kind, const char* format, __builtin_va_list args);
    // Moves to end, the end of a number just converted; reports error when nothing was taken.
    bool TakeNumber(const char* end, const char* error);
    // Consumes a line break starting at the position (one or two characters) and counts it.
    void TakeLineBreak();

    char m_text[kMaxText + 1];
    int m_length = 0;
    int m_position = 0;
    int m_line = 1;
    char m_name[kNameCapacity];
    char m_lastMessage[256];
};

class ScriptWriter
{
public:
    // Appends into buffer (capacity bytes, terminator included); the buffer is kept terminated.
    ScriptWriter(char* buffer, int capacity);

    // Formats at the end of the text. Output that would not fit writes nothing, marks the writer failed
    // and answers 0; otherwise the number of characters written.
    int Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int GetTotal() const { return m_total; }
    bool Failed() const { return m_failed; }
    const char* GetText() const { return m_buffer; }

private:
    char* m_buffer;
    int m_capacity;
    int m_total = 0;
    bool m_failed = false;
};
