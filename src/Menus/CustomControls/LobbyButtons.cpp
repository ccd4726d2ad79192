/*
 * Draws lobby rows for players and platoons, decodes challenge entries from raw bytes and sorts
 * the player list. A member row derives its looks at each draw from its fields: whether it leads,
 * follows or stands alone comes from comparing userId with leaderId and from memberIds, so those
 * must be set before drawing or sorting. The player button draws the whole member row first and
 * adds its number and icon on top. Challenge bytes pass through Read into an entry, which
 * CaptionOf turns into text and the button keeps as a copy. Sprites and fonts are fetched by
 * number and their scale is put back to 1 after use.
 */
#include "Menus/CustomControls/LobbyButtons.h"

#include "Menus/BaseMenuFrame.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

#include <cstdio>
#include <cstring>
#include <numbers>

namespace
{
// Single-byte text to UTF-16, at most limit characters, then "..." when there was more.
std::u16string LobbyShortName(const char* text, size_t bytes, size_t limit)
{
    std::u16string out;
    size_t n = 0;
    // The count stops at the first zero or after bytes characters, so a field without a terminator
    // is not overrun; null text gives an empty string.
    while (n < bytes && text && text[n])
        ++n;
    // The step through uint8_t keeps characters above 127 positive: 0xE9 becomes 0x00E9, not
    // 0xFFE9.
    for (size_t i = 0; i < n && i < limit; ++i)
        out += static_cast<char16_t>(static_cast<uint8_t>(text[i]));
    // The dots come on top of the limit: 20 characters with limit 16 give 16 plus 3, so 19 in all.
    if (n > limit)
        out += u"...";
    return out;
}

constexpr int kLobbyBadgeLeaderX = 38, kLobbyBadgeLoneX = 20;
constexpr int kLobbyMarkTop = 10, kLobbyRoomX = 190, kLobbyRoomTop = 12, kLobbySpinnerX = 226, kLobbySpinnerTop = 28;
constexpr int kLobbyCaptionX = 50, kLobbyCaptionRightClip = 70;
constexpr int kLobbyIconDx = 7, kLobbyIconDy = 10;

// Builds the value from the last byte down, so the result does not depend on the machine's byte
// order: 01 02 followed by six zeros gives 0x0201, or 513. The caller must provide 8 readable
// bytes.
int64_t LobbyReadLittle64(const uint8_t* at)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | at[i];
    return static_cast<int64_t>(value);
}
} // namespace

// --- the member button ----------------------------------------------------------------------------------------

SquadMemberButton::SquadMemberButton(const char* playerName, int64_t id)
    : SpriteButtonR(static_cast<const char16_t*>(nullptr), static_cast<MenuContainer*>(nullptr)), userId(id),
      leaderId(id)
{
    const std::u16string shown = LobbyShortName(playerName, 256, kNameChars);
    SetText(shown.c_str());
    SetFont(0);
    sprite = GetSprite(14, false, false);
    frame = -1; // the background is stretched by Draw
    width = fixedWidth = MenuScaled(kWidth);
    height = fixedHeight = MenuScaled(kHeight);
    textOffsetX = MenuScaled(kCaptionInset);
    interactive = 0;
}

// A new button has leaderId equal to userId and no members, so it counts as outside any platoon
// until one of these changes.
bool SquadMemberButton::IsInPlatoon() const { return LeadsMembers() || leaderId != userId; }

SquadMemberButton::Badge SquadMemberButton::GetBadge() const
{
    Badge badge;
    if (LeadsMembers())
    {
        badge.leaderMark = true;
        badge.x = kLobbyBadgeLeaderX + Indent();
        badge.badgeScale = 0.25f;
        badge.insigniaScale = 0.125f;
    }
    else
    {
        // Followers take this branch too: a lone player's badge stands at 20, a follower's at 20 +
        // 30 = 50, a leader's at 38 beside the leader mark.
        badge.x = kLobbyBadgeLoneX + Indent();
        badge.badgeScale = 0.5f;
        badge.insigniaScale = 0.25f;
    }
    return badge;
}

void SquadMemberButton::CaptionColour(uint8_t out[4]) const
{
    // Returning here also keeps the focus pulse off the player's own name.
    if (ownName)
    {
        std::memcpy(out, kOwnNameColour, 4);
        return;
    }
    SpriteButton::CaptionColour(out);
    // Only the second and third bytes pulse; the first and the last keep what the base class
    // chose.
    if (IsFocused())
    {
        out[1] = FocusPulse[0];
        out[2] = FocusPulse[1];
    }
}

