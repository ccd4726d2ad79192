/*
 * Shows the player's brigade as a scrolling column of rows between the top and bottom bars, and
 * drives it by posting requests and polling for their end. Input ends in RequestMembers,
 * RunMemberAction or LeaveBrigade, which post to the server and set pending marks. Update waits
 * until the client is idle and then either rebuilds the rows from the profile or, after an action,
 * first asks for the list again. The tab, page and searchText fields describe the next list
 * request, while requestPending, actionPending and leavePending tell Update what to do with the
 * reply. A pressed row copies its member into selectedMember, and the popup and its actions work
 * from that copy.
 */
#include "Menus/BrigadeMenuFrames.h"

#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/MenuNavigation.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/GameUpdate/SocialSquadrons.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteEditBox.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Strings/WString.h"

#include <algorithm>
#include <cstdio>
#include <string>

using namespace brigade_pages;

namespace brigade_details_detail
{
// Colours are four bytes, red, green, blue and alpha. The lengths below are art pixels and go
// through MenuScaled where they are used.
constexpr uint8_t kDetailsRed[4] = {255, 0, 0, 255};
constexpr uint8_t kDetailsYellow[4] = {255, 255, 0, 255};
constexpr uint8_t kDetailsPurple[4] = {128, 0, 128, 255};
constexpr uint8_t kDetailsWhite[4] = {255, 255, 255, 255};
constexpr int kDetailsSearchBoxWidth = 200;
constexpr int kDetailsTabWidth = 100, kDetailsTabIcon = 148, kDetailsRejectAllInset = 150;
constexpr int kDetailsPopupW = 900, kDetailsPopupH = 400, kDetailsPopupFrame = 109;
constexpr int kDetailsPopupTitleY = 40, kDetailsPopupNameY = 60, kDetailsPopupRankY = 100, kDetailsPopupButtonsY = 240, kDetailsKickBelow = 80;
constexpr int kDetailsPopupButtonWidth = 160, kDetailsPopupButtonGap = 20;
constexpr float kDetailsDisabledAlpha = 0.2f;

// Turns a button's user pointer back into the page. The pointer must have been stored as a
// BrigadeDetailsMenuFrame*, as `this` is in this class: the base has two parents, so a pointer to
// one of them sent through void* could come back at the wrong address.
BrigadeDetailsMenuFrame* DetailsFrame(void* frame) { return static_cast<BrigadeDetailsMenuFrame*>(frame); }

// Null covers both cases the callers treat alike: nobody is signed in, or the user's brigade id is
// 0. A non-null result therefore has a brigade id that can go straight into a request.
const UserInfo* PlayerWithBrigade()
{
    const UserInfo* user = GetProfile()->GetCurrentUser();
    return user && user->squad.id != 0 ? user : nullptr;
}

// The rank's text and colour (an empty text for a plain member).
void ShowRank(SpriteLabel* label, int rank)
{
    if (rank == 2)
    {
        label->SetTextId(BrigadeDetailsListEntry::kTextRankOwner);
        label->SetColor(kDetailsYellow);
    }
    else if (rank == 1)
    {
        label->SetTextId(BrigadeDetailsListEntry::kTextRankOfficer);
        label->SetColor(kDetailsPurple);
    }
    else
    {
        label->SetText(u"");
        label->SetColor(kDetailsWhite);
    }
}

// Formats into a local buffer and returns an owning string, so a caller may pass c_str() of the
// result to a label within the same statement.
std::u16string LevelText(int level)
{
    char16_t out[64] = {};
    WStringFormatV(out, 64, "Lvl. %d", level);
    return out;
}
} // namespace brigade_details_detail

using namespace brigade_details_detail;

// --- a row of the list -------------------------------------------------------------------------------------------

