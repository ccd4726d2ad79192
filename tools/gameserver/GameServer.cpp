#include "tools/gameserver/GameServer.h"

#include <httplib.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace gameserver
{
namespace
{
constexpr int kSchemaVersion = 1;
constexpr size_t kMaxBody = 8 * 1024 * 1024;
constexpr int kMaxConnections = 64;
constexpr int kErrorServer = 1;        // the storage failed; nothing was changed
constexpr int kErrorUnknownCommand = 2;
constexpr int kErrorSession = 7;

const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS sessions (owner_id INTEGER NOT NULL, session_key TEXT NOT NULL UNIQUE, "
    "login_key TEXT NOT NULL, created INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS command_counts (command INTEGER PRIMARY KEY, count INTEGER NOT NULL)",
};

bool ParseInt(const char* text, long low, long high, int& out)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    const long value = strtol(text, &end, 10);
    if (*end || value < low || value > high)
        return false;
    out = static_cast<int>(value);
    return true;
}

// 32 hex digits from the system's random source; empty when it fails.
std::string NewKey()
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof(bytes)) != 1)
        return std::string();
    static const char kDigits[] = "0123456789abcdef";
    std::string key;
    for (unsigned char b : bytes)
    {
        key += kDigits[b >> 4];
        key += kDigits[b & 15];
    }
    return key;
}
}

bool ParseOptions(int argc, char** argv, Options& out, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--test")
            out.test = true;
        else if (arg == "--port")
        {
            if (!ParseInt(value, 0, 65535, out.port))
            {
                error = "--port needs a number from 0 to 65535";
                return false;
            }
            ++i;
        }
        else if (arg == "--db" || arg == "--tls-cert" || arg == "--tls-key")
        {
            if (!value || !*value)
            {
                error = arg + " needs a path";
                return false;
            }
            (arg == "--db" ? out.db : arg == "--tls-cert" ? out.tlsCert : out.tlsKey) = value;
            ++i;
        }
        else
        {
            error = "unknown argument " + arg;
            return false;
        }
    }
    if (out.tlsCert.empty() != out.tlsKey.empty())
    {
        error = "--tls-cert and --tls-key go together";
        return false;
    }
    return true;
}

