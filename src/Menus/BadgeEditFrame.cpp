/*
 * Lets the player build a badge from coloured, turned and scaled icon layers. The frame owns the
 * badge; the list buttons, sliders and choosers change the selected layer in place, and the
 * renderer redraws the whole badge into a texture before the frame is drawn, which the image then
 * shows. Layer positions are stored halved and shifted: a stored v stands for the badge coordinate
 * 2 * v - 128, so 64 is 0 and 96 is 64. Angles are stored in 72nds of a turn and scales in
 * percent. Buttons point at layers by address, so the list has to be rebuilt after layers are
 * added, deleted or swapped.
 */
#include "Menus/BadgeEditFrame.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/RenderBufferOGL.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/Menus/menu_controls/SpriteSlider.h"
#include "SDK/math/Random.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
int BadgeUnits(float n) { return static_cast<int>(n * UIScaleX); }

constexpr float kBlinkSeconds = 0.7f;
constexpr int kMenuSheet = 14;
constexpr int kLayerFrame = 414, kImageFrame = 415, kChooseFrame = 416, kChooseButtonFrame = 417, kSwatchFrame = 418;
const Color kWhite{255, 255, 255, 255};
const Color kOrange{255, 165, 0, 255};

// The colour stays set on the sprite after the call, which is why the drawing code here sets white
// again when it is done with a sprite.
void SetTint(CSprite* sprite, const Color& c)
{
    const uint8_t rgba[4] = {c.r, c.g, c.b, c.a};
    sprite->SetColor(rgba);
}

// The icon centred on (x, y).
void DrawIcon(CSprite* icons, int frame, float x, float y, const Color& c)
{
    int w = 0, h = 0;
    icons->GetFrameSize(frame, &w, &h);
    SetTint(icons, c);
    icons->DrawFrame(x - float(w) * 0.5f, y - float(h) * 0.5f, frame, 0.0f, 0, true, false, false);
}

// Inverting a middle value would hardly change it (128 gives 127), so 100 to 150 is raised by 100
// instead: 128 gives 228, and 150 gives 250, still within a byte. Outside that range the value is
// inverted: 40 gives 215.
uint8_t ContrastChannel(uint8_t c) { return c >= 100 && c <= 150 ? uint8_t(c + 100) : uint8_t(255 - c); }

void DrawSheetFrame(int sheetId, int frame, float x, float y, const Color& tint)
{
    CSprite* sheet = GetSprite(sheetId, false, false);
    // A missing sheet or a frame out of range draws nothing, so callers may pass a frame the
    // loaded sheet lacks.
    if (!sheet || frame < 0 || frame >= sheet->GetFrameCount())
        return;
    SetTint(sheet, tint);
    sheet->DrawFrame(x, y, frame, 0.0f, 0, true, false, false);
    SetTint(sheet, kWhite);
}

// Every piece of an icon frame scaled about the frame's centre, which lands on (x, y), and turned about it.
void DrawIconTurned(CSprite* icons, int frame, float x, float y, float scale, float angle)
{
    int left = 0, top = 0, w = 0, h = 0;
    icons->GetFrameBounds(0.0f, 0.0f, frame, &left, &top, &w, &h);
    const float cx = float(left) + float(w) * 0.5f, cy = float(top) + float(h) * 0.5f;
    // Runs from the last module to the first, so the draw order within the frame is the reverse of
    // the index order.
    for (int k = icons->GetFrameModuleCount(frame) - 1; k >= 0; --k)
    {
        const int module = icons->GetFrameModuleIndex(frame, k);
        if (module < 0 || module >= icons->GetModuleCount())
            continue;
        // Offsets are taken from the frame's centre before scaling. With the centre at 30 and a
        // scale of 0.5, a module at 10 starts 10 pixels left of x. The rectangle is still
        // unturned; the call below gets (x, y) as the pivot, so the pieces turn together as one
        // icon.
        const float px = x + (float(icons->GetFrameModuleX(frame, k)) - cx) * scale;
        const float py = y + (float(icons->GetFrameModuleY(frame, k)) - cy) * scale;
        const float pw = float(icons->GetFrameModuleWidth(frame, k)) * scale;
        const float ph = float(icons->GetFrameModuleHeight(frame, k)) * scale;
        icons->DrawModuleInRect(module, px, py, px + pw, py + ph, x, y, angle, icons->GetFrameModuleFlags(frame, k));
    }
}

void DrawAsciiText(CFont* font, const char* text, float x, float y)
{
    char16_t wide[32];
    int n = 0;
    // Text beyond 31 characters is cut to leave room for the terminator. The cast to unsigned char
    // keeps bytes from 128 up from being sign-extended into wrong code units.
    for (; text[n] != 0 && n < 31; ++n)
        wide[n] = char16_t(static_cast<unsigned char>(text[n]));
    wide[n] = 0;
    font->DrawString(wide, x, y, TEXT_CENTER_Y);
}
} // namespace

// Works channel by channel; the result is opaque whatever alpha the given colour has.
Color BadgeContrastColor(const Color& color)
{
    return Color{ContrastChannel(color.r), ContrastChannel(color.g), ContrastChannel(color.b), 255};
}

