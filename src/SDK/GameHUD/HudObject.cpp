/*
 * Implements the tree of HUD elements: layout, visibility, touches and drawing. Positions flow
 * downwards, as UpdateLayout adds anchor point, offset and the parent's position into absX and
 * absY, which drawing and hit tests then read. Groups draw their children from last to first but
 * offer touches from first to last, so the first child lies on top and is asked first. A parent
 * owns the children in its list and deletes them with itself.
 */
#include "SDK/GameHUD/HudObject.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/utils/Debug.h"

#include <cstdio>
#include <cstring>

namespace hud_object_detail
{
HudKeepOnScreenExempt g_keepOnScreenExempt = nullptr;
// Set at the first bad frame so that later ones stay quiet until ResetHudObjectReports.
bool g_badFrameReported = false;

void DrawFrameIn(CSprite* sprite, int frame, float x, float y, const Color& color)
{
    const uint8_t rgba[4] = {color.r, color.g, color.b, color.a};
    sprite->SetColor(rgba);
    sprite->DrawFrame(x, y, frame, 0.0f, 0, true, true, true);
    // The colour stays set on the sheet, so white is put back for whoever draws with it next.
    const uint8_t white[4] = {255, 255, 255, 255};
    sprite->SetColor(white);
}
} // namespace hud_object_detail

void SetHudKeepOnScreenExempt(HudKeepOnScreenExempt test) { hud_object_detail::g_keepOnScreenExempt = test; }

void ResetHudObjectReports() { hud_object_detail::g_badFrameReported = false; }

HudObject::HudObject(CSprite* sprite_, CFont* font_) : font(font_), sprite(sprite_) {}

HudObject::~HudObject() { RemoveAllChildren(); }

HudObject* HudObject::GetChild(int index) const
{
    if (index < 0 || index >= children.Length())
        return nullptr;
    return children[index];
}

void HudObject::SetName(const char* text)
{
    // Names longer than the field are cut, never run past it.
    std::snprintf(name, sizeof(name), "%s", text ? text : "");
}

void HudObject::Draw()
{
    // Frame 0 and negative frames draw nothing here, unlike in HudObjectGroup::Draw, which accepts
    // 0.
    if (!sprite || currentFrame <= 0 || !shown)
        return;
    if (scale != 1.0f)
    {
        sprite->scaleX = scale;
        sprite->scaleY = scale;
    }
    hud_object_detail::DrawFrameIn(sprite, currentFrame, absX, absY, color);
    if (debugPanel)
        DrawPanel();
    // The scale belongs to the sheet, not to this object, and would otherwise carry over to the
    // next drawing.
    sprite->scaleX = 1.0f;
    sprite->scaleY = 1.0f;
}

void HudObject::DrawPanel()
{
    CLib2D* lib = CLib2D::GetInstance();
    if (!lib)
        return;
    lib->Flush(CLib2D::DRAW_COLOR_TEX);
    lib->FillRect(absX + rectX - marginX, absY + rectY - marginY, rectW + 2.0f * marginX, rectH + 2.0f * marginY,
                 panelColor.r, panelColor.g, panelColor.b, panelColor.a, true);
    lib->Flush(CLib2D::DRAW_COLOR);
    if (name[0] == 0 || !font)
        return;
    char16_t wide[NAME_SIZE] = {};
    // Widens byte by byte; the cast keeps bytes above 127 from turning negative. The last unit
    // stays 0 as the terminator.
    for (int i = 0; i < NAME_SIZE - 1 && name[i]; ++i)
        wide[i] = static_cast<unsigned char>(name[i]);
    const int cx = static_cast<int>(absX) + rectX + rectW / 2;
    const int cy = static_cast<int>(absY) + rectY + rectH / 2;
    font->DrawString(wide, static_cast<float>(cx), static_cast<float>(cy), 5);
}

void HudObject::Update()
{
    // A hidden object stops its whole subtree here. An override that goes on after calling this,
    // such as HudMessageQueue::Update, still runs its own part while hidden.
    if (!shown)
        return;
    for (int i = 0; i < children.Length(); ++i)
        children[i]->Update();
}

