/*
 * Exercises a queue that hands out numbered tickets and grants them in order as steps pass. Users
 * take a ticket, poll TryGrant with it, and take a new one after a grant; the static UpdateAll
 * moves every live queue on by one step.
 */
#include "SDK/utils/RequestQueue.h"

#include <gtest/gtest.h>

#include <vector>

TEST(RequestQueue, TicketsSkipOneNumberAfterEveryFour)
{
    RequestQueue queue;
    std::vector<int> tickets;
    for (int i = 0; i < 12; ++i)
        tickets.push_back(queue.TakeTicket());
    // The numbers left out are 5, 10 and 15; the first run has just three because numbering starts
    // at 2.
    EXPECT_EQ(tickets, (std::vector<int>{2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14, 16}));
}

// Users that always wait with a ticket: one grant per step, and one step in five without any.
TEST(RequestQueue, OneGrantPerStepWithABubbleEveryFiveSteps)
{
    RequestQueue queue;
    const int userCount = 3;
    int ticket[userCount];
    for (int u = 0; u < userCount; ++u)
    {
        queue.AddUser();
        ticket[u] = -1;
    }
    std::vector<int> grantsPerStep;
    std::vector<int> grantOrder;
    for (int step = 0; step < 40; ++step)
    {
        // The step must advance before the users poll, since the grants counted below belong to
        // this step.
        RequestQueue::UpdateAll();
        int grants = 0;
        for (int u = 0; u < userCount; ++u)
        {
            if (ticket[u] == -1)
                ticket[u] = queue.TakeTicket();
            if (queue.TryGrant(ticket[u]))
            {
                grantOrder.push_back(ticket[u]);
                ticket[u] = -1;
                ++grants;
            }
            EXPECT_GE(queue.GetServed(), queue.GetLastTicket() - 2 * userCount);
        }
        grantsPerStep.push_back(grants);
    }
    int idle = 0;
    // The first ten steps are start-up and stay out of the rates.
    for (size_t i = 10; i < grantsPerStep.size(); ++i)
    {
        EXPECT_LE(grantsPerStep[i], 1);
        idle += grantsPerStep[i] == 0;
    }
    EXPECT_EQ(idle, 6); // steps 10..39: one in five
    for (size_t i = 1; i < grantOrder.size(); ++i)
        EXPECT_LT(grantOrder[i - 1], grantOrder[i]); // granted in ticket order
}

TEST(RequestQueue, LiveListFollowsConstructionAndUsersCount)
{
    const int before = RequestQueue::GetLiveQueueCount();
    {
        RequestQueue a;
        // Allocated on the heap so the newer queue can leave the live list while the older one
        // stays.
        auto* b = new RequestQueue();
        EXPECT_EQ(RequestQueue::GetLiveQueueCount(), before + 2);
        b->AddUser();
        b->AddUser();
        EXPECT_FALSE(b->RemoveUser());
        EXPECT_TRUE(b->RemoveUser());
        delete b;
        EXPECT_EQ(RequestQueue::GetLiveQueueCount(), before + 1);
    }
    EXPECT_EQ(RequestQueue::GetLiveQueueCount(), before);
}

TEST(RequestQueue, InvalidSettingsAreRefused)
{
    RequestQueue queue;
    queue.SetAttemptsPerFrame(0);
    queue.SetFrameBubble(-2);
    RequestQueue::UpdateAll();
    const int t = queue.TakeTicket();
    // The bound ends the loop even if the ticket is never served. The last update may have no
    // TryGrant after it, so the served number is checked instead.
    for (int step = 0; step < 4 && !queue.TryGrant(t); ++step)
        RequestQueue::UpdateAll();
    EXPECT_GE(queue.GetServed(), t);
}
