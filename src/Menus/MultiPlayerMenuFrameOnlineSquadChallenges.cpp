// The platoon lobby's challenges: the challenge panel (the list of platoons the room server names, the mode and
// option boxes, start, cancel, challenge and refresh) and the negotiation with the other platoon.
#include "Menus/MultiPlayerMenuFrameOnlineSquad.h"

#include "Game/Network/NetworkGameHandler.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/CustomControls/LobbyButtons.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMode/GameModeKindName.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteCheckbox.h"
#include "SDK/Menus/menu_controls/SpriteEditBox.h"
#include "SDK/Menus/menu_controls/SpriteKeyboard.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Strings/WString.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace platoon_data;

namespace
{
// Builds the challenge panel and runs the exchange in which two platoons agree on a match. On the
// challenging side, OnOpenChallenge requests the list, OnChallengeStatus turns it into buttons,
// SelectChallengeTarget stores the picked leader id, and OnSendChallenge, OnChallengeAnswer and
// OnStartChallenge carry the talk to its start. On the challenged side, OnChallengeInvitation
// opens an alert whose two buttons send the answer. challengeState is shared by both sides, while
// challengeTarget holds the platoon being challenged and incomingChallenger the one that
// challenges. UpdateChallengeText derives the status text from state, target and list, so it has
// to run after they change.
constexpr int kChallengePanelFrame = 109;
constexpr uint8_t kChallengePanelFill[4] = {0, 0, 0, 255};
// Menu units, not pixels: they go through ChallengeU before they are used in the layout.
constexpr int kStripHeight = 100, kTitleTop = 20, kListTop = 40, kListBottom = 60;
constexpr int kBoxWidth = 280;
constexpr int kTickedFrame = 154, kUntickedFrame = 153;
constexpr int kStartFrame = 209, kCancelFrame = 210, kSendFrame = 470, kRefreshFrame = 202;

int ChallengeU(int units) { return MenuScaled(units); }

// Reads a little-endian 64-bit id. A null packet, a negative offset or a field that does not fit
// gives 0, which callers cannot tell from a stored 0. With offset 2 the packet needs at least 10
// bytes.
int64_t ChallengeRead64(const uint8_t* packet, int length, int at)
{
    if (!packet || at < 0 || at + 8 > length)
        return 0;
    uint64_t value = 0;
    // Starts at the highest byte, so each shift makes room for the next lower one. The unsigned
    // type keeps the shifts well defined for ids with the top bit set.
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | packet[at + i];
    return static_cast<int64_t>(value);
}

// Stops at the first zero byte or after the given number of bytes, so an unterminated field is not
// read past its end. Each byte becomes the code unit of the same value; no UTF-8 decoding takes
// place.
std::u16string ChallengeWiden(const char* text, size_t bytes)
{
    std::u16string out;
    // The cast through uint8_t prevents sign extension: byte 0xE9 becomes 0x00E9 and not 0xFFE9
    // where char is signed.
    for (size_t i = 0; i < bytes && text[i]; ++i)
        out += static_cast<char16_t>(static_cast<uint8_t>(text[i]));
    return out;
}

// The length of kinds picks the argument count: one letter passes a, two pass a and b, and other
// lengths pass all four texts. A new caller should therefore use one, two or four letters. Format
// characters after the 63rd are dropped.
std::u16string ChallengeFormat(const char* format, const char* kinds, const std::u16string& a,
                               const std::u16string& b = u"", const std::u16string& c = u"",
                               const std::u16string& d = u"")
{
    // The format is ours; the texts (localized texts, names from peers) are arguments only.
    char16_t out[1024] = {};
    const size_t n = std::strlen(kinds);
    char16_t wideFormat[64] = {};
    for (int i = 0; format[i] && i < 63; ++i)
        wideFormat[i] = static_cast<char16_t>(format[i]);
    if (n == 1)
        WStringFormatChecked(out, 1024, wideFormat, kinds, a.c_str());
    else if (n == 2)
        WStringFormatChecked(out, 1024, wideFormat, kinds, a.c_str(), b.c_str());
    else
        WStringFormatChecked(out, 1024, wideFormat, kinds, a.c_str(), b.c_str(), c.c_str(), d.c_str());
    return out;
}

// Here the localized text itself is the format and the name is only its argument, so a percent
// sign in a player's name is not interpreted.
std::u16string LocalizedWith(int textId, const std::u16string& text)
{
    char16_t out[512] = {};
    WStringFormatChecked(out, 512, MenuManager::TextOfId(textId), "w", text.c_str());
    return out;
}

std::u16string LocalizedWithNumber(int textId, int value)
{
    char16_t out[512] = {};
    WStringFormatChecked(out, 512, MenuManager::TextOfId(textId), "d", value);
    return out;
}

MultiPlayerMenuFrameOnlineSquad* ChallengeFrame(void* frame) { return static_cast<MultiPlayerMenuFrameOnlineSquad*>(frame); }

// A sender of another type becomes null in the cast. SelectChallengeTarget finds null in no list
// and, while choosing, clears the target.
void PickTarget(void* frame, SpriteButton* sender)
{
    ChallengeFrame(frame)->SelectChallengeTarget(dynamic_cast<ChallengeUserButton*>(sender));
}
} // namespace

