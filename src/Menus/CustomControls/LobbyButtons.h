#pragma once
// The buttons that show players and platoons in the online lobbies: SquadMemberButton (one row of the platoon
// lobby's player list: level badge, name, ready and room marks, the spinner of a pending invitation),
// LobbyPlayerButton (the same row with a number and a small icon, in the room lobby's statistics panel) and
// ChallengeUserButton (one platoon of the challenge list). ComparePlatoonOrder is the player list's order:
// each platoon a block with its leader on top, the local player's platoon first, larger leader ids before
// smaller. Main thread only.
#include "SDK/DataStructures/Array.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteCheckbox.h"

#include <cstdint>
#include <string>

class SquadMemberButton : public SpriteButtonR
{
public:
    static constexpr int kNameChars = 16; // a longer name shows its first 16 characters and "..."
    static constexpr int kBackground = 435;
    static constexpr int kWidth = 250, kHeight = 50;
    static constexpr int kCaptionInset = 26;
    static constexpr int kMemberIndent = 30;
    static constexpr int kLeaderFrame = 214, kReadyFrame = 215, kRoomFrame = 216, kSpinnerFrame = 217;
    static constexpr int kRankSprite = 3, kBadgeFrame = 119;
    static constexpr uint8_t kOwnNameColour[4] = {189, 183, 107, 255};
    static constexpr uint8_t kSelectedOutline[4] = {255, 99, 0, 255};

    // Where the level badge goes, in units from the button's left, and its scales.
    struct Badge
    {
        bool leaderMark = false; // frame 214 first, at the left edge
        int x = 0;
        float badgeScale = 0.5f;
        float insigniaScale = 0.25f;
    };

    SquadMemberButton(const char* name, int64_t userId);
    void Draw() override;
    // A member button shows no number: the value is ignored.
    virtual void SetValue(int) {}

    // Leads members of his own, or follows another leader.
    bool IsInPlatoon() const;
    bool LeadsMembers() const { return !memberIds.IsEmpty() && leaderId == userId; }
    bool IsMember() const { return leaderId != userId; }
    // 30 units for a member of someone else's platoon, else 0.
    int Indent() const { return IsMember() ? kMemberIndent : 0; }
    Badge GetBadge() const;
    // The caption's colour: the own-name colour on the own button, else the normal text colour.
    void CaptionColour(uint8_t out[4]) const;

    int64_t userId = 0;
    int64_t leaderId = 0;
    Array<int64_t> memberIds;
    int level = 0;
    uint16_t roomValue = 0;
    uint8_t ready = 0;
    uint8_t ownName = 0;
    uint8_t pendingInvitation = 0;
    uint8_t selected = 0; // the platoon lobby's selected member
    float spinnerAngle = 0.0f; // radians
};

class LobbyPlayerButton : public SquadMemberButton
{
public:
    static constexpr int kIconFirstFrame = 235;
    static constexpr float kIconScale = 0.7f;
    static constexpr int kNumberFromRight = 30;

    LobbyPlayerButton(const char* name, int64_t userId);
    void Draw() override;
    void SetValue(int value) override { number = value; }
    void SetIcon(int index) { iconIndex = index; }
    // Number and icon show only with an icon.
    bool ShowsNumber() const { return iconIndex >= 0; }

    int number = -1;
    int iconIndex = -1;
};

// One entry of the challenge list as the room server sends it.
struct ChallengeListEntry
{
    static constexpr int kBytes = 41;
    static constexpr int kNameBytes = 23;
    uint8_t count = 0;
    int64_t leaderId = 0;
    char name[kNameBytes] = {};
    int64_t secondId = 0;
    uint8_t flag = 0;
    // From the entry's 41 bytes (little-endian); false when fewer are given.
    bool Read(const uint8_t* bytes, int length);
};

class ChallengeUserButton : public ResizableButton
{
public:
    static constexpr int kNameChars = 20;
    static constexpr int kPlainFrames[3] = {454, 455, 456};
    static constexpr int kSelectedFrames[3] = {446, 447, 448};

    ChallengeUserButton(const ChallengeListEntry& entry, const char16_t* caption);
    // Switches between the selected and the plain frames.
    virtual void SetSelected(bool flag);
    // "%w (%d)": the entry's name (cut to 20 characters and "...") and its count.
    static std::u16string CaptionOf(const ChallengeListEntry& entry);

    ChallengeListEntry entry;
    uint8_t selectedFlag = 0;
};

// The player list's sort predicate: positive puts a after b.
int ComparePlatoonOrder(const SquadMemberButton* a, const SquadMemberButton* b, int64_t ownLeaderId);
// The in-place quicksort of the player list (middle element as pivot) by that order.
void SortPlatoonOrder(Array<SquadMemberButton*>& buttons, int64_t ownLeaderId);