bool HudObject::OnTouchDown(int id, int x, int y)
{
    // Holds one touch at a time: a second finger is ignored while touchId is taken. The result is
    // false even then, so the touch is not reported as handled.
    if (enabled && shown && HitTest(static_cast<float>(x), static_cast<float>(y)) && touchId == -1)
        touchId = id;
    return false;
}

bool HudObject::OnTouchUp(int id, int /*x*/, int /*y*/)
{
    if (enabled && shown && id == touchId)
        touchId = -1;
    return false;
}

bool HudObject::OnTouchMove(int /*id*/, int /*x*/, int /*y*/) { return false; }

bool HudObject::CancelTouch()
{
    if (touchId != -1)
        OnTouchUp(touchId, 0, 0);
    for (int i = 0; i < children.Length(); ++i)
        if (children[i]->CancelTouch())
            break;
    return true;
}

bool HudObject::HitTest(float x, float y)
{
    // The point is cut to whole pixels and the edges count as inside: with absX 0, rectX 10, width
    // 20 and margin 5, x from 5 to 35 hits.
    const float px = static_cast<float>(static_cast<int>(x));
    const float py = static_cast<float>(static_cast<int>(y));
    const float left = absX + rectX - marginX;
    const float top = absY + rectY - marginY;
    const float right = absX + rectX + rectW + marginX;
    const float bottom = absY + rectY + rectH + marginY;
    return left <= px && px <= right && top <= py && py <= bottom;
}

void HudObject::ResetTouch()
{
    // Forgets the touch without calling OnTouchUp, so no release action runs.
    touchId = -1;
    touchValue = 0;
}

void HudObject::AddChild(HudObject* child, bool append)
{
    if (!child)
        return;
    // The parent must be set before the layout, which adds the parent's position. The child must
    // not be in another object's list, as both would delete it.
    child->parent = this;
    child->UpdateLayout();
    if (append)
        children.Add(child);
    else
        children.Insert(0, child);
    child->SetOwningHud(owningHud);
}

void HudObject::RemoveChild(HudObject* child)
{
    if (!child)
        return;
    // The child is not deleted: from here on the caller owns it.
    child->parent = nullptr;
    children.Remove(child);
    child->CancelTouch();
}

void HudObject::RemoveAllChildren()
{
    while (children.Length() > 0)
    {
        HudObject* last = children[children.Length() - 1];
        // Taken off the list before it is deleted, so the list never holds a dead pointer. Working
        // from the end leaves the other entries in place.
        children.RemoveAt(children.Length() - 1);
        delete last;
    }
}

void HudObject::SetPosition(float x, float y)
{
    // The point lasts only without an anchor kind; with one, UpdateLayout computes it again and
    // overwrites it.
    anchorX = x;
    anchorY = y;
    UpdateLayout();
}

void HudObject::UpdateLayout()
{
    ComputeAnchorPoint();
    // This object's position has to be final before the children add it to theirs: a parent at 100
    // with a child at anchor 50 and offset -10 puts the child at 140.
    absX = anchorX + offsetX;
    absY = anchorY + offsetY;
    if (parent)
    {
        absX += parent->absX;
        absY += parent->absY;
    }
    for (int i = 0; i < children.Length(); ++i)
        children[i]->UpdateLayout();
}

void HudObject::Hide()
{
    // ApplyVisibilityMask may set shown again, but visible stays false until Show, and that keeps
    // a group hidden.
    shown = false;
    visible = false;
}

void HudObject::Show()
{
    shown = true;
    visible = true;
}

void HudObject::SetRect(int x, int y, int width, int height)
{
    rectX = x;
    rectY = y;
    rectW = width;
    rectH = height;
    // Children are anchored to this rectangle's size, so they have to be placed again.
    UpdateLayout();
}

