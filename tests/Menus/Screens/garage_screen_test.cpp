// The garage's widgets on the generated data under Xvfb (pixels read back, saved as build/test_screens/garage_*):
// the tank card of the medium sample build with its model in the card's box, its set row, class icon and one
// dot per counted card tinted by quality; the dots stopping short of the card's right edge; a build without
// class card or hull drawing its card alone; the statistics panel of the sample build drawn with its rows lit.
#include "Menus/CardScreenKit.h"
#include "Menus/SampleBuildText.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/CardSetMgr.h"
#include "Game/Configs/StackCfg.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/CustomControls/TankButton.h"
#include "Menus/CustomControls/TankDescriptionPanel.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
// The cards a tank card counts with a dot.
int CountedCards(const StackCfg& stack)
{
    int n = 0;
    for (int i = 0; i < stack.GetCardCount(); ++i)
    {
        const CardCfg* c = stack.GetCardAt(i);
        // The whole chain of conditions is one bool, so each card adds 0 or 1 to n. cardData is
        // tested first, which keeps the later conditions from being evaluated on a card that has
        // no data. The medium sample test expects exactly this many entries in drawnDots, so a
        // change in which cards get a dot has to be made here too.
        n += c->cardData && c->IsEnabled() && c->cardData->type != CARD_CLASS && c->cardData->type != CARD_PROJECTILE &&
             c->cardData->prob != 0.0f;
    }
    return n;
}

// Gives each test default settings and loaded card sets on top of the base fixture's screen, and
// turns a sample build's text into a StackCfg.
class GarageScreenTest : public CardScreenTest
{
protected:
    void SetUp() override
    {
        CardScreenTest::SetUp();
        // A skip inside the base SetUp only returns from that function, so it has to be asked for
        // here before anything is loaded.
        if (IsSkipped())
            return;
        GetSettings().SetDefaults();
        CardSetMgr::LoadAll();
        NamesExpanded = false;
    }
    void TearDown() override
    {
        // googletest runs TearDown after a skipped SetUp as well, when no card sets were loaded.
        // The sets are cleared before the base fixture is torn down, the reverse of the order in
        // SetUp.
        if (!IsSkipped())
        {
            CardSetMgr::Clear();
            GetSettings().SetDefaults();
        }
        CardScreenTest::TearDown();
    }
    bool LoadBuild(const char* name, StackCfg& out)
    {
        // False means that the build's text was empty or gave no cards. The callers turn that into
        // GTEST_SKIP themselves, because the macro returns from the function it stands in and
        // could not end the test from here.
        const std::string text = ReadSampleBuild(name);
        if (text.empty())
            return false;
        out.FromText(text.c_str());
        return out.GetCardCount() > 0;
    }
};
} // namespace