// The slider runs backwards: 0 gives 250 percent and 1 gives 25. The integer division rounds down
// to a step of 5: 0.5 gives 1.375, rounded to 138, then 27 steps, so 135.
int BadgeScaleFromSlider(float value)
{
    const float s = std::clamp(2.25f * (1.0f - value) + 0.25f, 0.25f, 2.5f);
    int steps = static_cast<int>(std::lround(100.0f * s)) / 5;
    if (steps <= 0)
        return 1;
    return std::min(steps * 5, 255);
}

// The inverse of the function above except for its rounding: 25 gives 1, 250 gives 0 and 100 gives
// about 0.67. There is no clamping, so a scale outside 25 to 250 gives a value outside 0 to 1.
float BadgeSliderFromScale(int scale) { return 1.0f - (float(scale) / 100.0f - 0.25f) / 2.25f; }

// The slider's middle is the upright icon: 0.5 gives 72 steps, which wraps to 0, and 0.75 gives
// 90, which wraps to 18, a quarter turn. Both ends give 36, the half turn. The double remainder
// keeps the result in 0 to 71 for negative sums too.
int BadgeAngleFromSlider(float value)
{
    const float twoPi = 6.2831853f;
    const long steps = std::lround((twoPi * value + 3.14159265f) / twoPi * 72.0f);
    return int(((steps % 72) + 72) % 72);
}

// Expects an angle of 0 to 71. 18 gives 0.75, while 54 gives 1.25 and wraps to 0.25. 36 gives
// exactly 1 and is not wrapped, so a half turn sits at the slider's upper end.
float BadgeSliderFromAngle(int angle)
{
    float v = float(angle) / 72.0f + 0.5f;
    return v > 1.0f ? v - 1.0f : v;
}

// ---- BadgeRenderer ----

void BadgeRenderer::Update(float dt)
{
    // A timer at or below zero means no blink is running. When a running one ends, the index is
    // cleared as well, so the layer returns to its own colour.
    if (blinkTimer <= 0.0f)
        return;
    blinkTimer -= dt;
    if (blinkTimer <= 0.0f)
    {
        selectedIndex = -1;
        blinkOn = false;
        return;
    }
    // The colour flips every fifteenth of a second: with 0.5 s left the product is 7, odd and off;
    // with 0.43 s left it is 6, even and on.
    blinkOn = static_cast<int>(blinkTimer * 15.0f) % 2 == 0;
}

// Calling it again restarts the time and moves the blink to the new layer. An index of -1 matches
// no layer, so nothing blinks.
void BadgeRenderer::Blink(int layerIndex)
{
    selectedIndex = layerIndex;
    blinkTimer = kBlinkSeconds;
}

// The blink changes just the colour used for drawing; the layer's stored colour is untouched.
Color BadgeRenderer::LayerColor(const BadgeCfg& badge, int index) const
{
    const BadgeLayerCfg* layer = badge.GetLayer(index);
    if (!layer)
        return kWhite;
    const Color colour = layer->GetColor();
    return index == selectedIndex && blinkOn ? BadgeContrastColor(colour) : colour;
}

BadgeRenderer::~BadgeRenderer()
{
    delete target;
    target = nullptr;
}

Texture2D* BadgeRenderer::GetTexture() const { return target ? target->color0 : nullptr; }

// Draws the layers in index order, so a higher index covers a lower one. It opens its own render
// pass and 2D run, and therefore returns at once while a 2D run is already open.
void BadgeRenderer::Render(const BadgeCfg& badge)
{
    Graphics* device = Graphics::GetInstance();
    CLib2D* lib = CLib2D::GetInstance();
    if (!device || !lib || lib->Is2DMode())
        return;
    // The target is made on first use and kept until the destructor. If creation fails, the
    // pointer stays null and the next call tries again.
    if (!target)
    {
        target = RenderBufferOGL::Create(kTargetSize, kTargetSize, ATTACH_TEXTURE, 0, 0,
                                         static_cast<int32_t>(TextureFormat::RGBA8), FilterState::Linear, 1, nullptr);
        if (!target)
            return;
        // An opaque dark ground: the 2D pass leaves the target's alpha as it is, so a clear alpha would let the
        // view's frame add itself to every layer.
        const float clear[4] = {0.12f, 0.12f, 0.14f, 1.0f};
        target->SetClearColor(clear, 0);
        target->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
    }
    // Has to be read before the pass below begins, since that makes the badge's target the current
    // one.
    RenderBuffer* previous = device->GetCurrentRenderBuffer();
    device->BeginRenderPass(target);
    lib->Begin2D();
    CSprite* icons = GetSprite(BADGE_SPRITE, false, false);
    // Without the icon sprite no layer is drawn, but the pass still runs and clears the target.
    const int count = icons ? badge.GetLayerCount() : 0;
    for (int i = 0; i < count; ++i)
    {
        const BadgeLayerCfg* layer = badge.GetLayer(i);
        if (!layer || layer->icon < 0 || layer->icon >= icons->GetFrameCount())
            continue;
        SetTint(icons, LayerColor(badge, i));
        // Converts 72nds of a turn to radians: 18 gives about 1.57.
        const float turn = float(layer->angle) / 72.0f * 6.2831853f;
        DrawIconTurned(icons, layer->icon, float(2 * layer->x - 128), float(2 * layer->y - 128),
                       float(layer->scale) / 100.0f, turn);
    }
    if (icons)
        SetTint(icons, kWhite);
    lib->End2D();
    if (previous && previous != target)
    {
        // Back to the screen's target as it was: no clear.
        const int32_t load = previous->colorLoadActions[0];
        const int32_t depthLoad = previous->depthLoadAction;
        const int32_t stencilLoad = previous->stencilLoadAction;
        // The load actions take effect when the pass begins, so they are changed for this one call
        // and put back afterwards; otherwise later passes on that buffer would stop clearing.
        previous->SetColorLoadAction(0, 0);
        previous->SetDepthLoadAction(0);
        previous->SetStencilLoadAction(0);
        device->BeginRenderPass(previous);
        previous->SetColorLoadAction(load, 0);
        previous->SetDepthLoadAction(depthLoad);
        previous->SetStencilLoadAction(stencilLoad);
    }
}

