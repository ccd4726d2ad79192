/*
 * Runs the general containers through growth, removal, bad indexes and destruction. Objects that
 * count themselves show who deletes what, and a recorder stands in for the assert dialog so that a
 * test can check the reported text and then carry on with the same container. The recorder works
 * through a global list and a global override, so it has to be in place before the call that is
 * expected to report.
 */
#include "SDK/DataStructures/List.h"
#include "SDK/DataStructures/ManagedArray.h"
#include "SDK/DataStructures/PriorityQueue.h"
#include "SDK/DataStructures/Queue.h"
#include "SDK/DataStructures/SArray.h"
#include "SDK/DataStructures/Singleton.h"
#include "SDK/utils/Debug.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_reports;
// Keeps the text and answers "continue", so the code under test goes on past its failed check and
// the test can see what it returns.
int RecordReport(const char* text, const char*)
{
    g_reports.push_back(text);
    return ASSERT_ANSWER_CONTINUE;
}

// Installs the recorder for one scope with an empty list, and removes it even when an ASSERT
// leaves the test early.
struct ReportRecorder
{
    ReportRecorder()
    {
        g_reports.clear();
        SetAssertAnswerOverride(&RecordReport);
    }
    ~ReportRecorder() { SetAssertAnswerOverride(nullptr); }
};

// Goes up with each constructed item and down with each destroyed one; back at 0 means that the
// container deleted what it owned.
int g_itemsAlive = 0;
class CountedItem
{
public:
    CountedItem() { ++g_itemsAlive; }
    virtual ~CountedItem() { --g_itemsAlive; }
};

class Managed3 : public ManagedArray<Managed3, 3>
{
};

class OnlyOne : public Singleton<OnlyOne>
{
};

// Answers whether a goes before b, so the largest value leaves the queue first. Equal values give
// false both ways.
bool LargerFirst(const int* a, const int* b)
{
    return *a > *b;
}
}

TEST(SArray, GrowsBy16ThenDoublesAndOwnsItsItems)
{
    ReportRecorder recorder;
    {
        SArray<CountedItem> a;
        // Notes a capacity only when it changes, so 70 pushes leave just the growth steps.
        std::vector<int> capacities;
        for (int i = 0; i < 70; ++i)
        {
            a.PushItem(new CountedItem);
            if (capacities.empty() || capacities.back() != a.Capacity())
                capacities.push_back(a.Capacity());
        }
        EXPECT_EQ(capacities, (std::vector<int>{16, 32, 64, 128}));
        EXPECT_EQ(a.Length(), 70);
        EXPECT_NE(a.At(69), nullptr);
        EXPECT_TRUE(g_reports.empty());
        EXPECT_EQ(a.At(70), nullptr); // reported, then no read past the end
        EXPECT_EQ(g_reports.size(), 1u);
        EXPECT_NE(g_reports[0].find("Expression: index < m_size"), std::string::npos);
        a.Clear();
        EXPECT_EQ(g_itemsAlive, 0);
        // Refills the array after Clear, so the end of the block also tests the destructor on a
        // real item next to a null one.
        a.PushItem(new CountedItem);
        a.PushItem(nullptr); // null entries are allowed and skipped on delete
    }
    EXPECT_EQ(g_itemsAlive, 0);
}

TEST(ManagedArray, FullTableReportsAndLeavesTheExtraObjectUnregistered)
{
    ReportRecorder recorder;
    {
        Managed3 a, b, c;
        EXPECT_EQ(Managed3::ManagedCount(), 3);
        {
            // The table holds three, so the fourth object gets index 3, one past the last entry.
            // Its destruction must leave the three registered objects alone.
            Managed3 extra;
            EXPECT_EQ(g_reports.size(), 1u);
            EXPECT_EQ(extra.ManagedIndex(), 3);
        }
        EXPECT_EQ(Managed3::ManagedCount(), 3);
        EXPECT_EQ(Managed3::ManagedAt(0), &a);
        EXPECT_EQ(Managed3::ManagedAt(1), &b);
        EXPECT_EQ(Managed3::ManagedAt(2), &c);
    }
    EXPECT_EQ(Managed3::ManagedCount(), 0);
}

TEST(ManagedArray, DestroyingMovesTheLastEntryIntoTheFreedOne)
{
    // Lives on the heap so that it can go before the other two. The last entry, third, then moves
    // from index 2 to 0, and second stays at 1.
    Managed3* first = new Managed3;
    Managed3 second, third;
    delete first;
    EXPECT_EQ(Managed3::ManagedCount(), 2);
    EXPECT_EQ(Managed3::ManagedAt(0), &third);
    EXPECT_EQ(third.ManagedIndex(), 0);
    EXPECT_EQ(Managed3::ManagedAt(1), &second);
    // A copy registers as an object of its own and takes the next free index, not the index of its
    // source.
    Managed3 copy(second);
    EXPECT_EQ(copy.ManagedIndex(), 2);
}

