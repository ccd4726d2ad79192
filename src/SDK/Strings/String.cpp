/*
 * Holds the out-of-line half of the 8-bit string class: edits, searches, path helpers, conversions
 * and comparisons over one buffer from the shared string allocator. Edits that change the length
 * build a fresh buffer and hand it to Adopt, or go through Assign, which copies before it adopts;
 * case changes and character replacement work in place. Clear returns the buffer and restores null
 * text with length 0, and the methods here lean on that pairing when they test only one of the two
 * fields.
 */
#include "SDK/Strings/String.h"

#include "SDK/utils/Misc.h"
#include "SDK/utils/MultiPoolMemoryAllocation.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Room for n characters plus the terminator, which this function does not write; Adopt does.
char* StrNewTextBuffer(int n)
{
    return static_cast<char*>(GetStringAllocator()->Allocate(n + 1));
}

// A position equal to length is legal and means the end of the text, so the upper bound is
// inclusive.
int StrClampPosition(int pos, int length)
{
    return pos < 0 ? 0 : (pos > length ? length : pos);
}

bool StrIsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

char StrAsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
}

String::String(char c)
{
    Format("%c", c);
}

String::String(int value)
{
    Format("%d", value);
}

String::String(float value)
{
    Format("%.3f", static_cast<double>(value));
}

String::String(double value)
{
    Format("%.3f", value);
}

String& String::operator=(String&& other) noexcept
{
    if (this != &other)
    {
        // Our own buffer goes back first, since the next line overwrites the only pointer to it.
        // Emptying the source afterwards leaves the buffer with a single owner, so its destructor
        // frees nothing.
        Clear();
        text = other.text;
        length = other.length;
        other.text = nullptr;
        other.length = 0;
    }
    return *this;
}

// The old text is freed here, so callers must finish reading it before the call, and buffer must
// not be the current text. With n of 0 the buffer is freed instead of kept, which preserves the
// rule that an empty string owns no storage.
void String::Adopt(char* buffer, int n)
{
    Clear();
    if (n <= 0)
    {
        GetStringAllocator()->Free(buffer);
        return;
    }
    buffer[n] = 0;
    text = buffer;
    length = n;
}

void String::Assign(const char* s)
{
    Assign(s, s ? static_cast<int>(strlen(s)) : 0);
}

void String::Assign(const char* s, int n)
{
    if (!s || n <= 0)
    {
        Clear();
        return;
    }
    // Stops at an early terminator, so length matches what strlen would give: "abc" with n = 10
    // stores 3 characters.
    int actual = 0;
    while (actual < n && s[actual])
        ++actual;
    if (actual == 0)
    {
        Clear();
        return;
    }
    // s may point into our own text: copy before the old text goes back to the pool.
    char* buffer = StrNewTextBuffer(actual);
    memcpy(buffer, s, static_cast<size_t>(actual));
    Adopt(buffer, actual);
}

void String::Clear()
{
    if (text)
        GetStringAllocator()->Free(text);
    text = nullptr;
    length = 0;
}

// The result is built in a local buffer before Assign touches the old text, so an argument may
// point into this string.
void String::Format(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    int written = format ? vsnprintf(buffer, sizeof(buffer), format, args) : 0;
    va_end(args);
    if (written < 0)
        written = 0;
    buffer[sizeof(buffer) - 1] = 0;
    // vsnprintf returns the length the full text would have had, not what it stored. A
    // 2,000-character result is therefore cut back to 1,023 before Assign uses the number.
    if (written > static_cast<int>(sizeof(buffer)) - 1)
        written = static_cast<int>(sizeof(buffer)) - 1;
    // "%c" with a zero character writes a terminator first: the text ends there.
    Assign(buffer, written);
}

String String::Concat(const String& other) const
{
    String result(*this);
    result.Append(other);
    return result;
}

void String::Append(const String& other)
{
    if (other.length == 0)
        return;
    if (length == 0)
    {
        Assign(other.text, other.length);
        return;
    }
    // Both parts are copied before Adopt frees the old text, so appending a string to itself
    // works: "ab" becomes "abab".
    int total = length + other.length;
    char* buffer = StrNewTextBuffer(total);
    memcpy(buffer, text, static_cast<size_t>(length));
    memcpy(buffer + length, other.text, static_cast<size_t>(other.length));
    Adopt(buffer, total);
}

void String::Append(const char* other)
{
    if (!other || !*other)
        return;
    Append(String(other));
}

String String::Substring(int start, int end) const
{
    if (length == 0)
        return String();
    // Out-of-range ends are pulled in rather than refused: on "hello", (-2, 3) gives "hel" and (3,
    // 99) gives "lo". Reversed or equal ends give the empty string.
    start = StrClampPosition(start, length);
    end = StrClampPosition(end, length);
    if (end <= start)
        return String();
    return String(text + start, end - start);
}