void HudObject::FitToChildren()
{
    // Collects the bounds of the enabled children relative to this object: spans of 10 to 60 and
    // 40 to 120 give rectX 10 and rectW 110. The starting values assume coordinates within 10000
    // of the origin.
    float minX = 10000.0f, minY = 10000.0f, maxX = -10000.0f, maxY = -10000.0f;
    bool any = false;
    for (HudObject* c : children)
    {
        if (!c->enabled)
            continue;
        any = true;
        const float baseX = c->anchorX + c->offsetX + c->rectX;
        const float baseY = c->anchorY + c->offsetY + c->rectY;
        const float left = static_cast<float>(static_cast<int>(baseX - c->marginX));
        const float top = static_cast<float>(static_cast<int>(baseY - c->marginY));
        const float right = static_cast<float>(static_cast<int>(baseX + c->rectW + c->marginX));
        const float bottom = static_cast<float>(static_cast<int>(baseY + c->rectH + c->marginY));
        minX = left < minX ? left : minX;
        minY = top < minY ? top : minY;
        maxX = right > maxX ? right : maxX;
        maxY = bottom > maxY ? bottom : maxY;
    }
    // Without an enabled child the old rectangle stays, rather than one made from the starting
    // values.
    if (!any)
        return;
    rectX = static_cast<int>(minX);
    rectY = static_cast<int>(minY);
    rectW = static_cast<int>(maxX - minX);
    rectH = static_cast<int>(maxY - minY);
}

void HudObject::SetRectFromFrame(int frame)
{
    // A frame below 1 leaves the rectangle as it was. No layout runs here; SetFrameByName gets one
    // through SetPosition.
    if (!sprite || frame < 1)
        return;
    int left = 0, top = 0, w = 0, h = 0;
    sprite->GetFrameBounds(0.0f, 0.0f, frame, &left, &top, &w, &h);
    rectX = left;
    rectY = top;
    rectW = w;
    rectH = h;
}

void HudObject::SetFrameByName(int parentFrame, const char* text)
{
    // Looks for the named placement inside the parent frame and takes over the frame nested there.
    // Any other kind of placement leaves -1, so nothing is drawn, but the object is still moved to
    // its offset.
    const int placement = sprite ? sprite->FindFrameModuleByName(parentFrame, text ? text : "") : -1;
    int frame = -1;
    if (placement >= 0 && (sprite->GetFrameModuleFlags(parentFrame, placement) & HUD_PLACEMENT_NESTED_FRAME))
        frame = sprite->GetFrameModuleSubframe(parentFrame, placement);
    layoutFrame = frame;
    currentFrame = frame;
    if (frame < 1 && !hud_object_detail::g_badFrameReported)
    {
        hud_object_detail::g_badFrameReported = true;
        char text2[160];
        std::snprintf(text2, sizeof(text2), "bad frame for identifier %s on hud object load parentframe %d",
                      text ? text : "", parentFrame);
        ReportAssert("ERROR", text2, "..\\..\\src\\SDK\\GameHUD\\HudObject", 310, nullptr);
    }
    // Also protects the sprite calls below, since a null sprite gives placement -1.
    if (placement < 0)
        return; // a missing name moves nothing
    SetRectFromFrame(frame);
    int x = 0, y = 0;
    sprite->GetFrameModuleOffset(parentFrame, placement, &x, &y);
    SetPosition(static_cast<float>(x), static_cast<float>(y));
}

void HudObject::SetFrame(int frame)
{
    layoutFrame = frame;
    currentFrame = frame;
    SetRectFromFrame(frame);
}

void HudObject::SetOwningHudRecursive(GameHUD* hud)
{
    SetOwningHud(hud);
    for (HudObject* c : children)
        c->SetOwningHudRecursive(hud);
}

