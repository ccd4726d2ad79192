#pragma once
// The reply listeners of the game-server client. Every request result is a queued call delivered once per
// frame on the main thread by ServerCommand::Update to the registered ServerConfigListener (the player
// profile), at one of its parts: remote-user (slots 0-22, then the listener's own 23 and 24), inventory or
// player-profile. Each operation takes (code, data): (0, result) on success, (error, 0) on a failure the job
// reports; a pointer in data hands its record to the receiver. ErrorListener hears of errors 7 and 13.
// The member tables below list every slot in order; Update dispatches through them.
#include <cstdint>

class RemoteUserConfigListener
{
public:
    virtual void OnLogin(int32_t code, intptr_t data) = 0;
    virtual void OnUserProfile(int32_t code, intptr_t data) = 0;
    virtual void OnCreateSquad(int32_t code, intptr_t data) = 0;
    virtual void OnUpdateSquadTag(int32_t code, intptr_t data) = 0;
    virtual void OnSquadInfo(int32_t code, intptr_t data) = 0;
    virtual void OnSquadList(int32_t code, intptr_t data) = 0;
    virtual void OnSquadListTotal(int32_t code, intptr_t data) = 0;
    virtual void OnSquadMembersTotal(int32_t code, intptr_t data) = 0;
    virtual void OnJoinSquad(int32_t code, intptr_t data) = 0;
    virtual void OnSquadMembers(int32_t code, intptr_t data) = 0;
    virtual void OnApproveUser(int32_t code, intptr_t data) = 0;
    virtual void OnRejectUser(int32_t code, intptr_t data) = 0;
    virtual void OnPromoteUser(int32_t code, intptr_t data) = 0;
    virtual void OnDemoteUser(int32_t code, intptr_t data) = 0;
    virtual void OnCancelJoin(int32_t code, intptr_t data) = 0;
    virtual void OnLeaveSquad(int32_t code, intptr_t data) = 0;
    virtual void OnSetUserRank(int32_t code, intptr_t data) = 0;
    virtual void OnChangeOwner(int32_t code, intptr_t data) = 0;
    virtual void OnAddFriend(int32_t code, intptr_t data) = 0;
    virtual void Unqueued19(int32_t code, intptr_t data) = 0;
    virtual void OnFriends(int32_t code, intptr_t data) = 0;
    virtual void OnSessionRefreshed(int32_t code, intptr_t data) = 0;
    virtual void OnRegister(int32_t code, intptr_t data) = 0;

protected:
    ~RemoteUserConfigListener() = default;
};

class InventoryConfigListener
{
public:
    virtual void OnInventory(int32_t code, intptr_t data) = 0;
    virtual void OnAddItem(int32_t code, intptr_t data) = 0;
    virtual void OnDeleteItems(int32_t code, intptr_t data) = 0;
    virtual void OnGetItem(int32_t code, intptr_t data) = 0;
    virtual void OnAddObject(int32_t code, intptr_t data) = 0;
    virtual void OnGetObject(int32_t code, intptr_t data) = 0;
    virtual void OnGetObjects(int32_t code, intptr_t data) = 0;
    virtual void OnDeleteObject(int32_t code, intptr_t data) = 0;
    virtual void OnGamble(int32_t code, intptr_t data) = 0;
    virtual void OnMatchResult(int32_t code, intptr_t data) = 0;
    virtual void OnLevelUpReward(int32_t code, intptr_t data) = 0;
    virtual void OnMatchRewards(int32_t code, intptr_t data) = 0;
    virtual void OnAddCards(int32_t code, intptr_t data) = 0;
    virtual void Unqueued13(int32_t code, intptr_t data) = 0;
    virtual void OnBuildObject(int32_t code, intptr_t data) = 0;
    virtual void OnObjectsHistory(int32_t code, intptr_t data) = 0;
    virtual void OnTradeItem(int32_t code, intptr_t data) = 0;
    virtual void OnTradeList(int32_t code, intptr_t data) = 0;
    virtual void OnAddCardsToObject(int32_t code, intptr_t data) = 0;
    virtual void Unqueued19(int32_t code, intptr_t data) = 0;
    virtual void OnRemoveCardsFromObject(int32_t code, intptr_t data) = 0;
    virtual void OnReplaceCardsInObject(int32_t code, intptr_t data) = 0;
    virtual void OnSell(int32_t code, intptr_t data) = 0;
    virtual void OnAddAccessories(int32_t code, intptr_t data) = 0;

protected:
    ~InventoryConfigListener() = default;
};

