// Stacks' text and binary forms and their DataBuffer envelopes.
#include "TankBuildFixture.h"
#include "Game/Configs/VehicleParams.h"
#include "SDK/utils/DataBuffer.h"

#include <cstring>
#include <string>
#include <vector>

// Pins down how a build looks as text and as bytes, and in the length-prefixed envelopes that
// carry either form through a DataBuffer. The round trips fill a stack by card names, write it,
// read it into a second stack and compare the cards as one string from Cards(). Seed, paint and
// m_dbId are checked separately, because the forms differ in which of them they carry.
class StackForms : public TankBuildFixture
{
protected:
    void SetUp() override
    {
        TankBuildFixture::SetUp();
        // AddCard hands out the id after nextId, so 229 yields card 230. The next two ids belong
        // together: 70000 - 65536 = 4464, so a 70000 cut to 16 bits still names an existing card,
        // and BinaryForm can see which one came back.
        nextId = 229;
        AddCard("Card230", "ACC", "RADAR", "radar");
        nextId = 4463;
        AddCard("Card4464", "ENGINE", "MAT_GEARS", "");
        nextId = 69999;
        AddCard("Card70000", "ENGINE", "MAT_GEARS", "");
        Load();
    }
    // Two cards: ids 101 and 230, level 5, seeds 77 and 12, qualities 1 and 0.
    static void FillPair(StackCfg& stack)
    {
        Fill(stack, {"ClassTank", "Card230"});
        stack.cards.items[0]->level = 5;
        stack.cards.items[0]->seed = 77;
        stack.cards.items[0]->quality = 1;
        stack.cards.items[1]->level = 5;
        stack.cards.items[1]->seed = 12;
    }
    static std::string Text(StackCfg& stack, bool full)
    {
        char text[STACK_TEXT_SIZE];
        EXPECT_GE(stack.ToText(text, full), 0);
        return text;
    }
    // One "id level seed quality" group per card, closed by E for enabled or D for disabled, for
    // example "101 5 77 1E;". Comparing these strings checks order, count and fields at once.
    static std::string Cards(const StackCfg& stack)
    {
        std::string out;
        for (const CardCfg* card : stack.cards)
            out += std::to_string(card->cardId) + " " + std::to_string(card->level) + " " +
                   std::to_string(card->seed) + " " + std::to_string(card->quality) + (card->enabled ? "E" : "D") + ";";
        return out;
    }
};

TEST_F(StackForms, TextForms)
{
    StackCfg stack;
    FillPair(stack);
    // The short form is the card count, then for each card a colon and its id, level, seed and
    // quality. The enabled flag is not in it.
    EXPECT_EQ(Text(stack, false), "2:101 5 77 1:230 5 12 0");
    char paint[PAINT_TEXT_SIZE];
    ASSERT_GT(stack.PaintToText(paint, sizeof(paint)), 0);
    // The full form adds the enabled flag as a fifth field of each card. It ends in a record with
    // 0 where a card has its id, followed by the paint and the seed, which is written as a signed
    // number.
    EXPECT_EQ(Text(stack, true), "2:101 5 77 1 1:230 5 12 0 1:0 " + std::string(paint) + " " +
                                     std::to_string(static_cast<int32_t>(stack.asmSeed)));
    // A card without a definition has no id to write: it is left out, and the count with it.
    stack.cards.PushItem(new CardCfg());
    EXPECT_EQ(Text(stack, false), "2:101 5 77 1:230 5 12 0");
    char small[8];
    // Without enough room ToText returns -1 and leaves an empty string, so no cut-off text can be
    // mistaken for a smaller build.
    EXPECT_EQ(stack.ToText(small, sizeof(small), false), -1);
    EXPECT_EQ(small[0], 0);
}

