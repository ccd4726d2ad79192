/*
 * Runs input, layout and drawing for small menu controls that report through plain callbacks. The
 * checkbox and state button constructors store label and frames first, then a Finish step measures
 * the item and hands it to its container; the text setters measure again. Input methods change the
 * state and run the callbacks, while Draw reads that state and the offsets left by the last
 * layout. Radios share one map from group number to group and look their group up by id at each
 * use instead of keeping a pointer. Fonts and sprites are fetched by index, so a scale or tint set
 * for one item is put back before the method ends.
 */
#include "SDK/Menus/menu_controls/SpriteCheckbox.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuContainer.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/utils/SoundServices.h"

#include <algorithm>
#include <map>

namespace
{
// The map is built on first use, so a radio constructed during static initialisation still finds
// it ready.
std::map<int, SpriteRadioGroup>& RadioGroups()
{
    static std::map<int, SpriteRadioGroup> groups;
    return groups;
}

const uint8_t kCheckWhite[4] = {255, 255, 255, 255};

} // namespace

// --- SpriteButtonR ---------------------------------------------------------------------------------------

bool SpriteButtonR::OnPointerDown(int, int)
{
    // The answer is true only when a press callback is set. Unlike the click callback, it runs
    // even with a null userData.
    bool answer = false;
    if (pressCallback)
    {
        pressCallback(userData, this);
        answer = true;
    }
    // The button's own position is stored, not the pointer's. OnPointerUp compares against it to
    // notice that the button moved in between.
    pressX = x;
    pressY = y;
    SetPressed(true);
    return answer;
}

bool SpriteButtonR::OnPointerUp(int px, int py)
{
    bool answer = false;
    // A button pressed at y 200 and scrolled to y 180 before the release fails this test, so
    // dragging a list by one of its buttons does not click it. The pointer itself may drift, as
    // long as it stays within the margin of 10.
    if (x == pressX && y == pressY && Contains(px, py, 10, 10))
    {
        if (clickCallback && userData)
        {
            if (clickSound)
                PlayMenuClickSound();
            clickCallback(userData, this);
        }
        // Read after the click callback has run, so a callback that sets or clears targetFrame
        // decides what opens here.
        if (targetFrame)
        {
            PlayMenuClickSound();
            MenuManager::GetInstance()->ShowFrame(targetFrame, true);
        }
        answer = true;
    }
    SetPressed(false);
    return answer;
}

// Does a press and a click in one go for input without a pointer: press callback, click callback,
// then the target frame. There is no position test, and the pressed state is left alone.
void SpriteButtonR::Activate()
{
    MenuManager* manager = MenuManager::GetInstance();
    if (pressCallback)
        pressCallback(userData, this);
    if (clickCallback && userData)
    {
        PlayMenuClickSound();
        clickCallback(userData, this);
    }
    if (targetFrame)
    {
        PlayMenuClickSound();
        manager->ShowFrame(targetFrame, true);
    }
}

// --- SpriteCheckbox --------------------------------------------------------------------------------------

void SpriteCheckbox::Init()
{
    focusable = 1;
    interactive = 1;
    gap = static_cast<int>(SpriteScale * 10.0f);
}

// Must be the last step of a constructor: UpdateLayout reads the label, frames, sprite and gap,
// and the container should receive an item that already has its size. A null container is allowed
// and leaves the item unattached.
void SpriteCheckbox::Finish(MenuContainer* p)
{
    parent = p;
    UpdateLayout();
    if (p)
        p->AddItem(this);
}

SpriteCheckbox::SpriteCheckbox(MenuContainer* p, int tf, int uf, bool above) : MenuItem("SpriteCheckbox")
{
    Init();
    tickedFrame = tf;
    untickedFrame = uf;
    boxAbove = above;
    Finish(p);
}

SpriteCheckbox::SpriteCheckbox(int labelId, MenuContainer* p, int tf, int uf, bool above, int sprite)
    : MenuItem("SpriteCheckbox")
{
    Init();
    labelTextId = labelId;
    tickedFrame = tf;
    untickedFrame = uf;
    boxAbove = above;
    spriteId = sprite;
    Finish(p);
}

// Keeps the default sprite and box frames from the member initialisers.
SpriteCheckbox::SpriteCheckbox(int labelId, MenuContainer* p, bool above) : MenuItem("SpriteCheckbox")
{
    Init();
    labelTextId = labelId;
    boxAbove = above;
    Finish(p);
}

SpriteCheckbox::SpriteCheckbox(const char16_t* label, MenuContainer* p, bool above) : MenuItem("SpriteCheckbox")
{
    Init();
    WStrCopyN(labelText, label, kLabelCapacity);
    boxAbove = above;
    Finish(p);
}

