/*
 * Lets the player drag the HUD's controls to new places and stores their offsets as fractions of
 * the screen size. OnEnter borrows the running match's HUD or builds one of its own, and Update
 * then collects the movable controls from it. The pointer handlers change the offset of the
 * control that was hit, and DrawControls shows each control dimmed at its default place and again
 * at its current one. SaveLayout copies the offsets into the options and goes back; OnLeave lets
 * go of the HUD. A borrowed HUD can vanish while the page is open, so drawing, dragging and the
 * buttons' work call DropLostHud before they touch its controls.
 */
#include "Menus/CustomizeUIMenuFrame.h"

#include "Game/GameHUD/HudLifeBar.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/PlayerData/Options.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuScreen.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/HudObject.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"

#include <algorithm>

namespace hud_editor_detail
{
// The horizontal scale serves both axes here, and the result is cut to whole pixels.
int EditorUnits(int units) { return int(float(units) * UIScaleX); }

// The offsets' places in the settings (see Options::UiOffsetKey).
enum : int
{
    kLeftFire = 0,
    kRightFire = 1,
    kTankDial = 2,
    kAmmoSelector = 4,
    kLifeBar = 5,
    kZoom = 6,
    kChat = 7,
    kPause = 8,
    kMortar = 9,
    kCamera = 10,
    kMiniMap = 11,
    kMine = 12,
};

// The twelve offsets the save button writes, each with the HUD's control it comes from ("uiOffset_speedDial",
// "uiOffset_recordBt" and "uiOffset_streamBt" are not written).
struct SavedOffset
{
    int key;
    // Null when the HUD lacks this control.
    HudObject* control;
};
// Without a HUD all twelve entries are still written, with null controls. The order matters:
// CollectMovableControls takes the entries from the front, and the resulting list decides which
// control is drawn and hit-tested first. The fire buttons are crossed against their keys:
// fireButtons[0] belongs to key 1 and fireButtons[1] to key 0.
int SavedOffsets(TankHUD* hud, SavedOffset out[12])
{
    TankHudControls* c = hud ? hud->controls : nullptr;
    const SavedOffset all[12] = {
        {kRightFire, c ? c->fireButtons[0] : nullptr},
        {kTankDial, hud ? hud->statusDial : nullptr},
        {kLifeBar, hud ? hud->lifeBar : nullptr},
        {kMortar, c ? c->mortarButton : nullptr},
        {kMine, c ? c->mineButton : nullptr},
        {kMiniMap, hud ? hud->miniMap : nullptr},
        {kLeftFire, c ? c->fireButtons[1] : nullptr},
        {kAmmoSelector, c ? c->ammoSelector : nullptr},
        {kZoom, c ? c->zoomButton : nullptr},
        {kChat, hud ? hud->chatButton : nullptr},
        {kPause, hud ? hud->pauseButton : nullptr},
        {kCamera, hud ? hud->cameraButton : nullptr},
    };
    std::copy(all, all + 12, out);
    return 12;
}

// The minimap and the tank status dial may stick out by half their size.
bool MayStickOut(TankHUD* hud, const HudObject* control)
{
    // The control is checked for null first, so a null control does not match a minimap or dial
    // the HUD lacks.
    return hud && control && (control == hud->miniMap || control == hud->statusDial);
}

ResizableButton* MakeButton(int textId, MenuCallback click, void* frame)
{
    ResizableButton* button = new ResizableButton(textId);
    button->padX = button->padY = EditorUnits(CustomizeUIMenuFrame::kButtonMargin);
    button->interactive = 1;
    button->focusable = 1;
    button->userData = frame;
    button->onClick = click;
    button->anchorMode = MENU_ANCHOR_FIXED;
    return button;
}
} // namespace hud_editor_detail

CustomizeUIMenuFrame* CustomizeUIMenuFrame::GetInstance() { return MenuFrameSingleton<CustomizeUIMenuFrame>::Get(); }
CustomizeUIMenuFrame* CustomizeUIMenuFrame::GetInstanceIfAny()
{
    return MenuFrameSingleton<CustomizeUIMenuFrame>::GetIfAny();
}
void CustomizeUIMenuFrame::ReleaseInstance() { MenuFrameSingleton<CustomizeUIMenuFrame>::Release(this); }