// Creates the controls once and leaves the panel hidden. The other challenge methods use these
// pointers without null checks, so this must have run before them.
void MultiPlayerMenuFrameOnlineSquad::BuildChallengePanel()
{
    const int W = ScreenWidth, H = ScreenHeight;
    challengePanel = new MenuPanel(14, kChallengePanelFrame, 0, MENU_LAYOUT_STACKED, W, H);
    std::snprintf(challengePanel->name, sizeof(challengePanel->name), "challengePanel");
    challengePanel->anchorMode = MENU_ANCHOR_FIXED;
    challengePanel->sizeMode = MENU_SIZE_FIXED;
    challengePanel->colorFill = 1;
    std::memcpy(challengePanel->fillColor, kChallengePanelFill, 4);
    challengePanel->blocksInput = 1;
    SpriteLabel* title = new SpriteLabel(0, kTextChallengeTitle, nullptr, 0);
    title->anchorMode = MENU_ANCHOR_OFFSET;
    title->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    title->baseX = W / 2;
    title->baseY = ChallengeU(kTitleTop);
    challengePanel->AddItem(title);
    // The two columns share the width left after 100 units. At one pixel per unit and a 1024 by
    // 768 screen, halfW is (1024 - 100) / 2 = 462 and halfH is 768 - 60 - 60 - 100 = 548. The
    // lower bound of 1 keeps the sizes positive on very small screens.
    const int halfW = std::max(1, (W - ChallengeU(100)) / 2);
    const int top = ChallengeU(kTitleTop + kListTop);
    const int halfH = std::max(1, H - top - ChallengeU(kListBottom) - ChallengeU(kStripHeight));
    challengeList = new MenuPanel(nullptr, MENU_LAYOUT_COLUMN, halfW, halfH);
    std::snprintf(challengeList->name, sizeof(challengeList->name), "challengeList");
    challengeList->anchorMode = MENU_ANCHOR_OFFSET;
    challengeList->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    challengeList->baseX = W / 4;
    challengeList->baseY = top;
    challengePanel->AddItem(challengeList);
    challengeRight = new MenuPanel(nullptr, MENU_LAYOUT_STACKED, halfW, halfH);
    challengeRight->anchorMode = MENU_ANCHOR_OFFSET;
    challengeRight->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    challengeRight->baseX = 3 * W / 4;
    challengeRight->baseY = top;
    challengePanel->AddItem(challengeRight);
    challengeStatus = new SpriteLabel(1, u"Challenge Other Platoons", nullptr, 0);
    challengeStatus->anchorMode = MENU_ANCHOR_OFFSET;
    challengeStatus->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    challengeStatus->baseX = halfW / 2;
    challengeStatus->baseY = ChallengeU(20);
    challengeRight->AddItem(challengeStatus);
    // The options take the lower seven tenths of the right column and start at three tenths, which
    // leaves the top for the status text. With halfH 548 the panel is 383 high and starts at 164.
    optionsPanel = new MenuPanel(nullptr, MENU_LAYOUT_COLUMN, halfW, std::max(1, halfH * 7 / 10));
    optionsPanel->anchorMode = MENU_ANCHOR_OFFSET;
    optionsPanel->baseY = halfH * 3 / 10;
    challengeRight->AddItem(optionsPanel);
    optionsPanel->AddItem(new MenuSpacer(ChallengeU(10), ChallengeU(20), nullptr));
    const int optionTexts[3] = {kTextOption1766, kTextOption1767, kTextOption1768};
    const int optionSlots[3] = {1, 0, 2}; // the boxes list 1766 first; the bytes go 1767, 1766, 1768
    for (int i = 0; i < 3; ++i)
    {
        SpriteCheckbox* box = new SpriteCheckbox(optionTexts[i], nullptr, kTickedFrame, kUntickedFrame, false, 14);
        box->SetMinWidth(ChallengeU(kBoxWidth));
        box->userData = this;
        // The tag is the index into challengeOptions, not the row on screen: the first row shows
        // text 1766 and writes byte 1. optionBoxes uses the same index, so ResetChallengeOptions
        // can walk both arrays together.
        box->tag = optionSlots[i];
        box->onTicked = [](void* frame, MenuItem* item) { ChallengeFrame(frame)->challengeOptions[item->tag] = 1; };
        box->onUnticked = [](void* frame, MenuItem* item) { ChallengeFrame(frame)->challengeOptions[item->tag] = 0; };
        optionBoxes[optionSlots[i]] = box;
        optionsPanel->AddItem(box);
    }
    static const char16_t* const kModeNames[3] = {u"TDM", u"CTB", u"KOH"};
    for (int i = 0; i < 3; ++i)
    {
        SpriteCheckbox* box = new SpriteCheckbox(kModeNames[i], nullptr, kTickedFrame, kUntickedFrame, false, 14);
        box->SetMinWidth(ChallengeU(kBoxWidth));
        box->userData = this;
        // The tag is the mode kind as it goes into the record: 4, 6 and 5 for the three rows.
        // OnModeTicked copies it straight into modeKind.
        box->tag = kModeKinds[i];
        box->onTicked = [](void* frame, MenuItem* item) {
            ChallengeFrame(frame)->OnModeTicked(static_cast<SpriteCheckbox*>(item));
        };
        box->onUnticked = [](void* frame, MenuItem* item) {
            ChallengeFrame(frame)->OnModeUnticked(static_cast<SpriteCheckbox*>(item));
        };
        modeBoxes[i] = box;
        optionsPanel->AddItem(box);
    }
    MenuPanel* strip = new MenuPanel(nullptr, MENU_LAYOUT_ROW);
    strip->sizeMode = MENU_SIZE_GROW;
    strip->spacingX = ChallengeU(20);
    strip->anchorMode = MENU_ANCHOR_OFFSET;
    strip->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    strip->baseX = W / 2;
    strip->baseY = H - ChallengeU(kStripHeight) / 2;
    challengePanel->AddItem(strip);
    // The lambdas passed as actions capture nothing, so they convert to plain function pointers;
    // the frame reaches them through userData.
    auto button = [&](int frame, int textId, void (*action)(void*)) {
        SpriteButton* made = new SpriteButton(14, frame, 0, textId, nullptr, 0);
        made->userData = this;
        made->onClick = action;
        made->showsFocus = 1;
        strip->AddItem(made);
        return made;
    };
    startButton = button(kStartFrame, kTextStart, [](void* f) { ChallengeFrame(f)->OnStartChallenge(); });
    panelCancelButton = button(kCancelFrame, kTextCancel, [](void* f) { ChallengeFrame(f)->OnCancelChallenge(); });
    sendChallengeButton = button(kSendFrame, kTextSendChallenge, [](void* f) { ChallengeFrame(f)->OnSendChallenge(); });
    refreshButton = button(kRefreshFrame, kTextRefresh, [](void* f) { ChallengeFrame(f)->OnRefreshChallenges(); });
    challengePanel->Hide();
    AddItem(challengePanel);
}

