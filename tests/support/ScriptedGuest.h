#pragma once
// A match guest driven by a test over the real transport: it connects to a host on this machine, collects
// what the host sends (frames unpacked), sends its join with a given build and its ready report, and reads the
// cid the host's acceptance gave it. Nothing of the game runs behind it: no mode, no objects. Main thread.
#include "SDK/Network/NetTransmitter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class StackCfg;

// The generated sample build a scripted guest joins with (data/configs/samples/sample_light.stack under the
// build folder); false when the file cannot be read. The card data must be loaded for the build to mean anything.
bool ReadSampleGuestBuild(const std::string& buildDir, StackCfg& stack);

class ScriptedGuest
{
public:
    ScriptedGuest();
    ~ScriptedGuest();
    // Connects until the host's invitation arrives: a host still loading refuses at once, so the guest tries
    // again every half second while the time lasts and keepTrying answers true. True when invited.
    bool ConnectUntilInvited(const char* address, int port, double seconds, const std::function<bool()>& keepTrying);
    // Starts the transport and connects once, without waiting (for a test that steps the host in between).
    bool StartConnect(const char* address, int port);
    // One receive pass: every packet of the host appended to received.
    void Drain();
    bool Has(uint8_t id) const;
    // Drains until a message with that id is there; false when the time ran out.
    bool WaitFor(uint8_t id, double seconds);
    // Message 0 with the build (rating 1500, no group).
    bool SendJoin(StackCfg& build, const char16_t* name, uint64_t userId);
    // Message 35.
    void SendReady();
    // The cid of the host's acceptance (message 2's setup); -1 before it.
    int AcceptedCid() const;
    bool IsConnected() const { return m_transmitter.IsConnected(); }
    // Connecting or connected.
    bool IsTrying() const
    {
        return m_transmitter.IsConnected() || m_transmitter.GetMode() == NetTransmitter::MODE_CONNECTING;
    }
    // Orderly leave.
    void Stop();

    // Keeps only the counts of what arrives, not the messages (long runs).
    bool keepMessages = true;
    std::vector<std::vector<uint8_t>> received;
    uint64_t bytesReceived = 0; // packet bytes as they came, frames included
    uint64_t bytesSent = 0;
    int statesReceived = 0; // message 3s

private:
    NetTransmitter m_transmitter;
    bool m_started = false;
    bool m_sawInvite = false;
    bool m_sawAccept = false;
    bool m_sawReadyRequest = false;
    bool m_sawState = false;
    int m_acceptedCid = -1;
};
