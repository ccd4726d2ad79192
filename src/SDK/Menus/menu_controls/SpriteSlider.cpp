/*
 * Turns pointer and activation input into a stored index or fraction and draws the matching
 * arrows, thumb or knob. The selector pairs values with entries by index and reports after each
 * input that picks an entry. Both sliders work on a pixel position: SetValue converts a fraction
 * into it, input moves it, and the value is derived back from it. Sizes come from sprite frames,
 * so frame fields must be set before measuring, and measuring again puts the thumb or knob back at
 * its start. Between input events, Update glides the horizontal thumb to its target and recomputes
 * the vertical slider's value.
 */
#include "SDK/Menus/menu_controls/SpriteSlider.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuContainer.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"

#include <algorithm>
#include <cmath>

namespace
{
const uint8_t kSliderWhite[4] = {255, 255, 255, 255};
const uint8_t kSliderGrey[4] = {100, 100, 100, 100};

// Zeroes both outputs first, so a null sprite or a frame of -1 measures as 0 by 0 and the size
// arithmetic of the callers still works.
void SliderFrameSize(CSprite* sprite, int frame, int* w, int* h)
{
    *w = *h = 0;
    if (sprite && frame >= 0)
        sprite->GetFrameSize(frame, w, h);
}

void SliderDraw(CSprite* sprite, int frame, float px, float py)
{
    if (sprite && frame >= 0)
        sprite->DrawFrame(px, py, frame, 0.0f, 0, true, true, true);
}

// Truncates toward zero: 23 units at a SpriteScale of 0.5 give 11 pixels.
int SliderScaled(float v) { return static_cast<int>(v * SpriteScale); }
} // namespace

// --- SpriteHorizontalSelector ----------------------------------------------------------------------------

void SpriteHorizontalSelector::Join(MenuContainer* p, int w, int h)
{
    focusable = 1;
    interactive = 1;
    width = w;
    height = h;
    if (p)
    {
        p->AddItem(this);
        parent = p;
    }
}

// Leaves arrowSprite null, which is what makes Draw fall back to the "<" and ">" characters
// measured here.
SpriteHorizontalSelector::SpriteHorizontalSelector(int, int w, int h, MenuContainer* p, bool texts)
    : MenuItem("SpriteHorizontalSelector")
{
    usesTexts = texts;
    font = MenuFont(2);
    if (font)
    {
        font->MeasureString(u"<", &leftW, &leftH, true);
        font->MeasureString(u">", &rightW, &rightH, true);
    }
    Join(p, w, h);
}

SpriteHorizontalSelector::SpriteHorizontalSelector(int spriteId, int lf, int rf, int fontId, int w, int h,
                                                   MenuContainer* p, bool texts)
    : MenuItem("SpriteHorizontalSelector")
{
    usesTexts = texts;
    arrowSprite = MenuSprite(spriteId);
    font = MenuFont(fontId);
    leftFrame = lf;
    rightFrame = rf;
    SliderFrameSize(arrowSprite, lf, &leftW, &leftH);
    SliderFrameSize(arrowSprite, rf, &rightW, &rightH);
    Join(p, w, h);
}

SpriteHorizontalSelector::~SpriteHorizontalSelector()
{
    for (char16_t* t : texts)
        delete[] t;
}

// Entry i of values belongs to entry i of texts or of textIds, and usesTexts decides which of the
// two Draw reads. Fill one selector through one of the two add methods, or the indices drift
// apart.
void SpriteHorizontalSelector::AddText(const char16_t* text, int value)
{
    // A null text becomes an empty copy, so the array holds a string for each value; the
    // destructor frees the copies with delete[].
    texts.Add(WStrDup(text ? text : u""));
    values.Add(value);
}

void SpriteHorizontalSelector::AddTextId(int id, int value)
{
    textIds.Add(id);
    values.Add(value);
}

// Picks the entry without reporting it. An unknown value leaves the selection as it was.
void SpriteHorizontalSelector::SelectValue(int value)
{
    const int i = values.IndexOf(value);
    if (i >= 0)
        currentIndex = i;
}

bool SpriteHorizontalSelector::HasText(const char16_t* text) const
{
    for (const char16_t* t : texts)
        if (WStrCmp(t, text) == 0)
            return true;
    return false;
}

