/*
 * Packs rectangles into atlas pages and later translates source rectangles into page positions.
 * PackAtlas calls PackPages, which fills page after page through PackBin, and PackBin tries
 * several item orders in a tree of free boxes to find a small square. Positions are written into
 * the shared items themselves, so packing an item again overwrites its earlier place. Once the
 * pages are final, FindAtlasRect finds the item that covers a source rectangle and shifts the
 * rectangle by that item's displacement.
 */
#include "SDK/GroundAssets/EnvAtlas/AtlasPacker.h"

#include "SDK/GroundAssets/EnvObjects/EnvSubMesh.h"

#include <algorithm>
#include <climits>

AtlasNode::~AtlasNode()
{
    delete first;
    delete second;
}

// Makes the root one empty box again but keeps the child nodes allocated, so the many trials of
// PackBin reuse them.
void AtlasNode::Reset(int32_t width, int32_t height)
{
    left = top = 0;
    right = width;
    bottom = height;
    filled = 0;
    Deactivate();
}

void AtlasNode::Deactivate()
{
    // Iterative: a long run of splits makes a deep chain, and the tree lives as long as one PackBin call.
    std::vector<AtlasNode*> stack{this};
    while (!stack.empty())
    {
        AtlasNode* node = stack.back();
        stack.pop_back();
        // The children's own filled marks stay as they were; SetChild clears them when a node
        // comes back into use.
        node->firstActive = node->secondActive = 0;
        if (node->first)
            stack.push_back(node->first);
        if (node->second)
            stack.push_back(node->second);
    }
}

void AtlasNode::SetChild(int which, int32_t l, int32_t t, int32_t r, int32_t b)
{
    AtlasNode*& child = which == 0 ? first : second;
    if (child)
    {
        child->left = l;
        child->top = t;
        child->right = r;
        child->bottom = b;
        child->filled = 0;
    }
    else
        child = new AtlasNode(l, t, r, b);
    (which == 0 ? firstActive : secondActive) = 1;
}

// Looks for room depth first, the first child before the second, and cuts a free box until a piece
// matches exactly. A 30x60 item in an empty 100x100 box leaves 70 and 40 over, so a 30x100 column
// is cut off first. Its top 30x60 is cut next and filled.
AtlasNode* AtlasNode::Insert(int32_t w, int32_t h)
{
    AtlasNode* node = this;
    for (;;)
    {
        // The flag matters as much as the pointer: a child left from an earlier trial exists but
        // is inactive, and its parent counts as an uncut box.
        if (node->first && node->firstActive)
        {
            if (AtlasNode* hit = node->first->Insert(w, h))
                return hit;
            node = node->second;
            if (!node)
                return nullptr;
            continue;
        }
        if (node->filled)
            return nullptr;
        const int32_t bw = node->Width(), bh = node->Height();
        if (w == bw && h == bh)
        {
            node->filled = 1;
            return node;
        }
        if (w > bw || h > bh)
            return nullptr;
        const int32_t dw = bw - w, dh = bh - h;
        // Cuts across the side with more left over, which keeps the second piece large. Equal
        // leftovers take the horizontal cut.
        if (dw > dh)
        {
            node->SetChild(0, node->left, node->top, node->left + w, node->bottom);
            node->SetChild(1, node->left + w, node->top, node->right, node->bottom);
        }
        else
        {
            node->SetChild(0, node->left, node->top, node->right, node->top + h);
            node->SetChild(1, node->left, node->top + h, node->right, node->bottom);
        }
        node = node->first;
    }
}

namespace
{
// Sort key for one ordering: area, perimeter, longer side, width or height. It is 64-bit so that
// the product of two sides cannot overflow.
int64_t AtlasOrderKey(const AtlasItem* item, int ordering)
{
    const int64_t w = item->width, h = item->height;
    switch (ordering)
    {
    case 0:
        return w * h;
    case 1:
        return 2 * (w + h);
    case 2:
        return std::max(w, h);
    case 3:
        return w;
    default:
        return h;
    }
}

constexpr int kAtlasOrderings = 5;

// Inserts every item in order into a reset tree; the fitted area through `area` when given.
bool AtlasInsertAll(AtlasNode& root, const std::vector<AtlasItem*>& order, int64_t* area)
{
    // Without an area pointer the first failure settles the answer and ends the trial. With one,
    // the remaining items are still tried so that the sum covers all that fit.
    bool all = true;
    for (AtlasItem* item : order)
    {
        if (root.Insert(item->width, item->height))
        {
            if (area)
                *area += int64_t(item->width) * item->height;
        }
        else
        {
            all = false;
            if (!area)
                return false;
        }
    }
    return all;
}
} // namespace

