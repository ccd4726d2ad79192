/*
 * Holds the signed-in player's user record, player profile and squad lists, and turns the server
 * client's callbacks into listener notices and calls on a ProfileReactions object. After a login
 * the work runs as a chain: user profile, player profile, inventory, objects, progression.
 * One-shot member flags decide which links of that chain run. Callback data is an integer that
 * often carries a heap pointer, which the handler then keeps or frees once the listeners have
 * returned. Client state that the worker writes is copied or read under the client's data lock.
 */
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/GameUpdate/SessionRequests.h"
#include "SDK/GameUpdate/StatusReply.h"
#include "SDK/utils/Debug.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// A listener may unregister itself from inside its call: each pass walks a copy of the list.
template <typename T, typename Call>
void ProfileNotifyAll(const Array<T*>& listeners, Call call)
{
    Array<T*> copy;
    for (int i = 0; i < listeners.Length(); ++i)
        copy.Add(listeners[i]);
    // Each entry is looked up again in the live list before its call: if listener A removes
    // listener B during the pass, B is still in the copy but is no longer called. A listener added
    // during the pass waits for the next one.
    for (int i = 0; i < copy.Length(); ++i)
        if (copy[i] && listeners.IndexOf(copy[i]) >= 0)
            call(copy[i]);
}

// The reward lists a purchase, a match or a read message hands over: freed from the last entry.
template <typename T>
void ProfileFreeList(Array<T*>* list)
{
    // Null is a normal input: ReadRewardLists leaves a list null when its count is 0 or less.
    if (!list)
        return;
    for (int i = list->Length() - 1; i >= 0; --i)
        delete (*list)[i];
    delete list;
}

// Stands in while no reactions object is set, so the handlers can call Reactions() without a null
// test.
ProfileReactions g_noReactions;
}

void ProfileReactions::ShowAlert(int textId) { DebugLog("\nalert %d", textId); }

void ProfileReactions::ShowAlertText(const char* text) { DebugLog("\nalert: %s", text ? text : ""); }

Profile* GetProfile()
{
    // Made once and never deleted: the client keeps it as its listener to the end.
    static Profile* profile = new Profile();
    return profile;
}

// Registers itself with the client, so the first GetProfile call is also what connects the profile
// to the configuration and error callbacks.
Profile::Profile()
{
    ServerCommand* client = GetServerCommand();
    client->AddConfigListener(this);
    client->AddErrorListener(this);
}

// The object is chosen anew at each call, so a caller that keeps the reference goes on using the
// old one after a change of m_reactions.
ProfileReactions& Profile::Reactions() { return m_reactions ? *m_reactions : g_noReactions; }

// Null and repeated listeners are ignored, so a listener hears each notice once and a single
// RemoveInvListener is enough to silence it.
void Profile::AddInvListener(InvListener* listener)
{
    if (listener && m_invListeners.IndexOf(listener) < 0)
        m_invListeners.Add(listener);
}

void Profile::RemoveInvListener(InvListener* listener) { m_invListeners.Remove(listener); }

void Profile::AddUserListener(UserListener* listener)
{
    if (listener && m_userListeners.IndexOf(listener) < 0)
        m_userListeners.Add(listener);
}

void Profile::RemoveUserListener(UserListener* listener) { m_userListeners.Remove(listener); }

void Profile::NotifyLogin()
{
    ProfileNotifyAll(m_userListeners, [](UserListener* l) { l->OnLogin(); });
}

void Profile::NotifyLogout()
{
    ProfileNotifyAll(m_userListeners, [](UserListener* l) { l->OnLogout(); });
}

void Profile::NotifyObjects()
{
    ProfileNotifyAll(m_invListeners, [](InvListener* l) { l->OnObjects(); });
}

void Profile::NotifyInventory()
{
    ProfileNotifyAll(m_invListeners, [](InvListener* l) { l->OnInventory(); });
}

void Profile::NotifyOfflineModeChanged()
{
    ProfileNotifyAll(m_invListeners, [](InvListener* l) { l->OnOfflineModeChanged(); });
}

// The pointer is handed on unchanged. OnMatchResult passes the address of a local copy, so a
// listener has to take what it needs during the call.
void Profile::NotifyMatchResult(const MatchResultInfo* reply)
{
    ProfileNotifyAll(m_invListeners, [reply](InvListener* l) { l->OnMatchResult(reply); });
}

