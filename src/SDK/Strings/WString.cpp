/*
 * Provides 16-bit text helpers: length, copy, compare and duplicate functions, conversions to and
 * from 8-bit text, and a small printf that writes char16_t. The functions ending in Temp return
 * slices of two static buffers that are reused from the start once full, so a result must be used
 * or copied before later calls overwrite it; nothing locks them. The formatting entry points lead
 * through WFormatInto to WFormatRun, which parses the format and emits through a bounded writer.
 * WStringFormatChecked first compares the format with the expected argument kinds.
 */
#include "SDK/Strings/WString.h"

#include "SDK/utils/Debug.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace
{
char16_t g_wideTemp[WSTRING_TEMP_UNITS];
int g_wideTempCursor = 0;
char g_charTemp[WSTRING_TEMP_UNITS];
int g_charTempCursor = 0;

// Going through unsigned char stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9, where
// plain char is signed.
char16_t WStrWiden(char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); }
// Units above 0xFF have no 8-bit form here and become spaces, so the length is unchanged.
char WStrNarrow(char16_t u) { return u <= 0xFF ? static_cast<char>(u) : ' '; }

// Reserves units (terminator included) in the wide rotating buffer; restarts at 0 when they would not fit.
char16_t* WStrTempReserve(int units)
{
    // A request may be at most WSTRING_TEMP_UNITS units, which fits exactly once the cursor is
    // back at 0. Callers cap their text at one less to leave room for the terminator.
    if (g_wideTempCursor + units > WSTRING_TEMP_UNITS - 1)
        g_wideTempCursor = 0;
    char16_t* out = g_wideTemp + g_wideTempCursor;
    g_wideTempCursor += units;
    return out;
}

// Widens up to a temp slot's worth of s through `widen` into the temp ring.
template <typename Widen> const char16_t* WStrWidenToTemp(const char* s, Widen widen)
{
    if (!s)
        return nullptr;
    const int len = static_cast<int>(strnlen(s, WSTRING_TEMP_UNITS - 1));
    char16_t* out = WStrTempReserve(len + 1);
    for (int i = 0; i < len; ++i)
        out[i] = widen(s[i]);
    out[len] = 0;
    return out;
}

// The 8-bit buffer has its own cursor, so narrow results do not use up or overwrite wide ones.
char* CharTempReserve(int bytes)
{
    if (g_charTempCursor + bytes > WSTRING_TEMP_UNITS - 1)
        g_charTempCursor = 0;
    char* out = g_charTemp + g_charTempCursor;
    g_charTempCursor += bytes;
    return out;
}

// Output of one formatting call.
struct WFormatOut
{
    char16_t* dst;
    int capacity;
    int count;

    void Put(char16_t u)
    {
        // One unit stays reserved for the terminator that WFormatInto adds. Excess output is
        // dropped, so count is what was stored, not what the full text needed.
        if (count < capacity - 1)
            dst[count++] = u;
    }
    void Pad(char16_t u, int n)
    {
        // A negative n pads nothing, which lets callers pass width minus length without checking
        // it.
        for (int i = 0; i < n; ++i)
            Put(u);
    }
};

// Width and precision digits beyond this are ignored (the output is bounded by the capacity anyway).
constexpr int WFORMAT_MAX_FIELD = WSTRING_TEMP_UNITS;
// Fraction digits of %f beyond this carry no information for a double.
constexpr int WFORMAT_MAX_PRECISION = 40;

// Sign, zero flag and width applied to a run of digits as %d and %f do.
void WFormatNumber(WFormatOut& out, bool negative, const char* digits, int digitCount, bool zero, int width)
{
    // The sign counts toward the width and goes before zeros but after spaces: -42 at width 6
    // gives "-00042" or "   -42".
    const int signLen = negative ? 1 : 0;
    if (zero)
    {
        if (negative)
            out.Put(u'-');
        out.Pad(u'0', width - signLen - digitCount);
    }
    else
    {
        out.Pad(u' ', width - signLen - digitCount);
        if (negative)
            out.Put(u'-');
    }
    for (int i = 0; i < digitCount; ++i)
        out.Put(static_cast<char16_t>(digits[i]));
}

