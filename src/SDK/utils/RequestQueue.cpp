/*
 * Rations work by comparing ticket numbers with a served counter that moves on once per step.
 * TakeTicket raises the last number issued, Update lets the served number follow it, and TryGrant
 * needs both a reached ticket and an attempt left in the step.
 */
#include "SDK/utils/RequestQueue.h"

#include "SDK/utils/Debug.h"

namespace
{
Array<RequestQueue*>* g_requestQueues = nullptr;

void RequestQueueReportError(const char* text, int line, bool* once)
{
    if (!*once && ReportAssert("ERROR", text, __FILE__, line, once))
        DebugBreakHere();
}
}

RequestQueue::RequestQueue()
{
    // The first queue creates the list and the last one destroyed deletes it, so it exists only
    // while queues do.
    if (!g_requestQueues)
        g_requestQueues = new Array<RequestQueue*>();
    g_requestQueues->Add(this);
}

RequestQueue::~RequestQueue()
{
    if (!g_requestQueues)
        return;
    g_requestQueues->Remove(this);
    if (g_requestQueues->IsEmpty())
    {
        delete g_requestQueues;
        g_requestQueues = nullptr;
    }
}

bool RequestQueue::RemoveUser()
{
    --m_users;
    return m_users <= 0;
}

// With the default settings the tickets run 2, 3, 4, 6, 7: the fourth call reaches 5, the
// countdown ends and one number is skipped.
int RequestQueue::TakeTicket()
{
    ++m_lastTicket;
    if (--m_bubbleCountdown <= 0)
    {
        m_bubbleCountdown = m_frameBubble;
        m_lastTicket += m_bubbleSize;
    }
    return m_lastTicket;
}

bool RequestQueue::TryGrant(int ticket)
{
    if (m_attemptsLeft > 0 && m_served >= ticket)
    {
        --m_attemptsLeft;
        return true;
    }
    return false;
}

void RequestQueue::Update()
{
    m_attemptsLeft = m_attemptsPerFrame;
    int next = m_served + m_attemptsPerFrame;
    // Served never passes the last ticket, or tickets not yet taken would be granted without
    // waiting.
    if (next > m_lastTicket)
        next = m_lastTicket;
    // Tickets held by users that went away are never asked for: served may not lag too far behind.
    const int floor = m_lastTicket - 2 * m_users;
    // With last ticket 20 and 3 users the floor is 14, so a served number of 5 jumps to 14 rather
    // than 6.
    m_served = next > floor ? next : floor;
}

void RequestQueue::UpdateAll()
{
    if (!g_requestQueues)
        return;
    for (RequestQueue* queue : *g_requestQueues)
        queue->Update();
}

int RequestQueue::GetLiveQueueCount() { return g_requestQueues ? g_requestQueues->Length() : 0; }

void RequestQueue::SetFrameBubble(int tickets)
{
    static bool once = false;
    if (tickets < 1)
    {
        RequestQueueReportError("Invalid frame bubble value.", __LINE__, &once);
        return;
    }
    // The running countdown is left alone; the new length applies from its next restart.
    m_frameBubble = tickets;
}

void RequestQueue::SetBubbleSize(int numbers)
{
    static bool once = false;
    if (numbers < 0)
    {
        RequestQueueReportError("Invalid frame bubble value.", __LINE__, &once);
        return;
    }
    m_bubbleSize = numbers;
}

void RequestQueue::SetAttemptsPerFrame(int attempts)
{
    static bool once = false;
    if (attempts < 1)
    {
        RequestQueueReportError("Invalid frame attempts value.", __LINE__, &once);
        return;
    }
    m_attemptsPerFrame = attempts;
}
