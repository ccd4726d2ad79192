// Card packs: random fills, the text form and its envelope, the add-cards request and the offline gamble.
#include "TankBuildFixture.h"
#include "Game/Configs/PackCfg.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Misc.h"
#include "utils/LogCapture.h"
#include "support/ServerStub.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Besides the cards TankBuildFixture adds, this fixture supplies two engines with known ids and a
// pair of consumables whose names clash when case is ignored. The server object, the session
// values and the cached gamble are global, so they are reset both before and after each test.
class CardPacks : public TankBuildFixture
{
protected:
    void SetUp() override
    {
        TankBuildFixture::SetUp();
        // The counter is set one below the wanted id: the tests write these engines as ci12 and
        // ci40 and expect both ids to resolve.
        nextId = 11;
        AddCard("Engine12", "ENGINE", "MAT_GEARS", "");
        nextId = 39;
        AddCard("Engine40", "ENGINE", "MAT_GEARS", "");
        nextId = 300;
        // Two definitions whose names differ only in case, alone in their type.
        AddCard("Twin", "CONSUMABLE", "CON_GOLD", "");
        AddCard("TWIN", "CONSUMABLE", "CON_GOLD", "");
        // Loading comes after the cards are added, so that the definitions can be found by id and
        // drawn by type in the tests.
        Load();
        ResetServer();
        GetSessionParams().Clear();
        // The session owner and the server user are both 7, the value the commit test expects as
        // owner_id in the request.
        GetSessionParams().ownerId[0] = u'7';
        GetSessionParams().ownerId[1] = 0;
        GetServerCommand()->SetUserId(int64_t{7});
    }
    void TearDown() override
    {
        // Global state is put back while the base fixture is still set up, so an offline flag or a
        // drawn gamble does not leak into the next test.
        ResetServer();
        GetSessionParams().Clear();
        TankBuildFixture::TearDown();
    }
    static void ResetServer()
    {
        ServerCommand& server = *GetServerCommand();
        server.SetOffline(false);
        InventoryRequests::ClearCachedGamble();
    }
    static std::string Text(PackCfg& pack)
    {
        // One byte more than the text limit leaves room for the terminator. ToText answers -1 when
        // the text does not fit, so a negative result fails the calling test here.
        char text[PACK_TEXT_MAX + 1];
        EXPECT_GE(pack.ToText(text, sizeof(text)), 0);
        return text;
    }
    // The pairs a job sent, without the session keys and what SendRequest adds.
    static std::vector<std::pair<std::string, std::string>> JobPairs(const StubRequest& request)
    {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& pair : request.pairs)
            if (pair.first != "sessk" && pair.first != "logk" && pair.first != "device_uidA" && pair.first != "scv")
                out.push_back(pair);
        return out;
    }
};

TEST_F(CardPacks, DrawsStayWithinTheirBoundsWithQualitiesClampedTo0To4)
{
    struct Case
    {
        int levelMin, levelMax, qualityMin, qualityMax;
        std::set<int> levels, qualities;
    };
    // Maxima are exclusive for levels and qualities alike: levels 5 to 6 can only give 5.
    // Qualities 1 to 5 become 1 to 4 and so give 1, 2 and 3.
    const Case cases[] = {
        {5, 6, 1, 5, {5}, {1, 2, 3}},       // maximum clamped to 4 and excluded
        {1, 4, -3, 2, {1, 2, 3}, {0, 1}},   // minimum raised to 0
        {7, 7, 2, 2, {7}, {2}},             // empty ranges give their lower bound
    };
    for (const Case& c : cases)
    {
        PackCfg pack;
        // With 300 draws from at most three values per range, a value that can be drawn will
        // practically always turn up, so the sets can be compared for equality and not just for
        // bounds.
        EXPECT_EQ(pack.AddRandomCardsOfType(300, CARD_ENGINE, c.levelMin, c.levelMax, c.qualityMin, c.qualityMax,
                                            true),
                  300);
        std::set<int> levels, qualities;
        for (const CardCfg* card : pack.cards)
        {
            ASSERT_NE(card->cardData, nullptr);
            EXPECT_EQ(card->cardData->type, CARD_ENGINE);
            levels.insert(card->level);
            qualities.insert(card->quality);
        }
        EXPECT_EQ(levels, c.levels) << c.levelMin << ".." << c.levelMax;
        EXPECT_EQ(qualities, c.qualities) << c.qualityMin << ".." << c.qualityMax;
    }
    // A single card of a given id takes its bounds as they are.
    PackCfg pack;
    // Ranges one wide make the draw predictable. Quality 7 lies above the limit of 4 that the fill
    // by type applies, which shows that this path does not clamp.
    pack.AddRandomCard(12, 3, 4, 7, 8);
    ASSERT_EQ(pack.GetCardCount(), 1);
    EXPECT_EQ(pack.GetCardAt(0)->cardId, 12);
    EXPECT_EQ(pack.GetCardAt(0)->level, 3);
    EXPECT_EQ(pack.GetCardAt(0)->quality, 7);
}

