/*
 * Frames packets over one owned stream socket. Send puts four length bytes before the packet;
 * Receive gathers chunks in m_in until a whole frame stands at its front and takes one frame a
 * call. Connect and Adopt both close the former socket first, and Close also drops m_in, so
 * leftover bytes of an old stream never run into a new one.
 */
#include "SDK/Network/PacketStream.h"

#include "SDK/Network/StreamSocket.h"

#include <cstring>

PacketStream::~PacketStream() { Close(); }

bool PacketStream::Connect(const char* host, int port, int timeoutMs)
{
    Close();
    m_socket = CreateStreamSocket();
    if (m_socket->Connect(host, port, timeoutMs))
        return true;
    Close();
    return false;
}

void PacketStream::Adopt(StreamSocket* socket)
{
    // The socket belongs to this stream from here on and Close deletes it, so it must not be the
    // one already held.
    Close();
    m_socket = socket;
}

bool PacketStream::Send(const uint8_t* packet, int length)
{
    if (!m_socket || !m_socket->IsOpen() || length < 0 || length > MAX_FRAME || (length > 0 && !packet))
        return false;
    uint8_t frame[4 + MAX_FRAME];
    // Lowest byte first: a length of 300 goes out as 44, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
        frame[i] = static_cast<uint8_t>(static_cast<uint32_t>(length) >> (8 * i));
    if (length > 0)
        memcpy(frame + 4, packet, static_cast<size_t>(length));
    return m_socket->Send(frame, 4 + length);
}

PacketStream::ReceiveResult PacketStream::Receive(std::vector<uint8_t>& out)
{
    out.clear();
    if (!m_socket || !m_socket->IsOpen())
        return RECEIVE_LOST;
    for (;;)
    {
        if (m_in.size() >= 4)
        {
            const uint32_t length = uint32_t(m_in[0]) | uint32_t(m_in[1]) << 8 | uint32_t(m_in[2]) << 16 |
                                    uint32_t(m_in[3]) << 24;
            // Checked before waiting for the body, so a huge length never makes m_in grow.
            if (length > static_cast<uint32_t>(MAX_FRAME))
            {
                m_in.clear();
                return RECEIVE_LOST;
            }
            // A 5-byte packet needs 9 bytes here; whatever follows them starts the next frame and
            // stays.
            if (m_in.size() >= 4 + static_cast<size_t>(length))
            {
                out.assign(m_in.begin() + 4, m_in.begin() + 4 + length);
                m_in.erase(m_in.begin(), m_in.begin() + 4 + length);
                return RECEIVE_PACKET;
            }
        }
        uint8_t chunk[4096];
        // Read only while no whole frame waits: the buffer holds less than one frame and one chunk.
        const int got = m_socket->Receive(chunk, sizeof(chunk));
        if (got < 0)
            return RECEIVE_LOST;
        if (got == 0)
            return RECEIVE_NONE;
        m_in.insert(m_in.end(), chunk, chunk + got);
    }
}

void PacketStream::Close()
{
    if (m_socket)
    {
        m_socket->Close();
        delete m_socket;
    }
    m_socket = nullptr;
    m_in.clear();
}

bool PacketStream::IsOpen() const { return m_socket && m_socket->IsOpen(); }
uint32_t PacketStream::GetPeerAddress() const { return m_socket ? m_socket->GetPeerAddress() : 0; }
int PacketStream::GetPeerPort() const { return m_socket ? m_socket->GetPeerPort() : 0; }