String String::From(int pos) const
{
    return Substring(pos, length);
}

void String::Truncate(int pos)
{
    // A position outside the text leaves it unchanged, unlike Substring, which clamps. Position 0
    // empties the string through Assign.
    if (pos < 0 || pos > length)
        return;
    Assign(text, pos);
}

void String::RemoveLeft(int pos)
{
    if (pos >= length)
    {
        Clear();
        return;
    }
    if (pos <= 0)
        return;
    Assign(text + pos, length - pos);
}

void String::Remove(int pos, int n)
{
    // The count runs from the clamped position, and a negative count removes nothing. "abcdef"
    // with pos 1, n 2 has stop 3 and becomes "a" + "def".
    pos = StrClampPosition(pos, length);
    int stop = StrClampPosition(pos + (n > 0 ? n : 0), length);
    if (stop == pos)
        return;
    String result = Substring(0, pos);
    result.Append(From(stop));
    *this = static_cast<String&&>(result);
}

void String::RemoveThrough(const char* pattern)
{
    int at = Find(pattern);
    // "key=value" with "=" finds position 3 and leaves "value". A match at 0 is left alone, as is
    // a missing one. A null pattern makes Find return -1, so strlen is not reached with null.
    if (at > 0)
        RemoveLeft(at + static_cast<int>(strlen(pattern)));
}

int String::Find(const char* pattern) const
{
    if (!pattern || !text)
        return -1;
    // An empty pattern matches at 0 in a non-empty text, while an empty string answers -1 for
    // every pattern.
    const char* found = strstr(text, pattern);
    return found ? static_cast<int>(found - text) : -1;
}

int String::FindChar(char c) const
{
    for (int i = 0; i < length; ++i)
        if (text[i] == c)
            return i;
    return -1;
}

int String::ReverseFindChar(char c) const
{
    // Position 0 is skipped, and the path helpers inherit that: RemoveExtension leaves ".cfg"
    // whole, and GetFileName returns "/a" unchanged.
    for (int i = length - 1; i >= 1; --i)
        if (text[i] == c)
            return i;
    return -1;
}

bool String::MatchesWildcard(const char* pattern) const
{
    return pattern && MatchWildcard(text, pattern);
}

int String::ReplaceChar(char a, char b)
{
    int replaced = 0;
    for (int i = 0; i < length; ++i)
    {
        if (text[i] == a)
        {
            text[i] = b;
            ++replaced;
        }
    }
    // Replacing by the zero character shortens the text.
    if (replaced && b == 0)
        Assign(text);
    return replaced;
}

int String::RemoveChar(char c)
{
    if (length == 0)
        return 0;
    // Sized for the case where nothing is removed. If every character goes, Adopt receives 0 and
    // leaves the string empty.
    char* buffer = StrNewTextBuffer(length);
    int kept = 0;
    int removed = 0;
    for (int i = 0; i < length; ++i)
    {
        if (text[i] == c)
            ++removed;
        else
            buffer[kept++] = text[i];
    }
    if (removed == 0)
    {
        GetStringAllocator()->Free(buffer);
        return 0;
    }
    Adopt(buffer, kept);
    return removed;
}

// Rebuilds the text once per match and resumes after the inserted part. "aaa" with "a" to "aa"
// moves searchFrom through 2, 4 and 6, ending as "aaaaaa" with 3 replacements.
int String::ReplaceAll(const char* pattern, const char* replacement)
{
    if (!pattern || !*pattern || !text)
        return 0;
    int patternLength = static_cast<int>(strlen(pattern));
    String with(replacement);
    int replaced = 0;
    int searchFrom = 0;
    while (searchFrom <= length)
    {
        const char* found = strstr(text + searchFrom, pattern);
        if (!found)
            break;
        int at = static_cast<int>(found - text);
        String result = Substring(0, at);
        result.Append(with);
        result.Append(From(at + patternLength));
        *this = static_cast<String&&>(result);
        ++replaced;
        searchFrom = at + with.length;
        // The last replacement can empty the string, which makes text null; strstr must not be
        // called on it.
        if (!text)
            break;
    }
    return replaced;
}

void String::ToUpper()
{
    for (int i = 0; i < length; ++i)
        if (text[i] >= 'a' && text[i] <= 'z')
            text[i] = static_cast<char>(text[i] - 'a' + 'A');
}

void String::ToLower()
{
    for (int i = 0; i < length; ++i)
        text[i] = StrAsciiLower(text[i]);
}

void String::RemoveLineBreaks()
{
    RemoveChar('\n');
    RemoveChar('\r');
}

// Each end is tested on its own, so the two marks need not match or both be present. A lone quote
// is removed by the first step, and the second length test then skips the empty string.
void String::StripQuotes()
{
    if (length > 0 && (text[0] == '"' || text[0] == '\''))
        RemoveLeft(1);
    if (length > 0 && (text[length - 1] == '"' || text[length - 1] == '\''))
        Truncate(length - 1);
}

