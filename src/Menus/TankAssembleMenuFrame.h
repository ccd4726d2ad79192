#pragma once
// The tank assembly (frame type 15): a new tank is built out of cards, slot by slot in assembly order (class,
// body, engine, tracks, turret, gun), or an existing tank's cards are changed. The slots form a tree (a card
// depends on the card of its parent slot), are enabled in assembly order and drop cards that no longer fit;
// a click on a slot opens the card selection panel with the inventory's cards that fit; the cards on the slots
// make the working build, shown in the hangar as a preview tank; the build button sends "build_object" (or,
// offline, keeps the tank in the local inventory).
#include "Menus/BaseMenuFrame.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"

class CardButton;
class CardButtonHolder;
class CardCfg;
class CardDataCfg;
class ComponentCfg;
class PaintScheme;
class ResizableButton;
class SelectionMenuFrame;
class SimpleTankDef;
class SimpleTankObject;
class SlotCfg;
class SpriteLabel;
class StackCfg;
class TankDescriptionPanel;
class TopBarButton;
struct DbItem;

class GameModeMenu;

// A definition for the preview of a build in the hangar, placed where the assembly camera looks (or 12 m in
// front of the hangar's camera) and added to the hangar's map; the caller creates its object and owns it.
SimpleTankDef* NewHangarPreviewDef(GameModeMenu* hangar, StackCfg* stack);

// The preview of a build placed in the hangar: its object, or nullptr when the hangar made none (the definition
// is then out of the map and deleted, `def` null). The caller owns both and takes them out with
// RemoveHangarPreview.
SimpleTankObject* PlaceHangarPreview(GameModeMenu* hangar, StackCfg* stack, SimpleTankDef*& def);

// The frames' preview brought up to `stack`: the tank there takes the build, else a new one is placed (nothing
// without a hangar or for a build that makes no tank); the hangar's camera is handed the tank.
void ShowHangarPreview(GameModeMenu* hangar, StackCfg* stack, SimpleTankObject*& tank, SimpleTankDef*& def);

// The preview out of the hangar and its definition out of the map, both deleted and nulled; the camera no
// longer aims at it. Without a hangar (it went first, taking its objects and its map's definitions) they are
// only forgotten.
void RemoveHangarPreview(GameModeMenu* hangar, SimpleTankObject*& tank, SimpleTankDef*& def);

class TankAssembleMenuFrame : public BaseMenuFrame, public InvListener
{
public:
    // The main slots, in `mainHolders` order.
    enum MainSlot
    {
        kClassSlot = 0,
        kBodySlot,
        kEngineSlot,
        kTracksSlot,
        kTurretSlot,
        kGunSlot,
        kMainSlotCount
    };
    static constexpr int kSlotCount = kMainSlotCount;
    static constexpr int kTextNewTitle = 1371, kTextEditMode = 1378, kTextShowTank = 1372, kTextPaint = 1376,
                         kTextConfirm = 1377, kTextAccessories = 1384, kTextBuild = 1616, kTextStripLabel = 1615,
                         kTextNoMoney = 1538, kTextNotReady = 1501;
    static constexpr int kIconAccessories = 337, kIconPaint = 249, kIconShowTank = 252, kIconConfirm = 379;
    static constexpr float kSelectionCloseTime = 0.5f; // seconds from closing to deleting the card list
    static constexpr float kAutoOpenDelay = 0.25f;
    // Achievements of a build.
    static constexpr int kAchievementQuality3 = 35, kAchievementQuality4 = 36, kAchievementAllQuality3 = 42,
                         kAchievementAllQuality4 = 43, kAchievementArm = 39, kAchievementDmg = 40,
                         kAchievementSpd = 41, kAchievementSkirt = 21, kBuildEvent = 28;

    static TankAssembleMenuFrame* GetInstance();
    // Null while none is made (the tutorial's steps never make one).
    static TankAssembleMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    ~TankAssembleMenuFrame() override;

    // --- the toolkit's operations
    void Update() override;
    void Draw() override;
    void OnEnter() override;
    void OnLeave() override;
    void Back() override;
    bool OnBackKey() override;
    void SlideOutChildren() override;
    void ForgetItem(MenuItem* item) override;
    void OpenMarket() override;

