/*
 * Exercises a static text manager through tables written to temporary folders. An identifier file
 * names texts by position, a language file supplies the texts, and the manager resolves an
 * identifier or index into the current language's text, or "DUMMY" when there is none. The fixture
 * resets the manager and file system around its tests because that state is shared by the whole
 * process. A language has to be set before texts resolve, and a code set by SetLanguageCode takes
 * effect through ApplyLanguageCode. Parsing is also tested directly on damaged bytes, and the last
 * test reads generated data from a build folder.
 */
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/StrTableImage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Wraps the pointer in a string so that EXPECT_EQ compares characters rather than addresses. The
// pointer must not be null.
std::u16string W(const char16_t* s) { return s; }

class StrMgrTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StrMgr::Reset();
        SetUserFolder(user.Folder().c_str());
        SetDataRoot(root.Folder().c_str());
        FileSystem::Reset();
    }
    // The folders go back to fixed values because the temporary ones end with the fixture, while
    // the statics that refer to them live on.
    void TearDown() override
    {
        StrMgr::Reset();
        FileSystem::Reset();
        SetDataRoot("../");
        SetUserFolder("");
    }
    // Identifiers are always encoded at width 1; the width parameter affects the texts alone.
    // Position ties the files together: ids[1] names the second text of each language. The code
    // goes into the file name as given.
    void WriteTable(const std::string& name, const std::vector<std::u16string>& ids,
                    const std::vector<std::pair<std::string, std::vector<std::u16string>>>& languages, int width = 2)
    {
        root.Write("data/localization/" + name + "_ID.str", StrTestEncode(ids, 1));
        for (const auto& [code, texts] : languages)
            root.Write("data/localization/" + name + "_" + code + ".str", StrTestEncode(texts, width));
    }
    void WriteMainTable()
    {
        // Three identifiers against two texts: ONLY_ID has index 2, one past the last text, which
        // gives the tests an identifier that is found but has no text.
        WriteTable("strings", {u"OK", u"QUIT", u"ONLY_ID"},
                   {{"EN", {u"OK", u"Quit?"}}, {"FR", {u"D'accord", u"Quitter\u00A0?"}}});
    }

    TempDir user, root;
};
}

TEST_F(StrMgrTest, TextsResolveByIdAndIndexWithDummyOutside)
{
    WriteMainTable();
    StrMgr::SetLanguageCode("en");
    EXPECT_EQ(StrMgr::ApplyLanguageCode(), LANG_EN);
    StringTable* table = StrMgr::GetStringsTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetTextCount(), 2);
    EXPECT_EQ(table->GetIdCount(), 3);
    EXPECT_EQ(W(StrMgr::GetText("QUIT")), u"Quit?");
    EXPECT_EQ(W(StrMgr::GetTextByIndex(0)), u"OK");
    EXPECT_EQ(StrMgr::FindId("QUIT"), 1);
    // The lookup is case-sensitive: only the exact spelling has an index.
    EXPECT_EQ(StrMgr::FindId("quit"), -1);
    EXPECT_STREQ(table->GetId(2), "ONLY_ID");
    EXPECT_STREQ(table->GetId(3), "DUMMY");
    for (const char* id : {"ONLY_ID", "NOPE", static_cast<const char*>(nullptr)})
        EXPECT_EQ(W(StrMgr::GetText(id)), u"DUMMY"); // an id beyond the texts answers DUMMY too
    for (int index : {-1, 2, 100000})
        EXPECT_EQ(W(StrMgr::GetTextByIndex(index)), u"DUMMY");
    // Asking again by name returns the same instance, not a second copy.
    EXPECT_EQ(StrMgr::FindOrLoadTable("strings"), table);
}

