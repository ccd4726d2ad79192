// The atlas packer: the bin search's sequence of tries, pages of at most the maximum side with no overlap,
// every item placed exactly once, the last page shrunk only when that saves area, and the lookup of a
// texture rectangle in the pages.
#include "SDK/GroundAssets/EnvAtlas/AtlasPacker.h"
#include "SDK/math/Random.h"
#include "EnvAtlasTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace
{
// Runs the packer on items made in memory and checks the geometry it leaves behind. A test owns
// its AtlasItem objects in a vector and passes the packer the addresses that Pointers collects, so
// that vector must not grow while the pointers or the pages are in use. The places come back in
// the items' own x and y, which ExpectSoundPages reads through the page lists. The last two tests
// leave the packer out: one works AtlasNode directly, the other looks rectangles up in pages
// filled by hand.
std::vector<AtlasItem*> Pointers(std::vector<AtlasItem>& items)
{
    std::vector<AtlasItem*> out;
    for (AtlasItem& item : items)
        out.push_back(&item);
    return out;
}

// Every item on exactly one page, inside the page's extent and the maximum side, and no two items of a
// page overlapping.
void ExpectSoundPages(const std::vector<AtlasItem>& items, const std::vector<AtlasPage>& pages, int32_t maxSide)
{
    // Keyed by address, so two items of equal size and source place still count apart, and an item
    // listed on two pages reaches 2.
    std::map<const AtlasItem*, int> seen;
    for (const AtlasPage& page : pages)
    {
        EXPECT_LE(page.width, maxSide);
        EXPECT_LE(page.height, maxSide);
        EXPECT_FALSE(page.items.empty());
        for (size_t i = 0; i < page.items.size(); ++i)
        {
            const AtlasItem& a = *page.items[i];
            ++seen[&a];
            EXPECT_GE(a.x, 0);
            EXPECT_GE(a.y, 0);
            EXPECT_LE(a.x + a.width, page.width);
            EXPECT_LE(a.y + a.height, page.height);
            for (size_t j = i + 1; j < page.items.size(); ++j)
            {
                const AtlasItem& b = *page.items[j];
                // Edges may touch: an item at x 0 with width 64 and one at x 64 are apart, because
                // 64 <= 64. One clear axis is enough.
                const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                                   b.y + b.height <= a.y;
                EXPECT_TRUE(apart) << "items " << i << " and " << j << " overlap";
            }
        }
    }
    // An item on no page never enters the map, so the loop below cannot notice it; comparing the
    // sizes does.
    EXPECT_EQ(seen.size(), items.size());
    for (const auto& [item, count] : seen)
        EXPECT_EQ(count, 1);
}
} // namespace

TEST(AtlasPack, OneItemOfTheMaximumSideFillsTheBin)
{
    for (int32_t side : {256, 1024, 4096})
    {
        // Leaves no slack at all: a single pixel of padding or rounding in the search would make
        // this item miss the bin.
        std::vector<AtlasItem> items{AtlasItem(side, side, 0, 0, 0)};
        std::vector<AtlasItem*> placed, unplaced;
        AtlasPackTrace trace;
        const AtlasExtent extent = PackBin(Pointers(items), side, placed, unplaced, &trace);
        EXPECT_EQ(extent.width, side);
        EXPECT_EQ(extent.height, side);
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_TRUE(unplaced.empty());
        ASSERT_FALSE(trace.tries.empty());
        EXPECT_EQ(trace.tries[0].side, side);
        EXPECT_TRUE(trace.tries[0].fitted);
    }
}

TEST(AtlasPack, BinSearchShrinksThenGrowsBackToTheSmallestSide)
{
    std::vector<AtlasItem> items{AtlasItem(64, 64, 0, 0, 0)};
    std::vector<AtlasItem*> placed, unplaced;
    AtlasPackTrace trace;
    const AtlasExtent extent = PackBin(Pointers(items), 4096, placed, unplaced, &trace);
    EXPECT_EQ(extent.width, 64);
    EXPECT_EQ(extent.height, 64);
    std::vector<std::pair<int32_t, bool>> first;
    for (const AtlasPackTrace::Try& t : trace.tries)
        if (t.ordering == 0)
            first.emplace_back(t.side, t.fitted);
    // Halving succeeds down to 64 and fails at 32. From there the side grows by 16, 8, 4, 2 and 1
    // through 48, 56, 60, 62 and 63, each too small, and one more step of 1 ends at 64.
    const std::vector<std::pair<int32_t, bool>> expected{{4096, true}, {2048, true}, {1024, true}, {512, true},
                                                        {256, true},  {128, true},  {64, true},   {32, false},
                                                        {48, false},  {56, false},  {60, false},  {62, false},
                                                        {63, false},  {64, true}};
    EXPECT_EQ(first, expected);
    // Later orderings start from the best bin found so far.
    for (const AtlasPackTrace::Try& t : trace.tries)
    {
        if (t.ordering > 0)
        {
            EXPECT_LE(t.side, 64);
        }
    }

    std::vector<AtlasPage> pages;
    PackAtlas(Pointers(items), 4096, pages);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].width, 64);
    EXPECT_EQ(pages[0].height, 64);
}

