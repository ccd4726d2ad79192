/*
 * Walks the player through the garage and inventory menus with hints, highlights and restricted
 * input. Each step is a small state machine: Start resets it through Begin, Update advances
 * subStep, and Draw picks hint, pointer or arrow for the current one. A sub-step ends either when
 * the player confirms its text or when the menu reaches a state, such as a card in a slot or a
 * panel opening. The case for one sub-step sets up the highlight, focus and input area of the
 * next, so the cases depend on their order. The menu frames are looked up again on each pass and
 * may be absent.
 */
#include "Menus/TutorialSteps.h"

#include "Menus/AccountMenuFrames.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/GarageMenuFrames.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"

namespace tutorial_steps_detail
{
constexpr float kHintRaise = -170.0f; // pixels at scale 1: the hint sits above the middle
constexpr float kPi = 3.14159265f;

// The half is an integer division, so an item at 10 with a width of 81 has its centre at 50.
float CentreX(const MenuItem* item) { return float(item->x + item->width / 2); }
float CentreY(const MenuItem* item) { return float(item->y + item->height / 2); }
// A missing item counts as not shown, so callers can pass a null panel or button.
bool Shown(const MenuItem* item) { return item && item->visible; }
} // namespace tutorial_steps_detail

// --- shared -------------------------------------------------------------------------------------------------

float MetaGameTutorialMenuStep::Scale() { return SpriteScale; }

// Tests the confirmation and advances in one go: when it returns true, subStep and text already
// belong to the next sub-step. What follows the call in a case therefore runs once, as the set-up
// for that next sub-step.
bool MetaGameTutorialMenuStep::Acknowledged(int nextSub, int textId)
{
    if (!done)
        return false;
    SetSubStepTextId(nextSub, textId);
    return true;
}

// Common start of the steps: back to sub-step 0 with a text the player has to confirm. A sub-step
// that waits for an action in the menu switches waitsForConfirm off afterwards.
void MetaGameTutorialMenuStep::Begin(int firstTextId)
{
    SetText(StepText(firstTextId));
    time = 0.0f;
    subStep = 0;
    done = false;
    capturesInput = true;
    waitsForConfirm = true;
}

void MetaGameTutorialMenuStep::DimWholeScreen()
{
    // The highlight has zero height and sits on the bottom edge, so no area of the screen is
    // picked out.
    SetHighlight(float(ScreenWidth) / 2.0f, float(ScreenHeight), float(ScreenWidth), 0.0f, false);
}

// The factors scale the area around the item's centre: 2 and 3 on an item of 100 by 40 give 200 by
// 120. With a null item the earlier highlight stays in place.
void MetaGameTutorialMenuStep::HighlightItem(const MenuItem* item, float widthFactor, float heightFactor)
{
    using namespace tutorial_steps_detail;
    if (item)
        SetHighlight(CentreX(item), CentreY(item), widthFactor * float(item->width), heightFactor * float(item->height),
                     true);
}

void MetaGameTutorialMenuStep::Focus(MenuFrame* frame, MenuItem* item)
{
    if (frame && item)
        frame->SetFocus(item, nullptr);
}

// Both results are written in every case; a missing frame or bar gives 0, so the layout sums still
// work without a menu.
void MetaGameTutorialMenuStep::BarHeights(const BaseMenuFrame* frame, int* top, int* bottom)
{
    *top = frame && frame->topBar ? frame->topBar->height : 0;
    *bottom = frame && frame->bottomBar ? frame->bottomBar->height : 0;
}

// --- building a first tank ------------------------------------------------------------------------------------

TutBuildTank::TutBuildTank(MetaGameTutorial* tutorial) : MetaGameTutorialMenuStep(tutorial)
{
    capturesInput = true;
}

void TutBuildTank::Start()
{
    Begin(kFirstText);
    DimWholeScreen();
}