void String::RemoveTrailingDigits()
{
    int end = length;
    // The first character survives even when it is a digit: "item042" becomes "item", but "123"
    // becomes "1".
    while (end > 1 && StrIsAsciiDigit(text[end - 1]))
        --end;
    Truncate(end);
}

void String::KeepDigits()
{
    if (length == 0)
        return;
    char* buffer = StrNewTextBuffer(length);
    int kept = 0;
    for (int i = 0; i < length; ++i)
        if (StrIsAsciiDigit(text[i]))
            buffer[kept++] = text[i];
    Adopt(buffer, kept);
}

int String::ToInt() const
{
    return text ? atoi(text) : 0;
}

float String::ToFloat() const
{
    return text ? static_cast<float>(atof(text)) : 0.0f;
}

// Works on a copy. Signs and points are dropped with the other non-digits, so "-5" gives 5 and
// "1.5" gives 15.
int String::ToIntDigitsOnly() const
{
    String digits(*this);
    digits.KeepDigits();
    return digits.ToInt();
}

// An empty string counts as true, because Equals finds it different from "0".
bool String::ToBool() const
{
    return !EqualsIgnoreCase("0");
}

int String::CharSum() const
{
    return ::CharSum(text);
}

int CharSum(const char* s)
{
    int sum = 0;
    // The cast fixes the signedness whatever the platform's plain char is: byte 0xFF adds -1.
    if (s)
        for (; *s; ++s)
            sum += static_cast<signed char>(*s);
    return sum;
}

// Scans down to position 0, unlike ReverseFindChar, so ".cfg" has the extension "cfg". The dot is
// not part of the result.
String String::GetExtension() const
{
    for (int i = length - 1; i >= 0; --i)
        if (text[i] == '.')
            return From(i + 1);
    return String();
}

bool String::HasExtension(const char* ext) const
{
    if (length == 0 || !ext || !*ext)
        return false;
    return GetExtension().Equals(ext);
}

void String::RemoveExtension()
{
    int dot = ReverseFindChar('.');
    if (dot > 0)
        Truncate(dot);
}

// The new extension must bring its own dot, whereas HasExtension expects none: "a.txt" with ".bin"
// gives "a.bin". A null or empty ext returns the name unchanged.
String String::ChangeExtension(const char* ext) const
{
    if (length == 0)
        return String();
    String result(*this);
    if (!ext || !*ext)
        return result;
    result.RemoveExtension();
    result.Append(ext);
    return result;
}

String String::GetFileName() const
{
    int slash = ReverseFindChar('/');
    if (slash > 0)
        return From(slash + 1);
    // Backslashes are considered only when no slash was found after position 0.
    int backslash = ReverseFindChar('\\');
    if (backslash > 0)
        return From(backslash + 1);
    return *this;
}

void String::StripFileName()
{
    int slash = ReverseFindChar('/');
    if (slash > 0)
        Truncate(slash);
    int backslash = ReverseFindChar('\\');
    if (backslash > 0)
        Truncate(backslash);
}

bool String::EqualsIgnoringExtension(const String& other) const
{
    String a(*this);
    String b(other);
    a.RemoveExtension();
    b.RemoveExtension();
    // Passes the raw pointer rather than c_str(): two empty strings compare equal only through
    // null.
    return a.Equals(b.text);
}

void String::Split(const char* delimiters, Array<String>& out) const
{
    out.Clear();
    if (length == 0)
        return;
    if (!delimiters || !*delimiters)
    {
        out.Add(*this);
        return;
    }
    int start = 0;
    while (start < length)
    {
        // With "," as delimiter, "a,,b" yields ends 1, 2 and 4; the middle piece has no length and
        // is skipped, leaving "a" and "b".
        int end = start + static_cast<int>(strcspn(text + start, delimiters));
        if (end > start)
            out.Add(String(text + start, end - start));
        start = end + 1;
    }
}

bool String::Equals(const char* s) const
{
    if (!text)
        return s == nullptr;
    return s && strcmp(text, s) == 0;
}

bool String::EqualsIgnoreCase(const char* s) const
{
    // Null on either side is left to Equals, so both comparisons treat empty strings alike.
    if (!text || !s)
        return Equals(s);
    const char* a = text;
    for (; *a && *s; ++a, ++s)
        if (StrAsciiLower(*a) != StrAsciiLower(*s))
            return false;
    // The loop also ends when one text runs out; only two terminators here mean equality, so "ab"
    // differs from "abc".
    return *a == *s;
}

bool String::operator==(const String& other) const
{
    if (length != other.length)
        return false;
    return length == 0 || memcmp(text, other.text, static_cast<size_t>(length)) == 0;
}
