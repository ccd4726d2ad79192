/*
 * Draws menu panels whose background comes from one sprite sheet, and provides a grid and a spacer
 * for laying out items. The panel's setters only store frames and a draw mode; Draw later picks
 * the matching routine, then draws the children and an optional overlay frame on top. The panel
 * keeps its sprite apart from the container's own background, so that just one of them is drawn.
 * The grid derives each child's cell from its place in the list and recomputes it whenever the
 * grid is positioned.
 */
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"

#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/Debug.h"

#include <cmath>

// --- MenuPanel ---------------------------------------------------------------------------------------------

void MenuPanel::Init()
{
    // Runs first in each constructor, since it clears the size, layout and parent that are set
    // afterwards.
    spacingX = spacingY = 0;
    panelSprite = MenuSprite(14);
    bgSpriteId = -1;
    bgFrame = -1;
    width = height = 0;
    sizeMode = MENU_SIZE_SCROLLABLE;
    layoutMode = MENU_LAYOUT_COLUMN;
    parent = nullptr;
    dirty = 0;
}

MenuPanel::MenuPanel(MenuContainer* p, int layout) : MenuContainer("MenuPanel")
{
    Init();
    layoutMode = layout;
    if (p)
        p->AddItem(this);
}

MenuPanel::MenuPanel(MenuContainer* p, int layout, int w, int h) : MenuContainer("MenuPanel")
{
    Init();
    layoutMode = layout;
    width = w;
    height = h;
    fixedSize = 1;
    // Joins the parent last, once the size is set: a MenuGridContainer, for one, reads the child's
    // size in AddItem to centre it.
    if (p)
        p->AddItem(this);
}

MenuPanel::MenuPanel(int spriteId, int frame, MenuContainer* p, int layout) : MenuContainer("MenuPanel")
{
    Init();
    layoutMode = layout;
    SetBackgroundSprite(spriteId);
    bgFrame = frame;
    // Without the sprite or with a negative frame the size stays at the zero set by Init.
    if (panelSprite && frame >= 0)
        panelSprite->GetFrameSize(frame, &width, &height);
    if (p)
        p->AddItem(this);
}

// The third argument is ignored and no parent is joined, so the caller has to add the panel to a
// container.
MenuPanel::MenuPanel(int spriteId, int frame, int, int layout, int w, int h) : MenuContainer("MenuPanel")
{
    Init();
    layoutMode = layout;
    SetBackgroundSprite(spriteId);
    bgFrame = frame;
    width = w;
    height = h;
    fixedSize = 1;
}

void MenuPanel::SetBackgroundSprite(int spriteId)
{
    // The container must not draw a second background under the panel's own.
    bgSpriteId = -1;
    // A negative id removes the sprite; Draw then leaves out both the background and the overlay
    // frame.
    panelSprite = spriteId < 0 ? nullptr : MenuSprite(spriteId);
}

void MenuPanel::SetBoxFrames(const int frames[9])
{
    for (int i = 0; i < 9; ++i)
        frameSet[i] = frames[i];
    drawMode = PANEL_DRAW_BOX;
    useFrameSet = 1;
}

void MenuPanel::SetBoxFrameStandard()
{
    for (int i = 0; i < 9; ++i)
        frameSet[i] = 110 + i;
    drawMode = PANEL_DRAW_BOX;
    useFrameSet = 1;
}

void MenuPanel::SetBoxFrameSingle()
{
    for (int& f : frameSet)
        f = 109;
    drawMode = PANEL_DRAW_BOX;
    useFrameSet = 1;
}

void MenuPanel::SetBarTiled(int left, int middle, int right, bool useScale, float s)
{
    frameSet[0] = left;
    frameSet[1] = middle;
    frameSet[2] = right;
    barScale = useScale;
    barScaleValue = s;
    drawMode = PANEL_DRAW_BAR_TILED;
    useFrameSet = 1;
}

void MenuPanel::SetBarStretched(int left, int middle, int right, bool useScale, float s)
{
    SetBarTiled(left, middle, right, useScale, s);
    // SetBarTiled has just chosen the tiled mode, so this must come after it.
    drawMode = PANEL_DRAW_BAR_STRETCHED;
}

void MenuPanel::SetScaledFrame(int frame)
{
    frameSet[0] = frame;
    drawMode = PANEL_DRAW_SCALED;
    useFrameSet = 1;
}

void MenuPanel::SetStretchedFrame(int frame)
{
    bgFrame = frame;
    drawMode = PANEL_DRAW_STRETCHED;
    useFrameSet = 1;
}