// Takes the player from the first card to the finished tank: card into slot 0, card into slot 1,
// confirm, build. Sub-steps 1, 4 and 5 wait for the menu itself, the others for a confirmed text.
void TutBuildTank::Update()
{
    using namespace tutorial_steps_detail;
    MetaGameTutorialStep::Update();
    TankAssembleMenuFrame* frame = TankAssembleMenuFrame::GetInstanceIfAny();
    SelectionMenuFrame* P = frame ? frame->GetSelectionPanel() : nullptr;
    CardButtonHolder* holder0 = frame ? frame->GetSlotHolder(0) : nullptr;
    CardButtonHolder* holder1 = frame ? frame->GetSlotHolder(1) : nullptr;
    const float s = Scale(), H = float(ScreenHeight);
    int T = 0, B = 0;
    BarHeights(frame, &T, &B);
    // The highlight of sub-steps 0 and 3: the panel with room for the hint above it.
    const auto highlightPanel = [&]() {
        // The centre moves up by 20 and the height grows by 200, so at scale 1 the area reaches
        // 120 pixels above the panel and 80 below it. The panel is used unchecked here, so callers
        // test it first.
        SetHighlight(CentreX(P), CentreY(P) - 20.0f * s, 1.2f * float(P->width), float(P->height) + 200.0f * s, true);
    };
    switch (subStep)
    {
    case 0:
        if (!Acknowledged(1, 38))
            break;
        if (!P)
            break;
        highlightPanel();
        // From here input is limited to the panel and confirmation is off, because only a card in
        // slot 0 leads on.
        SetInputRect(P);
        Focus(frame, P->GetOkButton());
        waitsForConfirm = false;
        break;
    case 1:
        if (holder0 && holder0->HoldsCard())
        {
            SetSubStepTextId(2, 39);
            // M is the height between the two bars. With a screen of 720 and bars of 80 and 100 it
            // is 540, centred at 350. The area is a strip on the left: at scale 1 it runs from -50
            // to 250.
            const float M = H - float(T) - float(B);
            SetHighlight(100.0f * s, float(T) + M / 2.0f, 300.0f * s, M + 200.0f * s, true);
            ClearInputRect();
            waitsForConfirm = true;
        }
        else if (P && P->HasNoSelectableCard())
            owner->Abort();
        break;
    case 2:
        if (!Acknowledged(3, 40))
            break;
        if (!P)
            break;
        if (P->GetThirdButton())
            P->GetThirdButton()->Disable();
        highlightPanel();
        ClearInputRect();
        break;
    case 3:
        if (!Acknowledged(4, 41))
            break;
        if (!P)
            break;
        // With these buttons off, the panel is left with its OK button for filling the second
        // slot. Case 4 enables them again once the card is in.
        for (SpriteButton* b : {P->GetThirdButton(), P->GetCancelButton()})
            if (b)
                b->Disable();
        SetInputRect(P);
        Focus(frame, P->GetOkButton());
        waitsForConfirm = false;
        break;
    case 4:
        if (holder1 && holder1->HoldsCard())
        {
            // The buttons are released before the confirm button is looked up, so they come back
            // even when that one is missing.
            if (P)
                for (SpriteButton* b : {P->GetThirdButton(), P->GetCancelButton()})
                    if (b)
                        b->Enable();
            SetSubStepTextId(5, 42);
            TopBarButton* C = frame ? frame->GetConfirmButton() : nullptr;
            if (!C)
                break;
            HighlightItem(C, 2.0f, 2.0f);
            SetInputRect(C);
            Focus(frame, C);
            waitsForConfirm = false;
        }
        else if (holder1 && !Shown(P))
        {
            // The second slot's panel is not open: tap the slot, as the player would.
            holder1->OnPointerDown(holder1->x, holder1->y);
            holder1->OnPointerUp(holder1->x, holder1->y);
        }
        break;
    case 5:
    {
        // Focus goes to the confirm button on every update until the build button appears, which
        // is the sign that the player has confirmed.
        TopBarButton* C = frame ? frame->GetConfirmButton() : nullptr;
        if (C)
            Focus(frame, C);
        ResizableButton* K = frame ? frame->GetBuildButton() : nullptr;
        if (!Shown(K))
            break;
        SetSubStepTextId(6, 43);
        if (!holder0)
            break;
        HighlightItem(holder0, 2.0f, 3.0f);
        ClearInputRect();
        waitsForConfirm = true;
        break;
    }
    case 6:
    {
        if (!Acknowledged(7, 44))
            break;
        ResizableButton* K = frame ? frame->GetBuildButton() : nullptr;
        if (!K)
            break;
        HighlightItem(K, 2.0f, 2.0f);
        ClearInputRect();
        break;
    }
    case 7:
        if (done)
            CompleteMetaGameTutorialStep(1);
        break;
    default: break;
    }
}