ChallengeUserButton* MultiPlayerMenuFrameOnlineSquad::ChallengeAt(int index) const
{
    return index >= 0 && index < challengeButtons.Length() ? challengeButtons[index] : nullptr;
}

// Returns a pointer into the button's own entry, or null for an unlisted leader. It is valid only
// until ClearChallengeList runs, so callers copy the name out and do not keep the pointer.
const ChallengeListEntry* MultiPlayerMenuFrameOnlineSquad::ChallengeEntryOf(int64_t leaderId) const
{
    for (ChallengeUserButton* button : challengeButtons)
        if (button->entry.leaderId == leaderId)
            return &button->entry;
    return nullptr;
}

void MultiPlayerMenuFrameOnlineSquad::ClearChallengeList()
{
    // challengeButtons points at the children removed here, so both containers must be emptied
    // together. Other methods dereference every element of the array.
    challengeList->RemoveAllChildren(true);
    challengeButtons.Clear();
}

// Returns to "any mode", which is kind 0 shown with all three mode boxes ticked, and to the option
// bytes 0, 1, 0. Bytes and boxes are set in the same call so that what is shown matches what would
// be sent.
void MultiPlayerMenuFrameOnlineSquad::ResetChallengeOptions()
{
    modeKind = 0;
    for (SpriteCheckbox* box : modeBoxes)
        box->SetTicked(true);
    challengeOptions[0] = 0; // 1767
    challengeOptions[1] = 1; // 1766
    challengeOptions[2] = 0; // 1768
    for (int i = 0; i < 3; ++i)
        optionBoxes[i]->SetTicked(challengeOptions[i] != 0);
}