TEST(Queue, GrowsWhenOneSlotWouldRemainAndKeepsOrderAcrossWrap)
{
    Queue<int> q;
    EXPECT_EQ(q.Capacity(), 32);
    // Move the head forward so the ring wraps before it grows.
    for (int i = 0; i < 20; ++i)
        q.Push(-1);
    for (int i = 0; i < 20; ++i)
        q.Pop();
    // With the head at slot 20, 31 elements fill slots 20 to 31 and then 0 to 18. One slot is
    // still free, so the capacity stays 32 until the next push.
    for (int i = 0; i < 31; ++i)
        q.Push(i);
    EXPECT_EQ(q.Capacity(), 32);
    q.Push(31); // the 32nd element
    EXPECT_EQ(q.Capacity(), 64);
    EXPECT_EQ(q.Length(), 32);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(q.Get(i), i);
    EXPECT_EQ(q.Peek(), 0);
    int expected = 0;
    for (int v : q)
        EXPECT_EQ(v, expected++);
    EXPECT_EQ(expected, 32);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(q.Pop(), i);
    EXPECT_TRUE(q.IsEmpty());
    // Reset has to drop a waiting element and also give up the grown ring of 64.
    q.Push(5);
    q.Reset();
    EXPECT_EQ(q.Length(), 0);
    EXPECT_EQ(q.Capacity(), 32);
}

TEST(Queue, EmptyPopAndBadIndexAreReportedAndSurvived)
{
    ReportRecorder recorder;
    Queue<int> q;
    // Pop, Peek and the two bad Get calls make one report each, four in all. The element pushed in
    // between must still come out at the end.
    q.Pop();
    q.Peek();
    EXPECT_EQ(q.Length(), 0);
    q.Push(1);
    EXPECT_EQ(q.Get(1), 0);
    EXPECT_EQ(q.Get(-3), 0);
    ASSERT_EQ(g_reports.size(), 4u);
    EXPECT_NE(g_reports[0].find("Unable to pop from empty queue."), std::string::npos);
    EXPECT_NE(g_reports[1].find("Unable to peek from empty queue."), std::string::npos);
    EXPECT_EQ(q.Pop(), 1);
}

TEST(PriorityQueue, PopsInOrderOfTheInstanceOrdering)
{
    ReportRecorder recorder;
    PriorityQueue<int> q(&LargerFirst);
    std::vector<int> values = {5, 1, 9, 3, 7, 9, 2, 8, 6, 4, 0};
    // Adds 40 values from 0 to 12 with many duplicates, which is why the loop below accepts equal
    // neighbours.
    for (int i = 0; i < 40; ++i)
        values.push_back(i * 7 % 13);
    // The queue holds pointers into the vector, so pushing starts only once the vector has stopped
    // growing.
    for (int& v : values)
        q.Push(&v);
    EXPECT_EQ(*q.Peek(), 12);
    int last = 1000;
    int popped = 0;
    while (!q.IsEmpty())
    {
        int v = *q.Pop();
        EXPECT_LE(v, last);
        last = v;
        ++popped;
    }
    EXPECT_EQ(popped, static_cast<int>(values.size()));
    // Popping the empty queue gives null and a single report, worded as a peek.
    EXPECT_EQ(q.Pop(), nullptr);
    EXPECT_EQ(g_reports.size(), 1u);
    EXPECT_NE(g_reports[0].find("Unable to peek from empty priority queue."), std::string::npos);
}

TEST(List, PositionsAndCursorFollowTheirCountingRules)
{
    List<int> l;
    EXPECT_EQ(l.PopFront(), 0);
    l.PushBack(2);
    l.PushBack(4);
    l.PushFront(1);
    l.InsertAt(3, 3);   // becomes the 3rd
    l.InsertAt(0, 0);   // n <= 1: first
    l.InsertAt(5, 100); // past the end: last
    std::vector<int> got;
    for (int v : l)
        got.push_back(v);
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // GetAt, IndexOf and Swap count from 0, whereas InsertAt and RemoveAt count from 1.
    EXPECT_EQ(l.GetAt(3), 3);
    EXPECT_EQ(l.IndexOf(4), 4);
    EXPECT_EQ(l.IndexOf(42), -1);

    l.RemoveAt(1);  // the 1st: 0
    l.RemoveAt(9);  // nothing
    // Removes by value, not by position: 1 2 3 4 5 becomes 1 2 3 5. The two swaps then give 5 2 3
    // 1 and 5 3 2 1.
    l.Remove(4);
    l.Swap(0, 3);   // 1 and 5
    l.Swap(1, 2);   // adjacent: 2 and 3
    got.clear();
    l.ResetCursor();
    for (int i = 0; i < l.Count(); ++i)
        got.push_back(l.Next());
    EXPECT_EQ(got, (std::vector<int>{5, 3, 2, 1}));
    EXPECT_EQ(l.Next(), 0); // end: cursor returns to the first
    EXPECT_EQ(l.Next(), 5);
    EXPECT_EQ(l.PopFront(), 5);
    l.Clear();
    EXPECT_TRUE(l.IsEmpty());
    EXPECT_FALSE(l.Contains(3));
}

TEST(Singleton, InstanceLivesWithTheObject)
{
    // Asking for the instance does not create one; it is null until an object exists and null
    // again after it is destroyed.
    EXPECT_EQ(OnlyOne::GetInstance(), nullptr);
    {
        OnlyOne one;
        EXPECT_EQ(OnlyOne::GetInstance(), &one);
    }
    EXPECT_EQ(OnlyOne::GetInstance(), nullptr);
}