BrigadeDetailsListEntry::BrigadeDetailsListEntry(BrigadeDetailsMenuFrame* frame)
    : MenuPanel(14, kFrame, 0, MENU_LAYOUT_STACKED, MenuScaled(kWidth), MenuScaled(kHeight)), owner(frame)
{
    std::snprintf(name, sizeof(name), "BrigadeDetailsListEntry");
    SetStretchedFrame(kFrame);
    sizeMode = MENU_SIZE_FIXED;
    nameLabel = RowLabel(this, 1, MENU_ALIGN_LEFT | MENU_ALIGN_TOP, MenuScaled(40), MenuScaled(20));
    rankLabel = RowLabel(this, 0, MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER, MenuScaled(40), MenuScaled(70));
    levelLabel = RowLabel(this, 1, MENU_ALIGN_RIGHT | MENU_ALIGN_TOP, MenuScaled(560), MenuScaled(60));
    levelLabel->SetColor(kDetailsRed);
    manageLabel = RowLabel(this, 0, MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER, width / 2, MenuScaled(70));
    manageLabel->SetTextId(kTextManage);
    manageLabel->SetColor(kDetailsRed);
    manageLabel->Hide();
    // The button has no caption and takes the row's full size, so a press anywhere on the row
    // reaches OnPressed. Its user pointer is the row, not the page.
    pressButton = new SpriteButton(static_cast<const char16_t*>(u""), nullptr);
    pressButton->anchorMode = MENU_ANCHOR_OFFSET;
    pressButton->baseX = pressButton->baseY = 0;
    pressButton->fixedWidth = width;
    pressButton->fixedHeight = height;
    pressButton->UpdateSize();
    pressButton->userData = this;
    pressButton->onClick = [](void* row) { static_cast<BrigadeDetailsListEntry*>(row)->OnPressed(); };
    AddItem(pressButton);
}

// Clears whichever of the row's pointers names the item that is going away, then lets the panel do
// its own part. A control added to the class as a pointer member needs an entry here, or the
// pointer would outlive its item.
void BrigadeDetailsListEntry::ForgetItem(MenuItem* item)
{
    MenuItem** members[] = {reinterpret_cast<MenuItem**>(&nameLabel), reinterpret_cast<MenuItem**>(&rankLabel),
                            reinterpret_cast<MenuItem**>(&levelLabel), reinterpret_cast<MenuItem**>(&manageLabel),
                            reinterpret_cast<MenuItem**>(&pressButton)};
    for (MenuItem** member : members)
        if (*member == item)
            *member = nullptr;
    MenuPanel::ForgetItem(item);
}

// Keeps a copy of the record, so the row does not depend on the profile's list, which later
// replies replace. The hint goes by rank: an officer (1) sees it on plain members (0) only, an
// owner (2) on ranks 0 and 1.
void BrigadeDetailsListEntry::SetMember(const UserInfo& user, int playerRank)
{
    member = user;
    manageLabel->Hide();
    if (user.rank < playerRank)
        manageLabel->Show();
    // A join request overrides what the rank decided: it shows the request mark and loses the
    // manage hint, even though its rank may be below the player's.
    if (user.requestId != 0)
    {
        rankLabel->SetTextId(kTextRequest);
        rankLabel->SetColor(kDetailsRed);
        manageLabel->Hide();
    }
    else
        ShowRank(rankLabel, user.rank);
    levelLabel->SetText(LevelText(user.level).c_str());
    // The cut is only for the row, where a long name would run into the other labels; a shorter
    // name passes whole. The popup shows the name in full.
    nameLabel->SetText(user.userName.substr(0, kNameChars).c_str());
}

// The player's rank is read again at the press, not remembered from the time the row was filled,
// so a change of rank in the profile counts at once.
void BrigadeDetailsListEntry::OnPressed()
{
    if (!owner || member.rank >= BrigadeDetailsMenuFrame::PlayerRank())
        return;
    // Copied by value because the list, and this row with it, can be rebuilt while the popup still
    // needs the member.
    owner->selectedMember = member;
    owner->OpenMemberActions();
}

// --- the frame ---------------------------------------------------------------------------------------------------

BrigadeDetailsMenuFrame* BrigadeDetailsMenuFrame::GetInstance() { return MenuFrameSingleton<BrigadeDetailsMenuFrame>::Get(); }
BrigadeDetailsMenuFrame* BrigadeDetailsMenuFrame::GetInstanceIfAny()
{
    return MenuFrameSingleton<BrigadeDetailsMenuFrame>::GetIfAny();
}
void BrigadeDetailsMenuFrame::ReleaseInstance() { MenuFrameSingleton<BrigadeDetailsMenuFrame>::Release(this); }

