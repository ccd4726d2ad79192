#pragma once
// A small IPv4 socket object over BSD sockets: one TCP socket, or one UDP socket with broadcast enabled.
// The game's own traffic goes through the networking layer, not through this object.
//
// Contract: every call reports failure through its result (no exceptions, no process exit). The socket
// stays in blocking mode; callers ask Poll whether a Receive would find data. Sends never raise SIGPIPE.
#include <cstdint>
#include <netinet/in.h>

// Events written by PlatformSocket::Poll.
enum PlatformSocketEvent
{
    SOCKET_EVENT_CLOSED = 0,   // the peer closed the connection, or the socket holds an error
    SOCKET_EVENT_READABLE = 3, // data waits to be received
};

// Socket states.
enum PlatformSocketState
{
    SOCKET_STATE_CLOSED = 0,
    SOCKET_STATE_READY = 1, // connected or bound
    SOCKET_STATE_FAILED = 2,
};

using PlatformSocketAddress = sockaddr_in;

class PlatformSocket
{
public:
    explicit PlatformSocket(int udp = 0);
    ~PlatformSocket();
    PlatformSocket(const PlatformSocket&) = delete;
    PlatformSocket& operator=(const PlatformSocket&) = delete;

    // Chooses the kind of socket the next Open makes (1 = datagram with broadcast, 0 = stream).
    void SetUdp(int udp) { m_udp = udp ? 1 : 0; }
    // Closes an open socket first, then makes a new one. A socket that cannot be made leaves state 2.
    void Open();
    // Shuts the sending side down and closes the socket; state 0.
    void Close();
    // Closes the own socket and adopts the given descriptor (for instance one from accept); state 1.
    void Attach(int socketFd);

    // Looks the name up (IPv4 only); the first address becomes the peer and target address.
    // Returns that address in network order, or 0 when the name does not resolve.
    uint32_t Resolve(const char* hostName);
    // Opens a socket and connects it to the stored address and port: 0 on success, -1 on failure
    // (-1 at once, without connecting, when the address is 0).
    int Connect();
    // address in network order, port in host order.
    int ConnectTo(uint32_t address, int port);
    int ConnectToHost(const char* hostName, int port);
    // Dotted IPv4 text; a text that does not read as an address fails like address 0.
    int ConnectToText(const char* dottedAddress, int port);
    // Opens a socket and binds it to the port (host order) and address (network order, 0 = any).
    // Returns bind's result: 0 on success, -1 on failure (state 2).
    int Bind(int port, uint32_t address = 0);

    // Asks whether the socket has something to report, waiting 500 microseconds when wait is set.
    // Writes up to maximum events (PlatformSocketEvent) and returns their number.
    int Poll(int* outEvents, int maximum, bool wait);
    // Receive without taking the data off the queue. from (may be null) receives the sender's address.
    int Peek(void* buffer, int size, PlatformSocketAddress* from);
    // Returns the number of bytes received, 0 when a stream peer closed, -1 on error.
    int Receive(void* buffer, int size, PlatformSocketAddress* from);
    // Sends to the given address, or on the connected socket when to is null. Returns bytes sent or -1.
    int Send(const void* data, int length, const PlatformSocketAddress* to);

    // The peer's IPv4 address in network order.
    uint32_t GetPeerAddress() const { return m_peer.sin_addr.s_addr; }
    const PlatformSocketAddress& GetPeer() const { return m_peer; }
    // The bound port in host order once Bind succeeded (the system's choice when 0 was asked for).
    int GetBoundPort() const;
    int GetState() const { return m_state; }
    int GetSocket() const { return m_socket; }
    bool IsOpen() const { return m_socket >= 0; }

private:
    int m_socket = -1; // -1 when closed
    int m_port = 0;
    uint32_t m_address = 0;
    PlatformSocketAddress m_peer{};
    PlatformSocketAddress m_bind{};
    int m_udp = 0;
    int m_state = SOCKET_STATE_CLOSED;
};
