/*
 * Posts squad and friend requests to the game server and turns the replies into listener
 * callbacks. A request function describes its request in a heap SquadJob, and Post hands that to
 * PostRequest with RunSquadJob as the job. RunSquadJob builds the parameters, sends them, reads
 * the reply according to the job's SquadReply kind, queues callbacks or reports an error, and
 * deletes the job. The squad and member list queries keep their parameters in the SocialSquadrons
 * singleton instead, so such a job sends the values of the latest query. Friends are kept in the
 * client's own list, refilled under its data lock.
 */
#include "SDK/GameUpdate/SocialSquadrons.h"

#include "SDK/GameUpdate/ServerJobSupport.h"
#include "SDK/GameUpdate/ServerListeners.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr size_t kSquadTextMax = 255; // characters kept of each text sent
// The one error code for which an UpdateTag reply reports a fixed text instead of going through
// ReportError with its label.
constexpr int kSquadErrorTagFormat = 19;

// The remote-user slots the answers go to.
enum SquadSlot : int32_t
{
    SLOT_CREATE = 2,
    SLOT_UPDATE_TAG = 3,
    SLOT_SQUAD_INFO = 4,
    SLOT_SQUAD_LIST = 5,
    SLOT_SQUAD_LIST_TOTAL = 6,
    SLOT_MEMBERS_TOTAL = 7,
    SLOT_JOIN = 8,
    SLOT_MEMBERS = 9,
    SLOT_APPROVE = 10,
    SLOT_REJECT = 11,
    SLOT_PROMOTE = 12,
    // Shared by RequestDemoteUser and RequestKickUser, so the slot alone does not tell a listener
    // which of the two was answered.
    SLOT_DEMOTE = 13,
    SLOT_CANCEL_JOIN = 14,
    SLOT_LEAVE = 15,
    SLOT_SET_RANK = 16,
    SLOT_CHANGE_OWNER = 17,
    // Answers both RequestAddFriend and RequestResolveFriend.
    SLOT_ADD_FRIEND = 18,
    SLOT_FRIENDS = 20,
};

// How a reply is read.
enum class SquadReply
{
    Plain,      // success without "error": (0, 0)
    NeedsOk,    // also "ok"
    Join,       // "ok", and the failure told to the profile too
    Create,     // (0, "id")
    UpdateTag,  // (0, copy of "tag"); 19 has its own text
    SquadInfo,  // a SquadInfo when "id", "name" and "tag" are there
    SquadList,  // the squad list
    Members,    // the member list
    Friends,    // the friend list
};

// One squad request: its command, label, reply kind and answer slot, and its pairs in the order sent. The
// session keys and the user id are read when the job runs (their values are "" here).
struct SquadJob
{
    int command = 0;
    // Used for error reports only; it is not part of the request. The pointer is stored without a
    // copy, so it has to outlive the job, as the string literals passed here do.
    const char* label = "";
    SquadReply kind = SquadReply::Plain;
    int32_t slot = 0;
    std::vector<std::pair<std::string, std::string>> pairs;
};

// The strnlen bound means a longer text is cut, not refused: 300 characters leave the first 255.
// Null becomes an empty string, which is still sent as a pair.
std::string SquadCopy(const char* text) { return text ? std::string(text, strnlen(text, kSquadTextMax)) : std::string(); }

// Widens byte by byte without decoding, so the byte 0xE9 becomes 0x00E9; unsigned char prevents
// sign extension. Null gives an empty string.
std::u16string SquadWiden(const char* text)
{
    std::u16string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p && *p; ++p)
        out += static_cast<char16_t>(*p);
    return out;
}

// For "sessk", "logk" and "userId" the value held in the job is ignored and the current one is
// sent. A job that waited in the queue thus goes out with the keys valid when it runs, not those
// from the time of posting.
void AddPairs(ServerRequestParams& request, const SquadJob& job)
{
    ServerCommand* client = GetServerCommand();
    for (const auto& [key, value] : job.pairs)
    {
        if (key == "sessk")
            request.AddStringCopy("sessk", GetSessionKey());
        else if (key == "logk")
            request.AddStringCopy("logk", GetLoginKey());
        else if (key == "userId")
            request.AddInt("userId", static_cast<int>(client->GetUserId()));
        else
            request.AddStringCopy(key.c_str(), value.c_str());
    }
}