TEST_F(CardPacks, RefusedDuplicatesIgnoreCaseAndAnImpossibleFillStops)
{
    struct Case
    {
        int asked;
        bool duplicates;
        int added;
        bool reported;
    };
    // The type holds just Twin and TWIN. With duplicates refused they count as one card, so asking
    // for two gives one and a report; with duplicates allowed, five cards come from the same two
    // definitions.
    const Case cases[] = {{1, false, 1, false}, {2, false, 1, true}, {5, true, 5, false}};
    for (const Case& c : cases)
    {
        LogCapture log;
        PackCfg pack;
        EXPECT_EQ(pack.AddRandomCardsOfType(c.asked, CARD_CONSUMABLE, 1, 2, 0, 1, c.duplicates), c.added) << c.asked;
        EXPECT_EQ(pack.GetCardCount(), c.added);
        EXPECT_EQ(log.Text().find("PACK:") != std::string::npos, c.reported) << log.Text();
    }
    // Nothing to draw: both kinds of fill stop at once.
    for (bool duplicates : {true, false})
    {
        LogCapture log;
        PackCfg pack;
        // No helper card is defined in this setup, so the fill must give up with 0 and name the
        // type instead of drawing on without end.
        EXPECT_EQ(pack.AddRandomCardsOfType(3, CARD_HELPER, 1, 2, 0, 1, duplicates), 0);
        EXPECT_NE(log.Text().find("no card of type 10"), std::string::npos);
    }
}

TEST_F(CardPacks, FromListFillsEachTypeInOrderAndBodyCardsAreFound)
{
    PackCfg pack;
    PackCardList list;
    // The count applies to each type, so two types with two cards each make four, grouped in the
    // order in which the types were added.
    list.countPerType = 2;
    list.types.Add(CARD_TRACKS);
    list.types.Add(CARD_BODY);
    list.levelMin = 1;
    list.levelMax = 10;
    EXPECT_EQ(pack.AddCardsFromList(list), 4);
    std::vector<int> types;
    for (const CardCfg* card : pack.cards)
        types.push_back(card->cardData->type);
    EXPECT_EQ(types, (std::vector<int>{CARD_TRACKS, CARD_TRACKS, CARD_BODY, CARD_BODY}));
    Array<CardCfg*> bodies;
    // The stale null entry shows that GetBodyCards replaces what the array held: two entries come
    // back and the first is already a card.
    bodies.Add(nullptr);
    EXPECT_EQ(pack.GetBodyCards(bodies), 2);
    EXPECT_EQ(bodies[0], pack.GetCardAt(2));
    EXPECT_EQ(bodies[1], pack.GetCardAt(3));

    // Cards of any kind but secondary weapons (and classes and helpers, beyond the draw).
    PackCfg mixed;
    mixed.AddRandomCards(60, 1, 2, 0, 1, true);
    std::set<int> drawn;
    for (const CardCfg* card : mixed.cards)
        drawn.insert(card->cardData->type);
    EXPECT_EQ(mixed.GetCardCount(), 60);
    EXPECT_EQ(drawn.count(CARD_SECWPN), 0u);
    EXPECT_EQ(drawn.count(CARD_CLASS), 0u);
    // The draw is random, so the test asks for a modest spread of types and not for an exact set.
    EXPECT_GE(drawn.size(), 5u);
}