void Profile::NotifyLevelUpReward(const LevelUpReward* reward)
{
    ProfileNotifyAll(m_invListeners, [reward](InvListener* l) { l->OnLevelUpReward(reward); });
}

// The lists are lent for the duration of the call and either may be null; OnMatchRewards frees
// them with their entries right afterwards.
void Profile::NotifyCardsReceived(const Array<DbItem*>* cards, const Array<DbObject*>* builds)
{
    ProfileNotifyAll(m_invListeners, [cards, builds](InvListener* l) { l->OnCardsReceived(cards, builds); });
}

// Overwrites an existing record in place, so its address stays the same; OnUserProfile instead
// swaps in a new object.
void Profile::SetCurrentUser(const UserInfo& user)
{
    if (!m_user)
        m_user = new UserInfo();
    *m_user = user;
}

// The pointer is set to null after the delete, so a second call does no harm and SetCurrentUser
// makes a new record.
void Profile::ForgetCurrentUser()
{
    delete m_user;
    m_user = nullptr;
}

void Profile::ForgetPlayerProfile()
{
    delete m_playerProfile;
    m_playerProfile = nullptr;
}

// ---- Requests ----

bool Profile::RequestInventory()
{
    // The flags are set before posting because the replies act on them: OnInventory goes on to
    // request the objects if told to, and OnGetObjects ends the request by clearing
    // m_inventoryRequested.
    m_objectsDownloaded = false;
    m_fetchObjectsAfterInventory = true;
    m_inventoryRequested = true;
    return InventoryRequests::RequestInventory() != -1;
}

int Profile::RequestPlayerProfile()
{
    // Keeps the coming profile reply from starting another inventory download. This holds for one
    // reply, since OnPlayerProfile sets the flag to true again.
    m_inventoryAfterPlayerProfile = false;
    return PlayerRequests::GetPlayerProfile(static_cast<int32_t>(GetServerCommand()->GetUserId()));
}

// With -1 the job looks up the client's user id when it runs, whereas RequestPlayerProfile fixes
// the id at posting.
int Profile::RequestOwnPlayerProfile() { return PlayerRequests::GetPlayerProfile(-1); }

int Profile::UploadPlayerProfile() { return PlayerRequests::UpdatePlayerProfile(m_playerProfile); }

int Profile::RefreshUserProfile()
{
    // Makes the next successful OnUserProfile leave out its player-profile request, so that just
    // the user record is refreshed. While offline the flag is left as it is.
    if (!GetServerCommand()->IsOffline())
        m_skipPlayerProfileOnce = true;
    Reactions().EnsureSocialSquadrons();
    return RequestUserProfile();
}

// ---- Remote-user part ----

void Profile::OnLogin(int32_t code, intptr_t data)
{
    m_loginInProgress = false;
    // A refused login shows the alert and goes offline; it returns before the user listeners are
    // told and before any follow-up request.
    if (code == 14)
    {
        Reactions().ShowAlert(TEXT_LOGIN_REFUSED);
        GetServerCommand()->SetOfflineMode(true);
        return;
    }
    DebugLog("\nsign-in answered (%d)", code);
    Reactions().EnsureSocialSquadrons();
    RequestUserProfile();
    NotifyLogin();
    // Remembered until OnGetObjects, which sends the progression request once the objects reply
    // has arrived.
    m_progressionPending = true;
    if (data == 2)
        ProfileNotifyAll(m_invListeners, [](InvListener* l) { l->OnLoggedIn(); });
}

void Profile::OnUserProfile(int32_t code, intptr_t data)
{
    // The handler owns the record from here on. A failed reply frees it and leaves the previous
    // user and the one-shot skip flag unchanged.
    UserInfo* user = reinterpret_cast<UserInfo*>(data);
    if (code != 0 || !user)
    {
        delete user;
        return;
    }
    // The old record goes before the new one is adopted, so pointers to the former UserInfo are
    // invalid after this callback.
    delete m_user;
    m_user = user;
    Reactions().SetPlayerName(m_user->userName);
    Reactions().RefreshSquadInfo();
    // The skip is used up here whether or not it was set, so the following user profile fetches
    // the player profile again.
    if (!m_skipPlayerProfileOnce)
        RequestOwnPlayerProfile();
    m_skipPlayerProfileOnce = false;
    m_userProfileReceived = true;
}

