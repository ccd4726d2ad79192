// The game server's economy: match reports and results, the generic-info state (market offers regenerated on
// a timer, daily tasks with a daily reset, treat draws, lost/won card pairs), system messages with their
// rewards, trade offers, status, gambles and the cards inside a build. Its command rows and tables live here,
// apart from the sign-in and squad rows, so that each part of the server grows on its own.
#include "tools/gameserver/GameServer.h"

#include <openssl/rand.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace gameserver
{
namespace
{
constexpr int kEcoErrorServer = 1;
constexpr int kEcoErrorBadValue = 3;
constexpr int kEcoErrorNotYours = 4;
constexpr int kEcoMarketPeriod = 600;    // seconds between two market regenerations
constexpr int kEcoTestMarketPeriod = 300; // the same with --test, to watch the countdown run out sooner
constexpr int kEcoDayLength = 86400;     // seconds between two daily-task resets
constexpr int kEcoReportXpCap = 5000;    // the most one match report earns
constexpr int kEcoFigureCap = 100000;    // a report's figure beyond this is refused
constexpr int kEcoWinXp = 50;            // the winner's share of a report
constexpr int kEcoErrorNotEnough = 5;
constexpr int kEcoErrorNotInGamble = 10; // a card that is not of the player's open gamble
constexpr int kEcoGambleMost = 10;
constexpr int kEcoBuildCardsMost = 64;   // cards one build may take
constexpr int kEcoTradeLife = 3 * 3600;  // seconds a trade offer stays open
constexpr size_t kEcoMaxWord = 32;       // a status, a user name or a trade word       // cards one gamble may draw
constexpr int kEcoExtraDraws = 5;        // extra picks a gamble may sell

// The price of extra pick k (1 to 5): 50 x 3^(k - 1).
int EcoExtraPrice(int k)
{
    int price = 50;
    for (int i = 1; i < k; ++i)
        price *= 3;
    return price;
}

// A number from the system's random source below bound (bound > 0); 0 when the source fails.
int EcoRandom(int bound)
{
    unsigned int value = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof(value)) != 1)
        return 0;
    return static_cast<int>(value % static_cast<unsigned int>(bound));
}

const char* const kEconomySchema[] = {
    // The match reports a player sent (72), each answered once and kept to answer 55 with the same figures.
    "CREATE TABLE IF NOT EXISTS eco_match_reports (owner_id INTEGER NOT NULL, unique_id INTEGER NOT NULL, "
    "reply TEXT NOT NULL, PRIMARY KEY (owner_id, unique_id))",
    // Per player: when the market regenerates next and whether the next generic info tells of a change,
    // when the daily tasks are reset next (Unix seconds).
    "CREATE TABLE IF NOT EXISTS eco_state (owner_id INTEGER PRIMARY KEY, market_regen INTEGER NOT NULL, "
    "market_changed INTEGER NOT NULL DEFAULT 0, daily_reset INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS eco_offers (id INTEGER PRIMARY KEY AUTOINCREMENT, owner_id INTEGER NOT NULL, "
    "chest INTEGER NOT NULL, chest_name TEXT, price INTEGER NOT NULL, bg_frame INTEGER NOT NULL DEFAULT -1, "
    "info TEXT, card_id INTEGER, card_level INTEGER, card_seed INTEGER, card_quality INTEGER)",
    "CREATE TABLE IF NOT EXISTS eco_tasks (id INTEGER PRIMARY KEY AUTOINCREMENT, owner_id INTEGER NOT NULL, "
    "s TEXT NOT NULL, si TEXT NOT NULL, x INTEGER NOT NULL, c INTEGER NOT NULL, p INTEGER NOT NULL, "
    "nc INTEGER NOT NULL, done INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS eco_draws (id INTEGER PRIMARY KEY AUTOINCREMENT, owner_id INTEGER NOT NULL, "
    "value INTEGER NOT NULL)",
    // A card traded away and the one taken for it; told once by the next generic info.
    "CREATE TABLE IF NOT EXISTS eco_lost_won (id INTEGER PRIMARY KEY AUTOINCREMENT, owner_id INTEGER NOT NULL, "
    "lost_id INTEGER, lost_level INTEGER, lost_qual INTEGER, lost_seed INTEGER, win_id INTEGER, "
    "win_level INTEGER, win_qual INTEGER, win_seed INTEGER, told INTEGER NOT NULL DEFAULT 0)",
    // Messages with their reward, granted once (the reward's kind is the message type).
    // Gambles: the open draw of a player (one at a time), its cards and what was taken of it.
    "CREATE TABLE IF NOT EXISTS eco_gambles (id INTEGER PRIMARY KEY AUTOINCREMENT, owner_id INTEGER NOT NULL, "
    "open INTEGER NOT NULL, sel INTEGER NOT NULL, picked INTEGER NOT NULL DEFAULT 0, "
    "extra INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS eco_gamble_cards (gamble_id INTEGER NOT NULL, idx INTEGER NOT NULL, "
    "card_id INTEGER NOT NULL, level INTEGER NOT NULL, seed INTEGER NOT NULL, quality INTEGER NOT NULL, "
    "taken INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (gamble_id, idx))",
    "CREATE TABLE IF NOT EXISTS eco_status (owner_id INTEGER PRIMARY KEY, status TEXT NOT NULL)",
    // Cards a player offers for trade: open for three hours from their making.
    "CREATE TABLE IF NOT EXISTS eco_trade_offers (id INTEGER PRIMARY KEY AUTOINCREMENT, owner_id INTEGER NOT NULL, "
    "item_id INTEGER NOT NULL, card_id INTEGER NOT NULL, level INTEGER NOT NULL, seed INTEGER NOT NULL, "
    "quality INTEGER NOT NULL, ce TEXT NOT NULL, cex TEXT, created INTEGER NOT NULL)",
    // A build's paint text, as the replace request last sent it.
    "CREATE TABLE IF NOT EXISTS eco_build_paint (build_id INTEGER PRIMARY KEY, paint TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS eco_messages (id INTEGER PRIMARY KEY AUTOINCREMENT, owner_id INTEGER NOT NULL, "
    "type TEXT NOT NULL, string_id TEXT, text TEXT, info TEXT, reward INTEGER NOT NULL DEFAULT 0, "
    "granted INTEGER NOT NULL DEFAULT 0)",
};

// What a first match report moves a task on by.
enum class EcoTaskCounts
{
    Wins,
    Frags,
    Matches,
};

struct EcoTask
{
    const char* s;
    const char* si; // its text's identifier in the game's string table
    int x, c, p, nc;
    EcoTaskCounts counts;
};
// The three tasks every player gets each day: experience and currency rewards, progress and the count needed.
const EcoTask kEcoTasks[] = {
    {"Win 3 matches", "srv_task_win", 100, 50, 0, 3, EcoTaskCounts::Wins},
    {"Destroy 10 tanks", "srv_task_kills", 150, 75, 0, 10, EcoTaskCounts::Frags},
    {"Play 5 matches", "srv_task_play", 80, 40, 0, 5, EcoTaskCounts::Matches},
};

struct EcoMessage
{
    const char* type;
    const char* stringId;
    const char* text;
    int reward; // currency for cash, cards for a chest, the draw's card count for a draw; else unused
};
// The message's "info": the amount of a cash message and the gamble id (the number of cards) of a draw, which
// the game reads from it; the other kinds carry none.
std::string EcoMessageInfo(const EcoMessage& message)
{
    const std::string type = message.type;
    return type == "type_cash" || type == "type_draw" ? std::to_string(message.reward) : std::string();
}
// One message of each of the six kinds for a new account.
const EcoMessage kEcoMessages[] = {
    {"type_chest", "srv_msg_chest", "A chest of cards for you", 2},
    {"type_tank", "srv_msg_tank", "A tank for you", 1},
    {"type_draw", "srv_msg_draw", "A free draw", 3},
    {"type_card", "srv_msg_card", "A card for you", 1},
    {"type_simple_txt", "srv_msg_welcome", "Welcome to Korvane", 0},
    {"type_cash", "srv_msg_cash", "Currency for you", 250},
};

// A new account's treat draws (each the number of cards of its draw).
const int kEcoDraws[] = {3, 5};

Pairs EcoError(int code) { return {{"error", std::to_string(code)}}; }

bool EcoInt(const std::string* text, long low, long high, int& out)
{
    if (!text || text->empty())
        return false;
    char* end = nullptr;
    const long value = strtol(text->c_str(), &end, 10);
    if (*end || value < low || value > high)
        return false;
    out = static_cast<int>(value);
    return true;
}

// Seconds the test admin path has moved the economy's clock on (never back): the hourly market and the
// midnight reset can be reached without waiting.
std::atomic<long long> s_ecoClockAhead{0};

long long EcoNow() { return static_cast<long long>(std::time(nullptr)) + s_ecoClockAhead.load(); }

// "k=v" lines; a key or value holding '\n' or '=' in a key is never written by this server.
std::string EcoStorePairs(const Pairs& pairs)
{
    std::string text;
    for (const auto& pair : pairs)
        text += pair.first + "=" + pair.second + "\n";
    return text;
}

Pairs EcoLoadPairs(const std::string& text)
{
    Pairs pairs;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            pairs.emplace_back(line.substr(0, eq), line.substr(eq + 1));
        start = end + 1;
    }
    return pairs;
}

}

