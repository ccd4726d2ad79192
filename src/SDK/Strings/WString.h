#pragma once
// Wide text: zero-terminated arrays of 16-bit UTF-16 units (char16_t), handled by plain C-style helpers.
//
// 8-bit text is widened by zero extension (byte b becomes unit b) and narrowed back by keeping units up to
// 255 and turning every other unit into a space, so narrowing undoes widening for every byte.
//
// The ...Temp functions return text in one of two rotating static buffers (8,192 units / 8,192 bytes):
// a result stays valid until later conversions wrap around onto it, so callers use it at once (draw it,
// copy it) and never keep it. They and the formatter are main-thread only.
#include <cstdarg>

constexpr int WSTRING_TEMP_UNITS = 8192;

int WStrLen(const char16_t* s);                                      // 0 for null
int WStrCopy(char16_t* destination, const char16_t* source);         // returns the length
// Copies at most capacity - 1 units and a terminator; returns the number copied (0 for capacity <= 0).
int WStrCopyN(char16_t* destination, const char16_t* source, int capacity);
void WStrCat(char16_t* destination, const char16_t* source);
// -1, 0 or 1 comparing units as unsigned numbers; a prefix comes first.
int WStrCmp(const char16_t* a, const char16_t* b);
char16_t* WStrDup(const char16_t* s); // new[] copy, null for null; free with delete[]
bool WStrIsNotEmpty(const char16_t* s);

int CharToWideCopy(char16_t* destination, const char* source); // returns the length
// Widens at most capacity - 1 characters and terminates; returns the number widened.
int CharToWideCopyN(const char* source, char16_t* destination, int capacity);
char16_t* CharToWideDup(const char* s); // new[] copy, null for null

const char16_t* CharToWideTemp(const char* s);      // null for null; at most 8,191 characters
const char16_t* CharToWideUpperTemp(const char* s); // the same, upper-cased by the C library first
const char16_t* WideTemp(const char16_t* s);        // null for null; at most 8,191 units
const char* WideToCharTemp(const char16_t* s);      // "" for null; at most 8,191 characters
// s itself when it has at most n units, else its first n units (at most 8,188) followed by "...".
const char16_t* WStrShortenTemp(const char16_t* s, int n);
const char16_t* DefaultPlayerNameTemp();

// A small printf into wide text. Conversions: %% %c %C (a unit given as int) %s (8-bit text) %w %W (wide
// text) %d %u (signed 32-bit) %x %X (unsigned 32-bit, hexadecimal) %f (double, digits truncated, not
// rounded), each with an optional '0' flag, a width and a .precision. Output beyond capacity - 1 units is
// dropped; the result is always terminated when capacity > 0. Returns the number of units stored.
int WStringFormatV(char16_t* destination, int capacity, const char* format, ...);
int WStringFormat(char16_t* destination, int capacity, const char16_t* format, ...);
int WStringFormatArgs(char16_t* destination, int capacity, const char* format, va_list args);
int WStringFormatArgs(char16_t* destination, int capacity, const char16_t* format, va_list args);

// For formats that come from data (localized texts): `kinds` names the arguments that follow, one letter
// each in order: 'd' (int: %d %u %x %X), 'f' (double: %f), 's' (8-bit text: %s), 'w' (wide text: %w %W),
// 'c' (a unit given as int: %c %C). When the format's conversions are not exactly these, nothing is read
// from the arguments and the format is copied as it stands (a translation with a stray or missing
// conversion shows its text, never reads an argument that is not there). Returns the units stored.
int WStringFormatChecked(char16_t* destination, int capacity, const char16_t* format, const char* kinds, ...);
// True when the format's conversions are exactly `kinds` (see above).
bool WStringFormatMatches(const char16_t* format, const char* kinds);
