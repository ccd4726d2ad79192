// The engine's TCP streams over BSD sockets (declared in src/SDK/Network/StreamSocket.h).
#include "SDK/Network/StreamSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
bool SetNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool ResolveIPv4(const char* host, in_addr* out)
{
    if (!host || !*host)
        return false;
    // A numeric address needs no lookup. For a name, getaddrinfo may block, and Connect's timeout
    // does not cover that time.
    if (inet_pton(AF_INET, host, out) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return false;
    *out = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

// Owns one descriptor, where -1 means closed; the destructor closes it. The socket is
// non-blocking, and Connect and Send wait with poll where they need to.
class LinuxStreamSocket final : public StreamSocket
{
public:
    LinuxStreamSocket() = default;
    explicit LinuxStreamSocket(int fd, const sockaddr_in& peer) : m_fd(fd), m_peer(peer) {}
    ~LinuxStreamSocket() override { Close(); }

    bool Connect(const char* host, int port, int timeoutMs) override
    {
        // The old connection goes first, so even a Connect refused for its port or host leaves the
        // object closed.
        Close();
        in_addr address{};
        if (port <= 0 || port > 65535 || !ResolveIPv4(host, &address))
            return false;
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0 || !SetNonBlocking(m_fd))
        {
            Close();
            return false;
        }
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(static_cast<uint16_t>(port));
        target.sin_addr = address;
        if (connect(m_fd, reinterpret_cast<sockaddr*>(&target), sizeof(target)) != 0)
        {
            if (errno != EINPROGRESS)
            {
                Close();
                return false;
            }
            pollfd waiter{m_fd, POLLOUT, 0};
            int error = 0;
            socklen_t length = sizeof(error);
            // The socket turns writable when the attempt ends, whether it succeeded or failed, so
            // SO_ERROR must be asked for the outcome. A poll result of 0 is the timeout; a
            // negative timeoutMs waits without limit.
            if (poll(&waiter, 1, timeoutMs) != 1 || getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 ||
                error != 0)
            {
                Close();
                return false;
            }
        }
        const int one = 1;
        // Turns off Nagle's delay, so small messages leave at once.
        setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        m_peer = target;
        return true;
    }

    bool Send(const void* data, int length) override
    {
        if (m_fd < 0 || length < 0)
            return false;
        const char* at = static_cast<const char*>(data);
        while (length > 0)
        {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL makes a broken
            // connection an error return instead of a SIGPIPE, which would by default end the
            // process.
            const ssize_t sent = send(m_fd, at, static_cast<size_t>(length), MSG_NOSIGNAL);
            if (sent > 0)
            {
                at += sent;
                length -= static_cast<int>(sent);
                continue;
            }
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            {
                pollfd waiter{m_fd, POLLOUT, 0};
                // The second is allowed for each stall, not for the whole call. A false result may
                // come after part of the data has gone out.
                if (poll(&waiter, 1, 1000) <= 0)
                    return false;
                continue;
            }
            return false;
        }
        return true;
    }

    int Receive(void* buffer, int size) override
    {
        if (m_fd < 0)
            return -1;
        if (size <= 0)
            return 0;
        const ssize_t got = recv(m_fd, buffer, static_cast<size_t>(size), MSG_DONTWAIT);
        if (got > 0)
            return static_cast<int>(got);
        // Nothing waiting gives 0, so callers can poll. An orderly close by the peer, where recv
        // returns 0, falls through to -1; the descriptor stays open until Close.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return 0;
        return -1;
    }

    void Close() override
    {
        if (m_fd >= 0)
        {
            shutdown(m_fd, SHUT_RDWR);
            close(m_fd);
        }
        // Marks the object closed so that a second call cannot close a descriptor number that has
        // since been reused.
        m_fd = -1;
    }
    bool IsOpen() const override { return m_fd >= 0; }
    uint32_t GetPeerAddress() const override { return ntohl(m_peer.sin_addr.s_addr); }
    int GetPeerPort() const override { return ntohs(m_peer.sin_port); }

private:
    int m_fd = -1;
    sockaddr_in m_peer{};
};

class LinuxStreamListener final : public StreamListener
{
public:
    ~LinuxStreamListener() override { Close(); }

    bool Listen(int port) override
    {
        Close();
        if (port < 0 || port > 65535)
            return false;
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return false;
        const int one = 1;
        // Lets the port be bound again while connections of an earlier run linger in TIME_WAIT.
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(static_cast<uint16_t>(port));
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // never another address
        socklen_t length = sizeof(local);
        // Port 0 asks the system for a free port, so getsockname reads back the one really bound
        // for GetPort.
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 || listen(m_fd, 16) != 0 ||
            !SetNonBlocking(m_fd) || getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        {
            Close();
            return false;
        }
        m_port = ntohs(local.sin_port);
        m_address = ntohl(local.sin_addr.s_addr);
        return true;
    }
    int GetPort() const override { return m_port; }
    uint32_t GetAddress() const override { return m_address; }

    StreamSocket* Accept() override
    {
        if (m_fd < 0)
            return nullptr;
        sockaddr_in peer{};
        socklen_t length = sizeof(peer);
        // On Linux an accepted socket does not inherit O_NONBLOCK, so it is asked for here. No
        // waiting connection also gives a negative result and thus null.
        const int fd = accept4(m_fd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return nullptr;
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        // The caller owns the new socket.
        return new LinuxStreamSocket(fd, peer);
    }

    void Close() override
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
        m_port = 0;
        m_address = 0;
    }

private:
    int m_fd = -1;
    int m_port = 0;
    uint32_t m_address = 0;
};
} // namespace

StreamSocket* CreateStreamSocket() { return new LinuxStreamSocket(); }
StreamListener* CreateStreamListener() { return new LinuxStreamListener(); }

void FormatIPv4(uint32_t address, char* out, int size)
{
    if (!out || size <= 0)
        return;
    // Expects host byte order: 0x01020304 prints as the parts 1, 2, 3 and 4. The longest text
    // needs 16 bytes with its terminator; a smaller buffer gets it cut.
    snprintf(out, static_cast<size_t>(size), "%u.%u.%u.%u", (address >> 24) & 255u, (address >> 16) & 255u,
             (address >> 8) & 255u, address & 255u);
}

bool ParseIPv4(const char* text, uint32_t* address)
{
    in_addr parsed{};
    if (!text || inet_pton(AF_INET, text, &parsed) != 1)
        return false;
    // Stored in host order, matching FormatIPv4; a null address makes the call a plain syntax
    // check, and on failure the output is untouched.
    if (address)
        *address = ntohl(parsed.s_addr);
    return true;
}