// Returns a new[] array ended by a null pointer, which is why it has one slot more than count.
// Incomplete entries are left out without a gap: with count 3 and no "tag" for entry 1, the result
// is entry 0, entry 2, null. The caller takes over the array and the records in it, and count must
// not be negative.
SquadInfo** ReadSquadList(const ServerRequestParams& reply, int count)
{
    SquadInfo** list = new SquadInfo*[size_t(count) + 1];
    int made = 0;
    for (int i = 0; i < count; ++i)
    {
        const char* id = reply.Get(server_jobs::KeyName("id", i));
        const char* name = reply.Get(server_jobs::KeyName("name", i));
        const char* tag = reply.Get(server_jobs::KeyName("tag", i));
        const char* members = reply.Get(server_jobs::KeyName("count", i));
        if (!id || !name || !tag || !members)
            continue;
        SquadInfo* squad = new SquadInfo();
        squad->id = ServerRequestParams::ParseDecimal(id);
        squad->idText = SquadWiden(id);
        squad->name = SquadWiden(name);
        squad->tag = SquadWiden(tag);
        squad->memberCount = static_cast<int16_t>(ServerRequestParams::ParseDecimal(members));
        const char* request = reply.Get(server_jobs::KeyName("req", i));
        // Only the first character is looked at; a missing or empty "req" gives 0.
        squad->requestFlag = request && request[0] == '1' ? 1 : 0;
        list[made++] = squad;
    }
    list[made] = nullptr;
    return list;
}

// Builds a null-ended array as ReadSquadList does, but an entry needs only id and name to be kept.
// Level and rank stay at their initial values when the reply leaves them out.
UserInfo** ReadMembers(const ServerRequestParams& reply, int count)
{
    UserInfo** list = new UserInfo*[size_t(count) + 1];
    int made = 0;
    for (int i = 0; i < count; ++i)
    {
        const char* id = reply.Get(server_jobs::KeyName("id", i));
        const char* name = reply.Get(server_jobs::KeyName("name", i));
        if (!id || !name)
            continue;
        UserInfo* user = new UserInfo();
        user->id = ServerRequestParams::ParseDecimal(id);
        user->idText = SquadWiden(id);
        user->userName = SquadWiden(name);
        if (const char* level = reply.Get(server_jobs::KeyName("level", i)))
            user->level = static_cast<int32_t>(ServerRequestParams::ParseDecimal(level));
        if (const char* rank = reply.Get(server_jobs::KeyName("rank", i)))
            user->rank = static_cast<int32_t>(ServerRequestParams::ParseDecimal(rank));
        const char* status = reply.Get(server_jobs::KeyName("status", i));
        const char* requestId = reply.Get(server_jobs::KeyName("reqId", i));
        // The request id counts only when the entry also has a "status"; otherwise it is 0,
        // whatever "reqId" says.
        user->requestId = status && requestId ? static_cast<int32_t>(ServerRequestParams::ParseDecimal(requestId)) : 0;
        list[made++] = user;
    }
    list[made] = nullptr;
    return list;
}

// The list owns its records, so they are deleted before Clear drops the pointers. The caller must
// hold the data lock while the list is shared.
void FreeFriends(Array<UserInfo*>& friends)
{
    for (int i = 0; i < friends.Length(); ++i)
        delete friends[i];
    friends.Clear();
}

