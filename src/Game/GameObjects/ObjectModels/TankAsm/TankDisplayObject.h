#pragma once
// A whole tank shown outside a match (tank tiles, the card display): two alternative root parts, the first
// present of which is drawn, and the process-wide preview marker the draws of such previews set while they
// run (0 none, 1 a card's part, 2 a whole tank).
#include <cstdint>

class TankAsmPart;

extern int32_t TankPreviewMarker;

class TankDisplayObject
{
  public:
    // The roots stay their owners'.
    TankDisplayObject(TankAsmPart* first, TankAsmPart* second) : roots{first, second} {}
    TankAsmPart* GetRoot() const { return roots[0] ? roots[0] : roots[1]; }
    // The root and its subtree of that pass; nothing without a root.
    void Render(int pass) const;

    TankAsmPart* roots[2] = {nullptr, nullptr};
};
