#pragma once
// Squads (brigades) and friends on the game server. SocialSquadrons holds the parameters of the squad and
// member list queries (made on first use by GetSocialSquadrons, never deleted): the list operations store them
// before posting and the job reads them when it runs, so a second query posted before the first runs replaces
// its parameters. Every other operation copies its arguments into a block the job owns and frees. Each returns
// what ServerCommand::PostRequest answers (0 started, -2 queued, -1 offline); the answers reach the profile's
// remote-user part on the main thread. Lists are bounded by the pairs their reply holds.
#include <cstdint>

class SocialSquadrons
{
public:
    static constexpr int kSearchCapacity = 256; // 255 characters and the terminator

    // Squad list: the page; member list: the squad id.
    int32_t m_queryValue = 0;
    int32_t m_page = 0;
    int32_t m_type = 0;
    char m_search[kSearchCapacity] = {};

    // "squad_list" (3): OnSquadListTotal, then (with entries) OnSquadList with a null-ended array.
    int RequestSquadList(int32_t page, const char* search);
    // "squad_members" (6): OnSquadMembersTotal (when the reply has one) and OnSquadMembers; a search that finds
    // nobody is shown with its own text.
    int RequestSquadMembers(int32_t squadId, int32_t page, const char* search, int32_t type);
};

SocialSquadrons* GetSocialSquadrons();

// "create_squad" (2): OnCreateSquad (0, the new squad's id).
int RequestCreateSquad(const char* name, const char* tag);
// "update_squad_tag" (14): OnUpdateSquadTag (0, a copy of the tag the server kept). A tag the server refuses
// as too long (19) is shown with its own text.
int RequestUpdateSquadTag(const char* name, const char* tag, const char* message);
// The squad's officers act on another member: approve (7) and reject (8) a join request, promote (58),
// demote (59) and kick (60); kick and demote both answer OnDemoteUser. "ok" is needed.
int RequestApproveUser(int32_t squadId, int32_t otherUserId);
int RequestRejectUser(int32_t squadId, int32_t otherUserId);
int RequestPromoteUser(int32_t squadId, int32_t otherUserId);
int RequestDemoteUser(int32_t squadId, int32_t otherUserId);
int RequestKickUser(int32_t squadId, int32_t otherUserId);
// "squad_info" (12): OnSquadInfo with a new SquadInfo when the reply names id, name and tag.
int RequestSquadInfo();
// "cancel_join" (13) and "leave_squad" (9): "userId", "sessk", "logk"; "ok" needed.
int RequestCancelJoin();
int RequestLeaveSquad();
// "user_join_squad" (5): OnJoinSquad (0, 0), or (the error code, 0) on a refusal.
int RequestJoinSquad(int32_t squadId);
// "set_user_rank" (25): no "userId" is sent.
int RequestSetUserRank(int32_t otherUserId, const char* rank);
// "change_owner_to" (26).
int RequestChangeOwner(int32_t otherUserId);
// "add_friend": the request (29) and the answer to one (31, with its state).
int RequestAddFriend(int32_t friendId);
int RequestResolveFriend(int32_t friendId, const char* state);
// "get_friends" (30): the client's friend list emptied and refilled (under its data lock), then OnFriends.
int RequestFriends();

// The texts shown for a refused tag format and for a member search that found nobody.
constexpr const char* SQUAD_TAG_FORMAT_TEXT = "Tag format is invalid ! The tag will have max 4 letters!";
constexpr const char* SQUAD_NO_MEMBER_TEXT = "No member in brigade with that username !";
