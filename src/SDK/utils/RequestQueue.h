#pragma once
// Spreads costly per-object work over update steps. Users sharing a queue take numbered tickets; each step
// the queue grants at most AttemptsPerFrame tickets, in order, and after every FrameBubble tickets it
// skips BubbleSize numbers, which leaves a step without any grant. The game mode calls UpdateAll once per
// update step, after its actors.
//
// A user's step: when its ticket is -1 take one; if TryGrant(ticket) set it back to -1 and do the work,
// otherwise try again next step with the same ticket.
// Main thread only. Every live queue is listed in one process-wide list for UpdateAll.
#include "SDK/DataStructures/Array.h"

class RequestQueue
{
public:
    RequestQueue();
    ~RequestQueue();
    RequestQueue(const RequestQueue&) = delete;
    RequestQueue& operator=(const RequestQueue&) = delete;

    void AddUser() { ++m_users; }
    // True when no user is left: the caller then destroys the queue.
    bool RemoveUser();

    int TakeTicket();
    bool TryGrant(int ticket);

    // Starts a new step for every live queue.
    static void UpdateAll();
    static int GetLiveQueueCount();

    // Values below 1 (0 for the bubble size) are reported and not stored.
    void SetFrameBubble(int tickets);
    void SetBubbleSize(int numbers);
    void SetAttemptsPerFrame(int attempts);

    int GetUsers() const { return m_users; }
    int GetLastTicket() const { return m_lastTicket; }
    int GetServed() const { return m_served; }

private:
    void Update();

    int m_frameBubble = 4;
    int m_bubbleSize = 1;
    int m_attemptsPerFrame = 1;
    int m_users = 0;
    int m_attemptsLeft = 1;
    int m_lastTicket = 1;
    int m_bubbleCountdown = 4;
    int m_served = 0;
};
