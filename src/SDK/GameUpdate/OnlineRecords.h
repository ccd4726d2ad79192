#pragma once
// The game-server records and listeners the player data works with: one owned card (DbItem), one owned
// build (DbObject), the session's three keys (SessionParams, stored in the settings file), and the two
// listener interfaces the player profile calls: InvListener for inventory answers, UserListener for
// login and logout. Main thread only.
#include "SDK/DataStructures/Array.h"
#include "SDK/serializer/XmlSerializable.h"
#include "SDK/utils/CriticalSection.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CardCfg;

struct DbItem
{
    int32_t cardId = 0;
    int32_t itemId = -1;
    int32_t level = 0;
    int32_t seed = 0;
    int32_t quality = 0;
    int32_t count = 1;

    // A new card (the caller owns it) with the item's id, card id (resolving its definition), level,
    // quality and seed; both flags stay set. Defined with the game's cards (Game/PlayerData).
    static CardCfg* ToCardCfg(const DbItem& item);
    // A new record (the caller owns it) of the card's keys, count 1.
    static DbItem* FromCardCfg(const CardCfg& card);
};

// One build on the game server; each text is owned (new[]) and may be null.
struct DbObject
{
    DbObject() = default;
    ~DbObject();
    DbObject(const DbObject&) = delete;
    DbObject& operator=(const DbObject&) = delete;
    // Replaces one of the texts below with a copy of text (null clears it).
    static void SetText(char*& field, const char* text);

    int32_t id = 0;
    int32_t historyId = 0;
    char* blob = nullptr;    // the build's text form
    char* stat = nullptr;    // statistics text
    char* mag = nullptr;     // extra cards of the build
    char* upgrade = nullptr;
};

// The capacity of each session key, terminator included.
constexpr int SESSION_KEY_CAPACITY = 128;

class SessionParams : public XmlSerializable
{
public:
    SessionParams() = default;
    void DescribeXmlFields() override;
    void Clear();
    bool IsEmpty() const { return loginKey[0] == 0 && sessionKey[0] == 0 && ownerId[0] == 0; }

    char16_t loginKey[SESSION_KEY_CAPACITY] = {};
    char16_t sessionKey[SESSION_KEY_CAPACITY] = {};
    char16_t ownerId[SESSION_KEY_CAPACITY] = {};
};

// The one online session: it holds the session's keys. Made on first use, never deleted.
class GameOnlineSession
{
public:
    virtual ~GameOnlineSession() = default;
    SessionParams params;
};
GameOnlineSession* GetGameOnlineSession();
// The session's keys (GetGameOnlineSession()->params). The game-server client writes them under its data lock.
SessionParams& GetSessionParams();

// A squad (brigade) as the game server's replies describe it. Texts are kept widened (UTF-16) for the menus.
// An empty record (no name) is no squad.
struct SquadInfo
{
    int64_t id = 0; // the id text read as a 32-bit decimal, sign-extended
    std::u16string idText, name, tag, message;
    int16_t memberCount = 0; // "squadCnt", "count%d"
    uint8_t requestFlag = 0; // 1 when "req%d" begins with '1'
    int32_t rank = 0;        // "squadRnk"
};

// A game-server user (the signed-in one, a squad member, a friend). Clear empties every text and the squad.
struct UserInfo
{
    using Squad = SquadInfo;
    void Clear() { *this = UserInfo(); }

    int64_t id = 0; // the id text read as a 32-bit decimal, sign-extended
    std::u16string idText, userName, status;
    SquadInfo squad;
    int32_t requestId = 0; // "reqId%d" of the member list
    int32_t rank = 0;      // "squadRnk", "rank%d"
    int32_t level = 0;     // "level%d" of the member list
};