// Reads the current profile on each call. Without a brigade the result is 0, the same as for a
// plain member, so all the officer controls stay away.
int BrigadeDetailsMenuFrame::PlayerRank()
{
    const UserInfo* user = PlayerWithBrigade();
    return user ? user->squad.rank : 0;
}

BrigadeDetailsMenuFrame::BrigadeDetailsMenuFrame() : BaseMenuFrame("BrigadeDetailsMenuFrame", kFrameType, true)
{
    coversScene = 1;
    // The page puts its own caption in the middle of the top bar, so the shared title gives way to
    // it.
    if (title)
        title->Hide();
    if (menuButton)
        menuButton->Hide();
    const int W = width, H = height;
    const int topH = topBar ? topBar->height : 0, bottomH = bottomBar ? bottomBar->height : 0;
    // The controls go into the bars when the frame has them and into the frame itself otherwise.
    // The offsets below are relative to the parent chosen here.
    MenuContainer* top = topBar ? static_cast<MenuContainer*>(topBar) : this;
    MenuContainer* bottom = bottomBar ? static_cast<MenuContainer*>(bottomBar) : this;
    const int bottomTop = bottomBar ? 0 : H - bottomH;

    titleLabel = RowLabel(top, 1, MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER, W / 2, topH / 2);
    titleLabel->SetTextId(kTextTitle);
    TopBarButton** tabs[2] = {&membersTab, &requestsTab};
    const int tabTexts[2] = {kTextMembersTab, kTextRequestsTab};
    // The tabs run rightwards from 10 art pixels past the back button, or from 10 when there is
    // none. Each step uses the width the button really got.
    int tabX = (backButton ? backButton->x + backButton->width : 0) + MenuScaled(10);
    for (int i = 0; i < 2; ++i)
    {
        TopBarButton* button = new TopBarButton(tabTexts[i], MenuScaled(kDetailsTabWidth), kDetailsTabIcon);
        button->anchorMode = MENU_ANCHOR_OFFSET;
        button->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
        button->baseX = tabX;
        button->baseY = 0;
        button->pressedFrame = kTabFramePressed;
        button->userData = this;
        // The tag is the tab number SetTab expects, so a single callback can serve both tabs by
        // asking the sender.
        button->tag = i;
        button->onClickSender = [](void* f, SpriteButton* sender) { DetailsFrame(f)->SetTab(sender->tag); };
        top->AddItem(button);
        tabX += button->width + MenuScaled(10);
        *tabs[i] = button;
    }
    rejectAllButton = new TopBarButton(kTextRejectAll, MenuScaled(kDetailsTabWidth * 2), -1);
    rejectAllButton->anchorMode = MENU_ANCHOR_OFFSET;
    rejectAllButton->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_TOP;
    // With right alignment this is the button's right edge, 150 art pixels in from the frame's
    // side.
    rejectAllButton->baseX = W - MenuScaled(kDetailsRejectAllInset);
    rejectAllButton->baseY = 0;
    rejectAllButton->confirmTextId = kTextRejectAllConfirm;
    rejectAllButton->userData = this;
    rejectAllButton->onClick = [](void* f) { DetailsFrame(f)->RejectAllRequests(); };
    top->AddItem(rejectAllButton);

    // The list fills the height left between the bars. The lower limit of 1 keeps the panel from
    // getting a zero or negative height on a very low screen.
    list = new MenuPanel(nullptr, MENU_LAYOUT_COLUMN, W, std::max(1, H - topH - bottomH));
    std::snprintf(list->name, sizeof(list->name), "brigadeMemberList");
    list->anchorMode = MENU_ANCHOR_FIXED;
    list->sizeMode = MENU_SIZE_SCROLLABLE;
    list->spacingY = MenuScaled(10);
    list->baseX = 0;
    list->baseY = topH;
    AddItem(list);

    // The bottom row is laid out around the middle of the screen: the search box and the total end
    // 10 art pixels left of it, the search button starts 10 right of it, and the clear button
    // follows at the search button's real width.
    totalLabel = RowLabel(bottom, 0, MENU_ALIGN_RIGHT | MENU_ALIGN_TOP, W / 2 - MenuScaled(10), bottomTop + MenuScaled(50));
    searchBox = new SpriteEditBox(nullptr, float(MenuScaled(kDetailsSearchBoxWidth)));
    searchBox->anchorMode = MENU_ANCHOR_OFFSET;
    searchBox->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_TOP;
    searchBox->baseX = W / 2 - MenuScaled(10);
    searchBox->baseY = bottomTop;
    // Each typed character becomes one byte in searchText, so 255 characters and the terminating
    // zero just fill its 256 bytes.
    searchBox->SetMaxLength(kSearchCapacity - 1);
    bottom->AddItem(searchBox);
    searchButton = PageButton(bottom, kTextSearch, this, [](void* f) { DetailsFrame(f)->Search(); });
    searchButton->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    searchButton->baseX = W / 2 + MenuScaled(10);
    searchButton->baseY = bottomTop;
    clearButton = PageButton(bottom, kTextClear, this, [](void* f) { DetailsFrame(f)->ClearSearch(); });
    clearButton->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    clearButton->baseX = searchButton->baseX + searchButton->width + MenuScaled(10);
    clearButton->baseY = bottomTop;
    leaveButton = PageButton(bottom, kTextLeave, this, [](void* f) { DetailsFrame(f)->LeaveBrigade(); });
    leaveButton->confirmTextId = kTextLeaveConfirm;
    leaveButton->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    leaveButton->baseX = MenuScaled(40);
    leaveButton->baseY = bottomTop + MenuScaled(10);

    // The member popup.
    const int pw = MenuScaled(kDetailsPopupW), ph = MenuScaled(kDetailsPopupH);
    popup = new MenuPanel(14, kDetailsPopupFrame, 0, MENU_LAYOUT_STACKED, pw, ph);
    std::snprintf(popup->name, sizeof(popup->name), "brigadeMemberPopup");
    popup->SetStretchedFrame(kDetailsPopupFrame);
    popup->sizeMode = MENU_SIZE_FIXED;
    popup->anchorMode = MENU_ANCHOR_FIXED;
    popup->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    popup->baseX = W / 2;
    popup->baseY = H / 2;
    AddItem(popup);
    SpriteLabel* heading = RowLabel(popup, 1, MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER, pw / 2, MenuScaled(kDetailsPopupTitleY));
    heading->SetTextId(kTextPopupTitle);
    popupName = RowLabel(popup, 1, MENU_ALIGN_HCENTER | MENU_ALIGN_TOP, pw / 2, MenuScaled(kDetailsPopupNameY));
    popupRank = RowLabel(popup, 0, MENU_ALIGN_HCENTER | MENU_ALIGN_TOP, pw / 2, MenuScaled(kDetailsPopupRankY));
    struct PopupButton
    {
        ResizableSpriteButton** slot;
        int textId;
        MenuCallback action;
        int column; // -1 left of the middle, 1 right of it, 0 centred
        int row;
    };
    // Approve and promote share one place, as do reject and demote. That works because
    // OpenMemberActions shows only one of the two pairs at a time.
    const PopupButton buttons[] = {
        {&approveButton, kTextApprove, [](void* f) { DetailsFrame(f)->ApproveMember(); }, -1, 0},
        {&rejectButton, kTextReject, [](void* f) { DetailsFrame(f)->RejectMember(); }, 1, 0},
        {&promoteButton, kTextPromote, [](void* f) { DetailsFrame(f)->PromoteMember(); }, -1, 0},
        {&demoteButton, kTextDemote, [](void* f) { DetailsFrame(f)->DemoteMember(); }, 1, 0},
        {&kickButton, kTextKick, [](void* f) { DetailsFrame(f)->KickMember(); }, 0, 1},
    };
    // Distance from the popup's middle to the centre of a side button: 160 / 2 + 20 / 2 = 90 art
    // pixels. In the 900 wide popup the centres lie at 360 and 540, so buttons of the minimum
    // width span 280 to 440 and 460 to 620, with the 20 gap between them.
    const int half = MenuScaled(kDetailsPopupButtonWidth) / 2 + MenuScaled(kDetailsPopupButtonGap) / 2;
    for (const PopupButton& b : buttons)
    {
        ResizableSpriteButton* button = PageButton(popup, b.textId, this, b.action);
        button->minWidth = MenuScaled(kDetailsPopupButtonWidth);
        button->UpdateSize();
        button->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
        button->baseX = pw / 2 + b.column * half;
        button->baseY = MenuScaled(kDetailsPopupButtonsY) + b.row * MenuScaled(kDetailsKickBelow);
        *b.slot = button;
    }
    // Set after the loop, since kickButton gets its value only there; it is the one popup button
    // with a confirmation text.
    kickButton->confirmTextId = kTextKickConfirm;
    popup->Hide();

    SetPosition(0, 0);
    // The frame's column layout passes over fixed children: the popup places its own.
    popup->SetPosition(0, 0);
    if (backButton)
    {
        backButton->Show();
        // The list and the popup were added after the back button, so it is raised again in both
        // drawing and input order.
        PrioritizeChildInput(backButton);
        BringChildToFront(backButton);
    }
}