// Makes the boxes exclusive: the ticked one sets modeKind and the others are unticked. Going from
// TDM to KOH changes modeKind from 4 to 5 and clears the TDM box.
void MultiPlayerMenuFrameOnlineSquad::OnModeTicked(SpriteCheckbox* box)
{
    if (!box)
        return;
    modeKind = static_cast<uint8_t>(box->tag);
    for (SpriteCheckbox* other : modeBoxes)
        if (other != box)
            other->SetTicked(false);
}

// Unticking the chosen mode returns to kind 0, this time with no box ticked. When kind is already
// 0 the box is ticked again and becomes the choice: unticking CTB while all are ticked gives
// modeKind 6 and clears TDM and KOH.
void MultiPlayerMenuFrameOnlineSquad::OnModeUnticked(SpriteCheckbox* box)
{
    if (!box)
        return;
    if (modeKind != 0 && modeKind == box->tag)
    {
        modeKind = 0;
        return;
    }
    if (modeKind == 0)
    {
        // From "any" (all ticked), unticking one mode keeps only that mode.
        box->SetTicked(true);
        OnModeTicked(box);
    }
}

void MultiPlayerMenuFrameOnlineSquad::OnOpenChallenge()
{
    ShowChallengePanel(true);
    NetworkGameHandler::GetInstance().GetRoomConnection().RequestChallengeList();
    challengeState = CHALLENGE_CHOOSING;
    // Forgetting the earlier challenger lets the next invitation open an alert; while this id is
    // nonzero, OnChallengeInvitation declines by itself.
    incomingChallenger = 0;
    challengeTarget = 0;
}

