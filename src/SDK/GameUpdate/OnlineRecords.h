#pragma once
// The game-server records and listeners the player data works with: one owned card (DbItem), one owned
// build (DbObject), the session's three keys (SessionParams, stored in the settings file), and the two
// listener interfaces the player profile calls: InvListener for inventory answers, UserListener for
// login and logout. Main thread only.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameUpdate/ServerListeners.h"
#include "SDK/serializer/XmlSerializable.h"
#include "SDK/utils/CriticalSection.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CardCfg;
struct DbTradeInfo;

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

// The two reward lists of a match or a chest purchase (OnMatchRewards, OnBuyChest); either may be null. The
// receiver owns the pair, both lists and their records.
struct RewardLists
{
    Array<DbItem*>* cards = nullptr;
    Array<DbObject*>* builds = nullptr;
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
    // A read confirmation: the reward cards and builds (either may be null; the profile frees them after the
    // call) and the message type.
    virtual void OnReadSysMessage(const Array<DbItem*>*, const Array<DbObject*>*, int32_t) {}
    virtual void OnBuyCard() {}
    virtual void OnTradeItem(int32_t) {}
    virtual void OnTradeList(int32_t) {}
    virtual void OnSysMessages() {}
    virtual void OnGetStatus(int32_t) {}
    virtual void OnSetStatus() {}
    // The player's open trade offers (null when none came; the profile frees them after the call).
    virtual void OnTradeOffers(const Array<DbTradeInfo*>*) {}
    virtual void OnObject(int32_t) {}
    // The same answer with the record itself (build text, statistics), before OnObject; the record is the
    // profile's and lives only during the call.
    virtual void OnObjectRecord(const DbObject&) {}
};

class UserListener
{
public:
    virtual ~UserListener() = default;
    virtual void OnLogin() {}
    virtual void OnLogout() {}
};

// The player's profile on the game server: currencies, level, experience and match counters. A missing
// "owner_id" leaves -1, "nxp" the statistics' needed experience for the level.
struct DbPlayerProfile
{
    DbPlayerProfile() = default;
    ~DbPlayerProfile() { delete[] achievements; }
    DbPlayerProfile(const DbPlayerProfile&) = delete;
    DbPlayerProfile& operator=(const DbPlayerProfile&) = delete;

    int32_t ownerId = -1;
    int32_t currencyA = 0;
    int32_t currencyB = 0;
    int32_t level = 0;
    int32_t xp = 0;
    int32_t neededXp = 0;
    char* achievements = nullptr; // owned, may be null
    int32_t matchesWon = 0;
    int32_t matchesLost = 0;
    int32_t kills = 0;
};

// What the profile does to the game's menus, screens and saved data when a reply arrives. The game layer
// implements it (the SDK knows no frame); without one every reaction is left out and alerts are logged.
// Main thread unless an operation says otherwise.
class ProfileReactions
{
public:
    virtual ~ProfileReactions() = default;
    // Alerts by localized text id, or a made text.
    virtual void ShowAlert(int textId);
    virtual void ShowAlertText(const char* text);
    // The localized text of an id, "" when unknown.
    virtual std::string GetText(int) { return std::string(); }
    // The signed-in user's name into the options; the main menu's squad label refreshed.
    virtual void SetPlayerName(const std::u16string&) {}
    virtual void RefreshSquadInfo() {}
    // A player profile arrived: the saved statistics' "playerLevel", "xpPoints" and "techPoints", the garage's
    // currency labels, and the card-pack frame made when missing.
    virtual void TakePlayerProfile(const DbPlayerProfile&) {}
    // Worker thread: the statistics' needed experience for a level.
    virtual int32_t GetNeededXpForLevel(int32_t) { return 0; }
    virtual void EnsureSocialSquadrons() {}
    virtual void SetDrawsBadge(bool) {}
    // The assembly frame's build: done (achievement event, build achievements), then cleared in every case.
    virtual void BuildObjectDone() {}
    virtual void ClearBuild() {}
    // The build request failed (its error was reported): the assembly frame leaves its pending state.
    virtual void BuildObjectFailed() {}
    // Screens and the frame stack.
    virtual bool IsMenuScreen() { return false; }
    // The e-mail login or the registration frame is on top.
    virtual bool IsSignInFrameOnTop() { return false; }
    virtual void ClearMenuStack() {}
    virtual void ShowMainMenu(bool) {}
    virtual void ShowEmailLogin() {}
    virtual void ShowLoginSelection() {}
    virtual void TellMainMenuOfflineChanged() {}
    virtual void SetAuthenticateState(int) {}
    virtual void EnsureGarageFrame() {}
    // Outside the menus: a covering pause screen removed, then the menu loading screen made current.
    virtual void ReturnToMenuScreen() {}
    // The saved "loginType" (-1 offline play, 0 e-mail, 1 or 5 store identity).
    virtual int GetLoginType() { return -1; }
    virtual void SetLoginType(int) {}
    // The store layer's user: valid when it holds an id other than 0.
    virtual bool IsStoreUserValid() { return false; }
    virtual uint32_t GetStoreUserId() { return 0; }
    virtual std::string GetStorePersonaName() { return std::string(); }
    // The device record's user name (also sent as the device id), read and replaced.
    virtual std::string GetMachineUserName() { return std::string(); }
    virtual void SetMachineUserName(const std::string&) {}
    // The unlocks a progression reply rewrites, then the settings file written.
    virtual void ResetUnlocks() {}
    virtual int32_t GetMissionUnlock(int) { return 0; }
    virtual void SetMissionUnlockEntry(int, int32_t) {}
    virtual void SetMissionUnlock(int32_t, int32_t) {}
    virtual void SetDrillSetStatus(int, int32_t) {}
    virtual void SetDrillStatus(int32_t, int32_t, int32_t) {}
    virtual void SetTutorialStatus(int, int32_t) {}
    virtual void SetMissionCheckpoint(int, int32_t) {}
    virtual void ReportAchievementEvent(int) {}
    virtual void SaveSettings() {}
};