TEST_F(StackForms, ReadingTheTextForm)
{
    PaintScheme before;
    before.SetFromSeed(321);
    // The count is an upper limit: 3 with one record gives one card, and 2 stops before card 230
    // in the colon case, since the unknown 999 uses up a place. Missing fields become level 1,
    // seed 0, quality 0 and enabled. The flag must be above zero to enable, so -4 disables. A
    // number too large for an int stops at 2147483647.
    struct Case
    {
        const char* text;
        const char* cards;
    } cases[] = {
        {"0", ""},
        {"", ""},
        {"3:101 5 77 1", "101 5 77 1E;"},
        {"2:101 5 77 1:230 5 12 0", "101 5 77 1E;230 5 12 0E;"},
        {"1:101", "101 1 0 0E;"},
        {"3:101 2 3 0 0:101 2 3 0 -4:101 2 3 0 9", "101 2 3 0D;101 2 3 0D;101 2 3 0E;"},
        {"::2::101 4:999 1:230", "101 4 0 0E;"}, // unknown ids are dropped; runs of colons are one
        {"2:70000 1:4464 99999999999 -5", "70000 1 0 0E;4464 2147483647 -5 0E;"},
        {"x:101", ""},
        {"-3:101", ""},
        {"1:  101   7  ", "101 7 0 0E;"},
    };
    for (const Case& c : cases)
    {
        StackCfg stack;
        // Paint, m_dbId and one card are set beforehand to show what a text without a trailing
        // record replaces: the cards and the seed, but neither paint nor m_dbId.
        stack.m_paint->CopyFrom(before);
        stack.m_dbId = 5;
        Fill(stack, {"Hull"});
        const uint32_t seed = stack.asmSeed;
        stack.FromText(c.text);
        EXPECT_EQ(Cards(stack), c.cards) << c.text;
        EXPECT_NE(stack.asmSeed, seed) << c.text; // drawn afresh
        EXPECT_TRUE(stack.m_paint->Equals(&before)) << c.text;
        EXPECT_EQ(stack.m_dbId, 5u);
        EXPECT_EQ(stack.uniqueID, -1);
        EXPECT_EQ(stack.m_vehicleParams, nullptr) << c.text;
    }
}

TEST_F(StackForms, TrailingRecord)
{
    StackCfg source;
    Fill(source, {"ClassTank", "Hull", "Gun"});
    source.m_paint->SetFromSeed(77);
    // Chosen above the signed range: the text carries it as -16, and reading has to turn that back
    // into 0xFFFFFFF0.
    source.asmSeed = 0xFFFFFFF0u;
    char paint[PAINT_TEXT_SIZE];
    source.PaintToText(paint, sizeof(paint));

    StackCfg full;
    full.FromText(Text(source, true).c_str());
    EXPECT_EQ(full.asmSeed, source.asmSeed);
    EXPECT_TRUE(full.m_paint->Equals(source.m_paint));
    EXPECT_NE(full.m_vehicleParams, nullptr); // rebuilt from the seed
    EXPECT_EQ(full.m_dbId, 0u);

    // Two fields: the paint, but neither seed nor a rebuild.
    StackCfg twoFields;
    const uint32_t seed = twoFields.asmSeed;
    // The trailing record is not part of the count, so "1:" still announces the single card 103.
    twoFields.FromText(("1:103 1 0 0 1:0 " + std::string(paint)).c_str());
    EXPECT_NE(twoFields.asmSeed, seed);
    EXPECT_NE(twoFields.asmSeed, source.asmSeed);
    EXPECT_TRUE(twoFields.m_paint->Equals(source.m_paint));
    EXPECT_EQ(twoFields.m_vehicleParams, nullptr);
    EXPECT_EQ(twoFields.GetCardCount(), 1);
}

