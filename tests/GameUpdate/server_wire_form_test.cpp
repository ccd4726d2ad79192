// The request list and its wire forms: what goes into the form part, what a reply gives back, and the
// replies that break the form.
#include "ServerTestSupport.h"

#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/GameUpdate/ServerRequestParams.h"
#include "SDK/GameUpdate/md5wrapper.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/ObfuscationKeys.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Inverts the request's wire form for the checks below: a four-byte length, lowest byte first,
// then that many scrambled bytes. The buffer must hold at least 4 + length bytes, since nothing
// here compares the length with the buffer's size.
std::string Unscrambled(const DataBufferExpandable& buffer)
{
    const uint8_t* data = buffer.GetData();
    // The top byte is widened before its shift, because a value of 0x80 or more shifted by 24 does
    // not fit a signed int. Header bytes 29 00 00 00 (hex) give 41, the payload size in the first
    // test.
    const uint32_t length = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
    std::string plain;
    // The position handed to the unscrambler counts from the payload's start, not the buffer's:
    // byte 4 of the buffer is position 0.
    for (uint32_t i = 0; i < length; ++i)
        plain += static_cast<char>(ObfuscationKeys::UnscrambleServerByte(data[4 + i], i));
    return plain;
}

// A byte reply as the game server sends it, as bytes.
std::vector<uint8_t> ReplyBytes(int command, const std::vector<std::string>& tokens)
{
    const std::string bytes = server_test::ByteReply(tokens, command);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
}

TEST(ServerWireForm, RequestPayloadListsCommandCountAndPairsInOrder)
{
    ServerRequestParams request;
    request.SetCommand(27);
    request.AddStringCopy("sessk", "a");
    request.AddStringCopy("logk", "b");
    // What SendRequest adds behind the job's keys.
    request.AddStringCopy("device_uidA", "dev");
    request.AddStringCopy("scv", "7");
    std::unique_ptr<DataBufferExpandable> buffer(request.ToDataBuffer());
    ASSERT_NE(buffer, nullptr);
    // Command 27 (0x1b) and the pair count 4 each take two bytes, lowest first, and each key and
    // value ends in a zero byte. The explicit sizes 4, 15 and 22 keep those zeros, where a plain
    // literal would end at the first one. "7\0" stands apart because "\07" would be read as a
    // single octal escape.
    const std::string expected = std::string("\x1b\x00\x04\x00", 4) + std::string("sessk\0a\0logk\0b\0", 15) +
                                 std::string("device_uidA\0dev\0scv\0" "7\0", 22);
    EXPECT_EQ(Unscrambled(*buffer), expected);
    // The length prefix does not count itself: 4 + 15 + 22 = 41 payload bytes leave the position
    // at 45.
    EXPECT_EQ(buffer->GetPos(), static_cast<int>(4 + expected.size()));
    // The payload really is scrambled on the wire.
    EXPECT_NE(std::string(reinterpret_cast<const char*>(buffer->GetData()) + 4, expected.size()), expected);
}

TEST(ServerWireForm, KeysAreUniqueAndIntegersClampTo32Bits)
{
    ServerRequestParams list;
    list.AddStringCopy("error", "1");
    // A repeated key replaces its value, and a null key or null value adds nothing, so these four
    // calls leave one pair.
    list.AddStringCopy("error", "2");
    list.AddStringCopy(nullptr, "x");
    list.AddStringCopy("x", nullptr);
    EXPECT_EQ(list.GetPairCount(), 1);
    EXPECT_STREQ(list.Get("error"), "2");
    struct Case
    {
        const char* text;
        // Parsing takes a sign, stops at the first non-digit ("+5x" is 5) and gives 0 without
        // digits. 2147483648 is one past INT_MAX and must stop there, not wrap to a negative
        // number.
        int value;
    } cases[] = {{"42", 42}, {"-7", -7}, {"+5x", 5}, {"abc", 0}, {"", 0},
                 {"99999999999999999999", INT_MAX}, {"-99999999999999999999", INT_MIN}, {"2147483648", INT_MAX}};
    for (const Case& c : cases)
        EXPECT_EQ(ServerRequestParams::ParseDecimal(c.text), c.value) << c.text;
    EXPECT_EQ(list.GetInt("missing"), 0);
    // The byte form counts pairs in 16 bits: the list stops there.
    ServerRequestParams full;
    // The loop offers one key more than the limit: "0" to "65534" fill the list and "65535" is
    // turned away.
    for (int i = 0; i <= SERVER_PARAMS_MAX_PAIRS; ++i)
        full.AddInt(std::to_string(i).c_str(), i);
    EXPECT_EQ(full.GetPairCount(), SERVER_PARAMS_MAX_PAIRS);
    EXPECT_EQ(full.Get("65535"), nullptr);
    EXPECT_EQ(list.Find("missing"), nullptr);
    EXPECT_NE(list.Find("error"), nullptr);
}

