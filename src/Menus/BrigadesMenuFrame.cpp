/*
 * Shows the brigades a page at a time and lets the player search, ask to join, withdraw a request
 * or create a brigade. Clicks start a server command and set pending flags; Update waits until the
 * command has settled and then picks the next step: act on the result of a creation, reload after
 * a join or withdrawal, or rebuild the rows from the profile. A list thus travels from RequestList
 * through a wait in Update to RebuildList. Rows call back into the frame that owns them, while
 * paging buttons merely leave a number in pageRequest for Update to act on.
 */
#include "Menus/BrigadeMenuFrames.h"

#include "Menus/AccountMenuFrames.h"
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
#include <cstring>
#include <string>

namespace brigade_pages
{
// Pages count from 0. Request 1 goes forward and wraps to page 0 after the last one, 2 goes back
// and stops at 0, and other values keep the page.
int NextPage(int page, int total, int request)
{
    // A further page exists just when the pages up to this one hold fewer rows than total. With
    // total at 2 * kPageSize, page 0 gives 1, while page 1 compares 2 * kPageSize with itself and
    // wraps to 0. The product is taken in 64 bits so that it can't overflow an int.
    if (request == 1)
        return int64_t(page + 1) * kPageSize < total ? page + 1 : 0;
    if (request == 2)
        return page > 0 ? page - 1 : page;
    return page;
}

std::u16string CountText(int textId, int value)
{
    char16_t out[256] = {};
    // The "d" announces a single integer argument, so the text behind textId has to take one
    // number. The return copies the local buffer into an owning string; callers use its c_str()
    // within the same statement, before the temporary dies.
    WStringFormatChecked(out, 256, MenuManager::TextOfId(textId), "d", value);
    return out;
}

// Units below 0x100 keep their value as one byte, others become '?': U+00E9 yields byte 0xE9,
// U+0416 yields '?', and a surrogate pair yields two '?'. A null text gives an empty string.
void NarrowInto(const char16_t* text, char* out, size_t capacity)
{
    size_t n = 0;
    // The n + 1 keeps the last byte for the terminator: with capacity 4, "abcdef" ends as "abc".
    // The zero is written whatever the text, so capacity must be at least 1.
    for (const char16_t* c = text; c && *c && n + 1 < capacity; ++c)
        out[n++] = *c < 0x100 ? static_cast<char>(*c) : '?';
    out[n] = 0;
}

SpriteLabel* RowLabel(MenuContainer* parent, int font, uint32_t align, int bx, int by)
{
    SpriteLabel* label = new SpriteLabel(font, u"", nullptr, 0);
    label->anchorMode = MENU_ANCHOR_OFFSET;
    label->flags = align;
    label->baseX = bx;
    label->baseY = by;
    parent->AddItem(label);
    return label;
}

ResizableSpriteButton* PageButton(MenuContainer* parent, int textId, void* frame, void (*onClick)(void*))
{
    ResizableSpriteButton* button = new ResizableSpriteButton(-1, textId);
    button->SetStyle(14, 3, 4, 5, 1);
    button->UpdateSize();
    button->anchorMode = MENU_ANCHOR_OFFSET;
    // onClick is a plain function pointer and can't capture the frame, so the frame travels in
    // userData and comes back as the argument.
    button->userData = frame;
    button->onClick = onClick;
    parent->AddItem(button);
    return button;
}

// The gate in front of new commands. The frame's pending flags describe one command in flight, so
// a second one started before the first has settled would have its outcome mixed up with the
// first.
bool ClientIdle() { return GetServerCommand()->IsSettled(); }

ResizableSpriteButton* PagingButton(MenuPanel* list, int textId, int request, int* pageRequest)
{
    ResizableSpriteButton* button = new ResizableSpriteButton(-1, textId);
    button->minWidth = MenuScaled(kPagingWidth);
    button->UpdateSize();
    button->height = std::max(button->height, MenuScaled(kPagingHeight));
    button->userData = pageRequest;
    button->tag = request;
    // The click just stores the button's tag in the frame's pageRequest. Loading the page empties
    // the list that holds this very button, so that work waits for the frame's Update instead of
    // running inside the button's own handler. Clicks made while a command is running are dropped.
    button->onClickSender = [](void* request, SpriteButton* sender) {
        if (ClientIdle())
            *static_cast<int*>(request) = sender->tag;
    };
    list->AddItem(button);
    return button;
}
} // namespace brigade_pages