void SquadMemberButton::Draw()
{
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    CSprite* menu = GetSprite(14, false, false);
    const int left = x + scrollX, top = y + scrollY;
    if (menu)
    {
        menu->SetColor(kWhite);
        menu->DrawFrameStretched(kBackground, left, top, width, height);
    }
    const int indent = MenuScaled(Indent());
    if (selected)
        if (CLib2D* lib = CLib2D::GetInstance())
            lib->DrawRectOutline(float(left), float(top), float(width), float(height), kSelectedOutline);
    const Badge badge = GetBadge();
    const float middle = float(top + height / 2);
    if (badge.leaderMark && menu)
        menu->DrawFrame(float(left), float(top + MenuScaled(kLobbyMarkTop)), kLeaderFrame, 0.0f, 0, true, true, true);
    if (CSprite* ranks = GetSprite(kRankSprite, false, false))
    {
        // badge.x already holds the indent in units. It is taken out and added back in pixels, so
        // badge and caption shift by exactly the same amount.
        const float bx = float(left + MenuScaled(badge.x - Indent()) + indent);
        ranks->scaleX = ranks->scaleY = badge.badgeScale;
        ranks->DrawFrame(bx, middle, kBadgeFrame, 0.0f, 0, true, true, true);
        ranks->scaleX = ranks->scaleY = badge.insigniaScale;
        // Insignia frames start at 1, so level 0 draws frame 1. It is drawn after the badge, at
        // half its scale, to lie on top of it.
        ranks->DrawFrame(bx, middle, level + 1, 0.0f, 0, true, true, true);
        ranks->scaleX = ranks->scaleY = 1.0f;
    }
    if (font)
    {
        uint8_t c[4];
        CaptionColour(c);
        font->scaleX = font->scaleY = 1.0f;
        font->SetColor(c);
        CLib2D* lib = CLib2D::GetInstance();
        // The clip ends 70 units before the right edge, which keeps a long name off the marks
        // there. On a 250 unit row the text runs from 50 to 180, or from 80 for an indented
        // follower.
        if (lib)
        {
            lib->PushClip();
            lib->IntersectClip(float(left), float(top), float(width - MenuScaled(kLobbyCaptionRightClip)), float(height));
        }
        font->DrawString(GetShownText(), float(left + MenuScaled(kLobbyCaptionX) + indent), middle, TEXT_CENTER_Y);
        if (lib)
            lib->PopClip();
    }
    if (menu)
    {
        if (ready)
            menu->DrawFrame(float(left), float(top + MenuScaled(kLobbyMarkTop)), kReadyFrame, 0.0f, 0, true, true, true);
        if (roomValue != 0)
            menu->DrawFrame(float(left + MenuScaled(kLobbyRoomX)), float(top + MenuScaled(kLobbyRoomTop)), kRoomFrame, 0.0f, 0,
                            true, true, true);
        if (pendingInvitation)
        {
            // Half a turn per second, so a full turn takes two seconds. The angle moves only while
            // the row is drawn with an invitation pending.
            spinnerAngle += std::numbers::pi_v<float> * FrameTime;
            menu->DrawFrame(float(left + MenuScaled(kLobbySpinnerX)), float(top + MenuScaled(kLobbySpinnerTop)), kSpinnerFrame,
                            spinnerAngle, 0, true, true, true);
        }
    }
}

// --- the statistics panel's player button ---------------------------------------------------------------------

LobbyPlayerButton::LobbyPlayerButton(const char* playerName, int64_t id) : SquadMemberButton(playerName, id) {}

void LobbyPlayerButton::Draw()
{
    SquadMemberButton::Draw();
    if (!ShowsNumber())
        return;
    const int left = x + scrollX, top = y + scrollY;
    // The number ends at px and the icon starts just right of it, so more digits grow to the left
    // and never push the icon.
    const float px = float(left + width - MenuScaled(kNumberFromRight)), py = float(top + height / 2);
    if (CFont* numbers = GetFont(0))
    {
        char16_t text[16] = {};
        char narrow[16];
        std::snprintf(narrow, sizeof(narrow), "%d", number);
        // Digits and the minus sign are plain ASCII, so widening each character is enough. The
        // array starts zeroed and the last place is never written, which leaves the text
        // terminated.
        for (int i = 0; narrow[i] && i < 15; ++i)
            text[i] = static_cast<char16_t>(narrow[i]);
        numbers->scaleX = numbers->scaleY = 1.0f;
        numbers->DrawString(text, px, py, TEXT_RIGHT | TEXT_CENTER_Y);
    }
    if (CSprite* menu = GetSprite(14, false, false))
    {
        menu->scaleX = menu->scaleY = kIconScale;
        menu->DrawFrame(px + MenuScaled(kLobbyIconDx), py - MenuScaled(kLobbyIconDy), kIconFirstFrame + iconIndex, 0.0f, 0, true,
                        true, true);
        menu->scaleX = menu->scaleY = 1.0f;
    }
}

