#pragma once
// The platoon lobby (frame type 27): the room server's lobby for brigade members. Everyone in it is one row of
// the player list (the own row first when entered); players form platoons (a leader and up to five members) by
// invitation, talk in a chat (to the whole lobby, privately to one player, or to the own platoon), mark
// themselves ready, search for a match and challenge other platoons. It derives from the online room lobby and
// keeps its connection steps, wait popup, room details and match start; the room list gives way to the player
// list, the chat and a bar of platoon buttons.
//
// Room-server records are read only within the bytes received: a name inside its 32-byte field, a chat text by
// its stated length and the packet, a challenge list by its count and the packet. Names and texts that come
// from other players are shown as data and never used as a format. One instance, made on first use;
// ReleaseInstance deletes it. Main thread only.
#include "Menus/MultiPlayerMenuFrameOnline.h"
#include "SDK/DataStructures/Array.h"

#include <cstdint>
#include <string>

class ChallengeUserButton;
class MenuPanel;
class SpriteButton;
class SpriteButtonR;
class SpriteCheckbox;
class SpriteEditBox;
class SpriteLabel;
class SquadMemberButton;
struct ChallengeListEntry;

// The platoon records the lobby reads (little-endian; offset 0 holds the message id).
namespace platoon_data
{
constexpr int kMemberRoomValue = 2, kMemberUserId = 4, kMemberLeaderId = 12, kMemberValue = 20, kMemberLevel = 28;
constexpr int kMemberName = 52, kMemberNameBytes = 32, kMemberReady = 84;
constexpr int kMemberRecordBytes = 85; // a shorter player record is ignored
constexpr int kUserId = 4;             // 177, 178, 180, 183, 186, 187: the player the message is about
constexpr int kNewLeaderId = 12;       // 178
constexpr int kChatLength = 2, kChatSender = 4, kChatRecipient = 12, kChatFlag = 20, kChatText = 21;
// The challenge record (requests 199, 200, 201, 203 and message 199).
constexpr int kChallengeBytes = 46;
constexpr int kChallengeOptions = 2; // three option bytes: 1767, 1766, 1768
constexpr int kChallengeMode = 5, kChallengeLeader = 6, kChallengeName = 14, kChallengeNameBytes = 32;
// The challenge list (198): a 16-bit count at 2, then entries of 41 bytes from 4.
constexpr int kChallengeListCount = 2, kChallengeListEntries = 4;
// Answer and end messages (200, 201, 202, 204): the answering or ending platoon's leader at 2.
constexpr int kChallengeAnswerLeader = 2, kChallengeAnswerBytes = 10;
} // namespace platoon_data

// The player's brigade: a test client's test brigade id (its fifth command-line number, sign-extended),
// else the signed-in user's brigade; 0 without one.
int64_t GetPlayerBrigadeId();

class MultiPlayerMenuFrameOnlineSquad : public MultiPlayerMenuFrameOnline
{
public:
    static constexpr int kFrameType = 27;
    static constexpr int kPlatoonLimit = 6;   // a leader and five members
    static constexpr int kInviteLimit = 5;    // pending invitations that hide the invite button
    static constexpr int kChatLines = 199;    // lines kept once a new one is added
    static constexpr int kChatMaxChars = 255; // the chat box's length
    static constexpr int kCaptionChars = 16;
    static constexpr int kChallengeNameChars = 20;
    // Texts.
    static constexpr int kTextChallenge = 126;
    static constexpr int kTextCancel = 128;
    static constexpr int kTextAccept = 235;
    static constexpr int kTextRefresh = 236;
    static constexpr int kTextJoiningRoom = 295;
    static constexpr int kTextAnyMode = 369;
    static constexpr int kTextSearching = 461;
    static constexpr int kTextHiddenA = 1137, kTextHiddenB = 1138, kTextNoticeStatus = 1139;
    static constexpr int kTextLeave = 1140, kTextChatHint = 1141;
    static constexpr int kTextInvitation = 1142, kTextInviteAccept = 1143, kTextDecline = 1144;
    static constexpr int kTextFailed1 = 1146, kTextFailed4 = 1147, kTextFailed3 = 1148, kTextFailed2 = 1149;
    static constexpr int kTextFailed8 = 1150, kTextFailed7 = 1151, kTextFailedOther = 1152;
    static constexpr int kTextLeftPlatoon = 1154, kTextJoinedPlatoon = 1155;
    static constexpr int kTextEntered = 1157, kTextEnteredInRoom = 1158, kTextLeftLobby = 1159;
    static constexpr int kTextNotReady = 1160, kTextReady = 1161, kTextChatTitle = 1162;
    static constexpr int kTextStart = 1575;
    static constexpr int kTextLookingUpRoom = 1657;
    static constexpr int kTextSearchA = 1678, kTextSearchB = 1782;
    static constexpr int kTextCancelChallenge = 1762, kTextSendChallenge = 1763, kTextChallengeTitle = 1765;
    static constexpr int kTextOption1766 = 1766, kTextOption1767 = 1767, kTextOption1768 = 1768;
    static constexpr int kTextChallenged = 1769, kTextChallengedMode = 1770;
    static constexpr int kTextSent = 1771, kTextSentWait = 1772, kTextAcceptedStart = 1773, kTextAccepted = 1774;
    static constexpr int kTextDeclined = 1775, kTextChoose = 1776, kTextChooseCount = 1777, kTextNoTarget = 1778;
    // Chat colours.
    static constexpr uint8_t kColourWhite[4] = {255, 255, 255, 255};
    static constexpr uint8_t kColourLobby[4] = {111, 200, 58, 255};
    static constexpr uint8_t kColourOwnPlatoon[4] = {237, 149, 35, 255};
    static constexpr uint8_t kColourPlatoon[4] = {255, 255, 0, 255};
    static constexpr uint8_t kColourWhisper[4] = {255, 0, 0, 255};

