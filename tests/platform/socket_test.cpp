/*
 * Runs PlatformSocket against real sockets on the loopback interface, so no outside network is
 * needed. Datagrams go between two bound PlatformSockets, while stream tests connect to a listener
 * made with plain socket calls. Ports are chosen by the kernel and read back, which keeps parallel
 * runs from colliding. Arrival is awaited through PollUntilEvent, since data sent on one socket
 * need not be visible on the other at once.
 */
#include "platforms/linux/PlatformSocket.h"

#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Already in network byte order, so it goes into sin_addr.s_addr as it is and compares directly
// with GetPeerAddress and Resolve. Ports differ: they are passed in host order.
const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

// Polls until the socket reports something, for at most about two seconds.
int PollUntilEvent(PlatformSocket& socket, int* events, int maximum)
{
    // There is no sleep here, so the pause comes from Poll itself, about half a millisecond a turn
    // for 4000 turns in two seconds.
    for (int i = 0; i < 4000; ++i)
    {
        int n = socket.Poll(events, maximum, true);
        if (n > 0)
            return n;
    }
    // Zero means the time ran out, which fails the callers' check for exactly one event instead of
    // hanging the test.
    return 0;
}

// A stream listener on 127.0.0.1 made with plain calls, standing for the other end of a connection.
struct LoopbackListener
{
    // The constructor binds with port 0 so the kernel picks a free one, and getsockname then reads
    // back which it was. Connections complete in the listen queue, so a client can connect before
    // Accept is called.
    int fd = -1;
    int port = 0;
    LoopbackListener()
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = kLoopback;
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(fd, 4);
        socklen_t size = sizeof(address);
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }
    ~LoopbackListener() { close(fd); }
    int Accept() { return accept(fd, nullptr, nullptr); }
};
}

TEST(PlatformSocket, UdpDatagramsTravelBetweenTwoBoundSockets)
{
    PlatformSocket a(1), b(1);
    ASSERT_EQ(a.Bind(0, kLoopback), 0);
    ASSERT_EQ(b.Bind(0, kLoopback), 0);
    EXPECT_EQ(a.GetState(), SOCKET_STATE_READY);

    int events[4];
    EXPECT_EQ(b.Poll(events, 4, false), 0) << "nothing was sent yet";

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(b.GetBoundPort()));
    to.sin_addr.s_addr = kLoopback;
    const char message[] = "hello over loopback";
    // sizeof counts the ending zero, so 20 bytes travel and the received buffer compares as a C
    // string.
    ASSERT_EQ(a.Send(message, sizeof(message), &to), static_cast<int>(sizeof(message)));

    ASSERT_EQ(PollUntilEvent(b, events, 4), 1);
    EXPECT_EQ(events[0], SOCKET_EVENT_READABLE);

    char buffer[64] = {};
    sockaddr_in from{};
    EXPECT_EQ(b.Peek(buffer, sizeof(buffer), &from), static_cast<int>(sizeof(message)));
    EXPECT_STREQ(buffer, message);
    // Peek has already filled the buffer; without clearing it, a Receive that copied nothing would
    // still pass the text check.
    memset(buffer, 0, sizeof(buffer));
    EXPECT_EQ(b.Receive(buffer, sizeof(buffer), &from), static_cast<int>(sizeof(message)));
    EXPECT_STREQ(buffer, message);
    EXPECT_EQ(ntohs(from.sin_port), a.GetBoundPort());
    EXPECT_EQ(from.sin_addr.s_addr, kLoopback);
    EXPECT_EQ(b.Poll(events, 4, false), 0) << "the peeked datagram was taken by the receive";
}

