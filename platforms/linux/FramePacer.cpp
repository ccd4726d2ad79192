/*
 * Spaces passes by a running deadline in monotonic nanoseconds: Configure derives the period and
 * drops the old deadline, AfterSwap sleeps until the deadline and sets the next.
 */
#include "platforms/linux/FramePacer.h"

#include <cerrno>
#include <ctime>

namespace
{
constexpr int kDefaultRefreshHz = 60;
constexpr int64_t kNanosPerSecond = 1000000000LL;

int64_t PacerNow()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * kNanosPerSecond + ts.tv_nsec;
}

void PacerSleepUntil(int64_t ns)
{
    timespec until;
    until.tv_sec = static_cast<time_t>(ns / kNanosPerSecond);
    until.tv_nsec = static_cast<long>(ns % kNanosPerSecond);
    // The deadline is absolute, so repeating after a signal does not lengthen the wait.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR)
    {
    }
}
}

FramePacer::FramePacer(NowFn now, SleepUntilFn sleepUntil)
    : m_now(now ? now : &PacerNow), m_sleepUntil(sleepUntil ? sleepUntil : &PacerSleepUntil)
{
    Configure(0, false);
}

void FramePacer::Configure(int refreshHz, bool vsyncOn)
{
    const int hz = refreshHz > 0 ? refreshHz : kDefaultRefreshHz;
    m_period = kNanosPerSecond / hz;
    if (vsyncOn)
        m_period = m_period * 9 / 10;
    m_started = false;
}

void FramePacer::AfterSwap()
{
    int64_t now = m_now();
    if (m_started && now < m_next)
    {
        m_sleepUntil(m_next);
        now = m_next;
    }
    const bool onTime = m_started && now - m_next < m_period;
    // Counting from the deadline keeps small delays from adding up: with period 10, due at 100 and
    // reached at 103, the next is 110, not 113.
    m_next = onTime ? m_next + m_period : now + m_period;
    m_started = true;
}
