// Map files through the document reader: every section with every version byte. A document the reader
// accepts is written and read back, and must give the same bytes the second time.
#include "FuzzSupport.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/utils/DataBufferExpandable.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    if (size > (1 << 20))
        return 0;
    MapDocument document;
    DataBuffer in(data, static_cast<int>(size));
    if (!document.Read(in))
        return 0;
    DataBufferExpandable first(256);
    document.Write(first);
    MapDocument again;
    DataBuffer back(first.GetData(), first.GetPos());
    if (!again.Read(back))
        __builtin_trap();
    DataBufferExpandable second(256);
    again.Write(second);
    if (second.GetPos() != first.GetPos() || std::memcmp(first.GetData(), second.GetData(), first.GetPos()) != 0)
        __builtin_trap();
    return 0;
}
