// Reads the input as a localized format text (UTF-16 units) followed by nothing else; formats it with the
// checked printf for each argument list the menus hand it. A format that does not match must come back
// as itself; one that matches must read only the arguments given.
#include "SDK/Strings/WString.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char16_t> format(size / 2 + 1, 0);
    for (size_t i = 0; i + 1 < size; i += 2)
        format[i / 2] = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    char16_t out[512];
    const char16_t* format16 = format.data();
    const bool one = WStringFormatMatches(format16, "d");
    WStringFormatChecked(out, 512, format16, "d", 7);
    if (!one && WStrCmp(out, WStrLen(format16) < 512 ? format16 : out) != 0)
        abort();
    WStringFormatChecked(out, 512, format16, "dd", 0, 14);
    WStringFormatChecked(out, 512, format16, "dddd", 1, 2, 3, 4);
    WStringFormatChecked(out, 512, format16, "ws", u"wide", "narrow");
    WStringFormatChecked(out, 512, format16, "f", 2.5);
    return 0;
}