void HudObject::ComputeAnchorPoint()
{
    float w, h;
    // Anchors use the parent's width and height, not its rectX and rectY: in a 200 x 100 parent
    // the centre is (100, 50). A root object is anchored to the screen.
    if (parent)
    {
        w = static_cast<float>(parent->rectW);
        h = static_cast<float>(parent->rectH);
    }
    else
    {
        w = static_cast<float>(ScreenWidth);
        h = static_cast<float>(ScreenHeight);
    }
    switch (anchorKind)
    {
    case HUD_ANCHOR_TOP_RIGHT: anchorX = w, anchorY = 0.0f; break;
    case HUD_ANCHOR_RIGHT_MIDDLE: anchorX = w, anchorY = h / 2.0f; break;
    case HUD_ANCHOR_BOTTOM_RIGHT: anchorX = w, anchorY = h; break;
    case HUD_ANCHOR_TOP_MIDDLE: anchorX = w / 2.0f, anchorY = 0.0f; break;
    case HUD_ANCHOR_CENTER: anchorX = w / 2.0f, anchorY = h / 2.0f; break;
    case HUD_ANCHOR_BOTTOM_MIDDLE: anchorX = w / 2.0f, anchorY = h; break;
    case HUD_ANCHOR_TOP_LEFT: anchorX = 0.0f, anchorY = 0.0f; break;
    case HUD_ANCHOR_LEFT_MIDDLE: anchorX = 0.0f, anchorY = h / 2.0f; break;
    case HUD_ANCHOR_BOTTOM_LEFT: anchorX = 0.0f, anchorY = h; break;
    default: break; // no anchor (negative kinds included): the point given by SetPosition stays
    }
}

void HudObject::SetAnchor(int32_t kind)
{
    anchorKind = kind;
    UpdateLayout();
}

void HudObject::ApplyVisibilityMask(uint32_t oldMask, uint32_t newMask)
{
    // One common bit is enough to be shown. This overwrites what Show or Hide put into shown;
    // oldMask is only passed on.
    shown = (visibilityMask & newMask) != 0;
    for (HudObject* c : children)
        c->ApplyVisibilityMask(oldMask, newMask);
}

bool HudObject::IsLayerDrawable(uint32_t flags) const
{
    if (flags & HUD_LAYER_ALWAYS)
        return true;
    // Objects without the flag are left out at art scale 4 and while rendering is redirected into
    // a buffer.
    return static_cast<int>(ArtScale) != 4 && RedirectRenderBuffer == nullptr;
}

void HudObject::SortChildren()
{
    if (children.Length() == 0)
        return;
    // Ascending order puts the lowest value first, which a group draws on top and offers touches
    // first. Comparing instead of subtracting avoids overflow.
    children.Sort([](HudObject* const* a, HudObject* const* b) {
        return (*a)->order < (*b)->order ? -1 : ((*a)->order > (*b)->order ? 1 : 0);
    });
}

void HudObject::SetDebugPanelRecursive(bool on)
{
    debugPanel = on;
    for (HudObject* c : children)
        c->SetDebugPanelRecursive(on);
}

void HudObject::KeepOnScreen()
{
    if (hud_object_detail::g_keepOnScreenExempt && hud_object_detail::g_keepOnScreenExempt(this))
        return;
    const float maxX = static_cast<float>(ScreenWidth - rectW);
    const float maxY = static_cast<float>(ScreenHeight - rectH);
    // The correction goes into the offset because UpdateLayout would overwrite absX: on a 960 wide
    // screen a 50 wide object at 950 has maxX 910, so its offset drops by 40.
    if (absX < 0.0f)
        offsetX += -absX;
    else if (absX > maxX)
        offsetX -= absX - maxX;
    if (absY < 0.0f)
        offsetY += -absY;
    else if (absY > maxY)
        offsetY -= absY - maxY;
    UpdateLayout();
}

float HudObject::GetSceneTime()
{
    const Scene* scene = GetScene();
    // Without a scene the time reads 0, also for a timer started then.
    return scene ? scene->sceneTime : 0.0f;
}

void HudObject::StartTimer()
{
    timerStarted = 1;
    timerStart = GetSceneTime();
}

void HudObject::SetTimer(float start)
{
    timerStarted = 1;
    timerStart = start;
}

// Does not look at timerStarted, so the result has a meaning only after StartTimer or SetTimer.
float HudObject::GetTimeElapsed() const { return GetSceneTime() - timerStart; }

// --- HudObjectGroup ---------------------------------------------------------------------------------------

HudObjectGroup::HudObjectGroup(CSprite* sprite_, CFont* font_) : HudObject(sprite_, font_)
{
    panelColor = Color(0, 0, 150, 10);
}

HudObjectGroup::~HudObjectGroup() = default;

