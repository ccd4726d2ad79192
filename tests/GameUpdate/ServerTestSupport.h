/*
 * Builds and decodes the scrambled bytes that pass between the client and a loopback server, and
 * flattens callbacks and reply objects into strings a test can compare. ByteReply makes what the
 * server hands out, while SentPairs undoes the same scrambling on what the client sent. The
 * recorders append to their own vectors, so order is kept within one recorder but not between the
 * two. The fixture works on the shared command object and configuration, resetting both before and
 * after each test, with the server stub taken out for the test's duration.
 */
#pragma once
// Pieces the game-server client tests share: a listener that records every call in order, an error
// listener, bounded waits and a client reset around each test.
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/GameUpdate/ServerConfig.h"
#include "SDK/utils/ObfuscationKeys.h"
#include "support/LoopbackHttpServer.h"
#include "support/ServerStub.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace server_test
{
// A byte reply as the game server sends it: 1, the payload's length, the scrambled payload (the command in two
// bytes, two unread bytes, the tokens each ended by the byte 2).
inline std::string ByteReply(const std::vector<std::string>& tokens, int command = 1)
{
    std::string payload;
    // Low byte first: command 300 is sent as 44, then 1.
    payload += static_cast<char>(command & 255);
    payload += static_cast<char>((command >> 8) & 255);
    payload.append(2, '\0');
    for (const std::string& token : tokens)
        payload += token + '\x02';
    std::string bytes(1, '\x01');
    // The length counts the four header bytes as well as the tokens, and is itself not scrambled.
    // With the single token "a" the payload is 4 + 2 = 6 bytes, so the reply starts 1, 6, 0, 0, 0.
    const uint32_t n = static_cast<uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>(n >> (8 * i));
    // The scrambling depends on the position, which counts from the payload's first byte and not
    // from the start of the reply.
    for (uint32_t i = 0; i < n; ++i)
        bytes += static_cast<char>(ObfuscationKeys::ScrambleServerByte(static_cast<uint8_t>(payload[i]), i));
    return bytes;
}

// The keys and values of the last request, in order, as "key=value".
inline std::vector<std::string> SentPairs(LoopbackHttpServer& server)
{
    std::vector<std::string> out;
    const std::vector<std::string> requests = server.Requests();
    if (requests.empty())
        return out;
    // Refers into the local copy of the requests, so it stays valid if the server receives more
    // meanwhile.
    const std::string& sent = requests.back();
    const size_t at = sent.find("name=\"bc\"");
    if (at == std::string::npos)
        return out;
    // A blank line ends the headers of the form part; the 4 steps over its two line ends to the
    // first content byte.
    const size_t start = sent.find("\r\n\r\n", at) + 4;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(sent.data() + start);
    // The length is stored low byte first. The top byte is widened to unsigned before the shift,
    // because a value of 128 or more would not fit a signed int.
    const uint32_t n = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    std::string plain;
    // The second condition stops at the end of the captured request when the length promises more
    // bytes than arrived.
    for (uint32_t i = 0; i < n && start + 4 + i < sent.size(); ++i)
        plain += static_cast<char>(ObfuscationKeys::UnscrambleServerByte(bytes[4 + i], i));
    std::vector<std::string> texts;
    // The first four plain bytes are skipped; zero-terminated texts follow. A last text without
    // its terminator is taken up to the end.
    size_t pos = 4;
    while (pos < plain.size())
    {
        const size_t end = plain.find('\0', pos);
        texts.push_back(plain.substr(pos, end - pos));
        pos = end == std::string::npos ? plain.size() : end + 1;
    }
    // Keys and values alternate, so a leftover key is dropped: the texts a, 1, b give only "a=1".
    for (size_t i = 0; i + 1 < texts.size(); i += 2)
        out.push_back(texts[i] + "=" + texts[i + 1]);
    return out;
}

// Polls on the calling thread about once a millisecond. The last call after the deadline catches a
// condition met during the final sleep, and means it is tested once even when seconds is 0.
inline bool Until(const std::function<bool()>& done, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// Every call as "part:slot:code:data".
struct RecordingListener : ServerConfigListener
{
    std::vector<std::string> calls;
    // The part is 0 for remote-user calls, 1 for inventory, 2 for player profile and 9 for the
    // slot two parts share. OnLogin(0, 5) becomes "0:0:0:5". The data is stored as a number and
    // neither read nor freed, so a test that receives an owned object must release it itself.
    void Record(int part, int slot, int32_t code, intptr_t data)
    {
        calls.push_back(std::to_string(part) + ":" + std::to_string(slot) + ":" + std::to_string(code) + ":" +
                        std::to_string(static_cast<long long>(data)));
    }
#define KV_REMOTE(name, slot) \
    void name(int32_t code, intptr_t data) override { Record(0, slot, code, data); }
    KV_REMOTE(OnLogin, 0) KV_REMOTE(OnUserProfile, 1) KV_REMOTE(OnCreateSquad, 2) KV_REMOTE(OnUpdateSquadTag, 3)
    KV_REMOTE(OnSquadInfo, 4) KV_REMOTE(OnSquadList, 5) KV_REMOTE(OnSquadListTotal, 6)
    KV_REMOTE(OnSquadMembersTotal, 7) KV_REMOTE(OnJoinSquad, 8) KV_REMOTE(OnSquadMembers, 9)
    KV_REMOTE(OnApproveUser, 10) KV_REMOTE(OnRejectUser, 11) KV_REMOTE(OnPromoteUser, 12)
    KV_REMOTE(OnDemoteUser, 13) KV_REMOTE(OnCancelJoin, 14) KV_REMOTE(OnLeaveSquad, 15)
    KV_REMOTE(OnSetUserRank, 16) KV_REMOTE(OnChangeOwner, 17) KV_REMOTE(OnAddFriend, 18)
    // Both the remote-user and the inventory part have a slot 19 of this name: one override serves both.
    void Unqueued19(int32_t code, intptr_t data) override { Record(9, 19, code, data); }
    KV_REMOTE(OnFriends, 20) KV_REMOTE(OnSessionRefreshed, 21) KV_REMOTE(OnRegister, 22)
#undef KV_REMOTE
#define KV_INV(name, slot) \
    void name(int32_t code, intptr_t data) override { Record(1, slot, code, data); }
    KV_INV(OnInventory, 0) KV_INV(OnAddItem, 1) KV_INV(OnDeleteItems, 2) KV_INV(OnGetItem, 3)
    KV_INV(OnAddObject, 4) KV_INV(OnGetObject, 5) KV_INV(OnGetObjects, 6) KV_INV(OnDeleteObject, 7)
    KV_INV(OnGamble, 8) KV_INV(OnMatchResult, 9) KV_INV(OnLevelUpReward, 10) KV_INV(OnMatchRewards, 11)
    KV_INV(OnAddCards, 12) KV_INV(Unqueued13, 13) KV_INV(OnBuildObject, 14) KV_INV(OnObjectsHistory, 15)
    KV_INV(OnTradeItem, 16) KV_INV(OnTradeList, 17) KV_INV(OnAddCardsToObject, 18)
    KV_INV(OnRemoveCardsFromObject, 20) KV_INV(OnReplaceCardsInObject, 21) KV_INV(OnSell, 22)
    KV_INV(OnAddAccessories, 23)
#undef KV_INV
#define KV_PP(name, slot) \
    void name(int32_t code, intptr_t data) override { Record(2, slot, code, data); }
    KV_PP(OnPlayerProfile, 0) KV_PP(OnUpdatePlayerProfile, 1) KV_PP(OnAddTrade, 2) KV_PP(OnGenericInfo, 3)
    KV_PP(OnBuyChest, 4) KV_PP(OnBuyCard, 5) KV_PP(OnSysMessages, 6) KV_PP(OnReadSysMessage, 7)
    KV_PP(OnSetStatus, 8) KV_PP(OnGetStatus, 9) KV_PP(OnOfflineMatchStatus, 10) KV_PP(OnTradeOffers, 11)
#undef KV_PP
    void OnOfflineModeChanged() override { Record(0, 23, 0, 0); }
    // Like the offline-mode call, this has no arguments, so its code and data are recorded as 0.
    void NotifyLogout() override { Record(0, 24, 0, 0); }
};

struct RecordingErrors : ErrorListener
{
    std::vector<std::string> calls;
    void OnSessionLost() override
    {
        // The offline state is read during the callback, which lets a test check whether the
        // client had already switched when the loss was reported.
        calls.push_back(std::string("lost") + (GetServerCommand()->IsOffline() ? "/offline" : "/online"));
    }
    void OnErrorUnused() override { calls.push_back("unused"); }
    void OnForcedOffline() override { calls.push_back("forced"); }
};

// Each test starts from a bare client and the default configuration.
class ServerClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UninstallServerStub();
        GetServerCommand()->ResetForTests();
        ResetServerConfigForTests();
        SetGameServerAddressOverride(nullptr);
    }
    void TearDown() override
    {
        // The command is reset before the configuration and address are, and the stub comes back
        // last, once the test's state is gone.
        GetServerCommand()->ResetForTests();
        ResetServerConfigForTests();
        SetGameServerAddressOverride(nullptr);
        InstallServerStub();
    }
};

// Takes a trade-offers reply's list (the receiver owns it; null for none): each offer as "id:card:word+word:time".
inline std::vector<std::string> TakeTradeOffers(intptr_t data)
{
    // Consumes the reply: the offers and the list are deleted here, so the same data must not be
    // passed twice. An offer with two words reads like "7:12:hi+there:30".
    std::vector<std::string> offers;
    Array<DbTradeInfo*>* list = reinterpret_cast<Array<DbTradeInfo*>*>(data);
    if (!list)
        return offers;
    for (DbTradeInfo* offer : *list)
    {
        std::string words;
        for (const std::string& word : offer->words)
            words += (words.empty() ? "" : "+") + word;
        offers.push_back(std::to_string(offer->tradeId) + ":" + std::to_string(offer->card.cardId) + ":" + words +
                         ":" + std::to_string(offer->time));
        delete offer;
    }
    delete list;
    return offers;
}
}
