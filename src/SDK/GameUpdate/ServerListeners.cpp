/*
 * Maps a queued call, given as a part number and a slot number, to a listener method and invokes
 * it. Four constant tables hold member pointers in slot order, and the dispatcher checks the slot
 * against the table's range before it indexes. The position of an entry is its slot number, so the
 * tables and the numbers used by the queueing code have to change together.
 */
#include "SDK/GameUpdate/ServerListeners.h"

// Two entries per row, so row n, counted from 0, holds slots 2n and 2n + 1; the last row has only
// slot 22, OnRegister. Unqueued19 keeps its place so that OnFriends stays at 20. An entry left out
// would still compile, shifting the later slots down and leaving a null pointer at the end.
const RemoteUserMember kRemoteUserMembers[CONFIG_SLOT_OFFLINE_MODE_CHANGED] = {
    &RemoteUserConfigListener::OnLogin,           &RemoteUserConfigListener::OnUserProfile,
    &RemoteUserConfigListener::OnCreateSquad,     &RemoteUserConfigListener::OnUpdateSquadTag,
    &RemoteUserConfigListener::OnSquadInfo,       &RemoteUserConfigListener::OnSquadList,
    &RemoteUserConfigListener::OnSquadListTotal,  &RemoteUserConfigListener::OnSquadMembersTotal,
    &RemoteUserConfigListener::OnJoinSquad,       &RemoteUserConfigListener::OnSquadMembers,
    &RemoteUserConfigListener::OnApproveUser,     &RemoteUserConfigListener::OnRejectUser,
    &RemoteUserConfigListener::OnPromoteUser,     &RemoteUserConfigListener::OnDemoteUser,
    &RemoteUserConfigListener::OnCancelJoin,      &RemoteUserConfigListener::OnLeaveSquad,
    &RemoteUserConfigListener::OnSetUserRank,     &RemoteUserConfigListener::OnChangeOwner,
    &RemoteUserConfigListener::OnAddFriend,       &RemoteUserConfigListener::Unqueued19,
    &RemoteUserConfigListener::OnFriends,         &RemoteUserConfigListener::OnSessionRefreshed,
    &RemoteUserConfigListener::OnRegister,
};

// Unqueued13 and Unqueued19 hold their positions in the same way: without the first, OnBuildObject
// would move from 14 to 13.
const InventoryMember kInventoryMembers[INVENTORY_SLOT_COUNT] = {
    &InventoryConfigListener::OnInventory,         &InventoryConfigListener::OnAddItem,
    &InventoryConfigListener::OnDeleteItems,       &InventoryConfigListener::OnGetItem,
    &InventoryConfigListener::OnAddObject,         &InventoryConfigListener::OnGetObject,
    &InventoryConfigListener::OnGetObjects,        &InventoryConfigListener::OnDeleteObject,
    &InventoryConfigListener::OnGamble,            &InventoryConfigListener::OnMatchResult,
    &InventoryConfigListener::OnLevelUpReward,     &InventoryConfigListener::OnMatchRewards,
    &InventoryConfigListener::OnAddCards,          &InventoryConfigListener::Unqueued13,
    &InventoryConfigListener::OnBuildObject,       &InventoryConfigListener::OnObjectsHistory,
    &InventoryConfigListener::OnTradeItem,         &InventoryConfigListener::OnTradeList,
    &InventoryConfigListener::OnAddCardsToObject,  &InventoryConfigListener::Unqueued19,
    &InventoryConfigListener::OnRemoveCardsFromObject, &InventoryConfigListener::OnReplaceCardsInObject,
    &InventoryConfigListener::OnSell,              &InventoryConfigListener::OnAddAccessories,
};

const PlayerProfileMember kPlayerProfileMembers[PLAYER_PROFILE_SLOT_COUNT] = {
    &PlayerProfileConfigListener::OnPlayerProfile, &PlayerProfileConfigListener::OnUpdatePlayerProfile,
    &PlayerProfileConfigListener::OnAddTrade,      &PlayerProfileConfigListener::OnGenericInfo,
    &PlayerProfileConfigListener::OnBuyChest,      &PlayerProfileConfigListener::OnBuyCard,
    &PlayerProfileConfigListener::OnSysMessages,   &PlayerProfileConfigListener::OnReadSysMessage,
    &PlayerProfileConfigListener::OnSetStatus,     &PlayerProfileConfigListener::OnGetStatus,
    &PlayerProfileConfigListener::OnOfflineMatchStatus, &PlayerProfileConfigListener::OnTradeOffers,
};

// These operations take no arguments, so the dispatcher drops code and data for this part.
const ErrorMember kErrorMembers[ERROR_SLOT_COUNT] = {
    &ErrorListener::OnSessionLost,
    &ErrorListener::OnErrorUnused,
    &ErrorListener::OnForcedOffline,
};

// Returns true once a method has been called, whatever that method did. On false nobody has
// received data, so a record it points to still belongs to the caller.
bool CallServerListener(ServerConfigListener* listener, ErrorListener* errors, int part, int member,
                        int32_t code, intptr_t data)
{
    switch (part)
    {
    case LISTENER_PART_CONFIG:
        // The range allows 25 slots although the table has 23 entries, so 23 and 24 must be
        // handled before the table is indexed.
        if (!listener || member < 0 || member >= CONFIG_SLOT_COUNT)
            return false;
        if (member == CONFIG_SLOT_OFFLINE_MODE_CHANGED)
            listener->OnOfflineModeChanged();
        else if (member == CONFIG_SLOT_NOTIFY_LOGOUT)
            listener->NotifyLogout();
        else
            (static_cast<RemoteUserConfigListener*>(listener)->*kRemoteUserMembers[member])(code, data);
        return true;
    // The cast selects the inventory base of the listener, the class these member pointers belong
    // to. The methods are virtual, so the call reaches the override in the registered object.
    case LISTENER_PART_INVENTORY:
        if (!listener || member < 0 || member >= INVENTORY_SLOT_COUNT)
            return false;
        (static_cast<InventoryConfigListener*>(listener)->*kInventoryMembers[member])(code, data);
        return true;
    case LISTENER_PART_PLAYER_PROFILE:
        if (!listener || member < 0 || member >= PLAYER_PROFILE_SLOT_COUNT)
            return false;
        (static_cast<PlayerProfileConfigListener*>(listener)->*kPlayerProfileMembers[member])(code, data);
        return true;
    case LISTENER_PART_ERROR:
        // This part tests errors instead of listener, so error calls work with a null listener,
        // and the other parts work with null errors.
        if (!errors || member < 0 || member >= ERROR_SLOT_COUNT)
            return false;
        (errors->*kErrorMembers[member])();
        return true;
    // LISTENER_PART_COUNT and other unknown part numbers end here, with nothing called.
    default:
        return false;
    }
}
