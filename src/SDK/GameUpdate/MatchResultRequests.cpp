// The match-result requests of the inventory group: the online match's result by its unique id, the report of
// a match played without the server's match record, the winners/losers report, and the one reader of their
// replies (the match-result record, the level-up reward and the reward lists).
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/GameUpdate/ServerJobSupport.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace
{
constexpr int kMatchCommandReport = 49;
constexpr int kMatchCommandResults = 55;
constexpr int kMatchCommandOffline = 72;

// Written by the match jobs on the worker and read by the main thread after OnMatchResult: both under the
// client's data lock.
MatchResultInfo g_matchResultInfo;

// A float of the report as the integer the server takes: truncated toward zero; a non-finite or
// out-of-range value as 0.
int32_t MatchTruncated(float value)
{
    // Tested before the cast, because converting a float that does not fit an int32_t is undefined
    // in C++. In range the fraction is dropped: 12.9 gives 12 and -12.9 gives -12.
    if (!std::isfinite(value) || value >= 2147483648.0f || value <= -2147483649.0f)
        return 0;
    return static_cast<int32_t>(value);
}

// "oldLevelProgress": a decimal fraction as a truncated percentage; a text that is no finite number reads 0.
int32_t MatchPercent(const char* text)
{
    if (!text)
        return 0;
    // "0.375" becomes 37.5 here and is returned as 37. Text that does not start with a number
    // makes strtod return 0, while "nan" and "inf" are caught by the next test.
    const double value = strtod(text, nullptr) * 100.0;
    if (!std::isfinite(value) || value >= 2147483647.0 || value <= -2147483648.0)
        return 0;
    return static_cast<int32_t>(value);
}

// Marks the shared record as failed and answers the listener with the same callback as a good
// result, so the receiver has to look for -1 in xp and currency. The other fields keep what the
// last result left there.
void QueueFailedMatchResult()
{
    ServerCommand* client = GetServerCommand();
    {
        CriticalSectionLock lock(client->GetDataLock());
        g_matchResultInfo.xp = -1;
        g_matchResultInfo.currency = -1;
    }
    client->QueueCallback(reinterpret_cast<intptr_t>(&g_matchResultInfo), 0, 9, LISTENER_PART_INVENTORY);
}

// Asks for the result of one match. ParseMatchResult queues the callbacks on success and this job
// adds the failure one, so the listener gets a match-result callback in both cases.
void MatchResultJob(void* argument)
{
    const int32_t matchId = static_cast<int32_t>(reinterpret_cast<intptr_t>(argument));
    ServerRequestParams request, reply;
    request.SetCommand(kMatchCommandResults);
    server_jobs::AddHead(request, false);
    request.AddInt("match", matchId);
    request.AddInt("owner_id", static_cast<int>(GetServerCommand()->GetUserId()));
    GetServerCommand()->SendRequest(&request, &reply);
    if (InventoryRequests::ParseMatchResult(reply) == -1)
        QueueFailedMatchResult();
}

// Sends the figures of an offline match and handles the reply as MatchResultJob does. It owns the
// report and frees it at the end.
void OfflineMatchJob(void* argument)
{
    OfflineMatchReport* report = static_cast<OfflineMatchReport*>(argument);
    ServerRequestParams request, reply;
    request.SetCommand(kMatchCommandOffline);
    server_jobs::AddHead(request);
    // A table instead of separate calls keeps the order of the keys visible in one place; the loop
    // below adds them exactly as listed.
    const struct
    {
        const char* key;
        int32_t value;
    } fields[] = {
        {"uniqueId", report->uniqueId},
        {"gameMode", report->gameMode},
        // The server's order: the two mode parameters before the sub mode.
        {"param1", report->param1},
        {"param2", report->param2},
        {"subGameMode", report->subGameMode},
        {"gameTime", MatchTruncated(report->gameTime)},
        {"gameResults", report->gameResults},
        {"frags", report->frags},
        {"deaths", report->deaths},
        {"fragPts", report->fragPts},
        {"deathPts", report->deathPts},
        {"domPts", report->domPts},
        {"dmgDone", MatchTruncated(report->dmgDone)},
        {"dmgTaken", MatchTruncated(report->dmgTaken)},
        {"dmgDoneSpotting", MatchTruncated(report->dmgDoneSpotting)},
        {"dmgPts", report->dmgPts},
        {"dmgDoneSpottingPts", report->dmgDoneSpottingPts},
    };
    for (const auto& field : fields)
        request.AddInt(field.key, field.value);
    GetServerCommand()->SendRequest(&request, &reply);
    if (InventoryRequests::ParseMatchResult(reply) == -1)
        QueueFailedMatchResult();
    delete report;
}

// Frees the report copy if its job never ran; OfflineMatchJob deletes it otherwise.
void ReleaseOfflineReport(void* argument) { delete static_cast<OfflineMatchReport*>(argument); }

// Owned copy of the texts for MatchReportJob. The flags record whether the caller passed a text at
// all, so a null one is left out and an empty one is still sent.
struct MatchReportTexts
{
    std::string winners, losers;
    bool hasWinners = false, hasLosers = false;
    int32_t gameMode = 0;
};

void MatchReportJob(void* argument)
{
    MatchReportTexts* texts = static_cast<MatchReportTexts*>(argument);
    ServerRequestParams request, reply;
    request.SetCommand(kMatchCommandReport);
    if (texts->hasWinners)
        request.AddStringCopy("winners", texts->winners.c_str());
    // The key's spelling is part of the request as sent; changing it here alone changes what the
    // server receives.
    if (texts->hasLosers)
        request.AddStringCopy("lossers", texts->losers.c_str());
    request.AddInt("gamemode", texts->gameMode);
    GetServerCommand()->SendRequest(&request, &reply);
    delete texts;
}

void ReleaseMatchReport(void* argument) { delete static_cast<MatchReportTexts*>(argument); }

void MatchReleaseNone(void*) {}
}