TEST(AtlasPack, PagesAndRefusals)
{
    struct Case
    {
        const char* name;
        std::vector<AtlasItem> items;
        int32_t maxSide;
        bool packed;
        size_t pages;
    };
    // Two 3,000 squares need 6,000 side by side, over 4,096, hence two pages, while four 2,048
    // squares tile one page exactly. A single oversized item refuses the whole set, so the 8 x 8
    // beside the 4,097 gets no page either. An empty set counts as packed, with no pages.
    std::vector<Case> cases{
        {"two 3,000 squares", {AtlasItem(3000, 3000, 0, 0, 0), AtlasItem(3000, 3000, 0, 0, 1)}, 4096, true, 2},
        {"one wider than the side", {AtlasItem(4097, 10, 0, 0, 0), AtlasItem(8, 8, 0, 0, 1)}, 4096, false, 0},
        {"one taller than the side", {AtlasItem(10, 300, 0, 0, 0)}, 256, false, 0},
        {"nothing", {}, 4096, true, 0},
        {"four quarters", {AtlasItem(2048, 2048, 0, 0, 0), AtlasItem(2048, 2048, 0, 0, 1), AtlasItem(2048, 2048, 0, 0, 2),
                           AtlasItem(2048, 2048, 0, 0, 3)}, 4096, true, 1},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<AtlasPage> pages;
        EXPECT_EQ(PackPages(Pointers(c.items), c.maxSide, pages), c.packed);
        EXPECT_EQ(pages.size(), c.pages);
        if (c.packed)
            ExpectSoundPages(c.items, pages, c.maxSide);
        std::vector<AtlasPage> atlas;
        // Packs the same items again, whose x and y may still hold places from PackPages, so old
        // places must not influence the result.
        PackAtlas(Pointers(c.items), c.maxSide, atlas);
        EXPECT_EQ(atlas.size(), c.pages);
        if (c.packed)
            ExpectSoundPages(c.items, atlas, c.maxSide);
    }
}

TEST(AtlasPack, RandomSetsArePlacedOnceWithoutOverlap)
{
    struct Case
    {
        int count;
        int32_t smallest, largest, maxSide;
    };
    const Case cases[] = {{200, 4, 64, 4096},   {300, 64, 512, 1024}, {60, 300, 2000, 4096},
                          {500, 1, 33, 256},    {40, 1000, 4096, 4096}, {120, 16, 256, 512}};
    Random random(110);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        std::vector<AtlasItem> items;
        for (int i = 0; i < c.count; ++i)
        {
            // The range includes both ends: sizes 4 to 64 take the remainder by 61, 0 to 60, and
            // add 4. In each case the largest size is at most maxSide, so no set has to be
            // refused.
            const int32_t w = c.smallest + int32_t(random.NextU32() % uint32_t(c.largest - c.smallest + 1));
            const int32_t h = c.smallest + int32_t(random.NextU32() % uint32_t(c.largest - c.smallest + 1));
            items.emplace_back(w, h, i, 2 * i, i % 7);
        }
        std::vector<AtlasPage> pages;
        // The addresses are taken after the last emplace_back, since a growing vector moves its
        // items.
        PackAtlas(Pointers(items), c.maxSide, pages);
        ExpectSoundPages(items, pages, c.maxSide);
        // The source places are the packer's keys and stay as they were.
        for (int i = 0; i < c.count; ++i)
        {
            EXPECT_EQ(items[size_t(i)].sourceX, i);
            EXPECT_EQ(items[size_t(i)].sourceY, 2 * i);
        }
    }
}