TEST_F(StrMgrTest, LanguageSwitchReloadsEveryTable)
{
    WriteMainTable();
    WriteTable("tips", {u"TIP"}, {{"EN", {u"Aim low"}}, {"FR", {u"Visez bas"}}});
    StrMgr::SetLanguage(LANG_EN);
    StrMgr::GetStringsTable();
    StrMgr::FindOrLoadTable("tips");
    EXPECT_EQ(W(StrMgr::GetText("TIP")), u"Aim low");

    // The code is stored in capitals, but the texts change only once it is applied, and then in
    // both loaded tables.
    StrMgr::SetLanguageCode("fr");
    EXPECT_STREQ(StrMgr::GetCurrentLanguageCode(), "FR");
    EXPECT_EQ(StrMgr::ApplyLanguageCode(), LANG_FR);
    EXPECT_EQ(StrMgr::GetLanguage(), LANG_FR);
    EXPECT_EQ(W(StrMgr::GetText("QUIT")), u"Quitter\u00A0?");
    EXPECT_EQ(W(StrMgr::GetText("TIP")), u"Visez bas");

    // An unknown code falls back to English.
    StrMgr::SetLanguageCode("nl");
    EXPECT_EQ(StrMgr::ApplyLanguageCode(), LANG_EN);
    EXPECT_EQ(W(StrMgr::GetText("TIP")), u"Aim low");

    // With English current, nothing is reloaded: a changed file is not read again.
    WriteTable("tips", {u"TIP"}, {{"EN", {u"Changed"}}});
    EXPECT_EQ(StrMgr::ApplyLanguageCode(), LANG_EN);
    EXPECT_TRUE(StrMgr::SetLanguage(LANG_EN));
    EXPECT_EQ(W(StrMgr::GetText("TIP")), u"Aim low");

    // A language without a file answers DUMMY; out-of-range numbers change nothing.
    EXPECT_TRUE(StrMgr::SetLanguage(LANG_RU));
    EXPECT_EQ(W(StrMgr::GetText("QUIT")), u"DUMMY");
    EXPECT_FALSE(StrMgr::SetLanguage(LANG_COUNT));
    EXPECT_FALSE(StrMgr::SetLanguage(-7));
    EXPECT_EQ(StrMgr::GetLanguage(), LANG_RU);
    EXPECT_STREQ(StrMgr::GetLanguageCode(-1), "XX");
    EXPECT_STREQ(StrMgr::GetLanguageCode(LANG_JA), "JA");
    EXPECT_EQ(StrMgr::GetLanguageEntry(LANG_KO).breakAnywhere, 1);
    EXPECT_EQ(StrMgr::GetLanguageEntry(LANG_RU).altFontSet, 1);
    EXPECT_EQ(StrMgr::GetLanguageEntry(LANG_RU).breakAnywhere, 0);
}

TEST_F(StrMgrTest, FirstLoadedTableAnswersAndEmptyUntilALanguageIsSet)
{
    WriteMainTable();
    WriteTable("other", {u"QUIT", u"X"}, {{"EN", {u"Other quit", u"x"}}, {"XX", {u"none", u"none"}}});
    // A table loaded before a language is set stays registered without texts. SetLanguage below
    // fills it without another FindOrLoadTable.
    StringTable* early = StrMgr::FindOrLoadTable("strings"); // language still LANG_NONE
    StrMgr::FindOrLoadTable("other");
    EXPECT_EQ(early->GetTextCount(), 0);
    EXPECT_EQ(W(StrMgr::GetTextByIndex(0)), u"DUMMY");
    StrMgr::SetLanguage(LANG_EN);
    // QUIT exists in both tables and the one loaded first wins; X is only in the second, so the
    // search goes on past the first.
    EXPECT_EQ(W(StrMgr::GetText("QUIT")), u"Quit?");
    EXPECT_EQ(W(StrMgr::GetText("X")), u"x");
    StrMgr::UnloadAll();
    // UnloadAll drops the texts but leaves both tables registered.
    EXPECT_EQ(W(StrMgr::GetText("QUIT")), u"DUMMY");
    EXPECT_EQ(StrMgr::GetTableCount(), 2);
}

TEST_F(StrMgrTest, AllCharacterWidthsReadTheSameTexts)
{
    // The empty middle text must come back empty, not as DUMMY. The last one has characters above
    // 0xFF, which a single byte cannot hold, so width 1 gets its own table below.
    const std::vector<std::u16string> texts = {u"caf\u00E9", u"", u"\u0416\u263A"};
    for (int width : {2, 4})
    {
        // A separate name per width is needed, since a table already loaded under a name would be
        // returned again.
        WriteTable("w" + std::to_string(width), {u"A", u"B", u"C"}, {{"EN", texts}}, width);
        StrMgr::SetLanguage(LANG_EN);
        StringTable* table = StrMgr::FindOrLoadTable(("w" + std::to_string(width)).c_str());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(W(table->GetText(i)), texts[i]) << width;
    }
    WriteTable("w1", {u"A"}, {{"EN", {u"caf\u00E9"}}}, 1);
    EXPECT_EQ(W(StrMgr::FindOrLoadTable("w1")->GetText(0)), u"caf\u00E9");
}