// The text is not used, but it was handed over with the callback and has to be freed as an array.
void Profile::OnUpdateSquadTag(int32_t, intptr_t data) { delete[] reinterpret_cast<char*>(data); }

void Profile::OnSquadInfo(int32_t, intptr_t data) { delete reinterpret_cast<SquadInfo*>(data); }

void Profile::FreeSquads()
{
    for (int i = 0; i < m_squads.Length(); ++i)
        delete m_squads[i];
    m_squads.Clear();
}

void Profile::FreeSquadMembers()
{
    for (int i = 0; i < m_squadMembers.Length(); ++i)
        delete m_squadMembers[i];
    m_squadMembers.Clear();
}

void Profile::OnSquadList(int32_t, intptr_t data)
{
    // The data is an array of pointers ended by null: {A, B, null} adds two squads. The entries
    // move into m_squads and stay alive there; the array itself is all that is freed. Null data
    // simply empties the list.
    FreeSquads();
    SquadInfo** entries = reinterpret_cast<SquadInfo**>(data);
    for (int i = 0; entries && entries[i]; ++i)
        m_squads.Add(entries[i]);
    delete[] entries;
}

void Profile::OnJoinSquad(int32_t code, intptr_t)
{
    if (code == 16)
        Reactions().ShowAlert(TEXT_SQUAD_REFUSED);
}

void Profile::OnSquadMembers(int32_t, intptr_t data)
{
    // Same handover as in OnSquadList: the old members are freed first, the new ones are owned by
    // m_squadMembers, and just the carrying array is deleted.
    FreeSquadMembers();
    UserInfo** entries = reinterpret_cast<UserInfo**>(data);
    for (int i = 0; entries && entries[i]; ++i)
        m_squadMembers.Add(entries[i]);
    delete[] entries;
}

// Sorts the outcome by code. With -1 the user data is fetched again; without a reply the client
// goes offline; a session error goes offline and signs in again. Any other code signs in again
// too, but just from the menu.
void Profile::OnSessionRefreshed(int32_t code, intptr_t)
{
    ServerCommand* client = GetServerCommand();
    ProfileReactions& reactions = Reactions();
    if (code == -1)
    {
        reactions.EnsureSocialSquadrons();
        RequestUserProfile();
        return;
    }
    if (code == SERVER_ERROR_NO_REPLY)
    {
        client->SetOfflineMode(true);
        // Outside the menu the mode changes and nothing else, so the current screen stays.
        if (reactions.IsMenuScreen())
        {
            reactions.ClearMenuStack();
            reactions.ShowMainMenu(true);
        }
        return;
    }
    if (code == SERVER_ERROR_SESSION)
    {
        client->SetOfflineMode(true);
        ReloginByLoginType();
        return;
    }
    // With the sign-in frame already on top nothing is done, as clearing the menu stack would take
    // that frame away from the player.
    if (reactions.IsMenuScreen() && !reactions.IsSignInFrameOnTop())
    {
        reactions.ClearMenuStack();
        ReloginByLoginType();
    }
}

// Picks the way back in by login type: 0 opens the email form, 1 and 5 use the store identity, and
// other types do nothing. Without a valid store user the player gets the login selection instead.
void Profile::ReloginByLoginType()
{
    ProfileReactions& reactions = Reactions();
    const int loginType = reactions.GetLoginType();
    if (loginType == 0)
    {
        reactions.ShowEmailLogin();
        return;
    }
    if (loginType != 1 && loginType != 5)
        return;
    if (!reactions.IsStoreUserValid())
    {
        reactions.ShowLoginSelection();
        return;
    }
    // An unsigned 32-bit id has at most 10 digits, so it fits with its final zero.
    char id[16];
    snprintf(id, sizeof(id), "%u", reactions.GetStoreUserId());
    // Type 5 turns into type 1 here, so a later pass through this method sees 1.
    reactions.SetLoginType(1);
    LoginWithStoreIdentity(id, reactions.GetStorePersonaName().c_str());
    reactions.TellMainMenuOfflineChanged();
    reactions.ShowMainMenu(false);
}