CustomizeUIMenuFrame::CustomizeUIMenuFrame() : MenuFrame("CustomizeUI")
{
    using namespace hud_editor_detail;
    baseX = baseY = 0;
    width = ScreenWidth;
    height = ScreenHeight;
    padX = padY = 0;
    layoutMode = MENU_LAYOUT_STACKED;
    if (backButton)
        backButton->Hide();

    resetButton = MakeButton(kTextReset, &OnReset, this);
    // The right edge of this button lies one gap left of the screen centre and the left edge of
    // the save button one gap right of it, so captions of any width cannot make the two overlap.
    resetButton->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_VCENTER;
    resetButton->baseX = ScreenWidth / 2 - EditorUnits(kButtonGap);
    resetButton->baseY = ScreenHeight / 2;
    AddItem(resetButton);
    resetButton->UpdateSize();

    saveButton = MakeButton(kTextSave, &OnSave, this);
    saveButton->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
    saveButton->baseX = ScreenWidth / 2 + EditorUnits(kButtonGap);
    saveButton->baseY = ScreenHeight / 2;
    AddItem(saveButton);
    saveButton->UpdateSize();

    SetPosition(0, 0);
    LoadBackground();
    frameType = kFrameType;
}

CustomizeUIMenuFrame::~CustomizeUIMenuFrame()
{
    // A frame released while shown still lets go of its HUD.
    ReleaseHud();
}

void CustomizeUIMenuFrame::LoadBackground()
{
    // The wrap mode must be Repeat, because DrawBackground uses texture coordinates above 1.
    background = LoadTexture(kBackground, FilterState::StdLinear, WrapState::Repeat, false);
}

void CustomizeUIMenuFrame::OnEnter()
{
    // The constructor has already tried once. A failed load is tried again on each entry, and
    // until one succeeds DrawBackground fills the screen with grey.
    if (!background)
        LoadBackground();
    // Left empty on purpose: Update fills the list only when it is empty, so old entries would
    // keep the controls of the HUD chosen below from being collected.
    movable.Clear();
    dragged = nullptr;
    DropLostHud();
    if (hud)
        return;
    // In a match the match's HUD is edited in place.
    if (GetCurrentScreen() != MenuScreen::GetInstance())
        if (GameMode* mode = GetCurrentGameMode())
            if (TankHUD* running = dynamic_cast<TankHUD*>(mode->GetHud()))
            {
                hud = running;
                ownsHud = false;
                return;
            }
    // Known to the clamp's lookup before Build lays it out, so its minimap is left where the player put it.
    hud = new TankHUD();
    ownsHud = true;
    hud->Build();
}

void CustomizeUIMenuFrame::ReleaseHud()
{
    TankHUD* old = hud;
    const bool owned = ownsHud;
    // Forgotten first: the clamp's lookup must not find a HUD on its way out.
    hud = nullptr;
    ownsHud = false;
    movable.Clear();
    dragged = nullptr;
    // A borrowed HUD is only forgotten, because it belongs to the match.
    if (owned)
        delete old;
}

TankHUD* CustomizeUIMenuFrame::GetHud() const
{
    if (!hud || ownsHud)
        return hud;
    // A borrowed HUD counts only while the current mode still returns the same one. The pointer is
    // merely compared, so the test also works after the match has destroyed its HUD.
    GameMode* mode = GetCurrentGameMode();
    return mode && mode->GetHud() == hud ? hud : nullptr;
}

// The list and the dragged control point into the lost HUD, so they go with it. ownsHud needs no
// reset: GetHud returns an owned HUD as it is, so only a borrowed one can be lost.
void CustomizeUIMenuFrame::DropLostHud()
{
    if (hud && !GetHud())
    {
        hud = nullptr;
        movable.Clear();
        dragged = nullptr;
    }
}

void CustomizeUIMenuFrame::OnLeave()
{
    // Dragged offsets enter the options only in SaveLayout, so leaving in another way writes the
    // settings without them.
    GetSettings().Save();
    ReleaseHud();
}

void CustomizeUIMenuFrame::CollectMovableControls(TankHUD* hud, Array<HudObject*>& out)
{
    using namespace hud_editor_detail;
    SavedOffset offsets[12];
    SavedOffsets(hud, offsets);
    // Only the first kMovableCount entries can be dragged, so that count must not exceed the
    // twelve that SavedOffsets fills.
    for (int i = 0; i < kMovableCount; ++i)
        if (offsets[i].control)
            out.Add(offsets[i].control);
}

void CustomizeUIMenuFrame::Update()
{
    MenuContainer::Update();
    DropLostHud();
    // Runs on the first update after OnEnter. A list that already has controls is left alone.
    if (movable.IsEmpty() && hud)
        CollectMovableControls(hud, movable);
}