void SpriteHorizontalSelector::Report()
{
    // Both pointers are required: a callback set without user data is not called.
    if (userData && callback)
        callback(userData, GetValue());
}

bool SpriteHorizontalSelector::OnPointerUp(int px, int)
{
    // With no entries last is -1; the max with 0 keeps the index at 0, where GetValue answers 0.
    // The middle pixel counts as left: with x 100 and width 200, a release at 200 steps back and
    // one at 201 steps on. A release at an end reports again although the index stays.
    const int last = values.Length() - 1;
    if (px > x + width / 2)
        currentIndex = std::min(currentIndex + 1, std::max(last, 0));
    else
        currentIndex = std::max(currentIndex - 1, 0);
    Report();
    return true;
}

void SpriteHorizontalSelector::Activate()
{
    ++currentIndex;
    // On an empty selector the index also falls back to 0 here instead of growing.
    if (currentIndex >= values.Length())
        currentIndex = 0;
    Report();
}

void SpriteHorizontalSelector::ArrowColour(bool canMove, uint8_t out[4]) const
{
    if (!canMove)
        std::copy(kSliderGrey, kSliderGrey + 4, out);
    else if (FocusedMenuItem == this)
        MenuFocusTint(out);
    else
        std::copy(kSliderWhite, kSliderWhite + 4, out);
}

void SpriteHorizontalSelector::Draw()
{
    uint8_t left[4], right[4], c[4];
    // With three entries, index 0 greys the left arrow and index 2 the right one; an empty
    // selector greys both.
    ArrowColour(currentIndex >= 1, left);
    ArrowColour(currentIndex < values.Length() - 1, right);
    ArrowColour(true, c);
    const float midY = static_cast<float>(y + height / 2);
    if (arrowSprite)
    {
        if (leftFrame != -1)
        {
            arrowSprite->SetColor(left);
            SliderDraw(arrowSprite, leftFrame, static_cast<float>(x), static_cast<float>(y + (height - leftH) / 2));
        }
        if (rightFrame != -1)
        {
            arrowSprite->SetColor(right);
            SliderDraw(arrowSprite, rightFrame, static_cast<float>(x + width - rightW),
                       static_cast<float>(y + (height - leftH) / 2));
        }
        // The tint is state of the sprite, not of one draw call, so it is put back to white before
        // others draw with it.
        arrowSprite->SetColor(kSliderWhite);
    }
    else if (font)
    {
        font->SetColor(left);
        font->DrawString(u"<", static_cast<float>(x), midY, TEXT_CENTER_Y);
        font->SetColor(right);
        font->DrawString(u">", static_cast<float>(x + width), midY, TEXT_CENTER_Y | TEXT_RIGHT);
    }
    if (font && currentIndex >= 0)
    {
        // Stays null when the index has no entry in the array in use, and then no caption is
        // drawn.
        const char16_t* entry = nullptr;
        if (usesTexts && currentIndex < texts.Length())
            entry = texts[currentIndex];
        else if (!usesTexts && currentIndex < textIds.Length())
            entry = MenuTextOfId(textIds[currentIndex]);
        if (entry)
        {
            font->SetColor(c);
            font->DrawString(entry, static_cast<float>(x + width / 2), midY, TEXT_CENTER_X | TEXT_CENTER_Y);
        }
        font->SetColor(kSliderWhite);
    }
}

// --- SpriteSlider ----------------------------------------------------------------------------------------

void SpriteSlider::Init(MenuContainer* p)
{
    focusable = 1;
    interactive = 1;
    // Measured before joining the container, so the item already has its size when AddItem
    // receives it.
    UpdateSize();
    if (p)
    {
        p->AddItem(this);
        parent = p;
    }
}

SpriteSlider::SpriteSlider(MenuContainer* p) : MenuItem("SpriteSlider") { Init(p); }

SpriteSlider::SpriteSlider(MenuContainer* p, bool withPattern, int track, int thumb) : MenuItem("SpriteSlider")
{
    pattern = withPattern;
    // The fill is cut at the thumb just when no pattern is used; with a pattern the whole fill
    // frame is drawn.
    clipFill = !withPattern;
    trackFrame = track;
    thumbFrame = thumb;
    Init(p);
}

SpriteSlider::SpriteSlider(MenuContainer* p, int, int, int, int, int) : MenuItem("SpriteSlider") { Init(p); }

