/*
 * Serves the game's commands over HTTP or HTTPS from one SQLite database. A game request is
 * decoded, looked up by number in the command tables and run by its handler inside one transaction
 * under m_dbLock; a reply whose first pair is "error" rolls the transaction back, any other is
 * committed before it is sent. The session check puts the account into m_owner, which the handlers
 * use as the caller's identity. Run loads the starter catalogue, opens the database, registers the
 * routes and listens, in that order. Test mode adds an admin route that creates data and changes
 * m_test, which m_testLock guards.
 */
#include "tools/gameserver/GameServer.h"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace gameserver
{
namespace
{
// Database::Open stores this in the meta table and keeps the larger of the stored number and this
// one, so a database marked 3 stays at 3 when version 2 opens it.
constexpr int kSchemaVersion = 2;
constexpr size_t kMaxBody = 8 * 1024 * 1024;
constexpr int kMaxConnections = 64;
constexpr int kErrorServer = 1;        // the storage failed; nothing was changed
constexpr int kErrorUnknownCommand = 2;
constexpr int kErrorBadValue = 3;
constexpr int kErrorNotYours = 4;
constexpr int kErrorSession = 7;
constexpr int kErrorLoginRefused = 14;
constexpr int kErrorAddressTaken = 15;
constexpr int kErrorSquadNameTaken = 11;
constexpr int kErrorSquadTagTaken = 12;
constexpr int kErrorSquadJoin = 16;   // already in a squad, or the squad is full
constexpr int kErrorTagFormat = 19;
constexpr size_t kMaxTagLetters = 4;
// Ranks are compared by size, as in rank < kRankOfficer or otherRank >= rank, so a further rank
// must fit the order member 0, officer 1, owner 2 and agree with the rows already stored.
constexpr int kRankOwner = 2, kRankOfficer = 1;
constexpr int kSquadMaxMembers = 30;
constexpr int kSquadPageSize = 20; // rows of a squad or member list page, as the menus page them
constexpr int kErrorNotEnough = 5;
// The count is not stored with the account. Changing it makes DigestHash give other results than
// the stored hashes, and the passwords of existing accounts stop matching.
constexpr int kDigestIterations = 20000;
constexpr int kSaleCap = 100000; // the most one sale credits
constexpr int kMaxListed = 1000;  // ids one request may name
constexpr size_t kMaxText = 256;

// Run in order inside one transaction at each start. IF NOT EXISTS leaves an existing table as it
// is, so a column added to one of these texts reaches new databases only; an old one needs an
// ALTER TABLE as well.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS sessions (owner_id INTEGER NOT NULL, session_key TEXT NOT NULL UNIQUE, "
    "login_key TEXT NOT NULL, created INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS command_counts (command INTEGER PRIMARY KEY, count INTEGER NOT NULL)",
    // Version 2: accounts (an e-mail address with the digest's salted PBKDF2 hash, or a store id), the
    // player profiles, cards, builds and progression entries.
    "CREATE TABLE IF NOT EXISTS accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, email TEXT UNIQUE, "
    "store_id TEXT UNIQUE, username TEXT NOT NULL, salt TEXT, hash TEXT, created INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS profiles (owner_id INTEGER PRIMARY KEY, currency_a INTEGER NOT NULL DEFAULT 0, "
    "currency_b INTEGER NOT NULL DEFAULT 0, level INTEGER NOT NULL DEFAULT 1, xp INTEGER NOT NULL DEFAULT 0, "
    "achievements TEXT, matches_won INTEGER NOT NULL DEFAULT 0, matches_lost INTEGER NOT NULL DEFAULT 0, "
    "kills INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS cards (id INTEGER PRIMARY KEY AUTOINCREMENT, owner_id INTEGER NOT NULL, "
    "card_id INTEGER NOT NULL, level INTEGER NOT NULL, seed INTEGER NOT NULL, quality INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS builds (id INTEGER PRIMARY KEY AUTOINCREMENT, owner_id INTEGER NOT NULL, "
    "hist_id INTEGER NOT NULL DEFAULT 0, blob TEXT NOT NULL, stat TEXT, mag TEXT, upgrade TEXT, "
    "sold INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS progression (owner_id INTEGER NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, "
    "PRIMARY KEY (owner_id, key))",
    // Squads: name and tag unique, the founder's account as owner; members with their rank (0 member,
    // 1 officer, 2 owner) and state (0 in the squad, 1 asking to join), one squad per account.
    "CREATE TABLE IF NOT EXISTS squads (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE, "
    "tag TEXT NOT NULL UNIQUE, message TEXT NOT NULL DEFAULT '', owner_id INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS squad_members (user_id INTEGER PRIMARY KEY, squad_id INTEGER NOT NULL, "
    "rank INTEGER NOT NULL DEFAULT 0, state INTEGER NOT NULL DEFAULT 0)",
    // Friends: one row per asking account and asked one, state 0 asked, 1 accepted.
    "CREATE TABLE IF NOT EXISTS friends (user_id INTEGER NOT NULL, friend_id INTEGER NOT NULL, "
    "state INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (user_id, friend_id))",
};

// PBKDF2-HMAC-SHA256 of the client's digest with the account's salt, in hex.
std::string DigestHash(const std::string& digest, const std::string& salt)
{
    // SHA-256 gives 32 bytes, which become 64 hex digits. The salt goes in as its hex text, not
    // decoded, so CreateAccount and Login have to pass the same string. An empty result means the
    // derivation failed.
    unsigned char out[32];
    if (PKCS5_PBKDF2_HMAC(digest.data(), static_cast<int>(digest.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          kDigestIterations, EVP_sha256(), sizeof(out), out) != 1)
        return std::string();
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : out)
    {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

// A text the request carries, cut to a bounded length; null when absent or empty.
const std::string* Text(const GameRequest& request, const char* key)
{
    // The value is returned whole or not at all: 256 bytes pass, while 257 give null just as an
    // absent key does.
    const std::string* value = request.Find(key);
    return value && !value->empty() && value->size() <= kMaxText ? value : nullptr;
}

// Handle recognises a refusal by the name of the first pair, so an error reply has to start with
// this one.
Pairs Error(int code) { return {{"error", std::to_string(code)}}; }

// Accepts a whole decimal number from low to high, both included, and leaves out untouched
// otherwise. strtol must have stopped at the terminating null, so "12" passes and "12x" does not.
// Null and empty texts are refused first, because strtol reads an empty one as 0.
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
    // 16 random bytes are 128 bits and give 32 hex digits. The callers that store the result as a
    // session key or a salt give up when it is empty.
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

// Fills out from the command line and stops at the first bad argument with a message in error;
// options read before it stay set. When an option is repeated, its last value counts.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Null at the last argument, which makes an option without its value fail in ParseInt or
        // in the path test below.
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
        else if (arg == "--db" || arg == "--tls-cert" || arg == "--tls-key" || arg == "--seed" || arg == "--cards-dir" ||
                 arg == "--live-dir" || arg == "--card-data")
        {
            // All the path options share this branch, and the conditional chain below picks the
            // field to fill. A new option has to be added to the chain as well as to the
            // condition, because whatever the chain does not name ends up in tlsKey.
            if (!value || !*value)
            {
                error = arg + " needs a path";
                return false;
            }
            (arg == "--db"          ? out.db
             : arg == "--tls-cert"  ? out.tlsCert
             : arg == "--seed"      ? out.seed
             : arg == "--cards-dir" ? out.cardsDir
             : arg == "--live-dir"  ? out.liveDir
             : arg == "--card-data" ? out.cardData
                                    : out.tlsKey) = value;
            ++i;
        }
        else
        {
            error = "unknown argument " + arg;
            return false;
        }
    }
    // The two differ only when exactly one path is given. Both empty is allowed and makes Run
    // serve plain HTTP.
    if (out.tlsCert.empty() != out.tlsKey.empty())
    {
        error = "--tls-cert and --tls-key go together";
        return false;
    }
    return true;
}

// Reads one entry per line: the word before the first space picks the kind and the rest is its
// value. Blank lines and lines starting with '#' are skipped but counted, so the number in the
// message matches the text. The first unreadable line ends the parse, and entries taken before it
// remain in out.
bool ParseCatalogue(const std::string& text, StarterCatalogue& out, std::string& error)
{
    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // Steps over the newline. For a last line without one this gives text.size() + 1, which
        // ends the loop.
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        line = line.substr(first);
        // "card 12 3 77 2" gives the kind "card" and the rest "12 3 77 2". A line without a space
        // is all kind and has an empty rest, which each of the kinds below refuses.
        const size_t space = line.find(' ');
        const std::string kind = line.substr(0, space);
        const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
        bool ok = false;
        if (kind == "card")
        {
            StarterCatalogue::Card card{};
            // The extra character is read only when something other than blanks follows the four
            // numbers. The count is then 5 instead of 4 and the line is refused.
            char extra = 0;
            ok = sscanf(rest.c_str(), "%d %d %d %d %c", &card.cardId, &card.level, &card.seed, &card.quality,
                        &extra) == 4;
            if (ok)
                out.cards.push_back(card);
        }
        else if (kind == "undrawn")
        {
            int cardId = 0;
            char extra = 0;
            ok = sscanf(rest.c_str(), "%d %c", &cardId, &extra) == 1;
            if (ok)
                out.undrawn.push_back(cardId);
        }
        else if (kind == "build")
        {
            ok = !rest.empty() && rest.size() <= 65536;
            if (ok)
                out.builds.push_back(rest);
        }
        else if (kind == "part")
        {
            int cardId = 0;
            // Room for 32 characters and the terminating null. A longer word stops at 32, its next
            // character lands in extra, the count becomes 3 and the line fails instead of being
            // shortened.
            char word[33] = {};
            char extra = 0;
            ok = sscanf(rest.c_str(), "%d %32s %c", &cardId, word, &extra) == 2;
            if (ok)
                out.parts.emplace_back(cardId, word);
        }
        else if (kind == "progression")
        {
            // Splits at the first blank only: "intro step 2" gives the key "intro" and the value
            // "step 2". Both sides must hold something.
            const size_t blank = rest.find(' ');
            ok = blank != std::string::npos && blank > 0 && blank + 1 < rest.size();
            if (ok)
                out.progression.emplace_back(rest.substr(0, blank), rest.substr(blank + 1));
        }
        // An unknown kind enters no branch and arrives here with ok still false.
        if (!ok)
        {
            error = "line " + std::to_string(lineNumber) + " of the catalogue cannot be read";
            return false;
        }
    }
    return true;
}