TEST_F(StackForms, TextEnvelope)
{
    uint8_t bytes[64];
    DataBuffer writer(bytes, static_cast<int>(sizeof(bytes)));
    StackCfg empty;
    ASSERT_TRUE(empty.WriteText(writer));
    // A little-endian 16-bit length of 2, then the text "0" with its terminating zero, which the
    // length includes.
    const uint8_t expected[] = {2, 0, '0', 0};
    ASSERT_EQ(writer.GetPos(), 4);
    EXPECT_EQ(memcmp(bytes, expected, 4), 0);

    std::vector<uint8_t> big(2048);
    DataBuffer out(big.data(), static_cast<int>(big.size()));
    StackCfg source;
    Fill(source, {"ClassTank", "Hull", "Turret", "Tracks", "Engine", "Gun"});
    source.m_dbId = 9;
    ASSERT_TRUE(source.WriteText(out));
    StackCfg read;
    DataBuffer in(static_cast<const void*>(big.data()), out.GetPos());
    ASSERT_TRUE(read.ReadText(in));
    EXPECT_EQ(Cards(read), Cards(source));
    EXPECT_EQ(read.asmSeed, source.asmSeed);
    EXPECT_TRUE(read.m_paint->Equals(source.m_paint));
    EXPECT_EQ(read.m_dbId, 0u); // not in the text form
    EXPECT_NE(read.m_vehicleParams, nullptr);

    // No room: nothing written.
    uint8_t tiny[6];
    DataBuffer cramped(tiny, static_cast<int>(sizeof(tiny)));
    EXPECT_FALSE(source.WriteText(cramped));
    EXPECT_EQ(cramped.GetPos(), 0);
}

TEST_F(StackForms, BinaryForm)
{
    StackCfg source;
    FillPair(source);
    source.cards.items[1]->enabled = false;
    source.m_dbId = 0xABCDEF01u;
    source.m_paint->SetFromSeed(5);
    // A value set by hand, so that the element-by-element comparison below does not rest on the
    // seed alone.
    source.m_paint->m_metalness[3] = 0.25f;
    uint8_t bytes[STACK_ENVELOPE_SIZE];
    const int size = source.ToBinary(bytes, sizeof(bytes));
    ASSERT_EQ(size, STACK_BINARY_FIXED_SIZE + 2 * STACK_BINARY_CARD_SIZE);
    // One count byte, then ten bytes per card, low byte first: id (2), level (2), seed (4),
    // quality (1) and enabled (1). The second card's last byte is 0 because it was disabled above.
    const uint8_t head[] = {2, 101, 0, 5, 0, 77, 0, 0, 0, 1, 1, 230, 0, 5, 0, 12, 0, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(bytes, head, sizeof(head)), 0);

    StackCfg read;
    EXPECT_EQ(read.FromBinary(bytes, size), 0);
    EXPECT_EQ(Cards(read), Cards(source));
    EXPECT_EQ(read.asmSeed, source.asmSeed);
    EXPECT_EQ(read.m_dbId, source.m_dbId);
    EXPECT_TRUE(read.m_paint->Equals(source.m_paint));
    for (int i = 0; i < PAINT_METALNESS; ++i)
        EXPECT_FLOAT_EQ(read.m_paint->m_metalness[i], source.m_paint->m_metalness[i]);
    // FromBinary only restores the fields. ReadBinary, tested below, also rebuilds the vehicle
    // parameters.
    EXPECT_EQ(read.m_vehicleParams, nullptr);

    // Wide values keep their low bits.
    StackCfg wide;
    Fill(wide, {"Card70000"});
    wide.cards.items[0]->level = 300;
    const int wideSize = wide.ToBinary(bytes, sizeof(bytes));
    EXPECT_EQ(wideSize, 54);
    EXPECT_EQ(read.FromBinary(bytes, wideSize), 0);
    ASSERT_EQ(read.GetCardCount(), 1);
    EXPECT_EQ(read.cards.items[0]->level, 300);
    EXPECT_EQ(read.cards.items[0]->cardId, 4464);

    // Too few bytes for the count they announce: refused, and nothing read.
    for (int cut : {0, 1, wideSize - 1})
    {
        Fill(read, {"Hull"});
        EXPECT_EQ(read.FromBinary(bytes, cut), -1) << cut;
        EXPECT_TRUE(read.IsEmpty()) << cut;
    }
}