// ---- BadgeImage ----

BadgeImage::BadgeImage()
{
    // The size comes from the sheet's frame, with 300 units as the fallback. The zoom area starts
    // as the whole image and is narrowed if the frame has the named box, so dragging works with
    // either.
    int w = 0, h = 0;
    if (CSprite* sheet = GetSprite(kMenuSheet, false, false); sheet && kImageFrame < sheet->GetFrameCount())
        sheet->GetFrameSize(kImageFrame, &w, &h);
    width = w > 0 ? w : BadgeUnits(300);
    height = h > 0 ? h : BadgeUnits(300);
    zoomLeft = zoomTop = 0;
    zoomWidth = width;
    zoomHeight = height;
    CSprite* sheet = GetSprite(kMenuSheet, false, false);
    if (sheet && kImageFrame < sheet->GetFrameCount())
    {
        const int k = sheet->FindFrameModuleByName(kImageFrame, "AREA_ZOOM");
        CSprite::Rect area{};
        if (k >= 0 && sheet->GetFrameModuleRect(kImageFrame, k, &area))
        {
            zoomLeft = int(area.x);
            zoomTop = int(area.y);
            zoomWidth = int(area.w);
            zoomHeight = int(area.h);
        }
    }
}

void BadgeImage::GetZoomArea(int* left, int* top, int* w, int* h) const
{
    *left = zoomLeft;
    *top = zoomTop;
    *w = zoomWidth;
    *h = zoomHeight;
}

// Shows the texture as the last Render left it. Before the first successful Render there is none,
// and just the frame is drawn.
void BadgeImage::Draw()
{
    DrawSheetFrame(kMenuSheet, kImageFrame, float(x), float(y), kWhite);
    Texture2D* texture = renderer.GetTexture();
    CLib2D* lib = CLib2D::GetInstance();
    if (!texture || !lib)
        return;
    // The large view in "AREA_ZOOM", the actual size in "AREA" (none without that box).
    CLib2D::TQuad zoom{float(x + zoomLeft), float(y + zoomTop), float(zoomWidth), float(zoomHeight),
                       0.0f, 0.0f, 1.0f, 1.0f, {255, 255, 255, 255}};
    lib->DrawTexturedQuad(texture, zoom, false);
    CSprite* sheet = GetSprite(kMenuSheet, false, false);
    CSprite::Rect area{};
    if (sheet && kImageFrame < sheet->GetFrameCount() && sheet->GetFrameModuleRectByName(kImageFrame, "AREA", &area))
    {
        CLib2D::TQuad actual{float(x) + float(area.x), float(y) + float(area.y), float(area.w), float(area.h),
                             0.0f, 0.0f, 1.0f, 1.0f, {255, 255, 255, 255}};
        lib->DrawTexturedQuad(texture, actual, false);
    }
    // The texture leaves the 2D run's binding: the next quad of the run binds its own.
    lib->Flush(CLib2D::DRAW_COLOR_TEX);
    lib->SetTexture(nullptr);
}

// Keeps a pointer to the caller's badge and selects its first layer, or none when the badge is
// null. The badge has to outlive its use here.
void BadgeImage::SetBadge(BadgeCfg* newBadge)
{
    badge = newBadge;
    selectedLayer = badge ? badge->GetLayer(0) : nullptr;
}

// Starts a drag when a layer is selected and the press lies in the zoom area, edges included. The
// press point and the layer's position are both remembered, because moves are computed from them.
bool BadgeImage::OnPointerDown(int px, int py)
{
    const int rx = px - x, ry = py - y;
    if (!selectedLayer || rx < zoomLeft || rx > zoomLeft + zoomWidth || ry < zoomTop || ry > zoomTop + zoomHeight)
        return false;
    dragging = true;
    pressX = rx;
    pressY = ry;
    startX = 2 * selectedLayer->x - 128;
    startY = 2 * selectedLayer->y - 128;
    return true;
}