    // Challenge states.
    static constexpr uint8_t CHALLENGE_IDLE = 0, CHALLENGE_CHOOSING = 1, CHALLENGE_SENT = 2, CHALLENGE_ACCEPTED = 3,
                             CHALLENGE_ENDING = 5, CHALLENGE_TAKEN = 7;
    // Mode kinds of the three mode boxes, in order TDM, CTB, KOH.
    static constexpr uint8_t kModeKinds[3] = {4, 6, 5};

    static MultiPlayerMenuFrameOnlineSquad* GetInstance();
    void ReleaseInstance() override;
    ~MultiPlayerMenuFrameOnlineSquad() override;

    void Draw() override;
    void Update() override;
    bool OnPointerUp(int px, int py) override;
    void OnEnter() override;
    void OnLeave() override;
    void Back() override;
    bool OnBackKey() override
    {
        Back();
        return true;
    }
    bool WantsOverlayUpdate() override { return true; }

    // --- the room events -------------------------------------------------------------------------------------
    void UpdateListItems(const uint8_t* record, int length) override;
    void RoomEvent10() override;
    void OnRoomFailed(uint16_t failType) override;
    void OnSquadMemberJoined(const uint8_t* packet, int length) override;
    void OnSquadMemberChanged(const uint8_t* packet, int length) override;
    void OnRequestAnswer(const uint8_t* packet, int length, int value) override;
    void OnSquadMemberLeft(const uint8_t* packet, int length) override;
    void RoomEvent17() override;
    void OnChatMessage(const uint8_t* packet, int length, const char* text) override;
    void OnPlatoonInvitation(const uint8_t* packet, int length) override;
    void OnPlatoonInvitationRejected(const uint8_t* packet, int length) override;
    void OnChallengeInvitation(const uint8_t* packet, int length) override;
    void OnChallengeStatus(const uint8_t* packet, int length) override;
    void OnChallengeAnswer(const uint8_t* packet, int length) override;
    void OnChallengeEnded(const uint8_t* packet, int length) override;
    void RequestLeave() override;
    void ShowJoinWait() override;
    virtual void SelectMember(SquadMemberButton* member);

    // IKeyboardListener: a typed chat line is sent; closing empties the box.
    void OnTextEntered(const char16_t* text) override;
    void OnKeyboardClosed(const char16_t* value) override;

    // --- the player list and the chat -------------------------------------------------------------------------
    int64_t LocalUserId() const { return localUserId; }
    SquadMemberButton* FindMember(int64_t userId) const;
    SquadMemberButton* FindMemberOrSelf(int64_t userId) const;
    // The local player's name for the local id, else the member button's caption, else "NOTFOUND".
    std::string FindMemberName(int64_t userId) const;
    void AddChatLine(const char16_t* text, const uint8_t colour[4]);
    int ChatLineCount() const;
    const char16_t* ChatLineText(int index) const;
    const uint8_t* ChatLineColour(int index) const;
    void RebuildPlatoons();
    void UpdateBottomButtons(bool inPlatoon);
    void RemoveMember(int64_t userId);
    // The shown name of a player record: a brigade tag stripped when he is in a room (within the name's bytes).
    static std::string ShownRecordName(const uint8_t* nameField, int bytes, uint16_t roomValue);
    // A popup button is offered (frames 218 to 222).
    bool PopupOffers(int frame) const;

