/*
 * Lays received cards, or the cards of whole tank builds, on the table inherited from
 * GambleMenuFrame. QueueReceived turns server records into cards and builds, hands them to
 * ShowCards or ShowBuilds and queues the single instance as an overlay. ShowBuilds only fills
 * buildQueue; Update takes a build out once tankDef is null, deals its cards through ShowCards and
 * then runs the change from cards to tank on showTime and zoom. Close deletes tankDef, which lets
 * the next Update go on to the following build. Pointer drags change yaw, which DrawTank reads.
 */
#include "Menus/CardsDisplayMenuFrame.h"
#include "Menus/CustomControls/CardTileView.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameMap/Script/defs/SimpleTankDef.h"
#include "Game/GameObjects/ObjectModels/CardAnim/CardAnim.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmTexBuilder.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankDisplayObject.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/math/Vector3.h"

#include <algorithm>
#include <cmath>

namespace cardsdisplay_detail
{
// The engine's card tiles copy, free and read the game's cards through these.
struct CardHooksInstaller
{
    CardHooksInstaller() { InstallCardTileViews(); }
};
// Constructed during static initialisation, so the hooks are in place without a call from the
// frame.
const CardHooksInstaller g_cardHooks;

// Null for a null button and for a tile whose visuals are not a CardTileView, so callers must test
// the result.
CardAnim* FlipAnimOf(CardButton* button)
{
    auto* view = button ? dynamic_cast<CardTileView*>(button->GetVisuals()) : nullptr;
    return view ? view->flipAnim : nullptr;
}

// False for a null card, for an id without card data and for a "prob" of 0 or less.
bool Drawable(const CardCfg* card)
{
    const CardDataCfg* data = card ? FindCardDataById(card->cardId) : nullptr;
    return data && data->prob > 0.0f;
}
} // namespace cardsdisplay_detail

CardsDisplayMenuFrame* CardsDisplayMenuFrame::GetInstance() { return MenuFrameSingleton<CardsDisplayMenuFrame>::Get(); }
CardsDisplayMenuFrame* CardsDisplayMenuFrame::GetInstanceIfAny()
{
    return MenuFrameSingleton<CardsDisplayMenuFrame>::GetIfAny();
}
void CardsDisplayMenuFrame::ReleaseInstance() { MenuFrameSingleton<CardsDisplayMenuFrame>::Release(); }

CardsDisplayMenuFrame::CardsDisplayMenuFrame() : GambleMenuFrame("CardsDisplayMenuFrame")
{
    // Nothing to draw from the game server: the opener hands the cards over.
    requestPending = 0;
    const float s = SpriteScale;
    const int bottom = bottomBar ? bottomBar->height : 0;
    stacksPanel = new MenuPanel(nullptr, MENU_LAYOUT_ROW, int(float(width) - 300.0f * s), int(100.0f * s));
    stacksPanel->panelSprite = nullptr; // no background: only the small cards show
    stacksPanel->anchorMode = MENU_ANCHOR_OFFSET;
    stacksPanel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_BOTTOM;
    // The row takes the size of its cards, so it stays centred above the bottom bar.
    stacksPanel->sizeMode = MENU_SIZE_GROW;
    stacksPanel->spacingX = stacksPanel->spacingY = int(5.0f * s);
    const int rowX = width / 2;
    const int rowY = int(float(height - bottom) - 10.0f * s);
    stacksPanel->baseX = rowX;
    stacksPanel->baseY = rowY;
    stacksPanel->dirty = 1;
    // The hidden place lies the row's own height below the bottom edge of the screen, so sliding
    // to kRowShown brings it up from outside the view.
    stacksPanel->SetAnimTarget(kRowHidden, float(rowX), float(stacksPanel->height + ScreenHeight));
    stacksPanel->SetAnimTarget(kRowShown, float(rowX), float(rowY));
    stacksPanel->SnapToTarget(kRowHidden);
    AttachChild(stacksPanel);
    stacksPanel->Hide();
    if (topBar)
        topBar->Hide();
    title->Hide();
}

CardsDisplayMenuFrame::~CardsDisplayMenuFrame()
{
    // Builds that were queued but never reached are still owned here, and so is the tank of a
    // build on show.
    DeleteBuilds();
    delete tankDef;
    tankDef = nullptr;
}

void CardsDisplayMenuFrame::DeleteBuilds()
{
    for (StackCfg* build : buildQueue)
        delete build;
    buildQueue.Clear();
}