void ReadFriends(const ServerRequestParams& reply)
{
    ServerCommand* client = GetServerCommand();
    const int count = server_jobs::ClampedCount(reply, "count");
    // The new records are collected here first, so the data lock is held only for the exchange and
    // not while the reply is parsed.
    std::vector<UserInfo*> made;
    for (int i = 0; i < count; ++i)
    {
        const char* id = reply.Get(server_jobs::KeyName("id", i));
        const char* name = reply.Get(server_jobs::KeyName("username", i));
        const char* status = reply.Get(server_jobs::KeyName("status", i));
        if (!id || !name || !status)
            continue;
        UserInfo* user = new UserInfo();
        user->id = ServerRequestParams::ParseDecimal(id);
        user->idText = SquadWiden(id);
        user->userName = SquadWiden(name);
        user->status = SquadWiden(status);
        const char* squadId = reply.Get(server_jobs::KeyName("squad_id", i));
        const char* squadName = reply.Get(server_jobs::KeyName("squad_name", i));
        const char* tag = reply.Get(server_jobs::KeyName("tag", i));
        // The squad part is filled only when all three fields are present, so a friend has either
        // a complete squad or none.
        if (squadId && squadName && tag)
        {
            user->squad.id = ServerRequestParams::ParseDecimal(squadId);
            user->squad.idText = SquadWiden(squadId);
            user->squad.name = SquadWiden(squadName);
            user->squad.tag = SquadWiden(tag);
        }
        made.push_back(user);
    }
    // Refilled under the data lock: the menus read the list on the main thread.
    CriticalSectionLock lock(client->GetDataLock());
    // Deletes the previous records, so a UserInfo pointer taken from the list earlier must not be
    // used after a refill.
    FreeFriends(client->GetFriends());
    for (UserInfo* user : made)
        client->GetFriends().Add(user);
}

