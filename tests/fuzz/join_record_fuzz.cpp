// Reads the input as a guest's join record: a record is refused or gives a terminated name of at most 63
// units and a build of the catalogue's cards; no read passes the end of the input.
#include "FuzzSupport.h"

#include "Game/GameModes/GameModeCustomPlayers.h"
#include "SDK/utils/DataBuffer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    JoinRecord record;
    DataBuffer reader(static_cast<const void*>(data), static_cast<int>(size));
    if (ReadJoinRecord(reader, record))
    {
        int units = 0;
        while (units <= JOIN_NAME_UNITS && record.name[units])
            ++units;
        if (units > JOIN_NAME_UNITS)
            abort();
    }
    if (reader.GetPos() > static_cast<int>(size))
        abort();
    return 0;
}