SpriteCheckbox::SpriteCheckbox(const char16_t* label, MenuContainer* p, int tf, int uf, bool above, int sprite)
    : MenuItem("SpriteCheckbox")
{
    Init();
    WStrCopyN(labelText, label, kLabelCapacity);
    tickedFrame = tf;
    untickedFrame = uf;
    boxAbove = above;
    spriteId = sprite;
    Finish(p);
}

SpriteCheckbox::SpriteCheckbox(const char16_t* label, MenuContainer* p) : MenuItem("SpriteCheckbox")
{
    Init();
    WStrCopyN(labelText, label, kLabelCapacity);
    Finish(p);
}

// An id other than -1 wins over the own text. An empty own text counts as no label, which makes
// UpdateLayout size the item by its box alone.
const char16_t* SpriteCheckbox::LabelText() const
{
    if (labelTextId != -1)
        return MenuTextOfId(labelTextId);
    return labelText[0] ? labelText : nullptr;
}

void SpriteCheckbox::SetText(const char16_t* t)
{
    // Without this reset LabelText would go on returning the text of the old id.
    labelTextId = -1;
    WStrCopyN(labelText, t ? t : u"", kLabelCapacity);
    // UpdateLayout does not write every offset in every branch, so old values would otherwise
    // survive a change of label.
    labelOffsetX = labelOffsetY = boxOffsetX = boxOffsetY = 0;
    UpdateLayout();
}

void SpriteCheckbox::SetTextId(int id)
{
    labelTextId = id;
    labelText[0] = 0;
    labelOffsetX = labelOffsetY = boxOffsetX = boxOffsetY = 0;
    UpdateLayout();
}

void SpriteCheckbox::SetMinWidth(int w)
{
    minWidth = w;
    UpdateLayout();
}

// Computes size and offsets from the label, the ticked frame and the placement fields. The font is
// measured at textScale, the scale Draw uses, and set back to 1 at the end. Code that changes
// these fields directly has to call this again.
void SpriteCheckbox::UpdateLayout()
{
    CFont* f = MenuFont(font);
    if (f)
        f->scaleX = f->scaleY = textScale;
    const char16_t* label = LabelText();
    int T = 0, H = 0;
    if (label && f)
    {
        int th = 0;
        f->MeasureString(label, &T, &th, true);
        // The height comes from the font's line pitch; the measured height in th is not used.
        H = MenuFontLinePitch(f);
    }
    // The default minWidth of -1 never wins here, so it means no minimum.
    width = std::max(T, minWidth);
    height = H;
    int FW = 0, FH = 0;
    if (CSprite* sprite = MenuSprite(spriteId))
        sprite->GetFrameSize(tickedFrame, &FW, &FH);
    if (!label)
    {
        width = FW;
        height = FH;
    }
    else if (boxAbove)
    {
        // Centres the box over the label, with a space of 5 scaled units between them. With width
        // 200, a 40 by 40 frame, H 20 and UIScaleY 1, the box starts at x 80, the label at y 45,
        // and the height is 65.
        boxOffsetX = width / 2 - FW / 2;
        labelOffsetX = 0;
        boxOffsetY = 0;
        labelOffsetY = static_cast<int>(FH + 5.0f * UIScaleY);
        height = static_cast<int>(H + FH + 5.0f * UIScaleY);
    }
    else
    {
        int T2 = 0, th = 0;
        if (f)
            f->MeasureString(label, &T2, &th, true);
        // Pairs of boxPlacement and labelAlignMode not listed here keep the width, flags and
        // horizontal offsets they had. The default placement 1 ignores labelAlignMode.
        if (boxPlacement == 0 && labelAlignMode == 0)
        {
            labelOffsetX = 0, boxOffsetX = gap, width = FW + gap, labelFlags = 0;
        }
        else if (boxPlacement == 0 && labelAlignMode == 2)
        {
            labelOffsetX = 0, boxOffsetX = gap, width = T2 + gap + FW, labelFlags = TEXT_RIGHT;
        }
        else if (boxPlacement == 1)
        {
            // The label is centred on the middle of the frame: a 40 wide frame gives offset 20,
            // and the item is as wide as the wider of the two.
            labelOffsetX = FW / 2, width = std::max(T2, FW), labelFlags = TEXT_CENTER_X;
        }
        else if (boxPlacement == 2 && labelAlignMode == 0)
        {
            labelOffsetX = FW + gap, width = width + T2 + gap + FW, labelFlags = 0;
        }
        else if (boxPlacement == 2 && labelAlignMode == 2)
        {
            labelOffsetX = FW + gap, width = width + gap + FW, labelFlags = TEXT_RIGHT;
        }
        // Here height is still the label's, so this must come before the next step raises it. A
        // frame 40 high and a label 20 high give offset 10 and a final height of 40.
        labelOffsetY = (FH - height) / 2;
        if (FH > height)
            height = FH;
    }
    if (f)
        f->scaleX = f->scaleY = 1.0f;
}