    // --- the listener slots
    void OnObjects() override;
    void OnInventory() override;
    void OnReplaceCardsInObject() override;
    // A tank record of the game server, taken only while this frame is current.
    void OnObjectRecord(const DbObject& object) override;

    // --- accessors the tutorial and the other frames read
    CardButtonHolder* GetSlotHolder(int index) const;
    TopBarButton* GetConfirmButton() const { return autoCompleteButton; }
    ResizableButton* GetBuildButton() const { return buildButton; }
    TopBarButton* GetPaintButton() const { return paintingButton; }
    // The show-tank button of edit mode (the hangar's view of the tank).
    TopBarButton* GetTestDriveButton() const { return showTankButton; }
    TopBarButton* GetAccessoriesButton() const { return accessoriesButton; }
    // The open card list, or null (also while it slides out).
    SelectionMenuFrame* GetSelectionPanel() const { return selectionClosing ? nullptr : selection; }
    // The card list whatever its state.
    SelectionMenuFrame* GetSelection() const { return selection; }

    // --- a window resize rebuilds every frame: the mode is noted before and put back after
    static void CarryOverForResize();
    static void RestoreAfterResize(int savedFrameType);

    // --- modes
    void SetEditMode(bool edit);
    void ExitEditMode() { SetEditMode(false); }
    // The build to edit: its unique id is remembered (null: none), edit mode.
    void LoadStack(StackCfg* build);
    // Editing the given build again (the profile page opened from here went back).
    void ResumeEditMode(const StackCfg& build);
    // The same with the settings' selected build, when there is one (the profile page and the market).
    static void ResumeEditingSelectedStack();
    // The next entry mounts the cards remembered when the market was opened from a new build.
    void StepBuildOnEntry() { restorePending = true; }
    void PrepareForEntry();
    void LeaveEditMode(bool closeList);
    // Edit mode: the change of the slots against the loaded tank, sent as one replace request (offline made
    // on the selected build and saved at once); changesApplied tells whether it went. Money short: alert 1538.
    void ApplyEditChanges();
    // The loaded tank takes the part cards now on the slots.
    void CommitLoadedStack();
    void ClearChangeItems();

    // --- slots (the slot tree and its rules)
    void BuildSlotStrip();
    void LayoutSlotStrip();
    void LinkGunHolder(bool clearTurret);
    void ClearChildCards(CardButtonHolder* holder);
    void UpdateSlotAvailability();
    void DropIncompatibleCards();
    void AssignSlotConfigs(const ComponentCfg* component);
    // The one inventory card that fits the slot and can be completed, not counting mounted cards; null
    // with none or several. The card stays the inventory's.
    CardCfg* PickSoleCardForSlot(const SlotCfg* slot);
    static bool AnyCardCompletable(const Array<CardCfg*>& cards, int typeFilter);
    static bool InventoryHasCardOfType(int type);
    static bool CanBuildClass(const CardDataCfg* classData);
    void OnAutoCompletePressed();
    void AutoCompleteBuild();
    // The card on a main slot (null when empty); the holder keeps it.
    const CardCfg* GetSlotCard(int slot) const;
    // Puts a copy of the card on the slot (null empties it), with the chosen mark and its quality frame.
    void MountCard(int slot, const CardCfg* card);
    void RemoveSlotCard(int slot);
    bool IsSlotSelectable(int slot) const;
    static bool IsRocketLauncher(const CardCfg* card);
    static bool IsTurretlessBody(const CardCfg* card);
    bool IsTurretlessClass() const;

    // --- choosing a card
    static void OnSlotClickedCallback(void* button);
    void OnSlotClicked(CardButton* button);
    void AutoOpenSlot(CardButton* button);
    // The main slot holder showing the button (the last one, as the slots are walked); null for none.
    CardButtonHolder* HolderOf(const CardButton* button) const;
    // A slot's choice begins: its title shows and the card it held is kept for a cancel.
    void BeginSlotChoice(const CardButtonHolder& holder, CardButton& button);
    // The cards offered for a slot and the preselected index (class list: the classes of the game).
    void GatherCandidates(int slot, bool automatic, Array<CardCfg*>& out, int& selectedIndex);
    void OpenCardSelection(CardButton* button, Array<CardCfg*>& candidates, int selectedIndex, bool slotCheck);
    static int CompareCandidates(const CardCfg* a, const CardCfg* b);
    void OnSelectionPreview(CardButton* tile);
    void OnSelectionConfirm();
    void OnSelectionCancel();
    float ChangeCost() const;
    void ClearSelectionMarks();
    // Removes and deletes the card list now.
    void DeleteSelection();
    void CloseSelection() { DeleteSelection(); }
    static int SlotTitleId(int cardType);
    static int SelectionTitleId(int cardType);