// Draws for the sub-step that Update has reached. Each button is looked up again and tested, so a
// missing one costs its pointer or arrow but not the hint.
void TutBuildTank::Draw()
{
    using namespace tutorial_steps_detail;
    const float s = Scale();
    const int dy0 = int(kHintRaise * s);
    TankAssembleMenuFrame* frame = TankAssembleMenuFrame::GetInstanceIfAny();
    SelectionMenuFrame* P = frame ? frame->GetSelectionPanel() : nullptr;
    switch (subStep)
    {
    case 1:
    case 4:
        if (P && P->GetOkButton())
            DrawPointer(CentreX(P->GetOkButton()), CentreY(P->GetOkButton()));
        DrawHint(0, dy0);
        break;
    // Shifted to the right, away from the strip highlighted on the left edge.
    case 2: DrawHint(int(100.0f * s), dy0); break;
    case 3:
        if (P && P->GetThirdButton())
            DrawArrow(float(P->GetThirdButton()->x + P->GetThirdButton()->width / 2), float(P->GetThirdButton()->y), 0.0f);
        DrawHint(0, dy0);
        break;
    case 5:
    {
        TopBarButton* C = frame ? frame->GetConfirmButton() : nullptr;
        if (P && C)
            DrawPointer(CentreX(C), CentreY(C));
        // Sits 40 scaled pixels lower than the usual hint: -130 instead of -170 from the middle at
        // scale 1.
        DrawHint(0, int(float(dy0) + 40.0f * s));
        break;
    }
    case 6:
    {
        CardButtonHolder* holder0 = frame ? frame->GetSlotHolder(0) : nullptr;
        if (holder0)
            DrawArrow(float(holder0->x + holder0->width / 2), float(holder0->y), 0.0f);
        DrawHint(0, dy0);
        break;
    }
    case 7:
    {
        ResizableButton* K = frame ? frame->GetBuildButton() : nullptr;
        // The arrow is turned by half a circle and placed near the lower edge of the button, at
        // 0.9 of its height; the other arrows start at the top edge with angle 0.
        if (K)
            DrawArrow(float(K->x + K->width / 2), float(K->y) + 0.9f * float(K->height), kPi);
        DrawHint(0, dy0);
        break;
    }
    default: DrawHint(0, dy0); break;
    }
}

// --- modifying a built tank -----------------------------------------------------------------------------------

TutModifyTank::TutModifyTank(MetaGameTutorial* tutorial) : MetaGameTutorialMenuStep(tutorial)
{
    capturesInput = true;
}

void TutModifyTank::Start()
{
    Begin(kFirstText);
    TankAssembleMenuFrame* frame = TankAssembleMenuFrame::GetInstanceIfAny();
    int T = 0, B = 0;
    BarHeights(frame, &T, &B);
    // Centred on the bottom bar at twice its height, so half a bar's height above it is included:
    // with a bar of 100 on a screen of 720 the area starts at 570.
    SetHighlight(float(ScreenWidth) / 2.0f, float(ScreenHeight) - float(B) / 2.0f, float(ScreenWidth), 2.0f * float(B),
                 true);
}