TEST(ServerWireForm, ByteReplyTakesTokensInPairsAndDropsALoneLastOne)
{
    struct Case
    {
        std::vector<std::string> tokens;
        // Pairs, not tokens: three tokens still make one pair, and an empty reply parses
        // successfully with none.
        int pairs;
    } cases[] = {{{"error", "7"}, 1}, {{"error", "7", "lone"}, 1}, {{"a", "1", "b", "2"}, 2}, {{}, 0}};
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> bytes = ReplyBytes(43, c.tokens);
        ServerRequestParams reply;
        ASSERT_TRUE(reply.ParseReply(bytes.data(), static_cast<int>(bytes.size())));
        EXPECT_EQ(reply.GetCommand(), 43);
        EXPECT_EQ(reply.GetPairCount(), c.pairs);
        EXPECT_EQ(reply.GetLength(), c.pairs);
    }
    const std::vector<uint8_t> bytes = ReplyBytes(1, {"error", "7"});
    ServerRequestParams reply;
    reply.ParseReply(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(reply.GetInt("error"), 7);
}

TEST(ServerWireForm, TextFormRoundTripsAndIsTwiceThePlainLength)
{
    ServerRequestParams request;
    request.SetCommand(1);
    request.AddStringCopy("REV", "5");
    const std::string hex = request.EncodeScrambled();
    // Command, pair count, then each key and value, all closed by a slash: 10 characters, hence 20
    // hex digits.
    EXPECT_STREQ(request.GetText(), "1/1/REV/5/");
    EXPECT_EQ(hex.size(), 20u);
    // A pair added after the first encoding is missing from the text, so encode only when the list
    // is complete.
    request.AddStringCopy("later", "x");
    EXPECT_EQ(std::string(request.EncodeScrambled()), hex) << "the text form is built once";

    ServerRequestParams reply;
    ASSERT_TRUE(reply.ParseText(reinterpret_cast<const uint8_t*>(hex.data()), static_cast<int>(hex.size())));
    EXPECT_EQ(reply.GetCommand(), 1);
    EXPECT_STREQ(reply.Get("REV"), "5");
    EXPECT_EQ(reply.GetTextLength(), 10);
}

TEST(ServerWireForm, RepliesThatBreakTheFormAreNoReply)
{
    std::vector<uint8_t> good = ReplyBytes(5, {"a", "b"});
    std::vector<uint8_t> longLength = good;
    longLength[1] = 0xFF; // the length passes the body
    // Command 1, length 3, then exactly three bytes: the length agrees with the body, so only the
    // payload's minimum size can reject it.
    std::vector<uint8_t> shortPayload = {1, 3, 0, 0, 0, 9, 9, 9};
    const std::string odd = "abc";
    const std::string nonHex = "zz";
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool text;
    } cases[] = {
        {"length past the body", longLength, false},
        {"payload under 4 bytes", shortPayload, false},
        {"cut body", std::vector<uint8_t>(good.begin(), good.begin() + 7), false},
        {"odd digits", std::vector<uint8_t>(odd.begin(), odd.end()), true},
        {"non-hex digits", std::vector<uint8_t>(nonHex.begin(), nonHex.end()), true},
    };
    for (const Case& c : cases)
    {
        ServerRequestParams reply;
        const bool ok = c.text ? reply.ParseText(c.bytes.data(), static_cast<int>(c.bytes.size()))
                               : reply.ParseReply(c.bytes.data(), static_cast<int>(c.bytes.size()));
        EXPECT_FALSE(ok) << c.name;
        // A rejected reply must not leave pairs read before the break.
        EXPECT_EQ(reply.GetPairCount(), 0) << c.name;
    }
}

TEST(ServerWireForm, CommandNamesComeFromOneTable)
{
    struct Case
    {
        int id;
        const char* name;
    } cases[] = {{1, "LOGIN"},     {18, "GET_INVENORY"}, {27, "GET_USER_STATS"}, {67, "READ SYS MESAAGES"},
                 {75, "GET SYNC TANK STATS"}, {32, ""}, {48, ""}, {49, ""}, {64, ""}, {69, ""}, {76, ""},
                 {0, ""}, {-3, ""}, {900, ""}};
    // Ids without a name, whether inside the table's range or outside it, give an empty string and
    // not null; EXPECT_STREQ tells the two apart.
    for (const Case& c : cases)
        EXPECT_STREQ(GetServerCommandName(c.id), c.name) << c.id;
}

TEST(ServerWireForm, Md5DigestsAreLowercaseHex)
{
    md5wrapper md5;
    struct Case
    {
        const char* text;
        const char* digest;
    } cases[] = {{"", "d41d8cd98f00b204e9800998ecf8427e"},
                 {"abc", "900150983cd24fb0d6963f7d28e17f72"},
                 {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"}};
    for (const Case& c : cases)
        EXPECT_EQ(md5.getHashFromString(c.text), c.digest) << c.text;
    // An unreadable file gives an empty string, which differs from the digest of empty input in
    // the first case.
    EXPECT_EQ(md5.getHashFromFile("no/such/file.bin"), "");
}
