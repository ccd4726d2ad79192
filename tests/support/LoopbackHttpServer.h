#pragma once
// A very small HTTP/1.1 responder on 127.0.0.1 for the HTTP transfer tests: it reads one request per
// connection (head and Content-Length body), keeps it, and answers with a fixed body, nothing at all (the
// connection stays open until the server stops), or a cut connection. Not a game server.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class LoopbackHttpServer
{
public:
    enum Mode
    {
        MODE_REPLY,  // 200 with the body
        MODE_SILENT, // read the request, never answer
        MODE_CUT,    // read the request, close without an answer
        MODE_PARTIAL, // 200 announcing the whole body, half of it sent, then the connection closed
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool Start();
    void Stop();
    int Port() const { return m_port; }
    void SetMode(Mode mode) { m_mode = mode; }
    void SetBody(const std::string& body);
    // Once any route is set, a request whose target (path and query) starts with a route's prefix gets that
    // route's body (the first such route set), and any other request a 404. A prefix set again gets the new body.
    void SetRoute(const std::string& prefix, const std::string& body);
    // The requests received so far (head and body as sent).
    std::vector<std::string> Requests();

private:
    void Serve();
    void Handle(int socket);

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<Mode> m_mode{MODE_REPLY};
    std::thread m_thread;
    std::mutex m_lock;
    std::string m_body;
    std::vector<std::pair<std::string, std::string>> m_routes;
    std::vector<std::string> m_requests;
    std::vector<int> m_open;
};