constexpr int PROGRESSION_MISSION_COUNT = 128;
constexpr int TEXT_LOGIN_REFUSED = 1635;
constexpr int TEXT_SQUAD_REFUSED = 1636;
constexpr int TEXT_ADDRESS_TAKEN = 1637;
constexpr int TEXT_FORCED_OFFLINE = 1638;
constexpr int TEXT_LEVEL_REWARD = 1286;

// The player profile: the one receiver of the game server's replies (its four listener parts), the signed-in
// user, the player's server profile, the squad lists, and the observers it tells of every change. It drives the
// download chain after a sign-in: user profile, player profile, inventory, builds, then (after a login or a
// registration) the progression. Main thread only, except OnOfflineModeChanged (the thread that changes the
// mode). Listeners register themselves and must unregister before they go away.
class Profile : public ServerConfigListener, public ErrorListener
{
public:
    Profile();
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    void AddInvListener(InvListener* listener);
    void RemoveInvListener(InvListener* listener);
    void AddUserListener(UserListener* listener);
    void RemoveUserListener(UserListener* listener);
    // Calls OnLogin / OnLogout on every user listener, in registration order.
    void NotifyLogin();
    void NotifyLogout() override;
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
    // The signed-in user, null before the first user profile reply. SetCurrentUser copies the record.
    const UserInfo* GetCurrentUser() const { return m_user; }
    void SetCurrentUser(const UserInfo& user);
    void ForgetCurrentUser();
    // The sign-out: the player's server profile goes too.
    void ForgetPlayerProfile();
    // The player's server profile, null until the first player profile reply.
    const DbPlayerProfile* GetPlayerProfile() const { return m_playerProfile; }
    DbPlayerProfile* GetPlayerProfileForUpdate() { return m_playerProfile; }

    // Who carries out the reactions on the game (null: none). Not owned.
    void SetReactions(ProfileReactions* reactions) { m_reactions = reactions; }
    ProfileReactions& Reactions();

    // Clears the builds-downloaded flag, asks the next inventory reply to fetch the builds, posts the
    // inventory request. False when it was not posted (offline).
    bool RequestInventory();
    // The player profile alone, for the client's user id: its reply does not start the inventory download.
    int RequestPlayerProfile();
    // The signed-in player's profile (owner id -1).
    int RequestOwnPlayerProfile();
    int UploadPlayerProfile();
    // The profile frame's refresh: online, its user profile reply stops the chain there.
    int RefreshUserProfile();
    // The inventory was asked for and its builds have not come yet.
    bool IsInventoryRequested() const { return m_inventoryRequested; }
    void ClearInventoryRequested() { m_inventoryRequested = false; }
    bool AreObjectsDownloaded() const { return m_objectsDownloaded; }
    bool IsProgressionPending() const { return m_progressionPending; }
    bool IsSkipPlayerProfileOnce() const { return m_skipPlayerProfileOnce; }
    // The user profile arrived: the profile page asks to be shown again (cleared by whoever shows it).
    bool IsUserProfileReceived() const { return m_userProfileReceived; }
    // A login is under way (set by the login, cleared by its answer).
    bool IsLoginInProgress() const { return m_loginInProgress; }
    void SetLoginInProgress(bool on) { m_loginInProgress = on; }
    void SetUserProfileReceived(bool on) { m_userProfileReceived = on; }
    const Array<SquadInfo*>& GetSquads() const { return m_squads; }
    const Array<UserInfo*>& GetSquadMembers() const { return m_squadMembers; }
    int32_t GetSquadListTotal() const { return m_squadListTotal; }
    int32_t GetSquadMembersTotal() const { return m_squadMembersTotal; }
    // Applies the client's progression cache to the unlocks and writes the settings.
    void ApplyProgression();
    // Re-login by the saved login type (the menus after a lost session or a refused refresh).
    void ReloginByLoginType();
    // Tests: every flag, record and list back to the state after construction (the listener lists stay).
    void ResetForTests();