// Appends to placed and unplaced without clearing them, and returns the extent really used, which
// can be smaller than the square that was searched.
AtlasExtent PackBin(const std::vector<AtlasItem*>& items, int32_t maxSide, std::vector<AtlasItem*>& placed,
                    std::vector<AtlasItem*>& unplaced, AtlasPackTrace* trace)
{
    std::vector<AtlasItem*> orders[kAtlasOrderings];
    for (int d = 0; d < kAtlasOrderings; ++d)
    {
        orders[d] = items;
        std::sort(orders[d].begin(), orders[d].end(), [d](const AtlasItem* a, const AtlasItem* b) {
            return AtlasOrderKey(a, d) > AtlasOrderKey(b, d);
        });
    }
    int best = -1, fallback = 0;
    int32_t bestW = maxSide, bestH = maxSide;
    int64_t fallbackArea = 0;
    AtlasNode root;
    for (int d = 0; d < kAtlasOrderings; ++d)
    {
        // Searches for a small square side by halving steps. If 100 is the smallest side that
        // works and the limit is 256, it tries 256, 128, 64, 96, 112, 104, 100, 98, 99 and 100. A
        // failure at the limit itself pushes w past bestW and ends the loop unfitted.
        int32_t w = bestW, h = bestH, step = bestW / 2;
        root.Reset(w, h);
        bool fitted = false;
        while (w <= bestW)
        {
            const bool all = AtlasInsertAll(root, orders[d], nullptr);
            if (trace)
                trace->tries.push_back({d, w, all});
            int32_t sign = 1;
            if (all)
            {
                if (step < 2)
                {
                    fitted = true;
                    break;
                }
                sign = -1;
            }
            w += sign * step;
            h += sign * step;
            root.Reset(w, h);
            // The step never drops below 1, so a failing side still grows until it fits or passes
            // the limit.
            step = std::max(step / 2, 1);
        }
        if (fitted)
        {
            // Later orderings start from this smaller side, so they can only match or improve it;
            // on a tie the later one wins.
            if (int64_t(w) * h <= int64_t(bestW) * bestH)
            {
                best = d;
                bestW = w;
                bestH = h;
            }
        }
        else if (best < 0)
        {
            // While no ordering has held everything, bestW and bestH are still maxSide, and the
            // ordering that covers the most area in that bin is remembered.
            root.Reset(bestW, bestH);
            int64_t area = 0;
            AtlasInsertAll(root, orders[d], &area);
            if (area > fallbackArea)
            {
                fallback = d;
                fallbackArea = area;
            }
        }
    }
    if (best < 0)
        best = fallback;
    // Replays the winning order in a fresh tree. Insertion is deterministic, so a fitted order
    // lands as it did in its trial.
    root.Reset(bestW, bestH);
    AtlasExtent extent;
    for (AtlasItem* item : orders[best])
    {
        AtlasNode* node = root.Insert(item->width, item->height);
        if (!node)
        {
            unplaced.push_back(item);
            continue;
        }
        item->x = node->left;
        item->y = node->top;
        placed.push_back(item);
        extent.width = std::max(extent.width, node->right);
        extent.height = std::max(extent.height, node->bottom);
    }
    return extent;
}

bool PackPages(const std::vector<AtlasItem*>& items, int32_t maxSide, std::vector<AtlasPage>& pages)
{
    // Refusing oversized items before any page is added leaves pages untouched on failure, and
    // guarantees that the loop below ends.
    for (const AtlasItem* item : items)
        if (item->width > maxSide || item->height > maxSide || item->width < 0 || item->height < 0)
            return false;
    std::vector<AtlasItem*> remaining = items;
    while (!remaining.empty())
    {
        pages.emplace_back();
        std::vector<AtlasItem*> next;
        std::vector<AtlasItem*> placed;
        const AtlasExtent extent = PackBin(remaining, maxSide, placed, next);
        AtlasPage& page = pages.back();
        page.items = std::move(placed);
        page.width = extent.width;
        page.height = extent.height;
        // An empty bin of the maximum side takes at least the first item: every round places something.
        remaining = std::move(next);
    }
    return true;
}