TEST_F(CardPacks, TextFormReadsWhatItCanAndWritesBackExactly)
{
    struct Case
    {
        const char* text;
        int added;
        const char* written; // the pack's text afterwards
    };
    // A text is the card count followed by one piece per card, joined by dashes, each with the
    // keys ci, cl, cs and cg in that order. The count written back is that of the cards really
    // read: the third case from the top keeps 2, while the one with the unknown id 999 comes back
    // as 1.
    const Case cases[] = {
        {"0", 0, "0"},
        {"", 0, "0"},
        {"2-ci12cl5cs7731cg3-ci40cl1cs0cg0", 2, "2-ci12cl5cs7731cg3-ci40cl1cs0cg0"},
        {"2-ci999cl5cs1cg1-ci40cl1cs0cg0", 1, "1-ci40cl1cs0cg0"},   // unknown id skipped
        {"2000000-ci12cl2cs3cg4", 1, "1-ci12cl2cs3cg4"},            // no more cards than pieces
        {"2-cl5ci12cs1cg1-ci12cl1cs2", 0, "0"},                     // keys out of order, or missing
        {"1-ci12cl5cs99999999999cg1-extra", 1, "1-ci12cl5cs2147483647cg1"}, // numbers saturate
        {"-5-ci12cl1cs1cg1", 0, "0"},
    };
    for (const Case& c : cases)
    {
        PackCfg pack;
        // The return value counts the cards added by this call, not those announced at the start
        // of the text.
        EXPECT_EQ(pack.FromText(c.text), c.added) << c.text;
        EXPECT_EQ(Text(pack), c.written) << c.text;
    }
    PackCfg pack;
    pack.FromText("1-ci40cl9cs5cg2");
    const CardCfg* card = pack.GetCardAt(0);
    ASSERT_NE(card, nullptr);
    // A card read from text has no item id yet, which is kept as -1, but it is already tied to its
    // definition and switched on.
    EXPECT_EQ(card->itemId, -1);
    EXPECT_TRUE(card->enabled && card->secondFlag);
    EXPECT_EQ(card->cardData, FindCardDataById(40));
    // Reading appends.
    pack.FromText("1-ci12cl1cs1cg1");
    EXPECT_EQ(Text(pack), "2-ci40cl9cs5cg2-ci12cl1cs1cg1");
}

TEST_F(CardPacks, TextFormRefusesMoreThanItsLimit)
{
    PackCfg pack;
    // Each piece is 19 characters long, so the whole text has 2 + 60 * 19 = 1142. Reading accepts
    // that length, whereas writing it back is refused.
    std::string text = "60";
    for (int i = 0; i < 60; ++i)
        text += "-ci12cl99cs99999cg4";
    EXPECT_EQ(pack.FromText(text.c_str()), 60);
    // The buffer starts with an "x" so that the check below can tell an emptied result from one
    // that was left untouched.
    char out[PACK_TEXT_MAX + 1] = "x";
    EXPECT_EQ(pack.ToText(out, sizeof(out)), -1);
    EXPECT_STREQ(out, "");
    // The buffer has room for far more than 1142 bytes, so the refusal comes from the text limit.
    // WriteText must decide before it writes, leaving the position where it was.
    uint8_t bytes[4096] = {};
    DataBuffer buffer(bytes, sizeof(bytes));
    EXPECT_FALSE(pack.WriteText(buffer));
    EXPECT_EQ(buffer.Remaining(), static_cast<int>(sizeof(bytes)));
    // A small caller buffer is respected too.
    PackCfg small;
    small.FromText("1-ci12cl5cs7731cg3");
    // The text needs 18 characters and a terminator, and gets 8 bytes.
    char tiny[8];
    EXPECT_EQ(small.ToText(tiny, sizeof(tiny)), -1);
}