BrigadeDetailsMenuFrame::~BrigadeDetailsMenuFrame() = default;

// Clears the page's pointer to a control that is going away. This also covers the paging buttons,
// which come and go with each rebuild, and much of the page tests these pointers for null. A new
// control member belongs in this table.
void BrigadeDetailsMenuFrame::ForgetItem(MenuItem* item)
{
    MenuItem** members[] = {
        reinterpret_cast<MenuItem**>(&list),            reinterpret_cast<MenuItem**>(&previousPageButton),
        reinterpret_cast<MenuItem**>(&nextPageButton),  reinterpret_cast<MenuItem**>(&membersTab),
        reinterpret_cast<MenuItem**>(&requestsTab),     reinterpret_cast<MenuItem**>(&rejectAllButton),
        reinterpret_cast<MenuItem**>(&titleLabel),      reinterpret_cast<MenuItem**>(&totalLabel),
        reinterpret_cast<MenuItem**>(&searchBox),       reinterpret_cast<MenuItem**>(&searchButton),
        reinterpret_cast<MenuItem**>(&clearButton),     reinterpret_cast<MenuItem**>(&leaveButton),
        reinterpret_cast<MenuItem**>(&popup),           reinterpret_cast<MenuItem**>(&popupName),
        reinterpret_cast<MenuItem**>(&popupRank),       reinterpret_cast<MenuItem**>(&approveButton),
        reinterpret_cast<MenuItem**>(&rejectButton),    reinterpret_cast<MenuItem**>(&promoteButton),
        reinterpret_cast<MenuItem**>(&demoteButton),    reinterpret_cast<MenuItem**>(&kickButton),
    };
    for (MenuItem** member : members)
        if (*member == item)
            *member = nullptr;
    BaseMenuFrame::ForgetItem(item);
}

