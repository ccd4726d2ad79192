/*
 * Shows one match participant's tank, build and cards beside a 3D view, and lets the player save
 * that build to the inventory. The constructor builds the fixed children once; ShowObject then
 * refills them for each object and rebuilds the card row. The buttons reach the panel through
 * userData: save acts at once, while back only raises a flag that Update turns into a step of the
 * page strip. Draw shades the screen, draws the children and then the tank over them. The shown
 * object is kept as a bare pointer that drawing and saving read again, so it must stay alive until
 * ShowObject replaces it.
 */
#include "Menus/CustomControls/PlayerDetailsPanel.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Menus/CustomControls/TankDescriptionPanel.h"
#include "Menus/CustomControls/TankModelView.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/HMenuItemsSlider.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/sprite/Lib2D.h"

namespace playerdetails_detail
{
// Design units to pixels, with the fraction cut off: 5 units at scale 0.5 give 2.
int U(int units) { return int(float(units) * SpriteScale); }
constexpr float kPi = 3.14159265f;

void OnBack(void* panel) { static_cast<PlayerDetailsPanel*>(panel)->backRequested = 1; }
void OnSave(void* panel) { static_cast<PlayerDetailsPanel*>(panel)->OnSaveBuild(); }

// An item placed by its own anchor point inside the panel.
void Place(MenuItem* item, int bx, int by, uint32_t align)
{
    item->anchorMode = MENU_ANCHOR_OFFSET;
    item->flags = align;
    item->baseX = bx;
    item->baseY = by;
}
} // namespace playerdetails_detail

PlayerDetailsPanel::PlayerDetailsPanel(int w, int h, HMenuItemsSlider* pageStrip)
    : MenuPanel(nullptr, MENU_LAYOUT_STACKED, w, h), strip(pageStrip)
{
    using namespace playerdetails_detail;
    SetBackgroundSprite(-1); // no background (the toolkit reports mode 2 as a fault)
    sizeMode = MENU_SIZE_FIXED;
    const int listHeight = U(kCardListHeight);
    cardList = new MenuPanel(nullptr, MENU_LAYOUT_ROW, w - U(kCardListRightGap), listHeight);
    cardList->SetBackgroundSprite(-1); // no background (the toolkit reports mode 2 as a fault)
    cardList->sizeMode = MENU_SIZE_FIXED;
    cardList->marginX = cardList->marginY = U(kCardListMargin);
    // The list's own bottom right corner is put at (w, h), the panel's bottom right corner.
    Place(cardList, w, h, MENU_ALIGN_RIGHT | MENU_ALIGN_BOTTOM);
    AddItem(cardList);

    // The icon is display only: no focus, no clicks. ShowObject later sets its frame and caption.
    classIcon = new SpriteButton(kClassSprite, 1, 1, static_cast<const char16_t*>(nullptr), nullptr, 0);
    classIcon->showsFocus = 0;
    classIcon->focusable = 0;
    classIcon->Disable();
    // The participant's name under the icon, centred.
    classIcon->textAlign = 0x40 | 0x08;
    Place(classIcon, w - U(kClassIconRight), h - U(kClassIconBottom), MENU_ALIGN_RIGHT | MENU_ALIGN_BOTTOM);
    AddItem(classIcon);

    backButton = new ResizableButton(kTextBack);
    backButton->UpdateSize();
    backButton->userData = this;
    backButton->onClick = &OnBack;
    Place(backButton, w - U(kBackInset), U(kBackInset), MENU_ALIGN_RIGHT | MENU_ALIGN_TOP);
    AddItem(backButton);

    saveButton = new ResizableButton(kTextSaveBuild);
    saveButton->UpdateSize();
    saveButton->userData = this;
    saveButton->onClick = &OnSave;
    AddItem(saveButton);

    description = new TankDescriptionPanel(h, U(kDescriptionWidth), 1);
    Place(description, 0, 0, MENU_ALIGN_LEFT | MENU_ALIGN_TOP);
    AddItem(description);
    // The save button's place is worked out from the icon's y, which is known only after a layout.
    // This first pass settles it, and the second one below moves the save button to its final
    // place.
    SetPosition(0, 0);
    // The save button stands under the view's middle, just below the icon's top.
    Place(saveButton, w - ViewWidth() / 2, classIcon->y - y + U(kSaveBelowIcon), MENU_ALIGN_HCENTER | MENU_ALIGN_BOTTOM);
    saveButton->Hide();
    SetPosition(0, 0);
}

// The view is twice as wide as the space above the card list is high: a height of 600 with a list
// of 150 gives 2 * 450 = 900. It needs cardList to exist.
int PlayerDetailsPanel::ViewWidth() const { return 2 * (height - cardList->height); }

bool PlayerDetailsPanel::ShowsCard(float dropChance, int cardType)
{
    // Cards with a drop chance of exactly zero are left out, as are accessories and projectiles
    // whatever their chance.
    return dropChance != 0.0f && cardType != kCardTypeAccessory && cardType != kCardTypeProjectile;
}

float PlayerDetailsPanel::ViewDistance(float modelSize) { return tank_model_view::ViewDistance(modelSize); }

