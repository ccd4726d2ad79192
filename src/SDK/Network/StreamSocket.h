#pragma once
// Plain TCP streams for the room-server connection and the room server itself. The engine declares them here;
// the platform layer (platforms/linux/StreamSocket.cpp) makes them. IPv4 only.
//
// Addresses are IPv4 values in host order (127.0.0.1 is 0x7F000001). A connected stream never blocks on
// Receive (it answers what is there); Send writes the whole buffer or fails. Nothing raises SIGPIPE.
#include <cstdint>

class StreamSocket
{
public:
    virtual ~StreamSocket() = default;
    // Connects to a dotted IPv4 address or a host name (first IPv4 address), waiting at most timeoutMs.
    // false when the name does not resolve, the peer refuses or the time runs out.
    virtual bool Connect(const char* host, int port, int timeoutMs) = 0;
    // Sends every byte (waiting while the peer's window is full): false when the stream failed.
    virtual bool Send(const void* data, int length) = 0;
    // Bytes received (up to size), 0 when nothing waits, -1 when the peer closed or the stream failed.
    virtual int Receive(void* buffer, int size) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // The peer's address and port once connected (host order).
    virtual uint32_t GetPeerAddress() const = 0;
    virtual int GetPeerPort() const = 0;
};

class StreamListener
{
public:
    virtual ~StreamListener() = default;
    // Listens on 127.0.0.1 only, on the port (0: a free one the system picks). false when the port is taken.
    virtual bool Listen(int port) = 0;
    // The port listened on (host order), 0 before Listen succeeded.
    virtual int GetPort() const = 0;
    // The bound address (host order): always 127.0.0.1 once listening.
    virtual uint32_t GetAddress() const = 0;
    // A waiting connection as a new stream (the caller owns it), null when none waits.
    virtual StreamSocket* Accept() = 0;
    virtual void Close() = 0;
};

// New, unconnected objects; the caller deletes them.
StreamSocket* CreateStreamSocket();
StreamListener* CreateStreamListener();

// "a.b.c.d" of a host-order address.
void FormatIPv4(uint32_t address, char* out, int size);
// A dotted IPv4 text as a host-order address; false when it does not read as one.
bool ParseIPv4(const char* text, uint32_t* address);
