/*
 * Pins down the behaviour of Array that callers can rely on: when storage grows, moves or is kept,
 * how elements are ordered and copied, and what sorting records. Int arrays cover sizes and order,
 * while String arrays show whether element contents survive copying and reallocation.
 */
#include "SDK/DataStructures/Array.h"
#include "SDK/Strings/String.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Compares instead of subtracting, since a difference of two ints can overflow.
int CompareInts(const int* a, const int* b)
{
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}
}

TEST(Array, GrowthFollowsPowersOfTwoFrom32)
{
    // SetSize wants a capacity strictly above the count, so 32 gives 64 while 31 gives 32.
    // SetCapacity accepts an exact fit, so 32 stays 32, and it sets the count as well. A negative
    // size counts as zero.
    struct Case
    {
        bool setSize;
        int n;
        int capacity;
        int count;
    } cases[] = {
        {true, 32, 64, 32}, {true, 31, 32, 31}, {true, 64, 128, 64}, {true, -5, 0, 0}, {true, 0, 0, 0},
        {false, 32, 32, 32}, {false, 33, 64, 33}, {false, 64, 64, 64}, {false, 1, 32, 1},
    };
    for (const Case& c : cases)
    {
        Array<int> a;
        if (c.setSize)
            a.SetSize(c.n);
        else
            a.SetCapacity(c.n);
        EXPECT_EQ(a.capacity, c.capacity) << (c.setSize ? "SetSize " : "SetCapacity ") << c.n;
        EXPECT_EQ(a.Length(), c.count) << c.n;
    }
}

TEST(Array, SetSizeKeepsContentsButSetCapacityBeyondCapacityDropsThem)
{
    Array<String> a;
    for (int i = 0; i < 20; ++i)
        a.Add(String(i));
    a.SetSize(40); // grows 32 -> 64, copying
    EXPECT_EQ(a.capacity, 64);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(a[i].ToInt(), i);

    String* before = a.items;
    a.SetCapacity(10); // within the capacity: same storage, only the count changes
    EXPECT_EQ(a.items, before);
    EXPECT_EQ(a.Length(), 10);
    EXPECT_EQ(a[9].ToInt(), 9);

    a.SetCapacity(100); // beyond: fresh storage, nothing copied
    EXPECT_EQ(a.capacity, 128);
    EXPECT_EQ(a.Length(), 100);
    // An empty first element proves that the old "0" was not carried over.
    EXPECT_TRUE(a[0].IsEmpty());
}

TEST(Array, AddToFullArrayReallocatesAndKeepsElements)
{
    Array<int> a;
    // Makes count equal to capacity, so the next Add has to reallocate.
    a.SetCapacity(32);
    for (int i = 0; i < 32; ++i)
        a[i] = i * 3;
    a.Add(1000);
    EXPECT_EQ(a.capacity, 64);
    EXPECT_EQ(a.Length(), 33);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(a[i], i * 3);
    EXPECT_EQ(a.Last(), 1000);

    // Adding an element of the array itself while it grows must copy it before the storage moves.
    Array<String> s;
    s.SetCapacity(32);
    for (int i = 0; i < 32; ++i)
        s[i] = String(i);
    s.Add(s[5]);
    EXPECT_EQ(s.Last().ToInt(), 5);
}

TEST(Array, RemoveInsertAndFrontOperationsKeepOrder)
{
    Array<int> a;
    int values[] = {1, 2, 3, 2, 4};
    a.Assign(values, 5);
    // Remove takes a value, not an index: 9 is not among the elements, so nothing changes.
    a.Remove(9);
    EXPECT_EQ(a.Length(), 5);
    a.Remove(2); // only the first 2
    std::vector<int> got(a.begin(), a.end());
    EXPECT_EQ(got, (std::vector<int>{1, 3, 2, 4}));

    // From 1, 3, 2, 4 the insertion gives 1, 7, 3, 2, 4, and PushFront then puts 0 before it.
    a.Insert(1, 7);
    a.PushFront(0);
    a.RemoveAt(99); // ignored
    a.RemoveAt(-1); // ignored
    got.assign(a.begin(), a.end());
    EXPECT_EQ(got, (std::vector<int>{0, 1, 7, 3, 2, 4}));
    EXPECT_TRUE(a.Contains(7));
    EXPECT_EQ(a.PopFront(), 0);
    EXPECT_EQ(a.Pop(), 4);
    got.assign(a.begin(), a.end());
    EXPECT_EQ(got, (std::vector<int>{1, 7, 3, 2}));

    Array<int> empty;
    // Popping an empty array yields a zero value and must not drive the count below zero.
    EXPECT_EQ(empty.PopFront(), 0);
    EXPECT_EQ(empty.Length(), 0);
}

TEST(Array, ClearKeepsStorageFreeReleasesIt)
{
    Array<int> a;
    a.Add(1);
    a.Clear();
    EXPECT_EQ(a.Length(), 0);
    EXPECT_EQ(a.capacity, 32);
    EXPECT_NE(a.items, nullptr);
    a.Free();
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(a.items, nullptr);
}

TEST(Array, CopiesAreDeepAndIndependent)
{
    Array<String> a;
    a.Add("one");
    a.Add("two");
    Array<String> b(a);
    Array<String> c;
    c = a;
    // Changed only after both copies exist, so storage shared with b or c would show up here.
    a[0] = "changed";
    EXPECT_TRUE(b[0].Equals("one"));
    EXPECT_TRUE(c[1].Equals("two"));
    EXPECT_EQ(c.Length(), 2);
    c = c; // self-assignment keeps the contents
    EXPECT_TRUE(c[0].Equals("one"));
    // The cast to an rvalue reference selects the move constructor, which must leave b empty.
    Array<String> moved(static_cast<Array<String>&&>(b));
    EXPECT_EQ(b.Length(), 0);
    EXPECT_TRUE(moved[1].Equals("two"));
}

TEST(Array, SortOrdersAndRecordsFormerPositions)
{
    Array<int> empty;
    empty.Sort(CompareInts);
    EXPECT_EQ(empty.Length(), 0);

    Array<int> one;
    one.Add(42);
    one.Sort(CompareInts);
    EXPECT_EQ(one[0], 42);
    // sortIndex[k] holds the position that the element now at k had before sorting.
    EXPECT_EQ(one.sortIndex[0], 0);

    // Holds a negative number and the duplicates 3 and 5.
    const int input[] = {5, 3, 9, 1, 5, 7, 0, 2, 8, 3, 6, 4, 11, -1, 10};
    const int n = static_cast<int>(sizeof(input) / sizeof(input[0]));
    Array<int> a;
    a.Assign(input, n);
    a.Sort(CompareInts);
    std::vector<int> expected(input, input + n);
    std::sort(expected.begin(), expected.end());
    for (int k = 0; k < n; ++k)
    {
        EXPECT_EQ(a[k], expected[k]);
        // Looks up the value through the recorded position, so equal elements may come out in
        // either order. For k = 0 the value is -1 and its former position 13.
        EXPECT_EQ(input[a.sortIndex[k]], a[k]) << "sort index entry " << k;
    }

    // Already sorted and reverse-sorted input of some size.
    Array<int> big;
    for (int i = 0; i < 2000; ++i)
        big.Add(2000 - i);
    big.Sort(CompareInts);
    // ASSERT ends the test at the first wrong element instead of reporting up to 2000 failures.
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(big[i], i + 1);
    // The smallest value, 1, was added last, at position 1999.
    EXPECT_EQ(big.sortIndex[0], 1999);
}
