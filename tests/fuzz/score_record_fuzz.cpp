// Reads the input as participant and team score records in turn; a record read whole is written again
// and must give the same bytes, a short one must leave the score as it was.
#include "FuzzSupport.h"

#include "SDK/GameMode/GameScore.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
template <typename Score> void CheckOne(DataBuffer& reader)
{
    Score score;
    DataBufferExpandable before(8);
    score.Write(before);
    const int at = reader.GetPos();
    const bool ok = score.Read(reader);
    DataBufferExpandable after(8);
    score.Write(after);
    if (after.GetPos() != Score::kRecordSize)
        abort();
    if (ok && std::memcmp(after.GetData(), reader.GetData() + at, Score::kRecordSize) != 0)
        abort();
    if (!ok && std::memcmp(after.GetData(), before.GetData(), Score::kRecordSize) != 0)
        abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    DataBuffer reader(static_cast<const void*>(data), static_cast<int>(size));
    for (int i = 0; i < 8 && reader.Remaining() > 0; ++i)
    {
        if (i % 2 == 0)
            CheckOne<GameScore>(reader);
        else
            CheckOne<GameTeamScore>(reader);
        if (reader.Remaining() < GameTeamScore::kRecordSize)
            break;
    }
    return 0;
}