TEST_F(GarageScreenTest, TheMediumSampleCardShowsItsModelSetClassAndDots)
{
    StackCfg build;
    if (!LoadBuild("sample_medium", build))
        GTEST_SKIP() << "the generated data is needed";
    // The button gets the address of build, which is declared first and therefore destroyed after
    // it.
    TankButton card(&build);
    ASSERT_NE(card.GetTankDef(), nullptr);
    ASSERT_EQ(card.frame, TankButton::kCardFrame);
    card.selected = true;
    card.SetLabel(u"");
    FrameTime = 1.0f / 24.0f;
    // 24 steps of 1/24 second let one second pass before the card is drawn. The position is set
    // after them, since an item's step may place it again.
    for (int i = 0; i < 24; ++i)
        card.Update();
    card.x = card.y = 100;
    DrawItem(card);
    const std::vector<uint8_t> rgba = ReadBack();
    SaveTestScreen(rgba, "garage_card.png");
    EXPECT_TRUE(card.drewModel);
    // Equality holds only while all of the sample's dots fit on the card; a longer row is cut off
    // before the right edge, as the test with 40 extra cards checks.
    EXPECT_EQ(int(card.drawnDots.size()), CountedCards(build));
    const CardCfg* classCard = build.GetClassCard();
    ASSERT_NE(classCard, nullptr);
    EXPECT_EQ(card.drawnClassFrame, TankButton::kClassIconBase + classCard->cardData->subtype);
    Array<int> codes;
    build.GetBonusCodes(codes);
    // Fatal, because the loop below indexes drawnSetRows by the positions in codes.
    ASSERT_EQ(int(card.drawnSetRows.size()), codes.Length()) << "one row per set card";
    for (int i = 0; i < codes.Length(); ++i)
        EXPECT_EQ(card.drawnSetRows[size_t(i)], codes[i]);
    // The first dot wears its card's quality colour.
    CSprite* sheet = GetSprite(TankButton::kCardSprite, false, false);
    CSprite::Rect dots{};
    ASSERT_TRUE(sheet->GetFrameModuleRectByName(TankButton::kCardFrame, "DOTS", &dots));
    int dw = 0, dh = 0;
    sheet->GetFrameSize(TankButton::kDotFrame, &dw, &dh);
    uint8_t expected[4];
    TankButton::QualityColour(card.drawnDots[0], expected);
    // Module rectangles are relative to the card, which stands at (100, 100), and half a dot more
    // reaches the middle of the first dot. With a DOTS box at (20, 60) and a dot of 8 by 8, the
    // pixel read is (124, 164).
    const uint8_t* p = Pixel(rgba, 100 + dots.x + dw / 2, 100 + dots.y + dh / 2);
    EXPECT_NEAR(p[0], expected[0], 8);
    EXPECT_NEAR(p[1], expected[1], 8);
    EXPECT_NEAR(p[2], expected[2], 8);
    // The model's box holds more than the flat card colour.
    CSprite::Rect box{};
    ASSERT_TRUE(sheet->GetFrameModuleRectByName(TankButton::kCardFrame, "VIEWPORT", &box));
    // The reference colour is taken two pixels inside the card's lower left corner.
    const uint8_t* corner = Pixel(rgba, 100 + 2, 100 + card.height - 2);
    int differing = 0;
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x < box.x + box.w; ++x)
        {
            const uint8_t* q = Pixel(rgba, 100 + x, 100 + y);
            // The sums are evaluated before the comparison, so each pixel adds 0 or 1. Channel
            // differences of 10, 10 and 10 give 30 and do not count, while 12, 10 and 9 give 31
            // and do. More than a twentieth of the box has to differ.
            differing += std::abs(int(q[0]) - int(corner[0])) + std::abs(int(q[1]) - int(corner[1])) +
                             std::abs(int(q[2]) - int(corner[2])) >
                         30;
        }
    EXPECT_GT(differing, box.w * box.h / 20) << "the tank shows in its box";
}

// The set rows: a build without set cards draws none (the row box shows the card alone); a set code without an
// icon of its own writes the set's name in its row instead, which the same card without a name lacks.
TEST_F(GarageScreenTest, SetRowsFollowTheSetCardsAndACodeWithoutIconShowsItsName)
{
    StackCfg build;
    if (!LoadBuild("sample_medium", build))
        GTEST_SKIP() << "the generated data is needed";
    Array<int> codes;
    build.GetBonusCodes(codes);
    ASSERT_GE(codes.Length(), 1) << "the sample build carries a set card";
    CSprite::Rect sets{};
    ASSERT_TRUE(GetSprite(TankButton::kCardSprite, false, false)
                    ->GetFrameModuleRectByName(TankButton::kCardFrame, "SETS", &sets));
    // The first row's box on the screen, the card drawn at (100, 100).
    const auto drawRow = [&](const StackCfg& stack, std::vector<int>& rows) {
        // Each call builds a new button, so changes made to the card data between calls show up in
        // the next picture. The row codes go out through rows, and the pixels of the SETS box are
        // returned.
        TankButton card(&stack);
        card.x = card.y = 100;
        card.markCurrent = false;
        DrawItem(card);
        rows = card.drawnSetRows;
        const std::vector<uint8_t> rgba = ReadBack();
        std::vector<uint8_t> box;
        for (int y = 100 + sets.y; y < 100 + sets.y + sets.h; ++y)
            for (int x = 100 + sets.x; x < 100 + sets.x + sets.w; ++x)
                box.insert(box.end(), Pixel(rgba, x, y), Pixel(rgba, x, y) + 3);
        return box;
    };
    const auto differing = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int n = 0;
        // Steps one pixel, or three bytes, at a time and counts those whose channel differences
        // add up to more than 60; smaller differences are ignored.
        for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3)
            n += std::abs(int(a[i]) - int(b[i])) + std::abs(int(a[i + 1]) - int(b[i + 1])) +
                     std::abs(int(a[i + 2]) - int(b[i + 2])) >
                 60;
        return n;
    };
    std::vector<int> rows;
    const std::vector<uint8_t> withSet = drawRow(build, rows);
    EXPECT_EQ(int(rows.size()), codes.Length());

    StackCfg bare;
    // The cards are removed from bare and not from build, because the later draws still need the
    // set card in build.
    bare.Assign(&build);
    // Runs from the last index down, so that a removal cannot shift a card that is still to be
    // visited.
    for (int i = bare.GetCardCount() - 1; i >= 0; --i)
        if (CardCfg* c = bare.GetCardAt(i); c->cardData && c->cardData->type == CARD_HELPER &&
                                                  c->cardData->subtype == BONUS)
            bare.RemoveCard(c);
    const std::vector<uint8_t> without = drawRow(bare, rows);
    EXPECT_TRUE(rows.empty()) << "no set card, no set row";
    EXPECT_GT(differing(withSet, without), sets.w * sets.h / 20) << "the set's icon stood in the row";

    // The set card's code made unknown: no icon, its name in the row; without a name, nothing there.
    CardDataCfg* setData = nullptr;
    // Stops at the first set card. setData points at the very data the build's card uses, so
    // editing it changes what the next drawRow shows.
    for (int i = 0; i < build.GetCardCount() && !setData; ++i)
        if (const CardCfg* c = build.GetCardAt(i); c->cardData && c->cardData->type == CARD_HELPER &&
                                                   c->cardData->subtype == BONUS)
            setData = c->cardData;
    ASSERT_NE(setData, nullptr);
    // Puts the two pointers back when the test ends, also when an ASSERT leaves it early. Without
    // this the card data would go on pointing at the local arrays below after they are gone.
    struct Restore
    {
        CardDataCfg* data;
        char* manufacturer;
        char* codeName;
        ~Restore() { data->manufacturer = manufacturer, data->codeName = codeName; }
    } restore{setData, setData->manufacturer, setData->codeName};
    char unknown[] = "QQQ";
    char name[] = "WIDE SET";
    char empty[] = "";
    setData->manufacturer = unknown;
    setData->codeName = name;
    const std::vector<uint8_t> named = drawRow(build, rows);
    ASSERT_FALSE(rows.empty());
    // A code without an icon still takes a row and is recorded as 0, unlike the bare build, which
    // records no row.
    EXPECT_EQ(rows[0], 0) << "a code without icon";
    setData->codeName = empty;
    const std::vector<uint8_t> nameless = drawRow(build, rows);
    EXPECT_GT(differing(named, nameless), 3) << "the name was written in the row";
    // Compared with the card that has no set at all: not one pixel of the box may differ by more
    // than the threshold of 60.
    EXPECT_EQ(differing(nameless, without), 0) << "without icon or name the row stays bare";
}

