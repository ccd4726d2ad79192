#pragma once
// A UDP relay on 127.0.0.1 that stands between a match guest and its host and mistreats the traffic the way a bad
// network does: each datagram, in either direction, is dropped, sent twice or held back, by a seeded generator, so
// runs repeat. The first peer that sends to the relay is the guest; the host is the target given at the start.
// Runs its own thread until destroyed.
#include <atomic>
#include <cstdint>
#include <thread>

class LossyUdpRelay
{
public:
    struct Faults
    {
        double drop = 0.0;      // share of datagrams lost
        double duplicate = 0.0; // share sent twice
        int maxDelayMs = 0;     // each datagram held back 0..maxDelayMs
    };

    LossyUdpRelay() = default;
    ~LossyUdpRelay() { Stop(); }
    LossyUdpRelay(const LossyUdpRelay&) = delete;
    LossyUdpRelay& operator=(const LossyUdpRelay&) = delete;

    // Binds a free port of 127.0.0.1 and starts relaying to targetPort there; false when no socket could be made.
    bool Start(int targetPort, const Faults& faults, uint32_t seed);
    void Stop();
    // The port guests connect to.
    int GetPort() const { return m_port; }
    int GetDropped() const { return m_dropped.load(); }
    int GetForwarded() const { return m_forwarded.load(); }

private:
    void Run(Faults faults, uint32_t seed);

    int m_socket = -1;
    int m_port = 0;
    int m_targetPort = 0;
    std::atomic<bool> m_quit{false};
    std::atomic<int> m_dropped{0};
    std::atomic<int> m_forwarded{0};
    std::thread m_thread;
};