SpriteSlider::SpriteSlider(int, int track, int) : MenuItem("SpriteSlider")
{
    trackFrame = track;
    thumbFrame = 305;
    Init(nullptr);
}

// The item is one thumb wider than the track, leaving half a thumb of room at either end. A 200
// pixel track and fill with a 30 pixel thumb and no margin give width 230, halfThumb 15 and travel
// 200. The thumb returns to the start while value and target keep their old contents, so call
// SetValue afterwards to bring the three back in line.
void SpriteSlider::UpdateSize()
{
    CSprite* sprite = MenuSprite(spriteId);
    int W = 0, TH = 0, TW = 0, KH = 0, FW = 0, FH = 0;
    SliderFrameSize(sprite, trackFrame, &W, &TH);
    SliderFrameSize(sprite, thumbFrame, &TW, &KH);
    SliderFrameSize(sprite, fillFrame, &FW, &FH);
    trackHeight = TH;
    height = std::max(KH, TH) + 2 * verticalInset;
    width = W + TW;
    halfThumb = TW / 2;
    travel = FW - 2 * margin;
    thumbPos = margin;
}

// Sets the position without a callback. With travel 200, margin 10 and halfThumb 15, a value of
// 0.25 gives thumbPos 60 and target 75. The target is the thumb's centre measured from x, so
// Update finds no gap to glide over. The value is not limited here; Clamp corrects the position in
// the next Update of an active slider.
void SpriteSlider::SetValue(float v)
{
    value = v;
    thumbPos = static_cast<int>(travel * v) + margin;
    target = halfThumb + thumbPos;
}

// The inverse of SetValue: thumbPos 60 with margin 10 and travel 200 gives 50 / 200 = 0.25. The
// callback runs on each call, even when the value is the same as before.
void SpriteSlider::OnValueChanged()
{
    // A slider without travel has no position to report but its start.
    value = thumbPos == 0 || travel == 0 ? 0.0f : static_cast<float>(thumbPos - margin) / static_cast<float>(travel);
    if (callback)
        callback(userData, value);
}

bool SpriteSlider::Clamp(int low)
{
    const int high = margin + travel;
    const int before = thumbPos;
    // std::clamp needs its lower bound not to exceed the upper one. A travel shorter than the low
    // offset would break that, so the upper bound is raised to low and the thumb rests there.
    thumbPos = std::clamp(thumbPos, low, std::max(low, high));
    return thumbPos != before;
}

bool SpriteSlider::OnPointerDown(int px, int)
{
    if (!active)
        return false;
    // A press counts within 60 scaled pixels to either side of the thumb's centre; the height of
    // the press is not looked at. Elsewhere on the track it is refused and no drag begins.
    const int centre = x + halfThumb + thumbPos;
    const int reach = SliderScaled(60.0f);
    if (px < centre - reach || px > centre + reach)
        return false;
    dragging = true;
    target = px - x;
    return true;
}

bool SpriteSlider::OnPointerMove(int px, int)
{
    if (!active || !dragging)
        return false;
    // Moves by the pointer's change since the last event, not to the pointer itself, so a thumb
    // gripped off centre does not jump. Update then closes the remaining gap to target.
    thumbPos += (px - x) - target;
    target = px - x;
    Clamp(Low());
    OnValueChanged();
    return true;
}

bool SpriteSlider::OnPointerUp(int, int)
{
    if (!active)
        return false;
    if (dragging)
    {
        // The callback runs before dragging is cleared, so it must not delete the slider.
        OnValueChanged();
        dragging = false;
    }
    return false;
}

void SpriteSlider::Update()
{
    MenuItem::Update();
    if (!active)
        return;
    // Covers a share of the gap that grows with the frame time: at 0.05, a gap of 40 pixels moves
    // 20. The cast drops fractions, so a gap of 1 gives 0.5 and the glide stops there. Dragging is
    // not checked, so the glide goes on after a release.
    const int step = static_cast<int>((target - thumbPos - halfThumb) * 10.0f * FrameTime);
    thumbPos += step;
    const bool clamped = Clamp(Low());
    if (step >= 1 && !clamped)
        OnValueChanged();
}