// Only drops the pointers; the buttons themselves belong to the list. It goes together with
// emptying the list, so that SetFocus does not reach for a button that has gone.
void BrigadeDetailsMenuFrame::ForgetPaging() { previousPageButton = nextPageButton = nullptr; }

// Hands the button the address of pageRequest: a press merely writes 1 or 2 there, and Update acts
// on it.
ResizableSpriteButton* BrigadeDetailsMenuFrame::MakePagingButton(int textId, int request)
{
    return PagingButton(list, textId, request, &pageRequest);
}

int BrigadeDetailsMenuFrame::GetEntryCount() const { return CountRows<BrigadeDetailsListEntry>(list); }

BrigadeDetailsListEntry* BrigadeDetailsMenuFrame::GetEntry(int index) const { return RowAt<BrigadeDetailsListEntry>(list, index); }

bool BrigadeDetailsMenuFrame::IsPopupShown() const { return popup && popup->visible; }

// --- requests ----------------------------------------------------------------------------------------------------

void BrigadeDetailsMenuFrame::RequestMembers()
{
    // The old rows go before the request is posted, so the page stays empty until the reply and no
    // row of the previous page or tab can be pressed meanwhile.
    list->RemoveAllChildren(true);
    ForgetPaging();
    // The focus may have been on one of the rows just removed; the back button stays through every
    // rebuild.
    focusedItem = backButton;
    requestPending = 1;
    if (const UserInfo* user = PlayerWithBrigade())
    {
        GetSocialSquadrons()->RequestSquadMembers(static_cast<int32_t>(user->squad.id), page, searchText, tab);
        return;
    }
    // Without a brigade nothing was posted, so the mark is taken back before leaving. Otherwise
    // Update would wait for a reply and rebuild the list from old data.
    requestPending = 0;
    MenuManager::GetInstance()->GoBack();
}

