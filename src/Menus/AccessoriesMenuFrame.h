#pragma once
// The accessories frame (type 16): the selected build's accessory slots along the bottom, one slot panel per
// slot that the game server lists (offline: the fixed slot table), each showing the fitted accessory or
// secondary weapon. A slot click opens the card selection panel with the free cards that fit; browsing tries
// each card on the hangar preview and in the description panel; OK fits the card, the extra button takes the
// fitted one off, both paid at once ("install_cost", "remove_cost"): online by the add-accessories request
// with the build's whole accessory list, offline by exchanging the cards in the local inventory. The confirm
// button sends the list once more and makes the edited build the hangar's tank.
#include "Menus/BaseMenuFrame.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"

class CardButton;
class CardCfg;
class ComponentCfg;
class ResizableButton;
class SelectionMenuFrame;
class SimpleTankDef;
class SimpleTankObject;
class SpriteButton;
class SpriteLabel;
class StackCfg;
class TankDescriptionPanel;
class TopBarButton;
struct DbItem;

// The slot kind tables: the name text (-1 for kinds outside the table, shown as "DUMMY"), the hint text (0
// outside) and the icon frame of the menu sheet (-1 outside: no icon). Any value is answered.
int SlotKindNameTextId(int kind);
int SlotKindHintTextId(int kind);
int SlotKindIconFrame(int kind);

// Whether the card is one a slot of this kind takes: an ACC card of that subtype, any SECWPN card for 15.
bool SlotKindAccepts(int kind, const CardCfg* card);

// One listed accessory slot.
struct SlotItem
{
    CardButton* button = nullptr; // owned by the slot panel
    int32_t category = -1;
    int32_t kind = -1;
    int32_t requiredLevel = 0;
};

class AccessoriesMenuFrame;

// One slot in the strip: the slot's card frame, its name, its kind's icon and its card button, with an
// invisible button over all of it that takes the clicks. Every live panel is in one global list.
class HolderDePistol : public MenuPanel
{
public:
    using ClickHandler = void (*)(AccessoriesMenuFrame* owner, HolderDePistol* panel);
    static constexpr int kTextLevelNeeded = 1535, kTextUnavailable = 1536;
    static constexpr int kFrameSprite = 13, kSlotFrame = 11, kSelectedFrame = 14;

    explicit HolderDePistol(SlotItem* slot);
    ~HolderDePistol() override;
    void Draw() override;
    void EnsureChildVisible(MenuItem* child) override;
    void ForgetItem(MenuItem* item) override;
    void OnButtonClicked();
    CardButton* GetCardButton() const { return slot ? slot->button : nullptr; }

    SlotItem* slot = nullptr;
    SpriteButton* clickButton = nullptr;
    bool selected = false;
    bool locked = false;
    SpriteLabel* nameLabel = nullptr;
    AccessoriesMenuFrame* owner = nullptr;
    ClickHandler clickHandler = nullptr;
};

Array<HolderDePistol*>& GetHolderList();
void DeselectHoldersExcept(HolderDePistol* keep);
HolderDePistol* FindSelectedHolder();

class AccessoriesMenuFrame : public BaseMenuFrame, public InvListener
{
public:
    static constexpr int kType = 16;
    static constexpr int kTextTitle = 1384, kTextShowTank = 1372, kTextAssembly = 1378, kTextPaint = 1376,
                         kTextConfirm = 1537, kTextNoMoney = 1538, kTextExchanged = 1539;
    static constexpr int kIconAssembly = 377, kIconPaint = 249, kIconShowTank = 252;
    static constexpr int kStripFrame = 114;
    static constexpr float kCloseDelay = 0.5f;
    static constexpr int kAchievementFitted = 34, kAchievementAllSlots = 37;

    AccessoriesMenuFrame();
    ~AccessoriesMenuFrame() override;
    void ReleaseInstance() override;

    // --- the toolkit's operations
    void Draw() override;
    void Update() override;
    void OnEnter() override;
    void OnLeave() override;
    void OnTransitionOutEnd() override;
    void OnTransitionInEnd() override;
    void Back() override;
    bool OnBackKey() override;
    void SlideOutChildren() override;
    void BuildTopBar() override;
    void OpenMarket() override;
    void RefreshCurrencyLabels() override;
    void ForgetItem(MenuItem* item) override;
    virtual void ExitFrame();

    // --- the listener slots
    void OnObjects() override {}
    void OnInventory() override;
    void OnGenericInfo() override;
    void OnAddAccessories() override;

    // --- construction and the preview
    void BuildPanels();
    void ShowTank();
    void HideTank();
    void OpenAssembly();
    void OpenPainting();
    void OnViewTank();