// Leaves buildQueue and tankDef alone: SetUpNextBuild gets here through ShowCards when it has
// already made tankDef and more builds may be waiting.
void CardsDisplayMenuFrame::ClearShown()
{
    if (topBar)
        topBar->Hide();
    yaw = 0.0f;
    dragging = 0;
    showTime = kShowSeconds;
    // Build mode is off after every clearing; ShowBuilds and SetUpNextBuild switch it on again
    // afterwards.
    buildMode = 0;
    tankVisible = 0;
    stacksPanel->RemoveAllChildren(true);
    stacksPanel->SnapToTarget(kRowHidden);
    stacksPanel->Hide();
    // The turned cards' records go with the table.
    ClearTable();
    ResetState();
    finished = 0;
    revealed = 0;
    chestRevealed = 0;
}

// Null entries are dropped first, so n, the slots and the dealt tiles agree on the same count.
// Cards are not tested for "prob" here; the callers in this file do that.
void CardsDisplayMenuFrame::ShowCards(const Array<CardCfg*>& cards)
{
    using namespace cardsdisplay_detail;
    ClearShown();
    Array<CardCfg*> shown;
    for (CardCfg* card : cards)
        if (card)
            shown.Add(card);
    const int n = shown.Length();
    picksAllowed = n;
    chestMode = 1;
    dealt = 1;
    slots = ComputeSlots(n, cardsPanel->width, cardsPanel->height, kCardGap * SpriteScale, true);
    for (int i = 0; i < n; ++i)
    {
        CardButton* button = MakeDealtCard(i, n);
        button->SetCard(shown[i]);
        button->revealed = 1;
        button->Reveal();
    }
    canClose = 0;
    SetPosition(0, 0);
    actionButton->Hide();
    // Every card turns over by itself in the next frame.
    for (CardButton* button : cardButtons)
        button->Conceal();
    // A lone card gets the REVEAL_UP clip; this is skipped when its tile has no flip animation to
    // play it.
    if (n == 1)
        if (CardAnim* anim = FlipAnimOf(cardButtons[0]))
            anim->PlayClip(CardAnim::REVEAL_UP, 1.0f);
    requestPending = 0;
}

void CardsDisplayMenuFrame::ShowBuilds(const Array<StackCfg*>& builds)
{
    ClearShown();
    chestMode = 1;
    dealt = 1;
    showTime = kShowSeconds;
    tankVisible = 0;
    buildMode = 1;
    // Builds left from an earlier showing are dropped, so the new list replaces the queue and is
    // not appended to it.
    DeleteBuilds();
    for (StackCfg* build : builds)
        if (build)
        {
            auto* copy = new StackCfg();
            copy->Assign(build);
            buildQueue.Add(copy);
        }
}

// Needs a non-empty queue and a null tankDef, both checked by UpdateBuildRoad. The build leaves
// the queue here, so this method owns it and deletes it at the end.
void CardsDisplayMenuFrame::SetUpNextBuild()
{
    using namespace cardsdisplay_detail;
    StackCfg* build = buildQueue[0];
    buildQueue.RemoveAt(0);
    tankDef = new SimpleTankDef();
    tankDef->buildModel = true;
    tankDef->textureFilter = true;
    tankDef->SetPosition(Vector3(0.0f, 0.0f, 0.0f));
    tankDef->SetStack(build);
    tankDef->SetPosition(Vector3(0.0f, 0.0f, 0.0f));
    // These pointers come from the build and are not owned by the array, which is why the build is
    // deleted only after both the table and the row have been filled.
    Array<CardCfg*> cards;
    for (int i = 0; i < build->GetCardCount(); ++i)
        if (CardCfg* card = build->GetCardAt(i); Drawable(card))
            cards.Add(card);
    // Must come before the row is filled: ShowCards empties stacksPanel through ClearShown. It
    // also resets buildMode, hence the next line.
    ShowCards(cards);
    buildMode = 1;
    // The row of the parts below the tank: every card but the accessories and the ammunition.
    const float rowHeight = float(int(100.0f * SpriteScale));
    for (CardCfg* card : cards)
    {
        const CardDataCfg* data = FindCardDataById(card->cardId);
        if (!data || data->type == CARD_ACC || data->type == CARD_PROJECTILE)
            continue;
        auto* small = new CardButton(CardButton::kCardSprite, CardButton::kBackFrame, nullptr);
        small->SetCard(card);
        small->SetTileHeight(rowHeight);
        small->UpdateSize();
        small->Reveal();
        stacksPanel->AttachChild(small);
    }
    stacksPanel->dirty = 1;
    delete build;
}