bool BadgeImage::OnPointerMove(int px, int py)
{
    if (!dragging || !selectedLayer || zoomWidth <= 0)
        return false;
    // The zoom area's width shows 128 badge units, so at 256 pixels one pixel is half a unit. The
    // same factor serves both axes.
    const float k = 128.0f / float(zoomWidth);
    // Measured from the press rather than from the last move, so rounding does not add up during a
    // long drag.
    const int nx = static_cast<int>(float(px - x - pressX) * k + float(startX));
    const int ny = static_cast<int>(float(py - y - pressY) * k + float(startY));
    // Back to the stored form. A layer stored at 96 starts at 64; a drag of 20 pixels at factor
    // 0.5 gives 74, stored as 101. The smallest step is thus two badge units, and the clamp keeps
    // the stored value within a byte.
    selectedLayer->x = std::clamp(nx / 2 + 64, 0, 255);
    selectedLayer->y = std::clamp(ny / 2 + 64, 0, 255);
    return true;
}

// Claims the release only if it ends a drag; the layer keeps the position of the last move.
bool BadgeImage::OnPointerUp(int, int)
{
    const bool was = dragging;
    dragging = false;
    return was;
}

// Undoes the drag. The start values are even by construction, so halving them restores the stored
// position exactly.
void BadgeImage::OnPointerCancel()
{
    if (dragging && selectedLayer)
    {
        selectedLayer->x = (startX + 128) / 2;
        selectedLayer->y = (startY + 128) / 2;
    }
    dragging = false;
}

// ---- LayerButton ----

LayerButton::LayerButton() : SpriteButton(kMenuSheet, kLayerFrame, 0, static_cast<const char16_t*>(nullptr), nullptr, 0)
{
}

// Gives the figures in the player's units: a stored position of 96 reads 64, and an angle of 18
// reads 90 degrees. Each line is cut to 31 characters.
void LayerButton::DescribeLayer(const BadgeLayerCfg& layer, char lines[4][32])
{
    std::snprintf(lines[0], 32, "X: %d", 2 * layer.x - 128);
    std::snprintf(lines[1], 32, "Y: %d", 2 * layer.y - 128);
    std::snprintf(lines[2], 32, "A: %d", int(std::lround(float(layer.angle) / 72.0f * 360.0f)));
    std::snprintf(lines[3], 32, "S: %d%%", layer.scale);
}

void LayerButton::Draw()
{
    DrawSheetFrame(kMenuSheet, kLayerFrame, float(x), float(y), selected ? kOrange : kWhite);
    if (!layer || layer->icon < 0)
        return;
    CSprite* icons = GetSprite(BADGE_SPRITE, false, false);
    if (!icons || layer->icon >= icons->GetFrameCount())
        return;
    // The centre of the sheet's "ICON" box, else of the button's left square.
    float cx = float(x) + float(height) * 0.5f, cy = float(y) + float(height) * 0.5f;
    if (CSprite* sheet = GetSprite(kMenuSheet, false, false); sheet && kLayerFrame < sheet->GetFrameCount())
    {
        const int k = sheet->FindFrameModuleByName(kLayerFrame, "ICON");
        CSprite::Rect box{};
        if (k >= 0 && sheet->GetFrameModuleRect(kLayerFrame, k, &box))
        {
            cx = float(x + box.x) + float(box.w) * 0.5f;
            cy = float(y + box.y) + float(box.h) * 0.5f;
        }
    }
    const float u = UIScaleX;
    const Color colour = layer->GetColor();
    // Four copies in the contrast colour, each shifted by one unit, leave an outline around the
    // icon drawn over them last. It keeps an icon visible when its colour is close to the
    // button's.
    const float offsets[4][2] = {{-u, 0}, {u, 0}, {0, -u}, {0, u}};
    for (const auto& o : offsets)
        DrawIcon(icons, layer->icon, cx + o[0], cy + o[1], BadgeContrastColor(colour));
    DrawIcon(icons, layer->icon, cx, cy, colour);
    SetTint(icons, kWhite);
    CSprite* sheet = GetSprite(kMenuSheet, false, false);
    if (!sheet || kLayerFrame >= sheet->GetFrameCount())
        return;
    // The four figures, each at the left of its box, centred in its height; then the colour swatch.
    if (CFont* font = GetFont(0))
    {
        char lines[4][32];
        DescribeLayer(*layer, lines);
        const char* boxes[4] = {"INFO_X", "INFO_Y", "INFO_A", "INFO_S"};
        for (int i = 0; i < 4; ++i)
        {
            CSprite::Rect box{};
            if (sheet->GetFrameModuleRectByName(kLayerFrame, boxes[i], &box))
                DrawAsciiText(font, lines[i], float(x + box.x), float(y + box.y) + float(box.h) * 0.5f);
        }
    }
    CSprite::Rect swatch{};
    if (sheet->GetFrameModuleRectByName(kLayerFrame, "COLOR", &swatch))
        DrawSheetFrame(kMenuSheet, kSwatchFrame, float(x + swatch.x), float(y + swatch.y), colour);
}