// Builds a bar from the modules of bgFrame: left cap, repeated middle, right cap. With fewer than
// three modules the left cap is mirrored for the right, and a single module also serves as the
// middle. panelSprite must be set, which Draw checks before it calls DrawBackground.
void MenuPanel::DrawBarFromModules(float)
{
    CSprite* s = panelSprite;
    const int pieces = s->GetFrameModuleCount(bgFrame);
    if (pieces <= 0)
        return;
    const int leftW = s->GetFrameModuleWidth(bgFrame, 0);
    const int middleW = s->GetFrameModuleWidth(bgFrame, pieces > 1 ? 1 : 0);
    const bool flippedRight = pieces < 3;
    const int rightK = flippedRight ? 0 : 2;
    const int rightW = s->GetFrameModuleWidth(bgFrame, rightK);
    const int inner = width - leftW - rightW;
    // A middle piece without width cannot fill the bar (and must not be divided by).
    const int n = middleW > 0 && inner > 0 ? (inner + middleW - 1) / middleW : 0;
    // n rounds up and m is half the excess, so the bar grows equally on both sides. For width 200,
    // caps of 20 and a middle of 50, inner is 160, n is 4 and m is 20: the left cap starts at x -
    // 20, the middles fill x to x + 200 and the right cap follows at x + 200.
    const int m = (n * middleW - inner) / 2;
    const int leftModule = s->GetFrameModuleIndex(bgFrame, 0);
    const int middleModule = s->GetFrameModuleIndex(bgFrame, pieces > 1 ? 1 : 0);
    const int rightModule = s->GetFrameModuleIndex(bgFrame, rightK);
    s->DrawModuleAt(static_cast<float>(x - m), static_cast<float>(y), leftModule, 0);
    for (int i = 0; i < n; ++i)
        s->DrawModuleAt(static_cast<float>(x - m + leftW + i * middleW), static_cast<float>(y), middleModule, 0);
    constexpr int kFlipX = 1;
    s->DrawModuleAt(static_cast<float>(x + width + m - rightW), static_cast<float>(y), rightModule,
                    flippedRight ? kFlipX : 0);
}

void MenuPanel::DrawBackground()
{
    CSprite* s = panelSprite;
    const int rx = x - marginX, ry = y - marginY, rw = width + 2 * marginX, rh = height + 2 * marginY;
    switch (drawMode)
    {
    case PANEL_DRAW_STRETCHED:
        if (bgFrame != -1)
            s->DrawFrameStretched(bgFrame, rx, ry, static_cast<int>(rw - shrinkW), static_cast<int>(rh - shrinkH));
        break;
    case PANEL_DRAW_BOX:
        if (useFrameSet)
            s->DrawFrameTiled9(frameSet, rx, ry, rw, rh);
        else if (bgFrame != -1)
            KV_ASSERT(false);
        break;
    case PANEL_DRAW_BAR_TILED:
        if (useFrameSet)
        {
            if (barScale)
                s->scaleX = s->scaleY = barScaleValue;
            s->DrawBarTiled(frameSet[0], frameSet[1], frameSet[2], rx, y, rw);
            // The scale is stored in the sprite object, so later draws through it would inherit
            // the value if it were not reset.
            s->scaleX = s->scaleY = 1.0f;
        }
        else if (bgFrame != -1)
            DrawBarFromModules(1.0f);
        break;
    case PANEL_DRAW_NONE:
        KV_ASSERT(false);
        break;
    case PANEL_DRAW_SCALED:
    {
        int fw = 0, fh = 0;
        s->GetFrameSize(frameSet[0], &fw, &fh);
        // Guards the divisions below. A 50-wide frame in a 200-wide panel gets scaleX 4.
        if (fw > 0 && fh > 0)
        {
            s->scaleX = static_cast<float>(width) / fw;
            s->scaleY = static_cast<float>(height) / fh;
            s->DrawFrame(static_cast<float>(x), static_cast<float>(y), frameSet[0], 0.0f, 0, true, true, true);
            s->scaleX = s->scaleY = 1.0f;
        }
        break;
    }
    case PANEL_DRAW_BAR_STRETCHED:
        if (useFrameSet)
            s->DrawBarStretched(frameSet[0], frameSet[1], frameSet[2], rx, ry, rw);
        break;
    default:
        if (bgFrame != -1)
        {
            s->scaleX = s->scaleY = frameScale;
            // The offsets keep a frame of the panel's size centred while it is scaled: width 200
            // at frameScale 0.5 moves it right by 50.
            s->DrawFrame(x + width * (1.0f - frameScale) * 0.5f, y + height * (1.0f - frameScale) * 0.5f, bgFrame, 0.0f,
                         0, true, true, true);
            s->scaleX = s->scaleY = 1.0f;
        }
        break;
    }
}