    // RemoteUserConfigListener
    void OnLogin(int32_t code, intptr_t data) override;
    void OnUserProfile(int32_t code, intptr_t data) override;
    void OnCreateSquad(int32_t, intptr_t) override {}
    void OnUpdateSquadTag(int32_t, intptr_t data) override;
    void OnSquadInfo(int32_t, intptr_t data) override;
    void OnSquadList(int32_t code, intptr_t data) override;
    // The total comes first in every list reply: the previous page's squads go with it, so a reply without
    // entries (a search that finds nothing) leaves an empty list, not the last one.
    void OnSquadListTotal(int32_t, intptr_t data) override
    {
        FreeSquads();
        m_squadListTotal = static_cast<int32_t>(data);
    }
    void OnSquadMembersTotal(int32_t, intptr_t data) override { m_squadMembersTotal = static_cast<int32_t>(data); }
    void OnJoinSquad(int32_t code, intptr_t data) override;
    void OnSquadMembers(int32_t code, intptr_t data) override;
    void OnApproveUser(int32_t, intptr_t) override {}
    void OnRejectUser(int32_t, intptr_t) override {}
    void OnPromoteUser(int32_t, intptr_t) override {}
    void OnDemoteUser(int32_t, intptr_t) override {}
    void OnCancelJoin(int32_t, intptr_t) override {}
    void OnLeaveSquad(int32_t, intptr_t) override {}
    void OnSetUserRank(int32_t, intptr_t) override {}
    void OnChangeOwner(int32_t, intptr_t) override {}
    void OnAddFriend(int32_t, intptr_t) override {}
    void OnFriends(int32_t, intptr_t) override {}
    void OnSessionRefreshed(int32_t code, intptr_t data) override;
    void OnRegister(int32_t code, intptr_t data) override;
    // Both the remote-user and the inventory part have an unqueued slot 19: nothing.
    void Unqueued19(int32_t, intptr_t) override {}
    // ServerConfigListener
    void OnOfflineModeChanged() override;
    // InventoryConfigListener
    void OnInventory(int32_t code, intptr_t data) override;
    void OnAddItem(int32_t, intptr_t) override {}
    void OnDeleteItems(int32_t code, intptr_t data) override;
    void OnGetItem(int32_t code, intptr_t data) override;
    void OnAddObject(int32_t, intptr_t) override {}
    void OnGetObject(int32_t code, intptr_t data) override;
    void OnGetObjects(int32_t code, intptr_t data) override;
    void OnDeleteObject(int32_t, intptr_t) override {}
    void OnGamble(int32_t code, intptr_t data) override;
    void OnMatchResult(int32_t code, intptr_t data) override;
    void OnLevelUpReward(int32_t code, intptr_t data) override;
    void OnMatchRewards(int32_t code, intptr_t data) override;
    void OnAddCards(int32_t code, intptr_t data) override;
    void Unqueued13(int32_t code, intptr_t data) override;
    void OnBuildObject(int32_t code, intptr_t data) override;
    void OnObjectsHistory(int32_t, intptr_t) override {}
    void OnTradeItem(int32_t code, intptr_t data) override;
    void OnTradeList(int32_t code, intptr_t data) override;
    void OnAddCardsToObject(int32_t, intptr_t) override {}
    void OnRemoveCardsFromObject(int32_t, intptr_t) override {}
    void OnReplaceCardsInObject(int32_t code, intptr_t data) override;
    void OnSell(int32_t code, intptr_t data) override;
    void OnAddAccessories(int32_t code, intptr_t data) override;
    // PlayerProfileConfigListener
    void OnPlayerProfile(int32_t code, intptr_t data) override;
    void OnUpdatePlayerProfile(int32_t, intptr_t) override {}
    void OnAddTrade(int32_t code, intptr_t data) override;
    void OnGenericInfo(int32_t code, intptr_t data) override;
    void OnBuyChest(int32_t code, intptr_t data) override;
    void OnBuyCard(int32_t code, intptr_t data) override;
    void OnSysMessages(int32_t code, intptr_t data) override;
    void OnReadSysMessage(int32_t code, intptr_t data) override;
    void OnSetStatus(int32_t code, intptr_t data) override;
    void OnGetStatus(int32_t code, intptr_t data) override;
    void OnOfflineMatchStatus(int32_t code, intptr_t data) override;
    void OnTradeOffers(int32_t code, intptr_t data) override;
    // ErrorListener
    void OnSessionLost() override;
    void OnErrorUnused() override {}
    void OnForcedOffline() override;

private:
    void FreeSquads();
    void FreeSquadMembers();