// Shows how a slot is changed and then points out painting, test drive and accessories. The player
// has to open the selection panel in sub-step 2 and close it in sub-step 3; the remaining
// sub-steps go by confirmation.
void TutModifyTank::Update()
{
    using namespace tutorial_steps_detail;
    MetaGameTutorialStep::Update();
    TankAssembleMenuFrame* frame = TankAssembleMenuFrame::GetInstanceIfAny();
    SelectionMenuFrame* P = frame ? frame->GetSelectionPanel() : nullptr;
    const float W = float(ScreenWidth), H = float(ScreenHeight);
    int T = 0, B = 0;
    BarHeights(frame, &T, &B);
    switch (subStep)
    {
    case 0:
    {
        if (!Acknowledged(1, 60))
            break;
        CardButtonHolder* holder0 = frame ? frame->GetSlotHolder(0) : nullptr;
        if (!holder0)
            break;
        HighlightItem(holder0, 2.0f, 3.0f);
        // Input is limited to the bottom bar over the full width, where the next sub-steps take
        // place.
        SetInputStrip(H - float(B), W, float(B));
        break;
    }
    case 1:
    {
        if (!Acknowledged(2, 61))
            break;
        SetHighlight(W / 2.0f, H - float(B) / 2.0f, W, 2.0f * float(B), true);
        CardButtonHolder* holder1 = frame ? frame->GetSlotHolder(1) : nullptr;
        if (holder1)
            Focus(frame, holder1->GetCardButton());
        // The next sub-step ends when the selection panel opens, so there is no text to confirm.
        waitsForConfirm = false;
        break;
    }
    case 2:
        if (!Shown(P))
            break;
        Focus(frame, P->GetCancelButton());
        SetSubStepTextId(3, 62);
        SetHighlight(W / 2.0f, H - float(B), W, 5.0f * float(B), true);
        SetInputRect(P);
        break;
    case 3:
    {
        // Waits for the panel to close; a panel or frame that no longer exists counts as closed
        // too.
        if (Shown(P))
            break;
        if (frame)
            Focus(frame, frame->backButton);
        SetSubStepTextId(4, 63);
        TopBarButton* paint = frame ? frame->GetPaintButton() : nullptr;
        if (!paint)
            break;
        HighlightItem(paint, 2.0f, 2.0f);
        ClearInputRect();
        // The tour of the buttons that follows needs no action in the menu, so confirmation is
        // switched on again.
        waitsForConfirm = true;
        break;
    }
    case 4:
    {
        if (!Acknowledged(5, 64))
            break;
        HighlightItem(frame ? frame->GetTestDriveButton() : nullptr, 2.0f, 3.0f);
        break;
    }
    case 5:
    {
        if (!Acknowledged(6, 65))
            break;
        TopBarButton* accessories = frame ? frame->GetAccessoriesButton() : nullptr;
        if (!accessories)
            break;
        HighlightItem(accessories, 2.0f, 3.0f);
        ClearInputRect();
        break;
    }
    case 6:
        if (done)
            CompleteMetaGameTutorialStep(2);
        break;
    default: break;
    }
}

void TutModifyTank::Draw()
{
    using namespace tutorial_steps_detail;
    DrawHint(0, int(kHintRaise * Scale()));
    TankAssembleMenuFrame* frame = TankAssembleMenuFrame::GetInstanceIfAny();
    SelectionMenuFrame* P = frame ? frame->GetSelectionPanel() : nullptr;
    // The pointer depends on the OK button being visible, so it appears only while the panel is
    // open.
    if ((subStep == 1 || subStep == 3) && P && Shown(P->GetOkButton()))
        DrawPointer(CentreX(P->GetOkButton()), CentreY(P->GetOkButton()));
    if (subStep == 2)
    {
        int T = 0, B = 0;
        BarHeights(frame, &T, &B);
        DrawArrow(float(ScreenWidth) / 2.0f, float(ScreenHeight - B), 0.0f);
    }
}

// --- fitting an accessory -------------------------------------------------------------------------------------