// ---- ChooseButton ----

ChooseButton::ChooseButton(int icon, const Color& colour, int k)
    : SpriteButton(kMenuSheet, kChooseButtonFrame, 0, static_cast<const char16_t*>(nullptr), nullptr, 0),
      iconFrame(icon), color(colour), key(k)
{
}

// The same button serves both choosers: the icon chooser varies the frame and the colour chooser
// varies the tint.
void ChooseButton::Draw()
{
    DrawSheetFrame(kMenuSheet, kChooseButtonFrame, float(x), float(y), selected ? kOrange : kWhite);
    CSprite* icons = GetSprite(BADGE_SPRITE, false, false);
    if (!icons || iconFrame < 0 || iconFrame >= icons->GetFrameCount())
        return;
    DrawIcon(icons, iconFrame, float(x + width / 2), float(y + height / 2), color);
    SetTint(icons, kWhite);
}

// ---- ChoosePanel ----

ChoosePanel::ChoosePanel() : MenuPanel(nullptr, MENU_LAYOUT_COLUMN)
{
    std::snprintf(name, sizeof(name), "%s", "ChoosePanel");
    sizeMode = MENU_SIZE_FIXED;
    int w = 0, h = 0;
    CSprite* sheet = GetSprite(kMenuSheet, false, false);
    if (sheet && kChooseFrame < sheet->GetFrameCount())
        sheet->GetFrameSize(kChooseFrame, &w, &h);
    width = w > 0 ? w : BadgeUnits(600);
    height = h > 0 ? h : BadgeUnits(400);
    anchorMode = MENU_ANCHOR_FIXED;
    flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    baseX = ScreenWidth / 2;
    baseY = ScreenHeight / 2;
    // The scrolling grid sits inside the fixed, screen-centred panel, so the choices scroll while
    // the panel stays in place.
    inner = new MenuPanel(nullptr, MENU_LAYOUT_GRID, width, height);
    inner->sizeMode = MENU_SIZE_FIXED;
    inner->anchorMode = MENU_ANCHOR_OFFSET;
    inner->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    inner->vScrollEnabled = 1;
    AddItem(inner);
}

// Drops the panel's own pointers to an item that is leaving the tree, so that Select and Open do
// not touch it afterwards.
void ChoosePanel::ForgetItem(MenuItem* item)
{
    if (item == inner)
        inner = nullptr;
    for (int i = 0; i < buttons.Length(); ++i)
        if (buttons[i] == item)
        {
            buttons.RemoveAt(i);
            break;
        }
    MenuPanel::ForgetItem(item);
}

// The button is held both by the grid, which shows it, and by the list, which Select and Open
// search by key.
void ChoosePanel::AddChoice(int iconFrame, const Color& colour, int key)
{
    auto* button = new ChooseButton(iconFrame, colour, key);
    button->userData = this;
    button->onClickSender = &ChoosePanel::OnButton;
    buttons.Add(button);
    if (inner)
        inner->AddItem(button);
}

// Only moves the mark, without calling the callback, so the frame can use it to mirror a layer's
// values. A key that no button has, such as -1, clears the mark.
void ChoosePanel::Select(int key)
{
    for (ChooseButton* button : buttons)
        button->selected = button->key == key;
    selectedKey = key;
}

// The player's choice: the mark moves first, then the owner is told, and the panel closes last if
// it is set to.
void ChoosePanel::Choose(int key)
{
    Select(key);
    if (onChoose)
        onChoose(owner, key);
    if (closeOnChoose)
        Close();
}

void ChoosePanel::OnButton(void* panel, SpriteButton* button)
{
    if (panel && button)
        static_cast<ChoosePanel*>(panel)->Choose(static_cast<ChooseButton*>(button)->key);
}

// Can be called while already open: the panel is added once, then just raised to the front. The
// grid scrolls to the marked choice, so a long list opens where the current value is.
void ChoosePanel::Open(MenuContainer* container)
{
    if (!container)
        return;
    if (parent != container)
        container->AddItem(this);
    shown = true;
    Show();
    container->BringChildToFront(this);
    for (ChooseButton* button : buttons)
        if (button->key == selectedKey && inner)
            inner->ScrollToCenterItem(button, false);
}

// Takes the panel out of the tree without deleting it, so it can be opened again. The parent has
// to be cleared, as Open and the frame's destructor use it to tell whether the panel is in a tree.
void ChoosePanel::Close()
{
    if (parent)
    {
        parent->RemoveChild(this);
        parent = nullptr;
    }
    shown = false;
}

bool ChoosePanel::OnPointerDown(int px, int py)
{
    // A press outside dismisses the panel and is reported as not handled by it.
    if (!Contains(px, py, 0, 0))
    {
        Close();
        return false;
    }
    return MenuPanel::OnPointerDown(px, py);
}

// ---- BadgeEditFrame ----

BadgeEditFrame* BadgeEditFrame::GetInstance() { return MenuFrameSingleton<BadgeEditFrame>::Get(); }

