/*
 * A small HTTP server on the loopback address that answers with preset bodies, or misbehaves in a
 * chosen way, and keeps the requests it received. One thread accepts connections and handles each
 * to its end before the next, while the test changes bodies and routes and reads the requests
 * under a shared lock. The mode is read for each request, after the route lookup. Stop ends the
 * thread before it closes the sockets.
 */
#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

LoopbackHttpServer::LoopbackHttpServer() = default;

LoopbackHttpServer::~LoopbackHttpServer() { Stop(); }

bool LoopbackHttpServer::Start()
{
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    if (m_listen < 0)
        return false;
    int on = 1;
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one; getsockname below reads back which it was.
    address.sin_port = 0;
    if (bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(m_listen, 16) != 0)
        return false;
    socklen_t length = sizeof(address);
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // The thread starts last, when the socket is listening and the port is known, so a client can
    // connect as soon as Start returns true.
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void LoopbackHttpServer::Stop()
{
    // The thread sees the flag within one short poll. It is joined before the sockets are closed
    // because it uses m_listen and m_open without the lock.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0)
        close(m_listen);
    m_listen = -1;
    for (int socket : m_open)
        close(socket);
    m_open.clear();
}

void LoopbackHttpServer::SetBody(const std::string& body)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_body = body;
}

void LoopbackHttpServer::SetRoute(const std::string& prefix, const std::string& body)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // A known prefix keeps its place and gets the new body. Order matters, since the first
    // matching prefix wins: add "/a/b" before "/a", or "/a" takes its requests.
    for (auto& route : m_routes)
        if (route.first == prefix)
        {
            route.second = body;
            return;
        }
    m_routes.emplace_back(prefix, body);
}

std::vector<std::string> LoopbackHttpServer::Requests()
{
    // Returns a copy made under the lock, so the caller can go through it while further requests
    // arrive.
    std::lock_guard<std::mutex> hold(m_lock);
    return m_requests;
}

void LoopbackHttpServer::Serve()
{
    while (!m_stop)
    {
        pollfd wait = {m_listen, POLLIN, 0};
        // The 20 ms limit lets the loop look at m_stop again when no client connects; a plain
        // accept would block the join in Stop.
        if (poll(&wait, 1, 20) <= 0)
            continue;
        const int socket = accept(m_listen, nullptr, nullptr);
        if (socket >= 0)
            Handle(socket);
    }
}

void LoopbackHttpServer::Handle(int socket)
{
    std::string request;
    size_t wanted = 0;
    bool headDone = false;
    char chunk[4096];
    // Each empty poll lasts 5 ms, so a client that sends nothing is given up after about 10
    // seconds, or sooner when the server stops. What has arrived by then is still recorded and
    // answered.
    for (int rounds = 0; rounds < 2000 && !m_stop; ++rounds)
    {
        pollfd wait = {socket, POLLIN, 0};
        if (poll(&wait, 1, 5) <= 0)
            continue;
        const ssize_t n = recv(socket, chunk, sizeof(chunk), 0);
        if (n <= 0)
            break;
        request.append(chunk, static_cast<size_t>(n));
        if (!headDone)
        {
            const size_t end = request.find("\r\n\r\n");
            if (end == std::string::npos)
                continue;
            headDone = true;
            const size_t at = request.find("Content-Length: ");
            // The header must lie before the blank line, so the same words in a body are not taken
            // for it; 16 is the length of "Content-Length: ". With the head ending at 60 and a
            // length of 5, the request is complete at 60 + 4 + 5 = 69 bytes. Without the header
            // the body counts as empty.
            const size_t body = at != std::string::npos && at < end ? strtoul(request.c_str() + at + 16, nullptr, 10) : 0;
            wanted = end + 4 + body;
        }
        if (request.size() >= wanted)
            break;
    }
    std::string body;
    bool found = true;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Recorded before any reply goes out, so a client that has its answer will find its
        // request in Requests().
        m_requests.push_back(request);
        body = m_body;
        // Without routes every target gets the common body. Once there is one, an unmatched target
        // gets a 404, whatever the mode.
        if (!m_routes.empty())
        {
            // "GET /path?query HTTP/1.1": the target is the second word of the first line.
            const size_t start = request.find(' ');
            const size_t end = start == std::string::npos ? std::string::npos : request.find(' ', start + 1);
            const std::string target = end == std::string::npos ? std::string() : request.substr(start + 1, end - start - 1);
            found = false;
            for (const auto& route : m_routes)
                if (target.compare(0, route.first.size(), route.first) == 0)
                {
                    body = route.second;
                    found = true;
                    break;
                }
        }
    }
    if (!found)
    {
        const std::string reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        // MSG_NOSIGNAL makes a send to a client that has hung up fail with an error instead of
        // raising SIGPIPE, which would end the test process.
        send(socket, reply.data(), reply.size(), MSG_NOSIGNAL);
        close(socket);
        return;
    }
    switch (m_mode.load())
    {
    case MODE_REPLY:
    {
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body;
        send(socket, reply.data(), reply.size(), MSG_NOSIGNAL);
        close(socket);
        break;
    }
    case MODE_SILENT:
        // The client sees an open connection with no answer, until its own timeout or Stop.
        m_open.push_back(socket); // closed when the server stops
        break;
    case MODE_CUT:
        close(socket);
        break;
    case MODE_PARTIAL:
    {
        // Announces the whole length but sends half the body before closing: for 9 bytes the
        // header says 9 and 4 follow, so the client can tell that the answer was cut short.
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body.substr(0, body.size() / 2);
        send(socket, reply.data(), reply.size(), MSG_NOSIGNAL);
        close(socket);
        break;
    }
    }
}
