#pragma once
// One TCP stream cut into packets: each packet travels behind its length (uint32, little-endian). The room
// server and its clients speak through it. A frame longer than MAX_FRAME bytes is never buffered: it ends the
// stream as lost, so a peer cannot make the other side hold an unbounded packet.
#include <cstdint>
#include <vector>

class StreamSocket;

class PacketStream
{
public:
    static constexpr int MAX_FRAME = 8192;
    enum ReceiveResult
    {
        RECEIVE_NONE = 0,   // no whole packet waits
        RECEIVE_PACKET = 1, // one packet taken
        RECEIVE_LOST = 2,   // the peer closed, the stream failed, or a frame was too long
    };

    PacketStream() = default;
    ~PacketStream();
    PacketStream(const PacketStream&) = delete;
    PacketStream& operator=(const PacketStream&) = delete;

    // Closes what was open, then connects (blocking, at most timeoutMs).
    bool Connect(const char* host, int port, int timeoutMs);
    // Takes over a connected stream (the room server's accepted clients).
    void Adopt(StreamSocket* socket);
    // Writes the length and the packet; false when the stream is closed or failed.
    bool Send(const uint8_t* packet, int length);
    // Takes the next whole packet into out. A frame of length 0 is passed on as an empty packet.
    ReceiveResult Receive(std::vector<uint8_t>& out);
    void Close();
    bool IsOpen() const;
    uint32_t GetPeerAddress() const;
    int GetPeerPort() const;

private:
    StreamSocket* m_socket = nullptr;
    std::vector<uint8_t> m_in;
};
