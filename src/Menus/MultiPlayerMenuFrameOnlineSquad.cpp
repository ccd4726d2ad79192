/*
 * Runs the platoon lobby: a list of brigade members, a chat, a popup of actions on the picked
 * member and a bottom bar that changes with the player's place in a platoon. Packets from the room
 * server come in through the event handlers, which check the length, read fields by offset and
 * find the member's button by user id; presses go out as requests to the room connection. The
 * buttons' leaderId values are the source of the platoon structure, and RebuildPlatoons derives
 * the row order and the memberIds from them. OnEnter resets all this state and hides the controls,
 * and RoomEvent10 shows them once the connection stands. A room lookup passes from
 * OnJoinMemberRoom through the countdown in Update to UpdateListItems, with roomValue marking it
 * as open.
 */
#include "Menus/MultiPlayerMenuFrameOnlineSquad.h"

#include "Game/Network/NetworkGameHandler.h"
#include "Game/Network/NetworkRunJoin.h"
#include "Game/PlayerData/Options.h"
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/CustomControls/LobbyButtons.h"
#include "Menus/MenuNavigation.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/MenuAlert.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteCheckbox.h"
#include "SDK/Menus/menu_controls/SpriteEditBox.h"
#include "SDK/Menus/menu_controls/SpriteKeyboard.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Input/InputDefs.h"
#include "SDK/Strings/WString.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace platoon_data;