// The smallest power of two that covers both sides: 300x200 gives 512, and an empty page gives 1.
// The bound at 1 << 30 keeps the shift from overflowing.
int32_t AtlasPowerOfTwoSide(int32_t width, int32_t height)
{
    const int32_t larger = std::max(width, height);
    int32_t side = 1;
    while (side < larger && side < (1 << 30))
        side <<= 1;
    return side;
}

namespace
{
int64_t AtlasPageArea(const AtlasPage& page)
{
    const int64_t side = AtlasPowerOfTwoSide(page.width, page.height);
    return side * side;
}
} // namespace

// Packs everything, then keeps repacking the last page at half the side while that lowers the
// total power-of-two area. Two 300x300 items at side 1024 make a 600x300 page, counted as
// 1024x1024. At 512 they take two pages of 512x512, half the area, so these replace it. At 256 the
// item no longer fits and the loop stops. A starting side below 256 packs nothing.
void PackAtlas(const std::vector<AtlasItem*>& items, int32_t maxSide, std::vector<AtlasPage>& pages)
{
    std::vector<AtlasItem*> toPack = items;
    bool firstPass = true;
    size_t oldLast = 0;
    std::vector<std::pair<int32_t, int32_t>> saved;
    while (maxSide >= 256)
    {
        const size_t before = pages.size();
        const bool ok = PackPages(toPack, maxSide, pages);
        if (!firstPass)
        {
            int64_t area = 0;
            for (size_t p = before; p < pages.size(); ++p)
                area += AtlasPageArea(pages[p]);
            if (!ok || area >= AtlasPageArea(pages[oldLast]))
            {
                // Dropping the trial pages is not enough: the trial moved the same items the old
                // page points to, so their saved positions must be put back.
                pages.resize(before);
                for (size_t i = 0; i < pages[oldLast].items.size(); ++i)
                {
                    pages[oldLast].items[i]->x = saved[i].first;
                    pages[oldLast].items[i]->y = saved[i].second;
                }
                return;
            }
            // Erased only after the comparison, which still needs the old page. The new pages move
            // down by one, so the last index is taken afresh below.
            pages.erase(pages.begin() + std::ptrdiff_t(oldLast));
        }
        // Nothing to shrink: no items, or an item larger than the side (no page was added).
        if (firstPass && (!ok || pages.size() == before))
            return;
        oldLast = pages.size() - 1;
        saved.clear();
        for (const AtlasItem* item : pages[oldLast].items)
            saved.emplace_back(item->x, item->y);
        toPack = pages[oldLast].items;
        firstPass = false;
        maxSide /= 2;
    }
}

// Returns the first item of that texture whose source area contains the whole rectangle; a partial
// overlap does not count. The sums are 64-bit so that a far edge cannot overflow.
AtlasItem* AtlasPage::FindItem(int32_t textureIndex, const IntRect& r) const
{
    for (AtlasItem* item : items)
        if (item->textureIndex == textureIndex && item->sourceX <= r.x &&
            int64_t(r.x) + r.width <= int64_t(item->sourceX) + item->width && item->sourceY <= r.y &&
            int64_t(r.y) + r.height <= int64_t(item->sourceY) + item->height)
            return item;
    return nullptr;
}

bool AtlasItem::MapRect(const IntRect& r, IntRect& out) const
{
    IntRect moved;
    // Shifts by the distance between the item's source and its place on the page. With source (64,
    // 0) placed at (10, 20), the rectangle at (70, 5) moves to (16, 25) and keeps its size.
    moved.Set(r.x + x - sourceX, r.y + y - sourceY, r.width, r.height);
    if (!(moved.x >= x && x + width >= moved.x + moved.width && moved.y >= y && y + height >= moved.y + moved.height))
    {
        EnvReportExpression("ret.x >= x && x + w >= ret.x + ret.width && ret.y >= y && y + h >= ret.y + ret.height");
        return false;
    }
    out = moved;
    return true;
}

// Writes page and out only on success. A rectangle that no item covers is reported and gives
// false.
bool FindAtlasRect(int32_t textureIndex, const IntRect& rect, const std::vector<AtlasPage>& pages, int32_t* page,
                   IntRect* out)
{
    for (size_t p = 0; p < pages.size(); ++p)
        if (AtlasItem* item = pages[p].FindItem(textureIndex, rect))
        {
            IntRect mapped;
            if (!item->MapRect(rect, mapped))
                return false;
            *page = int32_t(p);
            *out = mapped;
            return true;
        }
    EnvReportExpression("0");
    return false;
}