    UserInfo* m_user = nullptr;
    DbPlayerProfile* m_playerProfile = nullptr;
    bool m_userProfileReceived = false;
    bool m_objectsDownloaded = false;
    bool m_fetchObjectsAfterInventory = false;
    bool m_inventoryAfterPlayerProfile = true;
    bool m_skipPlayerProfileOnce = false;
    Array<InvListener*> m_invListeners;
    Array<UserListener*> m_userListeners;
    Array<SquadInfo*> m_squads;
    Array<UserInfo*> m_squadMembers;
    int32_t m_squadListTotal = 0;
    int32_t m_squadMembersTotal = 0;
    bool m_loginInProgress = false;
    bool m_progressionPending = false;
    bool m_inventoryRequested = false;
    ProfileReactions* m_reactions = nullptr;
};

// The player profile, made on first use.
Profile* GetProfile();

// One daily task of the generic-info reply: experience reward (x), money reward (c), the description (s, owned,
// never null in a stored task), the index of its text identifier in the first string table (si, -1 when not
// there), finished (l), new (n), progress (p) and the count it needs (nc).
struct DbDailyTask
{
    DbDailyTask() = default;
    ~DbDailyTask() { delete[] s; }
    DbDailyTask(const DbDailyTask&) = delete;
    DbDailyTask& operator=(const DbDailyTask&) = delete;

    int32_t x = 0;
    int32_t c = 0;
    char* s = nullptr;
    int32_t si = -1;
    bool l = false;
    bool n = false;
    int32_t p = -1;
    int32_t nc = -1;
};

// One market offer: a chest (is card 0: its number, name, price, background frame and the counts of its
// "info": cards in all and per quality 0-3, quality 4 never given) or a single card (is card 1).
struct DbMarketEntry
{
    DbMarketEntry() = default;
    ~DbMarketEntry() { delete[] chestName; }
    DbMarketEntry(const DbMarketEntry&) = delete;
    DbMarketEntry& operator=(const DbMarketEntry&) = delete;
    // "info": at most five integers separated by commas, into the card count and the counts of qualities 0-3.
    void ParseInfo(const char* text);

    bool isCard = true;
    int32_t id = 0;
    int32_t quality = 0;
    int32_t seed = 0;
    int32_t level = 0;
    char* chestName = nullptr; // owned, may be null
    int32_t chestNumber = 0;
    int32_t price = 0;
    int32_t bgFrame = -1;
    int32_t cardCount = 1;
    int32_t qualityCounts[5] = {};
};

// The kind of a system message, from its type word (any case): "type_chest" 0, "type_tank" 1, "type_draw" 2,
// "type_card" 3, "type_simple_txt" 4, "type_cash" 5; any other word 0.
enum SysMessageType : int32_t
{
    SYS_MESSAGE_CHEST = 0,
    SYS_MESSAGE_TANK = 1,
    SYS_MESSAGE_DRAW = 2,
    SYS_MESSAGE_CARD = 3,
    SYS_MESSAGE_SIMPLE_TEXT = 4,
    SYS_MESSAGE_CASH = 5,
};
SysMessageType SysMessageTypeFromWord(const char* word);

// One message of the game server: id, its text (owned, may be null), the index of its "stringId" in the first
// string table (0 without one, -1 when not there), an info text (owned, may be null) and its kind.
struct DbSysMessage
{
    DbSysMessage() = default;
    ~DbSysMessage()
    {
        delete[] text;
        delete[] info;
    }
    DbSysMessage(const DbSysMessage&) = delete;
    DbSysMessage& operator=(const DbSysMessage&) = delete;

    int32_t id = 0;
    char* text = nullptr;
    int32_t stringIndex = 0;
    char* info = nullptr;
    SysMessageType type = SYS_MESSAGE_CHEST;
};

// What reading messages granted (OnReadSysMessage): reward cards and builds (either may be null) and the
// message kind. The receiver owns the record, the lists and their records.
struct SysMessageReward
{
    Array<DbItem*>* cards = nullptr;
    Array<DbObject*>* builds = nullptr;
    int32_t* type = nullptr;
};

// One trade offer of the treat page: its id, the card offered (as the server's card record: the game makes
// its card from it), its words (the part name, then the statistic word when given) and its time in seconds.
struct DbTradeInfo
{
    int32_t tradeId = 0;
    DbItem card;
    std::vector<std::string> words;
    float time = 0.0f;
};

// One treat draw: its value, always above 0.
struct DbTreat
{
    int32_t value = 0;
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