// One step per frame: wait while the cards lie, gather them, zoom the tank in, then set up a build
// if no tank exists. The last check also starts the first build after ShowBuilds, when the table
// is still empty.
void CardsDisplayMenuFrame::UpdateBuildRoad()
{
    if (!cardButtons.IsEmpty() && showTime > 0.0f)
    {
        // The countdown stands still until the first card has finished its animation, so the full
        // kShowSeconds run from the landing and not from the deal.
        if (cardButtons[0]->IsAnimDone())
            showTime -= FrameTime;
        if (showTime <= 0.0f)
        {
            // Below zero the outer condition fails, so the gathering starts once per build;
            // ClearShown sets the time back for the next one.
            showTime = -1.0f;
            CardButton* first = cardButtons[0];
            // Every card gets the same top left corner, worked out from the first card's size.
            // With a panel 1000 wide and a card 200 wide that is 500 - 100 = 400.
            const float tx = float(cardsPanel->width / 2 - first->width / 2);
            const float ty = float(cardsPanel->height / 2 - first->height / 2);
            for (CardButton* card : cardButtons)
            {
                card->SetAnimTarget(kCardsTogetherTarget, tx, ty);
                card->AnimateToTarget(kCardsTogetherTarget, kGatherSeconds);
            }
            zoom = 1.0f;
            tankVisible = 1;
            stacksPanel->AnimateToTarget(kRowShown, kRowSlideSeconds);
            stacksPanel->Update();
            stacksPanel->dirty = 1;
            stacksPanel->Show();
        }
    }
    if (zoom > 0.0f)
    {
        // Hiding depends on zoom still being above 0. Gathering takes 0.5 s and zoom needs 1 s to
        // run out, so the cards arrive in time; a kGatherSeconds above 1 would leave them on the
        // table.
        if (!cardButtons.IsEmpty() && cardButtons[0]->IsAnimDone())
            for (CardButton* card : cardButtons)
                card->Hide();
        zoom = std::max(0.0f, zoom - FrameTime);
    }
    if (!tankDef && !buildQueue.IsEmpty())
        SetUpNextBuild();
}

void CardsDisplayMenuFrame::Update()
{
    GambleMenuFrame::Update();
    if (buildMode)
        UpdateBuildRoad();
}

// A tile without a card is still disabled and turned, but adds nothing to picked.
void CardsDisplayMenuFrame::RevealCard(CardButton* button)
{
    KelvoInventory::Get();
    if (const CardCfg* card = button->GetCard())
        picked.Add(DbItem::FromCardCfg(*card));
    button->Disable();
    // Turned over with the reveal clip; nothing is counted, granted or sent.
    button->Reveal();
}

// With builds waiting the overlay stays open and the base's Close is not called. The lines after
// the branch run in either case: a null tankDef is the signal on which UpdateBuildRoad takes the
// next build.
void CardsDisplayMenuFrame::Close()
{
    if (buildQueue.IsEmpty())
        GambleMenuFrame::Close();
    else if (canClose)
    {
        ClearTable();
        ResetState();
        InventoryRequests::ClearCachedGamble();
    }
    delete tankDef;
    tankDef = nullptr;
    showTime = 0.0f;
    zoom = 0.0f;
    tankVisible = 0;
}

void CardsDisplayMenuFrame::OnEnter()
{
    // Neither base's entry: no draw is asked for, no sound starts and the music keeps its volume.
    yaw = 0.0f;
    dragging = 0;
    requestPending = 0;
    // Restarts the count of skipped draws, so each entry skips its first kDrawsSkipped frames
    // again.
    drawDelay = 0;
}

void CardsDisplayMenuFrame::OnLeave() { requestPending = 0; }

// The rectangle is as wide as the screen and centred on the frame, then moved with the frame's
// position. A frame 1200 wide at x = 0 on a screen 1000 wide gives rx = 100. A missing bar counts
// as height 0.
void CardsDisplayMenuFrame::TankRect(int& rx, int& ry, int& rw, int& rh) const
{
    const int top = topBar ? topBar->height : 0;
    const int bottom = bottomBar ? bottomBar->height : 0;
    rx = int(float(width - ScreenWidth) / 2.0f + float(x));
    ry = top + y;
    rw = ScreenWidth;
    rh = height - bottom - top;
}

void CardsDisplayMenuFrame::DrawTank()
{
    // The root part may not exist yet although tankDef does; nothing is drawn until it is there.
    if (!tankVisible || !tankDef || !tankDef->GetRootPart())
        return;
    if (Graphics* device = Graphics::GetInstance())
        if (AsmTexBuilder* builder = tankDef->GetTextureBuilder())
            if (builder->GetCamouflage())
                device->BindTexture(builder->GetCamouflage(), 2);
    int rx = 0, ry = 0, rw = 0, rh = 0;
    TankRect(rx, ry, rw, rh);
    TankDisplayObject tank(tankDef->GetRootPart(), nullptr);
    // The camera distance is 104 at zoom 1, 54 at 0.5 and 4 once the zoom has run out.
    if (DrawModelInRect(viewState, &tank, true, rx, ry, rw, rh, zoom * 100.0f + 4.0f, yaw))
        ++tanksDrawn;
}