namespace
{
// Sizes here are in menu units and go through SquadU before use; the frame and background numbers
// are sprite frames and must be passed unscaled.
constexpr int kBarHeight = 80;
constexpr uint8_t kSquadBarFill[4] = {0, 0, 0, 130};
constexpr int kPlayerListWidth = 250, kListGap = 10;
constexpr int kChatEditHeight = 60, kChatMargin = 10, kChatScrollFrame = 185, kChatBackground = 360;
constexpr int kPanelFrame = 109;
constexpr int kNoticeW = 500, kNoticeH = 100;
constexpr int kPopupMargin = 20, kPopupFirstFrame = 218;
constexpr int kButtonTextInset = 25;
constexpr int kKeyboardChatRise = 220;
// Updates between the press and the room lookup: the first Update lowers the count from 2 to 1,
// the second to 0, and that one sends the request.
constexpr int kRoomCountdownFrames = 2;

int SquadU(int units) { return MenuScaled(units); }

// Bounded readers: a field beyond the packet reads as 0.
uint16_t Read16(const uint8_t* packet, int length, int at)
{
    // The whole field must fit: in a packet of 12 bytes a 16-bit field at 10 is read, while one at
    // 11 gives 0. The wider readers below keep the same rule with 8 and 4 bytes.
    if (!packet || at < 0 || at + 2 > length)
        return 0;
    // Low byte first: the bytes 0x34 0x12 give 0x1234.
    return static_cast<uint16_t>(packet[at] | packet[at + 1] << 8);
}
int64_t Read64(const uint8_t* packet, int length, int at)
{
    if (!packet || at < 0 || at + 8 > length)
        return 0;
    uint64_t value = 0;
    // Goes from the highest byte down, so the byte at the lowest offset ends in the low bits. The
    // value is gathered unsigned, since an id with its top bit set would otherwise shift into the
    // sign.
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | packet[at + i];
    return static_cast<int64_t>(value);
}
float ReadFloat(const uint8_t* packet, int length, int at)
{
    if (!packet || at < 0 || at + 4 > length)
        return 0.0f;
    // Each byte is widened to 32 unsigned bits before its shift; a byte of 0x80 or more shifted by
    // 24 as an int would overflow.
    const uint32_t bits = uint32_t(packet[at]) | uint32_t(packet[at + 1]) << 8 | uint32_t(packet[at + 2]) << 16 |
                          uint32_t(packet[at + 3]) << 24;
    float value = 0.0f;
    // Copies the bit pattern, which avoids reading an integer through a float pointer. The result
    // may be NaN or infinite, so callers that need an integer pass it through WholeOf.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}
void Put16(uint8_t* at, uint16_t value)
{
    // Writes the byte order that Read16 reads; the caller provides two writable bytes.
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}
void Put64(uint8_t* at, int64_t value)
{
    // The cast to unsigned makes the shift bring in zeros for a negative id. Eight bytes are
    // written, low byte first, as Read64 expects them.
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}
// A float from a peer to a whole number: values that are no number or out of range give 0.
int WholeOf(float value) { return std::isfinite(value) && std::fabs(value) < 1e6f ? static_cast<int>(value) : 0; }

std::u16string Widen(const std::string& text)
{
    std::u16string out;
    // Each byte becomes one character of the same value. The step through uint8_t stops sign
    // extension: 0xE9 becomes 0x00E9, not 0xFFE9.
    for (char c : text)
        out += static_cast<char16_t>(static_cast<uint8_t>(c));
    return out;
}
// The reverse of Widen: characters up to 0xFF keep their value and others become '?', so a
// character stored as a surrogate pair gives two. Null gives an empty string.
std::string Narrow(const char16_t* text)
{
    std::string out;
    for (const char16_t* c = text; c && *c; ++c)
        out += *c < 0x100 ? static_cast<char>(*c) : '?';
    return out;
}
// A name shortened to its first n characters followed by "...".
std::u16string Shortened(const std::u16string& text, size_t n)
{
    // The dots come on top of n: with n = 3, "ABCDE" becomes "ABC...", six characters, while "ABC"
    // stays as it is.
    return text.size() > n ? text.substr(0, n) + u"..." : text;
}
// "%s: %s" and its kin, built by concatenation: names and texts from peers are never a format.
std::u16string Joined(const char* before, const std::string& name, const char* between, const char* text)
{
    return Widen(std::string(before) + name + between + (text ? text : ""));
}
// A localized text formatted with one wide text; the format is the string table's, never a peer's.
std::u16string FormatWithText(int textId, const std::u16string& text)
{
    char16_t out[512] = {};
    WStringFormatChecked(out, 512, MenuManager::TextOfId(textId), "w", text.c_str());
    return out;
}
std::u16string FormatWithTwoTexts(int textId, const std::u16string& a, const std::u16string& b)
{
    char16_t out[512] = {};
    WStringFormatChecked(out, 512, MenuManager::TextOfId(textId), "ww", a.c_str(), b.c_str());
    return out;
}
std::u16string FormatWithNumber(int textId, int value)
{
    char16_t out[512] = {};
    WStringFormatChecked(out, 512, MenuManager::TextOfId(textId), "d", value);
    return out;
}

NetworkGameHandler& Handler() { return NetworkGameHandler::GetInstance(); }
bool RoomConnected() { return Handler().GetRoomConnection().IsConnected(); }

// The caller sets the position and adds the bar to a parent, which then owns it.
MenuPanel* FilledBar(int w, int h)
{
    MenuPanel* bar = new MenuPanel(nullptr, MENU_LAYOUT_STACKED, w, h);
    bar->sizeMode = MENU_SIZE_FIXED;
    bar->colorFill = 1;
    std::memcpy(bar->fillColor, kSquadBarFill, 4);
    bar->anchorMode = MENU_ANCHOR_FIXED;
    return bar;
}

void ClickMember(void* frame, MenuItem* item)
{
    // An item that is not a member button casts to null, which SelectMember takes as a request to
    // close the popup.
    static_cast<MultiPlayerMenuFrameOnlineSquad*>(frame)->SelectMember(dynamic_cast<SquadMemberButton*>(item));
}
void ChatConfirmed(void* frame, const char16_t* text)
{
    static_cast<MultiPlayerMenuFrameOnlineSquad*>(frame)->OnTextEntered(text);
}
void ChatClosed(void* frame, const char16_t* value)
{
    static_cast<MultiPlayerMenuFrameOnlineSquad*>(frame)->OnKeyboardClosed(value);
}
// The stored pointer must have been made from a MultiPlayerMenuFrameOnlineSquad pointer, as
// "userData = this" does here. The frame has two base classes, so a void pointer made from one of
// the bases may not cast back to the right address.
MultiPlayerMenuFrameOnlineSquad* Squad(void* frame) { return static_cast<MultiPlayerMenuFrameOnlineSquad*>(frame); }

} // namespace

// An active test user takes precedence over the profile. The result is 0 when the profile has no
// current user.
int64_t GetPlayerBrigadeId()
{
    const TestUserInfo& test = GetTestUserInfo();
    if (test.active)
        return static_cast<int64_t>(test.fifthValue);
    const UserInfo* user = GetProfile()->GetCurrentUser();
    return user ? user->squad.id : 0;
}

// --- construction ------------------------------------------------------------------------------------------------

MultiPlayerMenuFrameOnlineSquad* MultiPlayerMenuFrameOnlineSquad::GetInstance()
{
    return MenuFrameSingleton<MultiPlayerMenuFrameOnlineSquad>::Get();
}

void MultiPlayerMenuFrameOnlineSquad::ReleaseInstance()
{
    MultiPlayerMenuFrameOnlineSquad* frame = MenuFrameSingleton<MultiPlayerMenuFrameOnlineSquad>::GetIfAny();
    // The handler must let go of the frame before it is deleted, or it would forward room events
    // to freed memory. The comparison leaves another lobby's registration alone.
    if (frame && Handler().GetLobbyFrame() == frame)
        Handler().SetLobbyFrame(nullptr);
    MenuFrameSingleton<MultiPlayerMenuFrameOnlineSquad>::Release();
}

MultiPlayerMenuFrameOnlineSquad::~MultiPlayerMenuFrameOnlineSquad()
{
    // A panel deletes only its children. The own button is off the player list while the lobby is empty of it,
    // and the bottom bar holds one of its two button groups at a time: those taken off are still the lobby's.
    if (ownButton && !playerList->children.Contains(ownButton))
        delete ownButton;
    // Cleared in both cases: a button still on the player list is deleted later with that panel,
    // and this pointer must not outlive it.
    ownButton = nullptr;
    for (MenuPanel** group : {&leftGroup, &rightGroup})
    {
        // The test must come before the base destructors run, while bottomBar can still be asked.
        // Deleting a group that is still on the bar would free it twice.
        if (*group && !bottomBar->children.Contains(*group))
            delete *group;
        *group = nullptr;
    }
}

// The base constructor has already made the room lobby's controls, which are reused or hidden
// here. mainPanel must exist before BuildChat, which adds its controls to it.
MultiPlayerMenuFrameOnlineSquad::MultiPlayerMenuFrameOnlineSquad()
    : MultiPlayerMenuFrameOnline("MultiPlayerMenuFrameOnlineSquad")
{
    frameType = kFrameType;
    // The platoon lobby is where brigade members wait: it never gives up after the room lobby's 240 s.
    lobbyLimited = 0;
    // The room list stays in use although it is hidden: UpdateListItems keeps the entry of a
    // looked-up room in it.
    roomList->Hide();
    emptyListLabel->Hide();
    if (backButton)
        backButton->SetStyle(14, 373, 374, 375, 0);
    const int W = ScreenWidth, H = ScreenHeight;
    background = new MenuPanel(15, -1, 0, MENU_LAYOUT_STACKED, W, H);
    background->anchorMode = MENU_ANCHOR_FIXED;
    background->sizeMode = MENU_SIZE_FIXED;
    AddItem(background);
    // The base's controls were added earlier, so the background has to be moved behind them or it
    // would cover them.
    SendChildToBack(background);
    mainPanel = new MenuPanel(nullptr, MENU_LAYOUT_STACKED, W, H);
    std::snprintf(mainPanel->name, sizeof(mainPanel->name), "squadMainPanel");
    mainPanel->anchorMode = MENU_ANCHOR_FIXED;
    mainPanel->sizeMode = MENU_SIZE_FIXED;
    AddItem(mainPanel);
    BuildBars();
    BuildChat();
    BuildPopup();
    BuildChallengePanel();
    // One own button serves for the life of the lobby. It is made without name or id and off the
    // player list; OnEnter fills it in and lists it, and RemoveAllMembers takes it off without
    // deleting it.
    ownButton = new SquadMemberButton("", 0);
    ownButton->ownName = 1;
    ownButton->userData = this;
    ownButton->clickCallback = &ClickMember;
    // The wait popup and the room details stay above the lobby's own controls.
    BringChildToFront(roomInfo);
    // Raised after roomInfo, so the wait popup lies above the room details when both show.
    BringChildToFront(waitPopup);
    SetPosition(0, 0);
}

// The button gets the lobby as the argument of its action, and the group owns it from here on.
SpriteButton* MultiPlayerMenuFrameOnlineSquad::AddBarButton(MenuPanel* group, int frame, int textId, void (*action)(void*))
{
    SpriteButton* button = new SpriteButton(14, frame, 0, textId, nullptr, 0);
    button->textOffsetX = SquadU(kButtonTextInset);
    button->userData = this;
    button->onClick = action;
    button->showsFocus = 1;
    group->AddItem(button);
    return button;
}

// Builds both bars and the two button groups. The groups are not added to the bottom bar here:
// UpdateBottomButtons puts in the one that fits, so each of them can be without a parent at times.
void MultiPlayerMenuFrameOnlineSquad::BuildBars()
{
    const int W = ScreenWidth, H = ScreenHeight, barH = SquadU(kBarHeight);
    topBar = FilledBar(W, barH);
    topBar->baseX = 0;
    topBar->baseY = 0;
    AddItem(topBar);
    brigadeLabel = new SpriteLabel(0, u"", nullptr, 0);
    brigadeLabel->anchorMode = MENU_ANCHOR_OFFSET;
    brigadeLabel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    brigadeLabel->baseX = W / 2;
    brigadeLabel->baseY = barH / 2;
    topBar->AddItem(brigadeLabel);
    // Hidden at rest; Update shows it while the keyboard is up.
    chatTitle = new SpriteLabel(0, kTextChatTitle, nullptr, 0);
    chatTitle->anchorMode = MENU_ANCHOR_OFFSET;
    chatTitle->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_VCENTER;
    chatTitle->baseX = W - SquadU(20);
    chatTitle->baseY = barH / 2;
    chatTitle->Hide();
    topBar->AddItem(chatTitle);

    bottomBar = FilledBar(W, barH);
    bottomBar->baseX = 0;
    bottomBar->baseY = H - barH;
    AddItem(bottomBar);
    // Makes a row that grows with its buttons and is centred on the bar. Both groups take the same
    // place, which works because only one is on the bar at a time.
    auto group = [&](const char* groupName) {
        MenuPanel* panel = new MenuPanel(nullptr, MENU_LAYOUT_ROW);
        std::snprintf(panel->name, sizeof(panel->name), "%s", groupName);
        panel->sizeMode = MENU_SIZE_GROW;
        panel->spacingX = SquadU(10);
        panel->anchorMode = MENU_ANCHOR_OFFSET;
        panel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
        panel->baseX = W / 2;
        panel->baseY = barH / 2;
        return panel;
    };
    leftGroup = group("squadLeftGroup");
    hiddenButtons[0] = AddBarButton(leftGroup, 207, kTextHiddenA, nullptr);
    hiddenButtons[1] = AddBarButton(leftGroup, 208, kTextHiddenB, nullptr);
    hiddenButtons[0]->Hide();
    hiddenButtons[1]->Hide();
    searchAButton = AddBarButton(leftGroup, 209, kTextSearchA, [](void* f) { Squad(f)->OnSearchPressed(); });
    searchBButton = AddBarButton(leftGroup, 209, kTextSearchB, [](void* f) { Squad(f)->OnSearch2Pressed(); });
    challengeButton = AddBarButton(leftGroup, 208, kTextChallenge, [](void* f) { Squad(f)->OnOpenChallenge(); });
    cancelChallengeButton =
        AddBarButton(leftGroup, 210, kTextCancelChallenge, [](void* f) { Squad(f)->OnCancelChallenge(); });
    cancelChallengeButton->Hide();
    rightGroup = group("squadRightGroup");
    leaveButton = AddBarButton(rightGroup, 210, kTextLeave, [](void* f) { Squad(f)->OnLeavePlatoon(); });
    readyButton = AddBarButton(rightGroup, 211, kTextNotReady, [](void* f) { Squad(f)->OnReadyPressed(); });
}

void MultiPlayerMenuFrameOnlineSquad::BuildChat()
{
    const int W = ScreenWidth, H = ScreenHeight, barH = SquadU(kBarHeight), gap = SquadU(kListGap);
    // In units, the list starts at 80 + 10 = 90 and is H - 180 high, which leaves a gap of 10 to
    // each bar.
    playerList = new MenuPanel(nullptr, MENU_LAYOUT_COLUMN, SquadU(kPlayerListWidth), H - 2 * barH - 2 * gap);
    std::snprintf(playerList->name, sizeof(playerList->name), "squadPlayerList");
    playerList->anchorMode = MENU_ANCHOR_OFFSET;
    playerList->sizeMode = MENU_SIZE_SCROLLABLE;
    playerList->baseX = gap;
    playerList->baseY = barH + gap;
    mainPanel->AddItem(playerList);

    // The chat starts at 10 + 250 + 10 = 270 units, so a width of W - 280 leaves 10 free at the
    // right edge.
    const int chatW = W - SquadU(280);
    // The height H - 240 makes the column fit: the chat runs from 90 to H - 150, and after a gap
    // of 10 the edit box fills H - 140 to H - 80, where the bottom bar begins. The lower limit of
    // 40 keeps the height positive on a very low screen.
    const int chatH = std::max(SquadU(40), H - 2 * barH - SquadU(80));
    chatList = new MenuPanel(14, kChatBackground, 0, MENU_LAYOUT_COLUMN, chatW, chatH);
    std::snprintf(chatList->name, sizeof(chatList->name), "squadChatList");
    chatList->SetStretchedFrame(kChatBackground);
    chatList->anchorMode = MENU_ANCHOR_OFFSET;
    chatList->sizeMode = MENU_SIZE_SCROLLABLE;
    chatList->marginX = chatList->marginY = SquadU(kChatMargin);
    chatList->SetScrollBar(kChatScrollFrame, 0.0f);
    chatList->hAlign = 0; // lines start at the left, as a chat reads
    chatList->baseX = gap + SquadU(kPlayerListWidth) + gap;
    chatList->baseY = barH + gap;
    mainPanel->AddItem(chatList);

    // The box is 20 units wider than the chat and starts 10 further left, so it reaches the right
    // edge of the screen: 260 + (W - 260) = W.
    chatEdit = new SpriteEditBox(nullptr, float(chatW + SquadU(20)));
    chatEdit->width = chatW + SquadU(20);
    chatEdit->height = SquadU(kChatEditHeight);
    chatEdit->maxLength = kChatMaxChars;
    chatEdit->hintTextId = kTextChatHint;
    chatEdit->font = 0;
    chatEdit->anchorMode = MENU_ANCHOR_OFFSET;
    chatEdit->baseX = chatList->baseX - SquadU(10);
    chatEdit->baseY = chatList->baseY + chatH + gap;
    chatEdit->SetCommitCallback(&ChatConfirmed, this);
    chatEdit->closedCallback = &ChatClosed;
    mainPanel->AddItem(chatEdit);

    noticePanel = new MenuPanel(14, kPanelFrame, 0, MENU_LAYOUT_STACKED, SquadU(kNoticeW), SquadU(kNoticeH));
    std::snprintf(noticePanel->name, sizeof(noticePanel->name), "squadNoticePanel");
    noticePanel->SetStretchedFrame(kPanelFrame);
    noticePanel->anchorMode = MENU_ANCHOR_OFFSET;
    noticePanel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    noticePanel->baseX = chatList->baseX + chatW / 2;
    noticePanel->baseY = H / 2;
    SpriteLabel* searching = new SpriteLabel(0, kTextSearching, nullptr, 0);
    searching->anchorMode = MENU_ANCHOR_OFFSET;
    searching->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    searching->baseX = SquadU(kNoticeW) / 2;
    searching->baseY = SquadU(15);
    noticePanel->AddItem(searching);
    noticeStatus = new SpriteLabel(0, kTextNoticeStatus, nullptr, 0);
    noticeStatus->anchorMode = MENU_ANCHOR_OFFSET;
    noticeStatus->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    noticeStatus->baseX = SquadU(kNoticeW) / 2;
    noticeStatus->baseY = SquadU(55);
    noticePanel->AddItem(noticeStatus);
    noticePanel->Hide();
    mainPanel->AddItem(noticePanel);
}

void MultiPlayerMenuFrameOnlineSquad::BuildPopup()
{
    memberPopup = new MenuPanel(14, kPanelFrame, 0, MENU_LAYOUT_ROW, SquadU(300), SquadU(90));
    std::snprintf(memberPopup->name, sizeof(memberPopup->name), "squadMemberPopup");
    memberPopup->SetStretchedFrame(kPanelFrame);
    memberPopup->sizeMode = MENU_SIZE_GROW;
    memberPopup->marginX = memberPopup->marginY = SquadU(kPopupMargin);
    memberPopup->spacingX = SquadU(6);
    memberPopup->anchorMode = MENU_ANCHOR_FIXED;
    // The order must match the sprite frames, as a button is found by its frame minus 218: 218
    // invites, 219 looks up the member's room, 220 removes from the platoon, 221 whispers and 222
    // writes to the platoon. SelectMember names the buttons by these frames.
    static void (*const kActions[5])(void*) = {
        [](void* f) { Squad(f)->OnInviteMember(); },      [](void* f) { Squad(f)->OnJoinMemberRoom(); },
        [](void* f) { Squad(f)->OnKickMember(); },        [](void* f) { Squad(f)->OnWhisperMember(); },
        [](void* f) { Squad(f)->OnPlatoonChatMember(); },
    };
    for (int i = 0; i < 5; ++i)
    {
        SpriteButton* button =
            new SpriteButton(14, kPopupFirstFrame + i, 0, static_cast<const char16_t*>(nullptr), nullptr, 0);
        button->userData = this;
        button->onClick = kActions[i];
        button->showsFocus = 1;
        popupButtons[i] = button;
        memberPopup->AddItem(button);
    }
    memberPopup->Hide();
    AddItem(memberPopup);
}

// The packet must begin with its two-byte message id, which callers write with Put16.
void MultiPlayerMenuFrameOnlineSquad::SendRaw(const uint8_t* packet, int length)
{
    // Requests are not sent while the room server is not connected; the frame's state changes all the same.
    Handler().GetRoomConnection().SendPacket(packet, length);
}

// Writes the centres of the main controls to the debug log and changes nothing. The invite
// position means something only when the last number is 1, that is, when the popup and its invite
// button show.
void MultiPlayerMenuFrameOnlineSquad::LogLayout() const
{
    auto cx = [](const MenuItem* item) { return item->x + item->width / 2; };
    auto cy = [](const MenuItem* item) { return item->y + item->height / 2; };
    const MenuItem* invite = popupButtons[0];
    DebugLog("\nPlatoon lobby layout: chat %d %d rows %d %d %d search %d %d ready %d %d invite %d %d %d", cx(chatEdit),
             cy(chatEdit), cx(playerList), playerList->y, ownButton->height, cx(searchAButton), cy(searchAButton),
             cx(readyButton), cy(readyButton), cx(invite), cy(invite), memberPopup->visible && invite->visible ? 1 : 0);
}

// --- the life of the lobby -----------------------------------------------------------------------------------------

void MultiPlayerMenuFrameOnlineSquad::RemoveAllMembers()
{
    for (SquadMemberButton* button : memberButtons)
    {
        // Taken off the panel before the delete, since a panel deletes its children and would
        // otherwise free the button again.
        if (playerList->children.Contains(button))
            playerList->RemoveChild(button);
        if (button != ownButton)
            delete button;
    }
    memberButtons.Clear();
    // Covers an own button that is on the panel but not in memberButtons.
    if (ownButton && playerList->children.Contains(ownButton))
        playerList->RemoveChild(ownButton);
    // May point to a button deleted above.
    selectedMember = nullptr;
}

void MultiPlayerMenuFrameOnlineSquad::OnEnter()
{
    // Runs first because the lines below overrule parts of it, such as the wait popup it shows. It
    // connects only some frames later, so the brigade id and the auto-join setting made here are
    // in place by then.
    MultiPlayerMenuFrameOnline::OnEnter();
    // Brigade members meet here: the hello carries the brigade, which is what the room server's lobby asks.
    Handler().GetRoomConnection().GetHello().brigadeId = GetPlayerBrigadeId();
    roomList->Hide();
    emptyListLabel->Hide();
    localUserId = LocalAccountNumber();
    RemoveAllMembers();
    Settings& settings = GetSettings();
    memberButtons.Add(ownButton);
    playerList->AddItem(ownButton);
    // A player who leads himself is in nobody's platoon: leaderId equal to userId is the mark the
    // other methods test for.
    ownButton->userId = ownButton->leaderId = localUserId;
    ownButton->memberIds.Clear();
    ownButton->ready = 0;
    ownButton->pendingInvitation = 0;
    ownButton->roomValue = 0;
    ownButton->interactive = 1;
    ownButton->SetText(Shortened(settings.options.playerName, kCaptionChars).c_str());
    ownButton->level = settings.statistics.GetPlayerLevel(nullptr);
    brigadeLabel->SetText(Options::GetBrigadeName());
    UpdateBottomButtons(false);
    noticePanel->Hide();
    // Zero means that no room lookup is open; UpdateListItems drops room records in that state.
    roomValue = 0;
    roomCountdown = 0;
    mayInvite = 1;
    pendingInvitation = 0;
    waitPopup->Hide();
    chatRecipient = 0;
    SelectMember(nullptr);
    chatFlag = 0;
    Handler().SetRoomAutoJoin(false);
    autoJoin = 0;
    chatEdit->SetText(u"");
    chatEdit->hintTextId = kTextChatHint;
    // Until the connection stands only the spinner shows.
    leftGroup->Hide();
    bottomBar->Hide();
    topBar->Hide();
    chatList->Hide();
    chatEdit->Hide();
    brigadeLabel->Hide();
    challengeState = CHALLENGE_IDLE;
    challengeTarget = incomingChallenger = 0;
    ClearChallengeList();
    ResetChallengeOptions();
    challengePanel->Hide();
    SetPosition(0, 0);
    SetFocus(searchAButton, nullptr);
}

void MultiPlayerMenuFrameOnlineSquad::RoomEvent10()
{
    // Also ends the darkening that Draw puts over the frame while the lobby connects.
    connecting = 0;
    waitPopup->Hide();
    HideRoomInfo();
    roomList->Hide();
    roomNameToJoin[0] = 0;
    leftGroup->Show();
    topBar->Show();
    bottomBar->Show();
    mainPanel->Show();
    chatList->Show();
    chatEdit->Show();
    brigadeLabel->Show();
    // True only for a member who follows another leader; a leader or a player on his own gets the
    // search and challenge buttons.
    UpdateBottomButtons(ownButton->IsInPlatoon() && !ownButton->LeadsMembers());
    SetPosition(0, 0);
    SetFocus(searchAButton, nullptr);
    LogLayout();
}

void MultiPlayerMenuFrameOnlineSquad::OnLeave()
{
    visible = 0;
    // Drops an open room lookup, so that a late answer does not bring up room details after the
    // lobby has been left.
    roomValue = 0;
    roomCountdown = 0;
    MenuManager* manager = MenuManager::GetInstance();
    if (SpriteKeyboard* keyboard = manager->GetKeyboardIfAny())
        keyboard->Hide();
    waitPopup->Hide();
    // The room-server connection stays up: only Back drops it.
}

void MultiPlayerMenuFrameOnlineSquad::Back()
{
    // With the member popup open, the first Back closes only the popup and returns the focus to
    // the picked row; the next one leaves the lobby.
    if (memberPopup->visible)
    {
        memberPopup->Hide();
        if (selectedMember)
            SetFocus(selectedMember, nullptr);
        return;
    }
    // OnLeave keeps the room connection, so it has to be dropped here before going back.
    Handler().Reset();
    MenuManager::GetInstance()->GoBack();
}

void MultiPlayerMenuFrameOnlineSquad::Update()
{
    // Done before the base update, so the room lobby's time in the lobby does not add up while the
    // connection stands.
    if (RoomConnected())
        lobbyTimer = 0.0f;
    MenuManager* manager = MenuManager::GetInstance();
    const int barH = SquadU(kBarHeight), gap = SquadU(kListGap);
    if (manager->IsKeyboardVisible())
    {
        // The top of the chat moves from 90 units to 80 - 220 = -140, partly off the screen, so
        // its newest lines at the lower end rise while the keyboard is shown.
        chatList->baseY = barH - SquadU(kKeyboardChatRise);
        chatTitle->Show();
        // The panel is centred on its base point, so with this value its lower edge lies half its
        // height above the screen.
        noticePanel->baseY = -noticePanel->height;
    }
    else
    {
        chatList->baseY = barH + gap;
        chatTitle->Hide();
        noticePanel->baseY = ScreenHeight / 2;
    }
    // Dragging the chat stops the automatic scroll until AddChatLine turns it on again, so the
    // player can read older lines.
    if (chatList->dragging)
        chatAutoScroll = 0;
    else if (chatAutoScroll)
    {
        // Scroll values are zero or negative: a chat 300 high with 500 of content has its end at
        // -200. Content that fits gives 0, and nothing scrolls.
        const float bottom = float(std::min(0, chatList->height - chatList->contentH));
        const float remaining = bottom - chatList->scrollY;
        if (remaining != 0.0f)
        {
            // Each frame covers half of the rest: towards -200 it goes to -100, -150, -175. A step
            // below 1 is replaced by 1, or by the rest when that is smaller, so -0.4 is covered at
            // once and the scroll ends exactly on its target.
            float step = remaining / 2.0f;
            if (std::fabs(step) < 1.0f)
                step = remaining < 0.0f ? std::max(remaining, -1.0f) : std::min(remaining, 1.0f);
            chatList->scrollY += step;
            chatList->SetPosition(mainPanel->x, mainPanel->y);
        }
    }
    MultiPlayerMenuFrameOnline::Update();
    // The base update can end with the lobby released. Only the pointer value is compared, and no
    // member may be touched before this test has passed.
    if (MenuFrameSingleton<MultiPlayerMenuFrameOnlineSquad>::GetIfAny() != this)
        return;
    if (roomCountdown > 0)
    {
        --roomCountdown;
        // If the connection is gone when the count ends, no request is sent. The answer comes as a
        // room record to UpdateListItems, which sets selectedRoom anew.
        if (roomCountdown == 0 && RoomConnected())
        {
            Handler().GetRoomConnection().RequestRoomOfUser(roomValue);
            selectedRoom = nullptr;
        }
    }
    // Esc in the chat box throws away the typed line and its recipient.
    if (KeyPressed(K_Esc) && ActiveEditBox == chatEdit)
    {
        OnKeyboardClosed(nullptr);
        chatEdit->hintTextId = kTextChatHint;
    }
}

// The room lobby's own drawing is used only with the wait popup; otherwise the frame's controls
// are drawn directly, darkened while connecting.
void MultiPlayerMenuFrameOnlineSquad::Draw()
{
    if (waitPopup->visible)
    {
        MultiPlayerMenuFrameOnline::Draw();
        return;
    }
    MenuFrame::Draw();
    if (connecting)
        DrawMenuBackground(false, 0.0f, 0.0f, 0.5f);
}

bool MultiPlayerMenuFrameOnlineSquad::OnPointerUp(int px, int py)
{
    // Only a release that no control took goes on from here: it counts as a click beside
    // everything, drops the picked room and closes the member popup.
    if (MultiPlayerMenuFrameOnline::OnPointerUp(px, py))
        return true;
    if (selectedRoom)
        selectedRoom = nullptr;
    if (memberPopup->visible)
        SelectMember(nullptr);
    return false;
}

void MultiPlayerMenuFrameOnlineSquad::UpdateListItems(const uint8_t* record, int length)
{
    // Takes a record only while a lookup is open. The reset of roomValue at the end makes the
    // first valid record the only one taken, so later ones do not replace the room shown.
    if (roomValue == 0 || !record || length < room_data::kRecordBytes)
        return;
    std::memset(roomRecordCopy, 0, sizeof(roomRecordCopy));
    // Bounded by both the buffer and the packet; what the packet does not cover stays zero from
    // the line above.
    std::memcpy(roomRecordCopy, record, std::min<size_t>(sizeof(roomRecordCopy), size_t(length)));
    // The old entry goes before the new one is made, so the list holds the looked-up room alone.
    // The list owns the entry and stays hidden; the player sees only the room details.
    ClearRoomList();
    MPServerMenuEntry* entry = new MPServerMenuEntry(this);
    entry->SetRoom(roomRecordCopy);
    roomList->AddItem(entry);
    roomList->Hide();
    selectedRoom = entry;
    noticePanel->Hide();
    ShowRoomInfo(entry);
    ReshowRoomInfo();
    roomValue = 0;
}

void MultiPlayerMenuFrameOnlineSquad::ShowJoinWait()
{
    noticeStatus->SetTextId(kTextJoiningRoom);
    noticePanel->Show();
    SetPosition(0, 0);
    SelectMember(nullptr);
    // Both groups disappear so that no other action can be started during the join;
    // UpdateBottomButtons shows the fitting one again.
    leftGroup->Hide();
    rightGroup->Hide();
}

void MultiPlayerMenuFrameOnlineSquad::OnRoomFailed(uint16_t failType)
{
    noticePanel->Hide();
    waitPopup->Hide();
    SetFocus(backButton, nullptr);
    MenuManager* manager = MenuManager::GetInstance();
    int textId = -1;
    // A type without a text of its own, such as 5, leaves textId at -1 and is shown by its number
    // in the general failure text.
    switch (failType)
    {
    case 1: textId = kTextFailed1; break;
    case 2: textId = kTextFailed2; break;
    case 3: textId = kTextFailed3; break;
    case 4: textId = kTextFailed4; break;
    case 7: textId = kTextFailed7; break;
    case 8: textId = kTextFailed8; break;
    default: break;
    }
    if (textId >= 0)
    {
        manager->ShowAlertById(textId);
        return;
    }
    manager->ShowAlertText(FormatWithNumber(kTextFailedOther, failType).c_str());
}

// --- the player list -----------------------------------------------------------------------------------------------

SquadMemberButton* MultiPlayerMenuFrameOnlineSquad::FindMember(int64_t userId) const
{
    // The own button is found as well while it is listed. User ids are unique in the list, since a
    // repeated record refreshes the existing button.
    for (SquadMemberButton* button : memberButtons)
        if (button->userId == userId)
            return button;
    return nullptr;
}

SquadMemberButton* MultiPlayerMenuFrameOnlineSquad::FindMemberOrSelf(int64_t userId) const
{
    // Gives the own button even when it is not in memberButtons.
    return userId == localUserId ? ownButton : FindMember(userId);
}

// The local player's name comes from the settings in full; for others it is the text of the
// button, which may already be shortened. An unknown id gives the text "NOTFOUND" and not an empty
// string.
std::string MultiPlayerMenuFrameOnlineSquad::FindMemberName(int64_t userId) const
{
    DebugLog("\nSearching for name for UUID %lld \n", static_cast<long long>(userId));
    if (userId == localUserId)
        return Narrow(GetSettings().options.playerName);
    for (SquadMemberButton* button : memberButtons)
    {
        DebugLog("\nComparing with %lld\n", static_cast<long long>(button->userId));
        if (button->userId == userId)
            return Narrow(button->GetShownText());
    }
    return "NOTFOUND";
}

std::string MultiPlayerMenuFrameOnlineSquad::ShownRecordName(const uint8_t* nameField, int bytes, uint16_t value)
{
    // Within the field only: its last byte is treated as the terminator.
    std::string name;
    for (int i = 0; i < bytes - 1 && nameField[i]; ++i)
        name.push_back(static_cast<char>(nameField[i]));
    // A tagged name is written colour 5 ';' "[TAG]" colour 11 ';' name; players in a room show the plain name.
    if (value != 0 && name.size() > 3 && name[0] == 5 && name[1] == ';' && name[2] == '[')
    {
        // For 5 ; [ A B ] 11 ; J o e the size is 11 and the limit 8, the bracket is found at 5,
        // and the name from 5 + 3 = 8 on is "Joe". Searching no further than limit - 1 leaves at
        // least one character of the name; as the size is above 3, the subtraction cannot wrap.
        const size_t limit = name.size() - 3;
        const size_t close = name.rfind(']', limit - 1);
        if (close != std::string::npos && close + 3 <= name.size())
            name = name.substr(close + 3);
    }
    return name;
}

// Adds a player to the list or refreshes the one already there, so a repeated record never makes a
// second row.
void MultiPlayerMenuFrameOnlineSquad::OnSquadMemberJoined(const uint8_t* packet, int length)
{
    if (!packet || length < kMemberRecordBytes)
    {
        DebugLog("\nA player record of %d bytes is shorter than its fields: ignored", length);
        return;
    }
    const int64_t userId = Read64(packet, length, kMemberUserId);
    // The own row is filled from the local settings in OnEnter, and the server's copy must not
    // make another one.
    if (userId == localUserId)
        return;
    const uint16_t value = Read16(packet, length, kMemberRoomValue);
    uint8_t field[kMemberNameBytes];
    std::memcpy(field, packet + kMemberName, sizeof(field));
    field[kMemberNameBytes - 1] = 0;
    const std::string shown = ShownRecordName(field, kMemberNameBytes, value);
    SquadMemberButton* button = FindMember(userId);
    const bool refresh = button != nullptr;
    if (!button)
        button = new SquadMemberButton(shown.c_str(), userId);
    button->SetText(Shortened(Widen(shown), kCaptionChars).c_str());
    // Cuts the fraction, so 7.9 gives 7. NaN, infinity and values of a million or more give 0,
    // because converting such a float to int would be undefined.
    button->level = WholeOf(ReadFloat(packet, length, kMemberLevel));
    button->interactive = 1;
    button->ready = packet[kMemberReady] != 0 ? 1 : 0;
    button->roomValue = value;
    button->SetValue(WholeOf(ReadFloat(packet, length, kMemberValue)));
    button->pendingInvitation = 0;
    button->userData = this;
    button->clickCallback = &ClickMember;
    const int64_t leader = Read64(packet, length, kMemberLeaderId);
    // A leader id of 0 says nothing about the platoon, so the button keeps the leader it has.
    if (leader != 0)
        button->leaderId = leader;
    if (!refresh)
    {
        playerList->AddItem(button);
        memberButtons.Add(button);
    }
    playerList->SetPosition(mainPanel->x, mainPanel->y);
    DebugLog("\nNEW SQUAD MEMBER IN %s id = %lld (%s)\n", shown.c_str(), static_cast<long long>(userId),
             refresh ? "refresh" : "new");
    AddChatLine(FormatWithText(value != 0 ? kTextEnteredInRoom : kTextEntered, Widen(FindMemberName(userId))).c_str(),
                kColourWhite);
    // The record may have changed a leader, so the row order and the memberIds are derived again.
    RebuildPlatoons();
    SetFocus(searchAButton, nullptr);
}

// Handles a player who leaves the lobby altogether: his row goes and the chat reports it.
void MultiPlayerMenuFrameOnlineSquad::OnSquadMemberChanged(const uint8_t* packet, int length)
{
    if (!packet || length < kUserId + 8)
        return;
    const int64_t userId = Read64(packet, length, kUserId);
    if (userId == localUserId)
        return;
    // The name must be read first, because RemoveMember deletes the button that holds it.
    std::string name = FindMemberName(userId);
    if (name.size() > 63)
        name.resize(63);
    RemoveMember(userId);
    if (!name.empty())
        AddChatLine(FormatWithText(kTextLeftLobby, Widen(name)).c_str(), kColourWhite);
    SetFocus(searchAButton, nullptr);
}

void MultiPlayerMenuFrameOnlineSquad::RemoveMember(int64_t userId)
{
    for (int i = 0; i < memberButtons.Length(); ++i)
    {
        SquadMemberButton* button = memberButtons[i];
        if (button->userId != userId)
            continue;
        if (playerList->children.Contains(button))
            playerList->RemoveChild(button);
        // Selection and focus must let go of the button before it is deleted. SelectMember also
        // walks memberButtons, so the button has to be alive and listed until then.
        if (button == selectedMember)
            SelectMember(nullptr);
        if (focusedItem == button)
            SetFocus(backButton, nullptr);
        // The own button is only taken off the panel; it stays allocated and in memberButtons.
        if (button != ownButton)
        {
            memberButtons.RemoveAt(i);
            delete button;
        }
        return;
    }
}

// Handles every change of a member's leader, not just a departure: when the new leader is the
// player himself he has left his platoon, otherwise he has joined that leader's.
void MultiPlayerMenuFrameOnlineSquad::OnSquadMemberLeft(const uint8_t* packet, int length)
{
    if (!packet || length < kNewLeaderId + 8)
        return;
    const int64_t userId = Read64(packet, length, kUserId);
    const int64_t leader = Read64(packet, length, kNewLeaderId);
    DebugLog("\nPLATOON MEMBER LEFT %lld\n", static_cast<long long>(userId));
    const std::u16string name = Widen(FindMemberName(userId));
    if (leader == userId)
        AddChatLine(FormatWithText(kTextLeftPlatoon, name).c_str(), kColourWhite);
    else
        AddChatLine(FormatWithTwoTexts(kTextJoinedPlatoon, name, Widen(FindMemberName(leader))).c_str(), kColourWhite);
    if (SquadMemberButton* button = FindMemberOrSelf(userId))
    {
        button->leaderId = leader;
        button->pendingInvitation = 0;
        // A new platoon starts with the member not ready, and an invitation to him is settled by
        // the change.
        button->ready = 0;
        if (button == ownButton)
            SetReadyLook(false);
    }
    // Must come before the branches below, which depend on the memberIds it rebuilds.
    RebuildPlatoons();
    if (ownButton->LeadsMembers())
    {
        // memberIds leaves out the leader, hence the minus one: with a limit of 3, a leader of one
        // member may still invite and a leader of two may not.
        if (ownButton->memberIds.Length() < kPlatoonLimit - 1)
        {
            mayInvite = 1;
            UpdateBottomButtons(true);
        }
        else
            mayInvite = 0;
    }
    else if (ownButton->leaderId == ownButton->userId)
    {
        UpdateBottomButtons(false);
        mayInvite = 1;
    }
    else
        UpdateBottomButtons(true);
}

// Puts the local player back on his own: he leads himself again, is not ready and may invite.
void MultiPlayerMenuFrameOnlineSquad::RoomEvent17()
{
    UpdateBottomButtons(false);
    mayInvite = 1;
    ownButton->leaderId = ownButton->userId;
    ownButton->ready = 0;
    SetReadyLook(false);
    RebuildPlatoons();
}

void MultiPlayerMenuFrameOnlineSquad::SetReadyLook(bool ready)
{
    readyButton->SetFrame(ready ? 212 : 211);
    readyButton->SetTextId(ready ? kTextReady : kTextNotReady);
}

void MultiPlayerMenuFrameOnlineSquad::OnRequestAnswer(const uint8_t* packet, int length, int value)
{
    if (!packet || length < kUserId + 8)
        return;
    SquadMemberButton* button = FindMemberOrSelf(Read64(packet, length, kUserId));
    if (!button)
        return;
    // The ready state changes here, on the server's word; OnReadyPressed only asks for it.
    button->ready = value ? 1 : 0;
    if (button == ownButton)
        SetReadyLook(value != 0);
}

void MultiPlayerMenuFrameOnlineSquad::RebuildPlatoons()
{
    SortPlatoonOrder(memberButtons, ownButton->leaderId);
    // The panel lays its rows out in the order they were added, so after the sort all rows are
    // taken off and added again.
    for (SquadMemberButton* button : memberButtons)
        if (playerList->children.Contains(button))
            playerList->RemoveChild(button);
    for (SquadMemberButton* button : memberButtons)
    {
        playerList->AddItem(button);
        button->memberIds.Clear();
    }
    // A separate pass, because all memberIds must be empty before any is filled: a leader may
    // stand after his member in the list. For B with leader A, A's list gets B. A member whose
    // leader is not listed is entered nowhere.
    for (SquadMemberButton* button : memberButtons)
    {
        if (button->leaderId == button->userId)
            continue;
        for (SquadMemberButton* leader : memberButtons)
            if (leader->userId == button->leaderId)
            {
                leader->memberIds.Add(button->userId);
                break;
            }
    }
    playerList->SetPosition(mainPanel->x, mainPanel->y);
}

// --- the member popup ----------------------------------------------------------------------------------------------

void MultiPlayerMenuFrameOnlineSquad::ShowPopupButton(int frame, bool show)
{
    // The frame is not checked here; callers must pass 218 to 222.
    SpriteButton* button = popupButtons[frame - kPopupFirstFrame];
    if (show)
        button->Show();
    else
        button->Hide();
}

bool MultiPlayerMenuFrameOnlineSquad::PopupOffers(int frame) const
{
    if (!memberPopup->visible || frame < kPopupFirstFrame || frame >= kPopupFirstFrame + 5)
        return false;
    return popupButtons[frame - kPopupFirstFrame]->visible != 0;
}

// Opens the popup beside a member's row with just the actions that apply to him; null closes it
// and clears the selection.
void MultiPlayerMenuFrameOnlineSquad::SelectMember(SquadMemberButton* member)
{
    for (SquadMemberButton* button : memberButtons)
        button->selected = 0;
    if (!member)
    {
        memberPopup->Hide();
        selectedMember = nullptr;
        return;
    }
    // Starts from no buttons, so the branches below only need to switch on what applies.
    for (int frame = kPopupFirstFrame; frame < kPopupFirstFrame + 5; ++frame)
        ShowPopupButton(frame, false);
    if (member == ownButton)
    {
        // The own row offers nothing but the platoon chat, and that only to a leader with members.
        if (!ownButton->LeadsMembers())
            return;
        ShowPopupButton(222, true);
    }
    else if (member->roomValue != 0)
        ShowPopupButton(219, true);
    else
    {
        ShowPopupButton(221, true);
        const bool alone = member->leaderId == member->userId || member->leaderId == 0;
        // An invitation is offered for a player who is on his own, is not the local player's
        // leader and has none pending. A leader id of 0 counts as being on his own.
        if (member->userId != localUserId && !member->pendingInvitation && alone &&
            member->userId != ownButton->leaderId && !member->LeadsMembers())
            ShowPopupButton(218, true);
        if (member->userId == ownButton->leaderId && member->LeadsMembers())
            ShowPopupButton(222, true);
        if (member->leaderId == localUserId && member->userId != localUserId)
            ShowPopupButton(220, true);
    }
    // Unanswered invitations are limited: with kInviteLimit of them open, or while inviting is not
    // allowed, the invite button is taken back even if it was shown above.
    int pending = 0;
    for (SquadMemberButton* button : memberButtons)
        pending += button->pendingInvitation ? 1 : 0;
    if (!mayInvite || pending >= kInviteLimit)
        ShowPopupButton(218, false);
    selectedMember = member;
    member->selected = 1;
    // The popup stands at the right of the player list, level with the picked row. It belongs to
    // the frame and not to the list, so it needs the row's position on the screen.
    memberPopup->baseX = playerList->width + member->x;
    memberPopup->baseY = member->y;
    memberPopup->Show();
    BringChildToFront(memberPopup);
    PrioritizeChildInput(memberPopup);
    memberPopup->SetPosition(0, 0);
    LogLayout();
}

void MultiPlayerMenuFrameOnlineSquad::OnJoinMemberRoom()
{
    // A member of someone's platoon follows his leader, not other players' rooms.
    if (ownButton->IsMember())
        return;
    if (!selectedMember || selectedMember->roomValue == 0)
        return;
    // Only starts the lookup. Update sends the request when the count ends, and UpdateListItems
    // then shows the room's details.
    roomValue = selectedMember->roomValue;
    roomCountdown = kRoomCountdownFrames;
    noticeStatus->SetTextId(kTextLookingUpRoom);
    noticePanel->Show();
    SetPosition(0, 0);
}

void MultiPlayerMenuFrameOnlineSquad::OnKickMember()
{
    // Only a leader can remove a member, and only from his own platoon; a player who leads himself
    // is in none. The row stays until the server reports the change.
    if (!selectedMember || selectedMember->leaderId == selectedMember->userId || selectedMember->leaderId != localUserId)
        return;
    Handler().GetRoomConnection().KickPlatoonMember(selectedMember->userId);
    memberPopup->Hide();
    SetFocus(selectedMember, nullptr);
}

void MultiPlayerMenuFrameOnlineSquad::OnWhisperMember()
{
    if (!selectedMember)
        return;
    // Flag 0 makes the line a whisper, and 1 in OnPlatoonChatMember makes it a platoon line.
    chatFlag = 0;
    chatRecipient = selectedMember->userId;
    chatEdit->BeginEdit();
}

void MultiPlayerMenuFrameOnlineSquad::OnPlatoonChatMember()
{
    if (!selectedMember)
        return;
    chatFlag = 1;
    chatRecipient = selectedMember->userId;
    chatEdit->BeginEdit();
}

// --- the chat --------------------------------------------------------------------------------------------------------

void MultiPlayerMenuFrameOnlineSquad::OnTextEntered(const char16_t* text)
{
    if (!text || !text[0])
        return;
    // The selection at the moment of sending decides who gets the line, over what was set when the
    // edit began. With nobody picked the recipient is 0, the whole lobby.
    chatRecipient = selectedMember ? selectedMember->userId : 0;
    const std::string line = Narrow(text);
    Handler().GetRoomConnection().SendChat(line.c_str(), chatRecipient, chatFlag);
    // The platoon flag holds for one line only; the next one has to ask for it again.
    chatRecipient = 0;
    chatFlag = 0;
    chatEdit->SetText(u"");
}

void MultiPlayerMenuFrameOnlineSquad::OnKeyboardClosed(const char16_t*)
{
    chatEdit->SetText(u"");
    chatRecipient = 0;
    chatFlag = 0;
}

void MultiPlayerMenuFrameOnlineSquad::OnChatMessage(const uint8_t* packet, int length, const char* text)
{
    // The packet must reach up to the text, which covers the sender, recipient and flag read
    // below.
    if (!packet || length < kChatText)
        return;
    const int64_t sender = Read64(packet, length, kChatSender);
    const int64_t recipient = Read64(packet, length, kChatRecipient);
    const uint8_t flag = packet[kChatFlag];
    const char* said = text ? text : "";
    // The tests go from wide to narrow: recipient 0 is the lobby, then flag 1 is the platoon, and
    // what is left is a whisper.
    if (recipient == 0)
    {
        // A lobby line needs its sender in the list; one from an unknown player is dropped.
        SquadMemberButton* from = FindMember(sender);
        if (!from)
            return;
        // A lobby line gets the platoon colour when it carries the flag and the sender has the
        // same leader as the local player.
        const bool ownPlatoon = from->leaderId == ownButton->leaderId && flag;
        AddChatLine(Joined("", Narrow(from->GetShownText()), ": ", said).c_str(),
                    ownPlatoon ? kColourOwnPlatoon : kColourLobby);
        return;
    }
    if (flag == 1)
    {
        AddChatLine(Joined("", FindMemberName(sender), ": ", said).c_str(), kColourPlatoon);
        return;
    }
    // A whisper is shown as the sender's line to its recipient and as "to" and the recipient's
    // name to its sender. One that concerns neither is dropped.
    if (recipient == localUserId)
        AddChatLine(Joined("", FindMemberName(sender), ": ", said).c_str(), kColourWhisper);
    else if (sender == localUserId)
        AddChatLine(Joined("to ", FindMemberName(recipient), ": ", said).c_str(), kColourWhisper);
}

void MultiPlayerMenuFrameOnlineSquad::AddChatLine(const char16_t* text, const uint8_t colour[4])
{
    const int lineWidth = std::max(1, width - SquadU(kPlayerListWidth));
    SpriteLabel* line = new SpriteLabel(0, u"", nullptr, 0);
    // Wraps inside the chat's margins and scroll bar: on a frame 1024 wide at scale 1 this is 774
    // - 20 - 40 = 714, within the chat's 744.
    line->SetWrappedText(text ? text : u"", lineWidth - 2 * SquadU(kChatMargin) - SquadU(40));
    line->SetColor(colour);
    chatList->AddItem(line);
    // One line comes in and at most one goes out, so a single test keeps the chat at kChatLines. A
    // removed line no longer has an owner and must be deleted here.
    if (chatList->children.Length() > kChatLines)
    {
        MenuItem* oldest = chatList->GetChild(0);
        chatList->RemoveChild(oldest);
        delete oldest;
    }
    chatList->SetPosition(mainPanel->x, mainPanel->y);
    chatAutoScroll = 1;
}

int MultiPlayerMenuFrameOnlineSquad::ChatLineCount() const { return chatList->children.Length(); }

const char16_t* MultiPlayerMenuFrameOnlineSquad::ChatLineText(int index) const
{
    const SpriteLabel* line = dynamic_cast<const SpriteLabel*>(chatList->GetChild(index));
    return line ? line->GetText() : nullptr;
}

const uint8_t* MultiPlayerMenuFrameOnlineSquad::ChatLineColour(int index) const
{
    const SpriteLabel* line = dynamic_cast<const SpriteLabel*>(chatList->GetChild(index));
    return line ? line->textColor : nullptr;
}

// --- the bottom bar --------------------------------------------------------------------------------------------------

void MultiPlayerMenuFrameOnlineSquad::OnSearchPressed()
{
    SpriteEditBox::EndEdit();
    // Ends an open room lookup, whose answer would otherwise bring up room details over the
    // search.
    roomValue = 0;
    Handler().SetRoomAutoJoin(true);
    Handler().SetRoomRequestPending(true);
    uint8_t request[2];
    Put16(request, RS_SEARCH);
    SendRaw(request, sizeof(request));
    ShowWaitPopup(true);
    OpenInGameOnline();
    joined = 0; // the search waits for the server's start, not for a room join
}

// The same steps as OnSearchPressed with another message id; a change to one usually belongs in
// the other.
void MultiPlayerMenuFrameOnlineSquad::OnSearch2Pressed()
{
    SpriteEditBox::EndEdit();
    roomValue = 0;
    Handler().SetRoomAutoJoin(true);
    Handler().SetRoomRequestPending(true);
    uint8_t request[2];
    Put16(request, RS_SEARCH_B);
    SendRaw(request, sizeof(request));
    ShowWaitPopup(true);
    OpenInGameOnline();
    joined = 0;
}

void MultiPlayerMenuFrameOnlineSquad::OnLeavePlatoon()
{
    uint8_t request[2];
    Put16(request, RS_PLATOON_LEAVE);
    SendRaw(request, sizeof(request));
    mayInvite = 1;
    // The buttons change at once, but the own leaderId stays until the server's message arrives.
    UpdateBottomButtons(false);
    Handler().SetRoomRequestPending(false);
}

void MultiPlayerMenuFrameOnlineSquad::OnReadyPressed()
{
    uint8_t request[2];
    // Asks for the opposite of the present state. The button's look changes only when
    // OnRequestAnswer brings the answer, so it does not run ahead of the server.
    Put16(request, ownButton->ready ? RS_REQUEST_REFUSED : RS_REQUEST_ACCEPTED);
    SendRaw(request, sizeof(request));
}

void MultiPlayerMenuFrameOnlineSquad::UpdateBottomButtons(bool inPlatoon)
{
    // Both groups come off first, so the bar never holds two and neither is added twice.
    if (leftGroup->parent == bottomBar)
        bottomBar->RemoveChild(leftGroup);
    if (rightGroup->parent == bottomBar)
        bottomBar->RemoveChild(rightGroup);
    // A leader is in a platoon too but keeps the search and challenge buttons; only a member who
    // follows someone gets leave and ready.
    if (!inPlatoon || ownButton->LeadsMembers())
    {
        bottomBar->AddItem(leftGroup);
        leftGroup->Show();
        // While a challenge is taken, its cancel button replaces both searches and the challenge
        // button.
        if (challengeState == CHALLENGE_TAKEN)
        {
            challengeButton->Hide();
            searchAButton->Hide();
            searchBButton->Hide();
            cancelChallengeButton->Show();
        }
        else
        {
            challengeButton->Show();
            searchAButton->Show();
            searchBButton->Show();
            cancelChallengeButton->Hide();
        }
        if (inPlatoon)
            readyButton->Hide();
    }
    else
    {
        bottomBar->AddItem(rightGroup);
        rightGroup->Show();
        readyButton->Show();
        leaveButton->Show();
        searchAButton->Hide();
        searchBButton->Hide();
        challengeButton->Hide();
        cancelChallengeButton->Hide();
    }
    bottomBar->SetPosition(bottomBar->x, bottomBar->y);
    // The button that had the focus may now be hidden or off the bar.
    SetFocus(backButton, nullptr);
    LogLayout();
}

void MultiPlayerMenuFrameOnlineSquad::RequestLeave()
{
    // A leader or a player on his own cancels the search and stays in the lobby. A member has no
    // search of his own to cancel, so for him this is Back.
    if (ownButton->LeadsMembers() || !ownButton->IsInPlatoon())
    {
        uint8_t request[2];
        Put16(request, RS_SEARCH_CANCEL);
        SendRaw(request, sizeof(request));
    }
    else
        Back();
    Handler().SetRoomRequestPending(false);
    joined = 0;
    waitPopup->Hide();
    SetFocus(backButton, nullptr);
}

// --- invitations -------------------------------------------------------------------------------------------------------

void MultiPlayerMenuFrameOnlineSquad::OnInviteMember()
{
    const int64_t target = selectedMember ? selectedMember->userId : 0;
    DebugLog("\nTRYING INVITE ON %lld [me = %lld]\n", static_cast<long long>(target), static_cast<long long>(localUserId));
    if (!selectedMember || selectedMember->userId == localUserId || selectedMember->pendingInvitation)
        return;
    // Marked before the answer comes, so the same player is not invited twice and the invitation
    // counts towards the limit. A refusal, a change of his leader or a fresh record of him clears
    // the mark.
    selectedMember->pendingInvitation = 1;
    DebugLog("\nInviting user %lld to platoon\n", static_cast<long long>(target));
    Handler().GetRoomConnection().SendPlatoonInvitation(target);
    memberPopup->Hide();
    SetFocus(selectedMember, nullptr);
}

void MultiPlayerMenuFrameOnlineSquad::OnPlatoonInvitation(const uint8_t* packet, int length)
{
    if (!packet || length < kUserId + 8)
        return;
    const int64_t inviter = Read64(packet, length, kUserId);
    if (pendingInvitation != 0)
    {
        // One invitation at a time: a second one is declined without asking.
        uint8_t request[12] = {};
        // The answer has 12 bytes: the id in 0 and 1, two zero bytes, and the inviter in 4 to 11.
        Put16(request, RS_PLATOON_INVITATION_REJECTED);
        Put64(request + 4, inviter);
        SendRaw(request, sizeof(request));
        return;
    }
    DebugLog("\nGOT PLATOON INVITATION\n");
    MenuManager* manager = MenuManager::GetInstance();
    manager->ShowAlertTextWithCaptions(FormatWithText(kTextInvitation, Widen(FindMemberName(inviter))).c_str(), this,
                                       [](void* f) { Squad(f)->OnAcceptInvitation(); },
                                       [](void* f) { Squad(f)->OnRejectInvitation(); }, kTextInviteAccept, kTextDecline);
    // The alert's two answers read the inviter from here; any value but 0 also makes further
    // invitations be declined.
    pendingInvitation = inviter;
    if (SpriteKeyboard* keyboard = manager->GetKeyboardIfAny())
        keyboard->Hide();
    if (const MenuAlert* alert = manager->GetAlert(); alert && alert->okButton)
        DebugLog("\nThe invitation's accept button is at %d %d", alert->okButton->x + alert->okButton->width / 2,
                 alert->okButton->y + alert->okButton->height / 2);
}

void MultiPlayerMenuFrameOnlineSquad::OnAcceptInvitation()
{
    DebugLog("\nPlatoon invite accepted\n");
    uint8_t request[12] = {};
    Put16(request, RS_PLATOON_ACCEPT);
    Put64(request + 4, pendingInvitation);
    SendRaw(request, sizeof(request));
    // Cleared only after the id has gone into the request. Inviting is then off, as the player now
    // follows another leader.
    pendingInvitation = 0;
    mayInvite = 0;
    UpdateBottomButtons(true);
    ownButton->ready = 0;
    SetReadyLook(false);
    Handler().SetRoomRequestPending(true);
}

void MultiPlayerMenuFrameOnlineSquad::OnRejectInvitation()
{
    DebugLog("\nPlatoon invite rejected\n");
    uint8_t request[12] = {};
    Put16(request, RS_PLATOON_INVITATION_REJECTED);
    Put64(request + 4, pendingInvitation);
    SendRaw(request, sizeof(request));
    // A refusal also reports the player as not ready, as a second message after the rejection.
    uint8_t notReady[2];
    Put16(notReady, RS_REQUEST_REFUSED);
    SendRaw(notReady, sizeof(notReady));
    pendingInvitation = 0;
    mayInvite = 1;
}

void MultiPlayerMenuFrameOnlineSquad::OnPlatoonInvitationRejected(const uint8_t* packet, int length)
{
    if (!packet || length < kUserId + 8)
        return;
    const int64_t invitee = Read64(packet, length, kUserId);
    DebugLog("\nGOT PLATOON INVITATION REJECTED FROM %lld\n", static_cast<long long>(invitee));
    // Frees a place under the invitation limit, and SelectMember can offer to invite this player
    // again. An unknown id is ignored.
    if (SquadMemberButton* button = FindMember(invitee))
        button->pendingInvitation = 0;
}

MultiPlayerMenuFrameOnlineSquad* GetMultiPlayerMenuFrameOnlineSquad() { return MultiPlayerMenuFrameOnlineSquad::GetInstance(); }