void MenuPanel::Draw()
{
    CLib2D* lib = CLib2D::GetInstance();
    if (debugFill && lib)
        lib->FillRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height),
                      150, 0, 0, 50, true);
    if (alpha <= 0.0f)
        return;
    if (alpha != 1.0f && lib)
        lib->SetColorMulAll(alpha);
    // The fill is drawn on its own: in the batch it would take the colour of whatever texture was bound last
    // (a font's clear first texel made the menus' top bar vanish under the statistics overlay).
    if (colorFill && lib)
        lib->FillRect(static_cast<float>(x - marginX), static_cast<float>(y - marginY),
                      static_cast<float>(width + 2 * marginX), static_cast<float>(height + 2 * marginY), fillColor[0],
                      fillColor[1], fillColor[2], fillColor[3], false);
    if (panelSprite)
        DrawBackground();
    // Children appear only when frameScale is exactly 1, so an animation of it has to end on that
    // value.
    if (frameScale == 1.0f)
        DrawChildren();
    // The colour multiplier goes back to 1 before the overlay, which is therefore drawn without
    // the panel's alpha.
    if (alpha != 1.0f && lib)
        lib->SetColorMulAll(1.0f);
    if (panelSprite && overlayFrame != -1)
        panelSprite->DrawFrame(static_cast<float>(x), static_cast<float>(y), overlayFrame, 0.0f, 0, true, true, true);
}

void MenuPanel::EnsureChildVisible(MenuItem* child)
{
    // The outer containers first bring this panel into view; then the panel scrolls to the child,
    // if its content overflows.
    if (parent)
        parent->EnsureChildVisible(this);
    if (sizeMode == MENU_SIZE_SCROLLABLE && child && child->anchorMode != MENU_ANCHOR_FIXED &&
        (contentW > width || contentH > height))
        ScrollToCenterItem(child, false);
}

// --- MenuGridContainer -------------------------------------------------------------------------------------

MenuGridContainer::MenuGridContainer(int rowCount, int columnCount, int cellW, int cellH, MenuContainer* p)
    : MenuContainer("MenuGridContainer"), cellWidth(cellW), cellHeight(cellH), columns(columnCount), rows(rowCount)
{
    width = columns * cellWidth;
    height = rows * cellHeight;
    sizeMode = MENU_SIZE_SCROLLABLE;
    if (p)
    {
        p->AddItem(this);
        parent = p;
    }
}

void MenuGridContainer::PlaceInCell(MenuItem* c, int index)
{
    // Cells fill row by row: index 5 with 3 columns is column 2, row 1. In 100 x 80 cells a 60 x
    // 40 child gets baseX 20 + 200 = 220 and baseY 20 + 80 = 100.
    const int column = columns > 0 ? index % columns : 0;
    const int row = columns > 0 ? index / columns : 0;
    c->baseX = static_cast<int>((cellWidth - c->width) * 0.5f + column * cellWidth);
    c->baseY = static_cast<int>((cellHeight - c->height) * 0.5f + row * cellHeight);
}

void MenuGridContainer::AddItem(MenuItem* c)
{
    if (!c)
        return;
    c->anchorMode = MENU_ANCHOR_OFFSET;
    c->parent = this;
    c->baseX = static_cast<int>((cellWidth - c->width) * 0.5f + cursorX);
    c->baseY = static_cast<int>((cellHeight - c->height) * 0.5f + cursorY);
    // MenuContainer::AddItem is not called, so the child has to be entered in all three lists
    // here.
    children.Add(c);
    inputOrder.Add(c);
    drawOrder.Add(c);
    contentW = width;
    contentH = cursorY;
    const int n = children.Length();
    // A grid without columns has no next cell to move to.
    cursorX = columns > 0 ? (n % columns) * cellWidth : 0;
    cursorY = columns > 0 ? (n / columns) * cellHeight : 0;
}

void MenuGridContainer::SetPosition(int ox, int oy)
{
    // Cells are assigned again from the list index, so children whose size has changed are
    // re-centred before the container places them.
    for (int i = 0; i < children.Length(); ++i)
        PlaceInCell(children[i], i);
    MenuContainer::SetPosition(ox, oy);
}

void MenuGridContainer::Draw()
{
    if (bgSprite && gridFrame != -1)
        bgSprite->DrawFrame(static_cast<float>(x), static_cast<float>(y), gridFrame, 0.0f, 0, true, true, true);
    MenuContainer::Draw();
}

// --- MenuSpacer --------------------------------------------------------------------------------------------

MenuSpacer::MenuSpacer(int w, int h, MenuContainer* p) : MenuItem("MenuSpacer")
{
    width = w;
    height = h;
    if (p)
    {
        parent = p;
        p->AddItem(this);
    }
}

void MenuSpacer::SetWidth(int w)
{
    width = w;
    // The height given to the constructor is replaced by 1.
    height = 1;
    dirty = 1;
}
