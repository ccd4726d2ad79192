/*
 * Runs a panel at the right screen edge that slides open on a tap, lets the player pick an ammo
 * entry and slides shut again. Touches and the Now methods set the state, Update moves the width
 * towards the state's goal, and SetWidth passes each new width on to the layout. Drawing and touch
 * handling both derive their positions from that width through GetBodyLeft and GetTabLeft, so they
 * agree while the panel moves. A pick goes to the owning HUD as an action carrying the ammo id.
 */
#include "Game/GameHUD/HudAmmoSelector.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudButton.h"
#include "SDK/Input/GameAction.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cstdio>

namespace ammo_selector_detail
{
const uint8_t kWhite[4] = {255, 255, 255, 255};
} // namespace ammo_selector_detail

HudAmmoSelector::HudAmmoSelector(CSprite* sheet, CFont* textFont) : HudObject(sheet, textFont)
{
    // The widths take SpriteScale as it is at construction; a later change of scale does not reach
    // entryWidth or closedWidth.
    entryWidth = ENTRY_WIDTH * SpriteScale;
    closedWidth = CLOSED_WIDTH * SpriteScale;
    openWidth = EMPTY_OPEN_WIDTH * SpriteScale;
    width = closedWidth;
    marginX = 0.0f;
}

HudAmmoSelector::~HudAmmoSelector()
{
    for (TAmmoEntry* entry : entries)
        delete entry;
    entries.Clear();
}

// Frame 0, a frame past the sheet's end or a missing sheet measures 0, so an absent piece takes no
// room in the layout.
int HudAmmoSelector::FrameWidth(int frame) const
{
    int w = 0, h = 0;
    if (sprite && frame > 0 && frame < sprite->GetFrameCount())
        sprite->GetFrameSize(frame, &w, &h);
    return w;
}

int HudAmmoSelector::FrameHeight(int frame) const
{
    int w = 0, h = 0;
    if (sprite && frame > 0 && frame < sprite->GetFrameCount())
        sprite->GetFrameSize(frame, &w, &h);
    return h;
}

// Measured back from the right edge: with a screen 1000 wide, an edge piece of 20, a width of 300
// and a handle of 40, the body starts at 680 and the tab at 640.
float HudAmmoSelector::GetBodyLeft() const
{
    return static_cast<float>(ScreenWidth) - static_cast<float>(FrameWidth(edgeFrame)) - width;
}

float HudAmmoSelector::GetTabLeft() const { return GetBodyLeft() - static_cast<float>(FrameWidth(handleFrame)); }

void HudAmmoSelector::UpdateLayout()
{
    // The base layout has to run first, because the position and rectangle it may set are replaced
    // below.
    HudObject::UpdateLayout();
    // The panel hangs at the right screen edge whatever its anchor says: the object starts at the tab, and its
    // touch area reaches 40 x UI scale further left.
    const float leftMargin = LEFT_MARGIN * SpriteScale;
    absX = GetTabLeft();
    rectX = static_cast<int>(leftMargin);
    rectY = 0;
    // The margin that shifts rectX is taken off the width again, so the right end stays at the
    // screen edge, give or take the rounding to whole pixels.
    rectW = static_cast<int>(static_cast<float>(FrameWidth(handleFrame)) + width +
                             static_cast<float>(FrameWidth(edgeFrame)) - leftMargin);
    rectH = std::max(FrameHeight(middleFrame), FrameHeight(handleFrame));
}

// Apart from the constructor, width changes go through here: the parent can fit itself to its
// children only after this object's rectangle has been updated.
void HudAmmoSelector::SetWidth(float pixels)
{
    width = pixels;
    UpdateLayout();
    if (parent)
        parent->FitToChildren();
}

void HudAmmoSelector::AddEntry(int ammoId, int iconFrame)
{
    auto* entry = new TAmmoEntry;
    entry->ammoId = ammoId;
    entry->iconFrame = iconFrame;
    entries.Add(entry);
    // The open width grows by one entryWidth per entry, which OnTouchUp and Draw rely on to place
    // the entries.
    openWidth = static_cast<float>(entries.Length()) * entryWidth;
    CloseNow();
}