using namespace brigade_pages;

namespace brigades_list_detail
{
constexpr uint8_t kListRed[4] = {255, 0, 0, 255};
constexpr int kListSearchBoxWidth = 200;
constexpr int kListCreatePanelW = 800, kListCreatePanelH = 400, kListCreatePanelFrame = 110;
constexpr int kListCaptionY[2] = {80, 150};
constexpr int kListCaptionX = 40, kListBoxInset = 80, kListNameBoxWidth = 400, kListTagBoxWidth = 200;
constexpr int kListErrorBelowTag = 100, kListButtonsInset = 40, kListTitleY = 40;
constexpr int kListNameMax = 63, kListTagMax = 8;

BrigadesMenuFrame* ListFrame(void* frame) { return static_cast<BrigadesMenuFrame*>(frame); }

bool PlayerHasBrigade()
{
    // Without a current user the answer is no; a squad id of 0 stands for having no brigade.
    const UserInfo* user = GetProfile()->GetCurrentUser();
    return user && user->squad.id != 0;
}

} // namespace brigades_list_detail

using namespace brigades_list_detail;

// --- a row of the list -------------------------------------------------------------------------------------------

BrigadesListEntry::BrigadesListEntry(BrigadesMenuFrame* frame)
    : MenuPanel(14, kFrame, 0, MENU_LAYOUT_STACKED, MenuScaled(kWidth), MenuScaled(kHeight)), owner(frame)
{
    std::snprintf(name, sizeof(name), "BrigadesListEntry");
    SetStretchedFrame(kFrame);
    sizeMode = MENU_SIZE_FIXED;
    nameLabel = RowLabel(this, 1, MENU_ALIGN_LEFT | MENU_ALIGN_TOP, MenuScaled(140), MenuScaled(20));
    tagLabel = RowLabel(this, 1, MENU_ALIGN_LEFT | MENU_ALIGN_TOP, MenuScaled(40), MenuScaled(20));
    tagLabel->SetColor(kListRed);
    countLabel = RowLabel(this, 0, MENU_ALIGN_LEFT | MENU_ALIGN_TOP, MenuScaled(40), MenuScaled(60));
    countLabel->SetColor(kListRed);
    actionLabel = RowLabel(this, 0, MENU_ALIGN_RIGHT | MENU_ALIGN_TOP, MenuScaled(650), MenuScaled(60));
    actionLabel->SetColor(kListRed);
    pendingLabel = RowLabel(this, 0, MENU_ALIGN_LEFT | MENU_ALIGN_TOP, MenuScaled(40), MenuScaled(60));
    pendingLabel->SetTextId(kTextPending);
    pendingLabel->Hide();
    // An empty caption and the row's own width and height make this an invisible button over the
    // whole row, so a press on the labels counts as a press on the row.
    pressButton = new SpriteButton(static_cast<const char16_t*>(u""), nullptr);
    pressButton->anchorMode = MENU_ANCHOR_OFFSET;
    pressButton->baseX = pressButton->baseY = 0;
    pressButton->fixedWidth = width;
    pressButton->fixedHeight = height;
    pressButton->UpdateSize();
    pressButton->userData = this;
    pressButton->onClick = [](void* row) { static_cast<BrigadesListEntry*>(row)->OnPressed(); };
    AddItem(pressButton);
}

void BrigadesListEntry::ForgetItem(MenuItem* item)
{
    // A new child pointer of the row belongs in this table, or it would dangle once its item is
    // gone. The casts compare raw pointer values, which holds as long as MenuItem sits at the
    // start of each control's class.
    MenuItem** members[] = {reinterpret_cast<MenuItem**>(&nameLabel), reinterpret_cast<MenuItem**>(&tagLabel),
                            reinterpret_cast<MenuItem**>(&countLabel), reinterpret_cast<MenuItem**>(&actionLabel),
                            reinterpret_cast<MenuItem**>(&pendingLabel), reinterpret_cast<MenuItem**>(&pressButton)};
    for (MenuItem** member : members)
        if (*member == item)
            *member = nullptr;
    MenuPanel::ForgetItem(item);
}

