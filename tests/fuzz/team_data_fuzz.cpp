// The team data (message 82) as a guest takes it: the compression frame, the count and entries checked against
// the bytes there are, the team blocks; every score record and team block that reads must write back to the
// same bytes, so that the host's writer and the guest's reader agree on every field.
#include "FuzzSupport.h"
#include "Game/Network/GameNetFrame.h"
#include "Game/Network/GameNetMessages.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/utils/DataBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
template <class Score> void RoundTrip(const uint8_t* record, int length)
{
    Score score;
    DataBuffer in(static_cast<const void*>(record), length);
    if (!score.Read(in))
        abort(); // a whole record must read
    uint8_t echo[Score::kRecordSize];
    DataBuffer out(echo, sizeof(echo));
    score.Write(out);
    if (out.Failed() || out.GetPos() != length || memcmp(echo, record, size_t(length)) != 0)
        abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    std::vector<uint8_t> bytes(data, data + size);
    const NetBytes packet = UnpackNetFrame(bytes.data(), static_cast<int>(bytes.size()));
    if (!packet.data || packet.length < 1 || packet.data[0] != NET_MSG_TEAM_DATA)
        return 0;
    NetTeamData team;
    if (!ReadGameNetMessage(packet.data, packet.length, team))
        return 0;
    // Id, count, reset flag, entries, team blocks: what was read covers the message exactly.
    if (4 + team.count * NET_TEAM_ENTRY_BYTES + team.teams.length != packet.length)
        abort();
    static_assert(NET_SCORE_RECORD_BYTES == GameScore::kRecordSize, "a score entry is one score record");
    for (int i = 0; i < team.count; ++i)
    {
        if (team.EntryTarget(i) > NET_MAX_TARGET_ID)
            abort();
        RoundTrip<GameScore>(team.EntryScore(i), NET_SCORE_RECORD_BYTES);
    }
    static_assert(NET_TEAM_BLOCK_BYTES == 2 + GameTeamScore::kRecordSize, "a team block is its index and score");
    for (int t = 0; t < team.TeamCount(); ++t)
        RoundTrip<GameTeamScore>(team.teams.data + t * NET_TEAM_BLOCK_BYTES + 2, GameTeamScore::kRecordSize);
    return 0;
}