int WFormatDecimal(char* buf, uint64_t v)
{
    char tmp[24];
    int n = 0;
    // The loop body runs at least once, so 0 yields "0". Digits come out lowest first and are then
    // reversed; a 64-bit value needs at most 20. The result has no terminator, so callers must use
    // the returned count.
    do
    {
        tmp[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    for (int i = 0; i < n; ++i)
        buf[i] = tmp[n - 1 - i];
    return n;
}

// Walks the format once, handling an optional zero flag, width, precision and then one conversion
// letter. Each conversion must take exactly the argument type its letter implies, or later
// arguments are read wrongly. WStringFormatMatches repeats this grammar, so a new conversion has
// to be added in both places.
template <typename CharT> void WFormatRun(WFormatOut& out, const CharT* format, va_list args)
{
    // Persists between calls and is handed to the assert by address; while it is true, zero
    // characters are no longer reported. Each format character type has its own copy.
    static bool ignoreZeroChar = false;
    for (const CharT* p = format; *p; ++p)
    {
        if (*p != '%')
        {
            // The unsigned cast keeps 8-bit format characters from 0x80 up from being
            // sign-extended.
            out.Put(static_cast<char16_t>(static_cast<std::make_unsigned_t<CharT>>(*p)));
            continue;
        }
        ++p;
        bool zero = false;
        if (*p == '0')
        {
            zero = true;
            ++p;
        }
        int width = 0;
        while (*p >= '0' && *p <= '9')
        {
            // Testing before multiplying keeps a long digit run from overflowing the int. Surplus
            // digits are still consumed, and the value is clamped after parsing.
            if (width < WFORMAT_MAX_FIELD)
                width = width * 10 + (*p - '0');
            ++p;
        }
        int precision = -1;
        if (*p == '.')
        {
            ++p;
            precision = 0;
            while (*p >= '0' && *p <= '9')
            {
                if (precision < WFORMAT_MAX_FIELD)
                    precision = precision * 10 + (*p - '0');
                ++p;
            }
        }
        if (width > WFORMAT_MAX_FIELD)
            width = WFORMAT_MAX_FIELD;
        // The format ended inside a conversion. Leaving here matters because the loop's own
        // increment would step past the terminator.
        if (!*p)
            break;

        // Large enough for the longest %f: 20 whole digits, the point and 40 fraction digits make
        // 61.
        char digits[WFORMAT_MAX_PRECISION + 32];
        switch (static_cast<int>(*p))
        {
        case '%':
            out.Pad(u' ', width - 1);
            out.Put(u'%');
            break;
        case 'c':
        case 'C':
        {
            // Character arguments are promoted to int in a variable argument list, so an int is
            // read and its low 16 bits are kept.
            const char16_t unit = static_cast<char16_t>(va_arg(args, int) & 0xFFFF);
            if (unit == 0 && !ignoreZeroChar)
                ReportAssert("ASSERT FAILED", "Chars need to be different than 0\ntmp", __FILE__, __LINE__,
                             &ignoreZeroChar);
            out.Put(unit);
            break;
        }
        case 's':
        {
            // Takes 8-bit text, while %w takes 16-bit text. Both pad on the left to the width, and
            // neither applies the precision.
            const char* s = va_arg(args, const char*);
            if (!s)
                s = "(null)";
            const int len = static_cast<int>(strlen(s));
            out.Pad(u' ', width - len);
            for (int i = 0; i < len; ++i)
                out.Put(WStrWiden(s[i]));
            break;
        }
        case 'w':
        case 'W':
        {
            const char16_t* s = va_arg(args, const char16_t*);
            if (!s)
                s = u"(null)";
            const int len = WStrLen(s);
            out.Pad(u' ', width - len);
            for (int i = 0; i < len; ++i)
                out.Put(s[i]);
            break;
        }
        case 'd':
        case 'u':
        {
            const int32_t v = va_arg(args, int32_t);
            // Negation happens in 64 bits because the lowest 32-bit value has no positive 32-bit
            // counterpart: -2147483648 becomes 2147483648.
            const uint64_t magnitude = v < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(v)) : static_cast<uint64_t>(v);
            const int n = WFormatDecimal(digits, magnitude);
            WFormatNumber(out, v < 0, digits, n, zero, width);
            break;
        }
        case 'x':
        case 'X':
        {
            uint32_t v = va_arg(args, uint32_t);
            const char* hex = *p == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
            char tmp[8];
            int n = 0;
            // Digits are collected lowest first and printed backwards: 0x1A3 is stored as 3, A, 1.
            // A 32-bit value fills at most the 8 slots.
            do
            {
                tmp[n++] = hex[v & 15];
                v >>= 4;
            } while (v);
            out.Pad(zero ? u'0' : u' ', width - n);
            for (int i = n - 1; i >= 0; --i)
                out.Put(static_cast<char16_t>(tmp[i]));
            break;
        }
        case 'f':
        {
            const double v = va_arg(args, double);
            // Handled before the integer conversion below, which is undefined for these values.
            // The zero flag is dropped, so padding is spaces.
            if (std::isnan(v) || std::isinf(v))
            {
                const char* text = std::isnan(v) ? "nan" : "inf";
                WFormatNumber(out, std::isinf(v) && v < 0, text, 3, false, width);
                break;
            }
            // Negative zero prints without a sign, but a small negative value keeps it: -0.04 with
            // "%.1f" gives "-0.0".
            const bool negative = std::signbit(v) && v != 0.0;
            const double magnitude = std::fabs(v);
            double whole = std::trunc(magnitude);
            // Integer parts beyond 64 bits are printed as the largest 64-bit value: no wider digits exist here.
            const uint64_t wholeBits = whole >= 18446744073709551615.0 ? UINT64_MAX : static_cast<uint64_t>(whole);
            int n = WFormatDecimal(digits, wholeBits);
            // Without a precision only the whole part is printed, not the six decimals of the C
            // printf: 2.75 with "%f" gives "2".
            if (precision > 0)
            {
                const int fractionDigits = precision < WFORMAT_MAX_PRECISION ? precision : WFORMAT_MAX_PRECISION;
                double fraction = magnitude - whole;
                digits[n++] = '.';
                // Digits are peeled off one at a time and cut, not rounded: 2.75 with "%.1f" gives
                // "2.7", as 0.75 * 10 yields digit 7 and the rest is dropped.
                for (int i = 0; i < fractionDigits; ++i)
                {
                    fraction *= 10.0;
                    int d = static_cast<int>(fraction);
                    d = d < 0 ? 0 : (d > 9 ? 9 : d);
                    digits[n++] = static_cast<char>('0' + d);
                    fraction -= d;
                }
            }
            WFormatNumber(out, negative, digits, n, zero, width);
            break;
        }
        default:
            break; // unknown conversion: nothing printed, no argument taken
        }
    }
}

template <typename CharT> int WFormatInto(char16_t* destination, int capacity, const CharT* format, va_list args)
{
    // Without room for even a terminator nothing is written. Otherwise the result is terminated,
    // and a null format gives an empty text.
    if (!destination || capacity <= 0)
        return 0;
    WFormatOut out{destination, capacity, 0};
    if (format)
        WFormatRun(out, format, args);
    destination[out.count] = 0;
    return out.count;
}
}