void BrigadesListEntry::SetBrigade(const SquadInfo& brigade)
{
    brigadeId = brigade.id;
    pending = brigade.requestFlag;
    std::u16string tag = u"[" + brigade.tag + u"]";
    tagLabel->SetText(tag.c_str());
    nameLabel->SetText(brigade.name.c_str());
    // Counts of 0 and 1 both show the "only member" text; from 2 on the number is printed.
    if (brigade.memberCount < 2)
        countLabel->SetTextId(kTextOnlyMember);
    else
        countLabel->SetText(CountText(kTextMembers, brigade.memberCount).c_str());
    // Has to follow the count's text, whose width it uses: a count label at 40 that is 120 wide
    // puts the pending label at 40 + 120 + 4 = 164 when nothing is scaled.
    pendingLabel->baseX = countLabel->baseX + countLabel->width + MenuScaled(4);
    // The pending branch also strips the row's frame, and the other branch doesn't put it back.
    // RebuildList creates a new row for each brigade it shows, so a row doesn't change from one
    // state to the other.
    if (pending)
    {
        actionLabel->SetTextId(kTextWithdraw);
        pendingLabel->Show();
        // The pinned row stands in the top bar without its frame.
        drawMode = PANEL_DRAW_FRAME;
        bgFrame = -1;
    }
    else
    {
        actionLabel->SetTextId(kTextJoin);
        pendingLabel->Hide();
    }
}

void BrigadesListEntry::OnPressed()
{
    if (!owner)
        return;
    // The same button serves both actions; the flag stored by SetBrigade decides whether a press
    // withdraws the request or sends one.
    if (pending)
        owner->CancelJoinRequest();
    else
        owner->JoinBrigade(brigadeId);
}

// --- the frame ---------------------------------------------------------------------------------------------------

BrigadesMenuFrame* BrigadesMenuFrame::GetInstance() { return MenuFrameSingleton<BrigadesMenuFrame>::Get(); }
BrigadesMenuFrame* BrigadesMenuFrame::GetInstanceIfAny() { return MenuFrameSingleton<BrigadesMenuFrame>::GetIfAny(); }
void BrigadesMenuFrame::ReleaseInstance() { MenuFrameSingleton<BrigadesMenuFrame>::Release(this); }

