#pragma once
// The brigade pages (the game server calls brigades squads), opened from the profile page:
// - BrigadesMenuFrame lists the brigades twenty a page, searches them by name, sends a join request to one,
//   withdraws the pending one (shown in the top bar) and founds a new brigade with a name and a tag;
// - BrigadeDetailsMenuFrame (type 14) lists the player's own brigade's members twenty a page and, for ranks
//   above 0, a second tab of join requests; officers approve, reject, promote, demote and kick through a
//   popup, reject every request at once, and every member can leave.
// Neither waits for reply callbacks: each posts one squad request at a time, polls until the game-server
// client has settled, and rebuilds itself from the lists the replies left in the profile. Names and texts
// from the server are shown as data, never used as a format. Main thread only.
#include "Menus/BaseMenuFrame.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"

#include <cstddef>
#include <cstdint>
#include <string>

class BrigadeDetailsMenuFrame;
class BrigadesMenuFrame;
class ResizableSpriteButton;
class SpriteButton;
class SpriteEditBox;
class SpriteLabel;
class TopBarButton;

// The shared parts of the two pages.
namespace brigade_pages
{
constexpr int kPageSize = 20; // rows a page of either list holds
constexpr int kSearchCapacity = 256;
constexpr int kTextPreviousPage = 1563, kTextNextPage = 1564;
constexpr int kTextBusy = 1565;
constexpr int kTextMembers = 1663, kTextOnlyMember = 1664;
constexpr int kTextClear = 1552;
constexpr int kPagingWidth = 200, kPagingHeight = 100;
// The page number after a paging request: 1 next (back to 0 past the last page), 2 previous (not below 0).
int NextPage(int page, int total, int request);
// A localized text formatted with one number; the format is the string table's own.
std::u16string CountText(int textId, int value);
// The text of a box as single-byte characters (others become '?'), at most capacity - 1 of them.
void NarrowInto(const char16_t* text, char* out, size_t capacity);
// An empty label at an offset in its parent.
SpriteLabel* RowLabel(MenuContainer* parent, int font, uint32_t align, int bx, int by);
// A bottom-bar button of the pages (frames 3, 4, 5 of the menu sheet, font 1).
ResizableSpriteButton* PageButton(MenuContainer* parent, int textId, void* frame, void (*onClick)(void*));
// The game-server client runs, waits for or delivers nothing.
bool ClientIdle();
// A paging button at the end of a list: a press sets *pageRequest to request (1 next, 2 previous), or is
// ignored while the client is busy.
ResizableSpriteButton* PagingButton(MenuPanel* list, int textId, int request, int* pageRequest);
// The list's rows of one kind (the paging buttons stand among them), counted and by index.
template <class Row> int CountRows(const MenuPanel* list)
{
    int count = 0;
    for (MenuItem* child : list->children)
        count += dynamic_cast<Row*>(child) ? 1 : 0;
    return count;
}
template <class Row> Row* RowAt(const MenuPanel* list, int index)
{
    for (MenuItem* child : list->children)
        if (Row* row = dynamic_cast<Row*>(child); row && index-- == 0)
            return row;
    return nullptr;
}
} // namespace brigade_pages

// One brigade of the list (700 x 100, frame 109): tag, name, member count and the action caption; a pending
// join request shows its mark and the withdraw caption instead, drawn without the frame.
class BrigadesListEntry : public MenuPanel
{
public:
    static constexpr int kWidth = 700, kHeight = 100, kFrame = 109;
    static constexpr int kTextPending = 1548, kTextWithdraw = 128, kTextJoin = 235;

    explicit BrigadesListEntry(BrigadesMenuFrame* owner);
    void SetBrigade(const SquadInfo& brigade);
    // A pending request is withdrawn; any other row asks to join.
    void OnPressed();
    void ForgetItem(MenuItem* item) override;