TEST_F(CardPacks, EnvelopeRoundTripsAndRefusesLengthsItDoesNotHold)
{
    PackCfg pack;
    pack.FromText("2-ci12cl5cs7731cg3-ci40cl1cs0cg0");
    uint8_t bytes[256] = {};
    DataBuffer writer(bytes, sizeof(bytes));
    ASSERT_TRUE(pack.WriteText(writer));
    const std::string text = "2-ci12cl5cs7731cg3-ci40cl1cs0cg0";
    // The envelope is a two-byte length, low byte first, then the text without a terminator. Here
    // that is 32 characters and 34 bytes in all.
    EXPECT_EQ(bytes[0] | (bytes[1] << 8), static_cast<int>(text.size()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes + 2), text.size()), text);
    EXPECT_EQ(sizeof(bytes) - writer.Remaining(), text.size() + 2);

    PackCfg read;
    DataBuffer reader(bytes, static_cast<int>(text.size()) + 2);
    EXPECT_TRUE(read.ReadText(reader));
    EXPECT_EQ(Text(read), text);

    // Sizes 0 and 1 cannot hold the length itself, 2 holds the length but no text, and 33 lacks
    // the last character. Each failure adds no card and uses up the rest of the reader, so nothing
    // after it can be read from a wrong position.
    for (int size : {0, 1, 2, static_cast<int>(text.size()) + 1})
    {
        PackCfg cut;
        DataBuffer shortReader(bytes, size);
        EXPECT_FALSE(cut.ReadText(shortReader)) << size;
        EXPECT_EQ(cut.GetCardCount(), 0);
        EXPECT_EQ(shortReader.Remaining(), 0);
    }
    // A full buffer takes nothing.
    uint8_t few[10];
    DataBuffer full(few, sizeof(few));
    EXPECT_FALSE(pack.WriteText(full));
    EXPECT_EQ(full.Remaining(), 10);
}

TEST_F(CardPacks, CommitSendsTheCardsAsTheyWereWhenPosted)
{
    // The pack lives on the heap so that it can be destroyed before the requests are looked at.
    auto pack = std::make_unique<PackCfg>();
    pack->FromText("2-ci12cl5cs7731cg3-ci40cl1cs0cg0");
    // Taking the requests also empties the stub's record, so what is counted later was sent after
    // this point.
    TakeStubRequests();
    EXPECT_EQ(pack->Commit(), 0);
    ASSERT_EQ(pack->GetPendingItems().Length(), 2);
    // Commit fills the pending list with items whose id is 0, unlike the -1 of a card fresh from
    // text.
    EXPECT_EQ(pack->GetPendingItems()[0]->itemId, 0);
    // The request copied the cards when it was posted: a later change is not sent.
    pack->GetPendingItems()[1]->level = 8;
    std::vector<StubRequest> sent = TakeStubRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, 50) << "SEND_CARDS";
    // The level of the second card is still 1 although the pending item was changed to 8. The
    // request names quality cq, where the text form writes cg.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"owner_id", "7"}, {"count", "2"}, {"ci0", "12"}, {"cl0", "5"}, {"cs0", "7731"}, {"cq0", "3"},
        {"ci1", "40"},     {"cl1", "1"},   {"cs1", "0"},  {"cq1", "0"}};
    EXPECT_EQ(JobPairs(sent[0]), expected);

    // Two commits and the pack gone: each request sends the cards of its own commit.
    EXPECT_GE(pack->Commit(), -2);
    EXPECT_GE(pack->Commit(), -2);
    pack.reset();
    sent = TakeStubRequests();
    ASSERT_EQ(sent.size(), 2u);
    for (const StubRequest& request : sent)
    {
        EXPECT_EQ(request.Get("count"), "2");
        // Level 1 again: the change to 8 touched the pending item and not the pack's own card. An
        // empty ci2 shows that the second commit did not add its cards to those of the first.
        EXPECT_EQ(request.Get("cl1"), "1");
        EXPECT_EQ(request.Get("ci1"), "40");
        EXPECT_EQ(request.Get("ci2"), "");
    }
}