class PlayerProfileConfigListener
{
public:
    virtual void OnPlayerProfile(int32_t code, intptr_t data) = 0;
    virtual void OnUpdatePlayerProfile(int32_t code, intptr_t data) = 0;
    virtual void OnAddTrade(int32_t code, intptr_t data) = 0;
    virtual void OnGenericInfo(int32_t code, intptr_t data) = 0;
    virtual void OnBuyChest(int32_t code, intptr_t data) = 0;
    virtual void OnBuyCard(int32_t code, intptr_t data) = 0;
    virtual void OnSysMessages(int32_t code, intptr_t data) = 0;
    virtual void OnReadSysMessage(int32_t code, intptr_t data) = 0;
    virtual void OnSetStatus(int32_t code, intptr_t data) = 0;
    virtual void OnGetStatus(int32_t code, intptr_t data) = 0;
    virtual void OnOfflineMatchStatus(int32_t code, intptr_t data) = 0;
    virtual void OnTradeOffers(int32_t code, intptr_t data) = 0;

protected:
    ~PlayerProfileConfigListener() = default;
};

class ServerConfigListener : public RemoteUserConfigListener,
                             public InventoryConfigListener,
                             public PlayerProfileConfigListener
{
public:
    virtual void OnOfflineModeChanged() = 0;
    virtual void NotifyLogout() = 0;

protected:
    ~ServerConfigListener() = default;
};

class ErrorListener
{
public:
    virtual void OnSessionLost() = 0;
    virtual void OnErrorUnused() = 0;
    virtual void OnForcedOffline() = 0;

protected:
    ~ErrorListener() = default;
};

// Which part of the registered listener a queued call reaches.
enum ServerListenerPart
{
    LISTENER_PART_CONFIG = 0,         // remote-user slots 0-22, OnOfflineModeChanged 23, NotifyLogout 24
    LISTENER_PART_INVENTORY = 1,
    LISTENER_PART_PLAYER_PROFILE = 2,
    LISTENER_PART_ERROR = 3,
    LISTENER_PART_COUNT = 4,
};

// Slot numbers of the calls jobs queue most; the others are their index in the member tables.
enum ServerConfigSlot
{
    CONFIG_SLOT_ON_LOGIN = 0,
    CONFIG_SLOT_ON_REGISTER = 22,
    CONFIG_SLOT_OFFLINE_MODE_CHANGED = 23,
    CONFIG_SLOT_NOTIFY_LOGOUT = 24,
    CONFIG_SLOT_COUNT = 25,
};
constexpr int INVENTORY_SLOT_COUNT = 24;
constexpr int PLAYER_PROFILE_SLOT_COUNT = 12;
constexpr int ERROR_SLOT_COUNT = 3;

using RemoteUserMember = void (RemoteUserConfigListener::*)(int32_t, intptr_t);
using InventoryMember = void (InventoryConfigListener::*)(int32_t, intptr_t);
using PlayerProfileMember = void (PlayerProfileConfigListener::*)(int32_t, intptr_t);
using ErrorMember = void (ErrorListener::*)();
extern const RemoteUserMember kRemoteUserMembers[CONFIG_SLOT_OFFLINE_MODE_CHANGED];
extern const InventoryMember kInventoryMembers[INVENTORY_SLOT_COUNT];
extern const PlayerProfileMember kPlayerProfileMembers[PLAYER_PROFILE_SLOT_COUNT];
extern const ErrorMember kErrorMembers[ERROR_SLOT_COUNT];

// Calls the slot of the listener's part with (code, data); false for a part or slot outside the tables.
bool CallServerListener(ServerConfigListener* listener, ErrorListener* errors, int part, int member,
                        int32_t code, intptr_t data);
