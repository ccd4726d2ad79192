#pragma once
// The painting frame (type 17): the selected build's paint edited on a working copy. Five colour slots and a
// material slot along the bottom bar choose what the sliders edit (hue, light and saturation for a colour;
// reflection, metalness and bump for the material); the pattern arrows step through the camouflage seeds
// drawn during the visit; the randomise button draws a new seed and new colours. A preview tank in the hangar
// shows the working paint. Apply sends the paint to the game server with the build ("replace_cards_obj",
// no card changes), or offline stores it in the selected build and the inventory cache. Leaving without
// applying drops the changes: the selected build was never touched.
#include "Menus/BaseMenuFrame.h"
#include "Game/Configs/PaintScheme.h"
#include "SDK/GameUpdate/OnlineRecords.h"

class ColorSlot;
class ResizableButton;
class SimpleTankDef;
class SimpleTankObject;
class SpriteButton;
class SpriteLabel;
class SpriteSlider;
class StackCfg;
class TopBarButton;
class VerticalSlider;
struct DbItem;

class TankPaintingMenuFrame : public BaseMenuFrame, public InvListener
{
public:
    static constexpr int kType = 17;
    static constexpr int kSlotCount = 6; // five colours, then the material
    static constexpr int kTextRandomize = 369, kTextConfirmBack = 770, kTextTitle = 1376, kTextEditTitle = 1378,
                         kTextPattern = 1620, kTextApply = 1621, kTextColourCaption = 1622,
                         kTextMaterialCaption = 1623, kTextStoredOffline = 1624;
    static constexpr int kAchievementPainted = 29;
    static constexpr int kRandomizeIcon = 249;

    static TankPaintingMenuFrame* GetInstance();
    static TankPaintingMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    ~TankPaintingMenuFrame() override;

    void Draw() override;
    void Update() override;
    bool OnPointerDown(int px, int py) override;
    bool OnPointerMove(int px, int py) override;
    bool OnPointerUp(int px, int py) override;
    void OnEnter() override;
    void OnLeave() override;
    void Back() override;
    bool OnBackKey() override;
    void ToggleSideMenu() override;
    void ForgetItem(MenuItem* item) override;

    void OnReplaceCardsInObject() override;

    // --- a window resize rebuilds every frame: the painting under way (the working paint, its history, the
    // flags and the preview tank in the hangar) is taken from the frame before and handed to the new one after
    static void CarryOverForResize();
    static void RestoreAfterResize(int savedFrameType);

    // --- the actions
    void NextPattern();
    void PreviousPattern();
    void Randomize();
    void OnApply();
    void OnOfflineAlertClosed();
    void SelectColourSlot(Color* colour);
    void SelectMaterialSlot();
    void OnSliderChanged();

    // The scheme into the working build, its assembly record and the preview's record; the preview's paint
    // texture rebuilt when asked.
    void PushSchemeToPreview(bool rebuildTexture);
    // The selected slot (null: none), and its index among the frame's slots (-1: none).
    ColorSlot* SelectedSlot() const;
    int SelectedSlotIndex() const;
    bool AnySliderDragged() const;
    // The back button's confirmation: armed (text 770) while unapplied changes are pending.
    void ArmBackConfirmation(bool armed);
    bool IsBackConfirmationArmed() const;
    ResizableButton* GetApplyButton() const { return applyButton; }
    ColorSlot* GetSlot(int index) const
    {
        return index >= 0 && index < colourSlots.Length() ? colourSlots[index] : nullptr;
    }
    const PaintScheme& GetScheme() const { return scheme; }

    // --- fields, in order
    Array<DbItem*> addedItems;
    Array<DbItem*> removedItems;
    SpriteSlider* hueSlider = nullptr;
    SpriteSlider* bumpSlider = nullptr;
    VerticalSlider* lightSlider = nullptr;
    VerticalSlider* saturationSlider = nullptr;
    VerticalSlider* metalnessSlider = nullptr;
    VerticalSlider* reflectionSlider = nullptr;
    SpriteButton* nextPatternButton = nullptr;
    SpriteButton* previousPatternButton = nullptr;
    ResizableButton* applyButton = nullptr;
    SpriteLabel* patternLabel = nullptr;
    SpriteLabel* captionLabel = nullptr;
    Array<int> patternHistory;
    int32_t historyPosition = -1; // -1: at the newest entry
    bool applied = false;
    bool changePending = false;
    SimpleTankObject* previewTank = nullptr;
    SimpleTankDef* previewTankDef = nullptr;
    StackCfg* workingStack = nullptr;
    Array<ColorSlot*> colourSlots;
    PaintScheme scheme;
    TopBarButton* randomizeButton = nullptr;
    bool openedFromAssembly = false;
    bool pointerHeld = false;
    // Set by RestoreAfterResize: the next entry takes up the painting carried over instead of starting anew.
    bool resumeAfterResize = false;

private:
    friend class MenuFrameSingleton<TankPaintingMenuFrame>;
    TankPaintingMenuFrame();
    void BuildColorSlots();
    void LoadSelectedStack();
    void CreatePreview();
    void RemovePreview();
    void ResumeAfterResize();
    void TakePatternEntry(int index);
    static void OnSlotSelected(void* frame, Color* colour);
    static void OnSliderCallback(void* frame, float value);
    static void OnNextClicked(void* frame);
    static void OnPreviousClicked(void* frame);
    static void OnRandomizeClicked(void* frame);
    static void OnApplyClicked(void* frame);
    static void OnOfflineAlertClosedCallback(void* frame);
};