TEST_F(CardPacks, OfflineCommitAnswersMinusOneAndKeepsItsItemsUntilTheServerIsDone)
{
    GetServerCommand()->SetOffline(true);
    PackCfg pack;
    pack.FromText("1-ci12cl5cs7731cg3");
    TakeStubRequests();
    EXPECT_EQ(pack.Commit(), -1);
    EXPECT_TRUE(TakeStubRequests().empty()) << "nothing is sent offline";
    EXPECT_EQ(pack.GetPendingItems().Length(), 1);
    EXPECT_EQ(pack.GetCardCount(), 1);
    // The event drops the pending items and leaves the pack's own card in place.
    pack.OnEvent3(0, 0);
    EXPECT_EQ(pack.GetPendingItems().Length(), 0);
    EXPECT_EQ(pack.GetCardCount(), 1);
}

TEST_F(CardPacks, AssignIdAndName)
{
    PackCfg pack;
    pack.FromText("2-ci101cl5cs7731cg3-ci103cl1cs0cg0"); // ClassTank, Hull
    const std::string text = Text(pack);
    // The id is a hash of the text form, so packs with equal texts get equal ids, and a change to
    // that form changes the ids of existing packs.
    EXPECT_EQ(pack.GetUniqueId(), static_cast<int32_t>(HashBytes(text.data(), static_cast<int>(text.size()))));
    // The prefix is the lower-case name of the second card, Hull, not that of the first.
    EXPECT_EQ(std::string(pack.GetName()), "hull_" + std::to_string(pack.uniqueId));
    PackCfg copy;
    copy.FromText("1-ci12cl1cs1cg1");
    // Assign replaces what the target held, so card 12 disappears. The cards are copies with
    // addresses of their own, so the two packs share none.
    copy.Assign(&pack);
    EXPECT_EQ(Text(copy), text);
    EXPECT_EQ(copy.uniqueId, pack.uniqueId);
    EXPECT_STREQ(copy.name, pack.name);
    EXPECT_NE(copy.GetCardAt(0), pack.GetCardAt(0));
    char dump[256];
    EXPECT_GT(copy.DumpCards(dump, sizeof(dump)), 0);
    EXPECT_EQ(std::string(dump), "ClassTank:5,3 E\nHull:1,0 E\n");
}

TEST_F(CardPacks, OfflineGambleGivesOneCardOfEachTankPartTypeInOrder)
{
    ServerCommand& server = *GetServerCommand();
    server.SetOffline(true);
    struct Case
    {
        int n;
        std::vector<int> types;
        int select;
    };
    // The number limits how many of the five part types are dealt. Each type comes once, so asking
    // for 7 still gives five cards.
    const Case cases[] = {
        {3, {CARD_BODY, CARD_ENGINE, CARD_TURRET}, 1},
        {5, {CARD_BODY, CARD_ENGINE, CARD_TURRET, CARD_TRACKS, CARD_GUN}, 2},
        {7, {CARD_BODY, CARD_ENGINE, CARD_TURRET, CARD_TRACKS, CARD_GUN}, 1},
    };
    for (const Case& c : cases)
    {
        // The gamble is not cleared between the rounds, so the exact comparison of types also
        // proves that a new draw replaces the previous one.
        EXPECT_EQ(InventoryRequests::RequestGamble(c.n), -1);
        std::vector<int> types;
        for (const DbItem* item : server.GetGambleItems())
        {
            const CardDataCfg* definition = FindCardDataById(item->cardId);
            ASSERT_NE(definition, nullptr);
            types.push_back(definition->type);
            EXPECT_GE(item->level, 1);
            EXPECT_LT(item->level, 99);
            EXPECT_GE(item->quality, 1);
            EXPECT_LE(item->quality, 3);
            EXPECT_EQ(item->itemId, 0);
        }
        EXPECT_EQ(types, c.types) << c.n;
        EXPECT_EQ(server.GetGambleSelect(), c.select);
        EXPECT_EQ(server.GetGambleId(), 1);
    }
    // Online the draw is the server's.
    server.SetOffline(false);
    // The offline cards are dropped first; otherwise the check for an empty list would find the
    // five from the last round.
    InventoryRequests::ClearCachedGamble();
    TakeStubRequests();
    EXPECT_EQ(InventoryRequests::RequestGamble(3), 0);
    EXPECT_EQ(server.GetGambleItems().Length(), 0);
    const std::vector<StubRequest> sent = TakeStubRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, 33) << "GET_GAMBLE";
    EXPECT_EQ(sent[0].Get("id"), "3");
}