void Profile::OnRegister(int32_t code, intptr_t data)
{
    ServerCommand* client = GetServerCommand();
    // A taken address drops the local user and profile as well, so no record of the failed
    // registration remains in memory.
    if (code == 15)
    {
        Reactions().ShowAlert(TEXT_ADDRESS_TAKEN);
        client->SetOfflineMode(true);
        ForgetCurrentUser();
        delete m_playerProfile;
        m_playerProfile = nullptr;
        return;
    }
    if (data == 0)
        return;
    // Online mode has to be back before the requests below. The user listeners hear a logout
    // first, then the inventory listeners hear OnLoggedIn, and the usual login chain starts with
    // the user profile.
    client->SetOfflineMode(false);
    NotifyLogout();
    ProfileNotifyAll(m_invListeners, [](InvListener* l) { l->OnLoggedIn(); });
    m_progressionPending = true;
    Reactions().EnsureSocialSquadrons();
    RequestUserProfile();
}

void Profile::OnOfflineModeChanged()
{
    // The inventory listeners hear of it from the client's notice (ServerCommand::HandleNotice), on the
    // main thread: a mode switched on the worker must not reach menu code there.
}

// ---- Inventory part ----

void Profile::OnInventory(int32_t, intptr_t data)
{
    if (data)
    {
        DebugLog("\ninventory downloaded");
        NotifyInventory();
    }
    // Does not depend on data: the objects are requested after an empty inventory reply too. The
    // flag is cleared afterwards, so an inventory reply that RequestInventory did not ask for
    // fetches no objects.
    if (m_fetchObjectsAfterInventory)
        InventoryRequests::RequestObjects();
    m_fetchObjectsAfterInventory = false;
}

void Profile::OnDeleteItems(int32_t, intptr_t)
{
    ProfileNotifyAll(m_invListeners, [](InvListener* l) { l->OnDeleteItems(); });
}

void Profile::OnGetItem(int32_t, intptr_t data) { delete reinterpret_cast<DbItem*>(data); }

void Profile::OnGetObject(int32_t, intptr_t data)
{
    // Listeners get the full record first, if there is one, and then the id, which is 0 without a
    // record. The object is deleted at the end, so the reference passed to OnObjectRecord must not
    // be kept.
    DbObject* object = reinterpret_cast<DbObject*>(data);
    const int32_t id = object ? object->id : 0;
    if (object)
        ProfileNotifyAll(m_invListeners, [object](InvListener* l) { l->OnObjectRecord(*object); });
    ProfileNotifyAll(m_invListeners, [id](InvListener* l) { l->OnObject(id); });
    delete object;
}

void Profile::OnGetObjects(int32_t, intptr_t data)
{
    if (data)
        m_objectsDownloaded = true;
    m_inventoryRequested = false;
    NotifyObjects();
    // Last link of the login chain: the flag is cleared before posting, so later object downloads
    // do not ask for the progression again.
    if (m_progressionPending)
    {
        m_progressionPending = false;
        PlayerRequests::RequestProgression();
    }
}

void Profile::OnGamble(int32_t, intptr_t data)
{
    ServerCommand* client = GetServerCommand();
    const int32_t hasItems = data ? 1 : 0;
    int32_t select = 0, id = 0;
    {
        CriticalSectionLock lock(client->GetDataLock());
        select = client->GetGambleSelect();
        id = client->GetGambleId();
    }
    ProfileNotifyAll(m_invListeners, [&](InvListener* l) { l->OnGamble(hasItems, 0, select, id); });
}

void Profile::OnMatchResult(int32_t, intptr_t data)
{
    if (!data)
        return;
    // The record is the client's, rewritten by the next match reply on the worker: the listeners read a copy
    // taken under the data lock.
    const MatchResultInfo copy = InventoryRequests::GetMatchResultInfo();
    NotifyMatchResult(&copy);
}

void Profile::OnLevelUpReward(int32_t, intptr_t data)
{
    LevelUpReward* reward = reinterpret_cast<LevelUpReward*>(data);
    if (!reward)
        return;
    NotifyLevelUpReward(reward);
    delete reward;
}