TEST(AtlasPack, LastPageIsSplitOnlyWhenThatSavesArea)
{
    // Two 1,500 squares share a 3,000 bin (a 4,096 power-of-two page); at 2,048 they take two pages of
    // 2,048, half the area, and at 1,024 they no longer fit, so the 2,048 pages stay.
    std::vector<AtlasItem> two{AtlasItem(1500, 1500, 0, 0, 0), AtlasItem(1500, 1500, 0, 0, 1)};
    std::vector<AtlasPage> pages;
    PackAtlas(Pointers(two), 4096, pages);
    ExpectSoundPages(two, pages, 4096);
    ASSERT_EQ(pages.size(), 2u);
    for (const AtlasPage& page : pages)
        EXPECT_EQ(AtlasPowerOfTwoSide(page.width, page.height), 2048);

    // A remainder that already has the smallest page keeps it: repacking saves nothing.
    std::vector<AtlasItem> items;
    for (int i = 0; i < 4; ++i)
        items.emplace_back(2048, 2048, 0, 0, i);
    // The four 2,048 squares fill the first page completely, which leaves this item alone on the
    // second.
    items.emplace_back(100, 100, 0, 0, 9);
    pages.clear();
    PackAtlas(Pointers(items), 4096, pages);
    ExpectSoundPages(items, pages, 4096);
    ASSERT_EQ(pages.size(), 2u);
    // 100 rounds up to 128, and the next smaller page, 64, could not hold it.
    EXPECT_EQ(AtlasPowerOfTwoSide(pages[1].width, pages[1].height), 128);
}

TEST(AtlasPack, NodesAreReusedAcrossResets)
{
    AtlasNode root;
    root.Reset(128, 128);
    AtlasNode* a = root.Insert(64, 64);
    ASSERT_NE(a, nullptr);
    AtlasNode* firstChild = root.first;
    EXPECT_EQ(root.Insert(128, 128), nullptr);
    // Frees the whole area but keeps the child nodes allocated: firstActive returns to 0 while
    // first still points at the same child, and the next insert hands out the same address as
    // before.
    root.Reset(128, 128);
    EXPECT_EQ(root.firstActive, 0);
    EXPECT_EQ(root.Insert(64, 64), a);
    EXPECT_EQ(root.first, firstChild);
    // With the insert above, these three complete the four 64 squares that tile 128 x 128, so even
    // a 1 x 1 is refused afterwards.
    EXPECT_NE(root.Insert(64, 64), nullptr);
    EXPECT_NE(root.Insert(64, 64), nullptr);
    EXPECT_NE(root.Insert(64, 64), nullptr);
    EXPECT_EQ(root.Insert(1, 1), nullptr);
}

TEST(AtlasPack, FindAtlasRectMapsIntoTheHoldingPage)
{
    std::vector<AtlasItem> items{AtlasItem(64, 64, 0, 0, 3), AtlasItem(128, 64, 256, 64, 5)};
    items[0].x = 10;
    items[0].y = 20;
    items[1].x = 100;
    items[1].y = 0;
    std::vector<AtlasPage> pages(2);
    pages[0].items = {&items[0]};
    pages[1].items = {&items[1]};
    IntRect inside;
    inside.Set(300, 70, 20, 30);
    int32_t page = -7;
    IntRect mapped;
    ASSERT_TRUE(FindAtlasRect(5, inside, pages, &page, &mapped));
    EXPECT_EQ(page, 1);
    // The offset inside the source rectangle is added to the item's place on the page: 100 + (300
    // - 256) = 144, and 0 + (70 - 64) = 6.
    EXPECT_EQ(mapped.x, 144);
    EXPECT_EQ(mapped.y, 6);
    EXPECT_EQ(mapped.width, 20);
    EXPECT_EQ(mapped.height, 30);

    envatlas_test::ReportCounter reports;
    IntRect outside;
    // The item covers source x 256 to 384, and this rectangle ends at 400.
    outside.Set(380, 70, 20, 30); // runs past the item's right edge
    IntRect untouched;
    untouched.Set(1, 2, 3, 4);
    page = -7;
    EXPECT_FALSE(FindAtlasRect(5, outside, pages, &page, &untouched));
    // No item carries texture 4. Both failed lookups report once and leave the outputs as they
    // were, which the odd starting values make visible.
    EXPECT_FALSE(FindAtlasRect(4, inside, pages, &page, &untouched));
    EXPECT_EQ(page, -7);
    EXPECT_EQ(untouched.x, 1);
    EXPECT_EQ(envatlas_test::ReportCounter::count, 2);
}
