#pragma once
// korvane-gameserver: our own game server for local play and tests. HTTP/1.1 (or TLS) on 127.0.0.1 only,
// through cpp-httplib; the game's commands arrive as POST <root>game with the request byte form in the form
// part "bc" and are answered with a byte reply. Storage is SQLite (WAL, prepared statements only, one
// transaction per command, the reply written after the commit). Rules and error codes: README.md here.
#include "tools/gameserver/GameServerWire.h"

#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace gameserver
{
struct Options
{
    int port = 8620;               // 0: any free port
    std::string db = "korvane-gameserver.db";
    bool test = false;             // the echo command 900 and the admin path
    std::string tlsCert, tlsKey;   // both set: TLS
    std::string seed;              // the catalogue a new account starts from (see README.md)
    std::string cardsDir;          // the card files the card-data update compares and sends; empty: none
    std::string liveDir;           // the live data update's manifest and files; empty: none
    std::string cardData;          // the game's card definitions, read for the cards' types; empty: none
};

// The card-data archive for the digests the game sent ("hash"): every card file of the folder that differs
// or that the game did not name, as "data/configs/cards/<file>" in a ZIP; empty when there is none.
std::string CardUpdatesArchive(const std::string& cardsDir, const std::string& hash);
// The answer to a live-update query (the request's text form): command 1 the revision record (files under
// baseUrl), command 3 the remote commands; false (a 404) for anything else.
bool LiveAnswer(const std::string& liveDir, const std::string& query, const std::string& baseUrl, std::string& body);
// A file of the live update by its record name; false (a 404) for a name that could leave the folder.
bool LiveFile(const std::string& liveDir, const std::string& name, std::string& body);

// What every new account gets: lines "card CARD LEVEL SEED QUALITY", "build TEXT" (a build's text form, the
// rest of the line) and "progression KEY VALUE"; '#' begins a comment.
struct StarterCatalogue
{
    struct Card
    {
        int cardId, level, seed, quality;
    };
    std::vector<Card> cards;
    std::vector<std::string> builds;
    std::vector<std::pair<std::string, std::string>> progression;
    // "part CARD WORD": the part word of a card ("body", "gun", ...), which trades offer cards by.
    std::vector<std::pair<int, std::string>> parts;
    // "undrawn CARD": a card whose definition's "prob" is 0, which a chest message never gives.
    std::vector<int> undrawn;
};
// False (with the line and reason in error) on a line it cannot read.
bool ParseCatalogue(const std::string& text, StarterCatalogue& out, std::string& error);

// Parses the command line; false (with the reason in error) on a bad or unknown argument.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);

// One prepared statement; finalized with its owner.
class Statement
{
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool Ok() const { return m_stmt != nullptr; }
    void BindInt(int index, long long value);
    void BindText(int index, const std::string& text);
    // SQLITE_ROW (1), SQLITE_DONE (0) or an error (-1).
    int Step();
    long long ColumnInt(int column);
    std::string ColumnText(int column);

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// The server's storage: opened once, closed by its destructor.
class Database
{
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    bool Open(const std::string& path, std::string& error);
    sqlite3* Handle() { return m_db; }
    bool Begin();
    bool Commit();
    void Rollback();

private:
    sqlite3* m_db = nullptr;
};

// What the next game replies do, set through the admin path (--test only). Kept until reset.
struct TestBehaviour
{
    int delayMs = 0;
    std::string mode = "normal"; // normal, cut, garble, oddhex, drop, text
    std::string flag;            // update_needed, maintenance or banned added to every reply
    int forcedError = 0;         // non-zero: every reply is "error" with it
};

class GameServer
{
public:
    explicit GameServer(const Options& options);
    // Binds, prints "listening on 127.0.0.1:PORT" and serves until the process ends. Non-zero on failure.
    int Run();

    // One command: the reply pairs. Public so that the request path can be driven without HTTP.
    Pairs Handle(const GameRequest& request);

private:
    // One command the server knows: id, name, needs-session flag, test-only flag, handler.
    struct CommandRow
    {
        int id;
        const char* name;
        bool needsSession;
        bool testOnly;
        Pairs (GameServer::*handler)(const GameRequest&);
    };
    static const CommandRow kCommands[];
    bool SessionValid(const GameRequest& request);
    // The owner of the request's session keys, 0 when they name none.
    long long SessionOwner(const GameRequest& request);
    Pairs Echo(const GameRequest& request);
    Pairs NewTestSession();
    // Sets an account's in-game currency (a test's purse); "owner" and "curr" answered, "error" without a profile.
    Pairs SetTestCurrency(long long owner, int amount);
    // A new account (email or store id) with its profile row; its id, 0 on a storage failure.
    long long CreateAccount(const std::string* email, const std::string* storeId, const std::string* digest,
                            const std::string& userName);
    // A new session of the owner: the reply's "id", "sessk" and "logk".
    Pairs NewSession(long long owner, const std::string& userName);
    Pairs Login(const GameRequest& request);
    Pairs Register(const GameRequest& request);
    Pairs UserProfile(const GameRequest& request);
    Pairs CheckKeys(const GameRequest& request);
    // Squads: creation (2), leaving (9), the member's squad (12), name, tag and message (14).
    Pairs CreateSquad(const GameRequest& request);
    Pairs LeaveSquad(const GameRequest& request);
    Pairs SquadInfo(const GameRequest& request);
    Pairs UpdateSquadTag(const GameRequest& request);
    Pairs SquadList(const GameRequest& request);
    Pairs JoinSquad(const GameRequest& request);
    Pairs SquadMembers(const GameRequest& request);
    Pairs ApproveUser(const GameRequest& request);
    Pairs RejectUser(const GameRequest& request);
    Pairs CancelJoin(const GameRequest& request);
    Pairs PromoteUser(const GameRequest& request);
    Pairs DemoteUser(const GameRequest& request);
    Pairs KickUser(const GameRequest& request);
    Pairs SetUserRank(const GameRequest& request);
    Pairs ChangeOwner(const GameRequest& request);
    Pairs AddFriend(const GameRequest& request);
    Pairs ResolveFriend(const GameRequest& request);
    Pairs Friends(const GameRequest& request);
    Pairs ChangeRank(const GameRequest& request, int delta, bool kick);
    bool OfficerAction(const GameRequest& request, long long& squad, int& rank, int& other);
    int SquadMemberCount(long long squad);
    int RankInSquad(long long squad, long long user, int state);
    bool SetRank(long long user, int rank);
    long long MemberSquad(int* rank);
    bool SquadTextTaken(const char* column, const std::string& text, long long except);
    Pairs SendMail(const GameRequest& request);
    Pairs Token(const GameRequest& request);
    Pairs GetPlayerProfile(const GameRequest& request);
    Pairs SetPlayerProfile(const GameRequest& request);
    Pairs GetInventory(const GameRequest& request);
    Pairs GetObjects(const GameRequest& request);
    Pairs GetProgression(const GameRequest& request);
    Pairs AddObject(const GameRequest& request);
    Pairs GetObject(const GameRequest& request);
    Pairs DeleteObject(const GameRequest& request);
    Pairs GetObjectsHistory(const GameRequest& request);
    Pairs BuyBackObject(const GameRequest& request);
    Pairs SellObject(const GameRequest& request);
    Pairs DeleteItems(const GameRequest& request);
    Pairs DeleteItem(const GameRequest& request);
    Pairs SetTankStats(const GameRequest& request);
    // The request's "owner_id", when sent, is the session's owner.
    bool OwnerMatches(const GameRequest& request);
    // The admin path's account: made with a session, its keys answered.
    Pairs NewTestAccount(const std::string& email);
    // The admin path's squads: count squads named "PREFIX NN" (tags "TAGNN"), each founded by an account of its
    // own; their ids answered as "id0", "id1", ...
    Pairs NewTestSquads(int count, const std::string& prefix, const std::string& tag);
    // The admin path puts an account into a squad with a rank, as a member (state 0) or asking to join (1).
    Pairs PutTestSquadMember(int squad, int user, int rank, int state);
    // The admin path's crowd: count new accounts (no session) made members of a squad with a rank.
    Pairs NewTestSquadMembers(int squad, int count, int rank);

    // --- The economy (GameServerEconomy.cpp): its own command rows, tables and a new account's share ---
    static const CommandRow kEconomyCommands[];
    static const CommandRow* FindEconomyCommand(int id);
    bool OpenEconomy(std::string& error);
    // A new account's messages, daily tasks and treat draws; false on a storage failure.
    bool SeedEconomy(long long owner);
    Pairs MatchReport(const GameRequest& request);
    Pairs MatchResults(const GameRequest& request);
    Pairs OfflineMatch(const GameRequest& request);
    // The market's offers and the daily tasks made again when their timers ran out.
    bool RegenerateEconomy(long long now);
    bool AdvanceDailyTasks(long long now, int won, int frags);
    // Test admin path: moves the economy's clock on by that many seconds.
    static void AdvanceEconomyClock(long long seconds);
    Pairs GenericInfo(const GameRequest& request);
    Pairs Gamble(const GameRequest& request);
    Pairs AddGambleCards(const GameRequest& request);
    Pairs AddTradeOffer(const GameRequest& request);
    // A card put up for trade is held by its offer while the offer is open: the inventory leaves it out and it
    // can be neither sold, deleted, built nor offered again (it comes back when the offer runs out). The time
    // after which an offer made is still open, on the economy's clock, and whether the player's card has one.
    static long long OpenOffersSince();
    bool CardOnOffer(long long item);
    Pairs TradeOffers(const GameRequest& request);
    Pairs ChangeUsername(const GameRequest& request);
    Pairs SysMessages(const GameRequest& request);
    Pairs ReadSysMessages(const GameRequest& request);
    Pairs SetStatus(const GameRequest& request);
    Pairs BuyChest(const GameRequest& request);
    Pairs BuyCard(const GameRequest& request);
    Pairs ObjectDiff(const GameRequest& request);
    Pairs GetItem(const GameRequest& request);
    Pairs AddItem(const GameRequest& request);
    Pairs SendCards(const GameRequest& request);
    Pairs BuildObject(const GameRequest& request);
    // A card row of that owner; false when it could not be written.
    bool InsertCard(long long owner, int cardId, int level, int seed, int quality);
    bool GiveRewardCard(int cardId, int level, int seed, int quality, Pairs& rewards, int& index);
    bool GiveRewardBuild(Pairs& rewards, int& index);
    bool Charge(long long price);
    Pairs Purse(Pairs reply);
    Pairs GetStatus(const GameRequest& request);
    Pairs SyncTankStats(const GameRequest& request);
    // 52, 53, 54, 57 and 61: the player's cards taken out of or put into the player's build. The build's stored
    // text is rewritten: a card put in leaves the player's cards, a card taken out joins them again.
    Pairs BuildCards(const GameRequest& request);
    // The card ids whose definition in --card-data is an accessory or a secondary weapon (type ACC or SECWPN):
    // the cards the add-accessories list stands for. Empty without a cards folder.
    void LoadAccessoryCards();
    bool IsAccessoryCard(int cardId) const { return m_accessoryCards.count(cardId) != 0; }
    Pairs TradeOptions(const GameRequest& request);
    Pairs TradeCards(const GameRequest& request);

    StarterCatalogue m_catalogue;
    std::set<int> m_accessoryCards;
    long long m_owner = 0; // the session owner of the command being handled (under m_dbLock)

    Options m_options;
    Database m_db;
    std::mutex m_dbLock; // one command's transaction at a time
    std::mutex m_testLock;
    TestBehaviour m_test;
};
}