TutTankAccesories::TutTankAccesories(MetaGameTutorial* tutorial) : MetaGameTutorialMenuStep(tutorial)
{
    capturesInput = true;
}

void TutTankAccesories::Start()
{
    Begin(kFirstText);
    DimWholeScreen();
    int T = 0, B = 0;
    BarHeights(GetAccessoriesMenuFrameIfAny(), &T, &B);
    // The width factor of 1.2 carries the area past both sides of the screen, so no side edge of
    // it shows.
    SetHighlight(float(ScreenWidth) / 2.0f, float(ScreenHeight) - float(B) / 2.0f, 1.2f * float(ScreenWidth),
                 2.0f * float(B), true);
}

// Leads the player into the first accessory holder, explains the buttons of its selection panel
// and ends on the panel as a whole. Only sub-step 1 waits for the menu, namely for that panel to
// open.
void TutTankAccesories::Update()
{
    using namespace tutorial_steps_detail;
    MetaGameTutorialStep::Update();
    AccessoriesMenuFrame* frame = GetAccessoriesMenuFrameIfAny();
    SelectionMenuFrame* S = frame ? frame->GetSelectionPanel() : nullptr;
    HolderDePistol* first = frame ? frame->GetFirstHolder() : nullptr;
    MenuItem* firstButton = first ? static_cast<MenuItem*>(first->clickButton) : nullptr;
    const float s = Scale(), H = float(ScreenHeight);
    int T = 0, B = 0;
    BarHeights(frame, &T, &B);
    switch (subStep)
    {
    case 0:
        if (!Acknowledged(1, 55))
            break;
        SetHighlight(140.0f * s, H - float(B) / 2.0f, 300.0f * s, 2.0f * float(B), true);
        // The order is left, top, width, height: the left 200 scaled pixels of the bottom bar,
        // where the highlight and the pointer lie as well.
        inputRect[0] = 0.0f;
        inputRect[1] = H - float(B);
        inputRect[2] = float(int(200.0f * s));
        inputRect[3] = float(B);
        Focus(frame, firstButton);
        waitsForConfirm = false;
        break;
    case 1:
    {
        // Repeated on every update until the panel opens, so the focus returns to the first holder
        // if it has moved elsewhere.
        Focus(frame, firstButton);
        if (Shown(S))
        {
            waitsForConfirm = true;
            // The extra button is used only while it is really a child of the panel; otherwise the
            // remove button takes its place. If neither exists, text 57 is shown and the OK button
            // is highlighted instead.
            SpriteButton* remove = S->extraButton && S->extraButton->parent == S ? S->extraButton : S->GetRemoveButton();
            if (remove)
            {
                SetSubStepTextId(2, 56);
                HighlightItem(remove, 2.0f, 2.0f);
            }
            else
            {
                SetSubStepTextId(2, 57);
                if (SpriteButton* ok = S->GetOkButton())
                    HighlightItem(ok, 2.0f, 2.0f);
                else
                    SetHighlight(-100.0f, -100.0f, 0.0f, 0.0f, true);
            }
            ClearInputRect();
            break;
        }
        MenuManager* manager = MenuManager::GetInstanceIfAny();
        // An overlay or alert in front of the menu keeps the player from opening the panel, so the
        // step gives up instead of waiting on.
        if (manager && (manager->GetOverlayFrame() || manager->IsAlertOpen()))
            owner->Abort();
        break;
    }
    case 2:
        if (!Acknowledged(3, 58))
            break;
        if (!S)
            break;
        HighlightItem(S, 2.0f, 2.0f);
        ClearInputRect();
        Focus(frame, S->GetOkButton());
        break;
    case 3:
        if (done)
            CompleteMetaGameTutorialStep(3);
        break;
    default: break;
    }
}

void TutTankAccesories::Draw()
{
    const float s = Scale();
    if (subStep == 1)
        DrawPointer(140.0f * s, float(ScreenHeight) - 100.0f * s);
    DrawHint(0, int(tutorial_steps_detail::kHintRaise * s));
}