BadgeEditFrame* BadgeEditFrame::GetInstanceIfAny() { return MenuFrameSingleton<BadgeEditFrame>::GetIfAny(); }

void BadgeEditFrame::ReleaseInstance() { MenuFrameSingleton<BadgeEditFrame>::Release(this); }

BadgeEditFrame::BadgeEditFrame() : BaseMenuFrame("BadgeEditFrame", -1, true)
{
    coversScene = 1;
    const int top = topBar ? topBar->height : 0;
    const int bottom = bottomBar ? bottomBar->height : 0;
    // The layer list takes the right third between the bars; the image, sliders and bottom buttons
    // share the left two thirds. The height is kept from going negative on a very low screen.
    layerList = new MenuPanel(nullptr, MENU_LAYOUT_COLUMN, width / 3, std::max(0, height - top - bottom));
    layerList->sizeMode = MENU_SIZE_FIXED;
    layerList->anchorMode = MENU_ANCHOR_OFFSET;
    layerList->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    layerList->baseX = 2 * width / 3;
    layerList->baseY = top;
    layerList->vScrollEnabled = 1;
    AddItem(layerList);

    image = new BadgeImage();
    image->anchorMode = MENU_ANCHOR_OFFSET;
    image->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    image->baseX = BadgeUnits(20);
    image->baseY = top;
    AddItem(image);

    angleSlider = new SpriteSlider(nullptr);
    angleSlider->anchorMode = MENU_ANCHOR_OFFSET;
    angleSlider->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    angleSlider->baseX = image->baseX;
    angleSlider->baseY = top + image->height + BadgeUnits(10);
    angleSlider->SetValue(0.5f);
    angleSlider->userData = this;
    angleSlider->callback = &BadgeEditFrame::OnAngle;
    AddItem(angleSlider);
    scaleSlider = new SpriteSlider(nullptr);
    scaleSlider->anchorMode = MENU_ANCHOR_OFFSET;
    scaleSlider->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    scaleSlider->baseX = image->baseX + image->width + BadgeUnits(10);
    scaleSlider->baseY = top;
    scaleSlider->SetValue(0.5f);
    scaleSlider->userData = this;
    scaleSlider->callback = &BadgeEditFrame::OnScale;
    AddItem(scaleSlider);

    // The starting badge has five layers showing icons 0 to 4 in a row: the stored x from 80 to
    // 144 gives 32 to 160 in steps of 32, and y is 32.
    static const int kStartX[5] = {80, 96, 112, 128, 144};
    for (int i = 0; i < 5; ++i)
    {
        BadgeLayerCfg* layer = badge.AddLayer();
        layer->icon = i;
        layer->x = kStartX[i];
        layer->y = 80;
    }
    // The layer buttons are made once and reused. They stay out of the tree until RelistButtons
    // adds as many as there are layers.
    for (int i = 0; i < kLayerButtons; ++i)
    {
        auto* button = new LayerButton();
        button->tag = i;
        button->userData = this;
        button->onClickSender = &BadgeEditFrame::OnLayerClicked;
        layerButtons[i] = button;
    }
    addButton = new LayerButton();
    addButton->userData = this;
    addButton->onClick = &BadgeEditFrame::OnAddClicked;

    iconChooser = new ChoosePanel();
    for (int i = 0; i < BADGE_ICON_COUNT; ++i)
        iconChooser->AddChoice(i, kWhite, i);
    iconChooser->owner = this;
    iconChooser->onChoose = &BadgeEditFrame::OnIconChosen;
    colourChooser = new ChoosePanel();
    // Each colour choice shows the last icon, tinted with its palette colour; the key is the
    // palette index.
    for (int i = 0; i < BADGE_COLOR_COUNT; ++i)
        colourChooser->AddChoice(BADGE_ICON_COUNT - 1, BadgeColorFromIndex(i), i);
    colourChooser->owner = this;
    colourChooser->onChoose = &BadgeEditFrame::OnColourChosen;

    static const int kTexts[5] = {kTextIcon, kTextColour, kTextBack, kTextForward, kTextDelete};
    // The order of the texts sets the tags, and OnBottomClicked and SelectLayer rely on it.
    for (int i = 0; i < 5; ++i)
    {
        auto* button = new SpriteButton(kMenuSheet, kLayerFrame, 0, kTexts[i], nullptr, 0);
        button->tag = i;
        button->userData = this;
        button->onClickSender = &BadgeEditFrame::OnBottomClicked;
        button->anchorMode = MENU_ANCHOR_OFFSET;
        button->flags = MENU_ALIGN_LEFT | MENU_ALIGN_BOTTOM;
        // Spreads five buttons over the left two thirds less the margins. At a width of 1280 and a
        // scale of 1 the span is 813, so the second button starts at 20 + 162 = 182.
        button->baseX = BadgeUnits(20) + i * (width * 2 / 3 - BadgeUnits(40)) / 5;
        button->baseY = height - BadgeUnits(10);
        bottomButtons[i] = button;
        AddItem(button);
    }
    SetPosition(0, 0);
}