// Showing the panel also resets the options and enters the choosing state, so a caller that needs
// another state must set it afterwards. Hiding returns to idle.
void MultiPlayerMenuFrameOnlineSquad::ShowChallengePanel(bool show)
{
    if (show)
    {
        // Ends any typing in the chat box before the panel takes over the input.
        SpriteEditBox::EndEdit();
        challengePanel->Show();
        BringChildToFront(challengePanel);
        PrioritizeChildInput(challengePanel);
        sendChallengeButton->Hide();
        startButton->Hide();
        refreshButton->Show();
        challengeState = CHALLENGE_CHOOSING;
        SetFocus(panelCancelButton, nullptr);
        ResetChallengeOptions();
    }
    else
    {
        challengePanel->Hide();
        challengeState = CHALLENGE_IDLE;
        // The focus must leave the panel's cancel button, which has just been hidden with its
        // panel.
        SetFocus(searchAButton, nullptr);
    }
    UpdateChallengeText();
}

// Rebuilds the list from scratch. A null or too short packet leaves it empty.
void MultiPlayerMenuFrameOnlineSquad::OnChallengeStatus(const uint8_t* packet, int length)
{
    ClearChallengeList();
    challengeList->AddItem(new MenuSpacer(ChallengeU(10), ChallengeU(20), nullptr));
    if (packet && length >= kChallengeListEntries)
    {
        const int stated = packet[kChallengeListCount] | packet[kChallengeListCount + 1] << 8;
        // The count is only as good as the packet: entries it does not hold are not read.
        const int held = (length - kChallengeListEntries) / ChallengeListEntry::kBytes;
        const int count = std::min(stated, held);
        for (int i = 0; i < count; ++i)
        {
            ChallengeListEntry entry;
            if (!entry.Read(packet + kChallengeListEntries + i * ChallengeListEntry::kBytes, ChallengeListEntry::kBytes))
                break;
            ChallengeUserButton* button = new ChallengeUserButton(entry, ChallengeUserButton::CaptionOf(entry).c_str());
            button->userData = this;
            button->onClickSender = &PickTarget;
            challengeList->AddItem(button);
            challengeButtons.Add(button);
            challengeList->AddItem(new MenuSpacer(ChallengeU(10), ChallengeU(10), nullptr));
        }
    }
    challengeList->SetPosition(challengePanel->x, challengePanel->y);
    // The old buttons are gone, so the selection is found again by leader id. If that platoon has
    // left the list, null is passed and the target is cleared. This works only while choosing; in
    // other states SelectChallengeTarget returns at once and the target id stays.
    if (challengeTarget != 0)
    {
        ChallengeUserButton* again = nullptr;
        for (ChallengeUserButton* button : challengeButtons)
            if (button->entry.leaderId == challengeTarget)
                again = button;
        SelectChallengeTarget(again);
    }
}

void MultiPlayerMenuFrameOnlineSquad::DeselectChallengeTargets()
{
    for (ChallengeUserButton* button : challengeButtons)
        button->SetSelected(false);
}

// Ignored outside the choosing state, so a click in the list cannot change the target while an
// answer is awaited or after it was accepted.
void MultiPlayerMenuFrameOnlineSquad::SelectChallengeTarget(ChallengeUserButton* button)
{
    if (challengeState != CHALLENGE_CHOOSING)
        return;
    DeselectChallengeTargets();
    // Membership is tested by comparing pointers, so button is dereferenced only once it is known
    // to be in the current list. Null never matches.
    bool found = false;
    for (ChallengeUserButton* listed : challengeButtons)
        found = found || listed == button;
    if (found)
    {
        button->SetSelected(true);
        sendChallengeButton->Show();
        challengeTarget = button->entry.leaderId;
    }
    else
        challengeTarget = 0;
    UpdateChallengeText();
}