// The game server's answer to a match report or a match-result request: 16 signed fields, as the reply's
// keys name them (a missing key reads 0). xp and currency both -1 mark a failed request.
struct MatchResultInfo
{
    int32_t xp = -1;
    int32_t currency = -1;
    int32_t oldXp = 0;
    int32_t newXp = 0;
    int32_t oldLevel = 0;
    int32_t newLevel = 0;
    int32_t neededXp = 0;
    int32_t oldLevelProgress = 0; // percent: the server's fraction x 100
    int32_t fragXP = 0;
    int32_t dmgXP = 0;
    int32_t domXP = 0;
    int32_t winXP = 0;
    int32_t bonusXP = 0;
    int32_t bonusCur = 0;
    int32_t cardCount = 0;
    int32_t tankCount = 0;
};
static_assert(sizeof(MatchResultInfo) == 16 * 4);

// The reward of a new player level that comes with a match result ("lvl_l" .. "lvl_t", "lvl_r").
struct LevelUpReward
{
    int32_t level = 0;
    int32_t currency = 0;
    int32_t cardId = 0;
    int32_t cardQuality = 0;
    int32_t cardLevel = 0;
    int32_t lvlR = 0;
    std::string build; // a build in the stack text form; empty for none
};

// Inventory answers of the game server, one slot each; all empty here.
class InvListener
{
public:
    virtual ~InvListener() = default;
    virtual void OnObjects() {}
    virtual void OnInventory() {}
    virtual void OnOfflineModeChanged() {}
    virtual void OnEvent3(int32_t, int32_t) {}
    virtual void OnAddCards(int32_t) {}
    virtual void OnPlayerProfile() {}
    virtual void OnEvent6() {}
    virtual void OnLoggedIn() {}
    virtual void OnDeleteItems() {}
    virtual void OnGamble(int32_t, int32_t, int32_t, int32_t) {}
    // The match-result exchange answered (null: no usable answer came).
    virtual void OnMatchResult(const MatchResultInfo*) {}
    virtual void OnLevelUpReward(const LevelUpReward*) {}
    virtual void OnGenericInfo() {}
    virtual void OnReplaceCardsInObject() {}
    virtual void OnSell() {}
    virtual void OnAddTrade() {}
    virtual void OnAddAccessories() {}
    // Cards and builds the match earned (either may be null).
    virtual void OnCardsReceived(const Array<DbItem*>*, const Array<DbObject*>*) {}
    virtual void OnReadSysMessage(int32_t, int32_t, int32_t) {}
    virtual void OnBuyCard() {}
    virtual void OnTradeItem(int32_t) {}
    virtual void OnTradeList(int32_t) {}
    virtual void OnSysMessages() {}
    virtual void OnGetStatus(int32_t) {}
    virtual void OnSetStatus() {}
    virtual void OnTradeOffers(int32_t) {}
    virtual void OnObject(int32_t) {}
};

class UserListener
{
public:
    virtual ~UserListener() = default;
    virtual void OnLogin() {}
    virtual void OnLogout() {}
};

// The player profile's listener lists. Listeners register themselves and must unregister before they
// go away; a listener is registered at most once.
class Profile
{
public:
    void AddInvListener(InvListener* listener);
    void RemoveInvListener(InvListener* listener);
    void AddUserListener(UserListener* listener);
    void RemoveUserListener(UserListener* listener);
    // Calls OnLogin / OnLogout on every user listener, in registration order.
    void NotifyLogin();
    void NotifyLogout();
    // Calls OnObjects / OnInventory / OnOfflineModeChanged on every inventory listener.
    void NotifyObjects();
    void NotifyInventory();
    void NotifyOfflineModeChanged();
    // The match-result exchange's answers to every inventory listener, in registration order.
    void NotifyMatchResult(const MatchResultInfo* reply);
    void NotifyLevelUpReward(const LevelUpReward* reward);
    void NotifyCardsReceived(const Array<DbItem*>* cards, const Array<DbObject*>* builds);
    int GetInvListenerCount() const { return m_invListeners.Length(); }
    int GetUserListenerCount() const { return m_userListeners.Length(); }
    // The logged-in user, null when nobody is logged in. SetCurrentUser copies the record.
    const UserInfo* GetCurrentUser() const { return m_hasUser ? &m_user : nullptr; }
    void SetCurrentUser(const UserInfo& user)
    {
        m_user = user;
        m_hasUser = true;
    }
    void ForgetCurrentUser()
    {
        m_user.Clear();
        m_hasUser = false;
    }
    // Marks the inventory as being fetched and posts "get_inventory"; false when it was not posted.
    bool RequestInventory();
    bool IsInventoryRequested() const { return m_inventoryRequested; }
    // The player's profile arrived: the profile page asks to be shown again (cleared by whoever shows it).
    bool IsUserProfileReceived() const { return m_userProfileReceived; }
    // A login is under way (set by the login, cleared by its answer).
    bool IsLoginInProgress() const { return m_loginInProgress; }
    void SetLoginInProgress(bool on) { m_loginInProgress = on; }
    void SetUserProfileReceived(bool on) { m_userProfileReceived = on; }
    void ClearInventoryRequested() { m_inventoryRequested = false; }

private:
    UserInfo m_user;
    bool m_hasUser = false;
    bool m_inventoryRequested = false;
    bool m_userProfileReceived = false;
    bool m_loginInProgress = false;
    Array<InvListener*> m_invListeners;
    Array<UserListener*> m_userListeners;
};