// Many cards: the dots stop once the next one would start past 30 units before the right edge, and a card of
// quality 0 is grey.
TEST_F(GarageScreenTest, DotsStopShortOfTheRightEdgeAndQualityZeroIsGrey)
{
    StackCfg build;
    if (!LoadBuild("sample_medium", build))
        GTEST_SKIP() << "the generated data is needed";
    // The 40 extra cards have quality 0. They make the row overflow, and the last dot drawn is
    // expected to be one of them.
    for (int i = 0; i < 40; ++i)
        build.AddCardByName("Acc_Radar", 1, 0);
    TankButton card(&build);
    card.x = card.y = 100;
    card.markCurrent = false;
    DrawItem(card);
    const std::vector<uint8_t> rgba = ReadBack();
    SaveTestScreen(rgba, "garage_card_dots.png");
    ASSERT_FALSE(card.drawnDots.empty());
    EXPECT_LT(int(card.drawnDots.size()), CountedCards(build)) << "not every card fits";
    int dw = 0, dh = 0;
    GetSprite(TankButton::kCardSprite, false, false)->GetFrameSize(TankButton::kDotFrame, &dw, &dh);
    // Every dot moves dotsRight on by its width plus 2, and a dot is drawn only if it starts at or
    // before the limit. For a card 300 wide and dots 8 wide the limit is 270: a last dot starting
    // at 265 leaves dotsRight at 275, which is past the limit, while 275 - 8 - 2 = 265 is not.
    const int limit = card.width - 30;
    EXPECT_GT(card.dotsRight, limit) << "the walk ends once past the limit";
    EXPECT_LE(card.dotsRight - dw - 2, limit) << "the last dot started inside it";
    EXPECT_EQ(card.drawnDots.back(), 0);
    CSprite::Rect dots{};
    GetSprite(TankButton::kCardSprite, false, false)->GetFrameModuleRectByName(TankButton::kCardFrame, "DOTS", &dots);
    // Steps back from dotsRight to the start of the last dot, then half a dot forward to its
    // middle. With the numbers above this is 100 + 275 - 10 + 4 = 369.
    const int lastX = 100 + card.dotsRight - (dw + 2) + dw / 2;
    const uint8_t* p = Pixel(rgba, lastX, 100 + dots.y + dh / 2);
    EXPECT_NEAR(p[0], 123, 8);
    EXPECT_NEAR(p[1], 123, 8);
    EXPECT_NEAR(p[2], 123, 8);
}

