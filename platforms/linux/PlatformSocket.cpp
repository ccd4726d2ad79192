/*
 * Opens, connects, binds, polls and transfers data on a single IPv4 descriptor. The connect
 * variants settle the target address and port and then go through Connect, which gets a fresh
 * descriptor from Open; Bind does the same with a local address. Open and Attach first close what
 * was held before, so an object owns at most one descriptor, and the destructor releases it.
 * m_state records how connecting or binding went, but polling and transfers test the descriptor
 * instead.
 */
#include "platforms/linux/PlatformSocket.h"
#include "SDK/utils/Debug.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

PlatformSocket::PlatformSocket(int udp) : m_udp(udp ? 1 : 0) {}

PlatformSocket::~PlatformSocket() { Close(); }

void PlatformSocket::Open()
{
    Close();
    int fd = -1;
    if (m_udp)
    {
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd >= 0)
        {
            // Without this option the system refuses datagrams sent to a broadcast address.
            int on = 1;
            setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on));
        }
    }
    else
    {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    }
    if (fd < 0)
    {
        m_state = SOCKET_STATE_FAILED;
        return;
    }
    // m_state is not raised here: READY comes from Connect, Bind or Attach.
    m_socket = fd;
}

void PlatformSocket::Close()
{
    if (m_socket < 0)
        return;
    shutdown(m_socket, SHUT_WR);
    close(m_socket);
    // The -1 makes a second Close, or the destructor after it, do nothing; closing the old number
    // again could hit an unrelated file that has since received it.
    m_socket = -1;
    m_state = SOCKET_STATE_CLOSED;
}

void PlatformSocket::Attach(int socketFd)
{
    // Ownership passes to this object, so the caller must not close socketFd afterwards.
    Close();
    m_socket = socketFd;
    m_state = SOCKET_STATE_READY;
}

uint32_t PlatformSocket::Resolve(const char* hostName)
{
    if (!hostName || !*hostName)
        return 0;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(hostName, nullptr, &hints, &found) != 0 || !found)
        return 0;
    uint32_t address = 0;
    for (addrinfo* it = found; it; it = it->ai_next)
    {
        if (it->ai_family == AF_INET && it->ai_addr)
        {
            address = reinterpret_cast<const sockaddr_in*>(it->ai_addr)->sin_addr.s_addr;
            break;
        }
    }
    freeaddrinfo(found);
    // A failed lookup leaves m_address and m_peer as they were.
    if (address == 0)
        return 0;
    m_address = address;
    m_peer.sin_family = AF_INET;
    m_peer.sin_addr.s_addr = address;
    return address;
}

int PlatformSocket::Connect()
{
    Open();
    m_peer = PlatformSocketAddress{};
    m_peer.sin_family = AF_INET;
    // htons puts the port in network order: 80 is stored as the bytes 0x00 0x50. The cast keeps
    // the low 16 bits, so ports must lie in 0 to 65535.
    m_peer.sin_port = htons(static_cast<uint16_t>(m_port));
    m_peer.sin_addr.s_addr = m_address;
    // Linux would take a connection to address 0 as one to the local machine, so it is refused
    // here.
    if (m_address == 0 || m_socket < 0)
        return -1;
    if (connect(m_socket, reinterpret_cast<const sockaddr*>(&m_peer), sizeof(m_peer)) != 0)
    {
        m_state = SOCKET_STATE_FAILED;
        return -1;
    }
    m_state = SOCKET_STATE_READY;
    return 0;
}

int PlatformSocket::ConnectTo(uint32_t address, int port)
{
    m_address = address;
    m_port = port;
    return Connect();
}

int PlatformSocket::ConnectToHost(const char* hostName, int port)
{
    // Resolve does not touch m_address when it fails; clearing it first makes an unknown name fail
    // in Connect instead of reaching the previous host.
    m_address = 0;
    Resolve(hostName);
    m_port = port;
    return Connect();
}

int PlatformSocket::ConnectToText(const char* dottedAddress, int port)
{
    in_addr parsed{};
    // inet_pton returns 1 only for a complete dotted address and writes it in network order;
    // "10.0.0" gives 0, which Connect refuses.
    m_address = (dottedAddress && inet_pton(AF_INET, dottedAddress, &parsed) == 1) ? parsed.s_addr : 0;
    m_port = port;
    return Connect();
}