const GameServer::CommandRow GameServer::kEconomyCommands[] = {
    {49, "MATCH REPORT", false, false, &GameServer::MatchReport},
    {62, "BUY CHEST", true, false, &GameServer::BuyChest},
    {35, "BUILD_OBJECT", true, false, &GameServer::BuildObject},
    {20, "GET_ITEM", true, false, &GameServer::GetItem},
    // A client naming cards for its own inventory would mint them: only a test server takes these.
    {17, "ADD_ITEM", true, true, &GameServer::AddItem},
    {50, "SEND_CARDS", true, true, &GameServer::SendCards},
    {63, "BUY CARD", true, false, &GameServer::BuyCard},
    {37, "SET_OBJECT_STATS", false, false, &GameServer::ObjectDiff},
    {38, "SET_OBJECT_MAGS", false, false, &GameServer::ObjectDiff},
    {39, "SET_OBJECT_UPGRADES", false, false, &GameServer::ObjectDiff},
    {55, "GET_MATCH_RESULTS", true, false, &GameServer::MatchResults},
    {72, "SEND OFFLINE MATCH", true, false, &GameServer::OfflineMatch},
    {51, "GENERIC_INFO", true, false, &GameServer::GenericInfo},
    {33, "GET_GAMBLE", true, false, &GameServer::Gamble},
    {34, "ADD_ITEMS", true, false, &GameServer::AddGambleCards},
    {46, "SEND_QUICK_TRADE", true, false, &GameServer::AddTradeOffer},
    {74, "GET TRADE INFO", true, false, &GameServer::TradeOffers},
    {65, "CHANGE USERNAME", true, false, &GameServer::ChangeUsername},
    {66, "GET SYS MESSAGES", true, false, &GameServer::SysMessages},
    {67, "READ SYS MESAAGES", true, false, &GameServer::ReadSysMessages},
    {68, "SET STATUS", true, false, &GameServer::SetStatus},
    {69, "GET STATUS", true, false, &GameServer::GetStatus},
    {75, "GET SYNC TANK STATS", true, false, &GameServer::SyncTankStats},
    {45, "GET_TRADE", true, false, &GameServer::TradeOptions},
    {47, "SEND_TRADE", true, false, &GameServer::TradeCards},
    {52, "RM_CARD_OBJ", true, false, &GameServer::BuildCards},
    {53, "ADD_CARD_OBJ", true, false, &GameServer::BuildCards},
    {54, "REP_CARDS_OBJ", true, false, &GameServer::BuildCards},
    {57, "SYNC CARD OBJ", true, false, &GameServer::BuildCards},
    {61, "REPLACE CARDS", true, false, &GameServer::BuildCards},
};

const GameServer::CommandRow* GameServer::FindEconomyCommand(int id)
{
    for (const CommandRow& row : kEconomyCommands)
        if (row.id == id)
            return &row;
    return nullptr;
}

bool GameServer::OpenEconomy(std::string& error)
{
    if (!m_db.Begin())
    {
        error = sqlite3_errmsg(m_db.Handle());
        return false;
    }
    for (const char* sql : kEconomySchema)
    {
        Statement create(m_db.Handle(), sql);
        if (create.Step() != 0)
        {
            error = sqlite3_errmsg(m_db.Handle());
            m_db.Rollback();
            return false;
        }
    }
    if (!m_db.Commit())
    {
        error = sqlite3_errmsg(m_db.Handle());
        m_db.Rollback();
        return false;
    }
    return true;
}