TEST_F(StrMgrTest, MalformedFilesAreRefusedWhole)
{
    const std::string good = StrTestEncode({u"one", u"two"}, 2);
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    std::string badOffset = good;
    // Two three-letter texts with terminators make 8 units, or 16 bytes, so 100 is outside in
    // either measure.
    badOffset[12] = 100; // second offset far past the block
    std::string noTerminator = good;
    // The last unit's low byte is replaced. The value is scrambled like the stored text, so it
    // decodes to x instead of zero.
    noTerminator[noTerminator.size() - 2] = StrTestScramble('x');
    std::string bigCount = good;
    bigCount[6] = static_cast<char>(0xFF);
    std::string badWidth = good;
    badWidth[4] = '3';
    std::string hugeLength = good;
    // The top byte of a little-endian length: 0x7F makes it enormous yet still positive as a
    // signed 32-bit number.
    hugeLength[19] = static_cast<char>(0x7F);
    const Case cases[] = {
        {"empty", ""},
        {"header only", good.substr(0, 8)},
        {"truncated block", good.substr(0, good.size() - 1)},
        {"trailing bytes", good + "zz"},
        {"bad magic", "XTRB" + good.substr(4)},
        {"offset outside", badOffset},
        {"no terminator", noTerminator},
        {"count beyond the file", bigCount},
        {"width 3", badWidth},
        {"length beyond the file", hugeLength},
    };
    for (const Case& c : cases)
    {
        // A refused parse must leave the part empty, so nothing has to be freed here; the
        // successful parse below owns its data until Free.
        StringTable::Part part;
        const char* reason = nullptr;
        EXPECT_FALSE(StringTable::ParseTexts(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                             static_cast<int>(c.bytes.size()), part, &reason))
            << c.what;
        EXPECT_NE(reason, nullptr) << c.what;
        EXPECT_EQ(part.count, 0);
        EXPECT_EQ(part.units, nullptr);
    }
    StringTable::Part part;
    ASSERT_TRUE(StringTable::ParseTexts(reinterpret_cast<const uint8_t*>(good.data()), static_cast<int>(good.size()),
                                        part, nullptr));
    EXPECT_EQ(part.count, 2);
    part.Free();

    // Through the manager: the refused file leaves the placeholders.
    WriteTable("strings", {u"ONE", u"TWO"}, {});
    // Only the text file is cut short. The identifiers still load, so TWO keeps index 1 while its
    // text is missing.
    root.Write("data/localization/strings_EN.str", good.substr(0, good.size() - 3));
    StrMgr::SetLanguage(LANG_EN);
    StrMgr::GetStringsTable();
    EXPECT_EQ(W(StrMgr::GetText("ONE")), u"DUMMY");
    EXPECT_EQ(StrMgr::FindId("TWO"), 1);
}

TEST_F(StrMgrTest, RefusedIdentifierFileKeepsTheTextsAsTheyWere)
{
    WriteMainTable();
    StrMgr::SetLanguage(LANG_EN);
    StringTable* table = StrMgr::GetStringsTable();
    // Unloading first means "as they were" is empty here: the intact EN file must not fill the
    // table when its identifiers are refused.
    table->Unload();
    root.Write("data/localization/strings_ID.str", "STRB");
    EXPECT_FALSE(table->Reload());
    EXPECT_EQ(table->GetTextCount(), 0);
    EXPECT_EQ(W(table->GetTextById("OK")), u"DUMMY");
}

TEST(StrMgrGenerated, SampleDataResolvesInBothLanguages)
{
    const char* build = getenv("KORVANE_BUILD_DIR");
    // Skipping comes before any shared state is touched. This test has no fixture, so past this
    // point it does its own resets and restores the data root at the end.
    if (!build)
        GTEST_SKIP() << "KORVANE_BUILD_DIR not set";
    StrMgr::Reset();
    FileSystem::Reset();
    SetDataRoot((std::string(build) + "/").c_str());
    StrMgr::SetLanguageCode("EN");
    StrMgr::ApplyLanguageCode();
    StrMgr::GetStringsTable();
    EXPECT_GE(StrMgr::GetTextCount(), 1792);
    EXPECT_EQ(W(StrMgr::GetText("STR_0334")), u"Do you really want to quit?");
    EXPECT_EQ(W(StrMgr::GetTextByIndex(12)), u"Text 12");
    char16_t badge[16];
    WStringFormat(badge, 16, StrMgr::GetTextByIndex(1759), 3);
    EXPECT_EQ(W(badge), u"x3");

    StrMgr::SetLanguageCode("FR");
    StrMgr::ApplyLanguageCode();
    EXPECT_EQ(W(StrMgr::GetText("STR_0425")), u"La connexion a \u00E9t\u00E9 perdue.");
    EXPECT_EQ(W(StrMgr::GetTextByIndex(12)), u"Texte 12");
    StrMgr::Reset();
    FileSystem::Reset();
    SetDataRoot("../");
}