int PlatformSocket::Bind(int port, uint32_t address)
{
    Open();
    m_bind = PlatformSocketAddress{};
    m_bind.sin_family = AF_INET;
    m_bind.sin_port = htons(static_cast<uint16_t>(port));
    m_bind.sin_addr.s_addr = address ? address : htonl(INADDR_ANY);
    if (m_socket < 0)
        return -1;
    int result = bind(m_socket, reinterpret_cast<const sockaddr*>(&m_bind), sizeof(m_bind));
    m_state = result == 0 ? SOCKET_STATE_READY : SOCKET_STATE_FAILED;
    return result;
}

int PlatformSocket::GetBoundPort() const
{
    if (m_socket < 0)
        return 0;
    // The port is asked from the system because m_bind still holds 0 when the system picked it.
    sockaddr_in local{};
    socklen_t size = sizeof(local);
    if (getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return 0;
    return ntohs(local.sin_port);
}

int PlatformSocket::Poll(int* outEvents, int maximum, bool wait)
{
    if (m_socket < 0 || !outEvents || maximum <= 0)
        return 0;
    // poll instead of select: descriptors above FD_SETSIZE would overrun an fd_set.
    pollfd entry{};
    entry.fd = m_socket;
    entry.events = POLLIN;
    // The second field counts nanoseconds: 500000 is half a millisecond, finer than the whole
    // milliseconds poll accepts, hence ppoll.
    timespec timeout{0, wait ? 500000 : 0};
    int ready = ppoll(&entry, 1, &timeout, nullptr);
    if (ready < 0)
    {
        // A wait interrupted by a signal also ends here and counts as no events.
        DebugLog("\nkevent error: %s", strerror(errno));
        return 0;
    }
    if (ready == 0)
        return 0;
    // POLLHUP and POLLERR are reported even though only POLLIN was asked for.
    bool readable = (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    int count = 0;
    if (readable)
    {
        int pending = 0;
        // A stream that is readable with no bytes queued has reached its end, so closed is
        // reported alone.
        if (ioctl(m_socket, FIONREAD, &pending) == 0 && pending == 0)
        {
            outEvents[0] = SOCKET_EVENT_CLOSED;
            return 1;
        }
    }
    // With one entry, ready is 1 and the loop runs once. It can write closed and then readable;
    // with maximum 1 the second is dropped. Reading SO_ERROR also clears the stored error.
    for (int round = 0; round < ready && count < maximum; ++round)
    {
        int error = 0;
        socklen_t size = sizeof(error);
        if (getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error != 0 && error != EWOULDBLOCK)
            outEvents[count++] = SOCKET_EVENT_CLOSED;
        if (readable && count < maximum)
            outEvents[count++] = SOCKET_EVENT_READABLE;
    }
    return count;
}

int PlatformSocket::Peek(void* buffer, int size, PlatformSocketAddress* from)
{
    if (m_socket < 0 || !buffer || size <= 0)
        return -1;
    socklen_t fromSize = sizeof(PlatformSocketAddress);
    return static_cast<int>(recvfrom(m_socket, buffer, static_cast<size_t>(size), MSG_PEEK,
                                     reinterpret_cast<sockaddr*>(from), from ? &fromSize : nullptr));
}

int PlatformSocket::Receive(void* buffer, int size, PlatformSocketAddress* from)
{
    if (m_socket < 0 || !buffer || size <= 0)
        return -1;
    // On a datagram socket, bytes that do not fit in the buffer are lost with the rest of that
    // datagram.
    socklen_t fromSize = sizeof(PlatformSocketAddress);
    return static_cast<int>(recvfrom(m_socket, buffer, static_cast<size_t>(size), 0,
                                     reinterpret_cast<sockaddr*>(from), from ? &fromSize : nullptr));
}

int PlatformSocket::Send(const void* data, int length, const PlatformSocketAddress* to)
{
    // Length 0 is allowed, since an empty datagram is valid.
    if (m_socket < 0 || !data || length < 0)
        return -1;
    if (to)
        return static_cast<int>(sendto(m_socket, data, static_cast<size_t>(length), MSG_NOSIGNAL,
                                       reinterpret_cast<const sockaddr*>(to), sizeof(*to)));
    return static_cast<int>(send(m_socket, data, static_cast<size_t>(length), MSG_NOSIGNAL));
}