// Steps to the right and wraps from the end to the start. With travel 100 and margin 0 the
// positions run 0, 30, 60, 90, 100, 0.
void SpriteSlider::Activate()
{
    if (!active)
        return;
    const int end = margin + travel;
    if (thumbPos == end)
    {
        // May lie below the margin; the Clamp further down lifts it to the start of the travel.
        thumbPos = 0;
        target = halfThumb;
    }
    else if (thumbPos > end)
        thumbPos = end;
    else
    {
        thumbPos += 30;
        // The target moves along with the thumb, otherwise Update would glide the thumb back to
        // the old place.
        target += 30;
    }
    Clamp(margin);
    OnValueChanged();
}

void SpriteSlider::Draw()
{
    CSprite* sprite = MenuSprite(spriteId);
    if (!sprite)
        return;
    // Adding thumbPos to this gives the point that OnPointerDown takes as the thumb's centre, so
    // drawing and hit test must keep the same offset.
    const int x0 = x + halfThumb;
    int y0 = y + verticalInset;
    CSprite::Rect first;
    // Moves the drawing down by the y of the thumb's first module; a y of -12 shifts it by 12.
    if (sprite->GetFrameModuleRect(thumbFrame, 0, &first))
        y0 += std::abs(first.y);
    const bool focused = FocusedMenuItem == this;
    if (focused)
    {
        uint8_t tint[4];
        MenuFocusTint(tint);
        sprite->SetColor(tint);
    }
    if (active)
    {
        int TW = 0, TH = 0;
        SliderFrameSize(sprite, trackFrame, &TW, &TH);
        if (pattern)
        {
            const int module = sprite->GetFrameModuleIndex(trackFrame + 1, 0);
            // Drawn before the track, so the track frame lies on top. The pattern is inset by 4
            // scaled pixels on each side, hence the 8 taken off both dimensions.
            sprite->DrawModuleQuarterTurn(module, x0 + SliderScaled(4.0f), y0 - TH / 2 + SliderScaled(4.0f),
                                          TW - SliderScaled(8.0f), TH - SliderScaled(8.0f), 0);
        }
        SliderDraw(sprite, trackFrame, static_cast<float>(x0), static_cast<float>(y0));
        CLib2D* lib = CLib2D::GetInstance();
        if (clipFill && lib)
        {
            lib->PushClip();
            // The clip is thumbPos wide, so the full fill frame shows just up to the thumb.
            lib->IntersectClip(static_cast<float>(x0), static_cast<float>(y), static_cast<float>(thumbPos),
                               static_cast<float>(height));
        }
        SliderDraw(sprite, fillFrame, static_cast<float>(x0), static_cast<float>(y0));
        if (clipFill && lib)
        {
            // The flush stands before the pop so that fill drawing still queued goes out under the
            // clip. This block needs the same condition as the push, or the clip stack loses its
            // balance.
            lib->Flush(4);
            lib->PopClip();
        }
        // A disabled slider that is still active keeps its track and fill but loses its thumb.
        if (enabled)
            SliderDraw(sprite, thumbFrame, static_cast<float>(x0 + thumbPos), static_cast<float>(y0 + TH / 2));
    }
    else
        SliderDraw(sprite, disabledFrame, static_cast<float>(x0), static_cast<float>(y0));
    if (focused)
        sprite->SetColor(kSliderWhite);
}

// --- VerticalSlider --------------------------------------------------------------------------------------

VerticalSlider::VerticalSlider(int, int track, int knob) : MenuItem("VerticalSlider")
{
    focusable = 1;
    interactive = 1;
    trackFrame = track;
    knobFrame = knob;
    CSprite* sprite = MenuSprite(spriteId);
    int TW = 0, TH = 0, KW = 0, KH = 0;
    SliderFrameSize(sprite, track, &TW, &TH);
    SliderFrameSize(sprite, knob, &KW, &KH);
    trackWidth = TW;
    width = KW + TW + 40;
    height = KH + TH;
    halfKnob = KH / 2;
    topMargin = knobPos = SliderScaled(20.0f);
    bottomLimit = height - SliderScaled(40.0f);
}