void HudObjectGroup::Draw()
{
    // A group without a sheet draws nothing, not even its children.
    if (!sprite || !shown || !visible)
        return;
    if (!frameOnTop && currentFrame >= 0)
        hud_object_detail::DrawFrameIn(sprite, currentFrame, absX, absY, color);
    if (debugPanel)
        DrawPanel();
    // Backwards, so that the first child is painted last and covers the others, matching the order
    // in PassTouch.
    for (int i = children.Length() - 1; i >= 0; --i)
    {
        HudObject* c = children[i];
        // Such a child is left for its owner to draw; here it would appear a second time.
        if (c->drawnByOwner)
            continue;
        if (IsLayerDrawable(c->layerFlags))
            c->Draw();
    }
    if (frameOnTop && currentFrame >= 0)
        hud_object_detail::DrawFrameIn(sprite, currentFrame, absX, absY, color);
}

void HudObjectGroup::DrawOverlay()
{
    if (shown)
        return;
    for (HudObject* c : children)
        if (IsLayerDrawable(c->layerFlags))
            c->DrawOverlay();
}

bool HudObjectGroup::PassTouch(TouchKind kind, int id, int x, int y)
{
    // A group hidden by Hide takes no touches, as it draws nothing, whatever the element mask says.
    if (!enabled || !shown || !visible)
        return false;
    // Only a press must hit the group. Releases and moves go through from anywhere, so a finger
    // that slid off can still end its touch.
    if (kind == TouchKind::Down && !HitTest(static_cast<float>(x), static_cast<float>(y)))
        return false;
    touchId = -1;
    bool handled = false;
    for (int i = 0; i < children.Length(); ++i)
    {
        HudObject* c = children[i];
        bool r = false;
        switch (kind)
        {
        case TouchKind::Down: r = c->OnTouchDown(id, x, y); break;
        case TouchKind::Up: r = c->OnTouchUp(id, x, y); break;
        case TouchKind::Move: r = c->OnTouchMove(id, x, y); break;
        }
        if (!r)
            continue;
        // A group or, on a press, a capturing child ends the search. After any other child that
        // handled the event the remaining ones still get it.
        if (c->IsGroup())
            return true;
        if (kind == TouchKind::Down && c->CapturesInput())
            return true;
        handled = true;
    }
    return handled;
}

bool HudObjectGroup::OnTouchDown(int id, int x, int y) { return PassTouch(TouchKind::Down, id, x, y); }
bool HudObjectGroup::OnTouchUp(int id, int x, int y) { return PassTouch(TouchKind::Up, id, x, y); }
bool HudObjectGroup::OnTouchMove(int id, int x, int y) { return PassTouch(TouchKind::Move, id, x, y); }

bool HudObjectGroup::HitTest(float x, float y)
{
    // The rectangle is a quick first test; a point in a gap between children does not hit the
    // group.
    if (!HudObject::HitTest(x, y))
        return false;
    for (HudObject* c : children)
        if (c->HitTest(x, y))
            return true;
    return false;
}

void HudObjectGroup::ResetTouch()
{
    for (HudObject* c : children)
        c->ResetTouch();
}

void HudObjectGroup::AddChild(HudObject* child, bool append) { HudObject::AddChild(child, append); }

void HudObjectGroup::RemoveChild(HudObject* child) { HudObject::RemoveChild(child); }

HudObject* HudObjectGroup::FindChild(const char* text)
{
    if (!text)
        return nullptr;
    for (HudObject* c : children)
    {
        // Searches depth first, each child before its own descendants, so with duplicate names the
        // first in that order wins.
        if (std::strcmp(c->name, text) == 0)
            return c;
        if (HudObject* found = c->FindChild(text))
            return found;
    }
    return nullptr;
}

HudObject* HudObjectGroup::FindDirectChild(const char* text) const
{
    if (!text)
        return nullptr;
    for (HudObject* c : children)
        if (c->name[0] != 0 && std::strcmp(c->name, text) == 0)
            return c;
    return nullptr;
}

void HudObjectGroup::SetChildShown(const char* text, bool value)
{
    HudObject* found = FindChild(text);
    // Returns before the touch reset when nothing changes, so repeated calls with the same value
    // do not interrupt a touch in progress.
    if (!found || found->shown == value)
        return;
    found->ResetTouch();
    found->shown = value;
}