TEST(PlatformSocket, TcpConnectionCarriesDataBothWaysAndReportsTheClose)
{
    LoopbackListener listener;
    PlatformSocket client;
    ASSERT_EQ(client.ConnectToText("127.0.0.1", listener.port), 0);
    EXPECT_EQ(client.GetState(), SOCKET_STATE_READY);
    EXPECT_EQ(client.GetPeerAddress(), kLoopback);
    EXPECT_EQ(ntohs(client.GetPeer().sin_port), listener.port);

    PlatformSocket server;
    int accepted = listener.Accept();
    ASSERT_GE(accepted, 0);
    // Attach takes over a descriptor that is already connected, so the socket is ready without any
    // connect of its own.
    server.Attach(accepted);
    EXPECT_EQ(server.GetState(), SOCKET_STATE_READY);

    ASSERT_EQ(client.Send("ping", 4, nullptr), 4);
    int events[4];
    ASSERT_EQ(PollUntilEvent(server, events, 4), 1);
    EXPECT_EQ(events[0], SOCKET_EVENT_READABLE);
    char buffer[16] = {};
    EXPECT_EQ(server.Receive(buffer, sizeof(buffer), nullptr), 4);
    EXPECT_EQ(std::string(buffer, 4), "ping");

    ASSERT_EQ(server.Send("pong", 4, nullptr), 4);
    ASSERT_EQ(PollUntilEvent(client, events, 4), 1);
    EXPECT_EQ(client.Receive(buffer, sizeof(buffer), nullptr), 4);
    EXPECT_EQ(std::string(buffer, 4), "pong");

    client.Close();
    EXPECT_EQ(client.GetState(), SOCKET_STATE_CLOSED);
    // The peer's close arrives as an event of its own kind, not as a readable socket with no
    // bytes.
    ASSERT_EQ(PollUntilEvent(server, events, 4), 1);
    EXPECT_EQ(events[0], SOCKET_EVENT_CLOSED);
}

TEST(PlatformSocket, EveryFormOfConnectReachesTheSamePort)
{
    LoopbackListener listener;
    PlatformSocket byNumber, byText, byHost;
    EXPECT_EQ(byNumber.ConnectTo(kLoopback, listener.port), 0);
    EXPECT_EQ(byText.ConnectToText("127.0.0.1", listener.port), 0);
    EXPECT_EQ(byHost.ConnectToHost("127.0.0.1", listener.port), 0);
    for (PlatformSocket* s : {&byNumber, &byText, &byHost})
    {
        EXPECT_EQ(s->GetPeerAddress(), kLoopback);
        EXPECT_EQ(ntohs(s->GetPeer().sin_port), listener.port);
    }
    PlatformSocket resolver;
    EXPECT_EQ(resolver.Resolve("127.0.0.1"), kLoopback);
}

TEST(PlatformSocket, FailedConnectsReportMinusOne)
{
    PlatformSocket socket;
    EXPECT_EQ(socket.ConnectTo(0, 8080), -1) << "address 0 is refused without connecting";
    EXPECT_EQ(socket.ConnectToText("not an address", 8080), -1);
    EXPECT_EQ(socket.ConnectToText(nullptr, 8080), -1);

    // A port nobody listens on: take one from a listener, then close it.
    int port = 0;
    {
        // The inner scope ends the listener: its destructor closes the descriptor, leaving a port
        // number that was valid a moment ago but now refuses connections.
        LoopbackListener gone;
        port = gone.port;
    }
    EXPECT_EQ(socket.ConnectTo(kLoopback, port), -1);
    EXPECT_EQ(socket.GetState(), SOCKET_STATE_FAILED);
}

TEST(PlatformSocket, OpeningAgainReleasesTheFirstSocket)
{
    PlatformSocket socket(1);
    ASSERT_EQ(socket.Bind(0, kLoopback), 0);
    int port = socket.GetBoundPort();
    // Opening while already open must close the old descriptor first; otherwise it would keep the
    // port and the Bind of the other socket below would fail.
    socket.Open();
    EXPECT_TRUE(socket.IsOpen());
    PlatformSocket other(1);
    EXPECT_EQ(other.Bind(port, kLoopback), 0) << "the port of the first socket must be free again";

    // The number is saved before Close so that the descriptor itself can be checked afterwards:
    // fcntl fails on one that is no longer open.
    int fd = socket.GetSocket();
    socket.Close();
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_EQ(socket.GetState(), SOCKET_STATE_CLOSED);
    EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "the descriptor must be closed";
    socket.Close(); // closing a closed socket is harmless

    // Once closed, polling reports no events while sending and receiving return -1.
    int events[2];
    EXPECT_EQ(socket.Poll(events, 2, false), 0);
    char byte = 0;
    EXPECT_EQ(socket.Send(&byte, 1, nullptr), -1);
    EXPECT_EQ(socket.Receive(&byte, 1, nullptr), -1);
}

TEST(PlatformSocket, BindToAPortInUseFails)
{
    PlatformSocket first(0), second(0);
    ASSERT_EQ(first.Bind(0, kLoopback), 0);
    // The first socket still holds the port, so the second Bind returns -1 and leaves its socket
    // in the failed state.
    EXPECT_EQ(second.Bind(first.GetBoundPort(), kLoopback), -1);
    EXPECT_EQ(second.GetState(), SOCKET_STATE_FAILED);
}
