#pragma once
// Binary min-heap of (priority, node) items with a position table per node, used as the open queue of the
// grid path search. Plain C storage (malloc/realloc/free), owned by the heap and released by Destroy.
//
// Contract: node numbers are non-negative ints. Decrease- and increase-key are O(log n) through the
// position table; Contains is constant time. Ties are resolved the same way on every run: an item equal to
// its parent rises above it, an item equal to its smaller child sinks below it, equal children yield the
// left one. Operations that would need memory report failure through their result instead of ending the
// process; a failed Push leaves the heap as it was.
#include <cstddef>

// The smallest power of two strictly above v; 0 for a negative v.
size_t NextPowerOfTwo(long long v);

struct NodeHeapItem
{
    float priority;
    int node;
};
static_assert(sizeof(NodeHeapItem) == 8, "heap items are (float, int) pairs");

struct NodeHeap
{
    int count;
    size_t itemCapacity;     // in items
    NodeHeapItem* items;
    int* positions;          // per node: its index in items, -1 when not queued
    size_t positionCapacity; // in entries

    // A zeroed heap, or null when memory runs out.
    static NodeHeap* Create();
    void Destroy();
    // Empties the heap and keeps its storage for the next use.
    void Clear();

    // False when memory runs out (nothing changes then).
    bool Push(int node, float priority);
    // Appends without positions or sifting; not used by the search.
    bool PushUnsorted(int node, float priority);
    // The root item; only meaningful while count > 0.
    const NodeHeapItem& Top() const { return items[0]; }
    void PopMin();
    bool Contains(int node) const;
    // The queued priority of a node that Contains reports.
    float GetPriority(int node) const;
    void Reprioritise(int node, float priority);
    void Remove(int node);
    bool IsEmpty() const { return count <= 0; }

    bool GrowItems(size_t n);
    void SiftUp(int i);
    void SiftDown(int i);

private:
    void SwapItems(int a, int b);
};
