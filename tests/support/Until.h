#pragma once
// Waiting in tests on something another thread or process does.
#include <chrono>
#include <functional>
#include <thread>

// Asks done every pollMs milliseconds until it holds or the time is up; its last answer.
inline bool Until(const std::function<bool()>& done, double seconds, int pollMs = 50)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    return done();
}