void HudAmmoSelector::ClearEntries()
{
    for (TAmmoEntry* entry : entries)
        delete entry;
    entries.Clear();
    // The selection points into the entries just deleted, so it must be dropped with them.
    selected = nullptr;
    openWidth = EMPTY_OPEN_WIDTH * SpriteScale;
    CloseNow();
}

// An unknown id leaves the earlier selection in place, and the first entry wins if an id occurs
// twice. No action is sent from here.
void HudAmmoSelector::SetSelectedById(int ammoId)
{
    for (TAmmoEntry* entry : entries)
        if (entry->ammoId == ammoId)
        {
            selected = entry;
            return;
        }
}

const HudAmmoSelector::TAmmoEntry* HudAmmoSelector::GetEntry(int index) const
{
    return index >= 0 && index < entries.Length() ? entries[index] : nullptr;
}

int HudAmmoSelector::GetSelectedIndex() const
{
    for (int i = 0; i < entries.Length(); ++i)
        if (entries[i] == selected)
            return i;
    return -1;
}

void HudAmmoSelector::SendSelection(int index)
{
    // Both ends checked: the index comes from a touch position or from a mode's script.
    if (index < 0 || index >= entries.Length() || !owningHud)
        return;
    owningHud->AddAction(new GameActionInt(static_cast<GameActionId>(HUD_ACTION_SELECT_AMMO), HUD_ACTION_RELEASE,
                                           entries[index]->ammoId));
}

void HudAmmoSelector::OpenNow()
{
    state = STATE_OPEN;
    SetWidth(openWidth);
}

void HudAmmoSelector::CloseNow()
{
    state = STATE_CLOSED;
    SetWidth(closedWidth);
}

void HudAmmoSelector::Update()
{
    // The speed follows openWidth, two of them per second, so the slide takes at most about half a
    // second however many entries there are. At openWidth 400 and a frame of 0.05 s the step is 40
    // pixels.
    const float step = FrameTime * 2.0f * openWidth;
    switch (state)
    {
    case STATE_OPENING:
        // The end is tested with the step included and the width then set exactly, so the slide
        // does not overshoot.
        if (width + step >= openWidth)
        {
            state = STATE_OPEN;
            openTime = OPEN_HOLD;
            SetWidth(openWidth);
        }
        else
            SetWidth(width + step);
        break;
    case STATE_OPEN:
        openTime -= FrameTime;
        if (openTime <= 0.0f)
            state = STATE_CLOSING;
        break;
    case STATE_CLOSING:
        if (width - step <= closedWidth)
        {
            state = STATE_CLOSED;
            SetWidth(closedWidth);
        }
        else
            SetWidth(width - step);
        break;
    default: break;
    }
}

bool HudAmmoSelector::OnTouchDown(int id, int x, int y)
{
    // One finger at a time: while touchId is held, further touches are refused until OnTouchUp
    // sees the same id.
    if (!enabled || !visible || !shown || touchId != -1)
        return false;
    if (!HitTest(static_cast<float>(x), static_cast<float>(y)))
        return false;
    touchId = id;
    return true;
}

bool HudAmmoSelector::OnTouchUp(int id, int x, int /*y*/)
{
    if (touchId == -1 || id != touchId)
        return false;
    // Released before the branches below, so whichever way the touch ends the panel can take a new
    // one.
    touchId = -1;
    // A tap on a closed or closing panel only opens it, from its present width; picking an entry
    // takes another tap.
    if (state == STATE_CLOSED || state == STATE_CLOSING)
    {
        state = STATE_OPENING;
        return true;
    }
    const float px = static_cast<float>(x);
    if (px < GetTabLeft() + CLOSE_BAND * SpriteScale)
    {
        state = STATE_CLOSING;
        return true;
    }
    const float bodyLeft = GetBodyLeft();
    if (entryWidth <= 0.0f || px < bodyLeft)
        return true;
    // With bodyLeft 680 and entryWidth 100, a touch at 905 gives 2.25 and so index 2, the third
    // entry.
    const int index = static_cast<int>((px - bodyLeft) / entryWidth);
    if (index < 0 || index >= entries.Length())
        return true; // beyond the last entry: nothing further
    char line[64];
    std::snprintf(line, sizeof(line), "\nSELECTED ENTRY %d", index);
    OutputDebugText(line);
    SendSelection(index);
    // The mark moves at once, without waiting for the game to answer the action.
    selected = entries[index];
    state = STATE_CLOSING;
    return true;
}