    BrigadesMenuFrame* owner = nullptr;
    int64_t brigadeId = 0;
    uint8_t pending = 0;
    SpriteLabel* nameLabel = nullptr;
    SpriteLabel* tagLabel = nullptr;
    SpriteLabel* countLabel = nullptr;
    SpriteLabel* actionLabel = nullptr;
    SpriteLabel* pendingLabel = nullptr;
    SpriteButton* pressButton = nullptr;
};

class BrigadesMenuFrame : public BaseMenuFrame
{
public:
    static constexpr int kTextTotal = 1755, kTextSearch = 1118, kTextCreate = 1567, kTextCreateTitle = 1568;
    static constexpr int kTextName = 1569, kTextTag = 1570, kTextNameTaken = 1571, kTextTagTaken = 1572;
    static constexpr int kTextShortName = 1573, kTextNoTag = 1574, kTextInBrigade = 1566, kTextCancel = 128;
    static constexpr int kMinNameChars = 3;

    static BrigadesMenuFrame* GetInstance();
    static BrigadesMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    ~BrigadesMenuFrame() override;

    void OnEnter() override;
    void Update() override;
    void Draw() override;
    void SetFocus(MenuItem* item, MenuItem* root) override;
    bool OnBackKey() override
    {
        Back();
        return true;
    }

    void RequestList();
    void Search();
    void ClearSearch();
    void JoinBrigade(int64_t brigadeId);
    void CancelJoinRequest();
    void OpenCreatePanel();
    void CloseCreatePanel();
    void CreateBrigade();
    void RebuildList();
    // The rows of the list, in order (the paging buttons left out).
    int GetEntryCount() const;
    BrigadesListEntry* GetEntry(int index) const;

    int page = 0;
    int total = 0;
    char searchText[brigade_pages::kSearchCapacity] = {};
    uint8_t requestPending = 0;
    uint8_t createPending = 0;
    uint8_t joinPending = 0;
    int pageRequest = 0;

    MenuPanel* background = nullptr;
    MenuPanel* list = nullptr;
    ResizableSpriteButton* previousPageButton = nullptr;
    ResizableSpriteButton* nextPageButton = nullptr;
    BrigadesListEntry* pinnedRow = nullptr;
    SpriteLabel* totalLabel = nullptr;
    SpriteEditBox* searchBox = nullptr;
    ResizableSpriteButton* searchButton = nullptr;
    ResizableSpriteButton* clearButton = nullptr;
    ResizableSpriteButton* createButton = nullptr;
    MenuPanel* createPanel = nullptr;
    SpriteEditBox* nameBox = nullptr;
    SpriteEditBox* tagBox = nullptr;
    SpriteLabel* errorLabel = nullptr;
    ResizableSpriteButton* cancelCreateButton = nullptr;
    ResizableSpriteButton* confirmCreateButton = nullptr;

private:
    friend class MenuFrameSingleton<BrigadesMenuFrame>;
    BrigadesMenuFrame();
    void ForgetItem(MenuItem* item) override;
    void ForgetPaging();
    ResizableSpriteButton* MakePagingButton(int textId, int request);
};

// One member or join request of the player's brigade (600 x 100, frame 109): name (its first 28 characters),
// rank text, level, and a manage hint on the rows the player may manage (a lower rank than the player's).
class BrigadeDetailsListEntry : public MenuPanel
{
public:
    static constexpr int kWidth = 600, kHeight = 100, kFrame = 109;
    static constexpr int kNameChars = 28;
    static constexpr int kTextManage = 1284, kTextRequest = 1548, kTextRankOwner = 1549, kTextRankOfficer = 1550;

    explicit BrigadeDetailsListEntry(BrigadeDetailsMenuFrame* owner);
    void SetMember(const UserInfo& member, int playerRank);
    // Opens the member's actions when the row's rank is below the player's.
    void OnPressed();
    void ForgetItem(MenuItem* item) override;

    BrigadeDetailsMenuFrame* owner = nullptr;
    UserInfo member;
    SpriteLabel* nameLabel = nullptr;
    SpriteLabel* rankLabel = nullptr;
    SpriteLabel* levelLabel = nullptr;
    SpriteLabel* manageLabel = nullptr;
    SpriteButton* pressButton = nullptr;
};