// Runs one job from request to answer and owns it throughout. The kind decides three things: where
// the parameters come from, which test the reply must pass, and how the result is delivered.
void RunSquadJob(void* argument)
{
    SquadJob* job = static_cast<SquadJob*>(argument);
    ServerCommand* client = GetServerCommand();
    SocialSquadrons* squadrons = GetSocialSquadrons();
    ServerRequestParams request;
    request.SetCommand(job->command);
    if (job->kind == SquadReply::SquadList || job->kind == SquadReply::Members)
    {
        // The list queries read their parameters now, as stored by the latest posting.
        request.AddInt("userId", static_cast<int>(client->GetUserId()));
        request.AddStringCopy("sessk", GetSessionKey());
        request.AddStringCopy("logk", GetLoginKey());
        // m_queryValue holds the page for a squad list but the squad id for a member list, so it
        // has to be read according to the job's kind.
        if (job->kind == SquadReply::SquadList)
            request.AddInt("page", squadrons->m_queryValue);
        else
        {
            request.AddInt("squadId", squadrons->m_queryValue);
            request.AddInt("page", squadrons->m_page);
            request.AddInt("type", squadrons->m_type);
        }
        // An empty search text means no filter, and the "search" pair is then left out altogether.
        if (squadrons->m_search[0])
            request.AddStringCopy("search", squadrons->m_search);
    }
    else
        AddPairs(request, *job);
    ServerRequestParams reply;
    client->SendRequest(&request, &reply);
    const int code = server_jobs::ReplyCode(reply);
    // NeedsOk and Join replies are held to TestA, the other kinds to TestB. The Members branch
    // below combines this result with the entry count.
    const bool passed = job->kind == SquadReply::NeedsOk || job->kind == SquadReply::Join ? server_jobs::TestA(reply)
                                                                                          : server_jobs::TestB(reply);
    switch (job->kind)
    {
    case SquadReply::Join:
        if (passed)
            client->QueueCallback(0, 0, job->slot, LISTENER_PART_CONFIG);
        else
        {
            // A failed join goes out twice: as a callback carrying the code, and as an error
            // report. The other kinds do not queue a callback for a failed reply, apart from the
            // empty member list below.
            client->QueueCallback(0, code, job->slot, LISTENER_PART_CONFIG);
            client->ReportError(code, job->label);
        }
        break;
    case SquadReply::UpdateTag:
        if (!passed)
        {
            if (code == kSquadErrorTagFormat)
                client->ReportErrorText(SQUAD_TAG_FORMAT_TEXT);
            else
                client->ReportError(code, job->label);
            break;
        }
        if (const char* kept = reply.Get("tag"))
        {
            const std::string copy = SquadCopy(kept);
            // The callback needs a text that outlives the reply, so the tag is copied to new[]
            // memory with its terminator. It is not freed here; the receiver has to release it
            // with delete[].
            char* tag = new char[copy.size() + 1];
            memcpy(tag, copy.c_str(), copy.size() + 1);
            client->QueueCallback(reinterpret_cast<intptr_t>(tag), 0, job->slot, LISTENER_PART_CONFIG);
        }
        else
            client->QueueCallback(0, 0, job->slot, LISTENER_PART_CONFIG);
        break;
    case SquadReply::Create:
        if (passed)
            client->QueueCallback(reply.Find("id") ? reply.GetInt("id") : 0, 0, job->slot, LISTENER_PART_CONFIG);
        else
            client->ReportError(code, job->label);
        break;
    case SquadReply::SquadInfo:
    {
        const char* id = reply.Get("id");
        const char* name = reply.Get("name");
        const char* tag = reply.Get("tag");
        if (!passed || !id || !name || !tag)
        {
            // A reply that passed but lacks id, name or tag is reported with -1, since its own
            // code does not describe a failure.
            client->ReportError(passed ? -1 : code, job->label);
            break;
        }
        SquadInfo* squad = new SquadInfo();
        squad->id = ServerRequestParams::ParseDecimal(id);
        squad->idText = SquadWiden(id);
        squad->name = SquadWiden(name);
        squad->tag = SquadWiden(tag);
        client->QueueCallback(reinterpret_cast<intptr_t>(squad), 0, job->slot, LISTENER_PART_CONFIG);
        break;
    }
    case SquadReply::SquadList:
    {
        if (!passed)
        {
            client->ReportError(code, job->label);
            break;
        }
        // The announced count is clamped to the reply's pairs before anything is allocated for it.
        const int count = server_jobs::ClampedCount(reply, "count");
        // "total" is read apart from "count", which covers only the entries in this reply: a total
        // of 40 with a count of 10 sends 40 to the total slot and then a list of at most 10
        // squads.
        const intptr_t total = reply.Find("total") ? reply.GetInt("total") : 0;
        client->QueueCallback(total, 0, SLOT_SQUAD_LIST_TOTAL, LISTENER_PART_CONFIG);
        // With no entries only the total is queued, so a listener must not wait for a list
        // callback after every total.
        if (count > 0)
            client->QueueCallback(reinterpret_cast<intptr_t>(ReadSquadList(reply, count)), 0, SLOT_SQUAD_LIST,
                                  LISTENER_PART_CONFIG);
        break;
    }
    case SquadReply::Members:
    {
        const int count = server_jobs::ClampedCount(reply, "count");
        // Four outcomes are tried in this order: a list with entries, an error code other than -1,
        // an empty result while a search text is set, and an empty result without one.
        if (passed && count > 0)
        {
            UserInfo** list = ReadMembers(reply, count);
            if (reply.Find("total"))
                client->QueueCallback(reply.GetInt("total"), 0, SLOT_MEMBERS_TOTAL, LISTENER_PART_CONFIG);
            client->QueueCallback(reinterpret_cast<intptr_t>(list), 0, SLOT_MEMBERS, LISTENER_PART_CONFIG);
        }
        else if (code != -1)
            client->ReportError(code, job->label);
        else if (squadrons->m_search[0])
            client->ReportErrorText(SQUAD_NO_MEMBER_TEXT);
        else
        {
            // Zero total and a null list tell both listeners that there are no members, so the
            // list slot must accept null.
            client->QueueCallback(0, 0, SLOT_MEMBERS_TOTAL, LISTENER_PART_CONFIG);
            client->QueueCallback(0, 0, SLOT_MEMBERS, LISTENER_PART_CONFIG);
        }
        break;
    }
    case SquadReply::Friends:
        if (!passed)
        {
            client->ReportError(code, job->label);
            break;
        }
        ReadFriends(reply);
        // This hands over the address of the client's own list, not a copy, so the receiver must
        // not free it. ReadFriends comes first so that the list is already refilled when the
        // callback is queued.
        client->QueueCallback(reinterpret_cast<intptr_t>(&client->GetFriends()), 0, job->slot, LISTENER_PART_CONFIG);
        break;
    case SquadReply::Plain:
    case SquadReply::NeedsOk:
        if (passed)
            client->QueueCallback(0, 0, job->slot, LISTENER_PART_CONFIG);
        else if (!server_jobs::TestB(reply) || job->kind == SquadReply::Plain)
            client->ReportError(code, job->label);
        break;
    }
    // The cases leave the switch by break so that control reaches this line; an early return in
    // one of them would leak the job.
    delete job;
}