// Builds the 46-byte record shared by invitation, answer and start: id at 0, options at 2 to 4,
// mode at 5, leader at 6 to 13 and the name from 14. Numbers go out low byte first whatever the
// host's byte order.
void MultiPlayerMenuFrameOnlineSquad::SendChallengeRecord(uint16_t id, int64_t leader, bool withChoices)
{
    uint8_t record[kChallengeBytes] = {};
    record[0] = static_cast<uint8_t>(id);
    record[1] = static_cast<uint8_t>(id >> 8);
    if (withChoices)
    {
        record[kChallengeOptions] = challengeOptions[0];
        record[kChallengeOptions + 1] = challengeOptions[1];
        record[kChallengeOptions + 2] = challengeOptions[2];
        record[kChallengeMode] = modeKind;
    }
    else
        record[kChallengeOptions + 1] = 1; // an answer carries the options 0, 1, 0 and mode 0
    // For leader 0x0102, byte 6 becomes 2, byte 7 becomes 1 and the other six stay zero.
    for (int i = 0; i < 8; ++i)
        record[kChallengeLeader + i] = static_cast<uint8_t>(static_cast<uint64_t>(leader) >> (8 * i));
    // The name field stays zero: the server fills in the challenger's name.
    NetworkGameHandler::GetInstance().GetRoomConnection().SendPacket(record, sizeof(record));
}

void MultiPlayerMenuFrameOnlineSquad::OnSendChallenge()
{
    // The state must change before the text is updated: with the target still listed,
    // UpdateChallengeText then shows the waiting text and hides the challenge button.
    challengeState = CHALLENGE_SENT;
    SendChallengeRecord(RS_CHALLENGE_INVITATION, challengeTarget, true);
    UpdateChallengeText();
}

void MultiPlayerMenuFrameOnlineSquad::OnChallengeAnswer(const uint8_t* packet, int length)
{
    // Ten bytes cover the 16-bit id and the 8-byte leader, so the reads below stay within the
    // packet.
    if (!packet || length < kChallengeAnswerBytes)
        return;
    const uint16_t id = static_cast<uint16_t>(packet[0] | packet[1] << 8);
    const int64_t leader = ChallengeRead64(packet, length, kChallengeAnswerLeader);
    DebugLog("\nGOT CHALLENGE INVITATION ANSWER FROM %lld %s\n", static_cast<long long>(leader),
             id == RS_CHALLENGE_ANSWER_A ? "Accept" : "Reject");
    // Any id other than the accepting one is handled as a refusal, which puts the player back at
    // choosing with a fresh list.
    if (id == RS_CHALLENGE_ANSWER_A)
        challengeState = CHALLENGE_ACCEPTED;
    else
    {
        const ChallengeListEntry* entry = ChallengeEntryOf(leader);
        // A platoon that is no longer listed has no known name, so a fixed word stands in for it.
        const std::u16string name =
            entry ? ChallengeWiden(entry->name, ChallengeListEntry::kNameBytes) : std::u16string(u"Player");
        MenuManager::GetInstance()->ShowAlertText(ChallengeFormat("%w.", "w", LocalizedWith(kTextDeclined, name)).c_str());
        ShowChallengePanel(true);
        NetworkGameHandler::GetInstance().GetRoomConnection().RequestChallengeList();
        // These values are set after ShowChallengePanel, whose own text update still saw the
        // refused target. The update at the end of this method then shows the text for no target.
        challengeState = CHALLENGE_CHOOSING;
        incomingChallenger = 0;
        challengeTarget = 0;
    }
    if (challengeState == CHALLENGE_ACCEPTED)
    {
        startButton->Show();
        sendChallengeButton->Hide();
        refreshButton->Hide();
        SetFocus(startButton, nullptr);
    }
    UpdateChallengeText();
}

// Sends the options and mode as they stand at this moment, not a copy kept from the invitation.
void MultiPlayerMenuFrameOnlineSquad::OnStartChallenge()
{
    SendChallengeRecord(RS_CHALLENGE_START, challengeTarget, true);
    challengeState = CHALLENGE_CHOOSING;
}