BrigadesMenuFrame::BrigadesMenuFrame() : BaseMenuFrame("BrigadesMenuFrame", -1, true)
{
    coversScene = 1;
    if (title)
        title->Hide();
    if (menuButton)
        menuButton->Hide();
    const int W = width, H = height;
    // A missing bar counts as height 0, which leaves its space to the list.
    const int topH = topBar ? topBar->height : 0, bottomH = bottomBar ? bottomBar->height : 0;

    background = new MenuPanel(15, 0, 0, MENU_LAYOUT_STACKED, W, ScreenHeight);
    background->SetStretchedFrame(0);
    background->sizeMode = MENU_SIZE_FIXED;
    background->anchorMode = MENU_ANCHOR_FIXED;
    background->baseX = background->baseY = 0;
    AddItem(background);
    SendChildToBack(background);

    list = new MenuPanel(nullptr, MENU_LAYOUT_COLUMN, W, std::max(1, H - topH - bottomH));
    std::snprintf(list->name, sizeof(list->name), "brigadeList");
    list->anchorMode = MENU_ANCHOR_FIXED;
    list->sizeMode = MENU_SIZE_SCROLLABLE;
    list->spacingY = MenuScaled(10);
    list->baseX = 0;
    list->baseY = topH;
    AddItem(list);

    MenuContainer* bar = bottomBar ? static_cast<MenuContainer*>(bottomBar) : this;
    const int barTop = bottomBar ? 0 : H - bottomH;
    // The controls are laid out around the middle of the bar: total and search box are
    // right-aligned and end left of W / 2, the search and clear buttons are left-aligned and start
    // right of it. Translated captions can thus grow outwards without meeting.
    totalLabel = RowLabel(bar, 0, MENU_ALIGN_RIGHT | MENU_ALIGN_TOP, W / 2 - MenuScaled(20), barTop + MenuScaled(50));
    searchBox = new SpriteEditBox(nullptr, float(MenuScaled(kListSearchBoxWidth)));
    searchBox->anchorMode = MENU_ANCHOR_OFFSET;
    searchBox->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_TOP;
    searchBox->baseX = W / 2 - MenuScaled(10);
    searchBox->baseY = barTop;
    searchBox->SetMaxLength(kSearchCapacity - 1);
    bar->AddItem(searchBox);
    searchButton = PageButton(bar, kTextSearch, this, [](void* f) { ListFrame(f)->Search(); });
    searchButton->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    searchButton->baseX = W / 2 + MenuScaled(10);
    searchButton->baseY = barTop;
    clearButton = PageButton(bar, kTextClear, this, [](void* f) { ListFrame(f)->ClearSearch(); });
    clearButton->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    clearButton->baseX = searchButton->baseX + searchButton->width + MenuScaled(10);
    clearButton->baseY = barTop;
    createButton = PageButton(bar, kTextCreate, this, [](void* f) { ListFrame(f)->OpenCreatePanel(); });
    createButton->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    createButton->baseX = MenuScaled(40);
    createButton->baseY = barTop + MenuScaled(10);

    // The creation panel.
    const int pw = MenuScaled(kListCreatePanelW), ph = MenuScaled(kListCreatePanelH);
    createPanel = new MenuPanel(14, kListCreatePanelFrame, 0, MENU_LAYOUT_STACKED, pw, ph);
    std::snprintf(createPanel->name, sizeof(createPanel->name), "brigadeCreatePanel");
    createPanel->SetStretchedFrame(kListCreatePanelFrame);
    createPanel->sizeMode = MENU_SIZE_FIXED;
    createPanel->anchorMode = MENU_ANCHOR_FIXED;
    createPanel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    createPanel->baseX = W / 2;
    createPanel->baseY = H / 2;
    AddItem(createPanel);
    SpriteLabel* heading = RowLabel(createPanel, 1, MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER, pw / 2, MenuScaled(kListTitleY));
    heading->SetTextId(kTextCreateTitle);
    const int captions[2] = {kTextName, kTextTag};
    SpriteEditBox** boxes[2] = {&nameBox, &tagBox};
    const int boxWidths[2] = {kListNameBoxWidth, kListTagBoxWidth};
    for (int i = 0; i < 2; ++i)
    {
        SpriteLabel* caption =
            RowLabel(createPanel, 1, MENU_ALIGN_LEFT | MENU_ALIGN_TOP, MenuScaled(kListCaptionX), MenuScaled(kListCaptionY[i]));
        caption->SetTextId(captions[i]);
        SpriteEditBox* box = new SpriteEditBox(nullptr, float(MenuScaled(boxWidths[i])));
        box->anchorMode = MENU_ANCHOR_OFFSET;
        box->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_TOP;
        box->baseX = pw - MenuScaled(kListBoxInset);
        box->baseY = caption->baseY;
        box->SetMaxLength(i == 0 ? kListNameMax : kListTagMax);
        createPanel->AddItem(box);
        *boxes[i] = box;
    }
    SpriteEditBox::LinkEditBoxes(nameBox, tagBox, nullptr, nullptr);
    errorLabel = RowLabel(createPanel, 1, MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER, pw / 2,
                          MenuScaled(kListCaptionY[1]) + MenuScaled(kListErrorBelowTag));
    errorLabel->SetColor(kListRed);
    cancelCreateButton = PageButton(createPanel, kTextCancel, this, [](void* f) { ListFrame(f)->CloseCreatePanel(); });
    confirmCreateButton = PageButton(createPanel, kTextCreate, this, [](void* f) { ListFrame(f)->CreateBrigade(); });
    for (ResizableSpriteButton* button : {cancelCreateButton, confirmCreateButton})
    {
        button->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_BOTTOM;
        button->baseY = ph - MenuScaled(kListButtonsInset);
    }
    // The buttons are centred on the thirds of the panel: a width of 800 puts them at 266 and 533
    // after integer division.
    cancelCreateButton->baseX = pw / 3;
    confirmCreateButton->baseX = 2 * pw / 3;
    createPanel->Hide();

    SetPosition(0, 0);
    // The frame's column layout passes over fixed children: the panel places its own.
    createPanel->SetPosition(0, 0);
    if (backButton)
    {
        backButton->Show();
        PrioritizeChildInput(backButton);
        BringChildToFront(backButton);
    }
}

