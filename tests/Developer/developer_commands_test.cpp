// The developer build's card commands ("pack", "card", "packcustom") against sample card data: what each
// sends to the game server (through the client's recording transport), the bounds on their numbers and the
// refusal in offline mode.
#include "Game/Configs/TankBuildFixture.h"

#include "Game/Configs/PackCfg.h"
#include "Game/Screens/DeveloperConsoleCommands.h"
#include "Game/Screens/GameConsoleCommands.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/utils/CVarTrie.h"
#include "support/ServerStub.h"

#include <map>
#include <set>

namespace
{
// Runs the console command callbacks directly on word lists and checks both the text they return
// and the requests the stub recorded. The fixture goes online as user 7 and drops anything
// recorded while loading. The table tests copy a case's words, call the command and then take the
// requests; taking them empties the record, so a case expecting silence can follow one that sent
// something. Cards then reads the numbered fields of a request, and Type turns an id back into its
// category.
std::vector<std::string> Words(std::initializer_list<const char*> words)
{
    std::vector<std::string> out;
    for (const char* w : words)
        out.emplace_back(w);
    return out;
}

struct SentCard
{
    int id, level, quality;
};

// The cards of one add-cards request.
std::vector<SentCard> Cards(const StubRequest& request)
{
    std::vector<SentCard> cards;
    const int count = std::atoi(request.Get("count").c_str());
    for (int i = 0; i < count; ++i)
    {
        // The index is a suffix of the field name: the second card is read from ci1, cl1 and cq1.
        const std::string n = std::to_string(i);
        cards.push_back({std::atoi(request.Get("ci" + n).c_str()), std::atoi(request.Get("cl" + n).c_str()),
                         std::atoi(request.Get("cq" + n).c_str())});
    }
    return cards;
}
} // namespace

class DeveloperCommands : public TankBuildFixture
{
protected:
    void SetUp() override
    {
        TankBuildFixture::SetUp();
        for (const char* name : {"3A8_Body", "MKV_Body", "MKV_Gun_r_10", "Ballistics_chip", "Engine_chip", "T00_mine1"})
            AddCard(name, "ENGINE", "MAT_GEARS", "");
        Load();
        GetServerCommand()->SetOffline(false);
        GetServerCommand()->SetUserId(int64_t{7});
        TakeStubRequests();
    }
    void TearDown() override
    {
        GetServerCommand()->SetOffline(false);
        TakeStubRequests();
        TankBuildFixture::TearDown();
    }
    // An unknown id gives -1, which equals none of the category numbers 0 to 6, so the comparison
    // fails instead of a null being read.
    static int Type(int id)
    {
        const CardDataCfg* data = FindCardDataById(id);
        return data ? data->type : -1;
    }
};

TEST_F(DeveloperCommands, TheTableCarriesTheCardCommandsInTheirPlaces)
{
    std::vector<std::string> names;
    // Entries without a callback are skipped, so the positions checked below count callable
    // commands alone.
    for (const GameConsoleCommand& command : GetGameConsoleCommands())
        if (command.callback)
            names.push_back(command.name);
    ASSERT_GE(names.size(), 25u);
    EXPECT_EQ(names[1], "pack");
    EXPECT_EQ(names[2], "card");
    EXPECT_EQ(names[21], "packcustom");
    // Emptied first, so that a name found afterwards must come from this registration; the second
    // reset keeps the names out of other tests.
    CVarTrie::Reset();
    RegisterGameConsoleCommands();
    for (const char* name : {"pack", "card", "packcustom", "cheats", "badges", "vehicles"})
        EXPECT_TRUE(CVarTrie::Exists(name)) << name;
    CVarTrie::Reset();
    std::vector<std::string> none;
    EXPECT_STREQ(CheatsCommand(&none), "Only in the menus") << "no menu screen is current here";
    EXPECT_STREQ(BadgesCommand(&none), "Only in the menus");
    // The current mode is swapped out and put back. EXPECT, unlike ASSERT, doesn't leave the test
    // on failure, so the restoring call is still reached.
    GameMode* kept = ExchangeCurrentGameMode(nullptr);
    EXPECT_STREQ(VehiclesCommand(&none), "Only in a match") << "no match is running here";
    ExchangeCurrentGameMode(kept);
}

TEST_F(DeveloperCommands, UsageLinesAndTheOfflineRefusal)
{
    struct Case
    {
        CVarFuncCallback callback;
        const char* usage;
    };
    const Case cases[] = {
        {&PackCommand, "pack numCards levelMin levelMax [qualityMin qualityMax]"},
        {&CardCommand, "card [level = 1] [cardid = 0] [quality=1]"},
        {&PackCustomCommand, "packcustom 0->BEST DPS AP  1->BEST FRONT ARMOR 2->BEST SPEED 3->BEST Rocket"},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> none;
        EXPECT_STREQ(c.callback(&none), c.usage);
        GetServerCommand()->SetOffline(true);
        // These words are a valid pack order (14 cards in the next test), so for pack the refusal
        // can't come from its number checks.
        std::vector<std::string> words = Words({"2", "1", "5"});
        EXPECT_STREQ(c.callback(&words), "Invalid on offline mode no commit!");
        GetServerCommand()->SetOffline(false);
    }
    EXPECT_TRUE(TakeStubRequests().empty()) << "nothing is sent offline";
}