// Replaces the constructor's geometry: the height becomes the track's alone and the margins are
// halved, while width and halfKnob stay. The knob goes back to the top, so the next UpdateValue
// derives the value from there; call SetValue afterwards to keep a value.
void VerticalSlider::UpdateSize()
{
    CSprite* sprite = MenuSprite(14);
    int TW = 0, TH = 0;
    SliderFrameSize(sprite, trackFrame, &TW, &TH);
    trackWidth = TW;
    height = TH;
    bottomLimit = height - SliderScaled(20.0f);
    topMargin = knobPos = SliderScaled(10.0f);
}

void VerticalSlider::SetValue(float v)
{
    value = v;
    // With bottomLimit 300, halfKnob 20 and topMargin 20, a value of 0.5 gives 20 + 130 = 150. The
    // cast drops fractions: 0.333 becomes 86 pixels, which reads back as about 0.331, so the next
    // Update sees a change and runs the callback.
    knobPos = topMargin + static_cast<int>((bottomLimit - 2 * halfKnob) * v);
    lastY = knobPos + y + halfKnob;
}

float VerticalSlider::ComputeValue() const
{
    const int span = bottomLimit - 2 * halfKnob;
    // No span to move in: the value stays at its start instead of dividing by zero.
    return knobPos == 0 || span == 0 ? 0.0f : static_cast<float>(knobPos - topMargin) / static_cast<float>(span);
}

// Stores what it computes, so a change first read here is no longer a change for the next
// UpdateValue, and the callback is skipped for it.
float VerticalSlider::GetValue()
{
    value = ComputeValue();
    return value;
}

void VerticalSlider::UpdateValue()
{
    const float before = value;
    value = ComputeValue();
    if (rangeMode)
        secondValue = secondKnobPos == 0 || bottomLimit == 0
                          ? 0.0f
                          : static_cast<float>(secondKnobPos - topMargin) / static_cast<float>(bottomLimit);
    // Compares the first value alone: secondValue is refreshed without a callback.
    if (value != before && callback)
        callback(userData, value);
}

// A tinted fill is drawn whole; without this call Draw cuts the fill off at the knob.
void VerticalSlider::SetFillColor(const uint8_t c[4])
{
    std::copy(c, c + 4, fillColor);
    fillTinted = true;
}

void VerticalSlider::SetMarkerColor(const uint8_t c[4])
{
    std::copy(c, c + 4, markerColor);
    markerTinted = true;
}

void VerticalSlider::EnableRange()
{
    rangeMode = true;
    // Derived from the current limits, so enable the range after the last UpdateSize.
    secondKnobPos = bottomLimit - topMargin;
}

// Lower means the smaller value: this is knobPos, the knob nearer the top of the screen.
bool VerticalSlider::HitLowerKnob(int px, int py) const
{
    const int r = SliderScaled(23.0f);
    return py > y + knobPos - r && py < y + knobPos + r && px > x - SliderScaled(32.0f) && px < x + SliderScaled(64.0f);
}

bool VerticalSlider::HitUpperKnob(int px, int py) const
{
    const int r = SliderScaled(30.0f);
    return py > y + secondKnobPos - r && py < y + secondKnobPos + r && px > x - SliderScaled(32.0f) &&
           px < x + SliderScaled(64.0f);
}

// Expects dy as the old pointer y minus the new one, positive when the pointer moves up. The gap
// is enforced after the margin limit and so has the last word. At scale 1, with knobs at 100 and
// 140, a dy of -30 asks for 130 and the first knob stops at 120. With draggedKnob -1 nothing
// moves.
void VerticalSlider::DragKnob(int dy)
{
    const int gapMin = SliderScaled(20.0f);
    if (draggedKnob == 0)
    {
        knobPos = std::max(knobPos - dy, topMargin);
        knobPos = std::min(knobPos, secondKnobPos - gapMin);
    }
    else if (draggedKnob == 1)
    {
        secondKnobPos = std::min(secondKnobPos - dy, bottomLimit);
        secondKnobPos = std::max(secondKnobPos, knobPos + gapMin);
    }
}

// The margin argument widens the area sideways; above and below it is a fixed 4 UI units.
bool VerticalSlider::ContainsPoint(int px, int py, int margin)
{
    const float m = 4.0f * UIScaleX;
    return px >= x - extraMarginX - margin && px <= x + width + extraMarginX + margin && py >= y - m &&
           py <= y + height + m;
}