// Searches the HUD of the current game mode, not the page's own. A missing mode, HUD, root, name
// or child adds nothing.
void CustomizeUIMenuFrame::AddControlByName(const char* name)
{
    GameMode* mode = GetCurrentGameMode();
    GameHUD* running = mode ? mode->GetHud() : nullptr;
    HudObject* root = running ? running->GetRoot() : nullptr;
    if (HudObject* control = root && name ? root->FindChild(name) : nullptr)
        AddControl(control);
}

void CustomizeUIMenuFrame::AddControl(HudObject* control)
{
    if (control)
        movable.Add(control);
}

// --- drawing ---------------------------------------------------------------------------------------------------

void CustomizeUIMenuFrame::DrawBackground()
{
    CLib2D* lib = CLib2D::GetInstance();
    if (!lib)
        return;
    const float w = float(ScreenWidth), h = float(ScreenHeight);
    // The size test also keeps the divisions below from dividing by zero.
    if (background && background->width > 0 && background->height > 0)
    {
        // The picture repeats at its size divided by the art tier.
        CLib2D::TQuad quad{0.0f, 0.0f, w, h, 0.0f, 0.0f, w / float(background->width) * ArtScale,
                           h / float(background->height) * ArtScale, {255, 255, 255, 255}};
        lib->DrawTexturedQuad(background, quad, false);
        lib->Flush(CLib2D::DRAW_COLOR_TEX);
    }
    else
        lib->FillRect(0.0f, 0.0f, w, h, 126, 126, 126, 126, false);
}

void CustomizeUIMenuFrame::DrawControls()
{
    CLib2D* lib = CLib2D::GetInstance();
    if (hud && hud->controls)
    {
        // Drawn as usable whatever the match's ammunition.
        TankHudControls* c = hud->controls;
        for (HudFireButton* button : {c->fireButtons[0], c->fireButtons[1], c->mineButton})
            if (button)
                button->SetAmmoCount(1.0f);
    }
    for (HudObject* control : movable)
    {
        // The HUD may be the one of a running match, so the three flags are forced on only for the
        // drawing and put back at the end of the pass.
        const bool shown = control->shown, visible = control->visible, enabled = control->enabled;
        control->shown = control->visible = control->enabled = true;
        const float ox = control->offsetX, oy = control->offsetY;
        // The default place, dimmed.
        if (lib)
            lib->SetColorMulAll(kDefaultPlaceAlpha);
        control->offsetX = control->offsetY = 0.0f;
        // The position follows from the offset only through UpdateLayout, so each change of the
        // offset needs a call before Draw.
        control->UpdateLayout();
        control->Draw();
        // Flushed so that the dimmed picture and the full one below do not share a batch.
        if (lib)
            lib->Flush(CLib2D::DRAW_COLOR_TEX);
        control->offsetX = ox;
        control->offsetY = oy;
        // Besides placing the second drawing, this leaves the layout at the real offset, which
        // HitTest and HoldOnScreen rely on between frames.
        control->UpdateLayout();
        if (lib)
            lib->SetColorMulAll(1.0f);
        control->Draw();
        if (lib)
            lib->Flush(CLib2D::DRAW_COLOR_TEX);
        control->shown = shown;
        control->visible = visible;
        control->enabled = enabled;
    }
}

void CustomizeUIMenuFrame::Draw()
{
    DropLostHud();
    DrawBackground();
    DrawControls();
    // Comes after the controls, so the two buttons lie on top of them.
    MenuFrame::Draw();
    if (CFont* font = MenuFont(1))
        if (const char16_t* text = MenuTextOfId(kTextInstructions))
        {
            const uint8_t black[4] = {0, 0, 0, 255};
            font->SetColor(black);
            font->DrawString(text, float(ScreenWidth) / 2.0f, float(hud_editor_detail::EditorUnits(kInstructionsY)),
                             TEXT_CENTER_X | TEXT_CENTER_Y);
            // The font is not the page's own, so it goes back to white for whoever draws with it
            // next.
            const uint8_t white[4] = {255, 255, 255, 255};
            font->SetColor(white);
        }
}

// --- dragging --------------------------------------------------------------------------------------------------

