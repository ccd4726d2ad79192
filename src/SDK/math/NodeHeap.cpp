/*
 * Keeps a min-heap in one array and, beside it, a table from node number to array index, so a
 * queued node can be found, changed or removed without a scan. Sifting moves items through
 * SwapItems, which rewrites both table entries and so keeps the two arrays in step. A heap must
 * come from Create, because the growth code relies on pointers and capacities that start at zero.
 */
#include "SDK/math/NodeHeap.h"
#include "SDK/utils/Debug.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Doubles p until it passes v, so 0 gives 1, 7 gives 8 and 8 gives 16.
size_t NextPowerOfTwo(long long v)
{
    if (v < 0)
        return 0;
    size_t p = 1;
    while (p <= static_cast<unsigned long long>(v))
    {
        if (p > SIZE_MAX / 2)
            return 0; // no power of two above v fits
        p <<= 1;
    }
    return p;
}

NodeHeap* NodeHeap::Create()
{
    NodeHeap* heap = static_cast<NodeHeap*>(malloc(sizeof(NodeHeap)));
    if (heap)
        memset(heap, 0, sizeof(NodeHeap));
    return heap;
}

void NodeHeap::Destroy()
{
    free(items);
    free(positions);
    free(this);
}

// Visits the queued items rather than the whole table, so the cost follows count.
void NodeHeap::Clear()
{
    for (int i = 0; i < count; ++i)
        positions[items[i].node] = -1;
    count = 0;
}

bool NodeHeap::GrowItems(size_t n)
{
    // Room for n items, rounded up so that the array grows by powers of two.
    size_t wanted = NextPowerOfTwo(static_cast<long long>(n));
    if (wanted == 0 || wanted > SIZE_MAX / sizeof(NodeHeapItem))
        return false;
    if (itemCapacity >= wanted)
        return true;
    // The old block stays valid when realloc fails, so the result is held apart until it is known
    // to be good.
    NodeHeapItem* grown = static_cast<NodeHeapItem*>(realloc(items, wanted * sizeof(NodeHeapItem)));
    if (!grown)
        return false;
    items = grown;
    itemCapacity = wanted;
    return true;
}

// Expects a node that is not queued yet, since the table holds one index per node. Both arrays
// grow before any item is written. Node 5 needs 6 entries, so an empty table grows to 8.
bool NodeHeap::Push(int node, float priority)
{
    KV_ASSERT(node >= 0);
    if (node < 0 || count == INT32_MAX)
        return false;
    size_t needed = static_cast<size_t>(node) + 1;
    if (positionCapacity < needed)
    {
        size_t grownCapacity = NextPowerOfTwo(static_cast<long long>(needed));
        if (grownCapacity == 0 || grownCapacity > SIZE_MAX / sizeof(int))
            return false;
        int* grown = static_cast<int*>(realloc(positions, grownCapacity * sizeof(int)));
        if (!grown)
            return false;
        for (size_t i = positionCapacity; i < grownCapacity; ++i)
            grown[i] = -1;
        positions = grown;
        positionCapacity = grownCapacity;
    }
    if (!GrowItems(static_cast<size_t>(count) + 1))
        return false;
    items[count].priority = priority;
    items[count].node = node;
    positions[node] = count;
    ++count;
    SiftUp(count - 1);
    return true;
}

bool NodeHeap::PushUnsorted(int node, float priority)
{
    if (count == INT32_MAX || !GrowItems(static_cast<size_t>(count) + 1))
        return false;
    items[count].priority = priority;
    items[count].node = node;
    ++count;
    return true;
}

void NodeHeap::SwapItems(int a, int b)
{
    NodeHeapItem t = items[a];
    items[a] = items[b];
    items[b] = t;
    positions[items[a].node] = a;
    positions[items[b].node] = b;
}

void NodeHeap::SiftUp(int i)
{
    while (i > 0)
    {
        int parent = (i - 1) / 2;
        if (items[i].priority > items[parent].priority)
            break;
        SwapItems(i, parent);
        i = parent;
    }
}

void NodeHeap::SiftDown(int i)
{
    // Children are computed in 64 bits: 2i + 1 overflows int for the largest heaps.
    long long child = 2LL * i + 1;
    while (child < count)
    {
        if (child + 1 < count && items[child].priority > items[child + 1].priority)
            ++child;
        if (items[child].priority > items[i].priority)
            break;
        SwapItems(i, static_cast<int>(child));
        i = static_cast<int>(child);
        child = 2LL * i + 1;
    }
}

// The last item fills the hole at the root and sinks to its place. The old root's entry is cleared
// first, while items[0] still names it.
void NodeHeap::PopMin()
{
    if (count <= 0)
        return;
    positions[items[0].node] = -1;
    --count;
    if (count == 0)
        return;
    items[0] = items[count];
    positions[items[0].node] = 0;
    SiftDown(0);
}

bool NodeHeap::Contains(int node) const
{
    if (node < 0 || static_cast<size_t>(node) >= positionCapacity)
        return false;
    int p = positions[node];
    return p != -1 && p < count;
}

float NodeHeap::GetPriority(int node) const
{
    KV_ASSERT(Contains(node));
    if (!Contains(node))
        return 0.0f;
    return items[positions[node]].priority;
}

void NodeHeap::Reprioritise(int node, float priority)
{
    KV_ASSERT(Contains(node));
    if (!Contains(node))
        return;
    int i = positions[node];
    float old = items[i].priority;
    items[i].priority = priority;
    // A raised value can only break the order with the children and a lowered one only with the
    // parent, so one sift is enough.
    if (priority > old)
        SiftDown(i);
    else if (priority < old)
        SiftUp(i);
}

// Lowers the node to -2^31 so that it rises to the root, then pops it. This needs queued
// priorities above that value.
void NodeHeap::Remove(int node)
{
    if (!Contains(node))
        return;
    Reprioritise(node, -2147483648.0f);
    PopMin();
}