// Takes the match id on the caller's thread, at the time of posting, so a game mode that changes
// before the job runs does not alter the request.
int InventoryRequests::RequestMatchResult()
{
    ServerCommand* client = GetServerCommand();
    if (client->IsOffline())
        return -1;
    GameMode* mode = GetCurrentGameMode();
    // Without a current game mode the request still goes out, with match id 0.
    const int32_t matchId = mode ? static_cast<int32_t>(mode->GetSeed()) : 0;
    return client->PostRequest(&MatchResultJob, reinterpret_cast<void*>(static_cast<intptr_t>(matchId)),
                               &MatchReleaseNone);
}

int InventoryRequests::SendOfflineMatchResult(const OfflineMatchReport& report)
{
    ServerCommand* client = GetServerCommand();
    if (client->IsOffline())
        return -1;
    // The job gets its own copy, so the caller's report may go out of scope at once.
    return client->PostRequest(&OfflineMatchJob, new OfflineMatchReport(report), &ReleaseOfflineReport);
}

int InventoryRequests::SendMatchReport(const char* winners, const char* losers, int gameMode)
{
    MatchReportTexts* texts = new MatchReportTexts();
    texts->hasWinners = winners != nullptr;
    texts->winners = winners ? winners : "";
    texts->hasLosers = losers != nullptr;
    texts->losers = losers ? losers : "";
    texts->gameMode = gameMode;
    return GetServerCommand()->PostRequest(&MatchReportJob, texts, &ReleaseMatchReport);
}

// Shared reader for both match jobs. On success it queues up to three callbacks in a fixed order:
// the level-up reward, the match result, then the reward lists. On -1 the record is untouched and
// no callback is queued here; the caller does that through QueueFailedMatchResult.
int InventoryRequests::ParseMatchResult(const ServerRequestParams& reply)
{
    ServerCommand* client = GetServerCommand();
    const int code = server_jobs::ReplyCode(reply);
    // A reply without a single pair counts as a failure too; otherwise it would go on to be read
    // as a match result.
    if (reply.GetPairCount() < 1 || reply.Find("error"))
    {
        client->ReportError(code, "get_match_result");
        return -1;
    }
    // Filled locally and copied over in one step, so the lock is held just for the assignment and
    // a reader never sees a half-filled record.
    MatchResultInfo info;
    info.xp = reply.GetInt("xp");
    info.currency = reply.GetInt("currency");
    info.oldXp = reply.GetInt("oldXp");
    info.newXp = reply.GetInt("newXp");
    info.oldLevel = reply.GetInt("oldLevel");
    info.newLevel = reply.GetInt("newLevel");
    info.neededXp = reply.GetInt("neededXp");
    info.oldLevelProgress = MatchPercent(reply.Get("oldLevelProgress"));
    info.fragXP = reply.GetInt("fragXP");
    info.dmgXP = reply.GetInt("dmgXP");
    info.domXP = reply.GetInt("domXP");
    info.winXP = reply.GetInt("winXP");
    info.bonusXP = reply.GetInt("bonusXP");
    info.bonusCur = reply.GetInt("bonusCur");
    info.cardCount = reply.GetInt("cards_count");
    info.tankCount = reply.GetInt("tanks_count");
    {
        CriticalSectionLock lock(client->GetDataLock());
        g_matchResultInfo = info;
    }
    // A level of 0 means no level-up, the same as a missing key, and then no reward is created.
    if (reply.Find("lvl_l") && reply.GetInt("lvl_l") != 0)
    {
        LevelUpReward* reward = new LevelUpReward();
        reward->level = reply.GetInt("lvl_l");
        reward->currency = reply.GetInt("lvl_cu");
        reward->cardId = reply.GetInt("lvl_ci");
        reward->cardQuality = reply.GetInt("lvl_cq");
        reward->cardLevel = reply.GetInt("lvl_cl");
        reward->lvlR = reply.GetInt("lvl_r");
        // The build text is optional and assigned only when present, since a null pointer must not
        // be assigned to a string.
        if (const char* tank = reply.Get("lvl_t"))
            reward->build = tank;
        client->QueueCallback(reinterpret_cast<intptr_t>(reward), 0, 10, LISTENER_PART_INVENTORY);
    }
    // Passes the address of the shared record, not a copy. A later match job may overwrite it
    // before the listener looks, so read it through GetMatchResultInfo, which copies under the
    // lock.
    client->QueueCallback(reinterpret_cast<intptr_t>(&g_matchResultInfo), 0, 9, LISTENER_PART_INVENTORY);
    // One count above zero is enough to go on: 2 cards and 0 tanks still produce the lists.
    if (info.cardCount == 0 && info.tankCount == 0)
        return 0;
    RewardLists* rewards = PlayerRequests::ReadRewardLists(reply, info.cardCount, info.tankCount);
    // The lists leave with the callback and are not freed here.
    client->QueueCallback(reinterpret_cast<intptr_t>(rewards), 0, 11, LISTENER_PART_INVENTORY);
    return 0;
}

// Returns by value, and the copy is made before the lock is released, so the caller can keep it
// while a job writes the next result.
MatchResultInfo InventoryRequests::GetMatchResultInfo()
{
    CriticalSectionLock lock(GetServerCommand()->GetDataLock());
    return g_matchResultInfo;
}

// Takes the lock like the other writers, because a match job may still be running on the worker.
void InventoryRequests::ResetMatchResultInfo()
{
    CriticalSectionLock lock(GetServerCommand()->GetDataLock());
    g_matchResultInfo = MatchResultInfo();
}