// Handles a challenge from another platoon. The whole record must be present, because mode, leader
// and name are read from fixed offsets up to byte 45.
void MultiPlayerMenuFrameOnlineSquad::OnChallengeInvitation(const uint8_t* packet, int length)
{
    if (!packet || length < kChallengeBytes)
        return;
    const int64_t challenger = ChallengeRead64(packet, length, kChallengeLeader);
    if (incomingChallenger != 0)
    {
        // One challenge at a time: a second one is declined without asking.
        SendChallengeRecord(RS_CHALLENGE_ANSWER_B, challenger, false);
        return;
    }
    DebugLog("\nGOT CHALLENGE INVITATION\n");
    // The name is terminated within its 32 bytes, whatever the packet holds there.
    char name[kChallengeNameBytes + 1] = {};
    std::memcpy(name, packet + kChallengeName, kChallengeNameBytes);
    // At most 31 characters survive: a name that fills all 32 bytes loses its last one.
    name[kChallengeNameBytes - 1] = 0;
    // Read as signed, so bytes from 128 up count as negative and are shown as "any mode", just
    // like 0. Byte 200, for instance, becomes -56.
    const int kind = static_cast<int8_t>(packet[kChallengeMode]);
    std::u16string mode;
    if (kind <= 0)
        mode = MenuManager::TextOfId(kTextAnyMode);
    else
        mode = ChallengeWiden(GetGameModeKindName(kind), 16);
    const std::u16string text = ChallengeFormat("%w.\n %w\n %w %w", "wwww", MenuManager::TextOfId(kTextChallenged),
                                                ChallengeWiden(name, kChallengeNameBytes),
                                                MenuManager::TextOfId(kTextChallengedMode), mode);
    MenuManager* manager = MenuManager::GetInstance();
    manager->ShowAlertTextWithCaptions(text.c_str(), this, [](void* f) { ChallengeFrame(f)->OnAcceptChallenge(); },
                                       [](void* f) { ChallengeFrame(f)->OnRejectChallenge(); }, kTextAccept,
                                       kTextDecline);
    // Both alert actions read this id when a button is pressed. It also marks the challenge as
    // open, so later ones are declined.
    incomingChallenger = challenger;
    // Hides the keyboard if one exists, so that it does not stay up together with the alert.
    if (SpriteKeyboard* keyboard = manager->GetKeyboardIfAny())
        keyboard->Hide();
}

// incomingChallenger stays set after accepting, so further challenges are declined until
// OnChallengeEnded clears it.
void MultiPlayerMenuFrameOnlineSquad::OnAcceptChallenge()
{
    SendChallengeRecord(RS_CHALLENGE_ANSWER_A, incomingChallenger, false);
    challengeState = CHALLENGE_TAKEN;
    UpdateBottomButtons(ownButton->IsInPlatoon());
}

// The refusal goes out with the fixed options 0, 1, 0 and mode 0, as the local choices play no
// part in an answer.
void MultiPlayerMenuFrameOnlineSquad::OnRejectChallenge()
{
    SendChallengeRecord(RS_CHALLENGE_ANSWER_B, incomingChallenger, false);
    challengeState = CHALLENGE_IDLE;
}

// Sends the cancel message whatever the state, even if no challenge was sent yet. Only the id is
// filled in; the eight leader bytes stay zero.
void MultiPlayerMenuFrameOnlineSquad::OnCancelChallenge()
{
    challengePanel->Hide();
    challengeState = CHALLENGE_IDLE;
    UpdateChallengeText();
    uint8_t request[kChallengeAnswerBytes] = {};
    request[0] = static_cast<uint8_t>(RS_CHALLENGE_ENDED_A);
    request[1] = static_cast<uint8_t>(RS_CHALLENGE_ENDED_A >> 8);
    NetworkGameHandler::GetInstance().GetRoomConnection().SendPacket(request, sizeof(request));
    if (ownButton->IsInPlatoon())
        UpdateBottomButtons(true);
    else
        UpdateBottomButtons(false);
    SetFocus(searchAButton, nullptr);
}

void MultiPlayerMenuFrameOnlineSquad::OnRefreshChallenges() { NetworkGameHandler::GetInstance().GetRoomConnection().RequestChallengeList(); }