// Rank 0 sees neither the tabs nor the reject-all button. The latter also needs the requests tab,
// so both the rank and the tab must be right before this is called.
void BrigadeDetailsMenuFrame::ShowTabs()
{
    const bool officer = PlayerRank() > 0;
    for (TopBarButton* button : {membersTab, requestsTab})
    {
        if (!button)
            continue;
        if (officer)
            button->Show();
        else
            button->Hide();
    }
    if (officer && tab == 1)
        rejectAllButton->Show();
    else
        rejectAllButton->Hide();
}

// Pressing the selected tab does nothing and asks for nothing. A new frame starts at -1, which
// matches neither tab, so its first SetTab(0) goes through, sets both tab pictures and requests
// the list.
void BrigadeDetailsMenuFrame::SetTab(int next)
{
    if (next == tab)
        return;
    tab = next;
    membersTab->normalFrame = tab == 0 ? kTabFrameSelected : kTabFrameIdle;
    requestsTab->normalFrame = tab == 1 ? kTabFrameSelected : kTabFrameIdle;
    if (tab == 1)
        rejectAllButton->Show();
    else
        rejectAllButton->Hide();
    RequestMembers();
}

void BrigadeDetailsMenuFrame::Search()
{
    // The text is stored even when the client is busy. In that case no list is asked for here, and
    // the next list request carries the new text.
    NarrowInto(searchBox->GetText(), searchText, sizeof(searchText));
    if (ClientIdle())
    {
        // A search can have fewer pages than the list before it, so it starts at the first one.
        page = 0;
        RequestMembers();
    }
}

// Both the box and the stored text must be emptied: requests use searchText, not the box.
void BrigadeDetailsMenuFrame::ClearSearch()
{
    searchBox->SetText(u"");
    searchText[0] = 0;
    if (ClientIdle())
    {
        page = 0;
        RequestMembers();
    }
}

// The popup and the list take turns on screen, so closing one always brings back the other.
// Calling it with the popup already closed only shows the list again, which is why leaving and
// going back can call it without a check.
void BrigadeDetailsMenuFrame::ClosePopup()
{
    popup->Hide();
    list->Show();
}

// Sets up the shared popup for selectedMember. The buttons keep their state from the last member
// shown, so they are shown or hidden anew each time. For an owner (2), an officer (1) gives kick
// and demote, and a plain member (0) gives kick, promote and a dimmed demote.
void BrigadeDetailsMenuFrame::OpenMemberActions()
{
    const int playerRank = PlayerRank();
    popupName->SetText(selectedMember.userName.c_str());
    approveButton->Hide();
    rejectButton->Hide();
    if (selectedMember.requestId != 0)
    {
        popupRank->SetTextId(BrigadeDetailsListEntry::kTextRequest);
        popupRank->SetColor(kDetailsRed);
        if (playerRank > 0)
        {
            promoteButton->Hide();
            demoteButton->Hide();
            kickButton->Hide();
            approveButton->Show();
            rejectButton->Show();
        }
    }
    else
    {
        ShowRank(popupRank, selectedMember.rank);
        if (selectedMember.rank < playerRank)
        {
            kickButton->Show();
            if (selectedMember.rank == 0)
                promoteButton->Show();
            else
                promoteButton->Hide();
            demoteButton->Show();
            // A plain member has no lower rank to go to, so demote stays in its place but is
            // disabled and faint. The other branch must undo both, as the same button serves the
            // next member.
            if (selectedMember.rank == 0)
            {
                demoteButton->Disable();
                demoteButton->alpha = kDetailsDisabledAlpha;
            }
            else
            {
                demoteButton->Enable();
                demoteButton->alpha = 1.0f;
            }
        }
        else
        {
            kickButton->Hide();
            promoteButton->Hide();
            demoteButton->Hide();
        }
    }
    // The popup is placed after its buttons have been chosen, then put above the page and first in
    // line for input. The list is hidden so that its rows take no presses behind it.
    popup->Show();
    popup->SetPosition(0, 0);
    BringChildToFront(popup);
    PrioritizeChildInput(popup);
    list->Hide();
    SetFocus(approveButton, popup);
}