    // --- the working build and building
    bool RebuildWorkingStack();
    void UpdateTankPreview();
    void RemoveTankPreview();
    // The preview tank and its definition out of the hangar and deleted, the working build kept: the hangar
    // unloading deletes its objects and its map's definitions, so the frame lets go of them first.
    void DropTankPreview();
    void GroundPreviewTank();
    void RefreshBuildButton();
    // The rounded-up install costs of the main slots' cards.
    float InstallSum() const;
    static void OnBuildPressedCallback(void* frame);
    void OnBuildPressed();
    void ResetToNewMode();
    void ReportBuildAchievements();
    void RestoreRememberedCards();
    // The profile's part of a successful build reply.
    void OnBuildSucceeded();
    // The game server refused the build: the frame is usable again.
    void OnBuildFailed();
    // A tank record of the game server (id, build text, paint text, statistics text); false when it changed
    // nothing.
    // The build of such a record when it reads whole and is complete (the caller owns it), else null.
    static StackCfg* ReadObjectRecord(int32_t objectId, const char* stackText, const char* paintText);
    bool ApplyObjectRecord(int32_t objectId, const char* stackText, const char* paintText, const char* statText);

    // --- fields, in order
    bool changesApplied = false;
    bool profileSeen = true;
    bool selectionClosing = false;
    bool autoOpenArmed = false;
    bool guidedAssembly = false;
    bool buildSucceeded = false;
    bool buildPending = false;
    bool editMode = false;
    bool gunClearedForRockets = false;
    int32_t holderSize = 0;
    float autoOpenDelay = 0.0f;
    float sinceSelectionClosed = 0.0f;
    CardButtonHolder* mainHolders[kMainSlotCount] = {};
    Array<CardButtonHolder*> stripHolders;
    Array<DbItem*> buildItems;
    // The records of the last change: cards that joined the tank and cards that left it (owned).
    Array<DbItem*> addedItems;
    Array<DbItem*> removedItems;
    Array<CardButtonHolder*> accessoryHolders;
    MenuPanel* slotStrip = nullptr;
    CardButtonHolder* activeHolder = nullptr;
    ResizableButton* buildButton = nullptr;
    TopBarButton* showTankButtonTop = nullptr;
    TopBarButton* autoCompleteButton = nullptr;
    SimpleTankObject* previewTank = nullptr;
    SimpleTankDef* previewTankDef = nullptr;
    SelectionMenuFrame* selection = nullptr;
    TankDescriptionPanel* descriptionPanel = nullptr;
    CardCfg* cardBeforeSelection = nullptr;
    StackCfg* workingStack = nullptr;
    StackCfg* loadedStack = nullptr;
    Array<int> excludedSubtypes;
    PaintScheme* paintScheme = nullptr;
    int32_t sellObjectId = -1;
    MenuPanel* buttonGroup = nullptr;
    int32_t shownStackIndex = 0;
    int32_t rememberedCards[kMainSlotCount] = {-1, -1, -1, -1, -1, -1};
    bool restorePending = false;
    bool editInputAllowed = true;
    bool gunTakenFromInventory = false;
    SpriteLabel* slotTitle = nullptr;
    TopBarButton* accessoriesButton = nullptr;
    TopBarButton* paintingButton = nullptr;
    TopBarButton* showTankButton = nullptr;
    // Which build is edited (its unique id), -1 for none.
    int64_t loadedBuildId = -1;
    bool editsLoadedBuild = false;

private:
    friend class MenuFrameSingleton<TankAssembleMenuFrame>;
    TankAssembleMenuFrame();
    static void OnPreviewCallback(void* frame, CardButton* tile);
    static void OnConfirmCallback(void* frame);
    static void OnCancelCallback(void* frame);
    static void OnAutoCompleteCallback(void* frame);
    static void OnShowTankCallback(void* frame);
    static void OnAccessoriesCallback(void* frame);
    static void OnPaintCallback(void* frame);
    void DeleteBuildItems();
};