// Handles two endings: ENDED_A is a cancelled challenge and leads back to the lobby's buttons,
// while ENDED_B leads on to the match with the wait popup.
void MultiPlayerMenuFrameOnlineSquad::OnChallengeEnded(const uint8_t* packet, int length)
{
    if (!packet || length < kChallengeAnswerBytes)
        return;
    const uint16_t id = static_cast<uint16_t>(packet[0] | packet[1] << 8);
    const int64_t leader = ChallengeRead64(packet, length, kChallengeAnswerLeader);
    DebugLog("\nGOT CHALLENGE INVITATION %s FROM %lld\n", id == RS_CHALLENGE_ENDED_A ? "CANCELED" : "ENDED",
             static_cast<long long>(leader));
    MenuManager* manager = MenuManager::GetInstance();
    // The alert is closed only while an incoming challenge is noted, since another alert could be
    // open. The test must come before incomingChallenger is cleared below.
    if (id == RS_CHALLENGE_ENDED_A && incomingChallenger != 0 && manager->IsAlertOpen())
        manager->CloseAlert();
    // The ending state holds during ShowJoinWait and the pending mark; idle follows once they are
    // done.
    challengeState = CHALLENGE_ENDING;
    incomingChallenger = 0;
    challengeTarget = 0;
    if (id == RS_CHALLENGE_ENDED_B)
    {
        ShowJoinWait();
        NetworkGameHandler::GetInstance().SetRoomRequestPending(true);
    }
    challengeState = CHALLENGE_IDLE;
    if (id == RS_CHALLENGE_ENDED_B)
    {
        // The match is being set up: both groups stay hidden until it starts.
        challengePanel->Hide();
        SetFocus(backButton, nullptr);
    }
    else
    {
        UpdateBottomButtons(ownButton->IsInPlatoon());
        challengePanel->Hide();
        SetFocus(searchAButton, nullptr);
    }
    UpdateChallengeText();
}

// Picks text and controls from target, list and state. A target missing from the list counts as no
// target. In the idle, ending and taken states a listed target gives an empty text.
void MultiPlayerMenuFrameOnlineSquad::UpdateChallengeText()
{
    // Shown first in every case, so the options hidden by an accepted challenge come back with any
    // other state.
    optionsPanel->Show();
    const ChallengeListEntry* entry = challengeTarget != 0 ? ChallengeEntryOf(challengeTarget) : nullptr;
    const std::u16string name = entry ? ChallengeWiden(entry->name, ChallengeListEntry::kNameBytes) : std::u16string();
    std::u16string text;
    if (challengeTarget == 0 || !entry)
    {
        text = MenuManager::TextOfId(kTextNoTarget);
        challengeList->Show();
    }
    else if (challengeState == CHALLENGE_CHOOSING)
    {
        // A count of 0 leaves out the second sentence with the number.
        if (entry->count != 0)
            text = ChallengeFormat("%w.\n %w.", "ww", LocalizedWith(kTextChoose, name),
                                   LocalizedWithNumber(kTextChooseCount, entry->count));
        else
            text = ChallengeFormat("%w.", "w", LocalizedWith(kTextChoose, name));
        sendChallengeButton->Show();
    }
    else if (challengeState == CHALLENGE_SENT)
    {
        text = ChallengeFormat("%w. %w.", "ww", LocalizedWith(kTextSent, name), MenuManager::TextOfId(kTextSentWait));
        sendChallengeButton->Hide();
    }
    else if (challengeState == CHALLENGE_ACCEPTED)
    {
        text = ChallengeFormat("%w. %w.", "ww", LocalizedWith(kTextAccepted, name),
                               MenuManager::TextOfId(kTextAcceptedStart));
        optionsPanel->Hide();
        sendChallengeButton->Hide();
        challengeList->Hide();
    }
    // Wraps to the width of the list, which was built as wide as the right column, less 6 units.
    // The minimum of 1 keeps the width positive.
    challengeStatus->SetWrappedText(text.c_str(), std::max(1, challengeList->width - ChallengeU(6)));
    challengePanel->SetPosition(challengePanel->x, challengePanel->y);
}