void Profile::OnMatchRewards(int32_t, intptr_t data)
{
    // The lists are taken out of the pair first, because the pair is deleted before them.
    // Listeners are told even when no pair came, with two null lists, and must copy any card or
    // build they want to keep.
    RewardLists* pair = reinterpret_cast<RewardLists*>(data);
    Array<DbItem*>* cards = pair ? pair->cards : nullptr;
    Array<DbObject*>* builds = pair ? pair->builds : nullptr;
    NotifyCardsReceived(cards, builds);
    delete pair;
    ProfileFreeList(cards);
    ProfileFreeList(builds);
}

void Profile::OnAddCards(int32_t code, intptr_t)
{
    ProfileNotifyAll(m_invListeners, [code](InvListener* l) { l->OnAddCards(code); });
}

void Profile::Unqueued13(int32_t code, intptr_t)
{
    ProfileNotifyAll(m_invListeners, [code](InvListener* l) { l->OnEvent3(code, 0); });
}

void Profile::OnBuildObject(int32_t code, intptr_t)
{
    if (code != 0)
    {
        // The server refused the build (the client reported it): the assembly is usable again.
        Reactions().BuildObjectFailed();
        return;
    }
    // A finished build asks for the objects again; the reply reaches OnGetObjects, which tells the
    // inventory listeners.
    Reactions().BuildObjectDone();
    InventoryRequests::RequestObjects();
    Reactions().ClearBuild();
}

void Profile::OnTradeItem(int32_t, intptr_t data)
{
    ServerCommand* client = GetServerCommand();
    int32_t count = 0;
    // Without data the count stays 0 and the client's list is not touched; otherwise the length is
    // read under the lock and passed on by value.
    if (data)
    {
        CriticalSectionLock lock(client->GetDataLock());
        count = client->GetTradeItems().Length();
    }
    ProfileNotifyAll(m_invListeners, [count](InvListener* l) { l->OnTradeItem(count); });
}

void Profile::OnTradeList(int32_t, intptr_t data)
{
    const int32_t value = data ? 1 : 0;
    ProfileNotifyAll(m_invListeners, [value](InvListener* l) { l->OnTradeList(value); });
}

void Profile::OnReplaceCardsInObject(int32_t, intptr_t)
{
    ProfileNotifyAll(m_invListeners, [](InvListener* l) { l->OnReplaceCardsInObject(); });
}

void Profile::OnSell(int32_t, intptr_t)
{
    ProfileNotifyAll(m_invListeners, [](InvListener* l) { l->OnSell(); });
}

void Profile::OnAddAccessories(int32_t, intptr_t)
{
    ProfileNotifyAll(m_invListeners, [](InvListener* l) { l->OnAddAccessories(); });
}

// ---- Player-profile part ----

void Profile::OnPlayerProfile(int32_t, intptr_t data)
{
    DbPlayerProfile* record = reinterpret_cast<DbPlayerProfile*>(data);
    // The comparison keeps a record that is handed in a second time from being deleted while it is
    // still in use. Null data clears the stored profile.
    if (record != m_playerProfile)
        delete m_playerProfile;
    m_playerProfile = record;
    DebugLog("\nprofile is down");
    // The new record is stored before this notice, so listeners that read the profile already see
    // it. The reactions object gets it after them.
    ProfileNotifyAll(m_invListeners, [](InvListener* l) { l->OnPlayerProfile(); });
    if (m_inventoryAfterPlayerProfile)
        RequestInventory();
    if (m_playerProfile)
        Reactions().TakePlayerProfile(*m_playerProfile);
    // Switched back on at the end, so a skip set by RequestPlayerProfile covers this one reply.
    m_inventoryAfterPlayerProfile = true;
}

void Profile::OnAddTrade(int32_t, intptr_t)
{
    ProfileNotifyAll(m_invListeners, [](InvListener* l) { l->OnAddTrade(); });
}