void CardsDisplayMenuFrame::Draw()
{
    // The overlay's first frames are not drawn (it is still being laid out over the frame below).
    if (drawDelay < kDrawsSkipped)
    {
        ++drawDelay;
        return;
    }
    // The order sets what covers what: the table first, the tank over it, the row of small cards
    // last.
    GambleMenuFrame::Draw();
    if (tankDef)
        DrawTank();
    if (tankVisible)
        stacksPanel->Draw();
}

bool CardsDisplayMenuFrame::OnPointerDown(int px, int py)
{
    // The base sees each press first and its answer is returned unchanged, so starting a drag does
    // not mark the press as used.
    const bool used = GambleMenuFrame::OnPointerDown(px, py);
    if (!tankVisible)
        return used;
    const int top = topBar ? topBar->height : 0;
    const int bottom = bottomBar ? bottomBar->height : 0;
    const float w = float(ScreenWidth), h = float(ScreenHeight);
    const float m = float(top + (ScreenHeight - bottom - top) / 2);
    const float fx = float(px), fy = float(py);
    // The bounds are exclusive. On a screen 1000 wide a drag starts between x = 150 and 850. The
    // vertical range is 0.7 of the whole screen height around the middle between the bars: with
    // height 800 and bars of 100 each, between 120 and 680.
    if (fx > w / 2.0f - kDragArea * w / 2.0f && fx < w / 2.0f + kDragArea * w / 2.0f &&
        fy > m - kDragArea * h / 2.0f && fy < m + kDragArea * h / 2.0f)
    {
        dragPoint[0] = fx;
        dragPoint[1] = fy;
        dragging = 1;
    }
    return used;
}

bool CardsDisplayMenuFrame::OnPointerMove(int px, int py)
{
    if (dragging && ScreenWidth > 0)
    {
        // The whole screen width is half a turn.
        yaw += (float(px) - dragPoint[0]) * float(M_PI) / float(ScreenWidth);
        // The reference point follows the pointer, so each move adds only its own distance to yaw.
        // On a screen 1000 wide, 250 pixels to the right add a quarter of pi.
        dragPoint[0] = float(px);
        dragPoint[1] = float(py);
    }
    return MenuContainer::OnPointerMove(px, py);
}

bool CardsDisplayMenuFrame::OnPointerUp(int px, int py)
{
    dragging = 0;
    return MenuContainer::OnPointerUp(px, py);
}

// Either list may be null, and null entries are skipped. The cards and stacks made here are
// temporary and are deleted after the display has taken them over; the return value is 0, 1 or 2.
int CardsDisplayMenuFrame::QueueReceived(const Array<DbItem*>* cards, const Array<DbObject*>* builds)
{
    MenuManager* manager = MenuManager::GetInstance();
    int queued = 0;
    // The cards that can be drawn ("prob" above 0), in order.
    Array<CardCfg*> shown;
    if (cards)
        for (DbItem* item : *cards)
            if (CardDataCfg* data = item ? FindCardDataById(item->cardId) : nullptr; data && data->prob > 0.0f)
                shown.Add(DbItem::ToCardCfg(*item));
    if (!shown.IsEmpty())
    {
        CardsDisplayMenuFrame* display = GetInstance();
        display->ShowCards(shown);
        display->overlay = 1;
        manager->QueueOverlayFrame(display);
        ++queued;
    }
    for (CardCfg* card : shown)
        delete card;
    // Builds come as their text forms; the display shows their cards one build after another.
    Array<StackCfg*> stacks;
    if (builds)
        for (DbObject* object : *builds)
            if (object && object->blob)
            {
                auto* stack = new StackCfg();
                stack->FromText(object->blob);
                // A reward build lists the cards the server chose; the defaults of its body and gun complete it.
                stack->AddDefaultCards();
                stacks.Add(stack);
            }
    if (!stacks.IsEmpty())
    {
        CardsDisplayMenuFrame* display = GetInstance();
        display->ShowBuilds(stacks);
        display->overlay = 1;
        manager->QueueOverlayFrame(display);
        ++queued;
    }
    for (StackCfg* stack : stacks)
        delete stack;
    return queued;
}