// The idle check comes first because only one request may be under way; a busy client brings the
// alert and leaves the popup open for another try.
void BrigadeDetailsMenuFrame::RunMemberAction(int (*post)(int32_t, int32_t), int32_t otherUserId)
{
    if (!ClientIdle())
    {
        MenuManager::GetInstance()->ShowAlertById(kTextBusy);
        return;
    }
    const UserInfo* user = PlayerWithBrigade();
    if (!user)
        return;
    post(static_cast<int32_t>(user->squad.id), otherUserId);
    // Both marks are needed: requestPending makes Update wait for the reply, and actionPending
    // makes it fetch the list again, since the profile still holds the members from before the
    // action.
    requestPending = actionPending = 1;
    ClosePopup();
}

void BrigadeDetailsMenuFrame::ApproveMember() { RunMemberAction(&RequestApproveUser, int32_t(selectedMember.id)); }
void BrigadeDetailsMenuFrame::RejectMember() { RunMemberAction(&RequestRejectUser, int32_t(selectedMember.id)); }
void BrigadeDetailsMenuFrame::PromoteMember() { RunMemberAction(&RequestPromoteUser, int32_t(selectedMember.id)); }
void BrigadeDetailsMenuFrame::DemoteMember() { RunMemberAction(&RequestDemoteUser, int32_t(selectedMember.id)); }
void BrigadeDetailsMenuFrame::KickMember() { RunMemberAction(&RequestKickUser, int32_t(selectedMember.id)); }
// Passes -1 in place of a user id, so one post stands for all the requests instead of one for each
// row.
void BrigadeDetailsMenuFrame::RejectAllRequests() { RunMemberAction(&RequestRejectUser, -1); }

void BrigadeDetailsMenuFrame::LeaveBrigade()
{
    if (!ClientIdle())
    {
        MenuManager::GetInstance()->ShowAlertById(kTextBusy);
        return;
    }
    RequestLeaveSquad();
    // The third mark makes Update look at the outcome before anything else, because a successful
    // leave closes the page while a failed one reloads the list.
    requestPending = actionPending = leavePending = 1;
    ClosePopup();
}

// --- life-cycle --------------------------------------------------------------------------------------------------

void BrigadeDetailsMenuFrame::OnEnter()
{
    total = 0;
    page = 0;
    searchText[0] = 0;
    // Every visit starts with no search, in the box as well as in the stored text.
    if (searchBox)
        searchBox->SetText(u"");
    // Without an idle client the page could not ask for its list, so it is left again at once and
    // the rest of the entry is skipped.
    if (!ClientIdle())
    {
        MenuManager* menus = MenuManager::GetInstance();
        menus->GoBack();
        menus->ShowAlertById(kTextBusy);
        return;
    }
    BaseMenuFrame::OnEnter();
    ShowTabs();
    // A change of tab asks for the list itself; otherwise it is asked here.
    const bool changed = tab != 0;
    SetTab(0);
    if (!changed)
        RequestMembers();
    ShowTabs();
}

void BrigadeDetailsMenuFrame::OnLeave()
{
    ClosePopup();
    ForgetPaging();
}

void BrigadeDetailsMenuFrame::Back()
{
    ClosePopup();
    MenuManager::GetInstance()->GoBack();
}

// The children get the release first. Only one that nobody took and that fell outside the popup
// closes it, and the result still tells the caller just what the base reported.
bool BrigadeDetailsMenuFrame::OnPointerUp(int px, int py)
{
    const bool taken = BaseMenuFrame::OnPointerUp(px, py);
    if (!taken && IsPopupShown() && !popup->Contains(px, py, 0, 0))
        ClosePopup();
    return taken;
}