int WStrLen(const char16_t* s)
{
    if (!s)
        return 0;
    int n = 0;
    while (s[n])
        ++n;
    return n;
}

// Has no bound: destination needs room for the source and its terminator, and neither pointer may
// be null. The terminator is copied by the loop condition itself but not counted.
int WStrCopy(char16_t* destination, const char16_t* source)
{
    int n = 0;
    while ((destination[n] = source[n]) != 0)
        ++n;
    return n;
}

// The capacity includes the terminator: "abcdef" with capacity 4 stores "abc" and returns 3. A
// null source gives an empty text.
int WStrCopyN(char16_t* destination, const char16_t* source, int capacity)
{
    if (capacity <= 0)
        return 0;
    int n = 0;
    if (source)
        while (n < capacity - 1 && source[n])
        {
            destination[n] = source[n];
            ++n;
        }
    destination[n] = 0;
    return n;
}

// Destination must already be terminated and have room for both texts. It cannot be its own
// source, because the copy would overwrite the terminator it needs to stop at.
void WStrCat(char16_t* destination, const char16_t* source) { WStrCopy(destination + WStrLen(destination), source); }

// Orders by unit value, not by any language's rules. A prefix sorts first because its terminator
// is the smaller unit: "ab" comes before "abc". Both pointers must be valid.
int WStrCmp(const char16_t* a, const char16_t* b)
{
    for (;; ++a, ++b)
    {
        if (*a != *b)
            return *a < *b ? -1 : 1;
        if (!*a)
            return 0;
    }
}

// The copy comes from new[], so the caller owns it and must release it with delete[].
char16_t* WStrDup(const char16_t* s)
{
    if (!s)
        return nullptr;
    const int len = WStrLen(s);
    char16_t* copy = new char16_t[len + 1];
    memcpy(copy, s, (len + 1) * sizeof(char16_t));
    return copy;
}

bool WStrIsNotEmpty(const char16_t* s) { return s && s[0] != 0; }

int CharToWideCopy(char16_t* destination, const char* source)
{
    int n = 0;
    for (; source[n]; ++n)
        destination[n] = WStrWiden(source[n]);
    destination[n] = 0;
    return n;
}

// Takes the source first, the reverse of CharToWideCopy and WStrCopyN.
int CharToWideCopyN(const char* source, char16_t* destination, int capacity)
{
    if (capacity <= 0)
        return 0;
    int n = 0;
    if (source)
        for (; n < capacity - 1 && source[n]; ++n)
            destination[n] = WStrWiden(source[n]);
    destination[n] = 0;
    return n;
}

// The caller releases the result with delete[], as with WStrDup.
char16_t* CharToWideDup(const char* s)
{
    if (!s)
        return nullptr;
    char16_t* copy = new char16_t[strlen(s) + 1];
    CharToWideCopy(copy, s);
    return copy;
}

const char16_t* CharToWideTemp(const char* s) { return WStrWidenToTemp(s, WStrWiden); }