BrigadesMenuFrame::~BrigadesMenuFrame()
{
    // The pinned row lives in the top bar, which deletes it with the frame's children.
}

void BrigadesMenuFrame::ForgetItem(MenuItem* item)
{
    // Later code tests several of these pointers before use, such as pinnedRow and nextPageButton,
    // and relies on them becoming null here when their item goes away.
    MenuItem** members[] = {
        reinterpret_cast<MenuItem**>(&background),          reinterpret_cast<MenuItem**>(&list),
        reinterpret_cast<MenuItem**>(&previousPageButton),  reinterpret_cast<MenuItem**>(&nextPageButton),
        reinterpret_cast<MenuItem**>(&pinnedRow),           reinterpret_cast<MenuItem**>(&totalLabel),
        reinterpret_cast<MenuItem**>(&searchBox),           reinterpret_cast<MenuItem**>(&searchButton),
        reinterpret_cast<MenuItem**>(&clearButton),         reinterpret_cast<MenuItem**>(&createButton),
        reinterpret_cast<MenuItem**>(&createPanel),         reinterpret_cast<MenuItem**>(&nameBox),
        reinterpret_cast<MenuItem**>(&tagBox),              reinterpret_cast<MenuItem**>(&errorLabel),
        reinterpret_cast<MenuItem**>(&cancelCreateButton),  reinterpret_cast<MenuItem**>(&confirmCreateButton),
    };
    for (MenuItem** member : members)
        if (*member == item)
            *member = nullptr;
    BaseMenuFrame::ForgetItem(item);
}

// Goes with each emptying of the list. SetFocus touches nextPageButton whenever it isn't null, so
// a pointer left over from the removed buttons would be used on the next change of focus.
void BrigadesMenuFrame::ForgetPaging() { previousPageButton = nextPageButton = nullptr; }

ResizableSpriteButton* BrigadesMenuFrame::MakePagingButton(int textId, int request)
{
    return PagingButton(list, textId, request, &pageRequest);
}

// The pinned row isn't counted, as it hangs on the top bar or on the frame itself and not on the
// list.
int BrigadesMenuFrame::GetEntryCount() const { return CountRows<BrigadesListEntry>(list); }

BrigadesListEntry* BrigadesMenuFrame::GetEntry(int index) const { return RowAt<BrigadesListEntry>(list, index); }

// --- requests ----------------------------------------------------------------------------------------------------

void BrigadesMenuFrame::RequestList()
{
    // Focus has to leave the list before its children are removed, or focusedItem would still
    // point at a removed row or paging button.
    if (focusedItem && focusedItem->parent == list)
        SetFocus(backButton, nullptr);
    list->RemoveAllChildren(true);
    ForgetPaging();
    // Tells Update that an answer is due. The pinned row stays on screen meanwhile and is replaced
    // in RebuildList.
    requestPending = 1;
    GetSocialSquadrons()->RequestSquadList(page, searchText);
}

void BrigadesMenuFrame::Search()
{
    // With nothing typed, the button opens the box for input instead of searching; ClearSearch is
    // the way back to the full list.
    if (searchBox->GetText()[0] == 0)
    {
        searchBox->BeginEdit();
        return;
    }
    // The text is taken over even when the client is busy and no request goes out; the next
    // RequestList, for instance from a paging click, then uses it. The page returns to 0 because a
    // narrower result may not reach the old page.
    NarrowInto(searchBox->GetText(), searchText, sizeof(searchText));
    if (ClientIdle())
    {
        page = 0;
        RequestList();
    }
}

void BrigadesMenuFrame::ClearSearch()
{
    searchBox->SetText(u"");
    searchText[0] = 0;
    if (ClientIdle())
    {
        page = 0;
        RequestList();
    }
}