// Moves the page on once the client has settled. After a kick, for example, the first idle step
// finds actionPending and requests the list, which keeps requestPending at 1; the next idle step
// finds no action and rebuilds the rows.
void BrigadeDetailsMenuFrame::Update()
{
    BaseMenuFrame::Update();
    if (requestPending && ClientIdle())
    {
        if (leavePending)
        {
            leavePending = 0;
            CommandStatus newest;
            GetServerCommand()->GetLastError(&newest);
            if (newest.errorCode == 0)
            {
                requestPending = actionPending = 0;
                if (const UserInfo* user = GetProfile()->GetCurrentUser())
                {
                    // The leave was accepted, so the local profile is brought in line: a copy of
                    // the user loses its brigade, rank and request and replaces the current one.
                    UserInfo changed = *user;
                    changed.squad = SquadInfo();
                    changed.rank = 0;
                    changed.requestId = 0;
                    GetProfile()->SetCurrentUser(changed);
                }
                MenuManager::GetInstance()->GoBack();
                return;
            }
            // A failed leave keeps the brigade: the list is asked for again below.
        }
        if (actionPending)
        {
            RequestMembers();
            actionPending = 0;
        }
        else
        {
            requestPending = 0;
            // A search that finds nobody is told by its own alert and leaves the profile's last list in place:
            // the page then lists nobody rather than the rows of the list before.
            CommandStatus newest;
            // The order of the tests matters: newest is filled by the call in the middle and read
            // only if that succeeds. The command is compared so that another request's error does
            // not empty the list.
            const bool foundNobody = searchText[0] && GetServerCommand()->GetNewestCommandStatus(&newest) &&
                                     newest.hasError && newest.command == kMembersCommand;
            RebuildMembers(foundNobody);
        }
    }
    // The paging press is carried out here and not in the button's own callback, because
    // RequestMembers removes that very button. Clearing pageRequest makes one press count once.
    if (pageRequest == 1 || pageRequest == 2)
    {
        page = NextPage(page, total, pageRequest);
        pageRequest = 0;
        RequestMembers();
    }
}

// Replaces the rows with the profile's current page. The total counts all pages while the
// profile's list holds one, so the label and the paging go by total and the rows by the list.
void BrigadeDetailsMenuFrame::RebuildMembers(bool none)
{
    Profile* profile = GetProfile();
    total = none ? 0 : profile->GetSquadMembersTotal();
    if (total == 1)
        totalLabel->SetTextId(kTextOnlyMember);
    else
        totalLabel->SetText(CountText(kTextMembers, total).c_str());
    list->RemoveAllChildren(true);
    ForgetPaging();
    // Added before the rows, so it stands at the top of the column; the next button is added after
    // them and ends it.
    if (page > 0)
        previousPageButton = MakePagingButton(kTextPreviousPage, 2);
    const int playerRank = PlayerRank();
    const Array<UserInfo*>& members = profile->GetSquadMembers();
    for (int i = 0; !none && i < members.Length(); ++i)
    {
        BrigadeDetailsListEntry* row = new BrigadeDetailsListEntry(this);
        row->SetMember(*members[i], playerRank);
        list->AddItem(row);
    }
    // The test ignores the current page because paging wraps round. With 45 members there are
    // pages 0, 1 and 2, and next on page 2 leads back to 0; with 20 or fewer there is no button.
    if (total > kPageSize)
        nextPageButton = MakePagingButton(kTextNextPage, 1);
    SetPosition(0, 0);
    SetFocus(backButton, nullptr);
}

// Each change of focus also makes the next button, when there is one, usable again and links it
// downwards to the search button, so that moving by direction leads from the end of the list into
// the bottom bar.
void BrigadeDetailsMenuFrame::SetFocus(MenuItem* item, MenuItem* root)
{
    BaseMenuFrame::SetFocus(item, root);
    if (nextPageButton)
    {
        nextPageButton->Enable();
        nextPageButton->Show();
        if (searchButton)
            MenuManager::LinkItems(nextPageButton, searchButton, MENU_DIR_DOWN, true);
    }
}

void BrigadeDetailsMenuFrame::Draw()
{
    MenuFrame::Draw();
    // Drawn after the frame's items, so the busy look lies over the page for as long as a reply is
    // awaited.
    if (requestPending)
        DrawMenuBackground(true, 0.0f, 0.0f, 1.0f);
}
