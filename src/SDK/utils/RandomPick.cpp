/*
 * Draws distinct numbers through the global generator, so each call advances its sequence for
 * later users. One routine takes values out of a pool; the other swaps entries of an ordered list.
 */
#include "SDK/utils/RandomPick.h"

#include "SDK/DataStructures/Array.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"

void PickUniqueRandom(int low, int high, int n, int* out)
{
    if (!out)
        return;
    Array<int> left;
    for (int v = low; v < high; ++v)
        left.Add(v);
    int remaining = left.Length();
    for (int i = 0; i < n; ++i)
    {
        if (remaining <= 0)
        {
            KV_ASSERT_MSG(false, "Incorrect value for n [0]!\nExpression: n");
            continue;
        }
        int at = static_cast<int>(GlobalRandom().NextU32() % static_cast<uint32_t>(remaining));
        out[i] = left[at];
        // The last live value fills the gap, so the first remaining entries are exactly the values
        // not yet picked.
        left[at] = left[remaining - 1];
        --remaining;
    }
}

void ShuffledIndices(int n, int* out)
{
    if (!out)
        return;
    for (int i = 0; i < n; ++i)
        out[i] = i;
    if (n < 2)
        return;
    for (int s = 0; s < 2 * n; ++s)
    {
        int a = static_cast<int>(GlobalRandom().NextU32() % static_cast<uint32_t>(n));
        int b = a;
        // Ends only because n is at least 2 here; the early return above guarantees that.
        while (b == a)
            b = static_cast<int>(GlobalRandom().NextU32() % static_cast<uint32_t>(n));
        int t = out[a];
        out[a] = out[b];
        out[b] = t;
    }
}