    // --- the slot list
    void BuildStacks();
    void BuildExcludedKinds(const StackCfg* build);
    void FillSlots();
    void ClearSlots();
    void AssignFittedAccessories();
    bool HasFittingAccessory(const SlotItem* slot, bool excludeFitted);
    void UpdateSlotLocks();
    const ComponentCfg* FindPartComponent(int cardType) const;
    // Whether a body or turret slot of the working build takes the card (the upgrade kinds are not asked).
    bool FitsTankParts(const CardCfg* card) const;
    bool IsExcluded(int value) const;

    // --- fitting and paying
    void OnSlotClicked(HolderDePistol* panel);
    void OnCandidateFocused(CardButton* tile);
    void OnFitChosen();
    void OnChoiceCancelled();
    void OnRemoveFitted();
    void OnConfirm();
    float ComputeCost() const;
    bool SendAccessoryChange(float price);
    void CommitPreview();
    void RebuildPreview();
    void ReplacePreviewCard(const CardCfg* card, int index);
    void ShowFittedBaseline();
    void RemoveSlotCardFromPreview();
    static int CompareCandidates(const CardCfg* a, const CardCfg* b);

    // --- accessors of the tests and the tutorial
    SelectionMenuFrame* GetSelectionPanel() const { return selectionPanel; }
    HolderDePistol* GetFirstHolder() const { return holders.IsEmpty() ? nullptr : holders[0]; }
    HolderDePistol* GetHolder(int index) const
    {
        return index >= 0 && index < holders.Length() ? holders[index] : nullptr;
    }
    int GetHolderCount() const { return holders.Length(); }
    // How many times the busy indicator was drawn by the last Draw (0, 1 or 2).
    int GetBusyDraws() const { return busyDraws; }

    // --- fields, in order
    TopBarButton* viewTankButton = nullptr;
    SimpleTankObject* previewTank = nullptr;
    SimpleTankDef* previewDef = nullptr;
    StackCfg* previewStack = nullptr;
    StackCfg* workingStack = nullptr;
    MenuPanel* slotStrip = nullptr;
    ResizableButton* confirmButton = nullptr;
    SelectionMenuFrame* selectionPanel = nullptr;
    SlotItem* currentSlot = nullptr;
    Array<CardCfg*> candidates;
    Array<HolderDePistol*> holders;
    TankDescriptionPanel* descriptionPanel = nullptr;
    SpriteLabel* infoLabel = nullptr;
    Array<SlotItem*> filledSlots;
    Array<SlotItem*> emptySlots;
    Array<CardCfg*> fittedCards;
    Array<DbItem*> requestItems;
    Array<int> excludedKinds;
    float closeTimer = 0.0f;
    bool closePending = false;
    bool hasBuilds = false;
    bool changed = false;
    bool confirmed = false;
    bool waitingForSlots = true;
    CardCfg* lastPreviewCard = nullptr; // a copy, owned
    MenuPanel* topButtonPanel = nullptr;
    bool ready = true;

    // The top bar's player panel.
    MenuPanel* playerPanel = nullptr;
    SpriteLabel* xpLabel = nullptr;
    SpriteLabel* moneyLabel = nullptr;
    MenuItem* rankIndicator = nullptr;
    SpriteButton* playerPanelButton = nullptr;
    MenuItem* rememberedFocus = nullptr;
    int busyDraws = 0;

    // Whether the strip's opening scroll was shown in this run (tests put it back).
    static bool& OpeningScrollShown();

private:
    void DeleteSelectionPanel();
    void SetLastPreviewCard(const CardCfg* card);
    void ClearCandidates();
    void ClearRequestItems();
    void AppendRequestItems();
    void ExchangeOffline();
    // The fitted card's index in the preview (or working) build that a tile replaces; -1 for none.
    int PreviewIndexFor() const;
    void SetPanelExtraShown(bool shown);
    static void OnSlotClickedCallback(AccessoriesMenuFrame* owner, HolderDePistol* panel);
    static void OnCandidateFocusedCallback(void* frame, CardButton* tile);
    static void OnFitChosenCallback(void* frame);
    static void OnChoiceCancelledCallback(void* frame);
    static void OnRemoveFittedCallback(void* frame);
    static void OnConfirmCallback(void* frame);
    static void OnExitCallback(void* frame);
    static void OnAssemblyCallback(void* frame);
    static void OnPaintingCallback(void* frame);
    static void OnViewTankCallback(void* frame);
    static void OnProfileCallback(void* frame);
};

MenuFrame* GetAccessoriesMenuFrame();
// Null while none is made.
AccessoriesMenuFrame* GetAccessoriesMenuFrameIfAny();