void BrigadesMenuFrame::JoinBrigade(int64_t brigadeId)
{
    MenuManager* menus = MenuManager::GetInstance();
    if (PlayerHasBrigade())
    {
        menus->ShowAlertById(kTextInBrigade);
        return;
    }
    if (!ClientIdle())
    {
        menus->ShowAlertById(kTextBusy);
        return;
    }
    RequestJoinSquad(static_cast<int32_t>(brigadeId));
    // joinPending makes Update ask for the list again once the join has settled, so that the
    // chosen brigade comes back with its request flag and gets pinned.
    requestPending = joinPending = 1;
    SetFocus(backButton, nullptr);
}

void BrigadesMenuFrame::CancelJoinRequest()
{
    if (!ClientIdle())
    {
        MenuManager::GetInstance()->ShowAlertById(kTextBusy);
        return;
    }
    // A request to join is withdrawn with the same command as leaving a brigade. The flags are
    // those of a join, as the list must be reloaded in both cases.
    RequestLeaveSquad();
    requestPending = joinPending = 1;
    SetFocus(backButton, nullptr);
}

void BrigadesMenuFrame::OpenCreatePanel()
{
    if (PlayerHasBrigade())
    {
        MenuManager::GetInstance()->ShowAlertById(kTextInBrigade);
        return;
    }
    createPanel->Show();
    createPanel->SetPosition(0, 0);
    BringChildToFront(createPanel);
    PrioritizeChildInput(createPanel);
    // List, pinned row and bottom bar are hidden so that just the panel can be used while it is
    // open. CloseCreatePanel brings them back, so an item hidden here needs its counterpart there.
    list->Hide();
    if (pinnedRow)
        pinnedRow->Hide();
    if (bottomBar)
        bottomBar->Hide();
    SetFocus(cancelCreateButton, createPanel);
}

void BrigadesMenuFrame::CloseCreatePanel()
{
    nameBox->SetText(u"");
    createPanel->Hide();
    list->Show();
    if (bottomBar)
        bottomBar->Show();
    if (pinnedRow)
        pinnedRow->Show();
    SetFocus(createButton, nullptr);
}

void BrigadesMenuFrame::CreateBrigade()
{
    // The message of an earlier attempt is cleared first. After that the checks run from busy
    // client to short name to missing tag, and the first one that fails shows its alert and leaves
    // the panel open with nothing sent.
    errorLabel->SetText(u"");
    MenuManager* menus = MenuManager::GetInstance();
    if (!ClientIdle())
    {
        menus->ShowAlertById(kTextBusy);
        return;
    }
    if (nameBox->GetLength() < kMinNameChars)
    {
        menus->ShowAlertById(kTextShortName);
        return;
    }
    if (tagBox->GetLength() == 0)
    {
        menus->ShowAlertById(kTextNoTag);
        return;
    }
    char name[kSearchCapacity], tag[kSearchCapacity];
    NarrowInto(nameBox->GetText(), name, sizeof(name));
    NarrowInto(tagBox->GetText(), tag, sizeof(tag));
    RequestCreateSquad(name, tag);
    requestPending = createPending = 1;
}

// --- life-cycle --------------------------------------------------------------------------------------------------

void BrigadesMenuFrame::OnEnter()
{
    total = 0;
    searchText[0] = 0;
    // A busy client turns the player back before the base class has entered and before any
    // request, since the list couldn't be loaded now.
    if (!ClientIdle())
    {
        MenuManager* menus = MenuManager::GetInstance();
        menus->GoBack();
        menus->ShowAlertById(kTextBusy);
        return;
    }
    BaseMenuFrame::OnEnter();
    RequestList();
    // Puts the frame into its plain state whatever it was left in. It also gives focus to
    // createButton, which is why that button's visibility is settled afterwards.
    CloseCreatePanel();
    if (PlayerHasBrigade())
        createButton->Hide();
    else
        createButton->Show();
    pageRequest = 0;
}