float HudAmmoSelector::GetIconBrightness() const
{
    if (state == STATE_CLOSED)
        return 0.0f;
    if (state == STATE_OPEN)
        return 1.0f;
    // Guards the division below. With closedWidth 40 and openWidth 400, a width of 240 gives 0.5.
    if (!(openWidth > 0.0f))
        return 0.0f;
    return std::clamp((width - closedWidth) / openWidth, 0.0f, 1.0f);
}

void HudAmmoSelector::Draw()
{
    if (!visible || !enabled || !shown || !sprite)
        return;
    const float top = absY + static_cast<float>(rectY);
    const float tabLeft = GetTabLeft(), bodyLeft = GetBodyLeft();
    sprite->SetColor(ammo_selector_detail::kWhite);
    if (handleFrame > 0)
        sprite->DrawFrame(tabLeft, top, handleFrame, 0.0f, 0, true, true, true);
    const int middleW = FrameWidth(middleFrame);
    if (middleFrame > 0 && middleW > 0)
    {
        // The middle piece is stretched to the panel's width: a 50 pixel frame at width 300 is
        // drawn at scale 6. The scale goes back to 1 before the next piece.
        sprite->scaleX = width / static_cast<float>(middleW);
        sprite->DrawFrame(bodyLeft, top, middleFrame, 0.0f, 0, true, true, true);
        sprite->scaleX = 1.0f;
    }
    if (edgeFrame > 0)
        sprite->DrawFrame(static_cast<float>(ScreenWidth) - static_cast<float>(FrameWidth(edgeFrame)), top, edgeFrame,
                          0.0f, 0, true, true, true);
    const int arrow = state == STATE_OPENING || state == STATE_OPEN ? arrowOpenFrame : arrowClosedFrame;
    if (arrow > 0)
        sprite->DrawFrame(tabLeft, top, arrow, 0.0f, 0, true, true, true);
    if (state != STATE_CLOSED)
    {
        const float b = GetIconBrightness();
        const uint8_t c = static_cast<uint8_t>(b * 255.0f);
        const float middleY = top + static_cast<float>(rectH) / 2.0f;
        for (int i = 0; i < entries.Length(); ++i)
        {
            // The centres use the same bodyLeft and entryWidth as the index in OnTouchUp; change
            // both together or taps will miss the icons.
            const float cx = bodyLeft + static_cast<float>(i) * entryWidth + entryWidth / 2.0f;
            if (entries[i] == selected && SELECTED_FRAME < sprite->GetFrameCount())
            {
                sprite->SetColor(ammo_selector_detail::kWhite);
                sprite->DrawFrame(cx, middleY, SELECTED_FRAME, 0.0f, 0, true, true, true);
            }
            // Brightness drives the colour, the opacity and the scale alike, so icons grow as they
            // fade in; 0.5 gives 127 in each channel at half size.
            const uint8_t rgba[4] = {c, c, c, c};
            sprite->SetColor(rgba);
            sprite->scaleX = sprite->scaleY = b;
            if (entries[i]->iconFrame > 0 && entries[i]->iconFrame < sprite->GetFrameCount())
                sprite->DrawFrame(cx, middleY, entries[i]->iconFrame, 0.0f, 0, true, true, true);
            // Reset inside the loop so that the selection mark of a later entry is drawn at full
            // size.
            sprite->scaleX = sprite->scaleY = 1.0f;
        }
    }
    sprite->SetColor(ammo_selector_detail::kWhite);
    if (debugPanel)
        DrawPanel();
}

void HudAmmoSelector::DrawTouchArea()
{
    CLib2D* lib = CLib2D::GetInstance();
    if (!lib)
        return;
    lib->Flush(CLib2D::DRAW_COLOR_TEX);
    // The margins widen the rectangle on both sides, hence their double share in the size.
    lib->FillRect(absX + static_cast<float>(rectX) - marginX, absY + static_cast<float>(rectY) - marginY,
                  static_cast<float>(rectW) + 2.0f * marginX, static_cast<float>(rectH) + 2.0f * marginY, 150, 0, 0,
                  50, true);
    lib->Flush(CLib2D::DRAW_COLOR);
}