Statement::Statement(sqlite3* db, const char* sql)
{
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
    {
        fprintf(stderr, "storage: %s\n", sqlite3_errmsg(db));
        m_stmt = nullptr;
    }
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

void Statement::BindInt(int index, long long value)
{
    if (m_stmt)
        sqlite3_bind_int64(m_stmt, index, value);
}

void Statement::BindText(int index, const std::string& text)
{
    if (m_stmt)
        sqlite3_bind_text(m_stmt, index, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

int Statement::Step()
{
    if (!m_stmt)
        return -1;
    const int result = sqlite3_step(m_stmt);
    return result == SQLITE_ROW ? 1 : result == SQLITE_DONE ? 0 : -1;
}

long long Statement::ColumnInt(int column) { return m_stmt ? sqlite3_column_int64(m_stmt, column) : 0; }

std::string Statement::ColumnText(int column)
{
    const unsigned char* text = m_stmt ? sqlite3_column_text(m_stmt, column) : nullptr;
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

Database::~Database() { sqlite3_close(m_db); }

bool Database::Open(const std::string& path, std::string& error)
{
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK)
    {
        error = m_db ? sqlite3_errmsg(m_db) : "cannot open";
        return false;
    }
    sqlite3_busy_timeout(m_db, 5000);
    {
        Statement wal(m_db, "PRAGMA journal_mode=WAL");
        if (wal.Step() != 1 || wal.ColumnText(0) != "wal")
        {
            error = "the database does not take write-ahead logging";
            return false;
        }
    }
    if (!Begin())
    {
        error = sqlite3_errmsg(m_db);
        return false;
    }
    for (const char* sql : kSchema)
    {
        Statement create(m_db, sql);
        if (create.Step() != 0)
        {
            error = sqlite3_errmsg(m_db);
            Rollback();
            return false;
        }
    }
    Statement version(m_db, "INSERT INTO meta (key, value) VALUES ('schema_version', ?1) "
                            "ON CONFLICT(key) DO UPDATE SET value = MAX(value, excluded.value)");
    version.BindInt(1, kSchemaVersion);
    if (version.Step() != 0 || !Commit())
    {
        error = sqlite3_errmsg(m_db);
        Rollback();
        return false;
    }
    return true;
}

bool Database::Begin()
{
    Statement begin(m_db, "BEGIN IMMEDIATE");
    return begin.Step() == 0;
}

bool Database::Commit()
{
    Statement commit(m_db, "COMMIT");
    return commit.Step() == 0;
}

void Database::Rollback()
{
    if (sqlite3_get_autocommit(m_db))
        return;
    Statement rollback(m_db, "ROLLBACK");
    rollback.Step();
}

struct GameServer::CommandRow
{
    int id;
    const char* name;
    bool needsSession;
    bool testOnly;
    Pairs (GameServer::*handler)(const GameRequest&);
};

// One row per command the server knows; an id without a row is "error" 2.
const GameServer::CommandRow GameServer::kCommands[] = {
    {900, "ECHO", false, true, &GameServer::Echo},
    {901, "ECHO_SESSION", true, true, &GameServer::Echo},
};

GameServer::GameServer(const Options& options) : m_options(options) {}

bool GameServer::SessionValid(const GameRequest& request)
{
    const std::string* session = request.Find("sessk");
    const std::string* login = request.Find("logk");
    if (!session || !login || session->empty() || login->empty())
        return false;
    Statement find(m_db.Handle(), "SELECT owner_id FROM sessions WHERE session_key = ?1 AND login_key = ?2");
    find.BindText(1, *session);
    find.BindText(2, *login);
    return find.Step() == 1;
}

Pairs GameServer::Echo(const GameRequest& request)
{
    Pairs reply = request.pairs;
    Statement count(m_db.Handle(), "SELECT count FROM command_counts WHERE command = ?1");
    count.BindInt(1, request.command);
    reply.emplace_back("n", std::to_string(count.Step() == 1 ? count.ColumnInt(0) : 0));
    return reply;
}

Pairs GameServer::NewTestSession()
{
    const std::string session = NewKey();
    const std::string login = NewKey();
    if (session.empty() || login.empty())
        return {{"error", std::to_string(kErrorServer)}};
    std::lock_guard<std::mutex> hold(m_dbLock);
    if (!m_db.Begin())
        return {{"error", std::to_string(kErrorServer)}};
    Statement insert(m_db.Handle(), "INSERT INTO sessions (owner_id, session_key, login_key, created) "
                                    "VALUES (?1, ?2, ?3, strftime('%s','now'))");
    insert.BindInt(1, 1);
    insert.BindText(2, session);
    insert.BindText(3, login);
    if (insert.Step() != 0 || !m_db.Commit())
    {
        m_db.Rollback();
        return {{"error", std::to_string(kErrorServer)}};
    }
    return {{"sessk", session}, {"logk", login}};
}

Pairs GameServer::Handle(const GameRequest& request)
{
    TestBehaviour test;
    {
        std::lock_guard<std::mutex> hold(m_testLock);
        test = m_test;
    }
    if (test.forcedError)
        return {{"error", std::to_string(test.forcedError)}};
    const CommandRow* row = nullptr;
    for (const CommandRow& candidate : kCommands)
        if (candidate.id == request.command && (!candidate.testOnly || m_options.test))
            row = &candidate;
    if (!row)
        return {{"error", std::to_string(kErrorUnknownCommand)}};

    Pairs reply;
    {
        std::lock_guard<std::mutex> hold(m_dbLock);
        if (!m_db.Begin())
            return {{"error", std::to_string(kErrorServer)}};
        if (row->needsSession && !SessionValid(request))
        {
            m_db.Rollback();
            return {{"error", std::to_string(kErrorSession)}};
        }
        Statement count(m_db.Handle(), "INSERT INTO command_counts (command, count) VALUES (?1, 1) "
                                       "ON CONFLICT(command) DO UPDATE SET count = count + 1");
        count.BindInt(1, request.command);
        if (count.Step() != 0)
        {
            m_db.Rollback();
            return {{"error", std::to_string(kErrorServer)}};
        }
        reply = (this->*row->handler)(request);
        // The reply goes out only after its changes are stored.
        if (!m_db.Commit())
        {
            m_db.Rollback();
            return {{"error", std::to_string(kErrorServer)}};
        }
    }
    if (!test.flag.empty())
        reply.emplace_back(test.flag, "1");
    return reply;
}

int GameServer::Run()
{
    std::string error;
    if (!m_db.Open(m_options.db, error))
    {
        fprintf(stderr, "korvane-gameserver: cannot use the database %s: %s\n", m_options.db.c_str(), error.c_str());
        return 1;
    }
    std::unique_ptr<httplib::Server> server;
    if (!m_options.tlsCert.empty())
        server.reset(new httplib::SSLServer(m_options.tlsCert.c_str(), m_options.tlsKey.c_str()));
    else
        server.reset(new httplib::Server());
    if (!server->is_valid())
    {
        fprintf(stderr, "korvane-gameserver: the TLS certificate or key cannot be used\n");
        return 1;
    }
    server->new_task_queue = [] { return new httplib::ThreadPool(kMaxConnections); };
    server->set_payload_max_length(kMaxBody);
    server->set_read_timeout(10, 0);
    server->set_write_timeout(10, 0);

    server->Post("/korvane/game", [this](const httplib::Request& req, httplib::Response& res) {
        GameRequest request;
        const std::string body = req.has_file("bc") ? req.get_file_value("bc").content : std::string();
        if (!ReadGameRequest(reinterpret_cast<const uint8_t*>(body.data()), body.size(), request))
        {
            fprintf(stderr, "request refused: no readable game request (%zu bytes)\n", body.size());
            res.status = 400;
            return;
        }
        const Pairs reply = Handle(request);
        TestBehaviour test;
        {
            std::lock_guard<std::mutex> hold(m_testLock);
            test = m_test;
        }
        printf("command %d: %zu pairs in, %zu out\n", request.command, request.pairs.size(), reply.size());
        fflush(stdout);
        if (test.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(test.delayMs));
        const std::string bytes = test.mode == "text" ? WriteTextReply(request.command, reply)
                                                      : WriteByteReply(request.command, reply);
        if (test.mode == "garble")
            res.set_content("this is not a reply", "application/octet-stream");
        else if (test.mode == "oddhex")
            res.set_content("abc", "application/octet-stream");
        else if (test.mode == "cut" || test.mode == "drop")
        {
            // The length is announced, then the connection ends early (cut) or before any byte (drop).
            const size_t half = test.mode == "cut" ? bytes.size() / 2 : 0;
            res.set_content_provider(bytes.size(), "application/octet-stream",
                                     [bytes, half](size_t, size_t, httplib::DataSink& sink) {
                                         if (half)
                                             sink.write(bytes.data(), half);
                                         return false;
                                     });
        }
        else
            res.set_content(bytes, "application/octet-stream");
    });

    if (m_options.test)
    {
        server->Get("/korvane/admin", [this](const httplib::Request& req, httplib::Response& res) {
            std::string answer = "ok\n";
            if (req.has_param("session"))
            {
                for (const auto& pair : NewTestSession())
                    answer += pair.first + "=" + pair.second + "\n";
                res.set_content(answer, "text/plain");
                return;
            }
            std::lock_guard<std::mutex> hold(m_testLock);
            if (req.has_param("reset"))
                m_test = TestBehaviour();
            int number = 0;
            if (req.has_param("delay") && ParseInt(req.get_param_value("delay").c_str(), 0, 600000, number))
                m_test.delayMs = number;
            if (req.has_param("error") && ParseInt(req.get_param_value("error").c_str(), 0, 65535, number))
                m_test.forcedError = number;
            if (req.has_param("mode"))
            {
                const std::string mode = req.get_param_value("mode");
                for (const char* known : {"normal", "cut", "garble", "oddhex", "drop", "text"})
                    if (mode == known)
                        m_test.mode = mode;
            }
            if (req.has_param("flag"))
            {
                const std::string flag = req.get_param_value("flag");
                m_test.flag = (flag == "update_needed" || flag == "maintenance" || flag == "banned") ? flag : "";
            }
            res.set_content(answer, "text/plain");
        });
    }

    int port = m_options.port;
    if (port == 0)
        port = server->bind_to_any_port("127.0.0.1");
    else if (!server->bind_to_port("127.0.0.1", port))
        port = -1;
    if (port <= 0)
    {
        fprintf(stderr, "korvane-gameserver: cannot listen on 127.0.0.1:%d\n", m_options.port);
        return 1;
    }
    printf("listening on 127.0.0.1:%d\n", port);
    fflush(stdout);
    return server->listen_after_bind() ? 0 : 1;
}
}