const StackCfg* PlayerDetailsPanel::BuildOf(GameObject* object)
{
    TankObject* tank = object ? object->AsTank() : nullptr;
    if (!tank)
        return nullptr;
    // The tank's own stack wins over its definition's. The result is null for no object, for an
    // object that is not a tank, and for a tank with neither.
    if (tank->ownStack)
        return tank->ownStack;
    return tank->definition ? tank->definition->GetStack() : nullptr;
}

void PlayerDetailsPanel::DropCards()
{
    // Emptied together with the row, so the array keeps no pointer to a button the row has let go.
    cardButtons.Clear();
    cardList->RemoveAllChildren(true);
}

void PlayerDetailsPanel::ShowObject(GameObject* object)
{
    using namespace playerdetails_detail;
    // Hidden first and shown again below only for a build worth saving, so the button never
    // carries over from the previous object.
    saveButton->Hide();
    DropCards();
    shownObject = object;
    if (object)
    {
        TankObject* tank = object->AsTank();
        // Class frames start at 1; an object that is not a tank gets the frame of class 0.
        classIcon->SetFrame((tank ? tank->tankClass : 0) + 1);
        classIcon->SetText(object->GetName() ? object->GetName() : u"");
        const StackCfg* build = BuildOf(object);
        // Only asks an inventory that is already loaded: loading it here, from a score frame, would hand the
        // next match the inventory's selected build instead of the one it would have had.
        if (build && !(KelvoInventory::Exists() && KelvoInventory::Get().ContainsStack(build)))
            saveButton->Show();
        description->Reset();
        description->ShowStack(build);
        description->HideComparison(true);
        description->CommitValues();
        // With no build the loop ends at once and the card row stays empty.
        for (int i = 0; build && i < build->GetCardCount(); ++i)
        {
            const CardCfg* card = build->GetCardAt(i);
            const CardDataCfg* data = card ? card->cardData : nullptr;
            if (!data || !ShowsCard(data->prob, data->type))
                continue;
            CardButton* button = new CardButton(kCardSprite, kCardFrame, nullptr);
            button->fixedWidth = button->fixedHeight = U(kCardSize);
            button->UpdateSize();
            button->ShowCard(card->cardId);
            // The row draws and lays out the button while cardButtons gives direct access to it;
            // DropCards clears both.
            cardList->AddItem(button);
            cardButtons.Add(button);
        }
    }
    else
        description->Reset();
    // Laid out again where it stands: the card row and the caption changed size.
    dirty = 1;
    // A flow panel is placed at its own base position. Otherwise the parent's origin is passed, or
    // 0, 0 without a parent.
    if (anchorMode == MENU_ANCHOR_FLOW)
        SetPosition(baseX, baseY);
    else
        SetPosition(parent ? parent->x : 0, parent ? parent->y : 0);
}

void PlayerDetailsPanel::OnSaveBuild()
{
    if (!shownObject)
        return;
    if (const StackCfg* build = BuildOf(shownObject))
        KelvoInventory::Get().AddTestStack(build);
    // Hiding the button keeps the same build from being added by a second click. The owner is told
    // last, once the inventory has the build.
    saveButton->Hide();
    if (onSaved)
        onSaved(ownerContext);
}

void PlayerDetailsPanel::Update()
{
    MenuPanel::Update();
    if (backRequested)
    {
        // Cleared before the strip moves, so one click gives one step. Without a strip the click
        // is simply used up.
        backRequested = 0;
        if (strip)
            strip->SelectPrevious();
    }
}

void PlayerDetailsPanel::Draw()
{
    if (!shownObject)
        return;
    // The shade runs from the panel's left edge to the right edge of the screen at full height,
    // whatever the panel's own size.
    if (CLib2D* lib = CLib2D::GetInstance())
        lib->FillRect(float(x), 0.0f, float(ScreenWidth - x), float(ScreenHeight), kShade[0], kShade[1], kShade[2],
                      kShade[3], false);
    MenuPanel::Draw();
    DrawTankView();
}

void PlayerDetailsPanel::DrawTankView()
{
    using namespace playerdetails_detail;
    TankObject* tank = shownObject ? shownObject->AsTank() : nullptr;
    CLib2D* lib = CLib2D::GetInstance();
    const int viewHeight = height - cardList->height;
    // The height test also guards the aspect division below, as a card list as tall as the panel
    // leaves no view.
    if (!drawTankView || !tank || !lib || viewHeight <= 0)
        return;
    // Pending 2D drawing must go out before the switch to 3D, so that the panel lies under the
    // tank and not over it.
    lib->Flush(0);
    // Remembered so that the 2D mode is restored only if it was on when this was called.
    const bool was2D = lib->Is2DMode();
    if (was2D)
        lib->End2D();
    RenderRect view;
    view.width = ViewWidth();
    view.height = viewHeight;
    view.x = x + width - view.width;
    // On a 720 pixel screen, a 400 pixel high view at the top (y = 0) gets 720 - 400 = 320.
    view.y = ScreenHeight - (y + viewHeight); // GL's origin is the bottom left
    const float aspect = float(view.width) / float(view.height);
    const Matrix projection = Matrix::MakePerspective(kViewFovDegrees * kPi / 180.0f, aspect, kViewNear, kViewFar);
    tank_model_view::Draw(tank, view, Matrix::MakeRotationY(kViewTurnDegrees * kPi / 180.0f), projection, true);
    if (was2D)
        lib->Begin2D();
}