void Profile::OnGenericInfo(int32_t, intptr_t)
{
    ServerCommand* client = GetServerCommand();
    // The request jobs write both flags on the worker thread under the data lock.
    bool drawsAvailable = false, rewardNotice = false;
    {
        CriticalSectionLock lock(client->GetDataLock());
        drawsAvailable = client->m_drawsAvailable;
        rewardNotice = client->m_rewardNotice;
    }
    Reactions().SetDrawsBadge(drawsAvailable);
    // The notice needs the stored level: at level 7 the text ends in "700$ !". Without a profile
    // it is left out.
    if (rewardNotice && m_playerProfile)
    {
        char text[512];
        snprintf(text, sizeof(text), "%s %i$ !", Reactions().GetText(TEXT_LEVEL_REWARD).c_str(),
                 m_playerProfile->level * 100);
        Reactions().ShowAlertText(text);
        // Fetches the profile again without a new inventory download, since RequestPlayerProfile
        // turns that follow-up off.
        RequestPlayerProfile();
    }
    ProfileNotifyAll(m_invListeners, [](InvListener* l) { l->OnGenericInfo(); });
}

// A chest delivers the same RewardLists as a match, so notice and cleanup are shared with
// OnMatchRewards.
void Profile::OnBuyChest(int32_t code, intptr_t data) { OnMatchRewards(code, data); }

void Profile::OnBuyCard(int32_t, intptr_t)
{
    ProfileNotifyAll(m_invListeners, [](InvListener* l) { l->OnBuyCard(); });
}

void Profile::OnSysMessages(int32_t, intptr_t)
{
    ProfileNotifyAll(m_invListeners, [](InvListener* l) { l->OnSysMessages(); });
}

void Profile::OnReadSysMessage(int32_t, intptr_t data)
{
    // The type is itself behind a pointer and reads as 0 when absent. Listeners are called even
    // without a record, then the type, both lists and the record are freed in turn.
    SysMessageReward* triple = reinterpret_cast<SysMessageReward*>(data);
    const Array<DbItem*>* cards = triple ? triple->cards : nullptr;
    const Array<DbObject*>* builds = triple ? triple->builds : nullptr;
    const int32_t type = triple && triple->type ? *triple->type : 0;
    ProfileNotifyAll(m_invListeners, [&](InvListener* l) { l->OnReadSysMessage(cards, builds, type); });
    if (!triple)
        return;
    delete triple->type;
    ProfileFreeList(triple->cards);
    ProfileFreeList(triple->builds);
    delete triple;
}

void Profile::OnSetStatus(int32_t, intptr_t)
{
    ProfileNotifyAll(m_invListeners, [](InvListener* l) { l->OnSetStatus(); });
}

namespace
{
// Keeps the text of the last status reply, cut to 63 characters. GetLastStatusReply returns this
// buffer, so a caller's pointer stays valid but its content changes with the next reply.
char g_lastStatusReply[64] = {};
}

const char* GetLastStatusReply() { return g_lastStatusReply; }

void Profile::OnGetStatus(int32_t, intptr_t data)
{
    char* text = reinterpret_cast<char*>(data);
    std::snprintf(g_lastStatusReply, sizeof(g_lastStatusReply), "%s", text ? text : "");
    // Text that does not start with a number gives 0, the same value listeners get when no text
    // came.
    const int32_t value = text ? atoi(text) : 0;
    ProfileNotifyAll(m_invListeners, [value](InvListener* l) { l->OnGetStatus(value); });
    delete[] text;
}

void Profile::OnTradeOffers(int32_t, intptr_t data)
{
    // The offers are the receiver's: the listeners are told whether any came, then the list goes.
    Array<DbTradeInfo*>* offers = reinterpret_cast<Array<DbTradeInfo*>*>(data);
    ProfileNotifyAll(m_invListeners, [offers](InvListener* l) { l->OnTradeOffers(offers); });
    ProfileFreeList(offers);
}

void Profile::OnOfflineMatchStatus(int32_t, intptr_t) { ApplyProgression(); }