// --- the challenge list's button -------------------------------------------------------------------------------

bool ChallengeListEntry::Read(const uint8_t* bytes, int length)
{
    // Nothing is written on failure, so the entry keeps its earlier values.
    if (!bytes || length < kBytes)
        return false;
    count = bytes[0];
    leaderId = LobbyReadLittle64(bytes + 1);
    std::memcpy(name, bytes + 9, kNameBytes);
    // The name may fill its whole field, so the last byte is forced to zero and at most 22
    // characters remain.
    name[kNameBytes - 1] = 0;
    // The second id starts at 1 + 8 + 23 = 32 and the flag sits at 40, the last of the 41 bytes.
    secondId = LobbyReadLittle64(bytes + 9 + kNameBytes);
    flag = bytes[9 + kNameBytes + 8];
    return true;
}

std::u16string ChallengeUserButton::CaptionOf(const ChallengeListEntry& entry)
{
    std::u16string text = LobbyShortName(entry.name, ChallengeListEntry::kNameBytes, kNameChars);
    char count[16];
    // The count is one byte, so the longest suffix is " (255)", well inside the buffer. It is
    // added after the name is cut and so is never shortened itself.
    std::snprintf(count, sizeof(count), " (%d)", entry.count);
    for (int i = 0; count[i]; ++i)
        text += static_cast<char16_t>(count[i]);
    return text;
}

ChallengeUserButton::ChallengeUserButton(const ChallengeListEntry& challenge, const char16_t* shown)
    : ResizableButton(shown ? shown : u""), entry(challenge)
{
    // Sets the plain frames at once, since the base constructor is given only the caption. Called
    // from a constructor, this runs this class's version even if a derived class overrides it.
    SetSelected(false);
}

void ChallengeUserButton::SetSelected(bool flag)
{
    selectedFlag = flag ? 1 : 0;
    const int* frames = flag ? kSelectedFrames : kPlainFrames;
    SetStyle(14, frames[0], frames[1], frames[2], 0);
}

// --- the player list's order ------------------------------------------------------------------------------------

int ComparePlatoonOrder(const SquadMemberButton* a, const SquadMemberButton* b, int64_t ownLeaderId)
{
    // Within one platoon only the leader is ranked; two followers compare as equal.
    if (a->leaderId == b->leaderId)
    {
        const bool aLeads = a->userId == a->leaderId, bLeads = b->userId == b->leaderId;
        return aLeads == bLeads ? 0 : aLeads ? -1 : 1;
    }
    const bool aOwn = a->leaderId == ownLeaderId, bOwn = b->leaderId == ownLeaderId;
    if (aOwn != bOwn)
        return aOwn ? -1 : 1;
    // Unsigned subtraction wraps where a signed one could overflow. The low 32 bits are then read
    // as signed: for leaders a = 5 and b = 9 the result is 4, so a goes after b.
    const uint32_t difference = static_cast<uint32_t>(static_cast<uint64_t>(b->leaderId) -
                                                      static_cast<uint64_t>(a->leaderId));
    return static_cast<int32_t>(difference);
}

namespace
{
void LobbyQuickSortPlatoon(Array<SquadMemberButton*>& list, int low, int high, int64_t own)
{
    while (low < high)
    {
        // The pivot is held as a pointer, not an index, so the swaps below cannot change what the
        // others are compared with.
        SquadMemberButton* pivot = list[(low + high) / 2];
        int i = low, j = high;
        while (i <= j)
        {
            // Bounded scans: the order's 32-bit leader difference is not transitive over the whole id range.
            while (i < high && ComparePlatoonOrder(list[i], pivot, own) < 0)
                ++i;
            while (j > low && ComparePlatoonOrder(list[j], pivot, own) > 0)
                --j;
            // Equal indexes also swap and step, otherwise the outer loop would not end when both
            // scans stop on the same element.
            if (i <= j)
            {
                SquadMemberButton* keep = list[i];
                list[i] = list[j];
                list[j] = keep;
                ++i;
                --j;
            }
        }
        // The smaller side recursively, the larger one by the loop: the depth stays logarithmic.
        if (j - low < high - i)
        {
            // After partitioning, low..j and i..high are still unsorted, and anything between them
            // is in place. Equal rows may change their relative order.
            LobbyQuickSortPlatoon(list, low, j, own);
            low = i;
        }
        else
        {
            LobbyQuickSortPlatoon(list, i, high, own);
            high = j;
        }
    }
}
} // namespace

void SortPlatoonOrder(Array<SquadMemberButton*>& buttons, int64_t ownLeaderId)
{
    // An empty list would otherwise give a high index of -1, and a single row needs no sorting.
    if (buttons.Length() > 1)
        LobbyQuickSortPlatoon(buttons, 0, buttons.Length() - 1, ownLeaderId);
}
