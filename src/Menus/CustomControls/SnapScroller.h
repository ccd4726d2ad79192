#pragma once
// SnapScroller: a scrolling row or column panel that always comes to rest with the child nearest its centre
// scrolled to the centre, and that can wrap its children around (the first moves behind the last as the
// end comes into view, and back), so that a strip of items scrolls without end. Wrapping needs more than two
// children.
#include "SDK/Menus/menu_controls/MenuPanel.h"

class SnapScroller : public MenuPanel
{
public:
    static constexpr int kFarAway = 10000; // pixels: a child this far from the centre never snaps

    SnapScroller(int spriteId, int frame, int unused, int layout, int w, int h);

    void SetPosition(int ox, int oy) override;
    void Update() override;

    // The child whose centre lies nearest the panel's centre along the layout axis (first wins a tie), and that
    // distance; null when none lies nearer than kFarAway.
    MenuItem* FindNearestToCentre(int* distance);

    bool wrapAround = false;

private:
    // One child moved from one end to the other when the strip's end comes into view; true when one moved.
    bool WrapChildren();
    void Relayout() { SetPosition(m_originX, m_originY); }
    int m_originX = 0, m_originY = 0; // what the parent handed the last layout
};