// The player profile, made on first use.
Profile* GetProfile();

// One request for the game server: its command and posted fields (UTF-8 texts). Most requests copy their
// fields at posting, so nothing the caller holds has to outlive them. A request may instead read a list its
// poster keeps when it starts (fillOnStart, reading readsFrom): the poster keeps that list alive and
// unchanged until then, and before it changes or frees the list it asks ServerCommand::SettleReadsOf to
// let every waiting reader take what it needs first. Fields are bounded: a key or value past
// SERVER_REQUEST_TEXT_MAX bytes is cut, fields past SERVER_REQUEST_MAX_FIELDS are dropped.
constexpr int SERVER_REQUEST_TEXT_MAX = 4096;
constexpr int SERVER_REQUEST_MAX_FIELDS = 1024;
struct ServerRequest
{
    explicit ServerRequest(const char* command_) : command(command_ ? command_ : "") {}
    void Add(const char* key, const char* value);
    void Add(const char* key, int value);
    // "sessk" and "logk" (the session and login keys, each only when set), then "owner_id", as every
    // player request carries them.
    void AddSessionKeys(const SessionParams& session);
    // The value of the key, null when absent.
    const char* Find(const char* key) const;
    // Runs fillOnStart once (when there is one) and forgets what it read from.
    void Start();
    bool IsStarted() const { return !fillOnStart; }

    std::string command;
    std::vector<std::pair<std::string, std::string>> fields;
    std::function<void(ServerRequest&)> fillOnStart;
    const void* readsFrom = nullptr; // what fillOnStart reads; not owned
};

// One daily task of the generic-info reply: the description (UTF-16, may be empty), the experience and money
// rewards and whether it is done.
struct DbDailyTask
{
    std::u16string description;
    int32_t xpReward = 0;
    int32_t moneyReward = 0;
    bool finished = false;
};

// One progression entry of the offline-match status: kind, index and sub-index (from the key after its "s"),
// and the entry's value.
struct DbOfflineMatchStatus
{
    int32_t kind = 0;
    int32_t index = 0;
    int32_t subIndex = 0;
    int32_t value = 0;
};

// One reward entry of offline matches: three key numbers (from the key after its "r"), the group count (0 to
// 7) and the groups' first, second and third numbers.
constexpr int OFFLINE_REWARD_GROUPS = 7;
struct DbOfflineMatchReward
{
    int32_t key[3] = {};
    int32_t groupCount = 0;
    int32_t first[OFFLINE_REWARD_GROUPS] = {};
    int32_t second[OFFLINE_REWARD_GROUPS] = {};
    int32_t third[OFFLINE_REWARD_GROUPS] = {};
};
static_assert(sizeof(DbOfflineMatchReward) == 25 * 4);

// Told of the game-server commands as they go out and as they finish (a screen's log of them), both on the
// main thread from ServerCommand::Update.
class ServerDebugEvents
{
public:
    virtual void OnCommandFinished() = 0;
    virtual void OnCommandSent(const char* command) = 0;

protected:
    ~ServerDebugEvents() = default;
};

// The game-server client (ServerCommand) lives in its own header; users of these records reach it here.
#include "SDK/GameUpdate/ServerCommand.h"