bool GameServer::SeedEconomy(long long owner)
{
    sqlite3* db = m_db.Handle();
    Statement state(db, "INSERT INTO eco_state (owner_id, market_regen, daily_reset) VALUES (?1, 0, 0)");
    state.BindInt(1, owner);
    if (state.Step() != 0)
        return false;
    for (const EcoMessage& message : kEcoMessages)
    {
        Statement insert(db, "INSERT INTO eco_messages (owner_id, type, string_id, text, reward, info) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        insert.BindInt(1, owner);
        insert.BindText(2, message.type);
        insert.BindText(3, message.stringId);
        insert.BindText(4, message.text);
        insert.BindInt(5, message.reward);
        const std::string info = EcoMessageInfo(message);
        if (!info.empty())
            insert.BindText(6, info);
        if (insert.Step() != 0)
            return false;
    }
    for (int value : kEcoDraws)
    {
        Statement insert(db, "INSERT INTO eco_draws (owner_id, value) VALUES (?1, ?2)");
        insert.BindInt(1, owner);
        insert.BindInt(2, value);
        if (insert.Step() != 0)
            return false;
    }
    // The tasks and offers come with the first generic info (their timers start at 0).
    return true;
}

void GameServer::AdvanceEconomyClock(long long seconds)
{
    if (seconds > 0)
        s_ecoClockAhead += seconds;
}

// A first report of a match moves the day's tasks on: every match counts for playing, a won one (result 2)
// for winning, its frags for destroying. A task reaching its count is finished once and pays its experience
// and money then.
bool GameServer::AdvanceDailyTasks(long long now, int won, int frags)
{
    if (!RegenerateEconomy(now))
        return false;
    sqlite3* db = m_db.Handle();
    Statement tasks(db, "SELECT id, si, x, c, p, nc, done FROM eco_tasks WHERE owner_id = ?1 ORDER BY id");
    tasks.BindInt(1, m_owner);
    struct Move
    {
        long long id, p;
        bool finished;
    };
    std::vector<Move> moves;
    long long xp = 0, money = 0;
    while (tasks.Step() == 1)
    {
        const std::string kind = tasks.ColumnText(1);
        long long gain = 0;
        for (const EcoTask& task : kEcoTasks)
            if (kind == task.si)
                gain = task.counts == EcoTaskCounts::Wins ? won : task.counts == EcoTaskCounts::Frags ? frags : 1;
        const long long count = tasks.ColumnInt(5);
        const long long was = tasks.ColumnInt(4);
        if (gain <= 0 || tasks.ColumnInt(6) != 0)
            continue;
        const long long p = std::min(was + gain, count);
        const bool finished = p >= count;
        moves.push_back({tasks.ColumnInt(0), p, finished});
        if (finished)
        {
            xp += tasks.ColumnInt(2);
            money += tasks.ColumnInt(3);
        }
    }
    for (const Move& move : moves)
    {
        Statement update(db, "UPDATE eco_tasks SET p = ?2, done = ?3 WHERE id = ?1");
        update.BindInt(1, move.id);
        update.BindInt(2, move.p);
        update.BindInt(3, move.finished ? 1 : 0);
        if (update.Step() != 0)
            return false;
    }
    if (xp == 0 && money == 0)
        return true;
    // The level moves on with the next report, as for any experience inside a level.
    Statement pay(db, "UPDATE profiles SET xp = MIN(xp + ?2, 2147483647), "
                      "currency_a = MIN(currency_a + ?3, 2147483647) WHERE owner_id = ?1");
    pay.BindInt(1, m_owner);
    pay.BindInt(2, xp);
    pay.BindInt(3, money);
    return pay.Step() == 0;
}

// --- Match reports and results ---

Pairs GameServer::MatchReport(const GameRequest&)
{
    // Winners and losers named by a client without a session are not stored: nothing in them can be trusted.
    return {{"ok", "1"}};
}

Pairs GameServer::MatchResults(const GameRequest& request)
{
    int match = 0;
    if (!OwnerMatches(request) || !EcoInt(request.Find("match"), -2147483648L, 2147483647L, match))
        return EcoError(kEcoErrorBadValue);
    Statement find(m_db.Handle(), "SELECT reply FROM eco_match_reports WHERE owner_id = ?1 AND unique_id = ?2");
    find.BindInt(1, m_owner);
    find.BindInt(2, match);
    if (find.Step() != 1)
        return EcoError(kEcoErrorNotYours);
    return EcoLoadPairs(find.ColumnText(0));
}

Pairs GameServer::OfflineMatch(const GameRequest& request)
{
    if (!OwnerMatches(request))
        return EcoError(kEcoErrorNotYours);
    const char* names[] = {"uniqueId", "gameMode", "param1",  "param2",   "subGameMode", "gameTime",
                           "gameResults", "frags", "deaths", "fragPts", "deathPts", "domPts",
                           "dmgDone", "dmgTaken", "dmgDoneSpotting", "dmgPts", "dmgDoneSpottingPts"};
    int v[17] = {};
    for (int i = 0; i < 17; ++i)
    {
        const long low = i == 0 ? -2147483648L : -kEcoFigureCap;
        const long high = i == 0 ? 2147483647L : kEcoFigureCap;
        if (!EcoInt(request.Find(names[i]), low, high, v[i]))
            return EcoError(kEcoErrorBadValue);
    }
    // The same match reported again (the results frame sends up to three times) is answered as the first time
    // and earns nothing more.
    {
        Statement find(m_db.Handle(), "SELECT reply FROM eco_match_reports WHERE owner_id = ?1 AND unique_id = ?2");
        find.BindInt(1, m_owner);
        find.BindInt(2, v[0]);
        if (find.Step() == 1)
            return EcoLoadPairs(find.ColumnText(0));
    }
    const int fragXp = std::max(v[9], 0);
    const int dmgXp = std::max(v[15], 0) + std::max(v[16], 0);
    const int domXp = std::max(v[11], 0);
    const int winXp = v[6] == 2 ? kEcoWinXp : 0; // result 2 is a won match (1 lost, 3 tie)
    const int xp = std::min(fragXp + dmgXp + domXp + winXp, kEcoReportXpCap);
    const int currency = xp / 10;
    Statement profile(m_db.Handle(), "SELECT level, xp FROM profiles WHERE owner_id = ?1");
    profile.BindInt(1, m_owner);
    if (profile.Step() != 1)
        return EcoError(kEcoErrorServer);
    const int oldLevel = static_cast<int>(profile.ColumnInt(0));
    const int oldXp = static_cast<int>(profile.ColumnInt(1));
    // Experience counts within the level; a level needs 100 x (level + 1), as the player profile's "nxp" says.
    const auto needed = [](int level) { return 100 * (level + 1); };
    int level = oldLevel, inLevel = oldXp + xp;
    while (inLevel >= needed(level) && level < 1000)
    {
        inLevel -= needed(level);
        ++level;
    }
    const int levelReward = level > oldLevel ? 100 * level : 0;
    Statement update(m_db.Handle(), "UPDATE profiles SET level = ?2, xp = ?3, "
                                    "currency_a = MIN(currency_a + ?4, 2147483647) WHERE owner_id = ?1");
    update.BindInt(1, m_owner);
    update.BindInt(2, level);
    update.BindInt(3, inLevel);
    update.BindInt(4, currency + levelReward);
    if (update.Step() != 0)
        return EcoError(kEcoErrorServer);
    char progress[32];
    snprintf(progress, sizeof(progress), "%.3f", double(oldXp) / double(needed(oldLevel)));
    Pairs reply = {{"xp", std::to_string(xp)},
                   {"currency", std::to_string(currency)},
                   {"oldXp", std::to_string(oldXp)},
                   {"newXp", std::to_string(inLevel)},
                   {"oldLevel", std::to_string(oldLevel)},
                   {"newLevel", std::to_string(level)},
                   // The new level's whole need, as "nxp": the results frame shows need less what is in it.
                   {"neededXp", std::to_string(needed(level))},
                   {"oldLevelProgress", progress},
                   {"fragXP", std::to_string(fragXp)},
                   {"dmgXP", std::to_string(dmgXp)},
                   {"domXP", std::to_string(domXp)},
                   {"winXP", std::to_string(winXp)},
                   {"bonusXP", "0"},
                   {"bonusCur", "0"}};
    if (levelReward > 0)
    {
        reply.emplace_back("lvl_l", std::to_string(level));
        reply.emplace_back("lvl_cu", std::to_string(levelReward));
    }
    Statement store(m_db.Handle(), "INSERT INTO eco_match_reports (owner_id, unique_id, reply) VALUES (?1, ?2, ?3)");
    store.BindInt(1, m_owner);
    store.BindInt(2, v[0]);
    store.BindText(3, EcoStorePairs(reply));
    if (store.Step() != 0)
        return EcoError(kEcoErrorServer);
    if (!AdvanceDailyTasks(EcoNow(), v[6] == 2 ? 1 : 0, std::max(v[7], 0)))
        return EcoError(kEcoErrorServer);
    return reply;
}

// --- Generic info ---

bool GameServer::RegenerateEconomy(long long now)
{
    sqlite3* db = m_db.Handle();
    Statement state(db, "SELECT market_regen, daily_reset FROM eco_state WHERE owner_id = ?1");
    state.BindInt(1, m_owner);
    if (state.Step() != 1)
    {
        // An account made before the economy existed gets its share now.
        if (!SeedEconomy(m_owner))
            return false;
        return RegenerateEconomy(now);
    }
    const long long marketRegen = state.ColumnInt(0);
    const long long dailyReset = state.ColumnInt(1);
    if (now >= marketRegen)
    {
        const int period = m_options.test ? kEcoTestMarketPeriod : kEcoMarketPeriod;
        Statement clear(db, "DELETE FROM eco_offers WHERE owner_id = ?1");
        clear.BindInt(1, m_owner);
        if (clear.Step() != 0)
            return false;
        // Four chests (cards in all, then per quality 0-3), one for every band of the market: two plain ones
        // for the top band (number 3: number 0 on the wire is a card offer), the special chest (number 1) and
        // the big chest (number 2) that brings a build as well; then up to three single cards of the
        // catalogue. A chest's picture is its background frame of the chest sheet (1 or more).
        const struct
        {
            int chest;
            const char* name;
            int price, bgFrame;
            const char* info;
        } chests[] = {{3, "chest_bronze", 300, 3, "2,2,0,0,0"},
                      {3, "chest_silver", 800, 4, "4,2,1,0,0"},
                      {1, "chest_small", 500, 1, "3,2,1,0,0"},
                      {2, "chest_big", 1500, 2, "5,2,2,1,0"}};
        for (const auto& chest : chests)
        {
            Statement insert(db, "INSERT INTO eco_offers (owner_id, chest, chest_name, price, bg_frame, info) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
            insert.BindInt(1, m_owner);
            insert.BindInt(2, chest.chest);
            insert.BindText(3, chest.name);
            insert.BindInt(4, chest.price);
            insert.BindInt(5, chest.bgFrame);
            insert.BindText(6, chest.info);
            if (insert.Step() != 0)
                return false;
        }
        const int cards = std::min<int>(3, static_cast<int>(m_catalogue.cards.size()));
        for (int i = 0; i < cards; ++i)
        {
            const StarterCatalogue::Card& card = m_catalogue.cards[static_cast<size_t>(i)];
            Statement insert(db, "INSERT INTO eco_offers (owner_id, chest, price, card_id, card_level, card_seed, "
                                 "card_quality) VALUES (?1, 0, ?2, ?3, ?4, ?5, ?6)");
            insert.BindInt(1, m_owner);
            insert.BindInt(2, 200 + 100 * card.quality + 10 * card.level);
            insert.BindInt(3, card.cardId);
            insert.BindInt(4, card.level);
            insert.BindInt(5, (card.seed + static_cast<int>(now / period)) % 100000);
            insert.BindInt(6, card.quality);
            if (insert.Step() != 0)
                return false;
        }
        Statement next(db, "UPDATE eco_state SET market_regen = ?2, market_changed = ?3 WHERE owner_id = ?1");
        next.BindInt(1, m_owner);
        next.BindInt(2, now + period);
        next.BindInt(3, marketRegen != 0 ? 1 : 0); // the first offers are no change
        if (next.Step() != 0)
            return false;
    }
    if (now >= dailyReset)
    {
        Statement clear(db, "DELETE FROM eco_tasks WHERE owner_id = ?1");
        clear.BindInt(1, m_owner);
        if (clear.Step() != 0)
            return false;
        for (const EcoTask& task : kEcoTasks)
        {
            Statement insert(db, "INSERT INTO eco_tasks (owner_id, s, si, x, c, p, nc) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
            insert.BindInt(1, m_owner);
            insert.BindText(2, task.s);
            insert.BindText(3, task.si);
            insert.BindInt(4, task.x);
            insert.BindInt(5, task.c);
            insert.BindInt(6, task.p);
            insert.BindInt(7, task.nc);
            if (insert.Step() != 0)
                return false;
        }
        // The next reset is the next midnight (UTC).
        Statement next(db, "UPDATE eco_state SET daily_reset = ?2 WHERE owner_id = ?1");
        next.BindInt(1, m_owner);
        next.BindInt(2, (now / kEcoDayLength + 1) * kEcoDayLength);
        if (next.Step() != 0)
            return false;
    }
    return true;
}

Pairs GameServer::GenericInfo(const GameRequest& request)
{
    if (!OwnerMatches(request))
        return EcoError(kEcoErrorNotYours);
    const long long now = EcoNow();
    if (!RegenerateEconomy(now))
        return EcoError(kEcoErrorServer);
    sqlite3* db = m_db.Handle();
    Pairs entries;
    int index = 0;
    const auto add = [&entries, &index](const char* key, const std::string& value) {
        entries.emplace_back(key + std::to_string(index), value);
    };
    Statement state(db, "SELECT market_regen, market_changed, daily_reset FROM eco_state WHERE owner_id = ?1");
    state.BindInt(1, m_owner);
    if (state.Step() != 1)
        return EcoError(kEcoErrorServer);
    const long long marketRegen = state.ColumnInt(0);
    const bool changed = state.ColumnInt(1) != 0;
    const long long dailyReset = state.ColumnInt(2);

    Statement offers(db, "SELECT id, chest, chest_name, price, bg_frame, info, card_id, card_level, card_seed, "
                         "card_quality FROM eco_offers WHERE owner_id = ?1 ORDER BY id");
    offers.BindInt(1, m_owner);
    while (offers.Step() == 1)
    {
        add("type", "7");
        const long long chest = offers.ColumnInt(1);
        add("chest", std::to_string(chest));
        if (changed)
            add("changed", "1");
        if (chest == 0)
        {
            add("card_id", std::to_string(offers.ColumnInt(6)));
            add("card_level", std::to_string(offers.ColumnInt(7)));
            add("card_seed", std::to_string(offers.ColumnInt(8)));
            add("card_quality", std::to_string(offers.ColumnInt(9)));
            add("card_price", std::to_string(offers.ColumnInt(3)));
        }
        else
        {
            add("id", std::to_string(offers.ColumnInt(0)));
            add("chestName", offers.ColumnText(2));
            add("price", std::to_string(offers.ColumnInt(3)));
            add("bgFrame", std::to_string(offers.ColumnInt(4)));
            add("info", offers.ColumnText(5));
        }
        ++index;
    }
    if (changed)
    {
        Statement told(db, "UPDATE eco_state SET market_changed = 0 WHERE owner_id = ?1");
        told.BindInt(1, m_owner);
        if (told.Step() != 0)
            return EcoError(kEcoErrorServer);
    }

    // The slot unlocks (category, kind, level): the accessory slots of category 0 that the garage's
    // accessories frame lists, then the card categories.
    static const int kSlots[][3] = {{0, 15, 1}, {0, 13, 1}, {0, 12, 1}, {0, 10, 1}, {0, 11, 1}, {0, 23, 1},
                                    {0, 23, 8}, {0, 24, 1}, {0, 24, 9}, {0, 25, 1}, {0, 25, 10}, {0, 26, 9},
                                    {0, 26, 11}, {1, 1, 7},  {1, 2, 2},  {1, 3, 1},   {1, 4, 5},  {1, 5, 4},
                                    {1, 6, 3},  {1, 7, 6}};
    for (const auto& slot : kSlots)
    {
        add("type", "1");
        add("cat", std::to_string(slot[0]));
        add("subtype", std::to_string(slot[1]));
        add("level", std::to_string(slot[2]));
        ++index;
    }

    Statement tasks(db, "SELECT s, si, x, c, done, p, nc FROM eco_tasks WHERE owner_id = ?1 ORDER BY id");
    tasks.BindInt(1, m_owner);
    while (tasks.Step() == 1)
    {
        add("type", "9");
        add("s", tasks.ColumnText(0));
        add("si", tasks.ColumnText(1));
        add("x", std::to_string(tasks.ColumnInt(2)));
        add("c", std::to_string(tasks.ColumnInt(3)));
        add("l", std::to_string(tasks.ColumnInt(4)));
        add("n", "0");
        add("p", std::to_string(tasks.ColumnInt(5)));
        add("nc", std::to_string(tasks.ColumnInt(6)));
        ++index;
    }

    // The treat draws in one entry; their values are numbered from the entry's own index on.
    std::vector<long long> draws;
    Statement drawRows(db, "SELECT value FROM eco_draws WHERE owner_id = ?1 ORDER BY id");
    drawRows.BindInt(1, m_owner);
    while (drawRows.Step() == 1)
        draws.push_back(drawRows.ColumnInt(0));
    if (!draws.empty())
    {
        add("type", "2");
        add("draws", std::to_string(draws.size()));
        for (size_t j = 0; j < draws.size(); ++j)
            entries.emplace_back("draw_t" + std::to_string(index + static_cast<int>(j)), std::to_string(draws[j]));
        ++index;
    }

    // Lost and won pairs, each told once.
    Statement pairs(db, "SELECT lost_id, lost_level, lost_qual, lost_seed, win_id, win_level, win_qual, win_seed "
                        "FROM eco_lost_won WHERE owner_id = ?1 AND told = 0 ORDER BY id");
    pairs.BindInt(1, m_owner);
    const char* pairKeys[8] = {"lost_id", "lost_level", "lost_qual", "lost_seed",
                               "win_id",  "win_level",  "win_qual",  "win_seed"};
    while (pairs.Step() == 1)
    {
        add("type", "8");
        for (int k = 0; k < 8; ++k)
            add(pairKeys[k], std::to_string(pairs.ColumnInt(k)));
        ++index;
    }
    Statement told(db, "UPDATE eco_lost_won SET told = 1 WHERE owner_id = ?1");
    told.BindInt(1, m_owner);
    if (told.Step() != 0)
        return EcoError(kEcoErrorServer);

    Pairs reply = {{"timeToReset", std::to_string(std::max(0LL, dailyReset - now))},
                   {"marketRegenTime", std::to_string(std::max(0LL, marketRegen - now))},
                   {"count", std::to_string(index)}};
    reply.insert(reply.end(), entries.begin(), entries.end());
    return reply;
}

// --- Gambles ---

Pairs GameServer::Gamble(const GameRequest& request)
{
    int n = 0;
    // Id -1 is the pack the results frame opens after a match: this server gives no draw for a match, and
    // answers without cards (no error, so the player sees no alert) and leaves the open gamble as it is.
    if (OwnerMatches(request) && EcoInt(request.Find("id"), -1, -1, n))
        return {{"count", "0"}};
    if (!OwnerMatches(request) || !EcoInt(request.Find("id"), 1, kEcoGambleMost, n))
        return EcoError(kEcoErrorBadValue);
    sqlite3* db = m_db.Handle();
    Statement close(db, "UPDATE eco_gambles SET open = 0 WHERE owner_id = ?1");
    close.BindInt(1, m_owner);
    if (close.Step() != 0)
        return EcoError(kEcoErrorServer);
    Pairs reply;
    for (int i = 0; i < kEcoExtraDraws; ++i)
        reply.emplace_back("price" + std::to_string(i), std::to_string(EcoExtraPrice(i + 1)));
    // Without a catalogue there is nothing to draw from.
    if (m_catalogue.cards.empty())
    {
        reply.emplace_back("count", "0");
        return reply;
    }
    Statement insert(db, "INSERT INTO eco_gambles (owner_id, open, sel) VALUES (?1, 1, 1)");
    insert.BindInt(1, m_owner);
    if (insert.Step() != 0)
        return EcoError(kEcoErrorServer);
    const long long gamble = sqlite3_last_insert_rowid(db);
    reply.emplace_back("count", std::to_string(n));
    reply.emplace_back("id", std::to_string(gamble));
    for (int i = 0; i < n; ++i)
    {
        const StarterCatalogue::Card& from =
            m_catalogue.cards[static_cast<size_t>(EcoRandom(static_cast<int>(m_catalogue.cards.size())))];
        const int level = 1 + EcoRandom(10), seed = EcoRandom(100000), quality = EcoRandom(3);
        Statement card(db, "INSERT INTO eco_gamble_cards (gamble_id, idx, card_id, level, seed, quality) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        card.BindInt(1, gamble);
        card.BindInt(2, i);
        card.BindInt(3, from.cardId);
        card.BindInt(4, level);
        card.BindInt(5, seed);
        card.BindInt(6, quality);
        if (card.Step() != 0)
            return EcoError(kEcoErrorServer);
        const std::string k = std::to_string(i);
        reply.emplace_back("ci" + k, std::to_string(from.cardId));
        reply.emplace_back("cl" + k, std::to_string(level));
        reply.emplace_back("cs" + k, std::to_string(seed));
        reply.emplace_back("cq" + k, std::to_string(quality));
    }
    reply.emplace_back("type", "draw");
    reply.emplace_back("sel", "1");
    return reply;
}

Pairs GameServer::AddGambleCards(const GameRequest& request)
{
    int count = 0, extra = 0, gamble = 0;
    if (!OwnerMatches(request) || !EcoInt(request.Find("count"), 0, kEcoGambleMost, count) ||
        !EcoInt(request.Find("extraDraw"), 0, kEcoExtraDraws, extra) ||
        !EcoInt(request.Find("dbId"), 0, 2147483647L, gamble))
        return EcoError(kEcoErrorBadValue);
    sqlite3* db = m_db.Handle();
    Statement find(db, "SELECT sel, picked, extra FROM eco_gambles WHERE id = ?1 AND owner_id = ?2 AND open = 1");
    find.BindInt(1, gamble);
    find.BindInt(2, m_owner);
    if (find.Step() != 1)
        return EcoError(kEcoErrorNotInGamble);
    const int sel = static_cast<int>(find.ColumnInt(0));
    const int picked = static_cast<int>(find.ColumnInt(1));
    const int extrasTaken = static_cast<int>(find.ColumnInt(2));
    if (extra == 0 && picked + count > sel)
        return EcoError(kEcoErrorNotInGamble);
    // An extra pick is one card, bought once, at the price of its number.
    if (extra > 0 && (count != 1 || (extrasTaken & (1 << extra))))
        return EcoError(kEcoErrorNotInGamble);
    for (int i = 0; i < count; ++i)
    {
        const std::string k = std::to_string(i);
        int values[4] = {};
        const char* names[4] = {"ci", "cl", "cs", "cq"};
        for (int f = 0; f < 4; ++f)
            if (!EcoInt(request.Find(names[f] + k), -2147483648L, 2147483647L, values[f]))
                return EcoError(kEcoErrorBadValue);
        Statement take(db, "UPDATE eco_gamble_cards SET taken = 1 WHERE rowid = (SELECT rowid FROM eco_gamble_cards "
                           "WHERE gamble_id = ?1 AND card_id = ?2 AND level = ?3 AND seed = ?4 AND quality = ?5 "
                           "AND taken = 0 LIMIT 1)");
        take.BindInt(1, gamble);
        for (int f = 0; f < 4; ++f)
            take.BindInt(2 + f, values[f]);
        if (take.Step() != 0 || sqlite3_changes(db) != 1)
            return EcoError(kEcoErrorNotInGamble);
        if (!InsertCard(m_owner, values[0], values[1], values[2], values[3]))
            return EcoError(kEcoErrorServer);
    }
    if (extra > 0)
    {
        if (!Charge(EcoExtraPrice(extra)))
            return EcoError(kEcoErrorNotEnough);
    }
    Statement update(db, "UPDATE eco_gambles SET picked = picked + ?2, extra = extra | ?3 WHERE id = ?1");
    update.BindInt(1, gamble);
    update.BindInt(2, extra == 0 ? count : 0);
    update.BindInt(3, extra > 0 ? (1 << extra) : 0);
    if (update.Step() != 0)
        return EcoError(kEcoErrorServer);
    return Purse({{"ok", "1"}});
}

// --- Trade offers, messages, status, name ---

long long GameServer::OpenOffersSince() { return EcoNow() - kEcoTradeLife; }

bool GameServer::CardOnOffer(long long item)
{
    Statement find(m_db.Handle(), "SELECT 1 FROM eco_trade_offers WHERE owner_id = ?1 AND item_id = ?2 AND "
                                  "created > ?3");
    find.BindInt(1, m_owner);
    find.BindInt(2, item);
    find.BindInt(3, OpenOffersSince());
    return find.Step() == 1;
}

Pairs GameServer::AddTradeOffer(const GameRequest& request)
{
    int item = 0;
    if (!OwnerMatches(request) || !EcoInt(request.Find("id"), 1, 2147483647L, item))
        return EcoError(kEcoErrorNotYours);
    sqlite3* db = m_db.Handle();
    Statement find(db, "SELECT card_id, level, seed, quality FROM cards WHERE id = ?1 AND owner_id = ?2");
    find.BindInt(1, item);
    find.BindInt(2, m_owner);
    if (find.Step() != 1 || CardOnOffer(item))
        return EcoError(kEcoErrorNotYours);
    // "info": the part word, then the statistic word after a blank.
    const std::string* info = request.Find("info");
    std::string ce = info ? info->substr(0, info->find(' ')) : std::string();
    std::string cex = info && info->find(' ') != std::string::npos ? info->substr(info->find(' ') + 1) : std::string();
    if (ce.empty() || ce.size() > kEcoMaxWord || cex.size() > kEcoMaxWord)
        return EcoError(kEcoErrorBadValue);
    Statement insert(db, "INSERT INTO eco_trade_offers (owner_id, item_id, card_id, level, seed, quality, ce, cex, "
                         "created) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    insert.BindInt(1, m_owner);
    insert.BindInt(2, item);
    for (int c = 0; c < 4; ++c)
        insert.BindInt(3 + c, find.ColumnInt(c));
    insert.BindText(7, ce);
    if (!cex.empty())
        insert.BindText(8, cex);
    insert.BindInt(9, EcoNow());
    if (insert.Step() != 0)
        return EcoError(kEcoErrorServer);
    return {{"ok", "1"}, {"trid", std::to_string(sqlite3_last_insert_rowid(db))}};
}

Pairs GameServer::TradeOffers(const GameRequest& request)
{
    if (!OwnerMatches(request))
        return EcoError(kEcoErrorNotYours);
    const long long now = EcoNow();
    Statement find(m_db.Handle(), "SELECT id, card_id, level, seed, quality, ce, cex, created FROM eco_trade_offers "
                                  "WHERE owner_id = ?1 AND created > ?2 ORDER BY id");
    find.BindInt(1, m_owner);
    find.BindInt(2, now - kEcoTradeLife);
    Pairs reply;
    int count = 0;
    while (find.Step() == 1)
    {
        const std::string i = std::to_string(count++);
        reply.emplace_back("trid" + i, std::to_string(find.ColumnInt(0)));
        reply.emplace_back("ci" + i, std::to_string(find.ColumnInt(1)));
        reply.emplace_back("cl" + i, std::to_string(find.ColumnInt(2)));
        reply.emplace_back("cs" + i, std::to_string(find.ColumnInt(3)));
        reply.emplace_back("cq" + i, std::to_string(find.ColumnInt(4)));
        reply.emplace_back("ce" + i, find.ColumnText(5));
        if (!find.ColumnText(6).empty())
            reply.emplace_back("cex" + i, find.ColumnText(6));
        // How long the offer has existed: the game counts the rest of the three hours down from it.
        reply.emplace_back("time" + i, std::to_string(std::max(0LL, now - find.ColumnInt(7))));
    }
    reply.insert(reply.begin(), {"count", std::to_string(count)});
    return reply;
}

Pairs GameServer::ChangeUsername(const GameRequest& request)
{
    const std::string* name = request.Find("username");
    if (!name || name->empty() || name->size() > kEcoMaxWord)
        return EcoError(kEcoErrorBadValue);
    Statement update(m_db.Handle(), "UPDATE accounts SET username = ?2 WHERE id = ?1");
    update.BindInt(1, m_owner);
    update.BindText(2, *name);
    return update.Step() == 0 ? Pairs{{"ok", "1"}} : EcoError(kEcoErrorServer);
}

Pairs GameServer::SysMessages(const GameRequest& request)
{
    if (!OwnerMatches(request))
        return EcoError(kEcoErrorNotYours);
    Statement find(m_db.Handle(), "SELECT id, type, string_id, text, info FROM eco_messages WHERE owner_id = ?1 "
                                  "AND granted = 0 ORDER BY id");
    find.BindInt(1, m_owner);
    Pairs reply;
    int count = 0;
    while (find.Step() == 1)
    {
        const std::string i = std::to_string(count++);
        reply.emplace_back("id" + i, std::to_string(find.ColumnInt(0)));
        reply.emplace_back("type" + i, find.ColumnText(1));
        const char* names[3] = {"stringId", "text", "info"};
        for (int c = 0; c < 3; ++c)
            if (!find.ColumnText(2 + c).empty())
                reply.emplace_back(names[c] + i, find.ColumnText(2 + c));
    }
    reply.insert(reply.begin(), {"count", std::to_string(count)});
    return reply;
}

Pairs GameServer::ReadSysMessages(const GameRequest& request)
{
    int count = 0;
    if (!OwnerMatches(request) || !EcoInt(request.Find("count"), 0, 1000, count))
        return EcoError(kEcoErrorBadValue);
    sqlite3* db = m_db.Handle();
    Pairs rewards = {{"ok", "1"}};
    int cards = 0, tanks = 0, currency = 0;
    std::string lastType;
    for (int i = 0; i < count; ++i)
    {
        int id = 0;
        if (!EcoInt(request.Find("id" + std::to_string(i)), 1, 2147483647L, id))
            return EcoError(kEcoErrorBadValue);
        Statement find(db, "SELECT type, reward FROM eco_messages WHERE id = ?1 AND owner_id = ?2 AND granted = 0");
        find.BindInt(1, id);
        find.BindInt(2, m_owner);
        // Another player's message, or one already read: nothing more is granted.
        if (find.Step() != 1)
            continue;
        const std::string type = find.ColumnText(0);
        const int reward = static_cast<int>(find.ColumnInt(1));
        lastType = type;
        Statement granted(db, "UPDATE eco_messages SET granted = 1 WHERE id = ?1");
        granted.BindInt(1, id);
        if (granted.Step() != 0)
            return EcoError(kEcoErrorServer);
        const bool chest = type == "type_chest", card = type == "type_card";
        // A chest gives only cards that can be drawn (the game shows a chest's cards only then).
        std::vector<const StarterCatalogue::Card*> pool;
        for (const StarterCatalogue::Card& candidate : m_catalogue.cards)
            if (!chest || std::find(m_catalogue.undrawn.begin(), m_catalogue.undrawn.end(), candidate.cardId) ==
                              m_catalogue.undrawn.end())
                pool.push_back(&candidate);
        if ((chest || card) && !pool.empty())
        {
            for (int c = 0; c < (chest ? reward : 1); ++c)
            {
                const StarterCatalogue::Card& from = *pool[static_cast<size_t>(EcoRandom(static_cast<int>(pool.size())))];
                if (!GiveRewardCard(from.cardId, from.level, from.seed, from.quality, rewards, cards))
                    return EcoError(kEcoErrorServer);
            }
        }
        else if (type == "type_tank" && !m_catalogue.builds.empty() && !m_catalogue.cards.empty())
        {
            if (!GiveRewardBuild(rewards, tanks))
                return EcoError(kEcoErrorServer);
        }
        // A draw message is read once its gamble (the id of its info) has been dealt: the gamble was the reward.
        else if (type == "type_cash")
            currency += reward;
    }
    if (currency > 0)
    {
        Statement credit(db, "UPDATE profiles SET currency_a = MIN(currency_a + ?2, 2147483647) WHERE owner_id = ?1");
        credit.BindInt(1, m_owner);
        credit.BindInt(2, currency);
        if (credit.Step() != 0)
            return EcoError(kEcoErrorServer);
    }
    rewards.emplace_back("cards_count", std::to_string(cards));
    rewards.emplace_back("tanks_count", std::to_string(tanks));
    if (!lastType.empty())
        rewards.emplace_back("type", lastType);
    return rewards;
}

// A card into the player's inventory, named in the reply as reward card <index> (then counted on).
bool GameServer::GiveRewardCard(int cardId, int level, int seed, int quality, Pairs& rewards, int& index)
{
    if (!InsertCard(m_owner, cardId, level, seed, quality))
        return false;
    const std::string k = std::to_string(index++);
    rewards.emplace_back("card_id" + k, std::to_string(cardId));
    rewards.emplace_back("card_level" + k, std::to_string(level));
    rewards.emplace_back("card_seed" + k, std::to_string(seed));
    rewards.emplace_back("card_quality" + k, std::to_string(quality));
    return true;
}

// The catalogue's first build into the player's builds, named in the reply as reward tank <index> with the
// catalogue's first card (the receiver completes it with its default cards).
bool GameServer::GiveRewardBuild(Pairs& rewards, int& index)
{
    if (m_catalogue.builds.empty() || m_catalogue.cards.empty())
        return true;
    sqlite3* db = m_db.Handle();
    Statement insert(db, "INSERT INTO builds (owner_id, blob) VALUES (?1, ?2)");
    insert.BindInt(1, m_owner);
    insert.BindText(2, m_catalogue.builds[0]);
    if (insert.Step() != 0)
        return false;
    Statement history(db, "UPDATE builds SET hist_id = id WHERE id = ?1");
    history.BindInt(1, sqlite3_last_insert_rowid(db));
    if (history.Step() != 0)
        return false;
    const StarterCatalogue::Card& from = m_catalogue.cards[0];
    const std::string k = std::to_string(index++);
    rewards.emplace_back("cards_count" + k, "1");
    rewards.emplace_back("card_id" + k + "_0", std::to_string(from.cardId));
    rewards.emplace_back("card_level" + k + "_0", std::to_string(from.level));
    rewards.emplace_back("card_seed" + k + "_0", std::to_string(from.seed));
    rewards.emplace_back("card_quality" + k + "_0", std::to_string(from.quality));
    return true;
}

// --- Market purchases ---

// Takes the price from the player's currency; false when it does not reach.
bool GameServer::Charge(long long price)
{
    Statement charge(m_db.Handle(),
                     "UPDATE profiles SET currency_a = currency_a - ?2 WHERE owner_id = ?1 AND currency_a >= ?2");
    charge.BindInt(1, m_owner);
    charge.BindInt(2, price);
    return charge.Step() == 0 && sqlite3_changes(m_db.Handle()) == 1;
}

Pairs GameServer::Purse(Pairs reply)
{
    Statement purse(m_db.Handle(), "SELECT currency_a FROM profiles WHERE owner_id = ?1");
    purse.BindInt(1, m_owner);
    if (purse.Step() != 1)
        return EcoError(kEcoErrorServer);
    reply.emplace_back("curr", std::to_string(purse.ColumnInt(0)));
    return reply;
}

// A chest offer of the player's market by its name, charged at the offer's own price (the price sent is
// not trusted): its cards drawn from the catalogue with the offer's quality counts, the big chest (number 2)
// with a build as well.
Pairs GameServer::BuyChest(const GameRequest& request)
{
    const std::string* name = request.Find("chest_name");
    if (!OwnerMatches(request) || !name || name->empty() || name->size() > kEcoMaxWord)
        return EcoError(kEcoErrorBadValue);
    if (!RegenerateEconomy(EcoNow()))
        return EcoError(kEcoErrorServer);
    sqlite3* db = m_db.Handle();
    Statement offer(db, "SELECT chest, price, info FROM eco_offers WHERE owner_id = ?1 AND chest != 0 AND "
                        "chest_name = ?2 ORDER BY id LIMIT 1");
    offer.BindInt(1, m_owner);
    offer.BindText(2, *name);
    if (offer.Step() != 1)
        return EcoError(kEcoErrorNotYours);
    const long long chest = offer.ColumnInt(0);
    const long long price = offer.ColumnInt(1);
    // "count,q0,q1,q2,q3": the cards in all, then how many of each quality; the rest are quality 0.
    int counts[5] = {};
    const int filled = sscanf(offer.ColumnText(2).c_str(), "%d,%d,%d,%d,%d", &counts[0], &counts[1], &counts[2],
                        &counts[3], &counts[4]);
    const int total = filled >= 1 ? std::clamp(counts[0], 0, 20) : 0;
    if (!Charge(price))
        return EcoError(kEcoErrorNotEnough);
    Pairs rewards;
    int cards = 0, tanks = 0;
    int left = total;
    for (int quality = 3; quality >= 0 && !m_catalogue.cards.empty(); --quality)
    {
        const int of = quality > 0 ? std::min(std::max(counts[1 + quality], 0), left) : left;
        for (int i = 0; i < of; ++i)
        {
            const StarterCatalogue::Card& from =
                m_catalogue.cards[static_cast<size_t>(EcoRandom(static_cast<int>(m_catalogue.cards.size())))];
            if (!GiveRewardCard(from.cardId, from.level, EcoRandom(100000), quality, rewards, cards))
                return EcoError(kEcoErrorServer);
        }
        left -= of;
    }
    if (chest == 2 && !GiveRewardBuild(rewards, tanks))
        return EcoError(kEcoErrorServer);
    rewards.emplace_back("cards_count", std::to_string(cards));
    rewards.emplace_back("tanks_count", std::to_string(tanks));
    return Purse(rewards);
}

// A card offer of the player's market (card id, level, seed and quality as offered), charged at the offer's
// own price.
Pairs GameServer::BuyCard(const GameRequest& request)
{
    int values[4] = {};
    const char* keys[4] = {"ci", "cl", "cs", "cq"};
    for (int f = 0; f < 4; ++f)
        if (!EcoInt(request.Find(keys[f]), -2147483648L, 2147483647L, values[f]))
            return EcoError(kEcoErrorBadValue);
    if (!OwnerMatches(request))
        return EcoError(kEcoErrorNotYours);
    if (!RegenerateEconomy(EcoNow()))
        return EcoError(kEcoErrorServer);
    Statement offer(m_db.Handle(), "SELECT price FROM eco_offers WHERE owner_id = ?1 AND chest = 0 AND card_id = ?2 "
                                   "AND card_level = ?3 AND card_seed = ?4 AND card_quality = ?5 LIMIT 1");
    offer.BindInt(1, m_owner);
    for (int f = 0; f < 4; ++f)
        offer.BindInt(2 + f, values[f]);
    if (offer.Step() != 1)
        return EcoError(kEcoErrorNotYours);
    if (!Charge(offer.ColumnInt(0)))
        return EcoError(kEcoErrorNotEnough);
    Pairs rewards;
    int cards = 0;
    if (!GiveRewardCard(values[0], values[1], values[2], values[3], rewards, cards))
        return EcoError(kEcoErrorServer);
    rewards.emplace_back("ok", "1");
    return Purse(rewards);
}

// --- Single cards and a new build ---

Pairs GameServer::GetItem(const GameRequest& request)
{
    int id = 0;
    if (!OwnerMatches(request) || !EcoInt(request.Find("item_id"), 1, 2147483647L, id))
        return EcoError(kEcoErrorBadValue);
    Statement find(m_db.Handle(), "SELECT card_id, level, seed, quality FROM cards WHERE id = ?1 AND owner_id = ?2");
    find.BindInt(1, id);
    find.BindInt(2, m_owner);
    if (find.Step() != 1)
        return EcoError(kEcoErrorNotYours);
    return {{"id", std::to_string(id)},
            {"card_id", std::to_string(find.ColumnInt(0))},
            {"card_level", std::to_string(find.ColumnInt(1))},
            {"card_seed", std::to_string(find.ColumnInt(2))},
            {"card_quality", std::to_string(find.ColumnInt(3))}};
}

Pairs GameServer::AddItem(const GameRequest& request)
{
    int values[4] = {};
    const char* keys[4] = {"card_id", "card_level", "card_seed", "card_quality"};
    for (int f = 0; f < 4; ++f)
        if (!EcoInt(request.Find(keys[f]), -2147483648L, 2147483647L, values[f]))
            return EcoError(kEcoErrorBadValue);
    if (!OwnerMatches(request))
        return EcoError(kEcoErrorNotYours);
    if (!InsertCard(m_owner, values[0], values[1], values[2], values[3]))
        return EcoError(kEcoErrorServer);
    return {{"ok", "1"}};
}

Pairs GameServer::SendCards(const GameRequest& request)
{
    int count = 0;
    if (!OwnerMatches(request) || !EcoInt(request.Find("count"), 0, kEcoGambleMost, count))
        return EcoError(kEcoErrorBadValue);
    for (int i = 0; i < count; ++i)
    {
        int values[4] = {};
        const char* keys[4] = {"ci", "cl", "cs", "cq"};
        for (int f = 0; f < 4; ++f)
            if (!EcoInt(request.Find(keys[f] + std::to_string(i)), -2147483648L, 2147483647L, values[f]))
                return EcoError(kEcoErrorBadValue);
        if (!InsertCard(m_owner, values[0], values[1], values[2], values[3]))
            return EcoError(kEcoErrorServer);
    }
    return {{"ok", "1"}};
}

// A new build from the player's own cards, which leave the inventory; its blob is the build's text form
// ("N:card level seed quality...", then ":0 PAINT SEED" when a paint came). The price sent is charged.
Pairs GameServer::BuildObject(const GameRequest& request)
{
    int count = 0, level = 0, seed = 0, price = 0;
    if (!OwnerMatches(request))
        return EcoError(kEcoErrorNotYours);
    if (!EcoInt(request.Find("count"), 1, kEcoBuildCardsMost, count) ||
        !EcoInt(request.Find("tl"), -kEcoFigureCap, kEcoFigureCap, level) ||
        !EcoInt(request.Find("ts"), -2147483648L, 2147483647L, seed) ||
        !EcoInt(request.Find("price"), 0, kEcoFigureCap, price))
        return EcoError(kEcoErrorBadValue);
    const std::string* paint = request.Find("tts");
    if (paint && (paint->size() > 512 || paint->find_first_of(":\n") != std::string::npos))
        return EcoError(kEcoErrorBadValue);
    sqlite3* db = m_db.Handle();
    std::string blob = std::to_string(count);
    // Cards that are no inventory item (id -1: the class card and the cards every build gets by default) are
    // taken as sent, but never above the level of the build's own cards and never of a quality: nothing is
    // minted through them. The level is known once the owned cards are read, so they are written after.
    struct Free
    {
        int index, cardId, level, seed;
    };
    std::vector<Free> free;
    std::vector<std::string> parts(count);
    int ownLevel = 1;
    for (int i = 0; i < count; ++i)
    {
        const std::string n = std::to_string(i);
        int id = 0;
        if (!EcoInt(request.Find("id" + n), -1, 2147483647L, id) || id == 0)
            return EcoError(kEcoErrorBadValue);
        if (id == -1)
        {
            Free card{i, 0, 1, 0};
            if (!EcoInt(request.Find("card_id" + n), 1, 2147483647L, card.cardId) ||
                !EcoInt(request.Find("card_level" + n), 1, kEcoFigureCap, card.level) ||
                !EcoInt(request.Find("card_seed" + n), -2147483648L, 2147483647L, card.seed))
                return EcoError(kEcoErrorBadValue);
            free.push_back(card);
            continue;
        }
        // The card as the server keeps it, whatever the request says of it.
        Statement find(db, "SELECT card_id, level, seed, quality FROM cards WHERE id = ?1 AND owner_id = ?2");
        find.BindInt(1, id);
        find.BindInt(2, m_owner);
        if (find.Step() != 1)
            return EcoError(kEcoErrorNotYours);
        ownLevel = std::max(ownLevel, int(find.ColumnInt(1)));
        parts[i] = std::to_string(find.ColumnInt(0)) + " " + std::to_string(find.ColumnInt(1)) + " " +
                   std::to_string(find.ColumnInt(2)) + " " + std::to_string(find.ColumnInt(3));
        if (CardOnOffer(id))
            return EcoError(kEcoErrorNotYours);
        Statement take(db, "DELETE FROM cards WHERE id = ?1 AND owner_id = ?2");
        take.BindInt(1, id);
        take.BindInt(2, m_owner);
        if (take.Step() != 0 || sqlite3_changes(db) != 1)
            return EcoError(kEcoErrorNotYours);
    }
    if (free.size() == size_t(count))
        return EcoError(kEcoErrorNotYours); // a build of no owned card
    for (const Free& card : free)
        parts[card.index] = std::to_string(card.cardId) + " " + std::to_string(std::min(card.level, ownLevel)) + " " +
                            std::to_string(card.seed) + " 0";
    for (const std::string& part : parts)
        blob += ":" + part;
    if (paint && !paint->empty())
        blob += ":0 " + *paint + " " + std::to_string(seed);
    if (price > 0 && !Charge(price))
        return EcoError(kEcoErrorNotEnough);
    Statement insert(db, "INSERT INTO builds (owner_id, blob) VALUES (?1, ?2)");
    insert.BindInt(1, m_owner);
    insert.BindText(2, blob);
    if (insert.Step() != 0)
        return EcoError(kEcoErrorServer);
    const long long build = sqlite3_last_insert_rowid(db);
    Statement history(db, "UPDATE builds SET hist_id = id WHERE id = ?1");
    history.BindInt(1, build);
    if (history.Step() != 0)
        return EcoError(kEcoErrorServer);
    return Purse({{"ok", "1"}, {"id", std::to_string(build)}});
}

Pairs GameServer::ObjectDiff(const GameRequest&)
{
    // Sent without a session: nobody can be told from anybody else, so nothing in them is stored.
    return {{"ok", "1"}};
}

Pairs GameServer::SetStatus(const GameRequest& request)
{
    const std::string* status = request.Find("status");
    if (!status || status->empty() || status->size() > kEcoMaxWord)
        return EcoError(kEcoErrorBadValue);
    Statement upsert(m_db.Handle(), "INSERT INTO eco_status (owner_id, status) VALUES (?1, ?2) "
                                    "ON CONFLICT(owner_id) DO UPDATE SET status = excluded.status");
    upsert.BindInt(1, m_owner);
    upsert.BindText(2, *status);
    return upsert.Step() == 0 ? Pairs{{"ok", "1"}} : EcoError(kEcoErrorServer);
}

Pairs GameServer::GetStatus(const GameRequest&)
{
    Statement find(m_db.Handle(), "SELECT status FROM eco_status WHERE owner_id = ?1");
    find.BindInt(1, m_owner);
    return {{"status", find.Step() == 1 ? find.ColumnText(0) : std::string("online")}};
}

Pairs GameServer::SyncTankStats(const GameRequest& request)
{
    int id = 0;
    if (!OwnerMatches(request) || !EcoInt(request.Find("tank_id"), 1, 2147483647L, id))
        return EcoError(kEcoErrorNotYours);
    Statement find(m_db.Handle(), "SELECT 1 FROM builds WHERE id = ?1 AND owner_id = ?2");
    find.BindInt(1, id);
    find.BindInt(2, m_owner);
    return find.Step() == 1 ? Pairs{{"ok", "1"}} : EcoError(kEcoErrorNotYours);
}

// --- The cards inside a build ---

namespace
{
// One card of a build's stored text ("card level seed quality", maybe a further field kept as it stands).
struct EcoBuildCard
{
    int values[4] = {};
    std::string text;
    bool Same(const int other[4]) const
    {
        return std::equal(values, values + 4, other);
    }
};

// A build's text form "N:card:card...[:trailer]" split into its cards and what follows them (the paint entry).
// False when the text is not of that form.
bool EcoReadBuild(const std::string& blob, std::vector<EcoBuildCard>& cards, std::string& trailer)
{
    cards.clear();
    trailer.clear();
    std::vector<std::string> pieces;
    size_t from = 0;
    for (;;)
    {
        const size_t at = blob.find(':', from);
        pieces.push_back(blob.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            break;
        from = at + 1;
    }
    char* end = nullptr;
    const long count = std::strtol(pieces[0].c_str(), &end, 10);
    if (pieces[0].empty() || *end || count < 0 || count > kEcoBuildCardsMost)
        return false;
    size_t next = 1;
    for (long i = 0; i < count && next < pieces.size(); ++i, ++next)
    {
        EcoBuildCard card;
        card.text = pieces[next];
        std::istringstream fields(card.text);
        for (int& value : card.values)
            if (!(fields >> value))
                return false;
        cards.push_back(card);
    }
    for (; next < pieces.size(); ++next)
        trailer += ":" + pieces[next];
    return true;
}

std::string EcoWriteBuild(const std::vector<EcoBuildCard>& cards, const std::string& trailer)
{
    std::string blob = std::to_string(cards.size());
    for (const EcoBuildCard& card : cards)
        blob += ":" + card.text;
    return blob + trailer;
}

EcoBuildCard EcoCardOf(const int values[4])
{
    EcoBuildCard card;
    std::copy(values, values + 4, card.values);
    card.text = std::to_string(values[0]) + " " + std::to_string(values[1]) + " " + std::to_string(values[2]) + " " +
                std::to_string(values[3]);
    return card;
}
} // namespace

void GameServer::LoadAccessoryCards()
{
    namespace fs = std::filesystem;
    m_accessoryCards.clear();
    if (m_options.cardData.empty())
        return;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_options.cardData, ec))
    {
        if (entry.path().extension() != ".cfg")
            continue;
        std::ifstream in(entry.path());
        int id = 0;
        bool accessory = false;
        for (std::string line; std::getline(in, line);)
        {
            std::istringstream words(line);
            std::string key, value;
            if (!(words >> key >> value))
                continue;
            if (key == "id")
                id = std::atoi(value.c_str());
            else if (key == "type")
                accessory = value == "ACC" || value == "SECWPN";
        }
        if (id > 0 && accessory)
            m_accessoryCards.insert(id);
    }
}

Pairs GameServer::BuildCards(const GameRequest& request)
{
    int build = 0, count = 0, price = 0;
    if (!OwnerMatches(request) || !EcoInt(request.Find("tankId"), 1, 2147483647L, build))
        return EcoError(kEcoErrorNotYours);
    if (!EcoInt(request.Find("count"), 0, kEcoBuildCardsMost, count))
        return EcoError(kEcoErrorBadValue);
    sqlite3* db = m_db.Handle();
    Statement owns(db, "SELECT blob FROM builds WHERE id = ?1 AND owner_id = ?2 AND sold = 0");
    owns.BindInt(1, build);
    owns.BindInt(2, m_owner);
    if (owns.Step() != 1)
        return EcoError(kEcoErrorNotYours);
    // The build's stored text is what the inventory hands back: the cards change there, else the refreshed tank
    // would come back as it was.
    std::vector<EcoBuildCard> cards;
    std::string trailer;
    if (!EcoReadBuild(owns.ColumnText(0), cards, trailer))
        return EcoError(kEcoErrorServer);
    const int command = request.command;
    // The add-accessories list is the build's whole set of accessories: the ones it holds now are set aside and
    // come back onto it only when listed (with id -1, as the inventory gave them); the rest return to the cards.
    std::vector<EcoBuildCard> setAside;
    if (command == 57)
    {
        if (!EcoInt(request.Find("price"), 0, kEcoFigureCap, price))
            return EcoError(kEcoErrorBadValue);
        if (!Charge(price))
            return EcoError(kEcoErrorNotEnough);
        std::vector<EcoBuildCard> kept;
        for (const EcoBuildCard& card : cards)
            (IsAccessoryCard(card.values[0]) ? setAside : kept).push_back(card);
        cards.swap(kept);
    }
    if (command == 61)
        if (const std::string* paint = request.Find("tankSeed"))
        {
            if (paint->size() > 1024)
                return EcoError(kEcoErrorBadValue);
            Statement store(db, "INSERT INTO eco_build_paint (build_id, paint) VALUES (?1, ?2) "
                                "ON CONFLICT(build_id) DO UPDATE SET paint = excluded.paint");
            store.BindInt(1, build);
            store.BindText(2, *paint);
            if (store.Step() != 0)
                return EcoError(kEcoErrorServer);
        }
    for (int i = 0; i < count; ++i)
    {
        const std::string n = std::to_string(i);
        // 52 takes out, 53 and 57 put in; the replace requests say per card ("to": 0 out, 1 in).
        bool putIn = command == 53 || command == 57;
        if (command == 54 || command == 61)
        {
            int to = 0;
            if (!EcoInt(request.Find("to" + n), 0, 1, to))
                return EcoError(kEcoErrorBadValue);
            putIn = to == 1;
        }
        int item = 0;
        if (!EcoInt(request.Find("id" + n), -1, 2147483647L, item) || item == 0)
            return EcoError(kEcoErrorBadValue);
        int values[4] = {};
        const char* keys[4] = {"ci", "cl", "cs", "cq"};
        bool valued = true;
        for (int f = 0; f < 4; ++f)
            valued = valued && EcoInt(request.Find(keys[f] + n), -2147483648L, 2147483647L, values[f]);
        if (putIn && item == -1)
        {
            // A card without an item id is one the build was made of: only the add-accessories list names those,
            // and it brings back one of the build's own, never a card the build did not hold.
            if (command != 57 || !valued)
                return EcoError(kEcoErrorBadValue);
            for (size_t k = 0; k < setAside.size(); ++k)
                if (setAside[k].Same(values))
                {
                    cards.push_back(setAside[k]);
                    setAside.erase(setAside.begin() + long(k));
                    break;
                }
            continue;
        }
        if (putIn)
        {
            // The card as the server keeps it, whatever the request says of it; it leaves the player's cards.
            Statement find(db, "SELECT card_id, level, seed, quality FROM cards WHERE id = ?1 AND owner_id = ?2");
            find.BindInt(1, item);
            find.BindInt(2, m_owner);
            if (find.Step() != 1 || CardOnOffer(item))
                return EcoError(kEcoErrorNotYours);
            int own[4];
            for (int f = 0; f < 4; ++f)
                own[f] = static_cast<int>(find.ColumnInt(f));
            Statement take(db, "DELETE FROM cards WHERE id = ?1 AND owner_id = ?2");
            take.BindInt(1, item);
            take.BindInt(2, m_owner);
            if (take.Step() != 0 || sqlite3_changes(db) != 1)
                return EcoError(kEcoErrorNotYours);
            if (cards.size() >= size_t(kEcoBuildCardsMost))
                return EcoError(kEcoErrorBadValue);
            cards.push_back(EcoCardOf(own));
            continue;
        }
        // Out: a card of the build, named by its values (cards inside a build carry no item id); it joins the
        // player's cards again.
        if (!valued)
            return EcoError(kEcoErrorBadValue);
        size_t k = 0;
        while (k < cards.size() && !cards[k].Same(values))
            ++k;
        if (k == cards.size())
            return EcoError(kEcoErrorNotYours);
        cards.erase(cards.begin() + long(k));
        if (!InsertCard(m_owner, values[0], values[1], values[2], values[3]))
            return EcoError(kEcoErrorServer);
    }
    for (const EcoBuildCard& card : setAside)
        if (!InsertCard(m_owner, card.values[0], card.values[1], card.values[2], card.values[3]))
            return EcoError(kEcoErrorServer);
    Statement store(db, "UPDATE builds SET blob = ?2 WHERE id = ?1");
    store.BindInt(1, build);
    store.BindText(2, EcoWriteBuild(cards, trailer));
    if (store.Step() != 0)
        return EcoError(kEcoErrorServer);
    // A paid change answers the purse it left, which the game shows.
    return command == 57 ? Purse({{"ok", "1"}}) : Pairs{{"ok", "1"}};
}

// --- Trading one card for another ---

Pairs GameServer::TradeOptions(const GameRequest& request)
{
    int item = 0, offer = 0;
    if (!OwnerMatches(request) || !EcoInt(request.Find("id"), 0, 2147483647L, item) ||
        !EcoInt(request.Find("trid"), 1, 2147483647L, offer))
        return EcoError(kEcoErrorNotYours);
    sqlite3* db = m_db.Handle();
    // The daily page trades the card of one of the player's own offers: it names the offer, not the card.
    if (item == 0)
    {
        Statement own(db, "SELECT item_id FROM eco_trade_offers WHERE id = ?1 AND owner_id = ?2 AND created > ?3");
        own.BindInt(1, offer);
        own.BindInt(2, m_owner);
        own.BindInt(3, EcoNow() - kEcoTradeLife);
        if (own.Step() != 1)
            return EcoError(kEcoErrorNotYours);
        item = static_cast<int>(own.ColumnInt(0));
    }
    Statement mine(db, "SELECT card_id FROM cards WHERE id = ?1 AND owner_id = ?2");
    mine.BindInt(1, item);
    mine.BindInt(2, m_owner);
    if (mine.Step() != 1)
        return EcoError(kEcoErrorNotYours);
    const long long given = mine.ColumnInt(0);
    Statement find(db, "SELECT ce FROM eco_trade_offers WHERE id = ?1 AND created > ?2");
    find.BindInt(1, offer);
    find.BindInt(2, EcoNow() - kEcoTradeLife);
    if (find.Step() != 1)
        return EcoError(kEcoErrorNotYours);
    const std::string part = find.ColumnText(0);
    // The catalogue's cards of the offer's part word, other than the card given.
    Pairs reply;
    int count = 0;
    for (const StarterCatalogue::Card& card : m_catalogue.cards)
    {
        bool ofPart = false;
        for (const auto& entry : m_catalogue.parts)
            ofPart = ofPart || (entry.first == card.cardId && entry.second == part);
        if (!ofPart || card.cardId == given)
            continue;
        const std::string i = std::to_string(count++);
        reply.emplace_back("id" + i, "0");
        reply.emplace_back("ci" + i, std::to_string(card.cardId));
        reply.emplace_back("cl" + i, std::to_string(card.level));
        reply.emplace_back("cs" + i, std::to_string(card.seed));
        reply.emplace_back("cq" + i, std::to_string(card.quality));
    }
    reply.insert(reply.begin(), {"count", std::to_string(count)});
    return reply;
}

Pairs GameServer::TradeCards(const GameRequest& request)
{
    if (!OwnerMatches(request))
        return EcoError(kEcoErrorNotYours);
    int lost[5] = {}, won[4] = {};
    const char* lostKeys[5] = {"idl", "cil", "cll", "csl", "cql"};
    const char* wonKeys[4] = {"ciw", "clw", "csw", "cqw"};
    for (int f = 0; f < 5; ++f)
        if (!EcoInt(request.Find(lostKeys[f]), -2147483648L, 2147483647L, lost[f]))
            return EcoError(kEcoErrorBadValue);
    for (int f = 0; f < 4; ++f)
        if (!EcoInt(request.Find(wonKeys[f]), -2147483648L, 2147483647L, won[f]))
            return EcoError(kEcoErrorBadValue);
    // The card taken must be one a trade offers: a catalogue card as the catalogue gives it.
    bool offered = false;
    for (const StarterCatalogue::Card& card : m_catalogue.cards)
        offered = offered || (card.cardId == won[0] && card.level == won[1] && card.seed == won[2] &&
                              card.quality == won[3]);
    if (!offered)
        return EcoError(kEcoErrorNotYours);
    sqlite3* db = m_db.Handle();
    // Without an item id the card given is the one of the player's open offers with these keys.
    if (lost[0] == 0)
    {
        Statement own(db, "SELECT o.item_id FROM eco_trade_offers o JOIN cards c ON c.id = o.item_id "
                          "WHERE o.owner_id = ?1 AND c.owner_id = ?1 AND o.created > ?2 AND c.card_id = ?3 "
                          "AND c.level = ?4 AND c.seed = ?5 AND c.quality = ?6 ORDER BY o.id LIMIT 1");
        own.BindInt(1, m_owner);
        own.BindInt(2, EcoNow() - kEcoTradeLife);
        for (int f = 0; f < 4; ++f)
            own.BindInt(3 + f, lost[1 + f]);
        if (own.Step() != 1)
            return EcoError(kEcoErrorNotYours);
        lost[0] = static_cast<int>(own.ColumnInt(0));
    }
    Statement given(db, "SELECT card_id, level, seed, quality FROM cards WHERE id = ?1 AND owner_id = ?2");
    given.BindInt(1, lost[0]);
    given.BindInt(2, m_owner);
    if (given.Step() != 1)
        return EcoError(kEcoErrorNotYours);
    const long long stored[4] = {given.ColumnInt(0), given.ColumnInt(1), given.ColumnInt(2), given.ColumnInt(3)};
    Statement remove(db, "DELETE FROM cards WHERE id = ?1");
    remove.BindInt(1, lost[0]);
    Statement insert(db, "INSERT INTO cards (owner_id, card_id, level, seed, quality) VALUES (?1, ?2, ?3, ?4, ?5)");
    insert.BindInt(1, m_owner);
    for (int f = 0; f < 4; ++f)
        insert.BindInt(2 + f, won[f]);
    // The offers of the card given are closed (made older than an offer lives).
    Statement close(db, "UPDATE eco_trade_offers SET created = 0 WHERE owner_id = ?1 AND item_id = ?2");
    close.BindInt(1, m_owner);
    close.BindInt(2, lost[0]);
    Statement pair(db, "INSERT INTO eco_lost_won (owner_id, lost_id, lost_level, lost_seed, lost_qual, win_id, "
                       "win_level, win_seed, win_qual) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    pair.BindInt(1, m_owner);
    for (int f = 0; f < 4; ++f)
    {
        pair.BindInt(2 + f, stored[f]);
        pair.BindInt(6 + f, won[f]);
    }
    if (remove.Step() != 0 || insert.Step() != 0 || close.Step() != 0 || pair.Step() != 0)
        return EcoError(kEcoErrorServer);
    // No candidate list: the game takes a reply without cards as the trade gone through (a list would be a new
    // choice offered instead).
    return {{"ok", "1"}, {"count", "0"}};
}
}