void SpriteCheckbox::Draw()
{
    CSprite* sprite = MenuSprite(spriteId);
    CFont* f = MenuFont(font);
    const bool focused = FocusedMenuItem == this;
    uint8_t tint[4];
    MenuFocusTint(tint);
    if (sprite)
    {
        sprite->scaleX = sprite->scaleY = boxScale;
        if (focused)
            sprite->SetColor(tint);
        sprite->DrawFrame(static_cast<float>(x + boxOffsetX), static_cast<float>(y + boxOffsetY),
                          ticked ? tickedFrame : untickedFrame, 0.0f, 0, true, true, true);
        // White is put back only when the tint was set; an unfocused box is drawn with the colour
        // the sprite already has.
        if (focused)
            sprite->SetColor(kCheckWhite);
        sprite->scaleX = sprite->scaleY = 1.0f;
    }
    if (f)
    {
        f->scaleX = f->scaleY = textScale;
        if (focused)
            f->SetColor(tint);
        if (const char16_t* label = LabelText())
            f->DrawString(label, static_cast<float>(x + labelOffsetX), static_cast<float>(y + labelOffsetY),
                          static_cast<int>(labelFlags));
        if (focused)
            f->SetColor(kCheckWhite);
        f->scaleX = f->scaleY = 1.0f;
    }
}

// The state flips before the callbacks run, so they can read the new value through IsTicked. The
// specific callback comes first, then onToggled. SetTicked changes the state without calling
// either.
void SpriteCheckbox::Toggle()
{
    ticked = !ticked;
    MenuItemCallback chosen = ticked ? onTicked : onUnticked;
    if (chosen)
        chosen(userData, this);
    if (onToggled)
        onToggled(userData, this);
}

bool SpriteCheckbox::OnPointerUp(int, int)
{
    Toggle();
    return true;
}

// --- SpriteRadio -----------------------------------------------------------------------------------------

void SpriteRadioGroup::Select(SpriteRadio* radio)
{
    // Unticks the other radios only; the caller has already ticked the chosen one. A null radio
    // unticks the whole group, skips the callback and leaves nothing selected.
    for (SpriteRadio* other : radios)
    {
        if (!other)
            break;
        if (other != radio)
            other->SetTicked(false);
    }
    // The callback runs before selected changes, so it can still find the previous radio there.
    // The group must still exist when it returns, because selected is written next.
    if (callback && radio)
        callback(userData, radio->value);
    selected = radio;
}

void SpriteRadio::Join(int id, int v)
{
    groupId = id;
    value = v;
    // Indexing the map creates the group when its first radio joins. Joining does not select, so a
    // new group has no selected radio.
    RadioGroups()[id].radios.Add(this);
}

SpriteRadio::SpriteRadio(const char16_t* label, MenuContainer* p, int id, int v, bool above)
    : SpriteCheckbox(label, p, above)
{
    Join(id, v);
}

SpriteRadio::SpriteRadio(int labelId, MenuContainer* p, int id, int v, bool above) : SpriteCheckbox(labelId, p, above)
{
    Join(id, v);
}

SpriteRadio::SpriteRadio(int labelId, MenuContainer* p, int id, int v, int tf, int uf, bool above, int sprite)
    : SpriteCheckbox(labelId, p, tf, uf, above, sprite)
{
    Join(id, v);
}

SpriteRadio::SpriteRadio(int labelId, MenuContainer* p, int id, int v) : SpriteCheckbox(labelId, p, false)
{
    Join(id, v);
}

// The group itself stays in the map even when its last radio is gone. A later radio with the same
// id therefore meets the old callback and userData until ClearGroup is called.
SpriteRadio::~SpriteRadio()
{
    // A radio that goes away leaves its group, so the group never walks a deleted radio.
    if (SpriteRadioGroup* group = FindGroup(groupId))
    {
        group->radios.Remove(this);
        if (group->selected == this)
            group->selected = nullptr;
    }
}

// Looks up without creating a group. Map entries keep their address when others are added or
// erased, so the pointer holds until this group is cleared.
SpriteRadioGroup* SpriteRadio::FindGroup(int id)
{
    auto it = RadioGroups().find(id);
    return it == RadioGroups().end() ? nullptr : &it->second;
}

bool SpriteRadio::OnPointerDown(int, int)
{
    // Pressing the selected radio again neither unticks it nor repeats the group callback.
    if (ticked)
        return false;
    // Ticked here because Select only unticks the others. Without a group the radio still ticks
    // itself, but nothing unticks it later.
    ticked = true;
    if (SpriteRadioGroup* group = FindGroup(groupId))
        group->Select(this);
    return false;
}

