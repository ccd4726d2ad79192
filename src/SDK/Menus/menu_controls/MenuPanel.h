#pragma once
// Building blocks over the menu container: MenuPanel draws its own background from sprite frames (single
// frame, stretched frame, nine-part box, three-part bars, scaled frame) with an optional fill, a fade and
// a shrink factor, and scrolls a focused child into the middle; MenuGridContainer places children in
// fixed-size cells, row by row; MenuSpacer only takes room in a flow layout.
#include "SDK/Menus/MenuContainer.h"

enum MenuPanelDrawMode : int32_t
{
    PANEL_DRAW_BOX = 0,
    PANEL_DRAW_BAR_TILED = 1,
    PANEL_DRAW_NONE = 2,
    PANEL_DRAW_STRETCHED = 3,
    PANEL_DRAW_SCALED = 4,
    PANEL_DRAW_BAR_STRETCHED = 5,
    PANEL_DRAW_FRAME = 6,
};

class MenuPanel : public MenuContainer
{
public:
    MenuPanel(MenuContainer* parent, int layout);
    MenuPanel(MenuContainer* parent, int layout, int w, int h);
    MenuPanel(int spriteId, int frame, MenuContainer* parent, int layout);
    MenuPanel(int spriteId, int frame, int unused, int layout, int w, int h);

    void Draw() override;
    void SetBackgroundSprite(int spriteId) override;
    void EnsureChildVisible(MenuItem* child) override;
    virtual void DrawChildren() { MenuContainer::Draw(); }

    void SetBoxFrames(const int frames[9]);
    void SetBoxFrameStandard();
    void SetBoxFrameSingle();
    void SetBarTiled(int left, int middle, int right, bool useScale, float s);
    void SetBarStretched(int left, int middle, int right, bool useScale, float s);
    void SetScaledFrame(int frame);
    void SetStretchedFrame(int frame);

    float alpha = 1.0f;
    float frameScale = 1.0f;
    uint8_t debugFill = 0;
    int32_t drawMode = PANEL_DRAW_FRAME;
    uint8_t useFrameSet = 0;
    int32_t frameSet[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t overlayFrame = -1;
    uint8_t colorFill = 0;
    uint8_t fillColor[4] = {0, 0, 0, 255};
    uint8_t barScale = 0;
    float barScaleValue = 1.0f;
    int32_t marginX = 0, marginY = 0;
    float shrinkW = 0.0f, shrinkH = 0.0f;
    CSprite* panelSprite = nullptr;

private:
    void Init();
    void DrawBackground();
    void DrawBarFromModules(float sx);
};

class MenuGridContainer : public MenuContainer
{
public:
    MenuGridContainer(int rowCount, int columnCount, int cellW, int cellH, MenuContainer* parent);

    void AddItem(MenuItem* child) override;
    void SetPosition(int ox, int oy) override;
    void Draw() override;
    void SetBackgroundSprite(CSprite* sprite) { bgSprite = sprite; }
    void SetBackgroundFrame(int frame) { gridFrame = frame; }
    int GetBackgroundFrame() const { return gridFrame; }

    int32_t cellWidth, cellHeight, columns, rows;
    int32_t cursorX = 0, cursorY = 0;
    int32_t gridFrame = -1;

private:
    // The base of child i: its cell, centred (a grid without columns keeps everything in the first cell).
    void PlaceInCell(MenuItem* child, int index);
};

class MenuSpacer : public MenuItem
{
public:
    MenuSpacer(int w, int h, MenuContainer* parent);
    void Draw() override {}
    void SetWidth(int w);
};
