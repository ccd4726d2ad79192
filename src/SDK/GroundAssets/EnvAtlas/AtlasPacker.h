#pragma once
// The atlas packer of the environment database: a guillotine bin packer over a tree of halves that tries
// five orderings of the rectangles and searches the smallest square bin holding them (PackBin), a driver
// that fills as many pages of a maximum side as needed (PackPages), the complete packing that then shrinks
// the last page by repacking it at half sizes while that lowers its power-of-two area (PackAtlas), and the
// lookup of where a texture rectangle landed (FindAtlasRect). Pure: no files, no GPU.
#include "SDK/GroundAssets/EnvObjects/EnvMeshDef.h"

#include <cstdint>
#include <vector>

// One rectangle to place: its size, its place in the page (set by packing), its place in its texture and
// the key of its texture.
struct AtlasItem
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t sourceX = 0;
    int32_t sourceY = 0;
    int32_t textureIndex = 0;

    AtlasItem() = default;
    // The source place starts equal to the place.
    AtlasItem(int32_t w, int32_t h, int32_t x_, int32_t y_, int32_t texture)
        : width(w), height(h), x(x_), y(y_), sourceX(x_), sourceY(y_), textureIndex(texture)
    {
    }
    // The rectangle (in the texture) moved into page texels; false, leaving out unchanged, when the result
    // would not lie inside the item's place (reported).
    bool MapRect(const IntRect& rect, IntRect& out) const;
};

// One page: the used extent after packing (the caller later replaces it by the page's power-of-two side)
// and the items placed on it, in placing order (not owned).
struct AtlasPage
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<AtlasItem*> items;

    // The first item of that texture whose source rectangle contains the rectangle, or null.
    AtlasItem* FindItem(int32_t textureIndex, const IntRect& rect) const;
};

// A node of the packing tree: a box (right and bottom exclusive) that is a free leaf, a filled leaf, or
// split in two. Children stay allocated across resets and are reused by the next split at the same place;
// a child counts only while its active flag is set.
struct AtlasNode
{
    AtlasNode* first = nullptr;
    uint8_t firstActive = 0;
    AtlasNode* second = nullptr;
    uint8_t secondActive = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    uint8_t filled = 0;

    AtlasNode() = default;
    AtlasNode(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
    ~AtlasNode();
    AtlasNode(const AtlasNode&) = delete;
    AtlasNode& operator=(const AtlasNode&) = delete;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    // Box (0, 0, width, height), not filled, everything below inactive.
    void Reset(int32_t width, int32_t height);
    // Sets the box of child 0 or 1 (made when missing; its own children kept as they are) and activates it.
    void SetChild(int which, int32_t l, int32_t t, int32_t r, int32_t b);
    // The leaf that receives a width x height rectangle, or null.
    AtlasNode* Insert(int32_t width, int32_t height);
    // Clears both children's active flags, recursively; frees nothing.
    void Deactivate();
};

// The extent used by a bin or a page.
struct AtlasExtent
{
    int32_t width = 0;
    int32_t height = 0;
};

// The bins one PackBin call tried, for tests and benchmarks: side and whether every item fitted.
struct AtlasPackTrace
{
    struct Try
    {
        int32_t ordering;
        int32_t side;
        bool fitted;
    };
    std::vector<Try> tries;
};

// Places as many items as possible in one square bin of at most maxSide: sets x and y of each placed item,
// appends the placed items to `placed` and the others to `unplaced`, each in the chosen ordering. Returns
// the used extent (0 x 0 when nothing was placed).
AtlasExtent PackBin(const std::vector<AtlasItem*>& items, int32_t maxSide, std::vector<AtlasItem*>& placed,
                    std::vector<AtlasItem*>& unplaced, AtlasPackTrace* trace = nullptr);
// False, adding nothing, when an item is wider or taller than maxSide (or has a negative side); otherwise
// appends pages until every item is placed. No items add no page.
bool PackPages(const std::vector<AtlasItem*>& items, int32_t maxSide, std::vector<AtlasPage>& pages);
// Packs everything at maxSide, then repacks the last page at half the side while that lowers the
// power-of-two area it takes. Nothing is packed below a side of 256, nor when an item is larger than
// maxSide (the callers keep such rectangles out).
void PackAtlas(const std::vector<AtlasItem*>& items, int32_t maxSide, std::vector<AtlasPage>& pages);
// The page holding the rectangle of that texture and the rectangle in page texels; false (reported, the
// outputs untouched) when no page holds it.
bool FindAtlasRect(int32_t textureIndex, const IntRect& rect, const std::vector<AtlasPage>& pages, int32_t* page,
                   IntRect* out);
// The smallest power of two that is at least the larger side (1 for empty extents).
int32_t AtlasPowerOfTwoSide(int32_t width, int32_t height);
