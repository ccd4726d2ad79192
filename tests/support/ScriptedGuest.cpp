/*
 * Plays the guest's side of joining a match over a real transport. A test connects, waits for the
 * invitation, sends the join and later the ready report; what the host sends back comes in through
 * Drain, which the two waiting methods call in a loop. Drain notes four message kinds in flags
 * and, if asked, keeps each message, and Has answers from both. Nothing is received between calls,
 * so a test that uses StartConnect must call Drain or WaitFor itself.
 */
#include "support/ScriptedGuest.h"

#include "Game/Configs/StackCfg.h"
#include "Game/GameModes/GameModeCustomPlayers.h"
#include "Game/Network/GameNetFrame.h"
#include "Game/Network/GameNetMessages.h"
#include "SDK/GameMode/GameSetupSettings.h"
#include "SDK/utils/DataBuffer.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;
void NoStatus(const char*) {}
} // namespace

ScriptedGuest::ScriptedGuest()
{
    // The transport's status lines are for a player's screen.
    SetNetStatusHook(NoStatus);
    m_transmitter.CreateRandomPort();
}

ScriptedGuest::~ScriptedGuest()
{
    // Stops the transport while NoStatus is still hooked, so status lines sent during the shutdown
    // are swallowed too.
    Stop();
    SetNetStatusHook(nullptr);
}

bool ScriptedGuest::StartConnect(const char* address, int port)
{
    // The transport is started once and reused until Stop clears the flag. A true result means an
    // attempt was begun, not that the host answered.
    if (!m_started && m_transmitter.StartRakNet() != 0)
        return false;
    m_started = true;
    m_transmitter.Connect(address, port);
    return true;
}

bool ScriptedGuest::ConnectUntilInvited(const char* address, int port, double seconds,
                                        const std::function<bool()>& keepTrying)
{
    if (!m_started && m_transmitter.StartRakNet() != 0)
        return false;
    m_started = true;
    const auto giveUp = Clock::now() + std::chrono::duration<double>(seconds);
    // The time limit and keepTrying are checked only between attempts, so the call can overrun:
    // with 10 seconds given, an attempt begun at 9.9 may last until 17.9, plus the pause.
    while (Clock::now() < giveUp && keepTrying())
    {
        m_transmitter.Connect(address, port);
        const auto attemptEnd = Clock::now() + std::chrono::seconds(8);
        while (Clock::now() < attemptEnd)
        {
            Drain();
            if (Has(NET_MSG_JOIN_INVITE))
                return true;
            // Neither connecting nor connected means the attempt has failed, so the rest of its 8
            // seconds is not waited out.
            if (m_transmitter.GetMode() != NetTransmitter::MODE_CONNECTING && !m_transmitter.IsConnected())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return false;
}

void ScriptedGuest::Drain()
{
    m_transmitter.Update();
    int slot = -1;
    int length = 0;
    while (uint8_t* data = m_transmitter.PopPacket(&slot, &length))
    {
        // Counted before unpacking, so packets that yield no message are included.
        bytesReceived += static_cast<uint64_t>(length);
        const NetBytes message = UnpackNetFrame(data, length);
        if (!message.data || message.length < 1)
            continue;
        const uint8_t id = message.data[0];
        m_sawInvite = m_sawInvite || id == NET_MSG_JOIN_INVITE;
        m_sawReadyRequest = m_sawReadyRequest || id == NET_MSG_READY_REQUEST;
        m_sawState = m_sawState || id == NET_MSG_OBJECT_STATE;
        statesReceived += id == NET_MSG_OBJECT_STATE ? 1 : 0;
        // Only the first readable acceptance counts. If its setup cannot be read, the flag is
        // still set but the cid stays -1.
        if (id == NET_MSG_JOIN_ACCEPTED && !m_sawAccept)
        {
            NetJoinAccepted accepted;
            if (ReadGameNetMessage(message.data, message.length, accepted))
            {
                DataBuffer in(static_cast<const void*>(accepted.setup.data), accepted.setup.length);
                GameSetupSettings setup;
                if (setup.ReadBinary(in))
                    m_acceptedCid = setup.userCid;
                m_sawAccept = true;
            }
        }
        if (keepMessages)
            received.emplace_back(message.data, message.data + message.length);
    }
}

bool ScriptedGuest::Has(uint8_t id) const
{
    // These four are answered from flags, which work with keepMessages off and are not cleared by
    // Stop. Other ids are found only among the kept messages.
    switch (id)
    {
    case NET_MSG_JOIN_INVITE: return m_sawInvite;
    case NET_MSG_JOIN_ACCEPTED: return m_sawAccept;
    case NET_MSG_READY_REQUEST: return m_sawReadyRequest;
    case NET_MSG_OBJECT_STATE: return m_sawState;
    default: break;
    }
    for (const auto& m : received)
        if (!m.empty() && m[0] == id)
            return true;
    return false;
}

bool ScriptedGuest::WaitFor(uint8_t id, double seconds)
{
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    // With seconds at 0 the loop does not run, so the result is false even for a message that came
    // earlier.
    while (Clock::now() < end)
    {
        Drain();
        if (Has(id))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool ScriptedGuest::SendJoin(StackCfg& build, const char16_t* name, uint64_t userId)
{
    uint8_t join[2048];
    DataBuffer out(join, sizeof(join));
    out.WriteUInt8(NET_MSG_PLAYER_JOINED);
    out.WriteUInt32(NET_MARKER_PLAYER);
    WriteJoinRecord(out, build, name, userId, 0, 7, 0, 1500, 0);
    // A record that does not fit the buffer is not sent at all.
    if (out.Failed())
        return false;
    m_transmitter.Send(join, out.GetPos(), 0);
    bytesSent += static_cast<uint64_t>(out.GetPos()) + 1;
    return true;
}

void ScriptedGuest::SendReady()
{
    NetReady ready;
    uint8_t bytes[16];
    const int length = WriteGameNetMessage(bytes, sizeof(bytes), NET_MSG_READY, ready);
    m_transmitter.Send(bytes, length, 0);
    bytesSent += static_cast<uint64_t>(length) + 1;
}

int ScriptedGuest::AcceptedCid() const { return m_acceptedCid; }

void ScriptedGuest::Stop()
{
    m_transmitter.Stop();
    // Makes the next connect start the transport again.
    m_started = false;
}

bool ReadSampleGuestBuild(const std::string& buildDir, StackCfg& stack)
{
    std::ifstream sample(buildDir + "/data/configs/samples/sample_light.stack");
    std::string text;
    // Only the first line is used as the build; when it is missing or empty, stack is left as it
    // was.
    if (!std::getline(sample, text) || text.empty())
        return false;
    stack.FromText(text.c_str());
    return true;
}