// A text that cannot be prepared is reported on stderr and leaves m_stmt null. The other methods
// allow for that: binds do nothing, Step returns -1 and columns read as 0 or empty, so callers
// need to check Step only.
Statement::Statement(sqlite3* db, const char* sql)
{
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
    {
        fprintf(stderr, "storage: %s\n", sqlite3_errmsg(db));
        m_stmt = nullptr;
    }
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

// Parameters count from 1, as in ?1. One that is left unbound is NULL in SQL, which CreateAccount,
// AddObject and SetPlayerProfile use for values they were not given.
void Statement::BindInt(int index, long long value)
{
    if (m_stmt)
        sqlite3_bind_int64(m_stmt, index, value);
}

void Statement::BindText(int index, const std::string& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may be a temporary that is gone
    // before Step.
    if (m_stmt)
        sqlite3_bind_text(m_stmt, index, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Folds SQLite's results into 1 for a row, 0 for finished and -1 for a failure, a busy database
// included. Reads compare with 1 and writes with 0, since the writes here return no rows.
int Statement::Step()
{
    if (!m_stmt)
        return -1;
    const int result = sqlite3_step(m_stmt);
    return result == SQLITE_ROW ? 1 : result == SQLITE_DONE ? 0 : -1;
}

// Columns count from 0, unlike parameters, and hold values only while the last Step returned 1.
long long Statement::ColumnInt(int column) { return m_stmt ? sqlite3_column_int64(m_stmt, column) : 0; }

// SQL NULL becomes an empty string, so callers see the two alike. The text is copied because
// SQLite's own pointer ends with the next step or with the statement.
std::string Statement::ColumnText(int column)
{
    const unsigned char* text = m_stmt ? sqlite3_column_text(m_stmt, column) : nullptr;
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// Statements on this handle have to be gone by now, since sqlite3_close refuses a handle that
// still has unfinalized ones.
Database::~Database() { sqlite3_close(m_db); }

// Opens or creates the file, switches it to write-ahead logging and creates the tables in one
// transaction, so a failure halfway leaves none of the new ones behind. SQLite's message is copied
// into error before Rollback, which runs another statement and could replace it.
bool Database::Open(const std::string& path, std::string& error)
{
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK)
    {
        error = m_db ? sqlite3_errmsg(m_db) : "cannot open";
        return false;
    }
    // When another connection holds the write lock, a statement waits for it up to 5 seconds
    // before it fails as busy.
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

// IMMEDIATE takes the write lock at once. A plain BEGIN would take it at the first write, where a
// command that has already read could still fail as busy.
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
    // After some errors, a full disk for instance, SQLite rolls back on its own. Autocommit is
    // then on again and a ROLLBACK would only fail, so this can be called after a failure without
    // knowing which kind it was.
    if (sqlite3_get_autocommit(m_db))
        return;
    Statement rollback(m_db, "ROLLBACK");
    rollback.Step();
}

// One row per command the server knows; an id without a row is "error" 2.
const GameServer::CommandRow GameServer::kCommands[] = {
    {900, "ECHO", false, true, &GameServer::Echo},
    {901, "ECHO_SESSION", true, true, &GameServer::Echo},
    {1, "LOGIN", false, false, &GameServer::Login},
    {11, "GET_PROFILE", true, false, &GameServer::UserProfile},
    {2, "CREATE_SQUAD", true, false, &GameServer::CreateSquad},
    {9, "LEAVE_SQUAD", true, false, &GameServer::LeaveSquad},
    {12, "GET_SQUADINFO", true, false, &GameServer::SquadInfo},
    {14, "UPDATE_TAG", true, false, &GameServer::UpdateSquadTag},
    {3, "GET_SQUAD_LIST", true, false, &GameServer::SquadList},
    {5, "JOIN_SQUAD", true, false, &GameServer::JoinSquad},
    {6, "GET_SQUAD_MEMBERS", true, false, &GameServer::SquadMembers},
    {7, "APPROVE_USER", true, false, &GameServer::ApproveUser},
    {8, "REJECT_USER", true, false, &GameServer::RejectUser},
    {13, "CANCEL_JOIN", true, false, &GameServer::CancelJoin},
    {25, "CHANGE_USER_RANK", true, false, &GameServer::SetUserRank},
    {26, "CHANGE_OWNER", true, false, &GameServer::ChangeOwner},
    {58, "PROMOTE USER", true, false, &GameServer::PromoteUser},
    {59, "DEMOTE USER", true, false, &GameServer::DemoteUser},
    {60, "KICK USER", true, false, &GameServer::KickUser},
    {29, "ADD_FRIEND_REQ", true, false, &GameServer::AddFriend},
    {30, "GET_FRIENDS", true, false, &GameServer::Friends},
    {31, "RESOLVE_FRIEND", true, false, &GameServer::ResolveFriend},
    {18, "GET_INVENORY", true, false, &GameServer::GetInventory},
    {23, "GET_OBJECTS", true, false, &GameServer::GetObjects},
    {27, "GET_USER_STATS", true, false, &GameServer::GetPlayerProfile},
    {28, "SET_USER_STATS", true, false, &GameServer::SetPlayerProfile},
    {21, "ADD_OBJECT", true, false, &GameServer::AddObject},
    {22, "GET_OBJECT", true, false, &GameServer::GetObject},
    {24, "DEL_OBJECT", true, false, &GameServer::DeleteObject},
    {40, "GET_OBJECTS_HISTORY", true, false, &GameServer::GetObjectsHistory},
    {41, "BUYBACK_OBJECT", true, false, &GameServer::BuyBackObject},
    {42, "SELL_OBJECT", true, false, &GameServer::SellObject},
    {36, "SET_STATS", true, false, &GameServer::SetTankStats},
    {70, "DEL_ITEMS", true, false, &GameServer::DeleteItems},
    {19, "DEL_ITEM", true, false, &GameServer::DeleteItem},
    {43, "CHECK_KEYS", true, false, &GameServer::CheckKeys},
    {44, "REGISTER", false, false, &GameServer::Register},
    {56, "SEND_MAIL", false, false, &GameServer::SendMail},
    {73, "GET PROGRESSION", true, false, &GameServer::GetProgression},
    {76, "TOKEN", true, false, &GameServer::Token},
};

GameServer::GameServer(const Options& options) : m_options(options) { LoadAccessoryCards(); }

// Looks the account up by both keys together, so one key alone, or keys of two different sessions,
// find no row. 0 means no session; it cannot be an account, because AUTOINCREMENT ids start at 1.
long long GameServer::SessionOwner(const GameRequest& request)
{
    const std::string* session = request.Find("sessk");
    const std::string* login = request.Find("logk");
    if (!session || !login || session->empty() || login->empty())
        return 0;
    Statement find(m_db.Handle(), "SELECT owner_id FROM sessions WHERE session_key = ?1 AND login_key = ?2");
    find.BindText(1, *session);
    find.BindText(2, *login);
    return find.Step() == 1 ? find.ColumnInt(0) : 0;
}

// Sets m_owner for the handler that runs next, so it must be called with m_dbLock held. Commands
// that need no session skip this, and m_owner then holds what an earlier request left; their
// handlers must not read it.
bool GameServer::SessionValid(const GameRequest& request)
{
    m_owner = SessionOwner(request);
    return m_owner != 0;
}

// Creates the account, its profile and the starter items, and returns the new id, or 0 when a step
// fails. It opens no transaction of its own: the caller must have begun one and roll it back on 0,
// or a half-filled account would remain. A null digest makes an account without salt and hash, as
// for a store id.
long long GameServer::CreateAccount(const std::string* email, const std::string* storeId, const std::string* digest,
                                    const std::string& userName)
{
    std::string salt, hash;
    if (digest)
    {
        salt = NewKey();
        if (salt.empty())
            return 0;
        hash = DigestHash(*digest, salt);
        if (hash.empty())
            return 0;
    }
    Statement insert(m_db.Handle(), "INSERT INTO accounts (email, store_id, username, salt, hash, created) "
                                    "VALUES (?1, ?2, ?3, ?4, ?5, strftime('%s','now'))");
    // An absent address or store id stays unbound and is stored as NULL. UNIQUE lets many NULLs
    // stand side by side, whereas two empty strings would collide.
    if (email)
        insert.BindText(1, *email);
    if (storeId)
        insert.BindText(2, *storeId);
    insert.BindText(3, userName);
    if (digest)
    {
        insert.BindText(4, salt);
        insert.BindText(5, hash);
    }
    if (insert.Step() != 0)
        return 0;
    // Has to be read before the profile insert, which replaces it with its own row id.
    const long long owner = sqlite3_last_insert_rowid(m_db.Handle());
    Statement profile(m_db.Handle(), "INSERT INTO profiles (owner_id) VALUES (?1)");
    profile.BindInt(1, owner);
    if (profile.Step() != 0)
        return 0;
    // The starter catalogue: the new player's first cards, builds and progression.
    for (const StarterCatalogue::Card& card : m_catalogue.cards)
    {
        if (!InsertCard(owner, card.cardId, card.level, card.seed, card.quality))
            return 0;
    }
    for (const std::string& blob : m_catalogue.builds)
    {
        Statement insert(m_db.Handle(), "INSERT INTO builds (owner_id, blob) VALUES (?1, ?2)");
        insert.BindInt(1, owner);
        insert.BindText(2, blob);
        if (insert.Step() != 0)
            return 0;
        // The first history entry of a build is the build itself.
        Statement history(m_db.Handle(), "UPDATE builds SET hist_id = id WHERE id = ?1");
        history.BindInt(1, sqlite3_last_insert_rowid(m_db.Handle()));
        if (history.Step() != 0)
            return 0;
    }
    for (const auto& entry : m_catalogue.progression)
    {
        Statement insert(m_db.Handle(), "INSERT INTO progression (owner_id, key, value) VALUES (?1, ?2, ?3)");
        insert.BindInt(1, owner);
        insert.BindText(2, entry.first);
        insert.BindText(3, entry.second);
        if (insert.Step() != 0)
            return 0;
    }
    if (!SeedEconomy(owner))
        return 0;
    return owner;
}

// Adds a session row beside those the account already has, so signing in on a second device leaves
// the first one signed in. The client has to send both keys back as "sessk" and "logk", which
// SessionOwner looks up as a pair.
Pairs GameServer::NewSession(long long owner, const std::string& userName)
{
    const std::string session = NewKey();
    const std::string login = NewKey();
    if (session.empty() || login.empty())
        return Error(kErrorServer);
    Statement insert(m_db.Handle(), "INSERT INTO sessions (owner_id, session_key, login_key, created) "
                                    "VALUES (?1, ?2, ?3, strftime('%s','now'))");
    insert.BindInt(1, owner);
    insert.BindText(2, session);
    insert.BindText(3, login);
    if (insert.Step() != 0)
        return Error(kErrorServer);
    return {{"id", std::to_string(owner)}, {"username", userName}, {"sessk", session}, {"logk", login}};
}

// There are two ways in, both ending in NewSession. A store id without an address finds its
// account or creates it; otherwise address and digest are needed and are checked against the
// salted hash. Of several store ids the first in the order below counts.
Pairs GameServer::Login(const GameRequest& request)
{
    const std::string* email = Text(request, "email");
    const std::string* digest = Text(request, "password");
    // A store identity signs in by its id alone; the first sign-in makes its account.
    const std::string* storeId = Text(request, "game_center_id");
    if (!storeId)
        storeId = Text(request, "google_games_id");
    if (!storeId)
        storeId = Text(request, "facebook_id");
    if (storeId && !email)
    {
        Statement find(m_db.Handle(), "SELECT id, username FROM accounts WHERE store_id = ?1");
        find.BindText(1, *storeId);
        if (find.Step() == 1)
            return NewSession(find.ColumnInt(0), find.ColumnText(1));
        // Used for a new account only; a known store id has already returned above with its stored
        // name.
        const std::string* name = Text(request, "username");
        const std::string userName = name ? *name : "Player";
        const long long owner = CreateAccount(nullptr, storeId, nullptr, userName);
        if (!owner)
            return Error(kErrorServer);
        Pairs reply = NewSession(owner, userName);
        // Appended at the end, so when NewSession has failed its "error" pair is still the first
        // one and Handle rolls the new account back.
        reply.emplace_back("addRegObj", "1");
        return reply;
    }
    // Missing values, an unknown address and a wrong password all answer with 14, so the reply
    // does not tell which it was.
    if (!email || !digest)
        return Error(kErrorLoginRefused);
    Statement find(m_db.Handle(), "SELECT id, username, salt, hash FROM accounts WHERE email = ?1");
    find.BindText(1, *email);
    if (find.Step() != 1)
        return Error(kErrorLoginRefused);
    const long long owner = find.ColumnInt(0);
    const std::string userName = find.ColumnText(1);
    const std::string salt = find.ColumnText(2);
    const std::string hash = find.ColumnText(3);
    const std::string computed = DigestHash(*digest, salt);
    // The lengths must be equal first, because CRYPTO_memcmp reads hash.size() bytes from both
    // strings. An empty stored hash is refused separately: DigestHash returns an empty string on
    // failure, and two empty strings would count as equal. The comparison takes the same time
    // wherever the first difference lies.
    if (computed.size() != hash.size() || hash.empty() ||
        CRYPTO_memcmp(computed.data(), hash.data(), hash.size()) != 0)
        return Error(kErrorLoginRefused);
    return NewSession(owner, userName);
}

// Needs an address and a digest, creates the account and opens a session at once, so no Login has
// to follow.
Pairs GameServer::Register(const GameRequest& request)
{
    const std::string* email = Text(request, "email");
    const std::string* digest = Text(request, "password");
    if (!email || !digest)
        return Error(kErrorLoginRefused);
    // Looked up first so that a used address gets 15. The UNIQUE column alone would make
    // CreateAccount fail and give the general code 1.
    Statement find(m_db.Handle(), "SELECT id FROM accounts WHERE email = ?1");
    find.BindText(1, *email);
    if (find.Step() == 1)
        return Error(kErrorAddressTaken);
    const std::string* name = Text(request, "username");
    // Without a name the address's part before '@' stands for it.
    const std::string userName = name ? *name : email->substr(0, email->find('@'));
    // An address that begins with '@' leaves nothing for the name, and "Player" takes its place
    // here and in the reply.
    const long long owner = CreateAccount(email, nullptr, digest, userName.empty() ? "Player" : userName);
    if (!owner)
        return Error(kErrorServer);
    return NewSession(owner, userName.empty() ? "Player" : userName);
}

// Returns the account's id and name, with the squad pairs added for a member only: a pending
// request has state 1 and adds nothing. A session whose account row does not exist answers 7.
Pairs GameServer::UserProfile(const GameRequest&)
{
    Statement find(m_db.Handle(), "SELECT username FROM accounts WHERE id = ?1");
    find.BindInt(1, m_owner);
    if (find.Step() != 1)
        return Error(kErrorSession);
    Pairs reply = {{"id", std::to_string(m_owner)}, {"username", find.ColumnText(0)}};
    Statement squad(m_db.Handle(), "SELECT s.id, s.name, s.tag, s.message, m.rank, "
                                   "(SELECT COUNT(*) FROM squad_members WHERE squad_id = s.id AND state = 0) "
                                   "FROM squad_members m JOIN squads s ON s.id = m.squad_id "
                                   "WHERE m.user_id = ?1 AND m.state = 0");
    squad.BindInt(1, m_owner);
    if (squad.Step() == 1)
    {
        reply.push_back({"squadId", std::to_string(squad.ColumnInt(0))});
        reply.push_back({"squadName", squad.ColumnText(1)});
        reply.push_back({"squadTag", squad.ColumnText(2)});
        reply.push_back({"squadMOTD", squad.ColumnText(3)});
        reply.push_back({"squadCnt", std::to_string(squad.ColumnInt(5))});
        reply.push_back({"squadRnk", std::to_string(squad.ColumnInt(4))});
    }
    return reply;
}

// The squad the session's account is in (state 0) and its rank there; 0 when none.
long long GameServer::MemberSquad(int* rank)
{
    // At most one row can match, as user_id is the primary key. Without a squad rank stays
    // untouched, so callers that pass it start it at 0, the lowest rank.
    Statement find(m_db.Handle(), "SELECT squad_id, rank FROM squad_members WHERE user_id = ?1 AND state = 0");
    find.BindInt(1, m_owner);
    if (find.Step() != 1)
        return 0;
    if (rank)
        *rank = static_cast<int>(find.ColumnInt(1));
    return find.ColumnInt(0);
}

// A name or tag another squad (not except) already has.
bool GameServer::SquadTextTaken(const char* column, const std::string& text, long long except)
{
    // SQL cannot take a column name as a bound parameter, so it goes into the text, but only as
    // one of two fixed words; the searched text is bound. An except of 0 leaves no squad out, as
    // ids start at 1.
    const std::string sql = std::string("SELECT id FROM squads WHERE ") +
                            (std::string(column) == "tag" ? "tag" : "name") + " = ?1 AND id != ?2";
    Statement find(m_db.Handle(), sql.c_str());
    find.BindText(1, text);
    find.BindInt(2, except);
    return find.Step() == 1;
}

// Founds a squad with the caller as its owner. The checks come before the first write and have
// their own codes: 3 for a missing text, 19 for a tag over 4 bytes, 16 for a caller already in a
// squad, 11 and 12 for a name or tag in use.
Pairs GameServer::CreateSquad(const GameRequest& request)
{
    const std::string* name = Text(request, "squadName");
    const std::string* tag = Text(request, "squadTag");
    if (!name || !tag)
        return Error(kErrorBadValue);
    if (tag->size() > kMaxTagLetters)
        return Error(kErrorTagFormat);
    if (MemberSquad(nullptr) != 0)
        return Error(kErrorSquadJoin);
    if (SquadTextTaken("name", *name, 0))
        return Error(kErrorSquadNameTaken);
    if (SquadTextTaken("tag", *tag, 0))
        return Error(kErrorSquadTagTaken);
    Statement add(m_db.Handle(), "INSERT INTO squads (name, tag, owner_id) VALUES (?1, ?2, ?3)");
    add.BindText(1, *name);
    add.BindText(2, *tag);
    add.BindInt(3, m_owner);
    if (add.Step() != 0)
        return Error(kErrorServer);
    // Taken now, because the member insert below changes the last row id.
    const long long squad = sqlite3_last_insert_rowid(m_db.Handle());
    // A join request of the founder elsewhere goes: the account is in this squad now.
    Statement member(m_db.Handle(), "INSERT OR REPLACE INTO squad_members (user_id, squad_id, rank, state) "
                                    "VALUES (?1, ?2, ?3, 0)");
    member.BindInt(1, m_owner);
    member.BindInt(2, squad);
    member.BindInt(3, kRankOwner);
    if (member.Step() != 0)
        return Error(kErrorServer);
    return {{"id", std::to_string(squad)}};
}

// Writes name, tag and message together, so the client has to send all three even when it changes
// one; a missing message clears the stored one. An officer may change the tag and the message, the
// owner also the name.
Pairs GameServer::UpdateSquadTag(const GameRequest& request)
{
    const std::string* name = Text(request, "squadName");
    const std::string* tag = Text(request, "squadTag");
    // Read with Find, since an empty message is valid and Text would report it as absent.
    const std::string* message = request.Find("squadMsg");
    if (!name || !tag || (message && message->size() > kMaxText))
        return Error(kErrorBadValue);
    if (tag->size() > kMaxTagLetters)
        return Error(kErrorTagFormat);
    int rank = 0;
    const long long squad = MemberSquad(&rank);
    if (squad == 0 || rank < kRankOfficer)
        return Error(kErrorNotYours);
    Statement current(m_db.Handle(), "SELECT name FROM squads WHERE id = ?1");
    current.BindInt(1, squad);
    if (current.Step() != 1)
        return Error(kErrorServer);
    // Only the owner renames the squad.
    if (*name != current.ColumnText(0) && rank < kRankOwner)
        return Error(kErrorNotYours);
    // The caller's own squad is excepted, or keeping the name while changing the tag would be
    // refused as taken.
    if (SquadTextTaken("name", *name, squad))
        return Error(kErrorSquadNameTaken);
    if (SquadTextTaken("tag", *tag, squad))
        return Error(kErrorSquadTagTaken);
    Statement update(m_db.Handle(), "UPDATE squads SET name = ?1, tag = ?2, message = ?3 WHERE id = ?4");
    update.BindText(1, *name);
    update.BindText(2, *tag);
    update.BindText(3, message ? *message : std::string());
    update.BindInt(4, squad);
    if (update.Step() != 0)
        return Error(kErrorServer);
    return {{"tag", *tag}};
}

// Having no squad is a normal answer here, "ok" with 0, and not an error, so Handle commits the
// request and its count.
Pairs GameServer::SquadInfo(const GameRequest&)
{
    const long long squad = MemberSquad(nullptr);
    if (squad == 0)
        return {{"ok", "0"}};
    Statement find(m_db.Handle(), "SELECT name, tag FROM squads WHERE id = ?1");
    find.BindInt(1, squad);
    if (find.Step() != 1)
        return Error(kErrorServer);
    return {{"id", std::to_string(squad)}, {"name", find.ColumnText(0)}, {"tag", find.ColumnText(1)}};
}

// Withdraws a pending request, ends the squad after its last member or passes ownership on,
// depending on what it finds. The writes belong together: when a later one fails, the error makes
// Handle undo the earlier ones, the caller's departure included.
Pairs GameServer::LeaveSquad(const GameRequest&)
{
    int rank = 0;
    const long long squad = MemberSquad(&rank);
    if (squad == 0)
    {
        // Outside a squad, leaving withdraws the account's join request (the squad list's pending row).
        Statement withdraw(m_db.Handle(), "DELETE FROM squad_members WHERE user_id = ?1 AND state = 1");
        withdraw.BindInt(1, m_owner);
        if (withdraw.Step() != 0)
            return Error(kErrorServer);
        return sqlite3_changes(m_db.Handle()) > 0 ? Pairs{{"ok", "1"}} : Error(kErrorBadValue);
    }
    Statement leave(m_db.Handle(), "DELETE FROM squad_members WHERE user_id = ?1");
    leave.BindInt(1, m_owner);
    if (leave.Step() != 0)
        return Error(kErrorServer);
    // The last member's leaving ends the squad; an owner leaving hands the squad to its oldest officer or
    // member.
    Statement left(m_db.Handle(), "SELECT user_id FROM squad_members WHERE squad_id = ?1 AND state = 0 "
                                  "ORDER BY rank DESC, rowid LIMIT 1");
    // user_id is this table's INTEGER PRIMARY KEY and therefore its rowid, so among equal ranks
    // the lowest account id comes first. With officers 40 and 12 and member 3 left, account 12
    // takes over.
    left.BindInt(1, squad);
    if (left.Step() != 1)
    {
        Statement drop(m_db.Handle(), "DELETE FROM squads WHERE id = ?1");
        drop.BindInt(1, squad);
        // With the members gone, what can still name this squad are join requests, which would
        // otherwise point to a squad that does not exist.
        Statement requests(m_db.Handle(), "DELETE FROM squad_members WHERE squad_id = ?1");
        requests.BindInt(1, squad);
        if (drop.Step() != 0 || requests.Step() != 0)
            return Error(kErrorServer);
        return {{"ok", "1"}};
    }
    if (rank == kRankOwner)
    {
        // Ownership is kept in two places, the member's rank and the squad's owner_id, and both
        // have to change together.
        const long long heir = left.ColumnInt(0);
        Statement promote(m_db.Handle(), "UPDATE squad_members SET rank = ?1 WHERE user_id = ?2");
        promote.BindInt(1, kRankOwner);
        promote.BindInt(2, heir);
        Statement owner(m_db.Handle(), "UPDATE squads SET owner_id = ?1 WHERE id = ?2");
        owner.BindInt(1, heir);
        owner.BindInt(2, squad);
        if (promote.Step() != 0 || owner.Step() != 0)
            return Error(kErrorServer);
    }
    return {{"ok", "1"}};
}

namespace
{
// A whole number the request carries; false when it is missing or not one.
bool RequestNumber(const GameRequest& request, const char* key, int& out)
{
    // The range is 0 to 2147483647, so a negative number is refused like a missing one. RejectUser
    // therefore looks for its "-1" before it uses this.
    const std::string* text = request.Find(key);
    return text && ParseInt(text->c_str(), 0, 2147483647L, out);
}

std::string Indexed(const char* key, int i) { return std::string(key) + std::to_string(i); }
} // namespace

int GameServer::SquadMemberCount(long long squad)
{
    Statement count(m_db.Handle(), "SELECT COUNT(*) FROM squad_members WHERE squad_id = ?1 AND state = 0");
    count.BindInt(1, squad);
    return count.Step() == 1 ? static_cast<int>(count.ColumnInt(0)) : 0;
}

// The other account's row in the caller's squad (state 0): its rank, -1 when it is not a member there.
int GameServer::RankInSquad(long long squad, long long user, int state)
{
    // State 0 looks for a member and state 1 for a join request. Requests carry rank 0, so any
    // result from 0 up means the row exists and only -1 means it does not.
    Statement find(m_db.Handle(), "SELECT rank FROM squad_members WHERE user_id = ?1 AND squad_id = ?2 AND state = ?3");
    find.BindInt(1, user);
    find.BindInt(2, squad);
    find.BindInt(3, state);
    return find.Step() == 1 ? static_cast<int>(find.ColumnInt(0)) : -1;
}

// An UPDATE that matches no row also ends normally and gives true, so the callers make sure of the
// membership with RankInSquad first.
bool GameServer::SetRank(long long user, int rank)
{
    Statement update(m_db.Handle(), "UPDATE squad_members SET rank = ?1 WHERE user_id = ?2");
    update.BindInt(1, rank);
    update.BindInt(2, user);
    return update.Step() == 0;
}

// Returns one page of squads in id order with the keys of each row numbered from 0, then "count"
// for this page and "total" for all squads that match the search.
Pairs GameServer::SquadList(const GameRequest& request)
{
    int page = 0;
    if (!RequestNumber(request, "page", page))
        return Error(kErrorBadValue);
    const std::string* search = Text(request, "search");
    const std::string filter = search ? *search : std::string();
    // An empty filter matches every squad. instr looks for the text anywhere in the name and tells
    // upper from lower case.
    Statement total(m_db.Handle(), "SELECT COUNT(*) FROM squads WHERE ?1 = '' OR instr(name, ?1) > 0");
    total.BindText(1, filter);
    const long long all = total.Step() == 1 ? total.ColumnInt(0) : 0;
    Statement list(m_db.Handle(), "SELECT id, name, tag FROM squads WHERE ?1 = '' OR instr(name, ?1) > 0 "
                                  "ORDER BY id LIMIT ?2 OFFSET ?3");
    list.BindText(1, filter);
    list.BindInt(2, kSquadPageSize);
    // Pages count from 0: page 2 skips 40 rows and shows the 41st to the 60th. The product is
    // formed in 64 bits, as page may be as large as 2147483647.
    list.BindInt(3, static_cast<long long>(page) * kSquadPageSize);
    Pairs reply;
    int i = 0;
    std::vector<std::pair<long long, std::pair<std::string, std::string>>> rows;
    while (list.Step() == 1)
        rows.push_back({list.ColumnInt(0), {list.ColumnText(1), list.ColumnText(2)}});
    for (const auto& row : rows)
    {
        reply.push_back({Indexed("id", i), std::to_string(row.first)});
        reply.push_back({Indexed("name", i), row.second.first});
        reply.push_back({Indexed("tag", i), row.second.second});
        reply.push_back({Indexed("count", i), std::to_string(SquadMemberCount(row.first))});
        // State 1 asks for a join request, so "1" tells the client that the caller is waiting for
        // an answer from this squad.
        reply.push_back({Indexed("req", i), RankInSquad(row.first, m_owner, 1) >= 0 ? "1" : "0"});
        ++i;
    }
    reply.push_back({"count", std::to_string(i)});
    reply.push_back({"total", std::to_string(all)});
    return reply;
}

// Leaves a row with state 1 and rank 0, which ApproveUser turns into a membership and RejectUser
// deletes. The squad must exist and have fewer than 30 members, and the caller must not be in a
// squad.
Pairs GameServer::JoinSquad(const GameRequest& request)
{
    int squad = 0;
    if (!RequestNumber(request, "squadId", squad))
        return Error(kErrorBadValue);
    Statement exists(m_db.Handle(), "SELECT id FROM squads WHERE id = ?1");
    exists.BindInt(1, squad);
    if (exists.Step() != 1)
        return Error(kErrorBadValue);
    if (MemberSquad(nullptr) != 0 || SquadMemberCount(squad) >= kSquadMaxMembers)
        return Error(kErrorSquadJoin);
    // One request at a time: a new one replaces the account's earlier request.
    Statement ask(m_db.Handle(), "INSERT OR REPLACE INTO squad_members (user_id, squad_id, rank, state) "
                                 "VALUES (?1, ?2, 0, 1)");
    ask.BindInt(1, m_owner);
    ask.BindInt(2, squad);
    if (ask.Step() != 0)
        return Error(kErrorServer);
    return {{"ok", "1"}};
}

// Lists one page of a squad's members or join requests, highest rank first and then by account id,
// since rowid is user_id in this table. An account without a profile row is shown with level 1.
Pairs GameServer::SquadMembers(const GameRequest& request)
{
    int squad = 0, page = 0, type = 0;
    if (!RequestNumber(request, "squadId", squad) || !RequestNumber(request, "page", page) ||
        !RequestNumber(request, "type", type))
        return Error(kErrorBadValue);
    // Type 1 lists the join requests, any other the members.
    const int state = type == 1 ? 1 : 0;
    const std::string* search = Text(request, "search");
    const std::string filter = search ? *search : std::string();
    Statement list(m_db.Handle(), "SELECT m.user_id, a.username, m.rank, COALESCE(p.level, 1) FROM squad_members m "
                                  "JOIN accounts a ON a.id = m.user_id LEFT JOIN profiles p ON p.owner_id = m.user_id "
                                  "WHERE m.squad_id = ?1 AND m.state = ?2 AND (?3 = '' OR instr(a.username, ?3) > 0) "
                                  "ORDER BY m.rank DESC, m.rowid LIMIT ?4 OFFSET ?5");
    list.BindInt(1, squad);
    list.BindInt(2, state);
    list.BindText(3, filter);
    list.BindInt(4, kSquadPageSize);
    list.BindInt(5, static_cast<long long>(page) * kSquadPageSize);
    Pairs reply;
    int i = 0;
    while (list.Step() == 1)
    {
        reply.push_back({Indexed("id", i), std::to_string(list.ColumnInt(0))});
        reply.push_back({Indexed("name", i), list.ColumnText(1)});
        reply.push_back({Indexed("rank", i), std::to_string(list.ColumnInt(2))});
        reply.push_back({Indexed("level", i), std::to_string(list.ColumnInt(3))});
        if (state == 1)
        {
            reply.push_back({Indexed("status", i), "request"});
            // A request has no id of its own. There is one row per account, so the account's id
            // names it.
            reply.push_back({Indexed("reqId", i), std::to_string(list.ColumnInt(0))});
        }
        ++i;
    }
    reply.push_back({"count", std::to_string(i)});
    reply.push_back({"total", std::to_string(state == 0 ? SquadMemberCount(squad) : i)});
    return reply;
}

// The caller's squad and rank when the request's "squadId" names it, and the other account's id.
bool GameServer::OfficerAction(const GameRequest& request, long long& squad, int& rank, int& other)
{
    // The squad comes from the session's account and the one named in the request only has to
    // agree with it, so an officer cannot act on another squad by naming it. The caller's own id
    // is refused as the other account. Malformed numbers and missing rights both give false, which
    // the callers answer with 4.
    int named = 0;
    if (!RequestNumber(request, "squadId", named) || !RequestNumber(request, "otheruserId", other))
        return false;
    squad = MemberSquad(&rank);
    return squad != 0 && squad == named && rank >= kRankOfficer && other != m_owner;
}

// Turns the request row itself into a membership, so the account keeps a single row. The limit
// that JoinSquad tested is tested again, because others may have been approved since: at 30
// members the answer is 16 and the request stays.
Pairs GameServer::ApproveUser(const GameRequest& request)
{
    long long squad = 0;
    int rank = 0, other = 0;
    if (!OfficerAction(request, squad, rank, other))
        return Error(kErrorNotYours);
    if (RankInSquad(squad, other, 1) < 0)
        return Error(kErrorBadValue);
    if (SquadMemberCount(squad) >= kSquadMaxMembers)
        return Error(kErrorSquadJoin);
    Statement join(m_db.Handle(), "UPDATE squad_members SET state = 0, rank = 0 WHERE user_id = ?1");
    join.BindInt(1, other);
    return join.Step() == 0 ? Pairs{{"ok", "1"}} : Error(kErrorServer);
}

Pairs GameServer::RejectUser(const GameRequest& request)
{
    long long squad = 0;
    int rank = 0, other = 0;
    // "otheruserId" -1 rejects every join request of the officer's squad.
    const std::string* named = request.Find("otheruserId");
    // Has to come before OfficerAction, whose number check refuses negative values. The tests of
    // squad and rank are repeated here for that reason. Deleting no request at all still answers
    // ok.
    if (named && *named == "-1")
    {
        int squadNamed = 0;
        if (!RequestNumber(request, "squadId", squadNamed))
            return Error(kErrorBadValue);
        squad = MemberSquad(&rank);
        if (squad == 0 || squad != squadNamed || rank < kRankOfficer)
            return Error(kErrorNotYours);
        Statement dropAll(m_db.Handle(), "DELETE FROM squad_members WHERE squad_id = ?1 AND state = 1");
        dropAll.BindInt(1, squad);
        return dropAll.Step() == 0 ? Pairs{{"ok", "1"}} : Error(kErrorServer);
    }
    if (!OfficerAction(request, squad, rank, other))
        return Error(kErrorNotYours);
    if (RankInSquad(squad, other, 1) < 0)
        return Error(kErrorBadValue);
    Statement drop(m_db.Handle(), "DELETE FROM squad_members WHERE user_id = ?1 AND state = 1");
    drop.BindInt(1, other);
    return drop.Step() == 0 ? Pairs{{"ok", "1"}} : Error(kErrorServer);
}

// Touches a pending request only, where LeaveSquad would also end a membership. For a member, or
// an account that has not asked, no row changes and the answer is 3.
Pairs GameServer::CancelJoin(const GameRequest&)
{
    Statement drop(m_db.Handle(), "DELETE FROM squad_members WHERE user_id = ?1 AND state = 1");
    drop.BindInt(1, m_owner);
    if (drop.Step() != 0)
        return Error(kErrorServer);
    return sqlite3_changes(m_db.Handle()) > 0 ? Pairs{{"ok", "1"}} : Error(kErrorBadValue);
}

// Only a higher rank changes a rank, and never to its own rank or above.
Pairs GameServer::ChangeRank(const GameRequest& request, int delta, bool kick)
{
    // Shared by promoting, demoting and kicking, with the squad and the caller's rank coming from
    // OfficerAction. The target must be a member (state 0) ranked below the caller, so officers
    // can kick plain members but neither each other nor the owner.
    long long squad = 0;
    int rank = 0, other = 0;
    if (!OfficerAction(request, squad, rank, other))
        return Error(kErrorNotYours);
    const int otherRank = RankInSquad(squad, other, 0);
    if (otherRank < 0)
        return Error(kErrorBadValue);
    if (otherRank >= rank)
        return Error(kErrorNotYours);
    if (kick)
    {
        Statement drop(m_db.Handle(), "DELETE FROM squad_members WHERE user_id = ?1");
        drop.BindInt(1, other);
        return drop.Step() == 0 ? Pairs{{"ok", "1"}} : Error(kErrorServer);
    }
    // An owner (2) raises a member from 0 to 1, but raising an officer gives 2, which is not below
    // 2 and is refused. An officer (1) cannot promote at all, as 0 + 1 is not below 1. Demoting a
    // plain member gives -1 and is refused too.
    const int next = otherRank + delta;
    if (next < 0 || next >= rank)
        return Error(kErrorNotYours);
    return SetRank(other, next) ? Pairs{{"ok", "1"}} : Error(kErrorServer);
}

Pairs GameServer::PromoteUser(const GameRequest& request) { return ChangeRank(request, 1, false); }
Pairs GameServer::DemoteUser(const GameRequest& request) { return ChangeRank(request, -1, false); }
Pairs GameServer::KickUser(const GameRequest& request) { return ChangeRank(request, 0, true); }

// Sets a rank directly instead of by one step, under the same limits as ChangeRank: both the
// target's rank and the wanted one must be below the caller's. No squad is named in the request,
// so the caller's own is used. A plain member fails for any target, since no rank is below 0.
Pairs GameServer::SetUserRank(const GameRequest& request)
{
    int other = 0, wanted = 0;
    if (!RequestNumber(request, "other_id", other) || !RequestNumber(request, "rank", wanted))
        return Error(kErrorBadValue);
    int rank = 0;
    const long long squad = MemberSquad(&rank);
    const int otherRank = squad ? RankInSquad(squad, other, 0) : -1;
    if (otherRank < 0)
        return Error(kErrorBadValue);
    if (otherRank >= rank || wanted >= rank)
        return Error(kErrorNotYours);
    return SetRank(other, wanted) ? Pairs{{"ok", "1"}} : Error(kErrorServer);
}

// Hands the squad to one of its members and makes the caller an officer. owner_id and the ranks
// are written one after another; if one write fails, the error makes Handle undo those before it.
Pairs GameServer::ChangeOwner(const GameRequest& request)
{
    int other = 0;
    if (!RequestNumber(request, "other_id", other))
        return Error(kErrorBadValue);
    int rank = 0;
    const long long squad = MemberSquad(&rank);
    if (!squad || rank < kRankOwner)
        return Error(kErrorNotYours);
    if (RankInSquad(squad, other, 0) < 0)
        return Error(kErrorBadValue);
    Statement owner(m_db.Handle(), "UPDATE squads SET owner_id = ?1 WHERE id = ?2");
    owner.BindInt(1, other);
    owner.BindInt(2, squad);
    if (owner.Step() != 0 || !SetRank(other, kRankOwner) || !SetRank(m_owner, kRankOfficer))
        return Error(kErrorServer);
    return {{"ok", "1"}};
}

// Stores a request from the caller to an existing account other than the caller's own. The row has
// a direction, the asking account first, and ResolveFriend relies on that.
Pairs GameServer::AddFriend(const GameRequest& request)
{
    int other = 0;
    if (!RequestNumber(request, "friendId", other) || other == m_owner)
        return Error(kErrorBadValue);
    Statement exists(m_db.Handle(), "SELECT id FROM accounts WHERE id = ?1");
    exists.BindInt(1, other);
    if (exists.Step() != 1)
        return Error(kErrorBadValue);
    // A repeated request meets the primary key and is ignored, so an accepted friendship is not
    // set back to state 0. The reply is ok either way.
    Statement ask(m_db.Handle(), "INSERT OR IGNORE INTO friends (user_id, friend_id, state) VALUES (?1, ?2, 0)");
    ask.BindInt(1, m_owner);
    ask.BindInt(2, other);
    return ask.Step() == 0 ? Pairs{{"ok", "1"}} : Error(kErrorServer);
}

Pairs GameServer::ResolveFriend(const GameRequest& request)
{
    int other = 0;
    const std::string* state = request.Find("state");
    if (!RequestNumber(request, "friendId", other) || !state)
        return Error(kErrorBadValue);
    // "1" accepts the other account's request; anything else turns it down.
    Statement answer(m_db.Handle(), *state == "1"
                                        ? "UPDATE friends SET state = 1 WHERE user_id = ?1 AND friend_id = ?2"
                                        : "DELETE FROM friends WHERE user_id = ?1 AND friend_id = ?2 AND state = 0");
    // The ids are swapped against AddFriend: the row belongs to the account that asked, so other
    // is user_id and the caller friend_id. A caller therefore cannot accept a request it sent
    // itself.
    answer.BindInt(1, other);
    answer.BindInt(2, m_owner);
    if (answer.Step() != 0)
        return Error(kErrorServer);
    // No changed row means there was no such request. Turning down an accepted friendship ends
    // here as well, because the DELETE takes only rows in state 0.
    return sqlite3_changes(m_db.Handle()) > 0 ? Pairs{{"ok", "1"}} : Error(kErrorBadValue);
}

// The CASE picks the account at the other end of each row. A request the caller sent is not listed
// until it is accepted, as the first half of the WHERE wants state 1.
Pairs GameServer::Friends(const GameRequest&)
{
    // Accepted friends either way, and the requests others sent this account.
    Statement list(m_db.Handle(),
                   "SELECT a.id, a.username, f.state, s.id, s.name, s.tag FROM friends f "
                   "JOIN accounts a ON a.id = CASE WHEN f.user_id = ?1 THEN f.friend_id ELSE f.user_id END "
                   "LEFT JOIN squad_members m ON m.user_id = a.id AND m.state = 0 "
                   "LEFT JOIN squads s ON s.id = m.squad_id "
                   "WHERE (f.user_id = ?1 AND f.state = 1) OR f.friend_id = ?1 ORDER BY a.id LIMIT ?2");
    list.BindInt(1, m_owner);
    list.BindInt(2, kMaxListed);
    Pairs reply;
    int i = 0;
    while (list.Step() == 1)
    {
        reply.push_back({Indexed("id", i), std::to_string(list.ColumnInt(0))});
        reply.push_back({Indexed("username", i), list.ColumnText(1)});
        reply.push_back({Indexed("status", i), list.ColumnInt(2) == 1 ? "friend" : "request"});
        // For a friend without a squad the LEFT JOINs give NULL, which reads as an empty name
        // here, and the three squad pairs are left out.
        const std::string squadName = list.ColumnText(4);
        if (!squadName.empty())
        {
            reply.push_back({Indexed("squad_id", i), std::to_string(list.ColumnInt(3))});
            reply.push_back({Indexed("squad_name", i), squadName});
            reply.push_back({Indexed("tag", i), list.ColumnText(5)});
        }
        ++i;
    }
    reply.push_back({"count", std::to_string(i)});
    return reply;
}

// Confirms that the keys belong to the named account. This command's row in kCommands asks for a
// session, so SessionValid has already found both keys and the Find results below are not null.
Pairs GameServer::CheckKeys(const GameRequest& request)
{
    const std::string* owner = request.Find("owner_id");
    if (!owner || *owner != std::to_string(m_owner))
        return Error(kErrorSession);
    return {{"sessk", *request.Find("sessk")}, {"logk", *request.Find("logk")}};
}

Pairs GameServer::SendMail(const GameRequest&)
{
    // The same answer whether or not the address is known: the reply tells nobody who has an account.
    return {{"ok", "1"}};
}

Pairs GameServer::Token(const GameRequest&) { return {{"ok", "1"}}; }

// Returns the profile of the account in "owner_id". When that is missing, malformed or out of
// range the caller's own is returned instead, and an account without a profile row answers 4.
Pairs GameServer::GetPlayerProfile(const GameRequest& request)
{
    long long owner = m_owner;
    if (const std::string* asked = request.Find("owner_id"))
    {
        int value = 0;
        if (ParseInt(asked->c_str(), 1, 2147483647L, value))
            owner = value;
    }
    Statement find(m_db.Handle(), "SELECT currency_a, currency_b, level, xp, achievements, matches_won, "
                                  "matches_lost, kills FROM profiles WHERE owner_id = ?1");
    find.BindInt(1, owner);
    if (find.Step() != 1)
        return Error(kErrorNotYours);
    Pairs reply = {{"owner_id", std::to_string(owner)}};
    const char* names[] = {"currency_a", "currency_b", "level", "xp"};
    for (int i = 0; i < 4; ++i)
        reply.emplace_back(names[i], std::to_string(find.ColumnInt(i)));
    // Computed from the level and not stored: level 1 gives 100 * 2 = 200, level 4 gives 500.
    reply.emplace_back("nxp", std::to_string(100 * (find.ColumnInt(2) + 1)));
    const std::string achievements = find.ColumnText(4);
    if (!achievements.empty())
        reply.emplace_back("achievements", achievements);
    reply.emplace_back("matches_won", std::to_string(find.ColumnInt(5)));
    reply.emplace_back("matches_lost", std::to_string(find.ColumnInt(6)));
    reply.emplace_back("kills", std::to_string(find.ColumnInt(7)));
    return reply;
}

// The "owner_id" is required here and must be the caller's, whereas OwnerMatches also accepts a
// missing one.
Pairs GameServer::SetPlayerProfile(const GameRequest& request)
{
    const std::string* owner = request.Find("owner_id");
    if (!owner || *owner != std::to_string(m_owner))
        return Error(kErrorNotYours);
    // The player's own counters; currencies and level are the server's to change.
    int values[3] = {};
    const char* names[3] = {"matches_won", "matches_lost", "kills"};
    for (int i = 0; i < 3; ++i)
    {
        const std::string* text = request.Find(names[i]);
        // A counter that is not sent keeps its 0, which the MAX below turns into no change. A
        // malformed one refuses the whole update.
        if (text && !ParseInt(text->c_str(), 0, 2147483647L, values[i]))
            return Error(kErrorBadValue);
    }
    // MAX lets the counters only grow: with 12 wins stored and 9 sent, 12 stays, so a late or
    // repeated report takes nothing away. When ?5 is not bound it is NULL, and COALESCE keeps the
    // stored achievements.
    Statement update(m_db.Handle(), "UPDATE profiles SET matches_won = MAX(matches_won, ?2), "
                                    "matches_lost = MAX(matches_lost, ?3), kills = MAX(kills, ?4), "
                                    "achievements = COALESCE(?5, achievements) WHERE owner_id = ?1");
    update.BindInt(1, m_owner);
    for (int i = 0; i < 3; ++i)
        update.BindInt(2 + i, values[i]);
    if (const std::string* achievements = Text(request, "achievements"))
        update.BindText(5, *achievements);
    if (update.Step() != 0)
        return Error(kErrorServer);
    return {{"ok", "1"}};
}

// Lists the caller's cards under short numbered keys: "id" for the row, "ci" for card_id, "cl" for
// level, "cs" for seed and "cq" for quality. The second card's level is "cl1".
Pairs GameServer::GetInventory(const GameRequest& request)
{
    const std::string* owner = request.Find("owner_id");
    if (owner && *owner != std::to_string(m_owner))
        return Error(kErrorNotYours);
    // Cards held by an open trade offer are left out.
    Statement find(m_db.Handle(), "SELECT id, card_id, level, seed, quality FROM cards WHERE owner_id = ?1 AND id "
                                  "NOT IN (SELECT item_id FROM eco_trade_offers WHERE owner_id = ?1 AND created > ?2) "
                                  "ORDER BY id");
    find.BindInt(1, m_owner);
    find.BindInt(2, OpenOffersSince());
    Pairs reply;
    int count = 0;
    while (find.Step() == 1)
    {
        const std::string i = std::to_string(count++);
        reply.emplace_back("id" + i, std::to_string(find.ColumnInt(0)));
        reply.emplace_back("ci" + i, std::to_string(find.ColumnInt(1)));
        reply.emplace_back("cl" + i, std::to_string(find.ColumnInt(2)));
        reply.emplace_back("cs" + i, std::to_string(find.ColumnInt(3)));
        reply.emplace_back("cq" + i, std::to_string(find.ColumnInt(4)));
    }
    // The number is known only after the loop, but the pair is put in front of the rows.
    reply.insert(reply.begin(), {"count", std::to_string(count)});
    return reply;
}

// Lists the builds that are not sold; GetObjectsHistory runs over the same table and includes the
// sold ones.
Pairs GameServer::GetObjects(const GameRequest& request)
{
    const std::string* owner = request.Find("owner_id");
    if (owner && *owner != std::to_string(m_owner))
        return Error(kErrorNotYours);
    Statement find(m_db.Handle(), "SELECT id, hist_id, blob, stat, mag, upgrade FROM builds WHERE owner_id = ?1 "
                                  "AND sold = 0 ORDER BY id");
    find.BindInt(1, m_owner);
    Pairs reply;
    int count = 0;
    while (find.Step() == 1)
    {
        const std::string i = std::to_string(count++);
        reply.emplace_back("id" + i, std::to_string(find.ColumnInt(0)));
        reply.emplace_back("hist_id" + i, std::to_string(find.ColumnInt(1)));
        reply.emplace_back("blob" + i, find.ColumnText(2));
        const char* names[3] = {"stat", "mag", "upgrade"};
        for (int c = 0; c < 3; ++c)
        {
            const std::string text = find.ColumnText(3 + c);
            // A column that was not set reads as empty and its pair is omitted, so "blob2" may
            // come without a "mag2".
            if (!text.empty())
                reply.emplace_back(names[c] + i, text);
        }
    }
    reply.insert(reply.begin(), {"count", std::to_string(count)});
    return reply;
}

// A missing "owner_id" is accepted, because the handlers work on m_owner in any case. One that is
// given must name the same account.
bool GameServer::OwnerMatches(const GameRequest& request)
{
    const std::string* owner = request.Find("owner_id");
    return !owner || *owner == std::to_string(m_owner);
}

// The build of that id when it is the session owner's: 1; another player's or none: 0.
static bool OwnsBuild(sqlite3* db, long long owner, int id, int sold)
{
    // sold picks what counts: 0 matches unsold builds, 1 sold ones and -1 both, as ?3 < 0 switches
    // the comparison off.
    Statement find(db, "SELECT 1 FROM builds WHERE id = ?1 AND owner_id = ?2 AND (?3 < 0 OR sold = ?3)");
    find.BindInt(1, id);
    find.BindInt(2, owner);
    find.BindInt(3, sold);
    return find.Step() == 1;
}

Pairs GameServer::AddObject(const GameRequest& request)
{
    if (!OwnerMatches(request))
        return Error(kErrorNotYours);
    const std::string* blob = request.Find("blob");
    // Read with Find, since a build may have up to 65536 bytes and Text lets no more than 256
    // through. ParseCatalogue sets the same limit for the starter builds.
    if (!blob || blob->empty() || blob->size() > 65536)
        return Error(kErrorBadValue);
    Statement insert(m_db.Handle(), "INSERT INTO builds (owner_id, blob, mag) VALUES (?1, ?2, ?3)");
    insert.BindInt(1, m_owner);
    insert.BindText(2, *blob);
    if (const std::string* mags = Text(request, "mags"))
        insert.BindText(3, *mags);
    if (insert.Step() != 0)
        return Error(kErrorServer);
    Statement history(m_db.Handle(), "UPDATE builds SET hist_id = id WHERE id = ?1");
    history.BindInt(1, sqlite3_last_insert_rowid(m_db.Handle()));
    if (history.Step() != 0)
        return Error(kErrorServer);
    // Still the id of the new build, since the UPDATE in between does not change the last insert
    // id.
    return {{"ok", "1"}, {"id", std::to_string(sqlite3_last_insert_rowid(m_db.Handle()))}};
}

// Unlike in the lists, the keys carry no number and are in the plural: "stats", "mags" and
// "upgrades". A sold build is returned too, as the query does not look at sold.
Pairs GameServer::GetObject(const GameRequest& request)
{
    int id = 0;
    const std::string* text = request.Find("id");
    if (!OwnerMatches(request) || !text || !ParseInt(text->c_str(), 1, 2147483647L, id))
        return Error(kErrorNotYours);
    Statement find(m_db.Handle(), "SELECT blob, stat, mag, upgrade FROM builds WHERE id = ?1 AND owner_id = ?2");
    find.BindInt(1, id);
    find.BindInt(2, m_owner);
    if (find.Step() != 1)
        return Error(kErrorNotYours);
    Pairs reply = {{"id", std::to_string(id)}, {"blob", find.ColumnText(0)}};
    const char* names[3] = {"stats", "mags", "upgrades"};
    for (int c = 0; c < 3; ++c)
        if (!find.ColumnText(1 + c).empty())
            reply.emplace_back(names[c], find.ColumnText(1 + c));
    return reply;
}

// The conditions run from left to right, so OwnsBuild sees id only after ParseInt has filled it.
// With -1 it accepts sold and unsold builds alike. Once ownership is settled, the DELETE needs
// nothing but the id.
Pairs GameServer::DeleteObject(const GameRequest& request)
{
    int id = 0;
    const std::string* text = request.Find("obj_id");
    if (!OwnerMatches(request) || !text || !ParseInt(text->c_str(), 1, 2147483647L, id) ||
        !OwnsBuild(m_db.Handle(), m_owner, id, -1))
        return Error(kErrorNotYours);
    Statement remove(m_db.Handle(), "DELETE FROM builds WHERE id = ?1");
    remove.BindInt(1, id);
    return remove.Step() == 0 ? Pairs{{"ok", "1"}} : Error(kErrorServer);
}

Pairs GameServer::GetObjectsHistory(const GameRequest& request)
{
    if (!OwnerMatches(request))
        return Error(kErrorNotYours);
    Statement find(m_db.Handle(), "SELECT id, blob, stat, mag, upgrade FROM builds WHERE owner_id = ?1 ORDER BY id");
    find.BindInt(1, m_owner);
    Pairs reply;
    int count = 0;
    while (find.Step() == 1)
    {
        const std::string i = std::to_string(count++);
        reply.emplace_back("id" + i, std::to_string(find.ColumnInt(0)));
        reply.emplace_back("blob" + i, find.ColumnText(1));
        const char* names[3] = {"stat", "mag", "upgrade"};
        for (int c = 0; c < 3; ++c)
            if (!find.ColumnText(2 + c).empty())
                reply.emplace_back(names[c] + i, find.ColumnText(2 + c));
    }
    reply.insert(reply.begin(), {"count", std::to_string(count)});
    return reply;
}

// SellObject only marks the row, so clearing the mark brings the same build back with its id and
// texts. A build that is not sold fails the sold = 1 test and answers 4.
Pairs GameServer::BuyBackObject(const GameRequest& request)
{
    int id = 0;
    const std::string* text = request.Find("tank_id");
    if (!OwnerMatches(request) || !text || !ParseInt(text->c_str(), 1, 2147483647L, id) ||
        !OwnsBuild(m_db.Handle(), m_owner, id, 1))
        return Error(kErrorNotYours);
    Statement update(m_db.Handle(), "UPDATE builds SET sold = 0 WHERE id = ?1");
    update.BindInt(1, id);
    return update.Step() == 0 ? Pairs{{"ok", "1"}} : Error(kErrorServer);
}

// Marks the build as sold and credits the price in the same transaction, so neither is stored
// without the other. A build already marked sold answers 4 and is not credited again. A price of
// 250000 is credited as 100000.
Pairs GameServer::SellObject(const GameRequest& request)
{
    int id = 0, price = 0;
    const std::string* text = request.Find("tank_id");
    const std::string* priceText = request.Find("price");
    if (!OwnerMatches(request) || !text || !ParseInt(text->c_str(), 1, 2147483647L, id) ||
        !OwnsBuild(m_db.Handle(), m_owner, id, 0))
        return Error(kErrorNotYours);
    // The price the client sends is credited, but never more than one sale's cap.
    if (!priceText || !ParseInt(priceText->c_str(), 0, 2147483647L, price))
        return Error(kErrorBadValue);
    price = std::min(price, kSaleCap);
    Statement update(m_db.Handle(), "UPDATE builds SET sold = 1 WHERE id = ?1");
    update.BindInt(1, id);
    // MIN holds the balance at 2147483647, the largest signed 32-bit number. SQLite adds in 64
    // bits, so the sum itself does not wrap before it is limited.
    Statement credit(m_db.Handle(), "UPDATE profiles SET currency_a = MIN(currency_a + ?2, 2147483647) "
                                    "WHERE owner_id = ?1");
    credit.BindInt(1, m_owner);
    credit.BindInt(2, price);
    if (update.Step() != 0 || credit.Step() != 0)
        return Error(kErrorServer);
    // Read back because both limits can reduce the credit, so the client gets the balance as
    // stored.
    Statement find(m_db.Handle(), "SELECT currency_a FROM profiles WHERE owner_id = ?1");
    find.BindInt(1, m_owner);
    if (find.Step() != 1)
        return Error(kErrorServer);
    return {{"ok", "1"}, {"curr", std::to_string(find.ColumnInt(0))}};
}

// Replaces the stored text as a whole, for sold and unsold builds alike. An empty text is accepted
// and, as the list replies omit empty values, makes the "stat" pair disappear.
Pairs GameServer::SetTankStats(const GameRequest& request)
{
    int id = 0;
    const std::string* text = request.Find("tank_id");
    const std::string* stats = request.Find("tank_stats");
    if (!OwnerMatches(request) || !text || !ParseInt(text->c_str(), 1, 2147483647L, id) ||
        !OwnsBuild(m_db.Handle(), m_owner, id, -1))
        return Error(kErrorNotYours);
    if (!stats || stats->size() > 65536)
        return Error(kErrorBadValue);
    // A build's statistics: what the player's client counted, kept with the build.
    Statement update(m_db.Handle(), "UPDATE builds SET stat = ?2 WHERE id = ?1");
    update.BindInt(1, id);
    update.BindText(2, *stats);
    return update.Step() == 0 ? Pairs{{"ok", "1"}} : Error(kErrorServer);
}

bool GameServer::InsertCard(long long owner, int cardId, int level, int seed, int quality)
{
    Statement insert(m_db.Handle(), "INSERT INTO cards (owner_id, card_id, level, seed, quality) "
                                    "VALUES (?1, ?2, ?3, ?4, ?5)");
    insert.BindInt(1, owner);
    insert.BindInt(2, cardId);
    insert.BindInt(3, level);
    insert.BindInt(4, seed);
    insert.BindInt(5, quality);
    return insert.Step() == 0;
}

// Deletes the cards named "id0", "id1" and so on, all or none. If the third of three is refused,
// the error makes Handle roll back the first two. An id listed twice refuses the request as well,
// because its second DELETE finds no row.
Pairs GameServer::DeleteItems(const GameRequest& request)
{
    int count = 0;
    const std::string* countText = request.Find("count");
    if (!OwnerMatches(request))
        return Error(kErrorNotYours);
    if (!countText || !ParseInt(countText->c_str(), 0, kMaxListed, count))
        return Error(kErrorBadValue);
    for (int i = 0; i < count; ++i)
    {
        int id = 0;
        const std::string* text = request.Find("id" + std::to_string(i));
        if (!text || !ParseInt(text->c_str(), 1, 2147483647L, id))
            return Error(kErrorBadValue);
        // The owner is part of the condition, so another player's card changes no row.
        // sqlite3_changes is read directly after the step, as it reports the latest change only.
        Statement remove(m_db.Handle(), "DELETE FROM cards WHERE id = ?1 AND owner_id = ?2");
        remove.BindInt(1, id);
        remove.BindInt(2, m_owner);
        // Another player's card (or none), or one on offer: nothing of this request stays (the transaction is
        // rolled back).
        if (CardOnOffer(id) || remove.Step() != 0 || sqlite3_changes(m_db.Handle()) != 1)
            return Error(kErrorNotYours);
    }
    return {{"ok", "1"}};
}

// Removes one card and credits its price, answering with the new balance as SellObject does. The
// row is deleted for good, so unlike a sold build it cannot be brought back.
Pairs GameServer::DeleteItem(const GameRequest& request)
{
    int id = 0, price = 0;
    const std::string* text = request.Find("item_id");
    const std::string* priceText = request.Find("price");
    if (!OwnerMatches(request) || !text || !ParseInt(text->c_str(), 1, 2147483647L, id))
        return Error(kErrorNotYours);
    if (!priceText || !ParseInt(priceText->c_str(), 0, 2147483647L, price))
        return Error(kErrorBadValue);
    // Only the player's own card, not on offer, is sold; the price is credited up to one sale's cap.
    Statement remove(m_db.Handle(), "DELETE FROM cards WHERE id = ?1 AND owner_id = ?2");
    remove.BindInt(1, id);
    remove.BindInt(2, m_owner);
    if (CardOnOffer(id) || remove.Step() != 0 || sqlite3_changes(m_db.Handle()) != 1)
        return Error(kErrorNotYours);
    price = std::min(price, kSaleCap);
    Statement credit(m_db.Handle(), "UPDATE profiles SET currency_a = MIN(currency_a + ?2, 2147483647) "
                                    "WHERE owner_id = ?1");
    credit.BindInt(1, m_owner);
    credit.BindInt(2, price);
    if (credit.Step() != 0)
        return Error(kErrorServer);
    Statement find(m_db.Handle(), "SELECT currency_a FROM profiles WHERE owner_id = ?1");
    find.BindInt(1, m_owner);
    if (find.Step() != 1)
        return Error(kErrorServer);
    return {{"ok", "1"}, {"curr", std::to_string(find.ColumnInt(0))}};
}

// The stored keys become pair names as they are. "ok" comes first, so a stored key can never take
// the first place, where Handle looks for "error".
Pairs GameServer::GetProgression(const GameRequest& request)
{
    const std::string* owner = request.Find("owner_id");
    if (owner && *owner != std::to_string(m_owner))
        return Error(kErrorNotYours);
    Statement find(m_db.Handle(), "SELECT key, value FROM progression WHERE owner_id = ?1 ORDER BY key");
    find.BindInt(1, m_owner);
    Pairs reply = {{"ok", "1"}};
    while (find.Step() == 1)
        reply.emplace_back(find.ColumnText(0), find.ColumnText(1));
    return reply;
}

// Creates an account with a random digest and signs it in, outside Handle, so it takes m_dbLock
// and runs its own transaction. The mutex is not recursive, so it must not be called from a
// command handler. The digest is returned as "password", since the database keeps only its hash.
Pairs GameServer::NewTestAccount(const std::string& email)
{
    std::lock_guard<std::mutex> hold(m_dbLock);
    if (!m_db.Begin())
        return Error(kErrorServer);
    const std::string digest = NewKey();
    const long long owner = CreateAccount(&email, nullptr, &digest, email.substr(0, email.find('@')));
    Pairs reply = owner ? NewSession(owner, email.substr(0, email.find('@'))) : Error(kErrorServer);
    // The conditions stop at the first that is true, so Commit runs only when the reply is not an
    // error.
    if (reply.empty() || reply[0].first == "error" || !m_db.Commit())
    {
        m_db.Rollback();
        return Error(kErrorServer);
    }
    reply.emplace_back("password", digest);
    return reply;
}

// Creates count squads with one new founder each, in a single transaction, and returns their ids
// as "id0" onwards. The first with prefix "Brigade" and tag "BR" is "Brigade 01" with tag "BR01"
// and founder "founder1.BR". Using the same tag again makes the account addresses collide, and
// then none of the squads is stored.
Pairs GameServer::NewTestSquads(int count, const std::string& prefix, const std::string& tag)
{
    std::lock_guard<std::mutex> hold(m_dbLock);
    if (!m_db.Begin())
        return Error(kErrorServer);
    Pairs reply;
    for (int i = 0; i < count; ++i)
    {
        // Twelve characters hold any 32-bit int with its sign and the terminating null.
        char number[12];
        snprintf(number, sizeof(number), "%02d", i + 1);
        const std::string name = prefix + " " + number;
        const std::string founder = "founder" + std::to_string(i + 1) + "." + tag;
        const std::string email = founder + "@korvane.test";
        const std::string digest = NewKey();
        const long long owner = CreateAccount(&email, nullptr, &digest, founder);
        Statement add(m_db.Handle(), "INSERT INTO squads (name, tag, owner_id) VALUES (?1, ?2, ?3)");
        add.BindText(1, name);
        add.BindText(2, tag + number);
        add.BindInt(3, owner);
        // A failed account gives owner 0, and the || then skips the step, so no squad is stored
        // for it.
        if (owner == 0 || add.Step() != 0)
        {
            m_db.Rollback();
            return Error(kErrorServer);
        }
        const long long squad = sqlite3_last_insert_rowid(m_db.Handle());
        Statement member(m_db.Handle(), "INSERT OR REPLACE INTO squad_members (user_id, squad_id, rank, state) "
                                        "VALUES (?1, ?2, ?3, 0)");
        member.BindInt(1, owner);
        member.BindInt(2, squad);
        member.BindInt(3, kRankOwner);
        if (member.Step() != 0)
        {
            m_db.Rollback();
            return Error(kErrorServer);
        }
        reply.emplace_back("id" + std::to_string(i), std::to_string(squad));
    }
    if (!m_db.Commit())
    {
        m_db.Rollback();
        return Error(kErrorServer);
    }
    return reply;
}

// Fills a squad with new accounts named after their number and the squad, such as "member1.7".
// There is no check against kSquadMaxMembers here. A second call for the same squad meets the
// names of the first, fails on the unique address and stores nothing.
Pairs GameServer::NewTestSquadMembers(int squad, int count, int rank)
{
    std::lock_guard<std::mutex> hold(m_dbLock);
    if (!m_db.Begin())
        return Error(kErrorServer);
    for (int i = 0; i < count; ++i)
    {
        const std::string name = "member" + std::to_string(i + 1) + "." + std::to_string(squad);
        const std::string email = name + "@korvane.test";
        const std::string digest = NewKey();
        const long long user = CreateAccount(&email, nullptr, &digest, name);
        Statement put(m_db.Handle(), "INSERT OR REPLACE INTO squad_members (user_id, squad_id, rank, state) "
                                     "VALUES (?1, ?2, ?3, 0)");
        put.BindInt(1, user);
        put.BindInt(2, squad);
        put.BindInt(3, rank);
        if (user == 0 || put.Step() != 0)
        {
            m_db.Rollback();
            return Error(kErrorServer);
        }
    }
    if (!m_db.Commit())
    {
        m_db.Rollback();
        return Error(kErrorServer);
    }
    return {{"ok", "1"}};
}

// Puts an existing account into a squad or, with state 1, among its requests. REPLACE works on the
// primary key user_id, so a row the account had in another squad is gone afterwards.
Pairs GameServer::PutTestSquadMember(int squad, int user, int rank, int state)
{
    std::lock_guard<std::mutex> hold(m_dbLock);
    if (!m_db.Begin())
        return Error(kErrorServer);
    Statement put(m_db.Handle(), "INSERT OR REPLACE INTO squad_members (user_id, squad_id, rank, state) "
                                 "VALUES (?1, ?2, ?3, ?4)");
    put.BindInt(1, user);
    put.BindInt(2, squad);
    put.BindInt(3, rank);
    put.BindInt(4, state);
    if (put.Step() != 0 || !m_db.Commit())
    {
        m_db.Rollback();
        return Error(kErrorServer);
    }
    return {{"ok", "1"}};
}

// Sends the request's pairs back and adds "n", the number of times this command was counted.
// Handle counts before it calls the handler, so the first call already answers 1.
Pairs GameServer::Echo(const GameRequest& request)
{
    Pairs reply = request.pairs;
    Statement count(m_db.Handle(), "SELECT count FROM command_counts WHERE command = ?1");
    count.BindInt(1, request.command);
    reply.emplace_back("n", std::to_string(count.Step() == 1 ? count.ColumnInt(0) : 0));
    return reply;
}

// Makes a session for account 1 without looking whether that account exists. Both keys are drawn
// before the lock is taken, so a failure there needs no rollback.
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

Pairs GameServer::SetTestCurrency(long long owner, int amount)
{
    std::lock_guard<std::mutex> hold(m_dbLock);
    if (!m_db.Begin())
        return {{"error", std::to_string(kErrorServer)}};
    Statement set(m_db.Handle(), "UPDATE profiles SET currency_a = ?2 WHERE owner_id = ?1");
    set.BindInt(1, owner);
    set.BindInt(2, amount);
    // An UPDATE for an unknown owner succeeds with no row changed, so the count is tested too.
    // Commit comes last and is reached only when exactly one profile was changed.
    if (set.Step() != 0 || sqlite3_changes(m_db.Handle()) != 1 || !m_db.Commit())
    {
        m_db.Rollback();
        return {{"error", std::to_string(kErrorNotYours)}};
    }
    return {{"owner", std::to_string(owner)}, {"curr", std::to_string(amount)}};
}

// Runs one request from lookup to commit. A test server's forced error comes before everything
// else, even the session check. Then the row is found, the transaction begins, the session is
// checked, the command counted and the handler called. Handlers only return pairs; beginning,
// committing and rolling back are done here.
Pairs GameServer::Handle(const GameRequest& request)
{
    TestBehaviour test;
    {
        // Copied so that m_testLock is released before m_dbLock is taken; the two are not held
        // together here.
        std::lock_guard<std::mutex> hold(m_testLock);
        test = m_test;
    }
    if (test.forcedError)
        return {{"error", std::to_string(test.forcedError)}};
    const CommandRow* row = nullptr;
    // On a server without test mode a test-only row is passed over, and its number ends in error 2
    // unless the economy commands know it.
    for (const CommandRow& candidate : kCommands)
        if (candidate.id == request.command && (!candidate.testOnly || m_options.test))
            row = &candidate;
    if (!row)
        row = FindEconomyCommand(request.command);
    if (!row)
        return {{"error", std::to_string(kErrorUnknownCommand)}};

    Pairs reply;
    {
        // One lock covers the whole transaction, because all threads share the one connection and
        // m_owner. Without it a second request could change m_owner or write into this transaction
        // while the handler runs. The guard frees it on each early return below.
        std::lock_guard<std::mutex> hold(m_dbLock);
        if (!m_db.Begin())
            return {{"error", std::to_string(kErrorServer)}};
        if (row->needsSession && !SessionValid(request))
        {
            m_db.Rollback();
            return {{"error", std::to_string(kErrorSession)}};
        }
        // Counted inside the command's transaction, so a refused command is rolled back together
        // with its count.
        Statement count(m_db.Handle(), "INSERT INTO command_counts (command, count) VALUES (?1, 1) "
                                       "ON CONFLICT(command) DO UPDATE SET count = count + 1");
        count.BindInt(1, request.command);
        if (count.Step() != 0)
        {
            m_db.Rollback();
            return {{"error", std::to_string(kErrorServer)}};
        }
        reply = (this->*row->handler)(request);
        // A refused command changes nothing, also what it did before it found the fault.
        if (!reply.empty() && reply[0].first == "error")
        {
            m_db.Rollback();
            return reply;
        }
        // The reply goes out only after its changes are stored.
        if (!m_db.Commit())
        {
            m_db.Rollback();
            return {{"error", std::to_string(kErrorServer)}};
        }
    }
    // Added after the commit, so the flag affects the reply alone and not what was stored.
    if (!test.flag.empty())
        reply.emplace_back(test.flag, "1");
    return reply;
}

// Prepares everything before the port is opened: catalogue, database, server object, limits and
// routes. It returns 1 with a message on stderr when one of these fails, and otherwise stays in
// listen_after_bind. Without a seed path the catalogue is left as it is and no file is read.
int GameServer::Run()
{
    std::string error;
    if (!m_options.seed.empty())
    {
        std::string text;
        if (FILE* file = fopen(m_options.seed.c_str(), "rb"))
        {
            char buffer[4096];
            size_t n;
            // Reading stops once 1 MiB, that is 256 full buffers, has been collected.
            while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0 && text.size() < (1u << 20))
                text.append(buffer, n);
            fclose(file);
        }
        else
        {
            fprintf(stderr, "korvane-gameserver: cannot read the catalogue %s\n", m_options.seed.c_str());
            return 1;
        }
        if (!ParseCatalogue(text, m_catalogue, error))
        {
            fprintf(stderr, "korvane-gameserver: %s\n", error.c_str());
            return 1;
        }
    }
    if (!m_db.Open(m_options.db, error) || !OpenEconomy(error))
    {
        fprintf(stderr, "korvane-gameserver: cannot use the database %s: %s\n", m_options.db.c_str(), error.c_str());
        return 1;
    }
    std::unique_ptr<httplib::Server> server;
    // ParseOptions lets the two TLS paths through only as a pair, so testing one of them is
    // enough.
    if (!m_options.tlsCert.empty())
        server.reset(new httplib::SSLServer(m_options.tlsCert.c_str(), m_options.tlsKey.c_str()));
    else
        server.reset(new httplib::Server());
    if (!server->is_valid())
    {
        fprintf(stderr, "korvane-gameserver: the TLS certificate or key cannot be used\n");
        return 1;
    }
    // The server takes ownership of the pool. Its 64 threads bound how many connections are served
    // at once, and further ones wait in its queue. The commands themselves still run one at a time
    // under m_dbLock.
    server->new_task_queue = [] { return new httplib::ThreadPool(kMaxConnections); };
    server->set_payload_max_length(kMaxBody);
    server->set_read_timeout(10, 0);
    server->set_write_timeout(10, 0);

    server->Post("/korvane/game", [this](const httplib::Request& req, httplib::Response& res) {
        GameRequest request;
        // The game request is the content of the form field "bc". Without that field the body is
        // empty and goes through the same readability check.
        const std::string body = req.has_file("bc") ? req.get_file_value("bc").content : std::string();
        if (!ReadGameRequest(reinterpret_cast<const uint8_t*>(body.data()), body.size(), request))
        {
            fprintf(stderr, "request refused: no readable game request (%zu bytes)\n", body.size());
            res.status = 400;
            return;
        }
        const Pairs reply = Handle(request);
        // Read again after Handle, which keeps its own copy. The lock is not held during the delay
        // below, so the admin route can still change the settings while a reply waits.
        TestBehaviour test;
        {
            std::lock_guard<std::mutex> hold(m_testLock);
            test = m_test;
        }
        printf("command %d: %zu pairs in, %zu out\n", request.command, request.pairs.size(), reply.size());
        // A card exchange with a build says how many cards it takes out and puts in: a client that sends the
        // whole build, or its class card, shows here.
        if (request.command == 54 || request.command == 61)
        {
            // Counts the keys made of "to" and a digit: value "1" is a card put in, any other one
            // taken out. "to0" = 0, "to1" = 1 and "to2" = 1 print 1 out and 2 in. The size test
            // makes sure that key[2] exists.
            int out = 0, in = 0;
            for (const auto& [key, value] : request.pairs)
                if (key.size() > 2 && key.compare(0, 2, "to") == 0 && isdigit(static_cast<unsigned char>(key[2])))
                    (value == "1" ? in : out) += 1;
            printf("command %d cards: %d out, %d in\n", request.command, out, in);
        }
        fflush(stdout);
        if (test.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(test.delayMs));
        // The "text" mode still sends a readable reply, only in the other encoding. The modes
        // tested below spoil the reply on its way out, after the command itself was committed.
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
            // The provider runs after this handler has returned, so it holds its own copy of the
            // bytes. Returning false makes the server give up the transfer short of the announced
            // length.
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

    server->Post("/korvane/cards", [this](const httplib::Request& req, httplib::Response& res) {
        // Without a cards folder the server has no updates to offer and answers 404.
        if (m_options.cardsDir.empty())
        {
            res.status = 404;
            return;
        }
        const std::string hash = req.has_file("hash") ? req.get_file_value("hash").content : std::string();
        res.set_content(CardUpdatesArchive(m_options.cardsDir, hash), "application/zip");
    });
    server->Get("/korvane/live", [this](const httplib::Request& req, httplib::Response& res) {
        std::string body;
        const std::string host = req.has_header("Host") ? req.get_header_value("Host") : std::string();
        // The client's own Host is put into the file links so that they lead back the way it came.
        // Only digits, lower-case letters, dots, colons and hyphens are let through; an empty Host
        // or one with another character, such as a slash, is replaced by the loopback address.
        const bool plainHost = !host.empty() && host.find_first_not_of("0123456789.:abcdefghijklmnopqrstuvwxyz-") ==
                                                    std::string::npos;
        const std::string base = std::string(m_options.tlsCert.empty() ? "http://" : "https://") +
                                 (plainHost ? host : "127.0.0.1") + "/korvane/livefiles/";
        if (m_options.liveDir.empty() || !req.has_param("q") ||
            !LiveAnswer(m_options.liveDir, req.get_param_value("q"), base, body))
        {
            res.status = 404;
            return;
        }
        res.set_content(body, "application/octet-stream");
    });
    server->Get(R"(/korvane/livefiles/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        std::string body;
        // The name is whatever follows the route's folder, since (.+) also matches slashes.
        // LiveFile decides whether there is such a file, and a false result becomes 404.
        if (!LiveFile(m_options.liveDir, req.matches[1].str(), body))
        {
            res.status = 404;
            return;
        }
        // A test server's reply delay holds the files back too, so that a download can be watched.
        int delayMs = 0;
        if (m_options.test)
        {
            std::lock_guard<std::mutex> hold(m_testLock);
            delayMs = m_test.delayMs;
        }
        if (delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        res.set_content(body, "application/octet-stream");
    });

    if (m_options.test)
    {
        // Registered in test mode only. The parameters are tried in the order written and the
        // first one found is carried out alone; only the settings at the end can be combined in
        // one call. An answer starts with "ok" and lists the result as key=value lines, and an
        // "error" pair appears there with status 200 too.
        server->Get("/korvane/admin", [this](const httplib::Request& req, httplib::Response& res) {
            std::string answer = "ok\n";
            if (req.has_param("account"))
            {
                const std::string email = req.get_param_value("account");
                if (email.empty() || email.size() > kMaxText)
                {
                    res.status = 400;
                    return;
                }
                for (const auto& pair : NewTestAccount(email))
                    answer += pair.first + "=" + pair.second + "\n";
                res.set_content(answer, "text/plain");
                return;
            }
            if (req.has_param("squads"))
            {
                int count = 0;
                const std::string prefix = req.has_param("prefix") ? req.get_param_value("prefix") : "Brigade";
                const std::string tag = req.has_param("tag") ? req.get_param_value("tag") : "BR";
                // Lets letters, digits and spaces through, 1 to 40 of them, since the texts become
                // part of names and addresses. isalnum needs the cast, as a negative char is
                // outside its range.
                const auto plain = [](const std::string& text) {
                    for (char c : text)
                        if (!isalnum(static_cast<unsigned char>(c)) && c != ' ')
                            return false;
                    return !text.empty() && text.size() <= 40;
                };
                if (!ParseInt(req.get_param_value("squads").c_str(), 1, 200, count) || !plain(prefix) || !plain(tag))
                {
                    res.status = 400;
                    return;
                }
                for (const auto& pair : NewTestSquads(count, prefix, tag))
                    answer += pair.first + "=" + pair.second + "\n";
                res.set_content(answer, "text/plain");
                return;
            }
            if (req.has_param("members"))
            {
                int count = 0, squad = 0, rank = 0;
                // A parameter that is missing reads as an empty text, which ParseInt refuses, so
                // all three must be given or the answer is 400. The rank goes from 0 to 2, the
                // values of the squad table.
                if (!ParseInt(req.get_param_value("members").c_str(), 1, 200, count) ||
                    !ParseInt(req.get_param_value("squad").c_str(), 1, 2147483647L, squad) ||
                    !ParseInt(req.get_param_value("rank").c_str(), 0, 2, rank))
                {
                    res.status = 400;
                    return;
                }
                for (const auto& pair : NewTestSquadMembers(squad, count, rank))
                    answer += pair.first + "=" + pair.second + "\n";
                res.set_content(answer, "text/plain");
                return;
            }
            if (req.has_param("member"))
            {
                // State 0 makes the account a member and 1 leaves it as a join request, matching
                // the state column of squad_members.
                int user = 0, squad = 0, rank = 0, state = 0;
                if (!ParseInt(req.get_param_value("member").c_str(), 1, 2147483647L, user) ||
                    !ParseInt(req.get_param_value("squad").c_str(), 1, 2147483647L, squad) ||
                    !ParseInt(req.get_param_value("rank").c_str(), 0, 2, rank) ||
                    !ParseInt(req.get_param_value("state").c_str(), 0, 1, state))
                {
                    res.status = 400;
                    return;
                }
                for (const auto& pair : PutTestSquadMember(squad, user, rank, state))
                    answer += pair.first + "=" + pair.second + "\n";
                res.set_content(answer, "text/plain");
                return;
            }
            if (req.has_param("session"))
            {
                for (const auto& pair : NewTestSession())
                    answer += pair.first + "=" + pair.second + "\n";
                res.set_content(answer, "text/plain");
                return;
            }
            if (req.has_param("currency"))
            {
                // The amount replaces the balance and is not added to it; 0 to 100000000 is
                // accepted.
                int amount = 0, owner = 0;
                if (!ParseInt(req.get_param_value("currency").c_str(), 0, 100000000L, amount) ||
                    !ParseInt(req.get_param_value("owner").c_str(), 1, 2147483647L, owner))
                {
                    res.status = 400;
                    return;
                }
                for (const auto& pair : SetTestCurrency(owner, amount))
                    answer += pair.first + "=" + pair.second + "\n";
                res.set_content(answer, "text/plain");
                return;
            }
            if (req.has_param("advance"))
            {
                // The clock can only be moved forward, as the smallest step accepted is 1 second.
                int seconds = 0;
                if (!ParseInt(req.get_param_value("advance").c_str(), 1, 100000000L, seconds))
                {
                    res.status = 400;
                    return;
                }
                AdvanceEconomyClock(seconds);
                res.set_content(answer, "text/plain");
                return;
            }
            // Held to the end of the handler, so requests see the new settings all together. The
            // reset comes first, and a call with "reset" and "delay" therefore starts from the
            // defaults and then sets the delay.
            std::lock_guard<std::mutex> hold(m_testLock);
            if (req.has_param("reset"))
                m_test = TestBehaviour();
            int number = 0;
            // Up to 600000 ms, which is ten minutes. A delay or error that cannot be read is
            // passed over and the earlier setting stays; error 0 switches the forced error off.
            if (req.has_param("delay") && ParseInt(req.get_param_value("delay").c_str(), 0, 600000, number))
                m_test.delayMs = number;
            if (req.has_param("error") && ParseInt(req.get_param_value("error").c_str(), 0, 65535, number))
                m_test.forcedError = number;
            if (req.has_param("mode"))
            {
                const std::string mode = req.get_param_value("mode");
                // An unknown mode leaves the current one in place, whereas an unknown flag below
                // clears the flag.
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
    // Port 0 asks the system for a free one, and the number it returns is the one printed below.
    // Both ways bind to the loopback address, so only programs on the same machine can connect.
    if (port == 0)
        port = server->bind_to_any_port("127.0.0.1");
    else if (!server->bind_to_port("127.0.0.1", port))
        port = -1;
    if (port <= 0)
    {
        fprintf(stderr, "korvane-gameserver: cannot listen on 127.0.0.1:%d\n", m_options.port);
        return 1;
    }
    // Printed after the port is bound, so a program that waits for this line can connect at once.
    // The flush is needed because output into a pipe is buffered and the next call blocks.
    printf("listening on 127.0.0.1:%d\n", port);
    fflush(stdout);
    return server->listen_after_bind() ? 0 : 1;
}
}
