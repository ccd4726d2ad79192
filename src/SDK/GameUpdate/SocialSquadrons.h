#pragma once
// Squads (brigades) on the game server. SocialSquadrons holds the parameters of the squad and member list
// queries (made on first use by GetSocialSquadrons, never deleted). The request operations copy their
// arguments into a block the job owns and frees, post a job on the game-server client's worker and return
// what ServerCommand::PostRequest answers: 0 started, -2 queued, -1 offline. Their answers reach the
// profile's remote-user part. So far the squad's creation and the update of its name, tag and message.
#include <cstdint>

class SocialSquadrons
{
public:
    static constexpr int kSearchCapacity = 256; // 255 characters and the terminator

    int32_t m_queryValue = 0;
    int32_t m_page = 0;
    int32_t m_type = 0;
    char m_search[kSearchCapacity] = {};
};

SocialSquadrons* GetSocialSquadrons();

// "create_squad" (2): the signed-in player founds a squad; OnCreateSquad (0, the new squad's id).
int RequestCreateSquad(const char* name, const char* tag);
// "update_squad_tag" (14): the squad's name, tag and message; OnUpdateSquadTag (0, a copy of the tag the
// server kept). A tag the server refuses as too long (19) is shown with its own text.
int RequestUpdateSquadTag(const char* name, const char* tag, const char* message);
// The text shown when the server refuses a tag's format.
constexpr const char* SQUAD_TAG_FORMAT_TEXT = "Tag format is invalid ! The tag will have max 4 letters!";