bool VerticalSlider::OnPointerDown(int px, int py)
{
    dragging = true;
    // Without a range the knob jumps toward the press. With one, the first knob is tested first
    // and wins where the two hit areas overlap.
    if (!rangeMode)
        knobPos = py - topMargin - halfKnob - y;
    else if (HitLowerKnob(px, py))
        draggedKnob = 0;
    else if (HitUpperKnob(px, py))
        draggedKnob = 1;
    lastY = py;
    return true;
}

bool VerticalSlider::OnPointerMove(int, int py)
{
    // Only a held knob follows the pointer.
    if (!dragging)
        return false;
    if (!rangeMode)
    {
        knobPos += py - lastY;
        if (knobPos < topMargin)
            knobPos = topMargin - halfKnob / 2;
        if (knobPos > bottomLimit - halfKnob / 2 - topMargin)
            knobPos = bottomLimit - halfKnob / 2 - topMargin;
    }
    else
        DragKnob(lastY - py);
    lastY = py;
    return true;
}

bool VerticalSlider::OnPointerUp(int, int)
{
    if (dragging)
    {
        UpdateValue();
        dragging = false;
    }
    if (rangeMode)
        draggedKnob = -1;
    return false;
}

void VerticalSlider::OnPointerCancel()
{
    // A cancel keeps the knob where the drag left it and reports that value, rather than restoring
    // the old one.
    UpdateValue();
    dragging = false;
}

void VerticalSlider::Update()
{
    MenuItem::Update();
    // Reports during a drag too, because OnPointerMove changes the position without calling the
    // callback. A still knob compares equal and stays silent.
    UpdateValue();
}

void VerticalSlider::Activate()
{
    if (knobPos < bottomLimit + topMargin)
    {
        lastY += SliderScaled(30.0f);
        knobPos += SliderScaled(30.0f);
    }
    else
    {
        knobPos = topMargin;
        lastY = y + 2 * halfKnob + topMargin;
    }
    UpdateValue();
}

void VerticalSlider::Draw()
{
    CSprite* sprite = MenuSprite(spriteId);
    if (!sprite)
        return;
    const int cx = x + width / 2 - trackWidth / 2;
    int TW = 0, TH = 0;
    SliderFrameSize(sprite, trackFrame, &TW, &TH);
    if (pattern)
    {
        const int module = sprite->GetFrameModuleIndex(trackFrame + 1, 0);
        sprite->DrawModuleQuarterTurn(module, cx + SliderScaled(4.0f), y + halfKnob + SliderScaled(4.0f),
                                      trackWidth - SliderScaled(8.0f), TH - SliderScaled(8.0f), 4);
    }
    uint8_t tint[4];
    MenuFocusTint(tint);
    if (FocusedMenuItem == this)
        sprite->SetColor(tint);
    SliderDraw(sprite, trackFrame, static_cast<float>(cx), static_cast<float>(y + halfKnob));
    sprite->SetColor(kSliderWhite);
    const float fx = static_cast<float>(cx + frameOffsetX), fy = static_cast<float>(y + frameOffsetY + halfKnob);
    // A fill frame of -1 also hides the marker.
    if (fillFrame != -1)
    {
        if (markerFrame != -1)
        {
            if (markerTinted)
                sprite->SetColor(markerColor);
            SliderDraw(sprite, markerFrame, fx, fy);
            sprite->SetColor(kSliderWhite);
        }
        CLib2D* lib = CLib2D::GetInstance();
        if (fillTinted)
        {
            sprite->SetColor(fillColor);
            SliderDraw(sprite, fillFrame, fx, fy);
            sprite->SetColor(kSliderWhite);
        }
        else
        {
            if (lib)
                lib->SetClipRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                                 static_cast<float>(knobPos + halfKnob));
            SliderDraw(sprite, fillFrame, fx, fy);
            if (lib)
                lib->SetClipRect(0.0f, 0.0f, static_cast<float>(ScreenWidth), static_cast<float>(ScreenHeight));
        }
    }
    if (enabled)
    {
        SliderDraw(sprite, knobFrame, static_cast<float>(x + width / 2), static_cast<float>(y + knobPos + halfKnob));
        if (rangeMode)
            SliderDraw(sprite, knobFrame, static_cast<float>(x + width / 2),
                       static_cast<float>(y + secondKnobPos + halfKnob));
    }
    sprite->SetColor(kSliderWhite);
}