BadgeEditFrame::~BadgeEditFrame()
{
    // Buttons and choosers out of the frame's tree are the frame's own.
    auto deleteLoose = [this](MenuItem* item) {
        // The parent decides, so an item taken out of the tree with a stale parent would not be
        // deleted here.
        if (item && !item->parent)
            delete item;
    };
    for (LayerButton* button : layerButtons)
        deleteLoose(button);
    deleteLoose(addButton);
    deleteLoose(iconChooser);
    deleteLoose(colourChooser);
}

// Clears the matching pointer so that the null checks throughout the frame skip the item once it
// is gone.
void BadgeEditFrame::ForgetItem(MenuItem* item)
{
    if (item == layerList)
        layerList = nullptr;
    if (item == image)
        image = nullptr;
    if (item == angleSlider)
        angleSlider = nullptr;
    if (item == scaleSlider)
        scaleSlider = nullptr;
    for (SpriteButton*& button : bottomButtons)
        if (item == button)
            button = nullptr;
    BaseMenuFrame::ForgetItem(item);
}

// Clears the parent after removal, because the listing checks and the destructor read it. Items
// not in the list are left alone.
void BadgeEditFrame::Unlist(MenuItem* item)
{
    if (item && layerList && item->parent == layerList)
    {
        layerList->RemoveChild(item);
        item->parent = nullptr;
    }
}

// Empties the list and fills it again, so that the order follows the badge and the add button
// comes last. Each button is bound to the layer at its own index, and the rest get null. At the
// layer limit the add button is left out.
void BadgeEditFrame::RelistButtons()
{
    for (LayerButton* button : layerButtons)
        Unlist(button);
    Unlist(addButton);
    const int count = badge.GetLayerCount();
    for (int i = 0; i < kLayerButtons; ++i)
        layerButtons[i]->layer = i < count ? badge.GetLayer(i) : nullptr;
    if (!layerList)
        return;
    for (int i = 0; i < count && i < kLayerButtons; ++i)
        layerList->AddItem(layerButtons[i]);
    if (count < BADGE_MAX_LAYERS)
        layerList->AddItem(addButton);
    layerList->SetPosition(0, 0);
}

int BadgeEditFrame::CountListedButtons() const
{
    int n = 0;
    for (LayerButton* button : layerButtons)
        n += layerList && button->parent == layerList;
    return n;
}

bool BadgeEditFrame::IsAddButtonListed() const { return layerList && addButton->parent == layerList; }

// Compares addresses, not contents, so two layers with equal values stay distinct; -1 when there
// is no match.
int BadgeEditFrame::IndexOfLayer(const BadgeLayerCfg* layer) const
{
    for (int i = 0; i < badge.GetLayerCount(); ++i)
        if (badge.GetLayer(i) == layer)
            return i;
    return -1;
}

void BadgeEditFrame::OnEnter()
{
    BaseMenuFrame::OnEnter();
    RelistButtons();
    if (image)
        image->SetBadge(&badge);
    // Has to follow SetBadge, which selects the first layer in the image. Clearing the selection
    // here keeps the frame, its buttons and the image in step.
    SelectLayer(nullptr);
}

void BadgeEditFrame::SlideOutChildren()
{
    // The choosers leave the tree first, so the base class does not slide them out with the other
    // children.
    iconChooser->Close();
    colourChooser->Close();
    BaseMenuFrame::SlideOutChildren();
}

// Runs apart from Draw because the renderer refuses to work inside a 2D run. The badge is redrawn
// on each call, so edits and blinking show without any change tracking.
void BadgeEditFrame::PreRender()
{
    if (image && image->badge)
        image->renderer.Render(*image->badge);
}

void BadgeEditFrame::Update()
{
    BaseMenuFrame::Update();
    if (image)
        image->renderer.Update(FrameTime);
}

// The one place that changes the selection: it updates the button marks, the image's drag target,
// the tools' visibility and the values they show. Null hides the sliders and bottom buttons and
// clears both choosers.
void BadgeEditFrame::SelectLayer(BadgeLayerCfg* layer)
{
    for (LayerButton* button : layerButtons)
        button->selected = layer && button->layer == layer;
    selectedLayer = layer;
    if (image)
        image->selectedLayer = layer;
    MenuItem* parts[] = {angleSlider, scaleSlider, bottomButtons[0], bottomButtons[1],
                         bottomButtons[2], bottomButtons[3], bottomButtons[4]};
    for (MenuItem* part : parts)
        if (part)
        {
            if (layer)
                part->Show();
            else
                part->Hide();
        }
    if (!layer)
    {
        iconChooser->Select(-1);
        colourChooser->Select(-1);
        return;
    }
    if (scaleSlider)
        scaleSlider->SetValue(BadgeSliderFromScale(layer->scale));
    if (angleSlider)
        angleSlider->SetValue(BadgeSliderFromAngle(((layer->angle % 72) + 72) % 72));
    colourChooser->Select(BadgeColorIndex(layer->GetColor()));
    iconChooser->Select(layer->icon);
}