class BrigadeDetailsMenuFrame : public BaseMenuFrame
{
public:
    static constexpr int kFrameType = 14;
    static constexpr int kTextTitle = 1597, kTextMembersTab = 1784, kTextRequestsTab = 1785;
    static constexpr int kTextRejectAll = 1787, kTextRejectAllConfirm = 1786, kTextSearch = 1551;
    static constexpr int kTextLeave = 1561, kTextLeaveConfirm = 1562, kTextPopupTitle = 1553;
    static constexpr int kTextApprove = 1555, kTextReject = 1556, kTextPromote = 1557, kTextDemote = 1558;
    static constexpr int kTextKick = 1559, kTextKickConfirm = 1560;
    static constexpr int kTabFrameSelected = 464, kTabFrameIdle = 463, kTabFramePressed = 462;
    static constexpr int kMembersCommand = 6; // the game server's member list request

    static BrigadeDetailsMenuFrame* GetInstance();
    static BrigadeDetailsMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    ~BrigadeDetailsMenuFrame() override;

    void OnEnter() override;
    void OnLeave() override;
    void Update() override;
    void Draw() override;
    void Back() override;
    bool OnBackKey() override
    {
        Back();
        return true;
    }
    bool OnPointerUp(int px, int py) override;
    void SetFocus(MenuItem* item, MenuItem* root) override;

    void RequestMembers();
    void SetTab(int tab);
    void Search();
    void ClearSearch();
    void OpenMemberActions();
    void ApproveMember();
    void RejectMember();
    void PromoteMember();
    void DemoteMember();
    void KickMember();
    void RejectAllRequests();
    void LeaveBrigade();
    // none: the last request found nobody (the profile's list is the one before).
    void RebuildMembers(bool none = false);
    bool IsPopupShown() const;
    int GetEntryCount() const;
    BrigadeDetailsListEntry* GetEntry(int index) const;
    // The player's rank in the brigade (0 without one).
    static int PlayerRank();

    int tab = -1;
    int page = 0;
    int total = 0;
    char searchText[brigade_pages::kSearchCapacity] = {};
    uint8_t requestPending = 0;
    uint8_t actionPending = 0;
    uint8_t leavePending = 0;
    int pageRequest = 0;
    UserInfo selectedMember;

    MenuPanel* list = nullptr;
    ResizableSpriteButton* previousPageButton = nullptr;
    ResizableSpriteButton* nextPageButton = nullptr;
    TopBarButton* membersTab = nullptr;
    TopBarButton* requestsTab = nullptr;
    TopBarButton* rejectAllButton = nullptr;
    SpriteLabel* titleLabel = nullptr;
    SpriteLabel* totalLabel = nullptr;
    SpriteEditBox* searchBox = nullptr;
    ResizableSpriteButton* searchButton = nullptr;
    ResizableSpriteButton* clearButton = nullptr;
    ResizableSpriteButton* leaveButton = nullptr;
    MenuPanel* popup = nullptr;
    SpriteLabel* popupName = nullptr;
    SpriteLabel* popupRank = nullptr;
    ResizableSpriteButton* approveButton = nullptr;
    ResizableSpriteButton* rejectButton = nullptr;
    ResizableSpriteButton* promoteButton = nullptr;
    ResizableSpriteButton* demoteButton = nullptr;
    ResizableSpriteButton* kickButton = nullptr;

private:
    friend class MenuFrameSingleton<BrigadeDetailsMenuFrame>;
    BrigadeDetailsMenuFrame();
    void ForgetItem(MenuItem* item) override;
    void ForgetPaging();
    void ClosePopup();
    void ShowTabs();
    // The member actions' common part: idle check, the request, the pending marks and the popup closed.
    void RunMemberAction(int (*post)(int32_t, int32_t), int32_t otherUserId);
    ResizableSpriteButton* MakePagingButton(int textId, int request);
};
