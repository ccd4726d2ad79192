#pragma once
// String: the engine's 8-bit text. Contract: an empty string holds no storage (null text, length 0) — assigning
// "" or null gives that state; every non-empty text is a private copy of length + 1 bytes taken from the shared
// MultiPoolMemoryAllocation (GetStringAllocator), so strings are main-thread only. Copies copy the text.
// Positions count from 0; position arguments are clamped to the text instead of being trusted.
// Comparison with a C string follows the engine's rule: an empty String equals only a null pointer, not "".
#include "SDK/DataStructures/Array.h"

class String
{
public:
    String() = default;
    String(const char* s) { Assign(s); }
    String(const char* s, int n) { Assign(s, n); }
    String(const String& other) { Assign(other.text, other.length); }
    String(String&& other) noexcept : text(other.text), length(other.length)
    {
        other.text = nullptr;
        other.length = 0;
    }
    explicit String(char c);
    explicit String(int value);
    explicit String(float value);  // "%.3f"
    explicit String(double value); // "%.3f"
    ~String() { Clear(); }

    String& operator=(const String& other)
    {
        if (this != &other)
            Assign(other.text, other.length);
        return *this;
    }
    String& operator=(String&& other) noexcept;
    String& operator=(const char* s)
    {
        Assign(s);
        return *this;
    }

    // Replaces the text with a copy of s (null or "" give the empty string).
    void Assign(const char* s);
    // Replaces the text with the first n characters of s (fewer when s ends sooner).
    void Assign(const char* s, int n);
    void Clear();

    // printf-style formatting into a 1,024-byte buffer; longer results are cut at 1,023 characters.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // ---- Access
    const char* c_str() const { return text ? text : ""; } // never null
    const char* GetBuffer() const { return text; }         // null when empty
    int Length() const { return length; }
    bool IsEmpty() const { return length == 0; }
    char operator[](int pos) const { return (pos >= 0 && pos < length) ? text[pos] : 0; }
    char FirstChar() const { return length > 0 ? text[0] : 0; }
    char LastChar() const { return length > 0 ? text[length - 1] : 0; }

    // ---- Building
    String Concat(const String& other) const;
    String operator+(const String& other) const { return Concat(other); }
    String operator+(const char* other) const { return Concat(String(other)); }
    String operator+(int value) const { return Concat(String(value)); }
    void Append(const String& other);
    void Append(const char* other);
    String& operator+=(const String& other)
    {
        Append(other);
        return *this;
    }
    String& operator+=(const char* other)
    {
        Append(other);
        return *this;
    }

    // ---- Pieces
    String Substring(int start, int end) const; // characters start .. end-1
    String From(int pos) const;                 // characters pos .. end
    void Truncate(int pos);                     // cuts at pos when pos <= length
    void RemoveLeft(int pos);                   // keeps characters from pos on
    void Remove(int pos, int n);                // removes n characters at pos
    void RemoveThrough(const char* pattern);    // drops everything through the first pattern if it starts after 0

    // ---- Searching
    int Find(const char* pattern) const; // -1 when absent or pattern is null
    bool StartsWith(const char* pattern) const { return Find(pattern) == 0; }
    int FindChar(char c) const;
    int ReverseFindChar(char c) const; // examines positions length-1 down to 1
    bool MatchesWildcard(const char* pattern) const;
    bool ContainsAh() const { return Find("_ah") >= 0; }

    // ---- Editing
    int ReplaceChar(char a, char b);
    int RemoveChar(char c);
    // Replaces every occurrence, searching on after each inserted replacement (so a replacement that contains
    // the pattern is fine); returns the number replaced. An empty or null pattern changes nothing.
    int ReplaceAll(const char* pattern, const char* replacement);
    void ToUpper();
    void ToLower();
    void RemoveLineBreaks();
    void StripQuotes();
    void RemoveTrailingDigits();
    void KeepDigits();

    // ---- Conversions
    int ToInt() const;
    float ToFloat() const;
    int ToIntDigitsOnly() const;
    bool ToBool() const; // false only for "0"
    int CharSum() const;

    // ---- Paths (separators '/' and '\\')
    String GetExtension() const;
    bool HasExtension(const char* ext) const;
    void RemoveExtension();
    String ChangeExtension(const char* ext) const;
    String GetFileName() const;
    void StripFileName();
    bool EqualsIgnoringExtension(const String& other) const;
    // Pieces between any of the delimiter characters; empty pieces are dropped.
    void Split(const char* delimiters, Array<String>& out) const;

    // ---- Comparison (byte-wise)
    bool Equals(const char* s) const;
    bool EqualsIgnoreCase(const char* s) const;
    bool operator==(const String& other) const;
    bool operator!=(const String& other) const { return !(*this == other); }
    bool operator==(const char* s) const { return Equals(s); }
    bool operator!=(const char* s) const { return !Equals(s); }

private:
    // Takes ownership of a buffer from the shared allocator holding n characters and a terminator.
    void Adopt(char* buffer, int n);

    char* text = nullptr;
    int length = 0;
};

// Sum of the characters of a C string as signed bytes (0 for null).
int CharSum(const char* s);