// Blinking shows the player which part of the badge belongs to the pressed button.
void BadgeEditFrame::OnLayerButton(LayerButton* button)
{
    if (!button)
        return;
    SelectLayer(button->layer);
    if (image)
        image->renderer.Blink(IndexOfLayer(button->layer));
}

void BadgeEditFrame::AddLayer()
{
    if (badge.GetLayerCount() >= BADGE_MAX_LAYERS)
        return;
    BadgeLayerCfg* layer = badge.AddLayer();
    // A stored 96 is the badge coordinate 64, the middle of the 128 units shown in the zoom area.
    layer->x = layer->y = 96;
    layer->icon = static_cast<int>(GlobalRandom().Int(BADGE_ICON_COUNT));
    RelistButtons();
    // Needs the rebuilt list, since the button gets its layer there. The index also requires
    // kLayerButtons to be no smaller than the layer limit.
    OnLayerButton(layerButtons[badge.GetLayerCount() - 1]);
}

void BadgeEditFrame::DeleteLayer()
{
    if (!selectedLayer)
        return;
    badge.DeleteLayer(selectedLayer);
    // From here the deleted layer's address is only compared, not followed, until SelectLayer
    // replaces it with null.
    if (image && image->selectedLayer == selectedLayer)
        image->selectedLayer = nullptr;
    RelistButtons();
    SelectLayer(nullptr);
}

// Back means one index lower, so the layer is drawn earlier and lies under its former neighbour.
// The test covers both the lowest layer and no selection, which gives -1.
void BadgeEditFrame::MoveLayerBack()
{
    const int index = IndexOfLayer(selectedLayer);
    if (index <= 0)
        return;
    badge.SwapLayers(index, index - 1);
    RelistButtons();
    // The buttons may now hold other layers, so the marks and tool values are set anew.
    SelectLayer(selectedLayer);
}

void BadgeEditFrame::MoveLayerForward()
{
    const int index = IndexOfLayer(selectedLayer);
    if (index < 0 || index + 1 >= badge.GetLayerCount())
        return;
    badge.SwapLayers(index, index + 1);
    RelistButtons();
    SelectLayer(selectedLayer);
}

void BadgeEditFrame::OnScaleSlider(float value)
{
    if (!selectedLayer)
        return;
    // Writes straight into the badge, so the change appears with the next PreRender.
    selectedLayer->scale = BadgeScaleFromSlider(value);
    DebugLog("\nScale: %.3f", 1.0f - value);
}

void BadgeEditFrame::OnAngleSlider(float value)
{
    if (!selectedLayer)
        return;
    selectedLayer->angle = BadgeAngleFromSlider(value);
    DebugLog("\nAngle: %.3f", value);
}

void BadgeEditFrame::SetIcon(int key)
{
    // A key out of range or a missing selection changes nothing.
    if (selectedLayer && key >= 0 && key < BADGE_ICON_COUNT)
        selectedLayer->icon = key;
}

void BadgeEditFrame::SetColour(int index)
{
    if (selectedLayer && index >= 0 && index < BADGE_COLOR_COUNT)
        selectedLayer->color = BadgeColorIndex(BadgeColorFromIndex(index));
}

void BadgeEditFrame::ToggleChooser(ChoosePanel* chooser)
{
    if (!chooser)
        return;
    if (chooser->shown)
        chooser->Close();
    else
        chooser->Open(this);
}

// The cast holds because this handler is set on layer buttons alone. The frame pointer here and in
// the handlers below is the one the constructor stored as user data or owner.
void BadgeEditFrame::OnLayerClicked(void* frame, SpriteButton* button)
{
    static_cast<BadgeEditFrame*>(frame)->OnLayerButton(static_cast<LayerButton*>(button));
}

void BadgeEditFrame::OnAddClicked(void* frame) { static_cast<BadgeEditFrame*>(frame)->AddLayer(); }

void BadgeEditFrame::OnBottomClicked(void* frame, SpriteButton* button)
{
    auto* self = static_cast<BadgeEditFrame*>(frame);
    // A null button becomes -1 and falls through to the default, which does nothing.
    switch (button ? button->tag : -1)
    {
    case 0: self->ToggleChooser(self->iconChooser); break;
    case 1: self->ToggleChooser(self->colourChooser); break;
    case 2: self->MoveLayerBack(); break;
    case 3: self->MoveLayerForward(); break;
    case 4: self->DeleteLayer(); break;
    default: break;
    }
}

void BadgeEditFrame::OnScale(void* frame, float value) { static_cast<BadgeEditFrame*>(frame)->OnScaleSlider(value); }

void BadgeEditFrame::OnAngle(void* frame, float value) { static_cast<BadgeEditFrame*>(frame)->OnAngleSlider(value); }

void BadgeEditFrame::OnIconChosen(void* frame, int key) { static_cast<BadgeEditFrame*>(frame)->SetIcon(key); }

void BadgeEditFrame::OnColourChosen(void* frame, int key) { static_cast<BadgeEditFrame*>(frame)->SetColour(key); }
