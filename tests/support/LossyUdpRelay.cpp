/*
 * Passes UDP datagrams between one guest and one host over a single loopback socket, losing,
 * doubling and delaying them on the way. Start binds the socket and launches a thread on Run,
 * which gathers arrivals into a list of held copies, each with a due time and a destination, and
 * sends those whose time has come. The socket and target port are set before the thread starts and
 * stay unchanged until Stop has joined it; the quit flag and the counters are atomic because both
 * threads use them.
 */
#include "support/LossyUdpRelay.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

struct Held
{
    Clock::time_point due;
    sockaddr_in to;
    std::vector<uint8_t> bytes;
};
} // namespace

bool LossyUdpRelay::Start(int targetPort, const Faults& faults, uint32_t seed)
{
    // Ends an earlier run first, since assigning to a std::thread that is still joinable would
    // terminate the program.
    Stop();
    m_socket = socket(AF_INET, SOCK_DGRAM, 0);
    if (m_socket < 0)
        return false;
    sockaddr_in bind{};
    bind.sin_family = AF_INET;
    bind.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind.sin_port = 0;
    socklen_t length = sizeof(bind);
    if (::bind(m_socket, reinterpret_cast<sockaddr*>(&bind), sizeof(bind)) != 0 ||
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&bind), &length) != 0)
    {
        close(m_socket);
        m_socket = -1;
        return false;
    }
    m_port = ntohs(bind.sin_port);
    m_targetPort = targetPort;
    m_quit.store(false);
    m_thread = std::thread(&LossyUdpRelay::Run, this, faults, seed);
    return true;
}

void LossyUdpRelay::Stop()
{
    // The thread must be joined before the socket closes, because Run polls and sends on it
    // without a lock.
    m_quit.store(true);
    if (m_thread.joinable())
        m_thread.join();
    if (m_socket >= 0)
        close(m_socket);
    m_socket = -1;
}

void LossyUdpRelay::Run(Faults faults, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> delay(0, faults.maxDelayMs > 0 ? faults.maxDelayMs : 0);
    sockaddr_in host{};
    host.sin_family = AF_INET;
    host.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    host.sin_port = htons(static_cast<uint16_t>(m_targetPort));
    sockaddr_in guest{};
    bool haveGuest = false;
    std::vector<Held> held;
    uint8_t buffer[65536];
    while (!m_quit.load())
    {
        pollfd wait{m_socket, POLLIN, 0};
        // The 1 ms limit brings the loop back to due datagrams and the quit flag even when nothing
        // arrives.
        poll(&wait, 1, 1);
        while (true)
        {
            sockaddr_in from{};
            socklen_t fromLength = sizeof(from);
            const ssize_t n = recvfrom(m_socket, buffer, sizeof(buffer), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                                       &fromLength);
            if (n < 0)
                break;
            const bool fromHost = from.sin_port == host.sin_port && from.sin_addr.s_addr == host.sin_addr.s_addr;
            if (!fromHost && !haveGuest)
            {
                guest = from;
                haveGuest = true;
            }
            if (!fromHost && (from.sin_port != guest.sin_port || from.sin_addr.s_addr != guest.sin_addr.s_addr))
                continue;
            if (fromHost && !haveGuest)
                continue;
            if (unit(random) < faults.drop)
            {
                m_dropped.fetch_add(1);
                continue;
            }
            const int copies = unit(random) < faults.duplicate ? 2 : 1;
            // Each copy draws its own delay, so datagrams can overtake each other: one held 30 ms
            // leaves after one that came 5 ms later and drew 2 ms.
            for (int c = 0; c < copies; ++c)
                held.push_back(Held{Clock::now() + std::chrono::milliseconds(delay(random)), fromHost ? guest : host,
                                    std::vector<uint8_t>(buffer, buffer + n)});
        }
        const Clock::time_point now = Clock::now();
        for (size_t i = 0; i < held.size();)
        {
            if (held[i].due > now)
            {
                ++i;
                continue;
            }
            sendto(m_socket, held[i].bytes.data(), held[i].bytes.size(), 0, reinterpret_cast<sockaddr*>(&held[i].to),
                   sizeof(held[i].to));
            m_forwarded.fetch_add(1);
            // The next entry moves into index i, so i stays put here.
            held.erase(held.begin() + static_cast<long>(i));
        }
    }
}