TEST_F(GarageScreenTest, ABuildWithoutClassCardOrHullDrawsItsCardAlone)
{
    StackCfg build;
    if (!LoadBuild("sample_medium", build))
        GTEST_SKIP() << "the generated data is needed";
    // Taking out the class card is enough to leave GetTankDef null. The draw then has to do
    // without model and class icon, yet more than half of the card's area must still be lit.
    build.RemoveCard(build.GetClassCard());
    TankButton card(&build);
    EXPECT_EQ(card.GetTankDef(), nullptr);
    card.x = card.y = 100;
    DrawItem(card);
    const std::vector<uint8_t> rgba = ReadBack();
    EXPECT_FALSE(card.drewModel);
    EXPECT_EQ(card.drawnClassFrame, -1);
    EXPECT_GT(Lit(rgba, 100, 100, card.width, card.height), card.width * card.height / 2) << "the card itself shows";
}

// A caption wraps into lines no wider than 90 % of the card, the words kept in their order: the empty-slot text
// 1625 fits on one line, a long text takes several.
TEST_F(GarageScreenTest, TheCaptionWrapsAtNinetyPercentOfTheCardsWidth)
{
    TankButton card(nullptr);
    CFont* font = GetFont(0);
    ASSERT_NE(font, nullptr);
    ASSERT_GT(card.width, 0);
    const float limit = 0.9f * float(card.width);
    const char16_t* emptySlot = MenuManager::TextOfId(1625);
    ASSERT_NE(emptySlot, nullptr);
    const struct
    {
        const char16_t* text;
        bool severalLines;
    } cases[] = {
        {emptySlot, false},
        {u"Build a new tank from the cards of your inventory and take it into the next battle", true},
    };
    for (const auto& c : cases)
    {
        card.SetCaption(c.text);
        const std::u16string wrapped(card.caption);
        int lines = 0;
        size_t start = 0;
        for (;;)
        {
            // Cuts the caption at its line breaks. For "ab\ncd" the first pass finds the break at
            // 2 and takes "ab", the second starts at 3, finds none and takes the rest, which makes
            // two lines.
            const size_t end = wrapped.find(u'\n', start);
            const std::u16string line = wrapped.substr(start, end == std::u16string::npos ? end : end - start);
            int w = 0, h = 0;
            font->MeasureString(line.c_str(), &w, &h, true);
            // The half unit allows for whole-number widths against a fractional limit: a card 205
            // wide has a limit of 184.5, and a line of 185 still passes.
            EXPECT_LE(float(w), limit + 0.5f) << "line " << lines;
            ++lines;
            if (end == std::u16string::npos)
                break;
            start = end + 1;
        }
        EXPECT_EQ(lines > 1, c.severalLines) << lines << " lines";
        std::u16string joined = wrapped;
        // Turning each break back into a space must give the original text, so a lost, repeated or
        // split word fails here.
        std::replace(joined.begin(), joined.end(), u'\n', u' ');
        EXPECT_EQ(joined, std::u16string(c.text));
    }
}

TEST_F(GarageScreenTest, TheStatisticsPanelOfTheSampleBuildIsDrawnWithItsRows)
{
    StackCfg build;
    if (!LoadBuild("sample_medium", build))
        GTEST_SKIP() << "the generated data is needed";
    TankDescriptionPanel panel(500, 200, 1);
    panel.ExpandNames(true);
    panel.ShowStack(&build);
    panel.HideComparison(true);
    panel.CommitValues();
    panel.SetPosition(10, 10);
    for (int i = 0; i < 12; ++i)
        panel.Update();
    // Placed again after the updates, so that the labels are read back where the panel is drawn.
    panel.SetPosition(10, 10);
    DrawItem(panel);
    const std::vector<uint8_t> rgba = ReadBack();
    SaveTestScreen(rgba, "garage_statistics.png");
    for (int r : {1, 2, 8, 12})
    {
        SpriteLabel* value = panel.ValueLabel(r);
        ASSERT_TRUE(value->visible);
        // A label's width or height of 0 is raised to 1, so the box that is searched is never
        // empty.
        EXPECT_GT(Lit(rgba, value->x, value->y, std::max(1, value->width), std::max(1, value->height)), 5)
            << "row " << r << " at " << value->x << "," << value->y;
    }
    // The row number is also the offset from the first name's text id, so row 1 shows text
    // kTextFirstName + 1. The literal below then checks the text itself, which needs the English
    // table.
    const std::u16string life = MenuManager::TextOfId(TankDescriptionPanel::kTextFirstName + 1);
    EXPECT_EQ(std::u16string(panel.NameLabel(1)->GetText()), life);
    EXPECT_EQ(life, u"Armour points");
    EXPECT_GT(panel.valueColumn->width, 0);
    EXPECT_GT(panel.namesColumn->width, 0);
}