TEST_F(StackForms, BinaryEnvelope)
{
    StackCfg source;
    Fill(source, {"ClassTank", "Hull", "Turret", "Tracks", "Engine", "Gun"});
    source.m_dbId = 31;
    std::vector<uint8_t> bytes(1024);
    DataBuffer out(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(source.WriteBinary(out));
    // Two length bytes, 44 fixed bytes and six cards of ten. The stored length, 104, does not
    // include its own two bytes.
    EXPECT_EQ(out.GetPos(), 2 + 44 + 60);
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 104);

    StackCfg read;
    DataBuffer in(static_cast<const void*>(bytes.data()), out.GetPos());
    ASSERT_TRUE(read.ReadBinary(in));
    EXPECT_EQ(Cards(read), Cards(source));
    EXPECT_EQ(read.m_dbId, 31u);
    EXPECT_NE(read.m_vehicleParams, nullptr);

    struct Bad
    {
        std::vector<uint8_t> bytes;
        const char* what;
    } bad[] = {
        {{}, "no length"},
        {{7}, "half a length"},
        {{0xFF, 0xFF, 0}, "negative length"},
        {{50, 0, 0, 0}, "length past the end"},
        {{5, 0, 1, 0, 0, 0, 0}, "a block too short for its count"},
    };
    for (const Bad& b : bad)
    {
        Fill(read, {"Hull"});
        DataBuffer buffer(static_cast<const void*>(b.bytes.data()), static_cast<int>(b.bytes.size()));
        EXPECT_FALSE(read.ReadBinary(buffer)) << b.what;
        EXPECT_TRUE(read.IsEmpty()) << b.what;
        Fill(read, {"Hull"});
        DataBuffer again(static_cast<const void*>(b.bytes.data()), static_cast<int>(b.bytes.size()));
        // The seven-byte entry has a valid envelope, five bytes announced and five present. Only
        // its content is too short as a binary build, so nothing is expected of the text reader
        // here.
        if (b.bytes.size() != 7)
        {
            EXPECT_FALSE(read.ReadText(again)) << b.what;
        }
    }
}

TEST_F(StackForms, OversizedBuildsAreRefused)
{
    StackCfg many;
    // The count is stored in one byte, so 255 cards are the most a binary build can hold, and 256
    // must be refused instead of wrapping to 0.
    for (int i = 0; i < 256; ++i)
        many.AddCardByName("Engine", 1, 0);
    std::vector<uint8_t> bytes(STACK_ENVELOPE_SIZE);
    EXPECT_EQ(many.ToBinary(bytes.data(), STACK_ENVELOPE_SIZE), -1);
    DataBuffer out(bytes.data(), STACK_ENVELOPE_SIZE);
    EXPECT_FALSE(many.WriteBinary(out));
    EXPECT_EQ(out.GetPos(), 0);
    many.RemoveCard(many.cards.items[0]);
    EXPECT_EQ(many.ToBinary(bytes.data(), STACK_ENVELOPE_SIZE), 44 + 10 * 255);

    // The text form: 1,535 characters fit, one more does not. 153 records of ":109 1 0 0" after "153".
    char text[STACK_TEXT_SIZE + 100];
    StackCfg longText;
    for (int i = 0; i < 153; ++i)
        longText.AddCardByName("Engine", 1, 0);
    // Seed 0 gives 3 + 153 x 10 = 1533 characters. The seed 123 adds two digits for 1535, and 1234
    // adds three for 1536, which is refused although the buffer itself has room for it.
    struct Case
    {
        int seed, length;
    } cases[] = {{0, 1533}, {123, 1535}, {1234, -1}};
    for (const Case& c : cases)
    {
        longText.cards.items[0]->seed = c.seed;
        EXPECT_EQ(longText.ToText(text, sizeof(text), false), c.length) << c.seed;
    }
    // Relies on the refused case being the last in the table: the failed call has emptied the
    // text.
    EXPECT_EQ(text[0], 0);
    // The hash id still covers the whole build.
    EXPECT_NE(longText.GetUniqueID(), -1);
    DataBuffer envelope(bytes.data(), STACK_ENVELOPE_SIZE);
    EXPECT_FALSE(longText.WriteText(envelope));
}