TEST_F(DeveloperCommands, PackSendsOneRequestPerCommandWithinItsBounds)
{
    struct Case
    {
        std::vector<std::string> words;
        int cards; // 0: nothing sent
        std::set<int> qualities;
        int levelMin, levelMax;
    };
    // An upper bound is left out of the range: levels 1 to 5 give 1 to 4 and qualities 0 to 2 give
    // 0 or 1, while equal levels 7 and 7 give 7. Without qualities the cards have 4. The refused
    // rows hold a quality minimum without a maximum, a count of 0 or 51, reversed levels, a level
    // of 101, a quality of 9 and a word that isn't a number.
    const Case cases[] = {
        {Words({"2", "1", "5"}), 14, {4}, 1, 4},
        {Words({"2", "1", "5", "3"}), 0, {}, 0, 0},
        {Words({"1", "7", "7", "0", "2"}), 7, {0, 1}, 7, 7},
        {Words({"0", "1", "5"}), 0, {}, 0, 0},
        {Words({"51", "1", "5"}), 0, {}, 0, 0},
        {Words({"2", "5", "1"}), 0, {}, 0, 0},
        {Words({"2", "1", "101"}), 0, {}, 0, 0},
        {Words({"2", "1", "5", "3", "9"}), 0, {}, 0, 0},
        {Words({"2", "one", "5"}), 0, {}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        std::vector<std::string> words = c.words;
        // The text is empty for refused numbers too, so the recorded request alone tells the two
        // outcomes apart.
        EXPECT_STREQ(PackCommand(&words), "");
        const std::vector<StubRequest> sent = TakeStubRequests();
        if (!c.cards)
        {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        const std::vector<SentCard> cards = Cards(sent[0]);
        ASSERT_EQ(int(cards.size()), c.cards);
        // Categories in the order 6, 0, 3, 1, 2, 4, 5, each with numCards cards.
        const int perType = c.cards / 7;
        const int order[] = {CARD_ACC, CARD_BODY, CARD_ENGINE, CARD_TURRET, CARD_TRACKS, CARD_GUN, CARD_SECWPN};
        // perType equals numCards: with 14 cards it is 2, so cards 0 and 1 belong to order[0], 2
        // and 3 to order[1].
        for (int i = 0; i < c.cards; ++i)
        {
            EXPECT_EQ(Type(cards[i].id), order[i / perType]) << i;
            EXPECT_TRUE(c.qualities.count(cards[i].quality)) << cards[i].quality;
            EXPECT_GE(cards[i].level, c.levelMin);
            EXPECT_LE(cards[i].level, c.levelMax);
        }
    }
}

TEST_F(DeveloperCommands, CardAddsOnePerCategoryOrTheNamedCard)
{
    const int hull = FindCardData("Hull")->id;
    struct Case
    {
        std::vector<std::string> words;
        std::vector<int> types; // empty: nothing sent
        int level, quality;
    };
    // The words are level, card id and quality. A level alone gives one card per category with
    // quality 1; an id narrows the request to that card. Nothing is sent for the unknown id 99999,
    // for levels 0 and 101 or for quality 5.
    const Case cases[] = {
        {Words({"3"}), {CARD_ACC, CARD_BODY, CARD_ENGINE, CARD_TURRET, CARD_TRACKS, CARD_GUN, CARD_SECWPN}, 3, 1},
        {Words({"2", std::to_string(hull).c_str(), "4"}), {CARD_BODY}, 2, 4},
        {Words({"2", "99999"}), {}, 0, 0},
        {Words({"101"}), {}, 0, 0},
        {Words({"0"}), {}, 0, 0},
        {Words({"1", "0", "5"}), {}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        std::vector<std::string> words = c.words;
        EXPECT_STREQ(CardCommand(&words), "");
        const std::vector<StubRequest> sent = TakeStubRequests();
        if (c.types.empty())
        {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        const std::vector<SentCard> cards = Cards(sent[0]);
        ASSERT_EQ(cards.size(), c.types.size());
        for (size_t i = 0; i < cards.size(); ++i)
        {
            EXPECT_EQ(Type(cards[i].id), c.types[i]);
            EXPECT_EQ(cards[i].level, c.level);
            EXPECT_EQ(cards[i].quality, c.quality);
        }
    }
}

TEST_F(DeveloperCommands, PackCustomAddsTheNamedPartsThatExist)
{
    struct Case
    {
        int preset;
        std::vector<std::string> names;
    };
    // Of the named parts only these exist in the fixture's data; the rest add no card.
    const Case cases[] = {
        {0, {"3A8_Body", "Ballistics_chip", "Ballistics_chip", "T00_mine1", "Engine_chip", "Engine_chip"}},
        {2, {"MKV_Body", "MKV_Gun_r_10", "Ballistics_chip", "Ballistics_chip", "T00_mine1", "Engine_chip", "Engine_chip"}},
        {9, {"T00_mine1", "Engine_chip", "Engine_chip"}},
    };
    for (const Case& c : cases)
    {
        PackCfg pack;
        EXPECT_EQ(FillCustomPack(c.preset, 12, pack), int(c.names.size())) << c.preset;
        std::vector<std::string> names;
        for (const CardCfg* card : pack.cards)
        {
            // A card without data is listed as "?", so it shows up as a difference in the list
            // instead of a null access.
            names.push_back(card->cardData ? card->cardData->name : "?");
            EXPECT_EQ(card->level, 12);
            EXPECT_EQ(card->quality, 3);
        }
        // Comparing whole lists also checks order and repeats: preset 0 must hold Ballistics_chip
        // and Engine_chip twice.
        EXPECT_EQ(names, c.names) << c.preset;
    }
    std::vector<std::string> words = Words({"3"});
    EXPECT_STREQ(PackCustomCommand(&words), "");
    // Nothing was taken after the direct FillCustomPack calls, so finding one request also shows
    // that filling a pack sends nothing.
    const std::vector<StubRequest> sent = TakeStubRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Cards(sent[0]).size(), 7u) << "MKV_Body, MKV_Gun_r_10, two chips, the mine, two engine chips";
}