void BrigadesMenuFrame::Update()
{
    BaseMenuFrame::Update();
    if (requestPending && ClientIdle())
    {
        // Creation is tested first because its outcome lies in the error code and not in the list.
        // Codes 11 and 12 keep the panel open with a message, so the player can change the name or
        // tag and try again; 0 leaves the frame and returns at once, skipping the paging step
        // below.
        if (createPending)
        {
            CommandStatus newest;
            GetServerCommand()->GetLastError(&newest);
            requestPending = createPending = 0;
            if (newest.errorCode == 11)
                errorLabel->SetTextId(kTextNameTaken);
            else if (newest.errorCode == 12)
                errorLabel->SetTextId(kTextTagTaken);
            else if (newest.errorCode == 0)
            {
                createPanel->Hide();
                list->Show();
                if (bottomBar)
                    bottomBar->Show();
                ProfileMenuFrame::GetInstance()->RequestSquadRefresh();
                MenuManager::GetInstance()->GoBack();
                return;
            }
        }
        else if (joinPending)
        {
            // RequestList sets requestPending again, so the frame goes through a second wait: join
            // settles, list is requested, list settles, and then the last branch rebuilds the
            // rows. Clearing joinPending is what lets that branch be reached.
            RequestList();
            joinPending = 0;
        }
        else
        {
            requestPending = 0;
            RebuildList();
        }
    }
    if (pageRequest == 1 || pageRequest == 2)
    {
        page = NextPage(page, total, pageRequest);
        // Cleared before loading, so that one click moves by one page and not by one page per
        // Update.
        pageRequest = 0;
        RequestList();
    }
}

void BrigadesMenuFrame::RebuildList()
{
    Profile* profile = GetProfile();
    total = profile->GetSquadListTotal();
    totalLabel->SetText(CountText(kTextTotal, total).c_str());
    list->RemoveAllChildren(true);
    ForgetPaging();
    // The order of adding is the order in the column: previous button, rows, next button.
    if (page > 0)
        previousPageButton = MakePagingButton(kTextPreviousPage, 2);
    // The old row is taken out of its parent before it is deleted, and pinnedRow is null by then,
    // so neither the bar nor the frame is left with a pointer to it. The loop below also reads
    // null as "none pinned yet".
    if (pinnedRow)
    {
        BrigadesListEntry* row = pinnedRow;
        if (row->parent)
            row->parent->RemoveChild(row);
        pinnedRow = nullptr;
        delete row;
    }
    const Array<SquadInfo*>& brigades = profile->GetSquads();
    for (int i = 0; i < brigades.Length(); ++i)
    {
        const SquadInfo& brigade = *brigades[i];
        if (brigade.requestFlag)
        {
            // Only the first brigade with the player's request shows, pinned to the top bar.
            if (pinnedRow)
                continue;
            BrigadesListEntry* row = new BrigadesListEntry(this);
            row->SetBrigade(brigade);
            row->anchorMode = MENU_ANCHOR_OFFSET;
            row->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
            MenuContainer* bar = topBar ? static_cast<MenuContainer*>(topBar) : this;
            row->baseX = width / 2;
            row->baseY = topBar ? topBar->height / 2 : 0;
            bar->AddItem(row);
            pinnedRow = row;
            continue;
        }
        BrigadesListEntry* row = new BrigadesListEntry(this);
        row->SetBrigade(brigade);
        list->AddItem(row);
    }
    // Shown on the last page too, where NextPage leads back to page 0. A total that fits on one
    // page gets no button.
    if (total > kPageSize)
        nextPageButton = MakePagingButton(kTextNextPage, 1);
    SetPosition(0, 0);
    SetFocus(backButton, nullptr);
}

void BrigadesMenuFrame::SetFocus(MenuItem* item, MenuItem* root)
{
    // The base class runs first, and the paging button is shown, enabled and linked to
    // createButton after it, so this state holds whatever the base did to it. RebuildList ends
    // with a call here, which links a newly made button.
    BaseMenuFrame::SetFocus(item, root);
    if (nextPageButton)
    {
        nextPageButton->Enable();
        nextPageButton->Show();
        if (createButton)
            MenuManager::LinkItems(nextPageButton, createButton, MENU_DIR_DOWN, true);
    }
}

void BrigadesMenuFrame::Draw()
{
    MenuFrame::Draw();
    // Drawn after the frame's items and therefore over them for as long as an answer is due.
    if (requestPending)
        DrawMenuBackground(true, 0.0f, 0.0f, 1.0f);
}