bool CustomizeUIMenuFrame::OnPointerDown(int px, int py)
{
    DropLostHud();
    dragged = nullptr;
    // Controls are tested before the page's buttons, which hear of the press only when no control
    // is hit. Where controls overlap, the first in the list is taken.
    for (HudObject* control : movable)
        if (control->HitTest(float(px), float(py)))
        {
            dragged = control;
            lastX = px;
            lastY = py;
            return true;
        }
    return MenuContainer::OnPointerDown(px, py);
}

void CustomizeUIMenuFrame::HoldOnScreen(HudObject* control, bool halfOut)
{
    const float s = halfOut ? float(control->rectW) / 2.0f : 0.0f;
    const float t = halfOut ? float(control->rectH) / 2.0f : 0.0f;
    const float maxX = float(ScreenWidth - control->rectW) + s;
    const float maxY = float(ScreenHeight - control->rectH) + t;
    // The rectangle's corner, not the position: the minimap's and the dial's rectangles are centred on theirs.
    const float left = control->absX + float(control->rectX), top = control->absY + float(control->rectY);
    // The offset changes by exactly the overshoot. For a control 200 wide that may not stick out,
    // on a screen 1280 wide, maxX is 1080; a left edge at 1100 takes 20 off the offset.
    if (left < 0.0f)
        control->offsetX -= left;
    else if (left > maxX)
        control->offsetX -= left - maxX;
    if (top < 0.0f)
        control->offsetY -= top;
    else if (top > maxY)
        control->offsetY -= top - maxY;
    control->UpdateLayout();
}

bool CustomizeUIMenuFrame::OnPointerMove(int px, int py)
{
    DropLostHud();
    if (dragged)
    {
        // The offset grows by the step since the last event. lastX and lastY advance even while
        // the control is held at an edge, so it moves back as soon as the pointer turns round.
        dragged->offsetX += float(px - lastX);
        dragged->offsetY += float(py - lastY);
        lastX = px;
        lastY = py;
        // HoldOnScreen reads absX and absY, so the layout has to include the new offset before it
        // is called.
        dragged->UpdateLayout();
        HoldOnScreen(dragged, hud_editor_detail::MayStickOut(hud, dragged));
    }
    return MenuContainer::OnPointerMove(px, py);
}

bool CustomizeUIMenuFrame::OnPointerUp(int px, int py)
{
    if (dragged)
    {
        // The control stays where it was dropped; its offset reaches the options only through
        // SaveLayout.
        dragged = nullptr;
        return true;
    }
    return MenuContainer::OnPointerUp(px, py);
}

void CustomizeUIMenuFrame::OnPointerCancel()
{
    // A cancelled drag is not undone: the control keeps the offset it had reached.
    dragged = nullptr;
    MenuContainer::OnPointerCancel();
}

// --- the buttons -----------------------------------------------------------------------------------------------

void CustomizeUIMenuFrame::OnReset(void* frame) { static_cast<CustomizeUIMenuFrame*>(frame)->ResetControls(); }
void CustomizeUIMenuFrame::OnSave(void* frame) { static_cast<CustomizeUIMenuFrame*>(frame)->SaveLayout(); }

void CustomizeUIMenuFrame::ResetControls()
{
    DropLostHud();
    for (HudObject* control : movable)
    {
        // A zero offset is the default place. The stored offsets stay as they are until SaveLayout
        // runs.
        control->offsetX = control->offsetY = 0.0f;
        control->UpdateLayout();
    }
}

void CustomizeUIMenuFrame::SaveLayout()
{
    using namespace hud_editor_detail;
    DropLostHud();
    for (HudObject* control : movable)
        if (HudObject* parent = control->GetParent())
            parent->FitToChildren();
    Options& options = GetSettings().options;
    SavedOffset offsets[12];
    const int count = SavedOffsets(hud, offsets);
    const float w = float(ScreenWidth), h = float(ScreenHeight);
    // Goes through all the entries, not just the ones that can be dragged. After a lost HUD every
    // control is null and the stored offsets stay unchanged.
    for (int i = 0; i < count; ++i)
    {
        // A control this HUD does not have keeps what was stored for it.
        const HudObject* control = offsets[i].control;
        if (!control || w <= 0.0f || h <= 0.0f)
            continue;
        Vector3& stored = options.uiOffsets[offsets[i].key];
        // Stored as a fraction so that it carries over to another resolution: 64 pixels on a
        // screen 1280 wide become 0.05.
        stored.x = control->offsetX / w;
        stored.y = control->offsetY / h;
    }
    GetSettings().Save();
    // Comes last, since going back can lead to OnLeave, which releases the HUD whose controls are
    // read above.
    MenuManager::GetInstance()->GoBack();
}