const char16_t* CharToWideUpperTemp(const char* s)
{
    // toupper follows the C locale and is defined only for unsigned char values and EOF, hence the
    // cast before the call.
    return WStrWidenToTemp(
        s, [](char c) { return static_cast<char16_t>(toupper(static_cast<unsigned char>(c)) & 0xFF); });
}

const char16_t* WideTemp(const char16_t* s)
{
    if (!s)
        return nullptr;
    int len = 0;
    while (len < WSTRING_TEMP_UNITS - 1 && s[len])
        ++len;
    char16_t* out = WStrTempReserve(len + 1);
    memcpy(out, s, len * sizeof(char16_t));
    out[len] = 0;
    return out;
}

const char* WideToCharTemp(const char16_t* s)
{
    // Null gives an empty text here, whereas the widening functions return null for null.
    int len = 0;
    if (s)
        while (len < WSTRING_TEMP_UNITS - 1 && s[len])
            ++len;
    char* out = CharTempReserve(len + 1);
    for (int i = 0; i < len; ++i)
        out[i] = WStrNarrow(s[i]);
    out[len] = 0;
    return out;
}

const char16_t* WStrShortenTemp(const char16_t* s, int n)
{
    if (!s)
        return nullptr;
    if (n < 0)
        n = 0;
    // A text that already fits is returned as is, not copied, so it lives only as long as the
    // caller's own storage.
    if (WStrLen(s) <= n)
        return s;
    // Leaves space for three dots and the terminator. The dots come on top of n: "abcdef" with n =
    // 3 gives "abc...", six units long.
    if (n > WSTRING_TEMP_UNITS - 4)
        n = WSTRING_TEMP_UNITS - 4;
    char16_t* out = WStrTempReserve(n + 4);
    memcpy(out, s, n * sizeof(char16_t));
    out[n] = out[n + 1] = out[n + 2] = u'.';
    out[n + 3] = 0;
    return out;
}

const char16_t* DefaultPlayerNameTemp() { return CharToWideTemp("Player"); }

// The caller starts and ends args. Its position is unspecified after this call, so it must not be
// read again without a new va_start or a copy made beforehand.
int WStringFormatArgs(char16_t* destination, int capacity, const char* format, va_list args)
{
    return WFormatInto(destination, capacity, format, args);
}

int WStringFormatArgs(char16_t* destination, int capacity, const char16_t* format, va_list args)
{
    return WFormatInto(destination, capacity, format, args);
}

int WStringFormatV(char16_t* destination, int capacity, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = WFormatInto(destination, capacity, format, args);
    va_end(args);
    return n;
}

int WStringFormat(char16_t* destination, int capacity, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = WFormatInto(destination, capacity, format, args);
    va_end(args);
    return n;
}

// Checks that a format takes exactly the listed kinds in that order: "dw" accepts "%d of %w" but
// not "%w of %d". The integer conversions d, u, x and X share the kind d, so one may stand in for
// another.
bool WStringFormatMatches(const char16_t* format, const char* kinds)
{
    if (!format || !kinds)
        return false;
    const char* expected = kinds;
    for (const char16_t* p = format; *p; ++p)
    {
        if (*p != u'%')
            continue;
        ++p;
        if (*p == u'0')
            ++p;
        while (*p >= u'0' && *p <= u'9')
            ++p;
        if (*p == u'.')
        {
            ++p;
            while (*p >= u'0' && *p <= u'9')
                ++p;
        }
        char kind = 0;
        switch (static_cast<int>(*p))
        {
        case 0:
            return false; // a lone '%' at the end
        case '%':
            // Moves on to the next format character, since "%%" takes no argument and so uses up
            // no kind.
            continue;
        case 'd':
        case 'u':
        case 'x':
        case 'X':
            kind = 'd';
            break;
        case 'f':
            kind = 'f';
            break;
        case 's':
            kind = 's';
            break;
        case 'w':
        case 'W':
            kind = 'w';
            break;
        case 'c':
        case 'C':
            kind = 'c';
            break;
        default:
            return false; // a conversion this printf does not know
        }
        // Once the kinds run out, expected points at the terminator, which equals no kind, so a
        // surplus conversion fails here.
        if (*expected != kind)
            return false;
        ++expected;
    }
    // Kinds left over mean that the format uses fewer arguments than promised, which is refused as
    // well.
    return *expected == 0;
}

int WStringFormatChecked(char16_t* destination, int capacity, const char16_t* format, const char* kinds, ...)
{
    // On a mismatch the format text itself is copied, conversions included, and no argument is
    // read, so none can be taken as the wrong type. A null format gives an empty text.
    if (!WStringFormatMatches(format, kinds))
        return WStrCopyN(destination, format ? format : u"", capacity);
    va_list args;
    va_start(args, kinds);
    const int n = WFormatInto(destination, capacity, format, args);
    va_end(args);
    return n;
}