// Rebuilds the unlocks from the client's status cache: save the cache, reset the unlocks, apply
// the entries under the data lock, tidy the checkpoints and save the settings. The reset has to
// come first, or unlocks that are no longer in the cache would survive.
void Profile::ApplyProgression()
{
    ServerCommand* client = GetServerCommand();
    ProfileReactions& reactions = Reactions();
    client->SaveCache();
    reactions.ResetUnlocks();
    {
        CriticalSectionLock lock(client->GetDataLock());
        const Array<DbOfflineMatchStatus*>& entries = client->GetOfflineMatchStatus();
        for (int i = 0; i < entries.Length(); ++i)
        {
            const DbOfflineMatchStatus* entry = entries[i];
            if (!entry)
                continue;
            const int32_t a = entry->kind, b = entry->index, c = entry->subIndex, v = entry->value;
            if (a == 2)
            {
                // Mission entries run from 0 to 127; others are skipped.
                if (b < 0 || b > 127)
                    continue;
                reactions.SetMissionUnlockEntry(b, v);
                // A mission with a value of 1 or more also opens the next one: index 5 with value
                // 1 raises entry 6 to 1 if it is lower, and a higher value is kept. Index 127 has
                // no successor, hence the extra bound.
                if (v >= 1 && b < 127 && reactions.GetMissionUnlock(b + 1) < 1)
                    reactions.SetMissionUnlockEntry(b + 1, 1);
                // Event 24 needs the first 14 missions at 2 or more. The test runs after each
                // accepted mission entry, so one pass can report the event several times.
                bool all = true;
                for (int m = 0; m < 14 && all; ++m)
                    all = reactions.GetMissionUnlock(m) >= 2;
                if (all)
                    reactions.ReportAchievementEvent(24);
            }
            else if (a == 11)
            {
                // A negative sub-index addresses a whole drill set, counted from 1: index 1
                // becomes set 0 and index 200 becomes set 199. With a sub-index of 0 or more the
                // index is used unchanged.
                if (c < 0)
                {
                    if (b >= 1 && b <= 200)
                        reactions.SetDrillSetStatus(b - 1, v);
                }
                else if (b >= 0)
                    reactions.SetDrillStatus(b, c, v); // a negative drill number changes nothing
            }
            else if (a == 15)
            {
                // Negative indices stand for tutorials: -1 to -4 become 1 to 4, and anything lower
                // is ignored.
                if (b >= 0)
                    reactions.SetMissionUnlock(b, v);
                else if (b >= -4 && b <= -1)
                    reactions.SetTutorialStatus(-b, v);
            }
        }
    }
    // Runs after all entries, because a later entry may still open a mission. Those that remain at
    // 0 lose their checkpoint.
    for (int m = 0; m < PROGRESSION_MISSION_COUNT; ++m)
        if (reactions.GetMissionUnlock(m) == 0)
            reactions.SetMissionCheckpoint(m, 0);
    reactions.SaveSettings();
}

// ---- Errors ----

void Profile::OnSessionLost()
{
    // The client goes offline on any screen, but the new sign-in starts from the menu alone.
    GetServerCommand()->SetOfflineMode(true);
    ProfileReactions& reactions = Reactions();
    if (!reactions.IsMenuScreen())
        return;
    reactions.ClearMenuStack();
    ReloginByLoginType();
}

void Profile::OnForcedOffline()
{
    ServerCommand* client = GetServerCommand();
    // Skipped when already offline, so the mode is not set a second time.
    if (!client->IsOffline())
        client->SetOfflineMode(true);
    ProfileReactions& reactions = Reactions();
    if (reactions.IsMenuScreen())
    {
        // The stack is emptied before the main menu is shown, and the alert comes last so that it
        // follows the new menu. Outside the menu the alert comes first and the return to the menu
        // after it.
        reactions.ClearMenuStack();
        reactions.ShowMainMenu(true);
        reactions.ShowAlert(TEXT_FORCED_OFFLINE);
        return;
    }
    reactions.ShowAlert(TEXT_FORCED_OFFLINE);
    reactions.ReturnToMenuScreen();
}

// Puts records and flags back to their starting values; m_inventoryAfterPlayerProfile is the one
// flag that starts as true. Registered listeners and the reactions object are left in place.
void Profile::ResetForTests()
{
    ForgetCurrentUser();
    delete m_playerProfile;
    m_playerProfile = nullptr;
    FreeSquads();
    FreeSquadMembers();
    m_userProfileReceived = m_objectsDownloaded = m_fetchObjectsAfterInventory = false;
    m_inventoryAfterPlayerProfile = true;
    m_skipPlayerProfileOnce = m_loginInProgress = m_progressionPending = m_inventoryRequested = false;
    m_squadListTotal = m_squadMembersTotal = 0;
    ServerCommand* client = GetServerCommand();
    client->AddConfigListener(this);
    // Removed before it is added again, so the profile does not end up in the error list twice.
    client->RemoveErrorListener(this);
    client->AddErrorListener(this);
}