    // --- the bottom bar and the popup's actions -----------------------------------------------------------------
    void OnSearchPressed();
    void OnSearch2Pressed();
    void OnLeavePlatoon();
    void OnReadyPressed();
    void OnJoinMemberRoom();
    void OnKickMember();
    void OnWhisperMember();
    void OnPlatoonChatMember();

    // --- invitations and challenges -------------------------------------------------------------------------------
    void OnInviteMember();
    void OnAcceptInvitation();
    void OnRejectInvitation();
    void OnOpenChallenge();
    void ShowChallengePanel(bool show);
    void SelectChallengeTarget(ChallengeUserButton* button);
    void DeselectChallengeTargets();
    void ResetChallengeOptions();
    void UpdateChallengeText();
    void OnSendChallenge();
    void OnStartChallenge();
    void OnCancelChallenge();
    void OnRefreshChallenges();
    void OnAcceptChallenge();
    void OnRejectChallenge();
    void OnModeTicked(SpriteCheckbox* box);
    void OnModeUnticked(SpriteCheckbox* box);
    int ChallengeCount() const { return challengeButtons.Length(); }
    ChallengeUserButton* ChallengeAt(int index) const;

    // The state of the lobby (tests read it).
    int64_t localUserId = 0;
    Array<SquadMemberButton*> memberButtons;
    SquadMemberButton* ownButton = nullptr;
    SquadMemberButton* selectedMember = nullptr;
    int64_t chatRecipient = 0;
    uint8_t chatFlag = 0;
    int64_t pendingInvitation = 0;
    int roomCountdown = 0; // frames
    uint16_t roomValue = 0;
    uint8_t chatAutoScroll = 0;
    uint8_t mayInvite = 1;
    uint8_t challengeState = CHALLENGE_IDLE;
    int64_t challengeTarget = 0;
    int64_t incomingChallenger = 0;
    uint8_t modeKind = 0;
    uint8_t challengeOptions[3] = {0, 1, 0}; // options 1767, 1766, 1768
    Array<ChallengeUserButton*> challengeButtons;
    // The room record copied for the room details.
    uint8_t roomRecordCopy[room_data::kRecordBytes + 4] = {};

    MenuPanel* background = nullptr;
    MenuPanel* mainPanel = nullptr;
    MenuPanel* topBar = nullptr;
    MenuPanel* bottomBar = nullptr;
    SpriteLabel* brigadeLabel = nullptr;
    MenuPanel* playerList = nullptr;
    MenuPanel* chatList = nullptr;
    SpriteLabel* chatTitle = nullptr;
    SpriteEditBox* chatEdit = nullptr;
    MenuPanel* leftGroup = nullptr;
    MenuPanel* rightGroup = nullptr;
    MenuPanel* noticePanel = nullptr;
    SpriteLabel* noticeStatus = nullptr;
    MenuPanel* memberPopup = nullptr;
    SpriteButton* popupButtons[5] = {}; // frames 218 to 222
    SpriteButton* hiddenButtons[2] = {};
    SpriteButton* searchAButton = nullptr;
    SpriteButton* searchBButton = nullptr;
    SpriteButton* challengeButton = nullptr;
    SpriteButton* cancelChallengeButton = nullptr;
    SpriteButton* leaveButton = nullptr;
    SpriteButton* readyButton = nullptr;
    MenuPanel* challengePanel = nullptr;
    MenuPanel* challengeList = nullptr;
    MenuPanel* challengeRight = nullptr;
    SpriteLabel* challengeStatus = nullptr;
    MenuPanel* optionsPanel = nullptr;
    SpriteCheckbox* optionBoxes[3] = {}; // 1767, 1766, 1768
    SpriteCheckbox* modeBoxes[3] = {};   // TDM, CTB, KOH
    SpriteButton* startButton = nullptr;
    SpriteButton* panelCancelButton = nullptr;
    SpriteButton* sendChallengeButton = nullptr;
    SpriteButton* refreshButton = nullptr;

private:
    friend class MenuFrameSingleton<MultiPlayerMenuFrameOnlineSquad>;
    MultiPlayerMenuFrameOnlineSquad();
    void BuildBars();
    void BuildChat();
    void BuildPopup();
    void BuildChallengePanel();
    void RemoveAllMembers();
    void SetReadyLook(bool ready);
    void ShowPopupButton(int frame, bool show);
    void ClearChallengeList();
    void SendRaw(const uint8_t* packet, int length);
    // One diagnostic line with the centres of the controls a scripted run clicks (window pixels).
    void LogLayout() const;
    void SendChallengeRecord(uint16_t id, int64_t leader, bool withChoices);
    const ChallengeListEntry* ChallengeEntryOf(int64_t leaderId) const;
    SpriteButton* AddBarButton(MenuPanel* group, int frame, int textId, void (*action)(void*));
};