// RunSquadJob deletes the job it runs, so this may be called only for a job that is not run.
void ReleaseSquadJob(void* argument) { delete static_cast<SquadJob*>(argument); }

// Gives up the job: once posted, it may already have run and been deleted on the worker, so the
// caller must not touch it again.
int Post(SquadJob* job) { return GetServerCommand()->PostRequest(&RunSquadJob, job, &ReleaseSquadJob); }

// The returned job belongs to the caller until Post takes it. The pairs are moved in, and their
// order is the order in which AddPairs adds them to the request.
SquadJob* MakeJob(int command, const char* label, SquadReply kind, int32_t slot,
                  std::vector<std::pair<std::string, std::string>> pairs)
{
    SquadJob* job = new SquadJob();
    job->command = command;
    job->label = label;
    job->kind = kind;
    job->slot = slot;
    job->pairs = std::move(pairs);
    return job;
}

std::string Decimal(int32_t value) { return std::to_string(value); }

// The officers' actions on another member: "logk", "sessk", "squadId", "otheruserId", "userId".
int PostMemberAction(int command, const char* label, int32_t slot, int32_t squadId, int32_t otherUserId)
{
    // The empty values are filled in by AddPairs when the job runs, whereas the two ids are fixed
    // now, at posting.
    return Post(MakeJob(command, label, SquadReply::NeedsOk, slot,
                        {{"logk", ""}, {"sessk", ""}, {"squadId", Decimal(squadId)},
                         {"otheruserId", Decimal(otherUserId)}, {"userId", ""}}));
}

// Cuts the text to the buffer, leaving one place for the terminator. Null or empty clears the
// previous search, so an old filter does not leak into the next query.
void StoreSearch(SocialSquadrons& squadrons, const char* search)
{
    const size_t length = search ? strnlen(search, SocialSquadrons::kSearchCapacity - 1) : 0;
    if (length)
        memcpy(squadrons.m_search, search, length);
    squadrons.m_search[length] = 0;
}
} // namespace

SocialSquadrons* GetSocialSquadrons()
{
    // Created on the first call and kept until the program ends, so a job on the worker can use
    // the pointer at any time while the game runs.
    static SocialSquadrons squadrons;
    return &squadrons;
}

int SocialSquadrons::RequestSquadList(int32_t page, const char* search)
{
    // The parameters are stored before the post because RunSquadJob reads them from here; the
    // job's own pairs stay empty. m_page and m_type are not used by this query and keep their old
    // values.
    m_queryValue = page;
    StoreSearch(*this, search);
    return Post(MakeJob(3, "squad_list", SquadReply::SquadList, SLOT_SQUAD_LIST, {}));
}

int SocialSquadrons::RequestSquadMembers(int32_t squadId, int32_t page, const char* search, int32_t type)
{
    // Here the shared field takes the squad id, and the page goes to m_page. All four values must
    // be in place before Post, as the worker may start at once.
    m_queryValue = squadId;
    m_page = page;
    m_type = type;
    StoreSearch(*this, search);
    return Post(MakeJob(6, "squad_members", SquadReply::Members, SLOT_MEMBERS, {}));
}

int RequestCreateSquad(const char* name, const char* tag)
{
    // Name and tag are copied into the job, so the caller's texts need not live until the request
    // is sent.
    return Post(MakeJob(2, "create_squad", SquadReply::Create, SLOT_CREATE,
                        {{"sessk", ""}, {"logk", ""}, {"squadName", SquadCopy(name)}, {"squadTag", SquadCopy(tag)},
                         {"userId", ""}}));
}

int RequestUpdateSquadTag(const char* name, const char* tag, const char* message)
{
    return Post(MakeJob(14, "update_squad_tag", SquadReply::UpdateTag, SLOT_UPDATE_TAG,
                        {{"sessk", ""}, {"logk", ""}, {"squadName", SquadCopy(name)}, {"squadTag", SquadCopy(tag)},
                         {"squadMsg", SquadCopy(message)}, {"userId", ""}}));
}

