#pragma once
// InventoryMenuFrame (frame type 21): the player's server inventory by category. Seven tabs in the top bar,
// one CategoryCardPanel each, the details bar of the selected card (sell, trade), a sort menu (four orders)
// and a bulk-delete menu (quality 0, below the player's level, the shown page, duplicates), each a drop-up
// over its button. Every entry downloads the inventory again and draws the wait indicator until the answer
// (or an error, or 30 s) is there; with no card at all the frame goes back with an alert. It listens to the
// profile's inventory replies, so sales and deletes are reconciled with what the server holds. Main thread
// only.
#include "Menus/BaseMenuFrame.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"

class CardButton;
class CardDetailsPanel;
class CategoryCardPanel;
class MenuPanel;
class SpriteButton;
class TopBarButton;

class InventoryMenuFrame : public BaseMenuFrame, public InvListener
{
public:
    static constexpr int kFrameType = kTypeInventory;
    static constexpr int kCategoryCount = 7;
    static constexpr int kTextEmpty = 1754, kTextDownloadFailed = 1511;
    static constexpr int kTextFirstSort = 1692, kTextFirstAction = 1688;
    static constexpr int kTabNormalFrame = 463, kTabPressedFrame = 462, kTabSelectedFrame = 464;
    static constexpr int kSortFrame = 90, kActionsFrame = 93, kMenuBackgroundFrame = 109;
    static constexpr float kWaitLimitSeconds = 30.0f;
    struct Category
    {
        int cardType, icon, textId;
    };
    static const Category kCategories[kCategoryCount];
    // The confirmation text of a bulk action.
    static int ConfirmTextOfAction(int action);

    static InventoryMenuFrame* GetInstance();
    static InventoryMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    ~InventoryMenuFrame() override;

    void Draw() override;
    void Update() override;
    bool OnPointerUp(int px, int py) override;
    void OnPointerCancel() override;
    void OnEnter() override;
    void OnLeave() override;
    void OnTransitionInEnd() override;
    void SlideOutChildren() override;
    void ForgetItem(MenuItem* item) override;

    // InvListener
    void OnInventory() override;
    void OnPlayerProfile() override {}
    void OnDeleteItems() override;
    void OnAddTrade() override;
    void OnTradeList(int32_t) override {}

    virtual void SelectCategory(TopBarButton* tab);
    void ShowCategory(int index);
    // The tile becomes the selection and the bar shows its card; null clears the bar.
    void ShowCardDetails(CardButton* tile);
    // The summed width of the details bar's two cost labels (shown ones); 0 without the bar.
    int GetDetailsLabelsWidth() const;
    CardDetailsPanel* GetDetailsPanel() const { return details; }
    CategoryCardPanel* GetCurrentPanel() const;
    CategoryCardPanel* GetPanel(int index) const;
    // 0 the sort button, 1 the actions button; null otherwise (the tutorial highlights them).
    SpriteButton* GetPanelToggle(int index) const;
    void RelinkFocus();
    // A window resize rebuilds every frame: the inventory's category and remembered card, and the trade frame's
    // offered card, are noted before and given to the new frames, so the same page and card come back.
    static void CarryOverForResize();
    static void RestoreAfterResize(int savedFrameType);

    void OnSortButton();
    void OnActionsButton();
    void OnSortChosen(int mode);
    void OnActionChosen(int action);
    void OnActionConfirmed();
    // The item ids an action deletes (before any is deleted).
    Array<int> CollectActionIds(int action) const;

    bool restoreCategory = false;
    bool waitingForInventory = true;
    TopBarButton* categoryTabs[kCategoryCount] = {};
    CategoryCardPanel* categoryPanels[kCategoryCount] = {};
    int32_t currentCategory = 0;
    bool refreshPending = false;
    CardDetailsPanel* details = nullptr;
    MenuPanel* sortMenu = nullptr;
    MenuPanel* actionsMenu = nullptr;
    SpriteButton* sortButton = nullptr;
    SpriteButton* actionsButton = nullptr;
    int32_t sortMode = 1;
    int32_t pendingAction = 4;
    // The inventory answer of this entry came (or the client could not ask).
    bool inventoryAnswered = false;
    float waitSeconds = 0.0f;

private:
    friend class MenuFrameSingleton<InventoryMenuFrame>;
    InventoryMenuFrame();
    MenuPanel* BuildDropUp(int firstText, MenuSenderCallback onEntry);
    void PlaceDropUp(MenuPanel* menu, SpriteButton* opener);
    void HideMenu(MenuPanel* menu);
    static void OnTabClicked(void* frame, SpriteButton* tab);
    static void OnSortClicked(void* frame);
    static void OnActionsClicked(void* frame);
    static void OnSortEntry(void* frame, SpriteButton* entry);
    static void OnActionEntry(void* frame, SpriteButton* entry);
    static void OnActionOk(void* frame);
    static void OnActionCancel(void* frame);
};