// --- the inventory --------------------------------------------------------------------------------------------

TutInventory::TutInventory(MetaGameTutorial* tutorial) : MetaGameTutorialMenuStep(tutorial)
{
    capturesInput = true;
    ClearInputRect();
}

void TutInventory::Start()
{
    Begin(kFirstText);
    DimWholeScreen();
}

void TutInventory::Update()
{
    MetaGameTutorialStep::Update();
    // Every sub-step here is a text to confirm, so one test at the top replaces Acknowledged in
    // the cases.
    if (!done)
        return;
    InventoryMenuFrame* frame = InventoryMenuFrame::GetInstanceIfAny();
    const float s = Scale(), W = float(ScreenWidth), H = float(ScreenHeight);
    int T = 0, B = 0;
    BarHeights(frame, &T, &B);
    switch (subStep)
    {
    case 0:
    {
        SetSubStepTextId(1, 46);
        const float L = frame && frame->backButton ? float(frame->backButton->width) : 0.0f;
        // Centred on the part of the top bar right of the back button. With a width of 1280 and a
        // button of 100 the centre lies at 690.
        SetHighlight(L + (W - L) / 2.0f, float(T) / 2.0f, W, 2.0f * float(T), true);
        break;
    }
    case 1:
    {
        SetSubStepTextId(2, 47);
        const float M = H - float(T) - float(B);
        SetHighlight(W / 2.0f, float(T) + M / 2.0f, 2.0f * W, 1.2f * M, true);
        break;
    }
    case 2:
        SetSubStepTextId(3, 48);
        HighlightItem(frame ? frame->GetPanelToggle(0) : nullptr, 1.2f, 2.0f);
        break;
    case 3:
        SetSubStepTextId(4, 49);
        HighlightItem(frame ? frame->GetPanelToggle(1) : nullptr, 1.2f, 2.0f);
        break;
    case 4:
    {
        SetSubStepTextId(5, 50);
        // The bottom bar without its right 400 scaled pixels; that part belongs to the card
        // details, which come next.
        const float V = float(int(W - 400.0f * s));
        SetHighlight(V / 2.0f, H - float(B) + float(B) / 2.0f, 1.3f * V, 2.0f * float(B), true);
        break;
    }
    case 5:
    {
        SetSubStepTextId(6, 51);
        const int sum = frame ? frame->GetDetailsLabelsWidth() : 0;
        // Falls back to 350 scaled pixels when the labels have no width yet, otherwise takes their
        // width plus 60. The area is twice that and centred on the right screen edge, so its left
        // half covers the labels: for a width of 1280 and labels of 240, g is 300 and the visible
        // part runs from 980 to 1280.
        const float g = sum <= 0 ? 350.0f * s : float(sum + 60);
        const int twice = int(2.0f * g);
        SetHighlight(float(int(W - g) + twice / 2), float(int(H - float(B) - 20.0f * s)), float(twice),
                     float(int(100.0f * s)), true);
        break;
    }
    case 6:
    {
        SetSubStepTextId(7, 52);
        CardDetailsPanel* panel = frame ? frame->GetDetailsPanel() : nullptr;
        HighlightItem(panel ? panel->GetActionButton(0) : nullptr, 2.0f, 3.0f);
        break;
    }
    case 7:
    {
        SetSubStepTextId(8, 53);
        CardDetailsPanel* panel = frame ? frame->GetDetailsPanel() : nullptr;
        HighlightItem(panel ? panel->GetActionButton(1) : nullptr, 2.0f, 3.0f);
        break;
    }
    case 8: CompleteMetaGameTutorialStep(4); break;
    default: break;
    }
}

void TutInventory::Draw()
{
    const float s = Scale();
    if (subStep == 2)
        DrawHint(0, int(100.0f * s - float(ScreenHeight) / 2.0f));
    else
        DrawHint(0, int(tutorial_steps_detail::kHintRaise * s));
}