int RequestApproveUser(int32_t squadId, int32_t otherUserId)
{
    return PostMemberAction(7, "aprove_user", SLOT_APPROVE, squadId, otherUserId);
}
int RequestRejectUser(int32_t squadId, int32_t otherUserId)
{
    return PostMemberAction(8, "reject_user", SLOT_REJECT, squadId, otherUserId);
}
int RequestPromoteUser(int32_t squadId, int32_t otherUserId)
{
    return PostMemberAction(58, "promote_user", SLOT_PROMOTE, squadId, otherUserId);
}
int RequestDemoteUser(int32_t squadId, int32_t otherUserId)
{
    return PostMemberAction(59, "demote_user", SLOT_DEMOTE, squadId, otherUserId);
}
int RequestKickUser(int32_t squadId, int32_t otherUserId)
{
    // Has its own command, 60, but answers on the demote slot.
    return PostMemberAction(60, "kick_user", SLOT_DEMOTE, squadId, otherUserId);
}

int RequestSquadInfo()
{
    return Post(MakeJob(12, "squad_info", SquadReply::SquadInfo, SLOT_SQUAD_INFO,
                        {{"userId", ""}, {"sessk", ""}, {"logk", ""}}));
}

int RequestCancelJoin()
{
    return Post(MakeJob(13, "cancel_join", SquadReply::NeedsOk, SLOT_CANCEL_JOIN,
                        {{"userId", ""}, {"sessk", ""}, {"logk", ""}}));
}

int RequestLeaveSquad()
{
    return Post(MakeJob(9, "leave_squad", SquadReply::NeedsOk, SLOT_LEAVE, {{"userId", ""}, {"sessk", ""}, {"logk", ""}}));
}

int RequestJoinSquad(int32_t squadId)
{
    // The Join kind, unlike NeedsOk, also brings a failure back to the slot, so the listener
    // learns of a refused join.
    return Post(MakeJob(5, "user_join_squad", SquadReply::Join, SLOT_JOIN,
                        {{"userId", ""}, {"sessk", ""}, {"logk", ""}, {"squadId", Decimal(squadId)}}));
}

int RequestSetUserRank(int32_t otherUserId, const char* rank)
{
    // "other_id" names the member whose rank is set. No "userId" pair is sent, so the session keys
    // are all that tie this request to the sender.
    return Post(MakeJob(25, "set_user_rank", SquadReply::Plain, SLOT_SET_RANK,
                        {{"sessk", ""}, {"logk", ""}, {"other_id", Decimal(otherUserId)}, {"rank", SquadCopy(rank)}}));
}

int RequestChangeOwner(int32_t otherUserId)
{
    return Post(MakeJob(26, "change_owner_to", SquadReply::Plain, SLOT_CHANGE_OWNER,
                        {{"userId", ""}, {"sessk", ""}, {"logk", ""}, {"other_id", Decimal(otherUserId)}}));
}

int RequestAddFriend(int32_t friendId)
{
    return Post(MakeJob(29, "add_friend", SquadReply::Plain, SLOT_ADD_FRIEND,
                        {{"userId", ""}, {"sessk", ""}, {"logk", ""}, {"friendId", Decimal(friendId)}}));
}

int RequestResolveFriend(int32_t friendId, const char* state)
{
    // Differs from RequestAddFriend in its command, 31 instead of 29, and in the added "state"
    // text. Label and slot are the same, so a listener or an error report cannot tell the two
    // apart.
    return Post(MakeJob(31, "add_friend", SquadReply::Plain, SLOT_ADD_FRIEND,
                        {{"userId", ""}, {"sessk", ""}, {"logk", ""}, {"friendId", Decimal(friendId)},
                         {"state", SquadCopy(state)}}));
}

int RequestFriends()
{
    // On success the whole stored friend list is replaced, not extended, before the slot is
    // called.
    return Post(MakeJob(30, "get_friends", SquadReply::Friends, SLOT_FRIENDS, {{"userId", ""}, {"sessk", ""}, {"logk", ""}}));
}