// Has no effect while the group does not exist, so create the first radio of the group before
// setting its data or callback.
void SpriteRadio::SetGroupUserData(int id, void* data)
{
    if (SpriteRadioGroup* group = FindGroup(id))
        group->userData = data;
}

void SpriteRadio::SetGroupCallback(int id, SpriteRadioGroup::SelectCallback callback)
{
    if (SpriteRadioGroup* group = FindGroup(id))
        group->callback = callback;
}

void SpriteRadio::SetOwnGroupCallback(SpriteRadioGroup::SelectCallback callback) { SetGroupCallback(groupId, callback); }

void SpriteRadio::ClearGroup(int id) { RadioGroups().erase(id); }

void SpriteRadio::ClearAllGroups() { RadioGroups().clear(); }

// --- StateButton -----------------------------------------------------------------------------------------

void StateButton::Finish(MenuContainer* p)
{
    interactive = 1;
    Relayout();
    if (p)
        p->AddItem(this);
    parent = p;
}

StateButton::StateButton(int frame0, int frame1, int fontId, int id, MenuContainer* p) : MenuItem("StateButton")
{
    frames[0] = frame0;
    frames[1] = frame1;
    font = fontId;
    textId = id;
    Finish(p);
}

StateButton::StateButton(int frame0, int frame1, int fontId, const char16_t* t, MenuContainer* p)
    : MenuItem("StateButton")
{
    frames[0] = frame0;
    frames[1] = frame1;
    font = fontId;
    // Only the pointer is kept, so the string must outlive the button or be replaced through
    // SetText.
    text = t;
    Finish(p);
}

const char16_t* StateButton::ShownText() const { return textId != -1 ? MenuTextOfId(textId) : text; }

void StateButton::SetFont(int fontId)
{
    font = fontId;
    Relayout();
}

void StateButton::SetText(const char16_t* t)
{
    text = t;
    Relayout();
}

void StateButton::SetTextId(int id)
{
    textId = id;
    Relayout();
}

void StateButton::Relayout()
{
    CFont* f = MenuFont(font);
    const char16_t* shownText = ShownText();
    int w = 0, h = 0;
    // The constructors leave spriteId at -1, so the first layout always takes this branch. After
    // setting a sprite, call Relayout to take the size from its frame.
    if (spriteId == -1 || frames[0] == -1 || frames[1] == -1)
    {
        if (shownText && f)
            f->MeasureString(shownText, &w, &h, true);
        // The text gets 20 scaled units of extra width, with a minimum of 90 by 50. At scale 1 a
        // 60 by 20 text gives a 90 by 50 button with both text offsets at 15.
        width = std::max(static_cast<int>(20.0f * UIScaleX + w), static_cast<int>(90.0f * UIScaleX));
        const int minH = static_cast<int>(50.0f * UIScaleY);
        height = h;
        textOffsetY = 0;
        if (height < minH)
        {
            height = minH;
            textOffsetY = static_cast<int>((50.0f * UIScaleY - h) / 2.0f);
        }
        textOffsetX = (width - w) / 2;
        return;
    }
    // Only the frame of state 0 sets the size, so the item does not change size when it toggles.
    if (CSprite* sprite = MenuSprite(spriteId))
        sprite->GetFrameSize(frames[0], &width, &height);
    if (!shownText || !f)
        return;
    f->MeasureText(shownText, 0, WStrLen(shownText), &w, &h, true);
    textOffsetX = (width - w) / 2;
    textOffsetY = (height - h) / 2;
}

void StateButton::Draw()
{
    // state indexes a table of two frames and must stay 0 or 1.
    if (spriteId != -1 && frames[state] != -1)
        if (CSprite* sprite = MenuSprite(spriteId))
            sprite->DrawFrame(static_cast<float>(x), static_cast<float>(y), frames[state], 0.0f, 0, true, true, true);
    const char16_t* shownText = ShownText();
    if (CFont* f = MenuFont(font); f && shownText)
        f->DrawString(shownText, static_cast<float>(x + textOffsetX), static_cast<float>(y + textOffsetY), 0);
}

bool StateButton::OnPointerDown(int, int)
{
    if (pressCallback)
        pressCallback(userData);
    pressed = true;
    return false;
}

bool StateButton::OnPointerUp(int px, int py)
{
    // The release may miss by up to 16 scaled units sideways but gets no vertical margin. A
    // release farther out only clears pressed.
    if (Contains(px, py, static_cast<int>(16.0f * UIScaleX), 0))
    {
        // Swaps 0 and 1 before the callback, which can then read the new state.
        state = 1 - state;
        if (toggleCallback)
            toggleCallback(userData);
    }
    pressed = false;
    return false;
}
